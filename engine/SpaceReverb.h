#pragma once

#include "engine/DspFilters.h"
#include "engine/StateVariableFilter.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace vorn
{
    // The engine's stereo reverb. Five types share one network (pre-delay, four series all-pass
    // diffusers, eight delay lines mixed by a Hadamard matrix); SHIMMER adds an octave-up shifter
    // in the feedback and CLOUD modulates every line. SPRING runs a structure of its own: four
    // dispersive delay lines and a chirp line.
    //
    // Every buffer is sized in prepare(); process() allocates nothing and takes no lock.
    class SpaceReverb
    {
    public:
        enum Type : int
        {
            typeHall = 0,
            typeRoom,
            typePlate,
            typeSpring,
            typeShimmer,
            typeCloud,
            typeCount
        };

        // The settings one process() call uses.
        struct Params
        {
            int type = typePlate;
            float size = 0.55f;         // SPACE SIZE 0..1
            float decay = 2.4f;         // SPACE DECAY, seconds
            float level = 0.7f;         // SPACE LEVEL 0..1
            bool exactFormulas = false; // the library's sines, powers and tanh
            bool stayAwake = false;     // never sleep through silence
        };

        SpaceReverb();
        ~SpaceReverb();

        SpaceReverb (const SpaceReverb&) = delete;
        SpaceReverb& operator= (const SpaceReverb&) = delete;

        // Sizes every buffer for the rate (48000 when not a positive number) and resets.
        void prepare (double newSampleRate);

        // Zeroes every buffer, history, filter state, write index, phase and drift; keeps the
        // buffer lengths, sampleRate, smoothSize and the drift generator.
        void reset() noexcept;

        // Adds n samples of wet signal into outL and outR. A null input channel reads as silence.
        // Does nothing before the first prepare.
        void process (const float* inL, const float* inR, float* outL, float* outR, int n,
                      const Params& params) noexcept;

        bool isPrepared() const noexcept { return ! fdnLines[0].empty(); }

        // Asleep: no memory holds anything above dsp::kSleepLevel and the input is silent, so a
        // block costs only the size glide, the phases, the drift and the write indices; the first
        // audible input sample wakes it.
        bool isAsleep() const noexcept { return asleep; }

        // Samples between the taps of one SPRING dispersion stage at a rate: about 8800 per
        // second, 1 to 31.
        static int dispersionSpacing (double rate) noexcept;
        double getSampleRate() const noexcept { return sampleRate; }

    private:
        static constexpr int kLines = 8;
        static constexpr int kDiffusers = 4;
        static constexpr int kSprings = 4;
        static constexpr int kDispersionStages = 80;
        static constexpr int kMaxStageSpacing = 31; // samples between a dispersion stage's taps, at most
        static constexpr int kChirpStages = 16;

        struct Drift
        {
            std::int32_t countdown = 0;
            float offset = 0.0f;
            float step = 0.0f;
        };

        struct SpringFilters
        {
            tembra::StateVariableFilter inputHigh, inputLowA, inputLowB;
            std::array<float, kSprings> lineDamp {};
            float chirpInputLow = 0.0f, chirpDamp = 0.0f;
            std::array<tembra::StateVariableFilter, 2> outputHigh, outputLowA, outputLowB;
        };

        // What the default formulas make each line's delay and gain of: its length at the size,
        // the weights of the two modulating sines, its longest delay, and a delay near the
        // present one with its loop gain.
        struct FastDelays
        {
            std::array<float, kLines> base {}, first {}, second {}, limit {}, anchor {}, anchorGain {};
            float decay = -1.0f; // the decay time the anchors' gains were made for
        };

        void processNetwork (const float* inL, const float* inR, float* outL, float* outR, int n,
                             const Params& params) noexcept;
        void processSpring (const float* inL, const float* inR, float* outL, float* outR, int n,
                            const Params& params) noexcept;
        // The default formulas' eight lines of one sample, Width (4 or 8) side by side; the
        // baseline's four, and eight in AVX registers where the processor has AVX2.
        template <int Width>
        float runLines (FastDelays& delays, float firstDepth, float secondDepth, float d, float damp,
                        float gainExponent, std::array<float, kLines>& y) noexcept;
        float runLinesFast (FastDelays& delays, float firstDepth, float secondDepth, float d, float damp,
                            float gainExponent, std::array<float, kLines>& y) noexcept;
        float runLinesWide (FastDelays& delays, float firstDepth, float secondDepth, float d, float damp,
                            float gainExponent, std::array<float, kLines>& y) noexcept;
        float shiftOctaveUp() noexcept;
        void advanceDrift (size_t line, float depth) noexcept;
        void redirectDrift (size_t line, float depth) noexcept; // the drift's new goal, its countdown run out
        int longestMemory() const noexcept;
        bool holdsNonFinite() const noexcept;

        double sampleRate = 48000.0;

        std::vector<float> preDelay;
        int preWrite = 0;

        std::array<std::vector<float>, kDiffusers> diffusers;
        std::array<int, kDiffusers> diffuserWrite {};
        std::array<int, kDiffusers> diffuserLength {};

        std::array<std::vector<float>, kLines> fdnLines;
        std::array<int, kLines> lineWrite {};
        std::array<int, kLines> lineLength {};
        std::array<float, kLines> lineDamp {};
        std::array<float, kLines> lineGainDelay {}; // the delay each cached gain was made for
        std::array<float, kLines> lineGain {};
        float lineGainDecay = -1.0f; // decay time the cached gains were made for
        FastDelays fastLines;        // the default formulas' delays and gains

        double modPhase = 0.0;
        dsp::SineRecurrence modSine, modSineOffset; // the default formulas' m1 and m2
        double modStep = 0.0;                       // the phase step they were started for
        int modRun = 0;                             // samples before they start again
        float smoothSize = 0.5f;

        std::vector<float> shimmer;
        int shimmerWrite = 0;
        double shimmerPhase = 0.0;
        float shimmerFeed = 0.0f, shimmerLow = 0.0f, shimmerHigh = 0.0f;

        std::array<std::vector<float>, kSprings> springLines;
        std::array<int, kSprings> springWrite {};
        std::array<int, kSprings> springMask {};
        std::array<Drift, kSprings> springDrift {};
        // The dispersion stages' memories, k samples deep (k the stage spacing, all a stage ever
        // reads back): for each of the k slots, the 80 stages' input and output of the four lines,
        // {in[4], out[4]} per stage. A stage reads the slot k samples old and writes the same
        // slot, and one sample walks one slot's stages in order: at 48 kHz 12.8 KB in all, walked
        // 2.5 KB at a time.
        std::vector<float> springHistory;
        int springSpacing = 1;
        int springStage = 0;            // the slot of the next sample, 0 .. springSpacing - 1
        bool springInputsStale = false; // the default formulas kept only the first stage's inputs

        std::vector<float> chirpLine;
        int chirpWrite = 0;
        int chirpMask = 0;
        std::array<std::array<float, kChirpStages>, 2> chirpAllpass {}; // [0] inputs, [1] outputs

        SpringFilters springFilters;
        juce::Random springRandom { 11 };

        dsp::QuietRun quiet;
        bool asleep = true;
        std::uint32_t samplesSinceReset = 0; // its parity says where SPRING may fall asleep
    };
}
