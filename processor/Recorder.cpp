/*
 * Takes stereo blocks from the audio thread and writes them to a WAV file on a background thread.
 * start() builds a chain in which the threaded writer owns the WAV writer, which owns the watched
 * stream, which owns the file stream; stop() takes it down from the top. feed() reaches the chain
 * only through activeWriter, checked under writerLock. Atomic counters and flags carry what went
 * wrong to gap(), and outlast stop() so a finished take can still be judged.
 */
#include "processor/Recorder.h"

namespace vorn::tembra
{
    namespace
    {
        // The file stream under the WAV writer, which says when the disk refused a write: the
        // writer itself goes on as if every byte had landed.
        class WatchedFileStream : public juce::OutputStream
        {
        public:
            WatchedFileStream (std::unique_ptr<juce::FileOutputStream> s, std::atomic<bool>& refusedFlag)
                : out (std::move (s)), refused (refusedFlag)
            {
            }

            // Flushes while out still exists, so a refusal of the last buffered bytes is noted
            // too. The refused flag must outlive this stream.
            ~WatchedFileStream() override { flush(); }

            void flush() override
            {
                // A flush returns nothing, so note (true) leaves the verdict to the stream's
                // status.
                out->flush();
                note (true);
            }

            bool setPosition (juce::int64 position) override { return note (out->setPosition (position)); }
            juce::int64 getPosition() override { return out->getPosition(); }
            bool write (const void* data, size_t numBytes) override { return note (out->write (data, numBytes)); }

        private:
            bool note (bool ok)
            {
                if (! ok || out->getStatus().failed())
                {
                    refused.store (true);
                    return false;
                }
                return true;
            }

            std::unique_ptr<juce::FileOutputStream> out;
            std::atomic<bool>& refused;
        };
    }

    Recorder::~Recorder()
    {
        stop();
    }

    bool Recorder::start (juce::File const& file, double sampleRate)
    {
        // The earlier take must be closed before refused is cleared below, because its last flush
        // may still set that flag.
        stop();

        auto stream = std::make_unique<juce::FileOutputStream> (file, (size_t) streamBufferBytes);
        if (! stream->openedOk())
            return false;

        refused.store (false);
        auto watched = std::make_unique<WatchedFileStream> (std::move (stream), refused);

        const double rate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (watched.get(), rate, 2, bitsPerSample, {}, 0));
        if (writer == nullptr)
        {
            // With no writer made, the stream is still ours; it is closed before its file is
            // deleted.
            watched.reset();
            file.deleteFile();
            return false;
        }
        watched.release(); // the writer owns it now

        recordThread.startThread();
        auto threaded = std::make_unique<Writer> (writer.release(), recordThread, fifoSamples);
        recordedSamples.store (0);
        droppedBlocks.store (0);
        stale.store (false);
        recordingRate.store (rate);
        lastRecordingPath = file.getFullPathName();

        const juce::ScopedLock lock (writerLock);
        recordWriter = std::move (threaded);
        // Published last, once the counters and flags are reset, so feed() never counts a block
        // into the old totals.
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
        if (activeWriter.load() == nullptr || stale.load() || left == nullptr || numSamples <= 0)
            return;

        const juce::ScopedTryLock lock (writerLock);
        if (! lock.isLocked())
            return;

        // Read again under the lock, since stop() may have cleared it after the first check.
        auto* writer = activeWriter.load();
        if (writer == nullptr)
            return;

        // Without a right channel, the left one fills both sides.
        const float* channels[2] = { left, right != nullptr ? right : left };
        if (writer->write (channels, numSamples))
            recordedSamples.fetch_add (numSamples);
        else
            droppedBlocks.fetch_add (1);
    }

    void Recorder::rateChanged (double newRate) noexcept
    {
        // Same fallback as in start(), so a rate of 0 compares equal to a take begun with 0. Once
        // stale is set, feed() ignores blocks until the next start(), even if the old rate
        // returns.
        const double rate = newRate > 0.0 ? newRate : fallbackSampleRate;
        if (isRecording() && rate != recordingRate.load())
            stale.store (true);
    }

    juce::String Recorder::lengthText() const
    {
        const double rate = recordingRate.load();
        // Seconds to one decimal: 66150 samples at 44100 give 1.5.
        return juce::String ((double) recordedSamples.load() / (rate > 0.0 ? rate : fallbackSampleRate), 1);
    }

    Recorder::Gap Recorder::gap() const noexcept
    {
        // A disk refusal outranks dropped blocks when both happened.
        if (refused.load())
            return Gap::diskRefused;
        if (droppedBlocks.load() > 0)
            return Gap::fellBehind;
        return Gap::none;
    }
}
