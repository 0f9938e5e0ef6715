#pragma once

#include "engine/DspFilters.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vorn::tembra
{
    // ECHO: a stereo ping-pong delay in four types. The mono sum of the send enters the left
    // line only and each line feeds the other, so the repeats alternate between the sides.
    // The lines (4 s) are made in prepare(); process() allocates nothing.
    class Echo
    {
    public:
        enum Type : int
        {
            typeTape = 0,
            typeDigital,
            typeBucket,
            typeReverse,
            typeCount
        };

        struct Params
        {
            int type = typeTape;        // ECHO TYPE
            double beats = 0.75;        // the ECHO TIME entry in beats
            double bpm = 120.0;         // the last positive tempo
            float feedback = 0.4f;      // ECHO FEEDBACK 0..1
            float level = 0.6f;         // ECHO LEVEL 0..1
            bool exactFormulas = false; // the library's sine for the wow and flutter
            bool stayAwake = false;     // never sleep through silence
        };

        // Re-makes both lines zeroed for the rate (48000 when not a positive number) and clears every state.
        void prepare (double sampleRate);

        // Runs the delay over n samples of the send bus and adds the wet signal into the main
        // output. Does nothing before the first prepare.
        void process (const float* sendL, const float* sendR, float* mainL, float* mainR, int n,
                      const Params& params) noexcept;

        // The delay the glide heads for, in samples: the time at the tempo (at least 20 BPM),
        // limited to 1 .. length - 8 (REVERSE: 1 .. half the length - 8).
        double targetDelay (const Params& params) const noexcept;

        bool isPrepared() const noexcept { return ! echoLeft.empty(); }
        int lineLength() const noexcept { return (int) echoLeft.size(); }
        double currentDelay() const noexcept { return echoDelay; }

        // Asleep: the lines and the feedback hold nothing above dsp::kSleepLevel and the send is
        // silent, so a block costs only the glide, the phases and the write index; the first
        // audible send sample wakes it.
        bool isAsleep() const noexcept { return asleep; }

    private:
        void clearState() noexcept;

        double echoRate = 48000.0;
        std::vector<float> echoLeft, echoRight;
        std::int32_t echoWrite = 0;
        double echoDelay = 0.0;
        double wowPhase = 0.0, flutterPhase = 0.0;
        double reversePhase = 0.0;
        std::array<float, 2> echoLowA {}, echoLowB {}, echoHigh {};
        std::int32_t echoType = typeTape;
        dsp::SineRecurrence wowSine, flutterSine; // the default formulas' wow and flutter
        int sineRun = 0;                          // samples before the recurrence starts again
        dsp::QuietRun quiet;
        bool asleep = true;
    };
}
