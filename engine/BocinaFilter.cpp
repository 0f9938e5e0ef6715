/*
 * Filters one sample at a time, either from plain frequencies in process or from smoothed controls
 * and cord sums in runFast, both working on the same filter states. The fast path keeps its costly
 * values between samples under bit-pattern keys: makeWarps follows cutoff, rate and vowel,
 * expandWarps turns the warps into cubics in octaves, and filterFast only evaluates those. When a
 * key or the reach no longer fits, runFast goes through refreshAndFilterFast, which remakes what
 * is out of date before it filters.
 */
#include "engine/BocinaFilter.h"

#include "model/MusicTables.h"
#include "model/ParamTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace vorn::tembra
{
    float BocinaFilter::process (int type, float x, float cutoffHz, float resonance, float vowelPosition, float sampleRate, bool exact) noexcept
    {
        // Holds the type inside the enum; resonance and vowelPosition are used as given, so
        // callers keep them in 0..1.
        const auto filterType = static_cast<FilterType> (std::clamp (type, 0, 5));

        if (filterType == FilterType::vowel)
        {
            // The damping k runs from 0.3 at resonance 0 down to 0.04 at 1. The factor k in the
            // output offsets the resonant peak, which grows as 1 / k.
            const float k = 0.3f - 0.26f * resonance;
            // A cutoff of 1800 Hz doubles the formant frequencies; below 225 Hz or above 3600 Hz
            // the scale stops moving.
            const auto formants = formantFrequencies (vowelPosition, std::clamp (cutoffHz / 900.0f, 0.25f, 4.0f));
            return 2.2f * k * vowelBank.process (x, formants, k, sampleRate);
        }

        return stateVariable (filterType, x, gain (exact ? svfGain : svfGainFast, cutoffHz, sampleRate), resonance);
    }

    void BocinaFilter::makeWarps (bool vowel, float cutoffHz, float vowelPosition, float sampleRate) noexcept
    {
        // Stays below half the rate, where the tangent of the warp has its pole: 21600 Hz at 48
        // kHz.
        const float highest = 0.45f * sampleRate;
        if (vowel)
        {
            // The formants scale with the cutoff over 900 Hz, the scale held inside 0.25..4, each
            // formant then inside 10 Hz .. 0.45 x rate.
            const auto formants = formantFrequencies (vowelPosition, 1.0f);
            for (size_t j = 0; j < 3; ++j)
            {
                const float f = formants[j];
                const float high = std::min (highest, 4.0f * f);
                // The start frequency goes in unheld, with its limits beside it, because the
                // octaves are added later. The outer min keeps the lower limit from passing the
                // upper one at a low rate.
                warps[j] = octaveWarp (f * (cutoffHz / 900.0f), std::min (std::max (10.0f, 0.25f * f), high), high, sampleRate);
            }
        }
        else
        {
            // Only the first warp is made; expandWarps reads no other for these types.
            warps[0] = octaveWarp (cutoffHz, 10.0f, highest, sampleRate);
        }
        // Bits are compared instead of values, so even a value that is not a number matches itself
        // and does not remake the warps on each sample.
        warpKey = { std::bit_cast<std::uint32_t> (cutoffHz), std::bit_cast<std::uint32_t> (sampleRate),
                    std::bit_cast<std::uint32_t> (vowelPosition) };
        // No distance is within a negative reach, so the next test must expand the new warps.
        warpReach = -1.0f;
    }

    void BocinaFilter::expandWarps (bool vowel, float octaves) noexcept
    {
        // Ends as the smallest reach of the warps in use, so a single test against warpAt covers
        // all three formants.
        float reach = std::numeric_limits<float>::max();
        for (size_t j = 0; j < (vowel ? 3u : 1u); ++j)
        {
            const auto e = octaveWarpExpansion (octaves, warps[j]);
            g0[j] = e.c0;
            g1[j] = e.c1;
            g2[j] = e.c2;
            g3[j] = e.c3;
            reach = std::min (reach, e.reach);
        }
        warpAt = octaves;
        warpReach = reach;
    }

    // Needs warps, expansions and driveScale already current for these arguments; it checks none
    // of them.
    inline float BocinaFilter::filterFast (int type, float x, float driveAmount, float octaves, float resonance, float level) noexcept
    {
        if (driveAmount > 0.001f)
        {
            // As drive (x, 6 driveAmount); a sample that is not a number stays one (fast::tanh
            // would give 0).
            const float y = x * (6.0f * driveAmount + 1.0f);
            x = y != y ? y : fast::tanh (y) * driveScale;
        }

        // The cubics are about warpAt, so they take the distance from it and not the octaves
        // themselves.
        const float d = octaves - warpAt;
        const auto filterType = static_cast<FilterType> (type);
        if (filterType == FilterType::vowel)
        {
            const float k = 0.3f - 0.26f * resonance;
            float sum = 0.0f;
            for (size_t j = 0; j < 3; ++j)
            {
                const float g = g0[j] + d * (g1[j] + d * (g2[j] + d * g3[j]));
                sum += kFormantWeights[j] * vowelBank.filters[j].step (x, g, k).band;
            }
            return 2.2f * k * sum * level;
        }
        return stateVariable (filterType, x, g0[0] + d * (g1[0] + d * (g2[0] + d * g3[0])), resonance) * level;
    }

    float BocinaFilter::refreshAndFilterFast (int type, float x, float driveAmount, float cutoffHz, float octaves, float resonance,
                                              float vowelPosition, float level, float sampleRate) noexcept
    {
        // The order matters: makeWarps makes warpReach negative, which sends the next test into
        // expandWarps. The drive is independent of both.
        const bool vowel = type == static_cast<int> (FilterType::vowel);
        if (std::bit_cast<std::uint32_t> (cutoffHz) != warpKey[0] || std::bit_cast<std::uint32_t> (sampleRate) != warpKey[1]
            || std::bit_cast<std::uint32_t> (vowelPosition) != warpKey[2])
            makeWarps (vowel, cutoffHz, vowelPosition, sampleRate);
        if (! (std::abs (octaves - warpAt) <= warpReach))
            expandWarps (vowel, octaves);
        const float gain = 6.0f * driveAmount + 1.0f;
        if (driveAmount > 0.001f && std::bit_cast<std::uint32_t> (gain) != driveKey)
        {
            // The gain here is above 1, so the initial key 0 never matches it. Drive 0.5 gives
            // gain 4 and scale 0.5.
            driveKey = std::bit_cast<std::uint32_t> (gain);
            driveScale = 1.0f / std::sqrt (gain);
        }
        return filterFast (type, x, driveAmount, octaves, resonance, level);
    }

    float BocinaFilter::runFast (const float* controls, const float* cordSums, float x, float env, float pitch, float sampleRate) noexcept
    {
        using fast::hold;
        const float driveAmount = hold (controls[kBocDrive] + cordSums[kDstDrive], 0.0f, 1.0f);
        // In octaves: a cord sum of 0.2 adds 1, full envelope depth at env 0.5 adds 3, and pitch
        // 72 with full keytrack adds 1, together 5.
        const float octaves = hold (5.0f * cordSums[kDstCutoff] + 6.0f * controls[kBocEnv] * env
                                        + (pitch - 60.0f) * controls[kBocKeytrack] * (1.0f / 12.0f),
                                    -10.0f, 10.0f);
        const float resonance = hold (controls[kBocRes] + cordSums[kDstResonance], 0.0f, 1.0f);
        // As choiceIndex (FILTER TYPE, 0, 5), without a branch.
        const int type = static_cast<int> (hold (controls[kBocType], 0.0f, 5.0f));
        const bool vowel = type == static_cast<int> (FilterType::vowel);
        // The fixed -1 keeps vowel movement from remaking warps that do not use it, and makes a
        // change to or from VOWEL show in the key.
        const float vowelPosition = vowel ? hold (controls[kBocVowel] + cordSums[kDstVowel], 0.0f, 1.0f) : -1.0f;
        // The cutoff stays unmodulated; cords, envelope and key go into octaves, so they can move
        // without a new makeWarps.
        const float cutoffHz = controls[kBocCutoff];
        const float level = controls[kBocLevel];

        // A new cutoff, rate or vowel (or type) makes the warps again, octaves beyond the
        // expansions' reach expand them again, a new drive finds its normalisation: all on a path
        // of their own, so the sample that needs none of it runs without a call.
        if (std::bit_cast<std::uint32_t> (cutoffHz) != warpKey[0] || std::bit_cast<std::uint32_t> (sampleRate) != warpKey[1]
            || std::bit_cast<std::uint32_t> (vowelPosition) != warpKey[2] || ! (std::abs (octaves - warpAt) <= warpReach)
            || (driveAmount > 0.001f && std::bit_cast<std::uint32_t> (6.0f * driveAmount + 1.0f) != driveKey))
            return refreshAndFilterFast (type, x, driveAmount, cutoffHz, octaves, resonance, vowelPosition, level, sampleRate);
        return filterFast (type, x, driveAmount, octaves, resonance, level);
    }

    void BocinaFilter::reset() noexcept
    {
        // Clears only what past audio left behind. Warps, keys and drive scale depend on the
        // controls alone and stay valid.
        first.reset();
        second.reset();
        vowelBank.reset();
    }
}
