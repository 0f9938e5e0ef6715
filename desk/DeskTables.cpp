/*
 * Colours, parameter indices and value ranges that the desk's eight encoders and its screen look
 * up by page, section or trig field. Page and section choose a tint or a row of eight control
 * indices. The trig functions share one field numbering, 0 to 7, which ties a step's members to
 * their ranges, so a write is limited to the same bounds the range reports. Nothing here keeps
 * state; only the step passed to the setter changes.
 */
#include "desk/DeskTables.h"

#include "model/Conditions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace vorn::tembra::ui
{
    namespace
    {
        // TRIG, SRC, FLTR, AMP, ENV, LFO, LINE, and the FX page's ECHO and SPACE.
        constexpr std::array<juce::uint32, 8> kPageTints { 0xff9cc4d0, 0xffeb8c4b, 0xff6fb9e4, 0xffe0687a,
                                                           0xffa98be3, 0xff57c7a0, 0xffd2d8de, 0xff5ab0c4 };
        constexpr juce::uint32 kEscuchaTint = 0xffc6d46a, kDirectorioTint = 0xffe6b8d0;
        constexpr int kMiddleCOctave = 3;

        constexpr std::array<int, 8> kFxParams { 404, 405, 406, 407, 409, 410, 411, 412 };
        // A -1 marks a position with no parameter; callers must test for it before using the entry
        // as a control index.
        constexpr std::array<int, 8> kListenParams { 427, 428, 429, -1, 431, 432, 433, -1 };
        constexpr std::array<int, 8> kCruceParams { 435, 437, 438, 439, 436, -1, -1, -1 };

        struct TrigRange
        {
            double min, max, interval;
        };
        // Row order is the field number used by the switches below, so a row moved here must move
        // there too. An interval of 0 leaves the value continuous; 1 steps it in whole numbers.
        constexpr std::array<TrigRange, 8> kTrigRanges { {
            { 0.0, 127.0, 1.0 },
            { 0.01, 1.0, 0.0 },
            { 0.0625, 16.0, 0.0 },
            { -0.5, 0.5, 0.0 },
            { 0.0, 16.0, 1.0 },
            { 0.0, 5.0, 1.0 },
            { 0.0, (double) (kNumConditions - 1), 1.0 },
            { 0.0, 1.0, 0.0 },
        } };
        constexpr int kLenField = 2, kMicroField = 3;

        // Clamps the index, so field 9 gets the range of field 7 instead of reading past the
        // table.
        TrigRange const& rangeOf (int field) noexcept { return kTrigRanges[(size_t) juce::jlimit (0, 7, field)]; }
    }

    juce::Colour pageTint (int page, int section) noexcept
    {
        if (page < kFxPage)
            return juce::Colour (kPageTints[(size_t) juce::jlimit (0, kFxPage - 1, page)]);

        switch (section)
        {
            case kEchoSection:
            case kSpaceSection: return juce::Colour (kPageTints[(size_t) kFxPage]);
            case kEscuchaSection: return juce::Colour (kEscuchaTint);
            case kDirectorioSection: return juce::Colour (kDirectorioTint);
            default: break;
        }
        // Module slots follow TRIG in the tint table, hence the offset: slot 2 takes entry 3, the
        // AMP tint.
        if (section >= 0 && section <= 5)
            return juce::Colour (kPageTints[(size_t) section + 1]);
        return juce::Colour (kPageTints[(size_t) kTrigPage]);
    }

    juce::String noteName (int note)
    {
        // With middle C in octave 3, note 60 reads C3 and 61 reads C#3.
        return juce::MidiMessage::getMidiNoteName (note, true, true, kMiddleCOctave);
    }

    std::array<int, 8> const& fxParams (int section) noexcept
    {
        if (section == kEscuchaSection || section == kDirectorioSection)
            return kListenParams;
        if (section == kCruceSection)
            return kCruceParams;
        return kFxParams;
    }

    juce::NormalisableRange<double> trigRange (int field)
    {
        const auto& r = rangeOf (field);
        // JUCE's skew s maps the proportion p to min + (max - min) p^(1/s): 1.0 at p = 0.5.
        const double skew = field == kLenField ? -std::log (2.0) / std::log ((1.0 - r.min) / (r.max - r.min)) : 1.0;
        return { r.min, r.max, r.interval, skew, false };
    }

    bool trigBipolar (int field) noexcept { return field == kMicroField; }

    double trigFieldValue (Step const& s, int field) noexcept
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

    void setTrigField (Step& s, int field, float value) noexcept
    {
        // NaN would pass through the limiter unchanged and reach the integer rounding, so
        // non-finite values leave the step as it was.
        if (field < 0 || field >= (int) kTrigRanges.size() || ! std::isfinite (value))
            return;
        const auto& r = rangeOf (field);
        const float v = juce::jlimit ((float) r.min, (float) r.max, value);
        // Rounding follows limiting, and the whole-number fields have whole bounds, so the result
        // stays in range: 130.4 becomes note 127.
        const int whole = juce::roundToInt (v);
        switch (field)
        {
            case 0: s.note = whole; break;
            case 1: s.velocity = v; break;
            case 2: s.length = v; break;
            case 3: s.micro = v; break;
            case 4: s.retrigCount = whole; break;
            case 5: s.retrigRate = whole; break;
            case 6: s.condition = whole; break;
            case 7: s.probability = v; break;
            default: break;
        }
    }
}
