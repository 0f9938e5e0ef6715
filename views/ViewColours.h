#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vorn::tembra::ui
{
    // The colours the middle views paint with: palette colour n of the current skin as c[n], and
    // the dim text, palette colour 7 moved until it reads at 5:1 on palette colour 1.
    struct ViewColours
    {
        juce::Colour c[12];
        juce::Colour dim;
    };

    // The current skin's, made once per skin: the palettes never change.
    ViewColours const& viewColours();
}
