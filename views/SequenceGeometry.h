#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The SEQUENCE grid's fixed geometry, its hit test and the pure rules its pointer and painter
// share. Every coordinate is in the view's own pixels, origin at its top-left corner.
namespace vorn::tembra::ui::sequence
{
    inline constexpr int kLines = 8;
    inline constexpr int kSteps = 64;
    inline constexpr int kStepsPerPage = 16;
    inline constexpr int kPages = 4;
    inline constexpr int kBanks = 8;
    inline constexpr int kCells = 16;
    inline constexpr int kLanes = 6;
    inline constexpr int kGridLeft = 124;
    inline constexpr int kStepPitch = 14;
    inline constexpr int kFirstRowTop = 104;
    inline constexpr int kRowPitch = 44;
    inline constexpr int kRowHeight = 40;
    inline constexpr float kEdgeReach = 4.0f; // a press this near a line's orange edge grabs it

    enum Lane : std::int32_t
    {
        trigLane = 0,
        velLane,
        chanceLane,
        microLane,
        retrigLane,
        noteLane
    };

    constexpr int rowTop (int line) noexcept { return kFirstRowTop + kRowPitch * line; }
    constexpr int stepLeft (int step) noexcept { return kGridLeft + kStepPitch * step; }

    juce::Rectangle<int> bankTab (int bank) noexcept;
    juce::Rectangle<int> patternCell (int cell) noexcept;
    juce::Rectangle<int> changeBox() noexcept;
    juce::Rectangle<int> followKey() noexcept;
    juce::Rectangle<int> strip() noexcept;
    juce::Rectangle<int> pageTab (int page) noexcept;
    juce::Rectangle<int> laneKey (int lane) noexcept;
    juce::Rectangle<int> muteKey (int line) noexcept;
    juce::Rectangle<int> rowBox (int line) noexcept;

    // The line row a height lies in (the 4 px gaps between rows belong to none), -1 outside.
    int rowAt (float y) noexcept;
    // The step column of an x (the gap right of a cell belongs to it), -1 outside 0..63.
    int stepAt (float x) noexcept;

    // What a press point lies on, tried in this order; the first area that holds it wins.
    enum class Area : std::int32_t
    {
        none = 0,
        bankTab,
        patternCell,
        changeBox,
        followKey,
        pageTab,
        strip,
        laneKey,
        muteKey,
        rowName,
        lineRow
    };

    struct Hit
    {
        Area area = Area::none;
        std::int32_t index = -1; // the bank, cell, page, lane or line
        bool operator== (Hit const& o) const noexcept { return area == o.area && index == o.index; }
    };

    Hit hitTest (juce::Point<float> p) noexcept;

    // A popup press (the right button) opens a menu; a direct press (shift, alt or ctrl held) goes
    // to the step-click rules at once; anything else is plain.
    enum class Press
    {
        plain,
        popup,
        direct
    };
    Press pressClass (juce::ModifierKeys const& mods) noexcept;

    // The nearest whole number, halves going to the even neighbour.
    int snap (double x) noexcept;

    // "THE SEQUENCE  |  PATTERN A1", with "  >  B3 NEXT" while a pattern is queued.
    juce::String title (int current, int next);
    // The ruler's label at step s: "n" at a page's first step, else "n.b".
    juce::String rulerLabel (int step);
    // "A1" .. "H16": the bank letter and the number within the bank.
    juce::String cellName (int pattern);
}
