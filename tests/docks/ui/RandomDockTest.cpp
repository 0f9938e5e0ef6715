/*
 * Exercises a dock of chips to tick, an amount slider from 0 to 100 and a choice of where, with
 * its callbacks recorded by the Dock fixture. A roll hands the ticked chips and the amount as a
 * fraction to onRoll; slider changes come out as a start, live values and an end. The state text
 * joins amount, ticked chips and where with bars, and reading it clamps or drops what does not
 * fit. The other tests pin the layout sums, the keys and the words shown.
 */
#include "docks/ui/RandomDock.h"

#include <gtest/gtest.h>

#include <vector>

using vorn::tembra::ui::RandomDock;

namespace
{
    const juce::StringArray randomChips { "TIMBRE", "BOCINA", "COLGAR", "LLAMADA", "ESPERA", "LINE", "STEPS", "LOCKS", "CORDS", "FX", "VAIVEN" };

    RandomDock::Words words (bool amount = true)
    {
        RandomDock::Words w;
        w.title = "RANDOM";
        w.action = "ROLL";
        w.close = "CLOSE";
        w.hint = "TICK WHAT CHANGES, THEN ROLL";
        w.showAmount = amount;
        return vorn::tembra::ui::withWhere (w);
    }

    struct Dock
    {
        // The sets in the middle become the quick keys, and TIMBRE and BOCINA are the chips ticked
        // at the start.
        explicit Dock (juce::StringArray const& chips = randomChips, bool amount = true)
            : dock (vorn::tembra::ui::chipsNamed (chips), { { "THE SEQUENCE", { "STEPS", "LOCKS" } }, { "EVERYTHING", chips } },
                    { "TIMBRE", "BOCINA" }, words (amount))
        {
            dock.setSize (720, 206);
            // Chip names are joined with blanks to make one comparable text; the amount arrives as
            // 0 to 1, not as the slider's 0 to 100.
            dock.onRoll = [this] (juce::StringArray const& names, float amount)
            { rolls.push_back ({ names.joinIntoString (" "), amount }); };
            dock.onAmountStart = [this]
            { calls.add ("start"); };
            dock.onAmountLive = [this] (float a)
            { calls.add ("live " + juce::String (a, 2)); };
            dock.onAmountEnd = [this] (float a)
            { calls.add ("end " + juce::String (a, 2)); };
            dock.onClose = [this]
            { ++closes; };
        }

        RandomDock dock;
        std::vector<std::pair<juce::String, float>> rolls;
        juce::StringArray calls;
        int closes = 0;
    };

    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, int clicks = 1)
    {
        // One time and one place serve for both the press and the event, so the click has no
        // length and no movement.
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, clicks, false };
    }
}

TEST (RandomDock, theStateTextRoundTripsAndDamagedTextsReadByTheRules)
{
    {
        Dock d;
        EXPECT_EQ (d.dock.getState(), "60|TIMBRE BOCINA|0");
        Dock other;
        d.dock.whereKeys[1]->onClick();
        // Picking replaces the ticks instead of adding to them: TIMBRE and BOCINA are gone from
        // the state below.
        d.dock.pick ({ "LOCKS", "VAIVEN" });
        d.dock.amountSlider.setValue (37, juce::dontSendNotification);
        other.dock.setState (d.dock.getState());
        EXPECT_EQ (other.dock.getState(), "37|LOCKS VAIVEN|1");
        EXPECT_TRUE (other.dock.whereKeys[1]->getToggleState() && ! other.dock.whereKeys[0]->getToggleState());
        EXPECT_TRUE (other.calls.isEmpty()) << "setState moves the slider without a callback";
    }

    // Each text goes to a fresh dock, so an ignored one shows the defaults. In 150|TIMBRE NOPE|7
    // the amount stops at 100, NOPE is no chip and is dropped, and where stops at 1.
    struct Case
    {
        const char* text;
        const char* state;
        bool actionEnabled;
    } cases[] = {
        { "", "60|TIMBRE BOCINA|0", true }, // no "|": ignored
        { "LOCKS 30", "60|TIMBRE BOCINA|0", true },
        { "150|TIMBRE NOPE|7", "100|TIMBRE|1", true }, // clamps; unknown chips dropped
        { "40|", "40||0", false },
        { "abc|LOCKS|x", "0|LOCKS|0", true }, // no number: 0
        { "-5|CORDS STEPS|1", "0|STEPS CORDS|1", true },
        { "  77xyz|FX  timbre|-3", "77|FX|0", true }, // names are exact
        { "99999999999999999999999|FX|99999999999999999999", "100|FX|1", true },
        { "20|LINE", "20|LINE|0", true }, // no where part: 0
    };
    for (const auto& c : cases)
    {
        Dock d;
        d.dock.setState (c.text);
        EXPECT_EQ (d.dock.getState(), c.state) << c.text;
        // The action is enabled exactly when at least one chip is ticked, so 40| turns it off.
        EXPECT_EQ (d.dock.actionKey.isEnabled(), c.actionEnabled) << c.text;
    }
}

TEST (RandomDock, rollPassesTheTickedChipsInChipOrderAndNeverAnEmptyList)
{
    Dock d;
    d.dock.pick ({ "FX", "TIMBRE", "STEPS" });
    d.dock.amountSlider.setValue (45, juce::dontSendNotification);
    d.dock.actionKey.onClick();
    // Return takes the same way as the action key, hence two equal rolls.
    EXPECT_TRUE (d.dock.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_EQ (d.rolls.size(), 2u);
    // The order is that of the chips in the dock, not the order in which they were picked.
    EXPECT_EQ (d.rolls[0].first, "TIMBRE STEPS FX");
    EXPECT_FLOAT_EQ (d.rolls[0].second, 0.45f);

    // Clicking the last ticked chips off disables the action; Return then rolls nothing.
    d.dock.pick ({ "FX" });
    // Index 9 is FX in randomChips; a chip inserted before it there would shift this.
    auto& fx = *d.dock.chipKeys[9];
    // Calling onClick directly does not flip the button as a real click would, so the toggle is
    // set by hand first.
    fx.setToggleState (false, juce::dontSendNotification);
    fx.onClick();
    EXPECT_FALSE (d.dock.actionKey.isEnabled());
    d.dock.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (d.rolls.size(), 2u);
    fx.setToggleState (true, juce::dontSendNotification);
    fx.onClick();
    EXPECT_TRUE (d.dock.actionKey.isEnabled());

    // The quick keys tick their sets; their tips name them, or "everything".
    d.dock.quickKeys[0].first->onClick();
    // The set replaces FX, which was the only chip ticked before.
    EXPECT_EQ (d.dock.ticked().joinIntoString (" "), "STEPS LOCKS");
    EXPECT_EQ (d.dock.quickKeys[0].first->getTooltip(), "Tick STEPS, LOCKS");
    EXPECT_EQ (d.dock.quickKeys[1].first->getTooltip(), "Tick everything");

    // Without the amount shown (RESET) a roll still passes the slider's value.
    Dock reset (randomChips, false);
    reset.dock.roll();
    EXPECT_FALSE (reset.dock.amountSlider.isVisible());
    ASSERT_EQ (reset.rolls.size(), 1u);
    // The slider is hidden but still holds its starting 60, which is passed as 0.6.
    EXPECT_FLOAT_EQ (reset.rolls[0].second, 0.6f);
}

TEST (RandomDock, theChipsFallIntoColumnsOfSeventyEightAtMostEightyWide)
{
    // With 16 at each side and gaps of 6, columns are (width - 32 + 6) / 78, held between 1 and
    // the number of chips. Width 400 gives 374 / 78 = 4 columns, and (368 - 18) / 4 = 87 for each
    // chip, rounded down.
    struct Case
    {
        int chips, width, columns, chipWidth;
    } cases[] = {
        { 11, 720, 8, 80 }, // (688 + 6) / 78 = 8, (688 - 42) / 8
        { 3, 720, 3, 225 }, // never more columns than chips
        { 12, 400, 4, 87 },
        { 5, 100, 1, 68 }, // at least one
    };
    for (const auto& c : cases)
    {
        juce::StringArray names;
        // The index is added to the name because twelve chips wrap round the eleven words, and
        // TIMBRE would come twice.
        for (int i = 0; i < c.chips; ++i)
            names.add (randomChips[i % randomChips.size()] + juce::String (i));
        Dock d (names);
        d.dock.setSize (c.width, 300);
        const auto& first = *d.dock.chipKeys.front();
        EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (16, 38, c.chipWidth, 24)) << c.chips << " chips at " << c.width;
        // The last chip proves the wrapping: with 11 chips in 8 columns it is number 10, in row 1
        // and column 2, so x is 16 + 86 * 2 = 188 and y is 68.
        const int last = c.chips - 1;
        EXPECT_EQ (d.dock.chipKeys[(size_t) last]->getY(), 38 + 30 * (last / c.columns)) << c.chips << " chips at " << c.width;
        EXPECT_EQ (d.dock.chipKeys[(size_t) last]->getX(), 16 + (c.chipWidth + 6) * (last % c.columns)) << c.chips << " chips at " << c.width;
    }
}

TEST (RandomDock, anAmountChangeOutsideADragIsOneGestureAndADoubleClickPutsBackSixty)
{
    Dock d;
    // No drag is going on, so the dock has to supply the start and the end around the live value
    // itself.
    d.dock.amountSlider.setValue (30, juce::sendNotificationSync);
    EXPECT_EQ (d.calls.joinIntoString (", "), "start, live 0.30, end 0.30");

    d.calls.clear();
    d.dock.amountSlider.mouseDoubleClick (mouseAt (d.dock.amountSlider, { 10, 10 }, 2));
    EXPECT_EQ (d.dock.amountSlider.getValue(), 60.0);
    // A single start and end: the double click must not be wrapped in a second gesture.
    EXPECT_EQ (d.calls.joinIntoString (", "), "start, live 0.60, end 0.60");
    EXPECT_FALSE (d.dock.dragging);
}

TEST (RandomDock, escapeClosesAndReturnRollsOnlyWithoutModifiers)
{
    Dock d;
    const auto shift = juce::ModifierKeys::shiftModifier;
    // False leaves the key unused, so JUCE can offer it to the parent components.
    EXPECT_FALSE (d.dock.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, shift, 0)));
    EXPECT_FALSE (d.dock.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (d.dock.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (d.closes, 0);
    EXPECT_TRUE (d.rolls.empty());
    EXPECT_TRUE (d.dock.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (d.closes, 1);
}

TEST (RandomDock, theOriginalKeyFollowsSetOriginalAndLaysOutOnlyOnAChange)
{
    Dock d;
    EXPECT_FALSE (d.dock.originalKey.isVisible());
    d.dock.setOriginal (true, true);
    EXPECT_TRUE (d.dock.originalKey.isVisible() && d.dock.originalKey.getToggleState());
    EXPECT_EQ (d.dock.originalKey.getButtonText(), "BACK TO RANDOM");
    EXPECT_EQ (d.dock.originalKey.getWidth(), 128);
    // Empty bounds serve as a marker: a new layout would give the key its width back.
    d.dock.originalKey.setBounds ({});
    d.dock.setOriginal (true, true);
    EXPECT_EQ (d.dock.originalKey.getWidth(), 0) << "the same state again lays nothing out";
    d.dock.setOriginal (true, false);
    EXPECT_EQ (d.dock.originalKey.getButtonText(), "ORIGINAL");
    // Counted from the right: margin 16, a key of 88, a gap, a key of 76, a gap, then this key of
    // 92. That puts its left edge at 436 and its top at 170.
    EXPECT_EQ (d.dock.originalKey.getBounds(), juce::Rectangle<int> (720 - 16 - 88 - 6 - 76 - 6 - 92, 206 - 36, 92, 24));
}

TEST (RandomDock, theAmountWordAndTheChipTips)
{
    // The lower bound belongs to the louder word: 0.25 is already MILD while 0.2499 is still
    // SUBTLE.
    const std::pair<float, const char*> words[] = { { 0.0f, "SUBTLE" }, { 0.2499f, "SUBTLE" }, { 0.25f, "MILD" }, { 0.5f, "BOLD" }, { 0.8f, "WILD" }, { 1.0f, "WILD" } };
    for (const auto& [amount, word] : words)
        EXPECT_EQ (RandomDock::amountWord (amount), word) << amount;

    EXPECT_EQ (vorn::tembra::ui::partTip ("LINE"), "LINE: pan and glide (RESET: level and sends too)");
    EXPECT_TRUE (vorn::tembra::ui::partTip ("FX").contains ("RESET: levels")) << "RESET puts the FX levels back, RANDOM leaves them";
    EXPECT_EQ (vorn::tembra::ui::partTip ("SHORES"), juce::String::fromUTF8 ("SHORES: VAIV\xc3\x89N's shores B .. H empty (A is always the knobs)"));
    // Names are matched with their case, and an unknown one gives an empty tip.
    EXPECT_EQ (vorn::tembra::ui::partTip ("timbre"), "");
}
