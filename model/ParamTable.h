#pragma once

#include <juce_core/juce_core.h>

namespace vorn::tembra
{
    // Size of the controls array and of the parameter table; per-line index k is line * 50 + k.
    inline constexpr int kNumParams = 440;
    inline constexpr int kNumLines = 8;
    inline constexpr int kParamsPerLine = 50;
    inline constexpr int kFirstGlobal = kNumLines * kParamsPerLine; // 400

    // Per-line k of the first control of each part of a line.
    inline constexpr int kLineOn = 0, kLineLevel = 1, kLinePan = 2, kLineSendA = 3, kLineSendB = 4,
                         kLineGlide = 5;
    inline constexpr int kTimOn = 6, kTimModel = 7, kTimTune = 8, kTimFine = 9, kTimColor = 10,
                         kTimShape = 11, kTimMorph = 12, kTimSub = 13, kTimLevel = 14;
    inline constexpr int kBocOn = 15, kBocType = 16, kBocCutoff = 17, kBocRes = 18, kBocDrive = 19,
                         kBocVowel = 20, kBocKeytrack = 21, kBocEnv = 22, kBocLevel = 23;
    inline constexpr int kColOn = 24, kColMode = 25, kColDecay = 26, kColResponse = 27, kColOpen = 28,
                         kColTone = 29, kColDrive = 30, kColVelocity = 31, kColLevel = 32;
    inline constexpr int kLlaOn = 33, kLlaMode = 34, kLlaAttack = 35, kLlaDecay = 36, kLlaSustain = 37,
                         kLlaRelease = 38, kLlaCurve = 39, kLlaVelocity = 40;
    inline constexpr int kEspOn = 41, kEspWave = 42, kEspRate = 43, kEspSync = 44, kEspPhase = 45,
                         kEspFade = 46, kEspMode = 47, kEspSkew = 48, kEspDepth = 49;

    // Controls-array indices of the global sections.
    inline constexpr int kSeqOn = 400, kSwing = 401, kMidiMode = 402;
    inline constexpr int kEchoOn = 403, kEchoType = 404, kEchoTime = 405, kEchoFeedback = 406,
                         kEchoLevel = 407;
    inline constexpr int kSpaceOn = 408, kSpaceType = 409, kSpaceSize = 410, kSpaceDecay = 411,
                         kSpaceLevel = 412;
    inline constexpr int kOutput = 413, kTempo = 414;
    inline constexpr int kVaivenOn = 415, kVaivenPos = 416, kVaivenRoute = 417, kVaivenTide = 418,
                         kVaivenTideRate = 419, kVaivenTideShape = 420, kVaivenCrossing = 421,
                         kVaivenPad = 422, kVaivenPadX = 423, kVaivenPadY = 424;
    inline constexpr int kPatChange = 425;
    inline constexpr int kEscOn = 426, kEscGain = 427, kEscSense = 428, kEscThrough = 429;
    inline constexpr int kDirOn = 430, kDirRoot = 431, kDirScale = 432, kDirFollow = 433;
    inline constexpr int kCruOn = 434, kCruAmount = 435, kCruEvery = 436, kCruHop = 437, kCruPull = 438,
                         kCruGlide = 439;

    // One row of the parameter table. A row not filled yet reads as the defaults below.
    struct ParamSpec
    {
        enum Kind : int
        {
            kindReal = 0,
            kindInteger = 1,
            kindSwitch = 2,
            kindChoice = 3
        };

        juce::String id;
        juce::String name;
        juce::String unit;
        int kind = kindReal;
        float min = 0.0f;
        float max = 1.0f;
        float defaultValue = 0.0f;
        float centre = 0.0f; // plain value at mid-travel; bends the control only strictly inside min..max
        juce::StringArray choices;

        bool isSwitch() const noexcept { return kind == kindSwitch; }
        bool isChoice() const noexcept { return kind == kindChoice; }
        bool isDiscrete() const noexcept { return kind != kindReal; }
        // True when the control is bent: its mid-travel value lies inside the range but is not
        // the middle of it.
        bool isSkewed() const noexcept
        {
            return centre > min && centre < max && centre != 0.5f * (min + max);
        }
        float clamp (float v) const noexcept { return juce::jlimit (min, max, v); }
    };

    namespace detail
    {
        const std::vector<ParamSpec>& paramTable();
        const std::vector<ParamSpec>& lineTable();
    }

    // Row of the 440-row table; the index is clamped into 0..439.
    inline const ParamSpec& getParamSpec (int index)
    {
        return detail::paramTable()[(size_t) juce::jlimit (0, kNumParams - 1, index)];
    }

    // Row of the line-neutral 50-row table (ids "l" + suffix, bare names); k clamped into 0..49.
    inline const ParamSpec& getLineSpec (int k)
    {
        return detail::lineTable()[(size_t) juce::jlimit (0, kParamsPerLine - 1, k)];
    }

    // Index of the 440-row table's row with this id; -1 when no row has it.
    int paramIndexOf (const juce::String& id);

    // "TIMBRE", "BOCINA", "COLGAR", "LLAMADA", "ESPERA", "CENTRAL" for 0..5; empty otherwise.
    juce::String moduleName (int m);

    // Per-line k of module m's on switch; m clamped into 0..5.
    int modulePower (int m) noexcept;

    // Short caption of per-line control k; empty for the six switches and outside 1..49.
    juce::String knobLabel (int k);

    // The part a controls index belongs to, as RANDOM and RESET group parameters; may be empty.
    juce::String partOf (int index);
}
