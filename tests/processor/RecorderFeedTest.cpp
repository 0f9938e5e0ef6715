/*
 * Drives the recorder, first through whole processors and then on its own, and checks what reached
 * the WAV file. Audio goes in through processBlock or feed, the recorder counts the samples it
 * accepts, and readBack opens the file to compare its length, format and sound with that count. A
 * test reads a file only after stop, a second start or the recorder's destruction has finished it.
 * Readers are released before their files are deleted.
 */
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // Expected lengths are multiples of this, so 40 blocks make 40 * 256 = 10240 samples.
    constexpr int blockSize = 256;

    // Starts a recording as the editor's toggleRecording does.
    void startRecording (VornTembraProcessor& processor, const juce::File& file)
    {
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_TRUE (processor.recorder.start (file, processor.getSampleRate()));
        ASSERT_TRUE (processor.recorder.isRecording());
        EXPECT_EQ (processor.recorder.lastRecording(), file.getFullPathName());
        EXPECT_TRUE (processor.recorder.thread().isThreadRunning());
    }

    // A recorder whose lock a test can hold, as the message thread does while it hands over.
    struct LockableRecorder : vorn::tembra::Recorder
    {
        using Recorder::writerLock;
    };

    // An existing file is never reused: if the name is taken, a numbered one is chosen, so
    // leftovers of an earlier run can't be mistaken for the new take.
    juce::File homeFile (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile (name, ".wav");
    }

    // Strikes the note at the first sample of the first block and never releases it, so later
    // blocks carry its sound on. Each call strikes it again.
    void playNote (VornTembraProcessor& processor, int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            auto buffer = vorn::test::blockFor (processor, blockSize);
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 120), 0);
            processor.processBlock (buffer, midi);
        }
    }

    // The reader takes over the stream. The true argument also deletes the stream when no reader
    // can be made, in which case the result is null.
    std::unique_ptr<juce::AudioFormatReader> readBack (const juce::File& file)
    {
        return std::unique_ptr<juce::AudioFormatReader> (
            juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
    }
}

TEST (RecorderFeed, aProcessorDestroyedWhileRecordingLeavesACompleteFile)
{
    const auto file = homeFile ("take");
    juce::int64 recorded = 0;
    {
        auto processor = vorn::test::makeProcessor();
        processor->prepareToPlay (48000.0, blockSize);
        startRecording (*processor, file);
        playNote (*processor, 40);
        // Read before the scope closes, because the recorder goes away with the processor.
        recorded = processor->recorder.samplesRecorded();
    }
    // A stereo pair counts once, so this is 10240 and not 20480.
    EXPECT_EQ (recorded, 40 * blockSize);

    auto reader = readBack (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, recorded);
    juce::AudioBuffer<float> take (2, (int) reader->lengthInSamples);
    reader->read (&take, 0, take.getNumSamples(), 0, true, true);
    // The length alone would also fit a silent file; a peak above this small level shows that the
    // note got in.
    EXPECT_GT (take.getMagnitude (0, 0, take.getNumSamples()), 1.0e-4f);
    reader.reset();
    file.deleteFile();
}

TEST (RecorderFeed, aMonoMainBusIsRecordedOnBothChannels)
{
    const auto file = homeFile ("mono");
    {
        auto processor = vorn::test::makeProcessor();
        // The layout is changed before prepareToPlay, so the processor is prepared for a mono bus.
        vorn::test::setOutputBus (*processor, 0, juce::AudioChannelSet::mono());
        processor->prepareToPlay (48000.0, blockSize);
        startRecording (*processor, file);
        playNote (*processor, 20);

        // Once stopped the audio thread records nothing more; the count stays for the notice.
        EXPECT_TRUE (processor->recorder.stop());
        EXPECT_FALSE (processor->recorder.isRecording());
        playNote (*processor, 5);
        // 25 blocks were played, but only the 20 before stop count: 20 * 256 = 5120.
        EXPECT_EQ (processor->recorder.samplesRecorded(), 20 * blockSize);
    }

    auto reader = readBack (file);
    ASSERT_NE (reader, nullptr);
    // Stops the test on a wrong length, since the comparison below relies on it.
    ASSERT_EQ (reader->lengthInSamples, 20 * blockSize);
    juce::AudioBuffer<float> take (2, (int) reader->lengthInSamples);
    reader->read (&take, 0, take.getNumSamples(), 0, true, true);
    EXPECT_GT (take.getMagnitude (0, 0, take.getNumSamples()), 1.0e-4f);
    // Exact equality holds because both channels carry the same samples through the same
    // conversion.
    for (int s = 0; s < take.getNumSamples(); ++s)
        ASSERT_EQ (take.getSample (0, s), take.getSample (1, s)) << s;
    reader.reset();
    file.deleteFile();
}

TEST (RecorderFeed, aBusyWriterLockDropsTheBlockFromTheRecording)
{
    const auto file = homeFile ("busy");
    {
        LockableRecorder recorder;
        ASSERT_TRUE (recorder.start (file, 48000.0));
        const std::vector<float> block (blockSize, 0.25f);

        // held tells the test that the lock is taken, release tells the other thread to let go. A
        // second thread is needed because a JUCE critical section is re-entrant: a try from the
        // thread that already holds it would succeed.
        std::atomic<bool> held { false }, release { false };
        std::thread other ([&]
                           {
            const juce::ScopedLock lock (recorder.writerLock);
            held = true;
            while (! release.load())
                juce::Thread::yield(); });
        // Without this wait the first feed could run before the lock is taken, and its block would
        // be recorded.
        while (! held.load())
            juce::Thread::yield();
        // release is set only after this loop, so a feed that waited for the lock would hang the
        // test here.
        for (int b = 0; b < 3; ++b)
            recorder.feed (block.data(), block.data(), blockSize); // never waits for the lock
        release = true;
        // After the join the lock is surely free, so the next feeds can't miss it by chance.
        other.join();

        EXPECT_EQ (recorder.samplesRecorded(), 0);
        for (int b = 0; b < 2; ++b)
            recorder.feed (block.data(), block.data(), blockSize);
        EXPECT_EQ (recorder.samplesRecorded(), 2 * blockSize);
    }
    auto reader = readBack (file);
    ASSERT_NE (reader, nullptr);
    // The three dropped blocks leave no silence behind: the file has 2 * 256 = 512 samples, not 5
    // * 256 = 1280.
    EXPECT_EQ (reader->lengthInSamples, 2 * blockSize);
    reader.reset();
    file.deleteFile();
}

TEST (RecorderFeed, aRecordingThatCannotStartPublishesNothingAndAStartFinishesTheRunningOne)
{
    vorn::tembra::Recorder recorder;
    EXPECT_FALSE (recorder.stop()) << "nothing ran";

    // The parent folder is absent, so the file can't be created there.
    const auto nowhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("no folder").getChildFile ("take.wav");
    EXPECT_FALSE (recorder.start (nowhere, 48000.0));
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_FALSE (nowhere.exists());
    const std::vector<float> block (blockSize, 0.25f);
    // Feeding without a running recording is allowed and counts nothing.
    recorder.feed (block.data(), block.data(), blockSize);
    EXPECT_EQ (recorder.samplesRecorded(), 0);

    const auto first = homeFile ("first"), second = homeFile ("second");
    ASSERT_TRUE (recorder.start (first, 0.0));
    // A null right channel is accepted, and the block still counts in full.
    recorder.feed (block.data(), nullptr, blockSize);
    // Starting again without stop closes the first file with its one block, and the count begins
    // again at 0.
    ASSERT_TRUE (recorder.start (second, 44100.0));
    EXPECT_EQ (recorder.samplesRecorded(), 0);
    EXPECT_EQ (recorder.lastRecording(), second.getFullPathName());
    recorder.feed (block.data(), block.data(), blockSize);
    recorder.feed (block.data(), block.data(), blockSize);
    EXPECT_TRUE (recorder.stop());
    EXPECT_EQ (recorder.samplesRecorded(), 2 * blockSize);

    // Each file holds just its own blocks, 256 samples in the first and 512 in the second, at its
    // own rate.
    auto firstTake = readBack (first);
    ASSERT_NE (firstTake, nullptr);
    EXPECT_EQ (firstTake->lengthInSamples, blockSize);
    EXPECT_EQ (firstTake->sampleRate, 48000.0) << "a rate not above 0 records at 48000 Hz";
    EXPECT_EQ (firstTake->bitsPerSample, 24u);
    auto secondTake = readBack (second);
    ASSERT_NE (secondTake, nullptr);
    EXPECT_EQ (secondTake->lengthInSamples, 2 * blockSize);
    EXPECT_EQ (secondTake->sampleRate, 44100.0);
    firstTake.reset();
    secondTake.reset();
    first.deleteFile();
    second.deleteFile();
}
