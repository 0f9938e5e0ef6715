#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Where the window may go on the screen and the shape of the standalone window.
namespace vorn::fit
{
    // The canvas every component is placed on, in its own units.
    constexpr int canvasWidth = 1240;
    constexpr int canvasHeight = 900;

    // The editor's limits inside a host, and the scale factors the stored scale is held within.
    constexpr int minWidth = 620, maxWidth = 2170, minHeight = 450, maxHeight = 1575;
    constexpr float minScale = 0.5f, maxScale = 1.75f;

    // The user area (what the menu bar and dock leave free) of the display that suits c: the
    // display c overlaps most while it is showing, else the one under or nearest the mouse;
    // (0, 0, 0, 0) when there is no display.
    juce::Rectangle<int> freeArea (const juce::Component* c);

    // The same choice among the given displays: bounds is c's screen rectangle when c is
    // showing, else empty, and mouse the mouse position.
    juce::Rectangle<int> freeAreaAmong (juce::Array<juce::Displays::Display> const& displays,
                                        juce::Displays::Display const* primary,
                                        std::optional<juce::Rectangle<int>> bounds, juce::Point<int> mouse);

    // The scale factor the editor opens at: the stored factor (not above 0 counts as 1) held
    // within 0.5..1.75, then made small enough for the free area (a 64-unit margin in height, 16
    // in width), never below 0.5. An empty free area leaves the factor as held.
    float fittedScale (float stored, juce::Rectangle<int> free);

    // The largest scale factor the free area holds (the same margins), within 0.5..1.75; 1.75
    // when there is no free area.
    float largestScale (juce::Rectangle<int> free);

    // The editor's size at a scale factor: the canvas scaled, to the nearest whole pixel.
    juce::Point<int> sizeAt (float scale);

    // How the canvas sits in an editor of the given size: scaled uniformly to fit and centred.
    struct Placement
    {
        float scale = 1.0f;
        float x = 0.0f, y = 0.0f;
    };
    Placement placeCanvas (int width, int height);

    // The first work of every editor tick in the standalone application: frees the window's
    // shape (the canvas keeps its proportions by itself), sets up the window once it is on the
    // screen, and writes the fit diagnostics when "VORN_WINDOW_CHECK" is set.
    void freeShape (juce::Component& editor);

    // The diagnostic lines, as written to standard output.
    juce::String rectangleText (juce::Rectangle<int> r);
    juce::String fitLine (juce::Rectangle<int> window, juce::Rectangle<int> editor);
    juce::String windowLine (bool nativeTitleBar, bool close, bool minimise, bool zoom, bool edges, juce::Rectangle<int> bounds);
}
