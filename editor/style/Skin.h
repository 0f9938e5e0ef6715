#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vorn::tembra
{
    // The two skins of the window. Stored as an integer in the editor's settings ("skin").
    enum class Skin : int
    {
        vorn = 0,
        noche = 1
    };

    // The one skin of the whole process; NOCHE until the editor reads its settings. Painters read it
    // each time they paint, so a skin switch repaints everything without caching colours.
    Skin& currentSkin() noexcept;

    // Twelve colours, in table order.
    struct Palette
    {
        juce::Colour background; // window and canvas
        juce::Colour panel;      // dock panels, alert windows; what captions are made legible against
        juce::Colour edge;       // outlines of panels, fields and bubbles
        juce::Colour well;       // deepest fill: menus, tooltips, fields, tracks, knob bodies
        juce::Colour raised;     // hovered fields, text-button bodies
        juce::Colour muted;      // mid tone of the views, docks and canvas
        juce::Colour groove;     // knob ticks at rest, thin slider tracks, text-editor outline
        juce::Colour textDim;    // secondary text, icons at rest, menu headers
        juce::Colour text;       // primary text, lit pills, pointers
        juce::Colour accent;     // lamp keys, toggled icons
        juce::Colour accent2;
        juce::Colour accent3;
    };

    // NOCHE's palette for Skin::noche, the brand palette for every other value.
    Palette const& getPalette (Skin skin) noexcept;

    // Palette colour n (0..11, in table order; n clamped into the table) of the current skin.
    juce::Colour paletteColour (int n) noexcept;

    // The colour of a line (0..7), the same in every skin; the index is clamped into the table.
    juce::Colour lineColour (int line) noexcept;

    // The hardware desk's own colours, independent of the skin.
    struct DeskColours
    {
        juce::Colour face;
        juce::Colour faceEdge;
        juce::Colour legend;
        juce::Colour legendDim;
        juce::Colour seam;
        juce::Colour keyEdge;
        juce::Colour lampOn;
        juce::Colour lampOff;
        juce::Colour screen;
        juce::Colour screenText;
        juce::Colour screenDim;
    };

    DeskColours const& desk() noexcept;
}
