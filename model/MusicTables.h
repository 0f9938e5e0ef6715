#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vorn::tembra
{
    inline constexpr int kNumScales = 12;
    inline constexpr int kNumSources = 14;
    inline constexpr int kNumDests = 20;

    // Cord sources (index into a line's source values).
    inline constexpr int kSrcTimbreOut = 0, kSrcBocinaOut = 1, kSrcColgarOut = 2, kSrcLlamadaEnv = 3,
                         kSrcEsperaLfo = 4, kSrcGate = 5, kSrcEscuchaEnvelope = 6, kSrcEscuchaHit = 7,
                         kSrcEscuchaPitch = 8, kSrcAudioIn = 9, kSrcVelocity = 10, kSrcNote = 11,
                         kSrcAzar = 12, kSrcDeriva = 13;

    // Cord destinations.
    inline constexpr int kDstPitch = 0, kDstColor = 1, kDstShape = 2, kDstMorph = 3, kDstAudioIn = 4,
                         kDstCutoff = 5, kDstResonance = 6, kDstVowel = 7, kDstDrive = 8, kDstStrike = 9,
                         kDstLevel = 10, kDstGate = 11, kDstRate = 12, kDstReset = 13, kDstLineLevel = 14,
                         kDstLinePan = 15, kDstEnvDecay = 16, kDstGateDecay = 17, kDstEchoSend = 18,
                         kDstSpaceSend = 19;

    // Semitones 0..11 of scale i, ascending; i clamped into 0..11.
    const std::vector<int>& getScale (int i);

    inline constexpr std::array<double, 7> kSpeedFactors { 0.125, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0 };
    inline constexpr std::array<double, 6> kRetrigRateBeats {
        0.5, 0.25, 1.0 / 6.0, 0.125, 1.0 / 12.0, 0.0625
    };
    inline constexpr std::array<double, 9> kEchoTimeBeats { 0.25, 1.0 / 3.0, 0.375, 0.5, 2.0 / 3.0,
                                                            0.75, 1.0, 1.5, 2.0 };
    inline constexpr std::array<double, 10> kLfoSyncBeats { 0.0, 16.0, 8.0, 4.0, 2.0,
                                                            1.0, 0.5, 0.25, 2.0 / 3.0, 1.0 / 3.0 };
    inline constexpr std::array<double, 7> kCruceEveryBeats { 0.25, 0.5, 1.0, 4.0, 8.0, 16.0, 32.0 };

    inline constexpr const char* kSpeedNames[7] = { "1/8x", "1/4x", "1/2x", "3/4x", "1x", "3/2x", "2x" };
    inline constexpr const char* kRetrigRateNames[6] = { "1/8", "1/16", "1/16T", "1/32", "1/32T", "1/64" };

    namespace detail
    {
        template <size_t N>
        constexpr double clampedEntry (const std::array<double, N>& table, int i) noexcept
        {
            return table[(size_t) (i < 0 ? 0 : (i >= (int) N ? (int) N - 1 : i))];
        }
    }

    // Speed factor of a line; a step lasts 0.25 beats divided by it.
    inline constexpr double getSpeed (int i) noexcept
    {
        return detail::clampedEntry (kSpeedFactors, i);
    }
    // Beats between the repeats of a retrig.
    inline constexpr double getRetrigRateBeats (int i) noexcept
    {
        return detail::clampedEntry (kRetrigRateBeats, i);
    }
    // Beats of an ECHO TIME choice.
    inline constexpr double getEchoTimeBeats (int i) noexcept
    {
        return detail::clampedEntry (kEchoTimeBeats, i);
    }
    // LFO period in beats of an LFO SYNC choice; 0 for FREE (unsynced).
    inline constexpr double getLfoSyncBeats (int i) noexcept
    {
        return detail::clampedEntry (kLfoSyncBeats, i);
    }
    // Beats between CRUCE hops of a CRUCE EVERY choice.
    inline constexpr double getCruceEveryBeats (int i) noexcept
    {
        return detail::clampedEntry (kCruceEveryBeats, i);
    }

    // Cord source and destination names; empty outside 0..13 and 0..19.
    juce::String sourceName (int i);
    juce::String destName (int i);

    // True for the sources that are the same for every line (6..9), for which fromLine is unused.
    inline constexpr bool isGlobalSource (int s) noexcept
    {
        return s >= kSrcEscuchaEnvelope && s <= kSrcAudioIn;
    }

    // True for the trigger destinations STRIKE, GATE and RESET, which act on a rising edge of the
    // largest cord value instead of the cords' sum.
    inline constexpr bool isTriggerDest (int d) noexcept
    {
        return d == kDstStrike || d == kDstGate || d == kDstReset;
    }

    // Module (0 TIMBRE .. 5 CENTRAL, as moduleName) that destination d belongs to.
    inline constexpr int destModule (int d) noexcept
    {
        if (d >= 0 && d <= 3)
            return 0;
        if (d >= 4 && d <= 8)
            return 1;
        if (d == 9 || d == 10 || d == 17)
            return 2;
        if (d == 11 || d == 16)
            return 3;
        if (d == 12 || d == 13)
            return 4;
        return 5;
    }
}
