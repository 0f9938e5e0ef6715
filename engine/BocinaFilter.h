#pragma once

#include "engine/FormantFilter.h"
#include "engine/StateVariableFilter.h"

#include <array>
#include <cstdint>

namespace vorn::tembra
{
    // BOCINA's filter types, in the order of the FILTER TYPE choice.
    enum class FilterType
    {
        lp12 = 0,
        lp24,
        bandPass,
        highPass,
        notch,
        vowel
    };

    // BOCINA's filter: two state-variable filters (the second only for LP24) and the three VOWEL
    // formant filters. Each type keeps its own states; switching types leaves the others alone.
    struct BocinaFilter
    {
        StateVariableFilter first;
        StateVariableFilter second;
        FormantBank vowelBank;
        LastResult<2> gain; // the frequency warp of the last cutoff and rate

        // The fast formulas' state: the warps of the type's filter (the first) or of the three
        // formants, made for the cutoff, rate and vowel position (-1 for the other types) in
        // warpKey; each warp's expansion g0 + d (g1 + d (g2 + d g3)) about the octaves warpAt,
        // good within warpReach of them (negative: none yet).
        std::array<OctaveWarp, 3> warps;
        std::array<std::uint32_t, 3> warpKey {};
        float warpAt = 0.0f;
        float warpReach = -1.0f;
        std::array<float, 3> g0 {}, g1 {}, g2 {}, g3 {};
        std::uint32_t driveKey = 0; // the drive gain 1 + 6 drive whose 1 / sqrt is driveScale
        float driveScale = 1.0f;

        // One sample of type `type` (held inside 0..5) at cutoff cutoffHz, resonance 0..1 and
        // vowel position 0..1 (used by VOWEL only); exact: the library's tan for the warp, else
        // the approximation.
        float process (int type, float x, float cutoffHz, float resonance, float vowelPosition, float sampleRate,
                       bool exact = true) noexcept;

        // One sample of BOCINA (on) by the fast formulas from a line's smoothed controls and the
        // cords' sums by destination: drive, then the filter at CUTOFF moved by the cords, the
        // envelope env and the key of `pitch`, times BOCINA LEVEL. Each warp follows the cutoff's
        // octaves on its expansion (octaveWarpExpansion), made again only when they leave its
        // reach or the cutoff, vowel, rate or type change.
        float runFast (const float* controls, const float* cordSums, float x, float env, float pitch, float sampleRate) noexcept;

        void reset() noexcept;

    private:
        // The state-variable types (all but VOWEL) at the warp g.
        float stateVariable (FilterType filterType, float x, float g, float resonance) noexcept
        {
            const float k = 2.0f - 1.96f * resonance;

            if (filterType == FilterType::lp24)
            {
                const float firstLow = first.step (x, g, 1.6f).low;
                return second.step (firstLow, g, k).low;
            }

            const auto out = first.step (x, g, k);
            switch (filterType)
            {
                case FilterType::lp12: return out.low;
                case FilterType::bandPass: return k * out.band;
                case FilterType::highPass: return x - k * out.band - out.low;
                case FilterType::notch: return x - k * out.band;
                case FilterType::lp24:
                case FilterType::vowel: break;
            }
            return 0.0f;
        }

        // The fast formulas' warps made again for a new cutoff, rate or vowel, and their
        // expansions about new octaves.
        void makeWarps (bool vowel, float cutoffHz, float vowelPosition, float sampleRate) noexcept;
        void expandWarps (bool vowel, float octaves) noexcept;

        // The fast formulas' sample of type 0..5 with warps, expansions and drive scale made for
        // it; and the same after making them (kept out of line, so the sample that needs none of
        // it calls nothing).
        [[gnu::always_inline]] inline float filterFast (int type, float x, float driveAmount, float octaves, float resonance,
                                                        float level) noexcept;
        [[gnu::noinline]] float refreshAndFilterFast (int type, float x, float driveAmount, float cutoffHz, float octaves,
                                                      float resonance, float vowelPosition, float level, float sampleRate) noexcept;
    };
}
