#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace vorn::test
{
    // A painting made at a magnification (so thin strokes cover whole pixels) over an opaque
    // background, probed in the painter's own units.
    class Picture
    {
    public:
        Picture (int width, int height, float scale, juce::Colour background,
                 std::function<void (juce::Graphics&)> const& paint)
            : image (juce::Image::ARGB, (int) std::ceil ((float) width * scale), (int) std::ceil ((float) height * scale), true),
              scale (scale)
        {
            juce::Graphics g (image);
            g.fillAll (background);
            g.addTransform (juce::AffineTransform::scale (scale));
            paint (g);
        }

        static Picture of (juce::Component& c, float scale, juce::Colour background)
        {
            return Picture (c.getWidth(), c.getHeight(), scale, background,
                            [&] (juce::Graphics& g)
                            { c.paintEntireComponent (g, true); });
        }

        // The pixel under the point (x, y) of the painter's units.
        juce::Colour at (float x, float y) const
        {
            return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
        }

        juce::Image image;
        float scale;
    };

    // Largest difference of the red, green, blue and alpha bytes.
    inline int distance (juce::Colour a, juce::Colour b)
    {
        return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
    }

    inline ::testing::AssertionResult looksLike (juce::Colour actual, juce::Colour expected, int tolerance = 4)
    {
        if (distance (actual, expected) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not "
                                             << expected.toDisplayString (true) << " (tolerance " << tolerance << ")";
    }
}
