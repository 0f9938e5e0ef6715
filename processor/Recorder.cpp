#include "processor/Recorder.h"

#include <juce_events/juce_events.h>

namespace vorn::tembra
{
    Recorder::~Recorder()
    {
        stop();
    }

    bool Recorder::start (juce::File const& file, double sampleRate)
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        stop();

        auto stream = std::make_unique<juce::FileOutputStream> (file, (size_t) streamBufferBytes);
        if (! stream->openedOk())
            return false;

        const double rate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, bitsPerSample, {}, 0));
        if (writer == nullptr)
        {
            stream.reset();
            file.deleteFile();
            return false;
        }
        stream.release(); // the writer owns it now

        recordThread.startThread();
        auto threaded = std::make_unique<Writer> (writer.release(), recordThread, fifoSamples);
        recordedSamples.store (0);
        lastRecordingPath = file.getFullPathName();

        const juce::ScopedLock lock (writerLock);
        recordWriter = std::move (threaded);
        activeWriter.store (recordWriter.get());
        return true;
    }

    // The audio thread only tries writerLock, so once the pointer is cleared under it the writer
    // is no longer touched; deleting it outside the lock writes out what is queued and closes the
    // file.
    bool Recorder::stop()
    {
        if (activeWriter.load() == nullptr && recordWriter == nullptr)
            return false;

        const bool wasRecording = activeWriter.load() != nullptr;
        {
            const juce::ScopedLock lock (writerLock);
            activeWriter.store (nullptr);
        }
        recordWriter.reset();
        return wasRecording;
    }

    void Recorder::feed (const float* left, const float* right, int numSamples) noexcept
    {
        if (activeWriter.load() == nullptr || left == nullptr || numSamples <= 0)
            return;

        const juce::ScopedTryLock lock (writerLock);
        if (! lock.isLocked())
            return;

        auto* writer = activeWriter.load();
        if (writer == nullptr)
            return;

        const float* channels[2] = { left, right != nullptr ? right : left };
        if (writer->write (channels, numSamples))
            recordedSamples.fetch_add (numSamples);
    }
}
