/*
 * Shifts a text colour in lightness until it can be read on a given background. Each channel is
 * made linear, the three are weighted into a luminance, and two luminances give the contrast ratio
 * that reach tests at each step. No state is kept between calls.
 */
#include "editor/style/Legible.h"

#include <algorithm>
#include <cmath>

namespace vorn::legible
{
    namespace
    {
        // Bytes 0 to 10 take the straight branch, as 10 / 255 is 0.0392; from 11 up the power
        // curve applies.
        float linear (juce::uint8 byte) noexcept
        {
            const float c = (float) byte / 255.0f;
            return c <= 0.03928f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
        }

        // Below this luminance a background counts as dark and text is lightened against it.
        constexpr float kDarkBackground = 0.18f;
        constexpr int kSteps = 100;
    }

    float relativeLuminance (juce::Colour colour) noexcept
    {
        return 0.2126f * linear (colour.getRed()) + 0.7152f * linear (colour.getGreen())
               + 0.0722f * linear (colour.getBlue());
    }

    float contrastRatio (juce::Colour a, juce::Colour b) noexcept
    {
        const float la = relativeLuminance (a);
        const float lb = relativeLuminance (b);
        // Max and min make the order of the arguments irrelevant. White and black give 1.05 / 0.05
        // = 21, the highest ratio possible.
        return (std::max (la, lb) + 0.05f) / (std::min (la, lb) + 0.05f);
    }

    juce::Colour reach (juce::Colour foreground, juce::Colour background, float target) noexcept
    {
        if (contrastRatio (foreground, background) >= target)
            return foreground.withAlpha ((juce::uint8) 0xff);

        const float hue = foreground.getHue();
        const float saturation = foreground.getSaturation();
        const int high = std::max ({ foreground.getRed(), foreground.getGreen(), foreground.getBlue() });
        const int low = std::min ({ foreground.getRed(), foreground.getGreen(), foreground.getBlue() });
        const float lightness = (float) (high + low) / 2.0f / 255.0f;

        const bool lighten = relativeLuminance (background) < kDarkBackground;
        for (int i = 1; i <= kSteps; ++i)
        {
            const float step = (float) i / (float) kSteps;
            // From a lightness of 0.4, step 50 gives 0.7 when lightening and 0.2 when darkening.
            const float l = lighten ? lightness + (1.0f - lightness) * step : lightness * (1.0f - step);
            const auto candidate = juce::Colour::fromHSL (hue, saturation, l, 1.0f);
            if (contrastRatio (candidate, background) >= target)
                return candidate;
        }
        return lighten ? juce::Colour (0xffffffff) : juce::Colour (0xff000000);
    }
}
