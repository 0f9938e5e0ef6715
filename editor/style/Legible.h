#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vorn::legible
{
    // WCAG 2 relative luminance of a colour's red, green and blue (alpha ignored), in single
    // precision.
    float relativeLuminance (juce::Colour colour) noexcept;

    // (L of the lighter + 0.05) / (L of the darker + 0.05).
    float contrastRatio (juce::Colour a, juce::Colour b) noexcept;

    // An opaque colour of the foreground's hue whose contrast ratio against the background is at
    // least target: the foreground itself when it already is, else the first of a hundred steps of
    // lightness towards white (on a background darker than luminance 0.18) or towards black, and
    // white or black when no step gets there.
    juce::Colour reach (juce::Colour foreground, juce::Colour background, float target) noexcept;
}
