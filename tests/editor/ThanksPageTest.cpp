/*
 * Tests the thank-you page by itself and then as the editor opens it. The page turns a table of
 * entries into laid-out items, choosing a font size from its height and scrolling only when the
 * smallest one does not fit. Wheel, keys and mouse then change its scroll position and hovered
 * item, and closing goes through the onClose callback. The early tests build a page directly or
 * over a bare parent component; the last two go through the editor's spot and its showThanks.
 */
#include "EditorRig.h"

#include <map>

using vorn::test::EditorRig;
using Style = vorn::thanks::Page::Style;

namespace
{
    // The event names the same component as target and origin, and its press position equals its
    // current one, so it reads as a single click without a drag.
    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false };
    }

    // A positive delta scrolls towards the top, a negative one towards the end.
    juce::MouseWheelDetails wheel (float deltaY) { return { 0.0f, deltaY, false, false, false }; }

    int countOf (vorn::thanks::Page const& page, Style style)
    {
        int n = 0;
        for (const auto& item : page.items)
            n += item.style == style ? 1 : 0;
        return n;
    }

    // A page shown over a parent of the canvas's size, or another height.
    struct Shown
    {
        // onClose is set before the page is shown, so no close can go uncounted. The callback also
        // hides the page, which the tests on visibility rely on.
        explicit Shown (int height = 900)
        {
            parent.setSize (1240, height);
            page.onClose = [this]
            {
                ++closes;
                page.setVisible (false);
            };
            page.showOver (parent);
        }
        // Declared before the page so that it is destroyed after it, since members go in reverse
        // order.
        juce::Component parent;
        vorn::thanks::Page page { "VORN TEMBRA" };
        int closes = 0;
    };
}

// Compares the entries table with the items made from it. The kinds map onto styles: 1 becomes a
// name, 0 a label, 3 and 4 a title.
TEST (ThanksPage, isBuiltFromItsTableWithItsKinds)
{
    const auto& entries = vorn::thanks::entries();
    ASSERT_GT (entries.size(), 4u);
    EXPECT_EQ (entries.front().kind, 4) << "the featured entry first";
    EXPECT_NE (entries.back().kind, 0);
    EXPECT_NE (entries.back().kind, 1);
    EXPECT_NE (entries.back().kind, 4);
    std::map<int, int> kinds;
    for (const auto& entry : entries)
    {
        // A kind that never occurs reads as 0 from the map later on, so the sums below still hold
        // for a table without it.
        ++kinds[entry.kind];
        EXPECT_TRUE (juce::String::fromUTF8 (entry.text).isNotEmpty());
        // Titles, which come from kinds 3 and 4, must carry a note; for the other kinds it may be
        // empty.
        if (entry.kind == 4 || entry.kind == 3)
        {
            EXPECT_TRUE (juce::String::fromUTF8 (entry.note).isNotEmpty()) << entry.text;
        }
    }
    EXPECT_GE (kinds[0], 4) << "libraries, typeface, formats, standards and tools";

    Shown shown;
    const auto& items = shown.page.items;
    ASSERT_GE (items.size(), 3u);
    EXPECT_EQ (items[0].style, Style::wordmark);
    EXPECT_EQ (items[1].text, "THANK YOU");
    EXPECT_EQ (items[1].style, Style::label);
    EXPECT_EQ (items[2].text, "VORN TEMBRA exists because of these people.");
    EXPECT_EQ (countOf (shown.page, Style::name), kinds[1]);
    // The extra label is THANK YOU, which the page adds itself ahead of the table's entries.
    EXPECT_EQ (countOf (shown.page, Style::label), kinds[0] + 1);
    EXPECT_EQ (countOf (shown.page, Style::title), kinds[4] + kinds[3]);
    // Each item's order is its position in the list, so an item inserted in the middle has to
    // shift the order of those after it.
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ (items[i].order, (float) i);

    // The featured note takes two lines' height from 91 characters on.
    const auto featuredNote = juce::String::fromUTF8 (entries.front().note);
    // Finds a title followed directly by the featured note and checks that note's height: 90
    // characters give 20, 91 give 38. Writing the bound as i + 1 < size keeps items[i + 1] within
    // the list.
    for (size_t i = 0; i + 1 < items.size(); ++i)
    {
        if (items[i].style == Style::title && items[i + 1].text == featuredNote)
        {
            EXPECT_EQ (items[i + 1].h, featuredNote.length() < 91 ? 20.0f : 38.0f);
        }
    }
}

TEST (ThanksPage, theNamesFontShrinksInHalfStepsToElevenAndTheFooterFollowsWhetherItFits)
{
    vorn::thanks::Page page ("VORN TEMBRA");
    // A height of 4000 leaves room for the largest font, so the content height read next is the
    // one at 17.
    page.build (1240, 4000);
    EXPECT_EQ (page.namesFont(), 17.0f);
    const float tallest = page.contentHeight;
    EXPECT_GT (page.items[0].y, 34.0f) << "content that fits is centred";

    // Just too low for the largest font: the first half step down that fits.
    page.setSize (1240, (int) std::floor (tallest + 30) - 1);
    const float f = page.namesFont();
    EXPECT_LT (f, 17.0f);
    EXPECT_GE (f, 11.0f);
    // The difference from 17 must be a whole number of half steps. Halves are exact in a float, so
    // comparing with 0 is sound.
    EXPECT_EQ (std::fmod (17.0f - f, 0.5f), 0.0f);
    EXPECT_LE (page.contentHeight, (float) page.getHeight() - 30);
    EXPECT_FALSE (page.scrolls());
    EXPECT_EQ (page.footerText(), "CLICK OR ESC = CLOSE");
    // When the content fits there is nowhere to scroll to, and the footer leaves out the scroll
    // hint.
    EXPECT_EQ (page.maxScroll(), 0.0f);

    // Far too low: 11 at the least, and the page scrolls.
    page.setSize (1240, 200);
    EXPECT_EQ (page.namesFont(), 11.0f);
    EXPECT_TRUE (page.scrolls());
    EXPECT_EQ (page.footerText(), "SCROLL = MOVE   CLICK OR ESC = CLOSE");
    EXPECT_GT (page.maxScroll(), 0.0f);
}

TEST (ThanksPage, theWheelAndKeysStopAtBothEndsAndReopeningStartsAtTheTop)
{
    Shown shown (300);
    auto& page = shown.page;
    // A height of 300 has to be too low even for the smallest font, or none of the scrolling below
    // would mean anything.
    ASSERT_TRUE (page.scrolls());
    const auto e = mouseAt (page, { 600, 150 });

    page.mouseWheelMove (e, wheel (1.0f));
    EXPECT_EQ (page.scroll, 0.0f) << "nothing above the top";
    // Far more notches than the page needs, so the scroll position can only equal the maximum if
    // it is clamped.
    for (int i = 0; i < 100; ++i)
        page.mouseWheelMove (e, wheel (-1.0f));
    EXPECT_EQ (page.scroll, page.maxScroll()) << "nothing past the end";
    // Page down at the end moves nothing but still returns true, so the page keeps the key for
    // itself.
    EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey)));
    EXPECT_EQ (page.scroll, page.maxScroll());
    EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    // One arrow key moves the page by 120, measured here from the very end.
    EXPECT_EQ (page.scroll, page.maxScroll() - 120.0f);
    for (int i = 0; i < 50; ++i)
        page.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey));
    EXPECT_EQ (page.scroll, 0.0f);
    // With shift the key is refused: false comes back and the position stays.
    EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (page.scroll, 0.0f);

    // Moves the page off the top and its clock off zero, so that the reset on reopening can be
    // seen.
    page.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    page.clock = 5.0f;
    page.close();
    page.showOver (shown.parent);
    EXPECT_EQ (page.scroll, 0.0f);
    EXPECT_EQ (page.clock, 0.0f);
    EXPECT_TRUE (page.isVisible());
}

TEST (ThanksPage, escapeReturnSpaceAndAClickCloseItButNotWithShift)
{
    Shown shown;
    auto& page = shown.page;
    // Shift makes even escape no closing key: it is refused and onClose is not called.
    EXPECT_FALSE (page.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (page.isVisible());
    EXPECT_EQ (shown.closes, 0);

    int closes = 0;
    for (const int key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
    {
        // The previous round hid the page, so it is shown again before each key.
        page.showOver (shown.parent);
        EXPECT_TRUE (page.keyPressed (juce::KeyPress (key)));
        EXPECT_EQ (shown.closes, ++closes) << key;
        EXPECT_FALSE (page.isVisible());
    }
    // Either mouse button closes the page, and the release alone is enough.
    for (const auto mods : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier })
    {
        page.showOver (shown.parent);
        page.mouseUp (mouseAt (page, { 10, 10 }, juce::ModifierKeys (mods)));
        EXPECT_EQ (shown.closes, ++closes);
    }
    EXPECT_EQ (page.getParentComponent(), &shown.parent) << "closed, the page stays a hidden child";
}

TEST (ThanksPage, aHoveredNameWithANoteShowsTheNoteBar)
{
    Shown shown;
    auto& page = shown.page;
    // A fixed clock, so the paintings compared below differ only in what is hovered.
    page.clock = 10.0f;

    int withNote = -1;
    // The loop does not stop at a match, so the last name with a note is the one used. The
    // assertion after it guards the index.
    for (int i = 0; i < (int) page.items.size(); ++i)
        if (page.items[(size_t) i].style == Style::name && page.items[(size_t) i].note.isNotEmpty())
            withNote = i;
    ASSERT_GE (withNote, 0);
    const auto& item = page.items[(size_t) withNote];

    // Paints the page into an image of its own and reads one pixel near the left edge, 60 above
    // the bottom, where the note bar appears.
    const auto barPixel = [&]
    {
        juce::Image image (juce::Image::ARGB, 1240, 900, true);
        juce::Graphics g (image);
        page.paint (g);
        return image.getPixelAt (4, 900 - 60);
    };
    const auto plain = barPixel();
    // The middle of the item, so small differences in its bounds do not matter.
    page.mouseMove (mouseAt (page, { item.x + item.w / 2, item.y + item.h / 2 }));
    EXPECT_EQ (page.hovered, withNote);
    const auto bar = barPixel();
    // The red channel may lie 2 either side of 0x12, which allows for blending with what is
    // beneath.
    EXPECT_LT (std::abs ((int) bar.getRed() - 0x12), 3) << "the note bar's fill";
    EXPECT_NE (bar.getARGB(), plain.getARGB());

    // No item lies at 2, 2, so the hovered index goes back to -1.
    page.mouseMove (mouseAt (page, { 2, 2 }));
    EXPECT_EQ (page.hovered, -1);
    page.mouseExit (mouseAt (page, { 2, 2 }));
    // With nothing hovered the pixel must match the first painting exactly, so no trace of the bar
    // stays.
    EXPECT_EQ (barPixel().getARGB(), plain.getARGB());
}

TEST (ThanksPage, theSpotOpensThePageOverTheCanvasOnAPlainClickOnly)
{
    EditorRig rig;
    auto& editor = *rig.editor;
    auto& spot = editor.thanksSpot;
    ASSERT_FALSE (editor.thanksPage.isVisible());

    // Three clicks that must not open the page: the right button, the left button with ctrl, and a
    // left release outside the spot.
    spot.mouseUp (mouseAt (spot, { 5, 5 }, juce::ModifierKeys::rightButtonModifier));
    spot.mouseUp (mouseAt (spot, { 5, 5 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));
    spot.mouseUp (mouseAt (spot, { -50, 5 }));
    EXPECT_FALSE (editor.thanksPage.isVisible());

    spot.mouseUp (mouseAt (spot, { 5, 5 }));
    EXPECT_TRUE (editor.thanksPage.isVisible());
    EXPECT_EQ (editor.thanksPage.getParentComponent(), &editor.content);
    // The page covers the whole of the editor's content, not just the area around the spot.
    EXPECT_EQ (editor.thanksPage.getBounds(), editor.content.getLocalBounds());
    EXPECT_EQ (editor.thanksPage.productName, "VORN TEMBRA");
    EXPECT_TRUE (editor.thanksPage.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor.thanksPage.isVisible());
}

TEST (ThanksPage, openingThePageClosesAnOpenDockFirst)
{
    EditorRig rig;
    auto& editor = *rig.editor;
    // The dock and the panel are made here directly and not through their keys, because the pad's
    // key closes the dock and the two would never be open together.
    editor.vaivenDock = std::make_unique<vorn::tembra::ui::VaivenDock> (editor.processorRef);
    editor.content.addAndMakeVisible (*editor.vaivenDock);
    editor.padPanel = editor.makePadPanel();
    editor.content.addAndMakeVisible (*editor.padPanel);
    // The key is lit without a notification, so its state is set without running a click handler.
    editor.wxyzKey.setToggleState (true, juce::dontSendNotification);

    editor.showThanks();
    // Opening the page must destroy both and also unlight the pad's key, or the key would show a
    // panel that is gone.
    EXPECT_EQ (editor.vaivenDock, nullptr);
    EXPECT_EQ (editor.padPanel, nullptr);
    EXPECT_FALSE (editor.wxyzKey.getToggleState());
    EXPECT_TRUE (editor.thanksPage.isVisible());
}
