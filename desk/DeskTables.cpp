#include "desk/DeskTables.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vorn::tembra::ui
{
    namespace
    {
        // TRIG, SRC, FLTR, AMP, ENV, LFO, LINE, and the FX page's ECHO and SPACE.
        constexpr std::array<juce::uint32, 8> kPageTints { 0xff9cc4d0, 0xffeb8c4b, 0xff6fb9e4, 0xffe0687a,
                                                           0xffa98be3, 0xff57c7a0, 0xffd2d8de, 0xff5ab0c4 };
        constexpr juce::uint32 kEscuchaTint = 0xffc6d46a, kDirectorioTint = 0xffe6b8d0;
        constexpr int kMiddleCOctave = 3;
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
        if (section >= 0 && section <= 5)
            return juce::Colour (kPageTints[(size_t) section + 1]);
        return juce::Colour (kPageTints[(size_t) kTrigPage]);
    }

    juce::String noteName (int note)
    {
        return juce::MidiMessage::getMidiNoteName (note, true, true, kMiddleCOctave);
    }
}
