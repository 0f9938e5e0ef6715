/*
 * Checks how the recorder reports audio that is absent from a take: a block too large for its
 * buffer, a disk that refuses data, or a sample rate that changed under way. The first two are
 * read from gap after stop, while the third makes the recording stale until endStaleRecording
 * closes it and sends a notice.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using Gap = vorn::tembra::Recorder::Gap;

    juce::File homeFile (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile (name, ".wav");
    }

    // Null when the file can't be read as WAV, so callers check the result before using it.
    std::unique_ptr<juce::AudioFormatReader> readBack (const juce::File& file)
    {
        return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
    }
}

TEST (RecorderGap, aBlockTheWriterHasNoRoomForMarksTheRecordingIncomplete)
{
    const auto file = homeFile ("behind");
    vorn::tembra::Recorder recorder;
    ASSERT_TRUE (recorder.start (file, 48000.0));

    const std::vector<float> small (512, 0.25f);
    recorder.feed (small.data(), small.data(), (int) small.size());
    EXPECT_EQ (recorder.gap(), Gap::none);

    // More than the writer's whole buffer can never fit: left out, and the recording says so.
    const std::vector<float> huge ((size_t) vorn::tembra::Recorder::fifoSamples + 1000, 0.25f);
    recorder.feed (huge.data(), huge.data(), (int) huge.size());
    recorder.feed (small.data(), small.data(), (int) small.size());
    // Only the huge block is left out: 512 before it and 512 after it make 1024.
    EXPECT_EQ (recorder.samplesRecorded(), 1024);
    EXPECT_TRUE (recorder.stop());
    // The later block that did fit and the stop itself leave the mark in place, so it can be asked
    // for once the take is over.
    EXPECT_EQ (recorder.gap(), Gap::fellBehind);

    // The next recording starts whole again.
    ASSERT_TRUE (recorder.start (homeFile ("whole"), 48000.0));
    EXPECT_EQ (recorder.gap(), Gap::none);
}

TEST (RecorderGap, aDiskThatRefusesDataMarksTheRecordingIncomplete)
{
    // On Linux this device can be opened, but each write to it fails as if the disk were full.
    // Systems without it skip the test.
    const juce::File full ("/dev/full");
    if (! full.exists() || ! full.hasWriteAccess())
        GTEST_SKIP() << "no /dev/full here";

    vorn::tembra::Recorder recorder;
    ASSERT_TRUE (recorder.start (full, 48000.0));
    const std::vector<float> block (4096, 0.25f);
    for (int b = 0; b < 12; ++b) // far more than the stream's own buffer holds
        recorder.feed (block.data(), block.data(), (int) block.size());
    // stop still returns true, as a recording did run; the loss shows only in gap.
    EXPECT_TRUE (recorder.stop());
    EXPECT_EQ (recorder.gap(), Gap::diskRefused);
}

TEST (RecorderGap, aChangeOfSampleRateEndsTheFileAtTheOldRateAndSaysSo)
{
    auto processor = vorn::test::makeProcessor();
    juce::StringArray notices;
    processor->onStatus = [&] (juce::String const& text)
    { notices.add (text); };
    processor->prepareToPlay (48000.0, 256);

    const auto file = homeFile ("rate");
    ASSERT_TRUE (processor->recorder.start (file, processor->getSampleRate() > 0 ? processor->getSampleRate() : 48000.0));
    const auto play = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            auto buffer = vorn::test::blockFor (*processor, 256);
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
        }
    };
    play (10);

    // The same rate again (a new block size) changes nothing.
    processor->prepareToPlay (48000.0, 512);
    // Called directly, so the test doesn't depend on when the processor would do it.
    processor->endStaleRecording();
    EXPECT_TRUE (processor->recorder.isRecording());
    EXPECT_TRUE (notices.isEmpty());

    processor->prepareToPlay (44100.0, 256);
    // prepareToPlay only leaves the recording stale: the file stays open, and takes no more
    // blocks, until endStaleRecording.
    EXPECT_TRUE (processor->recorder.isStale());
    play (5); // at the new rate: not into the old file
    // 15 blocks were played, but only the 10 at the old rate count, 2560 samples.
    EXPECT_EQ (processor->recorder.samplesRecorded(), 10 * 256);

    processor->endStaleRecording();
    EXPECT_FALSE (processor->recorder.isRecording());
    ASSERT_EQ (notices.size(), 1);
    // 2560 samples at 48000 Hz last about 0.053 s, which the notice rounds to 0.1.
    EXPECT_TRUE (notices[0].startsWith ("RECORDING ENDED  |  " + file.getFileName().toUpperCase() + "  |  0.1 S  |  THE SAMPLE RATE CHANGED")) << notices[0];

    auto reader = readBack (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 10 * 256);
}
