#pragma once

#include "model/Pattern.h"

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

    // The highest module slot; the FX sections lie above it.
    inline constexpr int kMaxModuleSlot = 255;

    // The per-line control index k of encoders 0..7 on the sound pages SRC .. LINE (page - 1); -1
    // is an encoder without work there. Encoders 0..3 are the top row.
    inline constexpr std::array<std::array<int, 8>, 6> kPageControls { {
        { 7, 8, 9, 10, 11, 12, 13, 14 },
        { 16, 17, 18, 19, 20, 21, 22, 23 },
        { 25, 26, 27, 28, 29, 30, 31, 32 },
        { 34, 35, 36, 37, 38, 39, 40, -1 },
        { 42, 43, 44, 45, 46, 47, 48, 49 },
        { 1, 2, 3, 4, 5, -1, -1, -1 },
    } };

    // The global parameters on the FX page's encoders for a section: ECHO and SPACE (and any
    // other), ESCUCHA and DIRECTORIO, CRUCE.
    std::array<int, 8> const& fxParams (int section) noexcept;

    // The range of TRIG field i's encoder (LEN skewed to 1.0 at half travel), and whether it is
    // drawn from the middle.
    juce::NormalisableRange<double> trigRange (int field);
    bool trigBipolar (int field) noexcept;

    // A step's TRIG field i as the encoder shows it, and an encoder's value written into it: the
    // whole-number fields rounded, every field kept inside its range.
    double trigFieldValue (Step const& s, int field) noexcept;
    void setTrigField (Step& s, int field, float value) noexcept;
}
