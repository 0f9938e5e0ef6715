#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// The switchboard's fixed geometry and the rules the painting, the pointer and the editor's cord
// menus share. Every coordinate is in the board's own pixels, origin at its top-left corner.
namespace vorn::tembra::ui::board
{
    inline constexpr int kRowPitch = 46;
    inline constexpr int kFirstRowTop = 22;
    inline constexpr int kRowHeight = 34;
    inline constexpr int kSlots = 6;
    inline constexpr int kBoxes = 5;
    inline constexpr int kLamps = 16;
    inline constexpr int kFirstSection = 256; // ECHO; SPACE, ESCUCHA, DIRECTORIO, CRUCE follow
    inline constexpr int kEcho = 256, kSpace = 257, kEscucha = 258, kDirectorio = 259, kCruce = 260;
    inline constexpr int kBoxTop = 404;
    inline constexpr int kCordCapacity = 32;
    // The line of the sends, the cord count and the CPU share, right of the shared boxes' label.
    inline const juce::Rectangle<int> kSendsLine { 772, 410, 360, 12 };

    // The class of a cord source, which gives a cord its colour, its width and its legend word.
    enum class SourceClass
    {
        audio,
        gate,
        value
    };

    // Top of the row of line i.
    constexpr int rowTop (int line) noexcept { return kFirstRowTop + kRowPitch * line; }

    // Slot s (0 TIMBRE .. 5 CENTRAL) of a line's row.
    juce::Rectangle<int> slotRect (int line, int slot) noexcept;
    // Shared box b (0 ECHO .. 4 CRUCE).
    juce::Rectangle<int> boxRect (int box) noexcept;
    // Left edge of step lamp j of a row: four groups of four, 6 px between the groups.
    constexpr int lampX (int lamp) noexcept { return 680 + 20 * lamp + 6 * (lamp / 4); }

    // The out jack of a module slot carries its own number as the cord source (slot clamped).
    constexpr int sourceOfSlot (int slot) noexcept { return slot < 0 ? 0 : (slot > 5 ? 5 : slot); }

    // Where a cord into destination dest of a line plugs in: the inlet of the destination's module.
    juce::Point<float> inletPoint (int dest, int line) noexcept;
    // Where a cord from a source of a line comes out: its module's out jack, or ESCUCHA's jack
    // for the four ESCUCHA sources whatever the line.
    juce::Point<float> jackPoint (int source, int line) noexcept;

    // The two control points of a cord's cubic curve from S to T at amount a with wobble w.
    std::array<juce::Point<float>, 2> cordControls (juce::Point<float> s, juce::Point<float> t, float amount, float wobble) noexcept;
    // The cord's sagging curve from the jack point S to the inlet point T.
    juce::Path cordCurve (juce::Point<float> s, juce::Point<float> t, float amount, float wobble);

    SourceClass sourceClass (int source) noexcept;
    juce::Colour classColour (SourceClass c) noexcept;
    inline juce::Colour sourceColour (int source) noexcept { return classColour (sourceClass (source)); }

    // The sources a jack offers, by the source number the board passes for it: slots 0..3 their own,
    // ESPERA 4 and 13, CENTRAL 5, 10, 11 and 12, the ESCUCHA jack 6, 7, 8 and 9.
    std::vector<int> jackSources (int source);

    // The board element a dragged cord would land on: {line, element}, the line -1 for a shared
    // box, {-1, -1} over nothing.
    struct Target
    {
        int line = -1;
        int element = -1;
        bool operator== (Target const& o) const noexcept { return line == o.line && element == o.element; }
    };
    Target dropTarget (juce::Point<float> p) noexcept;
    // ECHO, SPACE and every slot take a cord; ESCUCHA, DIRECTORIO and CRUCE do not.
    constexpr bool takesCords (int element) noexcept { return element >= 0 && element <= kSpace && (element < kSlots || element >= kEcho); }

    // The amount of an amount drag: the amount at the press moved by the vertical distance, 90 px
    // per 1.0, larger in size downwards, clamped to -1..1.
    float dragAmount (float pressAmount, float pressY, float y) noexcept;

    // Round half to even, as the board's texts and labels round.
    int roundHalfEven (double x) noexcept;
}
