#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Places of the 1240 x 900 canvas where no text is drawn, with the colour each shows when the
// window has just opened in a fresh HOME (the NOCHE skin, the INIT preset, the clock stopped).
// A picture of a host's window is checked at these places to show that the window opened and
// painted the instrument's own canvas. Each lies inside a patch of one colour at least
// kLandmarkMargin wide on every side, so a window at another scale still shows it there.
// tests/plugins/canvas_check.py reads this table as written: one landmark a line.
namespace vorn::test
{
    struct Landmark
    {
        const char* name;
        float x, y; // canvas units
        juce::uint32 argb;
    };

    constexpr float kLandmarkMargin = 2.0f;
    // A colour channel may differ this much from the table: a landmark lies inside a patch of its
    // colour, so even a scaled window shows that colour there, and the glass differs from black
    // by more.
    constexpr int kLandmarkTolerance = 1;

    // clang-format off
    constexpr Landmark kCanvasLandmarks[] = {
        { "the skin's background", 600.0f, 5.0f, 0xff151a21u },
        { "the desk glass", 263.0f, 640.0f, 0xff030405u },
        { "the first trig lamp", 80.0f, 828.5f, 0xff3a1a16u },
    };
    // clang-format on

    // Where a canvas point lies in a picture whose area holds an editor of that size: the canvas
    // is scaled uniformly to fit the editor and centred in it.
    inline juce::Point<int> canvasPointIn (juce::Rectangle<int> editor, float x, float y)
    {
        const float scale = std::min ((float) editor.getWidth() / 1240.0f, (float) editor.getHeight() / 900.0f);
        const float left = std::floor (((float) editor.getWidth() - 1240.0f * scale) / 2.0f);
        const float top = std::floor (((float) editor.getHeight() - 900.0f * scale) / 2.0f);
        return { editor.getX() + (int) std::floor (left + x * scale), editor.getY() + (int) std::floor (top + y * scale) };
    }

    inline bool nearColour (juce::Colour a, juce::Colour b, int tolerance = kLandmarkTolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // Success when the picture shows every landmark of the canvas of the editor at area; else
    // the places that differ, with what they show.
    inline testing::AssertionResult showsCanvas (juce::Image const& picture, juce::Rectangle<int> editor)
    {
        if (! picture.isValid())
            return testing::AssertionFailure() << "no picture";
        if (editor.getWidth() < 100 || editor.getHeight() < 100 || ! picture.getBounds().contains (editor))
            return testing::AssertionFailure() << "the editor at " << editor.toString() << " is not inside the picture of "
                                               << picture.getBounds().toString();
        juce::String wrong;
        for (const auto& landmark : kCanvasLandmarks)
        {
            const auto at = canvasPointIn (editor, landmark.x, landmark.y);
            const auto seen = picture.getPixelAt (at.x, at.y);
            if (! nearColour (seen, juce::Colour (landmark.argb)))
                wrong << landmark.name << " at " << at.toString() << " shows " << seen.toDisplayString (false) << " instead of "
                      << juce::Colour (landmark.argb).toDisplayString (false) << "; ";
        }
        if (wrong.isNotEmpty())
            return testing::AssertionFailure() << wrong;
        return testing::AssertionSuccess();
    }
}
