#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vorn::tembra::ui
{
    // The desk's pages: 0 TRIG, the sound pages 1 SRC .. 6 LINE (module page - 1), 7 FX.
    inline constexpr int kTrigPage = 0, kSrcPage = 1, kFltrPage = 2, kAmpPage = 3, kEnvPage = 4, kLfoPage = 5,
                         kLinePage = 6, kFxPage = 7;

    // The board sections the FX page can show; below them lie the module slots 0..5.
    inline constexpr int kEchoSection = 256, kSpaceSection = 257, kEscuchaSection = 258,
                         kDirectorioSection = 259, kCruceSection = 260;

    inline constexpr std::array<const char*, 8> kPageNames { "TRIG", "SRC", "FLTR", "AMP", "ENV", "LFO", "LINE", "FX" };

    // The captions of the TRIG page's eight encoders, one field of a step each.
    inline constexpr std::array<const char*, 8> kTrigFields { "NOTE", "VEL", "LEN", "MICRO", "RETRIG", "RATE", "COND", "CHANCE" };

    // The colour of a desk page, shared by its key, the encoders' arcs and the screen. On the FX
    // page it follows the section: ECHO and SPACE, ESCUCHA, DIRECTORIO, CRUCE each have their own,
    // a module slot takes its module's page colour, anything else the TRIG colour.
    juce::Colour pageTint (int page, int section) noexcept;

    // A note's name with sharps and its octave, middle C (60) written C3.
    juce::String noteName (int note);
}
