#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vorn::tembra
{
    // ESCUCHA listens to the side-chain input: three envelope followers, an onset detector and a
    // pitch and key detector working on a 12 kHz decimated copy of the input. It yields the four
    // global cord sources, the THROUGH signal and the key root DIRECTORIO FOLLOW uses.
    // Fixed-size state only; nothing allocates.
    class Escucha
    {
    public:
        // The global cord sources 6..9 in order.
        enum Source : int
        {
            envelopeSource = 0,
            hitSource,
            pitchSource,
            audioInSource,
            sourceCount
        };

        // What one block takes from the controls.
        struct BlockSettings
        {
            bool on = true;                          // ESCUCHA
            float gainDb = 0.0f;                     // ESCUCHA GAIN
            float sense = 0.5f;                      // ESCUCHA SENSE 0..1
            float through = 0.0f;                    // THROUGH 0..1
            std::array<std::int32_t, 12> degrees {}; // the SCALE's semitones, ascending
            int degreeCount = 0;
            bool stayAwake = false; // never sleep through silence
        };

        static constexpr int kRingSize = 2048;
        static constexpr int kFrameSize = 912;
        static constexpr int kWindow = 512;
        static constexpr int kMaxLag = 400;
        static constexpr int kAnalysisEvery = 128;

        // The detector publishes the last heard frequency (Hz) and the followed root (-1 none)
        // into these two atomics, which the editor reads.
        Escucha (std::atomic<float>& heardFrequency, std::atomic<std::int32_t>& heardRoot) noexcept
            : heardFrequency (heardFrequency), heardRoot (heardRoot)
        {
        }

        Escucha (const Escucha&) = delete;
        Escucha& operator= (const Escucha&) = delete;

        // Sets the follower and pre-filter coefficients and the decimation factor for the rate;
        // keeps the ring, the chroma weights and the followed root.
        void prepare (double sampleRate) noexcept;

        // Takes the block's gain, THROUGH amount, switch, sensitivity and scale.
        void beginBlock (const BlockSettings& settings) noexcept;

        // A whole block while asleep with a side chain that is null or all zero (any side chain
        // while switched off): moves the onset pause and the decimation on by n samples at once
        // and returns true (every sample would have given THROUGH 0 and the sources as they are);
        // otherwise does nothing and returns false, and the block's samples go through step().
        bool restThrough (const float* sideChain, int n) noexcept;

        // One side-chain sample (0 when there is no side chain; a non-finite sample enters as 0).
        // Updates the followers, onsets, decimation, analysis and the global sources, and returns
        // the THROUGH signal for the main sums.
        float step (float sideChainSample) noexcept;

        float source (int index) const noexcept { return sources[(size_t) index]; }
        const std::array<float, sourceCount>& globalSources() const noexcept { return sources; }

        // The key root found from what was heard, -1 for none.
        std::int32_t root() const noexcept { return followedRoot; }

        // Asleep: the followers have died away below dsp::kSleepLevel, no onset pulse is on and
        // the side chain is silent; a sample then only keeps AUDIO IN, THROUGH, the onset pause
        // and the decimation (with the key estimate it paces) going, the decimated samples
        // taking nothing more in. The first audible side-chain sample wakes it.
        bool isAsleep() const noexcept { return asleep; }

    private:
        void decimate() noexcept;
        void skipDecimation (int samples) noexcept;
        void publishSources (float heard) noexcept;
        bool settled (float heard) const noexcept;
        void analysePitch() noexcept;
        void estimateKey() noexcept;

        std::atomic<float>& heardFrequency;
        std::atomic<std::int32_t>& heardRoot;

        double sampleRate = 48000.0;
        float gain = 1.0f;
        float throughAmount = 0.0f;
        bool listening = true;
        float sensitivity = 0.5f;
        std::array<std::int32_t, 12> scaleDegrees {};
        int scaleSize = 0;

        float escEnv = 0.0f, escFast = 0.0f, escSlow = 0.0f;
        std::array<float, 6> escCoef {}; // attack and release of escEnv, escFast, escSlow
        float hitValue = 0.0f;
        std::int32_t hitHold = 0, hitRest = 0;
        float escPitch = 60.0f;
        float escLow = 0.0f, escSum = 0.0f;
        std::int32_t escStep = 4, escCount = 0;
        float escLowCoef = 0.35f;
        std::array<float, kRingSize> escRing {};
        std::int32_t escWrite = 0;
        std::int32_t escBlocks = 0;
        std::array<float, kFrameSize> escFrame {};
        std::array<float, kMaxLag + 1> escDiff {};
        bool pitched = false;
        std::array<float, 12> chroma {};
        std::int32_t followedRoot = -1;
        std::int32_t holdSamples = 720, restSamples = 2880; // onset pulse and pause, in samples

        std::array<float, sourceCount> sources {};
        bool stayAwake = false;
        bool asleep = false;
    };
}
