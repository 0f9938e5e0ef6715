/*
 * Checks the editor's LookAndFeel: font heights and the default face, its life as the desktop's
 * default, its colour table, tooltip placement, and the painting of panels and buttons. The
 * drawing tests render into a Picture over black and compare points with colours mixed from the
 * current palette. The desktop's default LookAndFeel and the current skin are shared by the tests,
 * so those that install a default take it down again, and those that switch the skin end on noche.
 */
#include "Picture.h"

#include "editor/style/Legible.h"
#include "editor/style/LookAndFeel.h"
#include "editor/style/Skin.h"
#include "resources/EmbeddedFace.h"

#include <gtest/gtest.h>

namespace
{
    using juce::Colour;
    using vorn::tembra::LookAndFeel;
    using vorn::test::looksLike;
    using vorn::test::Picture;

    // Answers for the skin that is current at the call, so a test that switches skins has to fetch
    // the palette again.
    vorn::tembra::Palette const& palette() { return vorn::tembra::getPalette (vorn::tembra::currentSkin()); }

    TEST (LookAndFeelFonts, heights_have_their_floors_and_headings_grow_below_16)
    {
        // The height passed in, then the one expected. Body text has a floor of 14 and data a
        // floor of 10. Headings below 16 grow by 1.3 before the floor of 14 applies: 15.9 becomes
        // 20.67 and 14 becomes 18.2, while 10.5 gives 13.65 and is lifted to 14. At 16 the growth
        // stops, so a 16 heading is smaller than a 15.9 one.
        const std::pair<juce::Font, float> cases[] = {
            { LookAndFeel::font (9.0f), 14.0f },
            { LookAndFeel::font (12.0f), 14.0f },
            { LookAndFeel::font (13.9f), 14.0f },
            { LookAndFeel::font (20.0f), 20.0f },
            { LookAndFeel::heading (15.9f), 20.67f },
            { LookAndFeel::heading (16.0f), 16.0f },
            { LookAndFeel::heading (10.5f), 14.0f },
            { LookAndFeel::heading (14.0f), 18.2f },
            { LookAndFeel::data (8.0f), 10.0f },
            { LookAndFeel::data (11.0f), 11.0f },
        };
        for (auto const& [f, height] : cases)
            EXPECT_NEAR (f.getHeight(), height, 0.005f);

        // JUCE takes extra kerning as a share of the font's height, so the spacing grows with the
        // text.
        EXPECT_FLOAT_EQ (LookAndFeel::font (20.0f).getExtraKerningFactor(), 0.06f);
        EXPECT_FLOAT_EQ (LookAndFeel::data (12.0f).getExtraKerningFactor(), 0.04f);
        // The fonts keep JUCE's generic names; it is the LookAndFeel that turns the sans-serif one
        // into the embedded face, as the next test shows.
        EXPECT_EQ (LookAndFeel::font (15.0f).getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (LookAndFeel::data (12.0f).getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
        EXPECT_EQ (LookAndFeel::font (15.0f).getStyleFlags(), juce::Font::plain);
    }

    TEST (LookAndFeelFace, the_embedded_face_is_the_default_sans_serif_typeface)
    {
        LookAndFeel lf;
        // Asked directly, so this part works without installing anything on the desktop.
        const auto face = lf.getTypefaceForFont (LookAndFeel::font (14.0f));
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), juce::String (vorn::resources::kFaceFamily));
        // The real face name is checked only when the build did not fall back to another face.
        if (! vorn::resources::kFaceIsFallback)
        {
            EXPECT_TRUE (face->getName().startsWith ("Saira Condensed")) << face->getName();
        }
        // A width above zero shows that the face measures text and is more than a name.
        EXPECT_GT (face->getStringWidth ("VORN TEMBRA"), 0.0f);

        // Installed on the desktop, every font made without a typeface name draws in it.
        lf.installAsDesktopDefault();
        EXPECT_EQ (juce::Font (15.0f).getTypefacePtr()->getName(), face->getName());
        // The desktop outlives lf, so it must stop using it before lf goes out of scope.
        lf.releaseDesktopDefault();
    }

    TEST (LookAndFeelDesktop, closing_one_of_two_editors_leaves_the_other_its_look_and_feel)
    {
        auto& desktop = juce::Desktop::getInstance();
        auto first = std::make_unique<LookAndFeel>();
        auto second = std::make_unique<LookAndFeel>();
        // Two installed at once, as with two open editors: the later one is the default.
        first->installAsDesktopDefault();
        second->installAsDesktopDefault();
        EXPECT_EQ (&desktop.getDefaultLookAndFeel(), second.get());

        // No explicit release: destroying the current default has to hand the desktop back to the
        // one installed before it.
        second.reset();
        EXPECT_EQ (&desktop.getDefaultLookAndFeel(), first.get());
        // The typeface must still resolve to the embedded face too, as text in the remaining
        // editor depends on it.
        EXPECT_EQ (juce::Font (15.0f).getTypefacePtr()->getName(), juce::String (vorn::resources::kFaceFamily));

        first.reset();
        // With none of ours left the desktop falls back to another LookAndFeel, so the type is
        // checked and not the address.
        EXPECT_EQ (dynamic_cast<LookAndFeel*> (&desktop.getDefaultLookAndFeel()), nullptr);
    }

    TEST (LookAndFeelDesktop, closing_the_earlier_editor_keeps_the_later_one_installed)
    {
        auto& desktop = juce::Desktop::getInstance();
        auto first = std::make_unique<LookAndFeel>();
        auto second = std::make_unique<LookAndFeel>();
        first->installAsDesktopDefault();
        second->installAsDesktopDefault();
        // The one destroyed is not the current default, so the desktop must not change.
        first.reset();
        EXPECT_EQ (&desktop.getDefaultLookAndFeel(), second.get());
        // The desktop must not go back to the first one here, because it no longer exists.
        second.reset();
        EXPECT_EQ (dynamic_cast<LookAndFeel*> (&desktop.getDefaultLookAndFeel()), nullptr);
    }

    TEST (LookAndFeelDesktop, a_default_someone_else_installed_is_left_alone)
    {
        auto& desktop = juce::Desktop::getInstance();
        // Declared outside the inner block so that it is still alive when ours is destroyed.
        juce::LookAndFeel_V3 foreign;
        {
            LookAndFeel ours;
            ours.installAsDesktopDefault();
            // Replaces ours without telling it. When ours is destroyed, it has to notice that the
            // default is no longer its own and leave it be.
            desktop.setDefaultLookAndFeel (&foreign);
        }
        EXPECT_EQ (&desktop.getDefaultLookAndFeel(), &foreign);
        // foreign lives on the stack, so the desktop has to let go of it before the test returns;
        // null brings back JUCE's built-in default.
        desktop.setDefaultLookAndFeel (nullptr);
    }

    TEST (LookAndFeelColours, apply_colours_follows_a_skin_switch_without_a_new_look_and_feel)
    {
        LookAndFeel lf;
        // One LookAndFeel goes through both skins, which shows that applyColours overwrites what
        // the earlier skin set. noche comes last and stays current.
        for (auto skin : { vorn::tembra::Skin::vorn, vorn::tembra::Skin::noche })
        {
            vorn::tembra::currentSkin() = skin;
            lf.applyColours();
            const auto& p = palette();
            const std::pair<int, Colour> table[] = {
                { juce::ResizableWindow::backgroundColourId, p.background },
                { juce::PopupMenu::backgroundColourId, p.well },
                { juce::PopupMenu::textColourId, p.text },
                { juce::PopupMenu::headerTextColourId, p.textDim },
                { juce::PopupMenu::highlightedBackgroundColourId, p.text.withAlpha ((juce::uint8) 0xd9) },
                { juce::PopupMenu::highlightedTextColourId, p.well },
                { juce::TooltipWindow::backgroundColourId, p.well },
                { juce::TooltipWindow::textColourId, p.text },
                { juce::AlertWindow::backgroundColourId, p.panel },
                { juce::AlertWindow::textColourId, p.text },
                { juce::TextEditor::backgroundColourId, p.well },
                { juce::TextEditor::textColourId, p.text },
                { juce::TextEditor::outlineColourId, p.groove },
                { juce::TextEditor::focusedOutlineColourId, p.text },
                { juce::TextButton::buttonColourId, p.raised },
                { juce::TextButton::textColourOffId, p.text },
                { juce::ComboBox::textColourId, p.text },
                { juce::BubbleComponent::backgroundColourId, p.well },
                { juce::BubbleComponent::outlineColourId, p.edge },
            };
            // The id is printed in hex, the form in which JUCE's headers define the colour ids.
            for (auto [id, colour] : table)
                EXPECT_EQ (lf.findColour (id).getARGB(), colour.getARGB()) << std::hex << id;
        }
    }

    TEST (LookAndFeelTooltip, a_tip_opens_away_from_the_nearest_corner_and_stays_inside_the_area)
    {
        LookAndFeel lf;
        const juce::String tip ("SHORT TIP");
        const auto layout = LookAndFeel::tooltipLayout (tip, 300.0f);
        // The tip is its text rounded up to whole pixels plus 22 across and 16 down. The size is
        // taken from the layout because it depends on the font in use.
        const int w = (int) std::ceil (layout.getWidth()) + 22;
        const int h = (int) std::ceil (layout.getHeight()) + 16;
        ASSERT_GT (layout.getWidth(), 0.0f);

        const juce::Rectangle<int> area (0, 0, 1000, 800);
        struct Case
        {
            juce::Point<int> p;
            juce::Rectangle<int> expected;
        };
        // To the right a tip starts 16 px from the pointer and below it 20 px. To the left its
        // right edge ends 12 px short of the pointer, and above it its lower edge ends 8 px short.
        // So (100, 100) gives (116, 120), and at (900, 100) the x is 900 - (w + 12). Each axis is
        // decided on its own.
        const Case cases[] = {
            { { 100, 100 }, { 116, 120, w, h } },                      // upper left: below and right
            { { 900, 100 }, { 900 - (w + 12), 120, w, h } },           // upper right: below and left
            { { 100, 700 }, { 116, 700 - (h + 8), w, h } },            // lower left: above and right
            { { 900, 700 }, { 900 - (w + 12), 700 - (h + 8), w, h } }, // lower right: above and left
            { { 500, 400 }, { 516, 420, w, h } },                      // the centre itself counts as left and above
            { { 995, 5 }, { 995 - (w + 12), 25, w, h } },
        };
        for (auto const& c : cases)
            EXPECT_EQ (lf.getTooltipBounds (tip, c.p, area), c.expected) << c.p.toString();

        // Pushed back inside near an edge.
        EXPECT_EQ (lf.getTooltipBounds (tip, { 990, 790 }, { 0, 0, 1000, 800 }).getY(), 790 - (h + 8));
        // 18 is 2 + 16, the usual offset to the right; only the vertical side is flipped for a
        // pointer this low.
        EXPECT_EQ (lf.getTooltipBounds (tip, { 2, 795 }, { 0, 0, 1000, 800 }).getX(), 18);
    }

    TEST (LookAndFeelTooltip, a_tip_wider_than_the_area_is_cut_to_its_width_and_kept_inside)
    {
        LookAndFeel lf;
        const juce::String tip ("A TOOLTIP WITH ENOUGH WORDS TO BE WIDER THAN A NARROW STRIP OF SCREEN");
        // Shifted by 100 below, the points fall in the left half, in the right half and on the
        // centre line of a strip from x = 100 to 160, and the last one lies in its lower half.
        for (auto p : { juce::Point<int> (10, 10), juce::Point<int> (50, 10), juce::Point<int> (30, 500) })
        {
            // The strip does not start at 0, so a tip clamped to a width but not to the area's own
            // left edge would show up.
            const juce::Rectangle<int> area (100, 0, 60, 800);
            const auto bounds = lf.getTooltipBounds (tip, p + juce::Point<int> (100, 0), area);
            EXPECT_EQ (bounds.getWidth(), 60) << p.toString();
            EXPECT_EQ (bounds.getX(), 100) << p.toString();
            EXPECT_TRUE (area.contains (bounds)) << bounds.toString();
        }
    }

    TEST (LookAndFeelPanel, a_title_splits_into_its_badge_number_and_its_words)
    {
        // Title, number, words. Leading digits count as a number only when a space or the end
        // follows them: "3X RANDOM" stays whole. Words after a number are trimmed at both ends,
        // whereas a title without a number is kept as it is, leading space included.
        const std::tuple<char const*, char const*, char const*> cases[] = {
            { "3 RANDOM", "3", "RANDOM" },
            { "RANDOM", "", "RANDOM" },
            { "12", "12", "" },
            { "12  RESET ", "12", "RESET" },
            { "A1 RESET", "", "A1 RESET" },
            { "3X RANDOM", "", "3X RANDOM" },
            { " RANDOM", "", " RANDOM" },
        };
        for (auto [title, number, words] : cases)
        {
            const auto parts = LookAndFeel::panelTitle (title);
            EXPECT_EQ (parts.number, juce::String (number)) << title;
            EXPECT_EQ (parts.words, juce::String (words)) << title;
        }
    }

    // Whether anything other than the panel fill was drawn inside r.
    bool inked (Picture const& picture, juce::Rectangle<int> r, Colour fill)
    {
        // Samples the centre of each unit square, which is one pixel in the scale 1 pictures used
        // here. Differences up to 40 still count as the fill, and an empty rectangle gives false.
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (vorn::test::distance (picture.at ((float) x + 0.5f, (float) y + 0.5f), fill) > 40)
                    return true;
        return false;
    }

    TEST (LookAndFeelPanel, the_badge_and_the_heading_show_as_the_title_asks)
    {
        LookAndFeel lf;
        // drawPanel is static and gets no LookAndFeel, so its generic font names resolve through
        // the desktop's default.
        lf.installAsDesktopDefault();
        const Colour background (0xff000000);
        // The panel is laid over the background at alpha 0xf5, about 96 %, and the badge over that
        // at 0xd1, about 82 %; the expected colours are mixed in the same order.
        const auto fill = background.overlaidWith (palette().panel.withAlpha ((juce::uint8) 0xf5));
        const auto badge = fill.overlaidWith (palette().text.withAlpha ((juce::uint8) 0xd1));
        const auto paint = [&] (char const* title)
        {
            return Picture (360, 60, 1.0f, background, [&] (juce::Graphics& g)
                            { LookAndFeel::drawPanel (g, { 0.0f, 0.0f, 360.0f, 60.0f }, title); });
        };

        const auto numbered = paint ("3 RANDOM");
        EXPECT_TRUE (looksLike (numbered.at (13.5f, 11.5f), badge)); // the badge's corner, clear of its digit
        EXPECT_TRUE (looksLike (numbered.at (30.5f, 21.5f), badge));
        EXPECT_TRUE (inked (numbered, { 38, 9, 80, 15 }, fill)); // the words after the badge
        EXPECT_TRUE (looksLike (numbered.at (5.5f, 30.5f), fill));
        EXPECT_TRUE (looksLike (numbered.at (0.5f, 30.5f), background.overlaidWith (palette().edge), 30));

        const auto words = paint ("RANDOM");
        // Without a number the words start where the badge would be, so this point may hold plain
        // fill or part of a letter.
        EXPECT_TRUE (looksLike (words.at (13.5f, 11.5f), fill) || inked (words, { 12, 9, 26, 15 }, fill));
        EXPECT_FALSE (looksLike (words.at (30.5f, 21.5f), badge, 10));
        EXPECT_TRUE (inked (words, { 12, 9, 60, 15 }, fill));

        const auto digits = paint ("12");
        EXPECT_TRUE (looksLike (digits.at (13.5f, 11.5f), badge));
        // A title of digits alone gives a badge with nothing to the right of it.
        EXPECT_FALSE (inked (digits, { 34, 5, 300, 25 }, fill));

        const auto untitled = paint ("");
        // The rectangle leaves out 2 px on each side, where the panel's outline is drawn.
        EXPECT_FALSE (inked (untitled, { 2, 2, 356, 56 }, fill));
        lf.releaseDesktopDefault();
    }

    // A 60 x 24 button that draws through a LookAndFeel of its own, without installing it on the
    // desktop. Tests pick the kind of button with the "style" property and paint again after each
    // change.
    struct ButtonPaint : ::testing::Test
    {
        ButtonPaint()
        {
            button.setLookAndFeel (&lf);
            button.setBounds (0, 0, 60, 24);
        }
        // A component must not keep a LookAndFeel that is about to be destroyed, so the link is
        // cut before the members go.
        ~ButtonPaint() override { button.setLookAndFeel (nullptr); }

        Picture paint() { return Picture::of (button, 4.0f, background); }

        LookAndFeel lf;
        // No caption, so the sampled points show only the body; the test that needs text sets it.
        juce::TextButton button { "" };
        const Colour background { 0xff000000 };
    };

    TEST_F (ButtonPaint, a_lit_pill_is_light_and_an_unlit_one_is_a_field)
    {
        // No style is set here, so this is how a button looks by default.
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (looksLike (paint().at (3.0f, 3.0f), background.overlaidWith (palette().text.withAlpha ((juce::uint8) 0xd9)), 6));
        button.setToggleState (false, juce::dontSendNotification);
        EXPECT_TRUE (looksLike (paint().at (3.0f, 3.0f), palette().well, 6));
        // y = 0.75 falls on the outline along the top edge, halfway across.
        EXPECT_TRUE (looksLike (paint().at (30.0f, 0.75f), palette().edge, 6));

        // Any unknown style is a pill.
        button.getProperties().set ("style", "whatever");
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (looksLike (paint().at (3.0f, 3.0f), background.overlaidWith (palette().text.withAlpha ((juce::uint8) 0xd9)), 6));
    }

    TEST_F (ButtonPaint, a_lit_lamp_key_turns_its_square_well_on_an_accent_body)
    {
        button.getProperties().set ("style", "lamp");
        button.setToggleState (true, juce::dontSendNotification);
        const auto lit = paint();
        // (6.5, 12) lies in the small square at the left and (56, 3) on the body far from it.
        // Lighting the key swaps their roles: the body takes the accent at 85 % and the square
        // goes dark, while unlit the square holds the accent at 45 %.
        EXPECT_TRUE (looksLike (lit.at (6.5f, 12.0f), palette().well, 6));
        EXPECT_TRUE (looksLike (lit.at (56.0f, 3.0f), background.overlaidWith (palette().accent.withAlpha ((juce::uint8) 0xd9)), 6));

        button.setToggleState (false, juce::dontSendNotification);
        const auto unlit = paint();
        EXPECT_TRUE (looksLike (unlit.at (6.5f, 12.0f), palette().well.overlaidWith (palette().accent.withAlpha ((juce::uint8) 0x73)), 6));
        EXPECT_TRUE (looksLike (unlit.at (56.0f, 3.0f), palette().well, 6));
    }

    TEST_F (ButtonPaint, an_unlit_tab_draws_no_body_and_a_lit_one_its_bar)
    {
        button.getProperties().set ("style", "tab");
        // Both the bar's place and the body are still bare background, so an unlit tab adds
        // nothing but its caption.
        EXPECT_TRUE (looksLike (paint().at (30.0f, 22.5f), background));
        EXPECT_TRUE (looksLike (paint().at (3.0f, 3.0f), background));
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (looksLike (paint().at (30.0f, 22.5f), palette().text, 6));
        // The bar is shorter than the key: it covers the middle at x = 30 but not x = 15.
        EXPECT_TRUE (looksLike (paint().at (15.0f, 22.5f), background));
    }

    TEST_F (ButtonPaint, caption_colours_follow_style_light_and_state)
    {
        // Set before the palette is fetched, as p stays bound to this skin's palette for the rest
        // of the test.
        vorn::tembra::currentSkin() = vorn::tembra::Skin::vorn;
        const auto& p = palette();
        // At rest the dim text colour is not used as it stands but moved until it has a contrast
        // of 5 with the panel.
        const auto atRest = vorn::legible::reach (p.textDim, p.panel, 5.0f);
        EXPECT_EQ (LookAndFeel::captionColour (button, false), atRest);
        EXPECT_EQ (LookAndFeel::captionColour (button, true), p.text);
        button.setToggleState (true, juce::dontSendNotification);
        // A lit pill has a light body, so its caption changes to the dark well colour.
        EXPECT_EQ (LookAndFeel::captionColour (button, false), p.well);

        button.getProperties().set ("style", "tab");
        // A lit tab keeps no filled body behind its caption, so the caption stays light.
        EXPECT_EQ (LookAndFeel::captionColour (button, false), p.text);
        button.setToggleState (false, juce::dontSendNotification);
        EXPECT_EQ (LookAndFeel::captionColour (button, true), p.text.withAlpha ((juce::uint8) 0xcc));
        button.getProperties().set ("style", "preset");
        EXPECT_EQ (LookAndFeel::captionColour (button, false), p.text.withAlpha ((juce::uint8) 0xe6));

        // Disabled: textDim mixed 35 % towards the panel, made legible to a ratio of 3.
        button.getProperties().set ("style", "pill");
        button.setEnabled (false);
        const auto disabled = LookAndFeel::captionColour (button, false);
        const auto mixed = p.textDim.interpolatedWith (p.panel, 0.35f);
        // Makes sure the mixed colour really is too faint; otherwise the comparison below would
        // also hold if no correction were made.
        ASSERT_LT (vorn::legible::contrastRatio (mixed, p.panel), 3.0f);
        EXPECT_EQ (disabled, vorn::legible::reach (mixed, p.panel, 3.0f));
        EXPECT_GE (vorn::legible::contrastRatio (disabled, p.panel), 3.0f);
        vorn::tembra::currentSkin() = vorn::tembra::Skin::noche;
    }

    // RECORD while it records: lit, its caption colour set by the refresh, a dot the face has no
    // glyph for. The dot is drawn as a filled disc in that colour.
    TEST_F (ButtonPaint, a_lit_record_key_shows_its_own_caption_colour_and_draws_the_dot_as_a_disc)
    {
        const Colour red (0xffff5a3c);
        button.setColour (juce::TextButton::textColourOnId, red);
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (LookAndFeel::captionColour (button, false), red);
        button.setToggleState (false, juce::dontSendNotification);
        // The special colour belongs to the lit state only.
        EXPECT_NE (LookAndFeel::captionColour (button, false), red);

        lf.installAsDesktopDefault();
        button.setToggleState (true, juce::dontSendNotification);
        // Goes through fromUTF8 because juce::String's plain char constructor expects ASCII.
        button.setButtonText (juce::String::fromUTF8 ("\xe2\x97\x8f"));
        const auto picture = paint();

        // The pixels of the caption's colour make a solid round blot at least 4 px across and
        // down (16 at 4x), mostly filled: a disc, not the face's hollow box for a missing glyph.
        juce::Rectangle<int> box;
        int count = 0;
        for (int y = 0; y < picture.image.getHeight(); ++y)
            for (int x = 0; x < picture.image.getWidth(); ++x)
                if (vorn::test::distance (picture.image.getPixelAt (x, y), red) <= 24)
                {
                    // The first matching pixel starts the box and each later one widens it: (10,
                    // 5) and then (12, 6) give a box 3 wide and 2 high.
                    box = count++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
                }
        EXPECT_GE (box.getWidth(), 16) << box.toString();
        EXPECT_GE (box.getHeight(), 16) << box.toString();
        // A full disc covers about 0.785 of its bounding box; 0.6 leaves room for softened edges,
        // while a thin outline would stay far below.
        EXPECT_GT ((float) count, 0.6f * (float) box.getWidth() * (float) box.getHeight()) << count << " in " << box.toString();
        EXPECT_TRUE (looksLike (picture.image.getPixelAt (box.getCentreX(), box.getCentreY()), red, 24));
        // Divided by 4 to return from picture pixels to the button's units, where 30 is the middle
        // of its 60 px width.
        EXPECT_NEAR ((float) box.getCentreX() / 4.0f, 30.0f, 1.5f);
        // The caption's own colour must not tint the body, which is still that of a lit pill.
        EXPECT_TRUE (looksLike (picture.at (3.0f, 3.0f), background.overlaidWith (palette().text.withAlpha ((juce::uint8) 0xd9)), 6));
        lf.releaseDesktopDefault();
    }
}
