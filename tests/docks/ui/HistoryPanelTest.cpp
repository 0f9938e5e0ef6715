/*
 * Drives a history list against a real juce::UndoManager whose steps add one to a counter, so the
 * counter tells how many steps are done. The panel reads the history when it is built and again on
 * reload; its rows run from the furthest redo down through NOW to OPENED, the state before the
 * first step. Going to a row undoes or redoes as many steps as lie between and returns the notice
 * text, which is empty when nothing moved.
 */
#include "docks/ui/HistoryPanel.h"

#include <gtest/gtest.h>

#include <vector>

using vorn::tembra::ui::HistoryPanel;
using Kind = HistoryPanel::Kind;

namespace
{
    // An undoable step that counts where the history stands.
    struct Counted : juce::UndoableAction
    {
        // Holds a reference, so the counter must live as long as steps are performed or undone.
        explicit Counted (int& v) : value (v) {}
        // The comma counts first and then reports success; a false here would make the UndoManager
        // drop the step.
        bool perform() override { return ++value, true; }
        bool undo() override { return --value, true; }
        int getSizeInUnits() override { return 1; }
        int& value;
    };

    // An undo history of named steps, as the program makes them.
    struct History
    {
        // 60000 units at one unit a step leaves these tests far below the limit, so no step is
        // trimmed; 50 is the number of transactions kept at least.
        juce::UndoManager undo { 60000, 50 };
        int value = 0;

        juce::String edit (juce::String const& name)
        {
            // Without a new transaction the action would join the previous one, and two edits
            // would share one row.
            undo.beginNewTransaction (name);
            undo.perform (new Counted (value));
            return name;
        }
    };

    juce::MouseEvent click (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        // One left click without a drag. The position can stay at zero because the row is passed
        // to the panel separately.
        return { juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, {}, now, 1, false };
    }

    struct Row
    {
        Kind kind;
        const char* text;
    };

    void expectRows (HistoryPanel& panel, std::vector<Row> const& rows)
    {
        // Stops this helper on a wrong count, before the loop could index past either list.
        ASSERT_EQ (panel.getNumRows(), (int) rows.size());
        for (int r = 0; r < (int) rows.size(); ++r)
        {
            EXPECT_EQ (panel.kindOf (r), rows[(size_t) r].kind) << "row " << r;
            EXPECT_EQ (panel.textOf (r), rows[(size_t) r].text) << "row " << r;
        }
    }
}

TEST (HistoryPanel, theRowsAreWhatCanBeRedoneThenNowThenWhatCanBeUndoneThenOpened)
{
    History h;
    {
        HistoryPanel panel (h.undo);
        expectRows (panel, { { Kind::now, "NOW   OPENED" } });
        EXPECT_EQ (panel.timeOf (0), "");
        EXPECT_EQ (panel.goTo (0), "") << "a click on OPENED as NOW does nothing";
    }

    h.edit (HistoryPanel::name ("one"));
    h.edit (HistoryPanel::name ("TWO"));
    h.edit (HistoryPanel::name ("THREE  STEPS"));
    // Leaves THREE  STEPS as the one redo, so NOW moves down to row 1.
    h.undo.undo();
    HistoryPanel panel (h.undo);
    expectRows (panel, { { Kind::future, "THREE  STEPS" }, { Kind::now, "NOW   TWO" }, { Kind::past, "ONE" }, { Kind::past, "OPENED" } });
}

TEST (HistoryPanel, aRowShowsItsLabelUpperCasedAndItsStampAsTheLocalTime)
{
    History h;
    const juce::String sep = juce::String::charToString (HistoryPanel::separator);
    const juce::int64 stamp = 1700000000123;
    // A time is shown for a positive stamp; a missing, unreadable, zero or negative one leaves it
    // blank.
    struct Case
    {
        juce::String name, text, time;
    } cases[] = {
        { "line 2" + sep + juce::String (stamp), "LINE 2", juce::Time (stamp).formatted ("%H:%M:%S") },
        { "", "CHANGE", "" },                     // an unnamed transaction
        { "A" + sep + "B" + sep + "5", "A", "" }, // the stamp piece starts with B
        { "GONE" + sep + "0", "GONE", "" },
        { "NEGATIVE" + sep + "-5", "NEGATIVE", "" },
    };
    for (const auto& c : cases)
    {
        // The edits pile up in one history, but a new panel is built each time, so the newest name
        // is in row 0 as NOW.
        h.edit (c.name);
        HistoryPanel panel (h.undo);
        EXPECT_EQ (panel.textOf (0), "NOW   " + c.text) << c.name;
        EXPECT_EQ (panel.timeOf (0), c.time) << c.name;
        EXPECT_EQ (panel.timeOf (panel.getNumRows() - 1), "") << "OPENED has no time";
    }
}

TEST (HistoryPanel, aClickUndoesOrRedoesExactlyToTheRowClicked)
{
    // With C and B undone the rows are C, B, NOW A, OPENED: row 0 is two redos away and brings the
    // counter to 3. With only C undone, row 3 is OPENED, two undos below B.
    struct Case
    {
        int undoneFirst, row;
        const char* notice;
        int valueAfter;
    } cases[] = {
        { 1, 0, "REDO  |  FORWARD 1 STEP", 3 },  // the step on top
        { 2, 0, "REDO  |  FORWARD 2 STEPS", 3 }, // the furthest redo
        { 1, 1, "", 2 },                         // NOW
        { 1, 3, "UNDO  |  BACK 2 STEPS", 0 },    // OPENED
        { 0, 1, "UNDO  |  BACK 1 STEP", 2 },
    };
    for (const auto& c : cases)
    {
        History h;
        for (auto label : { "A", "B", "C" })
            h.edit (HistoryPanel::name (label));
        for (int i = 0; i < c.undoneFirst; ++i)
            h.undo.undo();
        HistoryPanel panel (h.undo);
        juce::String told;
        panel.onNotice = [&told] (juce::String const& text)
        { told = text; };
        panel.listBoxItemClicked (c.row, click (panel));
        EXPECT_EQ (told, c.notice) << "undone " << c.undoneFirst << ", row " << c.row;
        EXPECT_EQ (h.value, c.valueAfter) << "undone " << c.undoneFirst << ", row " << c.row;
        // The undone rows come first, so NOW sits at the index equal to their number.
        EXPECT_EQ (panel.kindOf (panel.undone.size()), Kind::now);
    }
}

TEST (HistoryPanel, anEditArrivingBeforeTheClickCannotSendItToAnotherStep)
{
    // Read with A, B, C done; D arrives before the click on B (row 1): B is now two steps
    // back, and the click goes there.
    History h;
    for (auto label : { "A", "B", "C" })
        h.edit (HistoryPanel::name (label));
    // Descriptions run newest first, so index 1 is B's full name, stamp included. It is compared
    // with the next step to undo after the click.
    const auto b = h.undo.getUndoDescriptions()[1];
    HistoryPanel panel (h.undo);
    h.edit (HistoryPanel::name ("D"));
    EXPECT_EQ (panel.goTo (1), "UNDO  |  BACK 2 STEPS");
    EXPECT_EQ (h.undo.getUndoDescription(), b);

    // Read with C and B undone; D arrives and drops them: a click on C finds no such step
    // and does nothing.
    History g;
    for (auto label : { "A", "B", "C" })
        g.edit (HistoryPanel::name (label));
    g.undo.undo();
    g.undo.undo();
    HistoryPanel later (g.undo);
    g.edit (HistoryPanel::name ("D"));
    EXPECT_EQ (later.goTo (0), "");
    // A and D are done, which makes 2; a redo or undo by mistake would have changed it.
    EXPECT_EQ (g.value, 2);
    EXPECT_FALSE (g.undo.canRedo());
}

TEST (HistoryPanel, theRowsAreNotCappedAtTheFiftyStepsTheUndoManagerKeepsAtLeast)
{
    History h;
    for (int i = 0; i < 60; ++i)
        h.edit (HistoryPanel::name ("EDIT " + juce::String (i)));
    HistoryPanel panel (h.undo);
    // 60 edits and OPENED make 61 rows, so the oldest edit is row 59 and OPENED row 60.
    EXPECT_EQ (panel.getNumRows(), 61);
    EXPECT_EQ (panel.textOf (59), "EDIT 0");
    EXPECT_EQ (panel.goTo (60), "UNDO  |  BACK 60 STEPS");
    EXPECT_EQ (h.value, 0);
}

TEST (HistoryPanel, theTimerReloadsOnlyWhatChanged)
{
    History h;
    HistoryPanel panel (h.undo);
    // The constructor has already read the history, so the first reload finds nothing new.
    EXPECT_FALSE (panel.reload());
    h.edit (HistoryPanel::name ("A"));
    h.edit (HistoryPanel::name ("A")); // two steps of one label are two rows
    EXPECT_TRUE (panel.reload());
    EXPECT_EQ (panel.getNumRows(), 3);
    EXPECT_FALSE (panel.reload());
}

TEST (HistoryPanel, escapeAloneAsksToClose)
{
    History h;
    HistoryPanel panel (h.undo);
    int closes = 0;
    panel.onClose = [&closes]
    { ++closes; };
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    panel.closeKey.onClick();
    // One close from plain Escape and one from the key; Shift+Escape and Return added none.
    EXPECT_EQ (closes, 2);
    EXPECT_EQ (panel.closeKey.getTooltip(), "Close HISTORY (ESC)");
}
