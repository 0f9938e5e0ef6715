#pragma once

#include "engine/Transport.h"
#include "model/ParamTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn::vaiven
{
    // Eight places A..H: A is always the live knobs, B..H the stored shores.
    inline constexpr int kPlaces = 8;

    // Beats of one full tide by TIDE RATE, and beats one crossing takes by CROSSING (0 = CUT).
    inline constexpr std::array<double, 9> kTideBeats { 1, 2, 4, 8, 16, 32, 64, 128, 256 };
    inline constexpr std::array<double, 9> kCrossingBeats { 0, 0.25, 1, 2, 4, 8, 16, 32, 64 };

    // How the crossing treats a control.
    enum Kind : std::int32_t
    {
        notCarried = 0,
        blended = 1,
        switched = 2
    };

    // Tide shapes by TIDE SHAPE.
    enum Shape : int
    {
        swell = 0,
        ramp = 1,
        steps = 2,
        heldStay = 3
    };

    // The VAIVÉN controls of one block, read as the crossing uses them.
    struct Settings
    {
        bool on = false;
        float hand = 0.0f; // hand position along the route, 0..1
        int route = 0;     // the route passes route + 2 places, A and the next route + 1
        bool tide = false;
        int tideRate = 0; // index into kTideBeats
        int shape = swell;
        int crossing = 0; // index into kCrossingBeats; 0 = CUT
        bool pad = false;
        float padX = 0.0f, padY = 0.0f;

        static Settings read (const std::array<float, tembra::kNumParams>& controls) noexcept;
    };

    // Song tempo in BPM as the crossing uses it: 120 when not above 0, then kept within 20..999.
    double crossingTempo (double bpm) noexcept;

    // The ferry's place along the route at tide fraction f (0..1) for a shape and route.
    float tidePosition (int shape, int route, double f) noexcept;

    // The puck's place on the pad at tide fraction f for a shape, around the pad target.
    std::array<float, 2> tidePuck (int shape, float targetX, float targetY, double f) noexcept;

    // One block of the hand glide towards target: at once for CUT, else one leg of the route in
    // kCrossingBeats[crossing] beats.
    float handGlide (float position, float target, double blockBeats, int crossing, int route) noexcept;

    // One block of the puck's glide towards the target on a straight line at one pad width per
    // kCrossingBeats[crossing] beats; at once for CUT.
    std::array<float, 2> padGlide (std::array<float, 2> puck, float targetX, float targetY, double blockBeats,
                                   int crossing) noexcept;

    // The corner weights of a puck at (x, y): W is A (the knobs), X is B, Y is C, Z is D. The
    // switch corner is the heaviest, in the order W, X, Y, Z, a later one winning only when
    // strictly heavier.
    struct PadWeights
    {
        float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;
        int switchPlace = 0; // the place (0 A, 1 B, 2 C, 3 D) switched controls take

        static PadWeights at (float x, float y) noexcept;
    };

    // Where the crossing stands: along the route (route + 2 places, A first) at position 0..1,
    // or, on the pad, at the point (x, y) between the corners W, X, Y and Z.
    struct Point
    {
        bool pad = false;
        int route = 0;
        float position = 0.0f;
        float x = 0.0f, y = 0.0f;
    };

    // The crossing's blend at a point, in knob travel (0..1): per control by its kind, the places
    // blended or the nearest or heaviest one taken; a control not carried keeps the knobs, place 0.
    // places[i] holds the 440 values of place i; a null place counts as the knobs. Both the audio
    // thread's crossing and KEEP blend through this one function, so what KEEP makes the knobs
    // is, bit for bit, what the crossing played.
    void blendAt (const std::int32_t* kinds, const Point& point, const std::array<const float*, kPlaces>& places,
                  float* out) noexcept;

    // A shore's plain values in knob travel; a value that is not a number counts as the
    // parameter's default, a missing parameter as 0.
    template <typename Params>
    void shoreTravel (const Params& params, const float* plain, float* travel) noexcept
    {
        for (int j = 0; j < tembra::kNumParams; ++j)
        {
            const auto* p = params[(size_t) j];
            travel[j] = p == nullptr               ? 0.0f
                        : std::isfinite (plain[j]) ? p->convertTo0to1 (plain[j])
                                                   : p->getDefaultValue();
        }
    }

    // The VAIVÉN hand-over and crossing. The message thread writes the normalised shores into
    // the inbox under lock; the audio thread takes a copy of them at the start of a crossing
    // block when it gets the lock without waiting, and otherwise crosses with the copy it has.
    // Every vector is sized once at construction, so neither side allocates after it.
    class Ferry
    {
    public:
        using Controls = std::array<float, tembra::kNumParams>;
        using Params = std::array<juce::RangedAudioParameter*, tembra::kNumParams>;

        // Works out every control's kind from the parameter table.
        Ferry();

        // The kind a control of the table has for the crossing.
        static std::int32_t kindOf (int index) noexcept;

        // Message thread: hands shore `place` (1..7) over as normalised values, or as missing
        // when normalised is null. Place 0 (the knobs) is never handed over.
        void send (int place, const float* normalised) noexcept;

        // Audio thread, once per block before the engine renders: while VAIVÉN is on, rewrites
        // the carried controls with the crossing between the knobs and the shores; while it is
        // off, rests the ferry and the puck on the knobs and leaves controls alone. morphIn and
        // morphOut are work space of at least 440 values each.
        void crossBlock (Controls& controls, const Params& params, std::vector<float>& morphIn,
                         std::vector<float>& morphOut, int numSamples, const tembra::Transport& transport,
                         double sampleRate, double standalonePpq) noexcept;

        std::vector<std::int32_t> kinds; // per control: notCarried, blended or switched
        std::int32_t paramCount = 0;     // entries of kinds

        juce::SpinLock lock; // guards inbox, present and sentGeneration
        std::array<std::vector<float>, kPlaces> inbox;
        bool present[kPlaces] {};
        std::int32_t sentGeneration = 0;

        // Audio thread's state.
        std::array<std::vector<float>, kPlaces> audioShores;
        bool audioPresent[kPlaces] {};
        std::int32_t seenGeneration = 0;
        float position = 0.0f;
        float pad[2] {};
        double tidePhase = 0.0; // whole tides since the tide started

        // Read by the editor without a lock.
        std::atomic<float> shownPosition { 0.0f };
        std::atomic<float> shownPad[2] { { 0.0f }, { 0.0f } };

    private:
        void takeOver() noexcept;
        void rest (const Controls& controls) noexcept;
        const float* place (int i, const std::vector<float>& knobs) const noexcept;
    };
}
