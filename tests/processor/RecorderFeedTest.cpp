#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    constexpr int blockSize = 256;

    // Starts a recording as the editor's recorder does: the thread, a threaded WAV writer on it,
    // the sample count reset, the writer published under writerLock.
    void startRecording (VornTembraProcessor& processor, const juce::File& file)
    {
        processor.recordThread.startThread();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (stream->openedOk());
        auto* writer = juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0);
        ASSERT_NE (writer, nullptr);
        stream.release();
        processor.recordWriter = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (writer, processor.recordThread, 65536);
        processor.recordedSamples = 0;
        processor.lastRecording = file.getFullPathName();
        const juce::ScopedLock lock (processor.writerLock);
        processor.activeWriter = processor.recordWriter.get();
    }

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

    std::unique_ptr<juce::AudioFormatReader> readBack (const juce::File& file)
    {
        return std::unique_ptr<juce::AudioFormatReader> (
            juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
    }
}

TEST (RecorderFeed, aProcessorDestroyedWhileRecordingLeavesACompleteFile)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("take", ".wav");
    juce::int64 recorded = 0;
    {
        auto processor = vorn::test::makeProcessor();
        processor->prepareToPlay (48000.0, blockSize);
        startRecording (*processor, file);
        playNote (*processor, 40);
        recorded = processor->recordedSamples.load();
    }
    EXPECT_EQ (recorded, 40 * blockSize);

    auto reader = readBack (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, recorded);
    juce::AudioBuffer<float> take (2, (int) reader->lengthInSamples);
    reader->read (&take, 0, take.getNumSamples(), 0, true, true);
    EXPECT_GT (take.getMagnitude (0, 0, take.getNumSamples()), 1.0e-4f);
    reader.reset();
    file.deleteFile();
}

TEST (RecorderFeed, aMonoMainBusIsRecordedOnBothChannels)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("mono", ".wav");
    {
        auto processor = vorn::test::makeProcessor();
        vorn::test::setOutputBus (*processor, 0, juce::AudioChannelSet::mono());
        processor->prepareToPlay (48000.0, blockSize);
        startRecording (*processor, file);
        playNote (*processor, 20);

        // Once the pointer is cleared the audio thread records nothing more.
        {
            const juce::ScopedLock lock (processor->writerLock);
            processor->activeWriter = nullptr;
        }
        playNote (*processor, 5);
        EXPECT_EQ (processor->recordedSamples.load(), 20 * blockSize);
    }

    auto reader = readBack (file);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, 20 * blockSize);
    juce::AudioBuffer<float> take (2, (int) reader->lengthInSamples);
    reader->read (&take, 0, take.getNumSamples(), 0, true, true);
    EXPECT_GT (take.getMagnitude (0, 0, take.getNumSamples()), 1.0e-4f);
    for (int s = 0; s < take.getNumSamples(); ++s)
        ASSERT_EQ (take.getSample (0, s), take.getSample (1, s)) << s;
    reader.reset();
    file.deleteFile();
}

TEST (RecorderFeed, aBusyWriterLockDropsTheBlockFromTheRecording)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("busy", ".wav");
    {
        auto processor = vorn::test::makeProcessor();
        processor->prepareToPlay (48000.0, blockSize);
        startRecording (*processor, file);

        std::atomic<bool> held { false }, release { false };
        std::thread other ([&]
                           {
            const juce::ScopedLock lock (processor->writerLock);
            held = true;
            while (! release.load())
                juce::Thread::yield(); });
        while (! held.load())
            juce::Thread::yield();
        playNote (*processor, 3); // never waits for the lock
        release = true;
        other.join();

        EXPECT_EQ (processor->recordedSamples.load(), 0);
        playNote (*processor, 2);
        EXPECT_EQ (processor->recordedSamples.load(), 2 * blockSize);
    }
    file.deleteFile();
}
