/*
 * Renders a DeskView into a 1224 by 324 image without a window and checks single pixels, runs of
 * pixels and whole areas against expected colours. A test makes its own view, sets whatever flag
 * or callbacks it needs and then calls painted, whose image the other helpers read. Coordinates
 * are pixels of that fixed size, so moving a part of the layout means changing the numbers here
 * too. Solid colours are compared exactly, translucent ones through blends.
 */
#include "desk/DeskView.h"
#include "editor/style/Skin.h"

#include <gtest/gtest.h>

using vorn::tembra::ui::DeskView;

namespace
{
    juce::Image painted (DeskView& view)
    {
        // A repeated call keeps the size but paints everything into a new, cleared image, so a
        // test can alter the view and compare the two pictures.
        view.setSize (1224, 324);
        juce::Image image (juce::Image::ARGB, 1224, 324, true);
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
        return image;
    }

    // True when some pixel of the area differs from the body colour of its row: the body is a
    // vertical gradient, so a row without ink is one colour.
    bool inked (juce::Image const& image, juce::Rectangle<int> area)
    {
        // The reference is the column just left of the area, which must itself be bare body: an
        // area at x 30 is judged against x 29. An empty area counts as not inked.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != image.getPixelAt (area.getX() - 1, y))
                    return true;
        return false;
    }

    juce::uint32 argb (juce::Image const& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

    juce::Colour over (juce::Colour base, juce::Colour top) { return base.overlaidWith (top); }

    // The renderer's blend may differ from Colour::overlaidWith by one step per channel.
    ::testing::AssertionResult blends (juce::Image const& image, int x, int y, juce::Colour expected)
    {
        const auto c = image.getPixelAt (x, y);
        // Each channel may be off by up to 2, so an expected 100 passes from 98 to 102. Alpha is
        // not compared.
        for (const auto& [a, b] : { std::pair<int, int> { c.getRed(), expected.getRed() }, { c.getGreen(), expected.getGreen() }, { c.getBlue(), expected.getBlue() } })
            if (std::abs (a - b) > 2)
                return ::testing::AssertionFailure() << juce::String::toHexString ((int) c.getARGB()) << " at " << x << ", " << y;
        return ::testing::AssertionSuccess();
    }
}

TEST (DeskView, theScreenLiesInItsBezelOverTheBody)
{
    DeskView view;
    const auto image = painted (view);
    EXPECT_EQ (argb (image, 300, 140), 0xff030405u) << "glass";
    EXPECT_EQ (argb (image, 228, 100), 0xff070707u) << "bezel";
    EXPECT_EQ (argb (image, 400, 143), 0xff2a3138u) << "status rule";
    EXPECT_EQ (argb (image, 239, 90), 0xff2a3138u) << "picture frame";
    EXPECT_EQ (argb (image, 12, 12) == argb (image, 30, 200), false) << "a screw head";
}

TEST (DeskView, theTransportLegendsAreTheStandalonesOnly)
{
    DeskView view;
    view.standalone = false;
    const auto host = painted (view);
    EXPECT_FALSE (inked (host, { 30, 112, 120, 14 })) << "no TRANSPORT";
    EXPECT_FALSE (inked (host, { 30, 156, 120, 14 })) << "no STANDALONE CLOCK";

    view.standalone = true;
    const auto standalone = painted (view);
    EXPECT_TRUE (inked (standalone, { 30, 112, 120, 14 }));
    EXPECT_TRUE (inked (standalone, { 30, 156, 76, 14 }));

    // The excluded rectangle covers y 112 to 171 and with it both legend rows. ASSERT ends the
    // test at the first difference, where EXPECT could report hundreds of thousands of pixels.
    for (int y = 0; y < 324; ++y)
        for (int x = 0; x < 1224; ++x)
            if (! juce::Rectangle<int> (30, 112, 120, 60).contains (x, y))
            {
                ASSERT_EQ (argb (host, x, y), argb (standalone, x, y)) << "everything else is the same at " << x << ", " << y;
            }
}

TEST (DeskView, withoutAFillTheScreenShowsOnlyItsFrames)
{
    DeskView view;
    juce::Rectangle<float> pictureGiven;
    int pictures = 0;
    view.picture = [&] (juce::Graphics&, juce::Rectangle<float> area)
    {
        pictureGiven = area;
        ++pictures;
    };
    const auto image = painted (view);
    const auto& d = vorn::tembra::desk();
    // Alpha 0x59 is 89 of 255, about 35 percent, so the frame's final colour depends on the glass
    // below and has to be computed with over.
    const auto frame = juce::Colour (0xff9cc4d0).withAlpha ((juce::uint8) 0x59);

    EXPECT_EQ (pictures, 1);
    EXPECT_EQ (pictureGiven, juce::Rectangle<float> (242.0f, 48.0f, 122.0f, 86.0f));
    EXPECT_EQ (argb (image, 240, 30), d.screenText.getARGB()) << "a 12-wide empty title block";
    EXPECT_EQ (argb (image, 250, 30), d.screen.getARGB()) << "and nothing after it";
    EXPECT_EQ (argb (image, 300, 90), d.screen.getARGB()) << "an empty picture";
    for (int i = 0; i < 8; ++i)
    {
        // Cells lie four to a row, 57 apart across and 47 down: cell 5 starts at 432, 92. The
        // first probe hits its left edge, the second its inside.
        const int cx = 375 + 57 * (i % 4), cy = 45 + 47 * (i / 4);
        EXPECT_TRUE (blends (image, cx, cy + 30, over (d.screen, frame))) << "cell " << i << " framed in the TRIG colour";
        EXPECT_EQ (argb (image, cx + 40, cy + 30), d.screen.getARGB()) << "cell " << i << " holds no value";
    }
}

TEST (DeskView, cellsShowTheirLockAndDisabledCellsAreBlank)
{
    DeskView view;
    view.fill = [] (DeskView::Screen& s)
    {
        s.tint = juce::Colour (0xffeb8c4b);
        s.cells[1].locked = true;
        s.cells[1].value = "1";
        s.cells[2].enabled = false;
        s.held = true;
    };
    const auto image = painted (view);
    const auto& d = vorn::tembra::desk();
    EXPECT_TRUE (blends (image, 375, 75, over (d.screen, juce::Colour (0xffeb8c4b).withAlpha ((juce::uint8) 0x59)))) << "the page's tint";
    // Cell 1 starts at 375 + 57 = 432. Its lock colour wins over the page's tint, which cell 0
    // shows.
    EXPECT_EQ (argb (image, 432, 75), 0xffc7a25eu) << "a locked cell's frame";
    for (int y = 45; y < 88; ++y)
        for (int x = 489; x < 542; ++x)
            ASSERT_EQ (argb (image, x, y), d.screen.getARGB()) << "a disabled cell draws nothing, at " << x << ", " << y;
}

TEST (DeskView, theTitleBlockFollowsTheTitle)
{
    DeskView view;
    const auto widthOf = [&] (juce::String const& title)
    {
        // The title is captured by value because the view keeps this callback after widthOf
        // returns, when a reference would dangle.
        view.fill = [title] (DeskView::Screen& s)
        { s.title = title; };
        const auto image = painted (view);
        int x = 235;
        // The count ends at the first pixel of another colour, a letter's included, so row 24 must
        // pass clear of the text. An empty title would give 12.
        while (x < 600 && image.getPixelAt (x, 24) == vorn::tembra::desk().screenText)
            ++x;
        return x - 235;
    };
    const int fx = widthOf ("FX"), trig = widthOf ("TRIG");
    EXPECT_GT (fx, 12);
    EXPECT_GT (trig, fx);
}

TEST (DeskView, theSubtitleStartsClearOfTheTitleBlock)
{
    DeskView view;
    const auto& d = vorn::tembra::desk();
    for (const char* title : { "FX", "SRC", "TRIG" })
    {
        view.fill = [title] (DeskView::Screen& s)
        {
            s.title = title;
            s.subtitle = "LINE 1  TIMBRE";
            s.tint = juce::Colour (0xffffffff);
        };
        const auto image = painted (view);
        int end = 235;
        while (end < 600 && image.getPixelAt (end, 24) == d.screenText)
            ++end;
        // Here end is the first column not wholly in the block's colour. It is skipped, and the
        // seven columns after it must be bare glass on all 15 rows, so a subtitle starting too
        // early fails.
        for (int y = 23; y < 38; ++y)
        {
            EXPECT_EQ (image.getPixelAt (end - 1, y), d.screenText) << title << ": the block's last column, row " << y;
            for (int x = end + 1; x < end + 8; ++x) // past the partly covered column of the block's edge
                ASSERT_EQ (image.getPixelAt (x, y), d.screen) << title << ": a gap of glass after the block at " << x << ", " << y;
        }
    }
}
