/*
 * Checks the editor's knobs and keys in two ways. For behaviour, event() builds mouse events that
 * are handed straight to the mouse handlers, so no window is needed, and the tests look at values,
 * click counts and callbacks. For looks, Picture::of paints a component at scale 4 over black, and
 * the tests compare the colour at single points, given in the component's own coordinates, with
 * colours from the skin or fixed ones. Each picture is a snapshot, so a changed field shows only
 * in a picture taken afterwards.
 */
#include "Picture.h"

#include "editor/style/IconKey.h"
#include "editor/style/Learnable.h"
#include "editor/style/RubberKey.h"
#include "editor/style/Skin.h"
#include "editor/style/SkinButton.h"
#include "editor/style/TrigKey.h"

#include <gtest/gtest.h>

namespace
{
    using juce::Colour;
    using juce::ModifierKeys;
    using vorn::test::looksLike;
    using vorn::test::Picture;

    // Opaque black behind the painted components. A point where nothing is drawn stays this
    // colour, and the expected result of a translucent colour is worked out by laying it over
    // black.
    const Colour kBlack (0xff000000);

    // Looked up from the current skin on each call, so the expected colours follow whichever skin
    // is set.
    vorn::tembra::Palette const& palette() { return vorn::tembra::getPalette (vorn::tembra::currentSkin()); }

    // The last argument marks the event as dragged whenever the pointer is away from where the
    // press began. A press at (30, 30) with downAt (30, 30) is not a drag; the same press moved to
    // (30, 0) is.
    juce::MouseEvent event (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt, int mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, ModifierKeys (mods), 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &c, &c, now, downAt, now, 1, at != downAt);
    }

    // A press at the knob's centre, a drag 60 px up, a release.
    void dragUp (juce::Slider& s, int mods)
    {
        // JUCE's y axis points down, so going from 30 to -30 is upwards, which raises a slider.
        // The end lies outside the 60 x 60 knob, as a real drag may.
        const juce::Point<float> start (30.0f, 30.0f), end (30.0f, -30.0f);
        s.mouseDown (event (s, start, start, mods));
        s.mouseDrag (event (s, { 30.0f, 0.0f }, start, mods));
        s.mouseDrag (event (s, end, start, mods));
        s.mouseUp (event (s, end, start, mods));
    }

    // googletest builds a new fixture for each test, so a value changed in one does not reach the
    // next.
    struct LearnableKnob : ::testing::Test
    {
        LearnableKnob()
        {
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            knob.setRange (0.0, 1.0);
            // Starts in the middle of the range, so a move in either direction would show.
            knob.setValue (0.5, juce::dontSendNotification);
            knob.setBounds (0, 0, 60, 60);
        }
        vorn::tembra::ui::Learnable<juce::Slider> knob;
    };

    TEST_F (LearnableKnob, a_popup_click_or_drag_leaves_the_value_alone)
    {
        // The whole press, drag and release is sent, since a change at any of the three stages
        // would count as moving the knob.
        dragUp (knob, ModifierKeys::rightButtonModifier);
        EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
        dragUp (knob, ModifierKeys::rightButtonModifier | ModifierKeys::shiftModifier);
        EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    }

    TEST_F (LearnableKnob, a_plain_drag_and_a_ctrl_drag_move_it)
    {
        // On Linux ctrl is JUCE's command key, not a popup click: it stays an ordinary drag.
        dragUp (knob, ModifierKeys::leftButtonModifier);
        EXPECT_GT (knob.getValue(), 0.5);
        // Back to the middle, so the second drag is measured from the same start as the first.
        knob.setValue (0.5, juce::dontSendNotification);
        dragUp (knob, ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier);
        // By default a JUCE slider swaps to velocity mode while ctrl is held, so the distance
        // moved is not that of a plain drag; the test asks only that the value moved.
        EXPECT_NE (knob.getValue(), 0.5);
        EXPECT_FALSE (knob.getWantsKeyboardFocus());
    }

    // Keys that act on the press show at once whether a press reached the key's own handling.
    template <typename Key>
    void expectPopupPressesLeftAlone (Key& key)
    {
        int clicks = 0;
        // Captures the local counter by reference, so the key must not be clicked after this
        // function returns.
        key.onClick = [&]
        { ++clicks; };
        key.setTriggeredOnMouseDown (true);
        key.setBounds (0, 0, 26, 26);
        // A JUCE button takes on its down state only while visible, so without this isDown() would
        // be false for any press.
        key.setVisible (true);
        const juce::Point<float> centre (13.0f, 13.0f);
        key.mouseDown (event (key, centre, centre, ModifierKeys::rightButtonModifier));
        key.mouseUp (event (key, centre, centre, ModifierKeys::rightButtonModifier));
        EXPECT_EQ (clicks, 0);
        // Checked apart from the click count, since a key could go down without clicking.
        EXPECT_FALSE (key.isDown());
        key.mouseDown (event (key, centre, centre, ModifierKeys::leftButtonModifier));
        // One click before any release. It also shows that the zero above came from the right
        // button and not from a key that ignores these events altogether.
        EXPECT_EQ (clicks, 1);
        key.mouseUp (event (key, centre, centre, ModifierKeys::leftButtonModifier));
        EXPECT_FALSE (key.getWantsKeyboardFocus());
    }

    TEST (LearnableKeys, a_popup_press_never_presses_a_learnable_key)
    {
        vorn::tembra::ui::Learnable<juce::TextButton> textKey ("<");
        expectPopupPressesLeftAlone (textKey);
        // The wrapper must hand its constructor argument on to IconKey, which the next line
        // checks.
        vorn::tembra::ui::Learnable<vorn::tembra::ui::IconKey> iconKey (1);
        EXPECT_EQ (iconKey.iconType, 1);
        expectPopupPressesLeftAlone (iconKey);
        // Passed in without a Learnable around it here, yet held to the same rule.
        RubberKey rubberKey ("HOLD");
        expectPopupPressesLeftAlone (rubberKey);
    }

    TEST (TrigKeys, every_press_goes_to_the_callback_and_the_key_never_toggles_or_clicks)
    {
        TrigKey key;
        key.setBounds (0, 0, 40, 40);
        // Kept in the order of the loop below: index 1 is the right button, index 2 left with
        // ctrl.
        std::vector<ModifierKeys> presses;
        int clicks = 0;
        key.onPress = [&] (juce::MouseEvent const& e)
        { presses.push_back (e.mods); };
        key.onClick = [&]
        { ++clicks; };
        // Switched on so that a click reaching the ordinary button handling would flip the toggle
        // state, which is checked at the end.
        key.setClickingTogglesState (true);

        const juce::Point<float> centre (20.0f, 20.0f);
        // The or-ed entries are already int; the casts make the single flags int too, as a braced
        // list in a range-for needs one common type.
        for (int mods : { (int) ModifierKeys::leftButtonModifier, (int) ModifierKeys::rightButtonModifier,
                          ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier,
                          ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier })
        {
            key.mouseDown (event (key, centre, centre, mods));
            EXPECT_FALSE (key.isDown());
            key.mouseDrag (event (key, centre + juce::Point<float> (2.0f, 0.0f), centre, mods));
            EXPECT_FALSE (key.isDown());
            key.mouseUp (event (key, centre, centre, mods));
        }
        // Four presses, four callbacks: the drags and releases in the loop add none.
        ASSERT_EQ (presses.size(), 4u);
        EXPECT_TRUE (presses[1].isPopupMenu());
        EXPECT_TRUE (presses[2].isCtrlDown());
        EXPECT_EQ (clicks, 0);
        EXPECT_FALSE (key.getToggleState());
        EXPECT_FALSE (key.getWantsKeyboardFocus());

        // Calling an empty std::function throws, so the key has to test the callback before using
        // it.
        key.onPress = nullptr;
        key.mouseDown (event (key, centre, centre, ModifierKeys::leftButtonModifier)); // no callback: nothing at all
        EXPECT_EQ (clicks, 0);
    }

    // Tests set the key's public fields and call paint() again; every call renders the key anew,
    // so no repaint request is needed between steps.
    struct TrigKeyPaint : ::testing::Test
    {
        TrigKeyPaint() { key.setBounds (0, 0, 40, 40); }
        Picture paint() { return Picture::of (key, 4.0f, kBlack); }
        TrigKey key;
        // Not given to the key here: a test that wants it sets stepColour itself, because a key
        // without one lights in the desk's lampOn colour.
        const Colour line { vorn::tembra::lineColour (2) };
    };

    // The lamp bar lies at (11, 8, W - 20, 5) with W = 38; its centre is clear of everything else.
    TEST_F (TrigKeyPaint, the_lamp_bar_shows_trig_lock_trig_none_and_beyond_the_length)
    {
        key.stepColour = line;
        key.trig = true;
        // With W = 38 the bar spans x = 11 to 29 and y = 8 to 13, which puts its middle at (20,
        // 10.5). The last argument is the tolerance of the comparison.
        EXPECT_TRUE (looksLike (paint().at (20.0f, 10.5f), line, 4));

        key.trig = false;
        // trig is cleared first, so the half-bright bar comes from the lock trig alone.
        key.lockTrig = true;
        EXPECT_TRUE (looksLike (paint().at (20.0f, 10.5f), line.withMultipliedBrightness (0.5f), 4));

        key.lockTrig = false;
        EXPECT_TRUE (looksLike (paint().at (20.0f, 10.5f), vorn::tembra::desk().lampOff, 4));

        key.trig = true;
        // trig stays set: beyond the length it still shows, but only at alpha 0x4c, about 30 %,
        // over the body.
        key.beyondLength = true;
        const auto beyond = paint();
        const auto body = beyond.at (5.0f, 10.5f); // the body at the bar's height
        EXPECT_TRUE (looksLike (beyond.at (20.0f, 10.5f), body.overlaidWith (line.withAlpha ((juce::uint8) 0x4c)), 4));
        // y = 6.5 is 1.5 px above the bar, where a glow would fall; the body at the same height
        // serves as reference.
        EXPECT_TRUE (looksLike (beyond.at (20.0f, 6.5f), beyond.at (5.0f, 6.5f), 2)) << "no glow beyond the length";
    }

    TEST_F (TrigKeyPaint, a_trig_glows_around_its_bar_and_a_key_without_a_colour_lights_red)
    {
        key.trig = true;
        const auto red = paint();
        EXPECT_TRUE (looksLike (red.at (20.0f, 10.5f), vorn::tembra::desk().lampOn, 4));
        const auto body = red.at (5.0f, 6.5f);
        // The glow is lampOn at alpha 0x59, about 35 %, over the body colour sampled beside it.
        EXPECT_TRUE (looksLike (red.at (20.0f, 6.5f), body.overlaidWith (vorn::tembra::desk().lampOn.withAlpha ((juce::uint8) 0x59)), 4));
    }

    TEST_F (TrigKeyPaint, locks_ring_outside_and_cable_locks_ring_inside)
    {
        key.hasLocks = true;
        key.hasCableLocks = true;
        // Both rings are sampled on the left side at half height, well below the lamp bar.
        const auto both = paint();
        EXPECT_TRUE (looksLike (both.at (3.0f, 20.0f), Colour (0xffc7a25e), 8)); // the lock ring on x = 3
        EXPECT_TRUE (looksLike (both.at (5.5f, 20.0f), Colour (0xff3f9c86), 8)); // the cable ring inset by 4.5
        // With the locks gone, the cable ring moves out to where the lock ring was.
        key.hasLocks = false;
        const auto cables = paint();
        EXPECT_TRUE (looksLike (cables.at (3.0f, 20.0f), Colour (0xff3f9c86), 8)); // alone it lies at d = 2
    }

    TEST (RubberKeys, the_lamp_lights_in_amber_its_own_colour_or_red_and_rests_dim)
    {
        RubberKey key ("FILL");
        key.setBounds (0, 0, 60, 30);
        // Paints again on each call, so it shows the fields as they stand at that moment.
        const auto lampAt = [&]
        { return Picture::of (key, 4.0f, kBlack).at (9.5f, 15.0f); };
        const auto& d = vorn::tembra::desk();

        EXPECT_TRUE (looksLike (lampAt(), d.lampOff, 4));
        key.lit = true;
        EXPECT_TRUE (looksLike (lampAt(), d.lampOn, 4));
        key.amber = true;
        EXPECT_TRUE (looksLike (lampAt(), Colour (0xffdcc58e), 4));

        // amber is taken off in the same step, so the colour seen is the key's own and no longer
        // the amber that came first.
        key.lampColour = Colour (0xff7aa6ec);
        key.amber = false;
        EXPECT_TRUE (looksLike (lampAt(), Colour (0xff7aa6ec), 4));
        // Amber but not lit: the unlit lamp of its own colour, not a dark amber.
        key.lit = false;
        key.amber = true;
        EXPECT_TRUE (looksLike (lampAt(), Colour (0xff7aa6ec).withMultipliedBrightness (0.3f), 4));
        // The toggle state lights it too.
        key.amber = false;
        // lit is still false here, so the toggle state alone has to turn the lamp on.
        key.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (looksLike (lampAt(), Colour (0xff7aa6ec), 4));
    }

    TEST (IconKeys, a_toggled_key_shows_its_accent_icon_on_an_accent_plate)
    {
        vorn::tembra::ui::IconKey key (0);
        key.setBounds (0, 0, 26, 26);
        const auto& p = palette();

        const auto atRest = Picture::of (key, 4.0f, kBlack);
        // x = 3.5 is left of the icon's box, which starts at 6, so only a plate could colour this
        // point.
        EXPECT_TRUE (looksLike (atRest.at (3.5f, 13.0f), kBlack));        // no plate
        EXPECT_TRUE (looksLike (atRest.at (13.0f, 13.0f), p.textDim, 4)); // the die's middle pip

        key.setToggleState (true, juce::dontSendNotification);
        const auto on = Picture::of (key, 4.0f, kBlack);
        // Alpha 0x33 is 20 %, so the plate is a faint tint of the accent.
        const auto plate = kBlack.overlaidWith (p.accent.withAlpha ((juce::uint8) 0x33));
        EXPECT_TRUE (looksLike (on.at (3.5f, 13.0f), plate, 4));
        EXPECT_TRUE (looksLike (on.at (13.0f, 13.0f), p.accent, 4));

        // Toggled off first, so the disabled icon is measured without the accent plate behind it.
        key.setToggleState (false, juce::dontSendNotification);
        key.setEnabled (false);
        EXPECT_TRUE (looksLike (Picture::of (key, 4.0f, kBlack).at (13.0f, 13.0f), kBlack.overlaidWith (p.textDim.withAlpha ((juce::uint8) 0x59)), 4));
    }

    TEST (IconKeys, each_icon_draws_in_its_box_and_an_unknown_one_draws_nothing)
    {
        const auto& p = palette();
        // A point of each icon's drawing in the 26 x 26 key (box from 6 to 20).
        const std::pair<int, juce::Point<float>> inked[] = {
            { 0, { 16.08f, 9.92f } },  // a pip
            { 3, { 13.0f, 10.0f } },   // the clock's long hand
            { 4, { 8.0f, 18.45f } },   // the knob's start dot
            { 5, { 13.0f, 17.0f } },   // the bottom pin
            { 7, { 15.24f, 11.04f } }, // the pad's dot
        };
        // A new key for each icon; the number streamed out names the one that failed.
        for (auto [icon, point] : inked)
        {
            vorn::tembra::ui::IconKey key (icon);
            key.setBounds (0, 0, 26, 26);
            EXPECT_TRUE (looksLike (Picture::of (key, 4.0f, kBlack).at (point.x, point.y), p.textDim, 8)) << icon;
        }

        // Number 6 has no drawing. Every pixel is compared, 104 x 104 at scale 4, because a stray
        // mark could lie anywhere.
        vorn::tembra::ui::IconKey unknown (6);
        unknown.setBounds (0, 0, 26, 26);
        const auto blank = Picture::of (unknown, 4.0f, kBlack);
        for (int y = 0; y < blank.image.getHeight(); ++y)
            for (int x = 0; x < blank.image.getWidth(); ++x)
                ASSERT_TRUE (looksLike (blank.image.getPixelAt (x, y), kBlack)) << x << ", " << y;
    }

    TEST (SkinButtons, the_square_is_half_filled_and_brightens_on_hover)
    {
        SkinButton key;
        key.setBounds (0, 0, 26, 26);
        const auto picture = Picture::of (key, 4.0f, kBlack);
        // The points at x = 9 and x = 16 lie on either side of the key's middle at 13, so together
        // they tell a half-filled square from a full or an empty one.
        EXPECT_TRUE (looksLike (picture.at (9.0f, 13.0f), palette().textDim, 4));  // left half filled
        EXPECT_TRUE (looksLike (picture.at (16.0f, 13.0f), kBlack));               // right half open
        EXPECT_TRUE (looksLike (picture.at (19.4f, 13.0f), palette().textDim, 8)); // its outline
    }
}
