#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace vorn::tembra
{
    // The WAV recording of what the instrument plays: the hand-over between the message thread,
    // which starts and stops it, the audio thread, which feeds it, and the thread that writes the
    // file. The message thread publishes the writer under writerLock and the audio thread only
    // tries that lock, so feeding never waits: a block that finds the lock busy, or the writer's
    // buffer full, is left out of the file and out of the count.
    class Recorder
    {
    public:
        static constexpr int fifoSamples = 65536;
        static constexpr int streamBufferBytes = 32768;
        static constexpr int bitsPerSample = 24;
        static constexpr double fallbackSampleRate = 48000.0;

        // What a recording lacks: nothing, blocks its writer had no room for (the disk fell
        // behind), or data the disk refused (the file is shorter than what was fed).
        enum class Gap
        {
            none = 0,
            fellBehind,
            diskRefused
        };

        Recorder() = default;
        // A running recording is finished: the file holds everything fed to it.
        ~Recorder();

        // Message thread. Starts a 24-bit stereo WAV recording into file (its folder must exist)
        // at sampleRate, 48000 Hz when that is not above 0, finishing a running one first.
        // Everything is made before it is published; false, with nothing published and no file
        // left behind, when the file cannot be opened or no writer made for it.
        bool start (juce::File const& file, double sampleRate);

        // Message thread. Takes the writer back from the audio thread and lets it finish the
        // file; false when no recording ran.
        bool stop();

        // Audio thread. Hands one block to a running recording, left and right (the same channel
        // twice for a mono output). Never waits and allocates nothing.
        void feed (const float* left, const float* right, int numSamples) noexcept;

        // Any thread, while the audio does not run: the processor plays at newRate from now on.
        // A recording made at another rate takes no more audio (its header would be wrong) and
        // is stale until stopped.
        void rateChanged (double newRate) noexcept;

        // A recording runs (the audio thread sees a writer).
        bool isRecording() const noexcept { return activeWriter.load() != nullptr; }
        // The running recording's rate is no longer the processor's.
        bool isStale() const noexcept { return isRecording() && stale.load(); }
        // Samples fed to the current or last recording.
        juce::int64 samplesRecorded() const noexcept { return recordedSamples.load(); }
        // The rate of the current or last recording, as its header says.
        double sampleRate() const noexcept { return recordingRate.load(); }
        // Seconds fed to the current or last recording, with one decimal ("12.3").
        juce::String lengthText() const;
        // What the current or last recording lacks; final once it is stopped.
        Gap gap() const noexcept;
        // Message thread: the full path of the current or last recording; empty before the first.
        juce::String const& lastRecording() const noexcept { return lastRecordingPath; }
        // The thread that writes the file, started by the first recording.
        juce::TimeSliceThread const& thread() const noexcept { return recordThread; }

        Recorder (const Recorder&) = delete;
        Recorder& operator= (const Recorder&) = delete;

    protected:
        using Writer = juce::AudioFormatWriter::ThreadedWriter;

        juce::TimeSliceThread recordThread { "VORN TEMBRA record" };
        std::unique_ptr<Writer> recordWriter;
        std::atomic<Writer*> activeWriter { nullptr };
        juce::CriticalSection writerLock;
        juce::String lastRecordingPath;
        std::atomic<juce::int64> recordedSamples { 0 };
        std::atomic<double> recordingRate { fallbackSampleRate };
        std::atomic<juce::int64> droppedBlocks { 0 }; // blocks the writer had no room for
        std::atomic<bool> refused { false };          // the file's stream failed a write
        std::atomic<bool> stale { false };
    };
}
