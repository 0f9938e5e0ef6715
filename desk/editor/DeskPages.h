#pragma once

#include "model/Conditions.h"
#include "model/Pattern.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace vorn::tembra::desk
{
    // The pages: 0 TRIG, 1..6 the sound pages (module page - 1 of the selected line), 7 FX.
    inline constexpr int trigPage = 0, fxPage = 7, numPages = 8;
    // The board sections the FX page shows; below them lie the module slots 0..5.
    inline constexpr int echoSection = 256, spaceSection = 257, escuchaSection = 258, directorioSection = 259,
                         cruceSection = 260;
    inline constexpr int maxModuleSlot = 255;

    // The per-line control index k of encoders 0..7 on the sound pages SRC .. LINE; -1 is an
    // encoder without work there.
    inline constexpr std::array<std::array<int, 8>, 6> pageControls { {
        { 7, 8, 9, 10, 11, 12, 13, 14 },
        { 16, 17, 18, 19, 20, 21, 22, 23 },
        { 25, 26, 27, 28, 29, 30, 31, 32 },
        { 34, 35, 36, 37, 38, 39, 40, -1 },
        { 42, 43, 44, 45, 46, 47, 48, 49 },
        { 1, 2, 3, 4, 5, -1, -1, -1 },
    } };

    // The global parameters of the FX page's encoders, by section.
    inline constexpr std::array<int, 8> fxParams { 404, 405, 406, 407, 409, 410, 411, 412 };
    inline constexpr std::array<int, 8> listenParams { 427, 428, 429, -1, 431, 432, 433, -1 };
    inline constexpr std::array<int, 8> cruceParams { 435, 437, 438, 439, 436, -1, -1, -1 };

    inline std::array<int, 8> const& fxTable (int section) noexcept
    {
        if (section == escuchaSection || section == directorioSection)
            return listenParams;
        if (section == cruceSection)
            return cruceParams;
        return fxParams;
    }

    // The colour of a page: its key's lamp, the encoders' arcs and the screen. On the FX page it
    // follows the section.
    inline juce::Colour pageTint (int page, int section) noexcept
    {
        static constexpr std::uint32_t tints[] = { 0xff9cc4d0, 0xffeb8c4b, 0xff6fb9e4, 0xffe0687a, 0xffa98be3, 0xff57c7a0, 0xffd2d8de };
        if (page < fxPage)
            return juce::Colour (tints[juce::jlimit (0, fxPage - 1, page)]);
        switch (section)
        {
            case escuchaSection: return juce::Colour (0xffc6d46a);
            case directorioSection: return juce::Colour (0xffe6b8d0);
            case cruceSection: return juce::Colour (0xff9cc4d0);
            default: return juce::Colour (0xff5ab0c4);
        }
    }

    // One TRIG page encoder: its caption and the range of its step field.
    struct TrigField
    {
        const char* caption;
        double min, max, interval;
        bool skewedToOne; // 1.0 at mid-travel
        bool bipolar;
    };

    inline constexpr std::array<TrigField, 8> trigFields { {
        { "NOTE", 0.0, 127.0, 1.0, false, false },
        { "VEL", 0.01, 1.0, 0.0, false, false },
        { "LEN", 0.0625, 16.0, 0.0, true, false },
        { "MICRO", -0.5, 0.5, 0.0, false, true },
        { "RETRIG", 0.0, 16.0, 1.0, false, false },
        { "RATE", 0.0, 5.0, 1.0, false, false },
        { "COND", 0.0, (double) (kNumConditions - 1), 1.0, false, false },
        { "CHANCE", 0.0, 1.0, 0.0, false, false },
    } };

    // The range an encoder takes for a TRIG field: LEN skewed so that half travel is 1.0 step.
    inline juce::NormalisableRange<double> trigRange (TrigField const& f)
    {
        const double skew = f.skewedToOne ? -std::log (2.0) / std::log ((1.0 - f.min) / (f.max - f.min)) : 1.0;
        return { f.min, f.max, f.interval, skew, false };
    }

    // A step's TRIG field as the encoder shows it.
    inline double trigFieldValue (Step const& s, int field) noexcept
    {
        switch (field)
        {
            case 0: return s.note;
            case 1: return s.velocity;
            case 2: return s.length;
            case 3: return s.micro;
            case 4: return s.retrigCount;
            case 5: return s.retrigRate;
            case 6: return s.condition;
            case 7: return s.probability;
            default: return 0.0;
        }
    }

    // Writes an encoder's value into a step's TRIG field, the whole-number fields rounded and
    // every field kept inside its range.
    inline void setTrigField (Step& s, int field, float v) noexcept
    {
        if (field < 0 || field >= (int) trigFields.size() || ! std::isfinite (v))
            return;
        const auto& f = trigFields[(size_t) field];
        const float clamped = juce::jlimit ((float) f.min, (float) f.max, v);
        const int whole = juce::roundToInt (clamped);
        switch (field)
        {
            case 0: s.note = whole; break;
            case 1: s.velocity = clamped; break;
            case 2: s.length = clamped; break;
            case 3: s.micro = clamped; break;
            case 4: s.retrigCount = whole; break;
            case 5: s.retrigRate = whole; break;
            case 6: s.condition = whole; break;
            case 7: s.probability = clamped; break;
            default: break;
        }
    }
}
