/*
 * Checks the pattern, pattern change and row menus without opening a window. Menus are built and
 * flattened into entries to read their texts, ids and ticks, while choices are made by passing an
 * item's id straight to the editor's handlers. The tests then compare the processor's pattern, the
 * status message and the number of undo steps, since a message may promise an undo only when a
 * step was recorded. Where a pattern must be queued instead of switched, the transport is started
 * first and one audio block is processed.
 */
#include "BoardTesting.h"

#include "model/ParamTable.h"

using vorn::test::EditorRig;
using vorn::test::find;
using vorn::test::items;
using vorn::test::lastLabel;
using vorn::test::MenuEntry;
using vorn::test::undoSteps;
using vorn::test::walk;

namespace
{
    // One trigger at a known place, both indices counted from 0, makes a pattern that can be told
    // from another with ==.
    vorn::tembra::Pattern marked (int line, int step)
    {
        vorn::tembra::Pattern p;
        p.lines[(size_t) line].steps[(size_t) step].trig = true;
        return p;
    }

    // Plays the standalone transport's slot so a chosen pattern is only queued.
    void play (EditorRig& rig)
    {
        // The block has to run after the flag is set, because the tests rely on the processor
        // already playing when they choose a pattern.
        rig.processor->prepareToPlay (44100.0, 512);
        rig.processor->standalonePlay().store (true);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        rig.processor->processBlock (buffer, midi);
    }
}

TEST (PatternMenus, thePatternMenuOfTheLiveCellAndAnother)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Slots count from 0 with sixteen to a bank: 17 is 16 + 1, the second slot of bank B, hence
    // B02, and 3 is A04.
    rig.processor->held.currentPattern = 17;

    auto live = walk (e.patternMenu (17));
    ASSERT_EQ (live.size(), 4u);
    EXPECT_TRUE (live[0].header);
    EXPECT_EQ (live[0].text, "PATTERN B02  (PLAYING)");
    EXPECT_EQ (live[1].text, "COPY IT");
    EXPECT_EQ (live[2].text, "PASTE INTO B02 (THE ONE PLAYING)");
    EXPECT_FALSE (live[2].enabled) << "nothing copied yet";
    EXPECT_EQ (live[3].text, "CLEAR B02 (THE ONE PLAYING)");
    EXPECT_TRUE (live[3].enabled);

    // Even an empty pattern counts as a copy and enables PASTE.
    rig.processor->patternClipboard = vorn::tembra::Pattern();
    auto other = walk (e.patternMenu (3));
    EXPECT_EQ (other[0].text, "PATTERN A04");
    EXPECT_EQ (other[1].text, "PLAY IT, THEN COPY");
    EXPECT_TRUE (other[2].enabled);
    // CLEAR acts on the pattern being played, so its text names B02 although the menu belongs to
    // A04.
    EXPECT_EQ (other[3].text, "CLEAR B02 (THE ONE PLAYING)");
}

TEST (PatternMenus, playItThenCopyCopiesTheChosenSlotWhileTheOldOneStillPlays)
{
    EditorRig rig (true);
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    // The live pattern and slot 5 carry different marks, so the clipboard shows which of the two
    // was copied.
    p.held.pattern = marked (0, 1);
    p.patternBank[5] = marked (6, 9);
    play (rig);
    ASSERT_TRUE (p.playing());

    const int steps = undoSteps (rig);
    // The arguments are the slot, whether its cell is the live one, and the item's id: 1 copies, 2
    // pastes, 3 clears and 0 is a dismissed menu.
    e.patternChosen (5, false, 1);
    EXPECT_EQ (p.held.currentPattern, 0) << "playing: slot 5 is only queued";
    EXPECT_EQ (p.queuedSlot(), 5);
    ASSERT_TRUE (p.patternClipboard.has_value());
    EXPECT_TRUE (*p.patternClipboard == marked (6, 9)) << "the slot the item names, not the live pattern";
    EXPECT_EQ (e.message, "PATTERN  |  A06 COPIED  |  CHOOSE ANOTHER, RIGHT-CLICK > PASTE");
    EXPECT_EQ (undoSteps (rig), steps);

    e.patternChosen (0, true, 1);
    EXPECT_TRUE (*p.patternClipboard == marked (0, 1)) << "COPY IT: the live pattern";
    EXPECT_EQ (e.message, "PATTERN  |  A01 COPIED  |  CHOOSE ANOTHER, RIGHT-CLICK > PASTE");
}

TEST (PatternMenus, pasteAndClearPromiseAnUndoOnlyWhenTheyRecordedOne)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    // This is the only cord, number 0. Of the two locks below, the one on cord 5 therefore has
    // nothing to refer to and must be dropped by the paste, and the one on cord 0 must move down
    // into the first place.
    p.addCord ({ 0, 3, 0, 5, 0.5f, false });
    auto copied = marked (2, 4);
    auto& s = copied.lines[2].steps[4];
    s.cableLocks[0] = { 5, 0.3f };
    s.cableLocks[1] = { 0, 0.7f };
    s.cableLockCount = 2;
    p.patternClipboard = copied;

    // A step is held so that the paste can be seen letting go of it.
    e.heldStepIndex = 3;
    const int steps = undoSteps (rig);
    e.patternChosen (0, true, 2);
    EXPECT_EQ (undoSteps (rig), steps + 1);
    EXPECT_EQ (lastLabel (rig), "PATTERN A01 PASTED");
    EXPECT_EQ (e.message, "PATTERN  |  PASTED  |  UNDO TAKES IT BACK");
    EXPECT_EQ (e.heldStepIndex, -1);
    const auto& pasted = p.held.pattern.lines[2].steps[4];
    ASSERT_EQ (pasted.cableLockCount, 1) << "the lock on a cord that does not exist goes";
    EXPECT_EQ (pasted.cableLocks[0].cord, 0);

    e.patternChosen (0, true, 2);
    EXPECT_EQ (undoSteps (rig), steps + 1);
    EXPECT_EQ (e.message, "PATTERN  |  PASTED") << "the same pattern again changes nothing";

    e.patternChosen (0, true, 3);
    EXPECT_EQ (lastLabel (rig), "PATTERN A01 CLEARED");
    EXPECT_EQ (e.message, "PATTERN  |  CLEARED  |  UNDO TAKES IT BACK");
    e.patternChosen (0, true, 3);
    EXPECT_EQ (e.message, "PATTERN  |  CLEARED");
    // Four choices, two steps: the first paste and the first clear each recorded one, their
    // repeats none.
    EXPECT_EQ (undoSteps (rig), steps + 2);

    e.patternChosen (0, true, 0);
    EXPECT_EQ (undoSteps (rig), steps + 2) << "a dismissed menu does nothing";
}

TEST (PatternMenus, thePatternChangeMenuIsItsOwnNamedStep)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto entries = walk (e.changeMenu());
    const auto& choices = vorn::tembra::getParamSpec (vorn::tembra::kPatChange).choices;
    ASSERT_EQ ((int) entries.size(), 1 + choices.size());
    EXPECT_EQ (entries[0].text, "PATTERN CHANGE  (when the next pattern comes in)");
    const int current = (int) rig.plain (vorn::tembra::kPatChange);
    for (int i = 0; i < choices.size(); ++i)
    {
        EXPECT_EQ (entries[(size_t) i + 1].id, i + 1);
        EXPECT_EQ (entries[(size_t) i + 1].text, choices[i]);
        EXPECT_EQ (entries[(size_t) i + 1].ticked, i == current);
    }

    // A knob move not yet in the history must not join the menu's step.
    auto* swing = rig.processor->params[401];
    // This change reaches the parameter as a host gesture, outside the menu. If the menu's step
    // took it in, the undo further down would also reset the swing.
    swing->beginChangeGesture();
    swing->setValueNotifyingHost (0.9f);
    swing->endChangeGesture();

    const int steps = undoSteps (rig);
    // Picks a choice that is sure to differ from the current one: 3 if 2 is set, otherwise 2. Item
    // ids are the choice plus one, which keeps 0 free for a dismissed menu.
    const int other = current == 2 ? 3 : 2;
    e.changeChosen (other + 1);
    EXPECT_EQ ((int) rig.plain (vorn::tembra::kPatChange), other);
    EXPECT_EQ (lastLabel (rig), "PATTERN CHANGE  " + choices[other]);
    rig.processor->undoManager.undo();
    EXPECT_EQ ((int) rig.plain (vorn::tembra::kPatChange), current);
    EXPECT_NEAR (swing->getValue(), 0.9f, 1.0e-4f) << "the undo takes back the choice alone";

    const int now = undoSteps (rig);
    e.changeChosen (current + 1);
    EXPECT_EQ (undoSteps (rig), now) << "the choice already set records nothing";
    EXPECT_GE (now, steps);
}

TEST (PatternMenus, theRowMenu)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& seq = rig.processor->held.pattern.lines[1];
    // Speed is an index into the list of speeds, not a factor: 5 is 3/2x, and its menu id is 300 +
    // 5.
    seq.speed = 5;

    auto entries = walk (e.rowMenu (1));
    EXPECT_EQ (entries[0].text, "LINE 2  |  16 STEPS AT 3/2x");
    const std::pair<int, const char*> plain[] = { { 1, "COPY THE ROW" }, { 2, "PASTE THE ROW" }, { 3, "CLEAR THE ROW" }, { 4, "DOUBLE  (the steps again, twice as long)" }, { 5, "SHIFT LEFT" }, { 6, "SHIFT RIGHT" }, { 7, "REVERSE" }, { 8, "RANDOM STEPS" } };
    for (auto [id, text] : plain)
    {
        const auto* item = find (entries, id);
        ASSERT_NE (item, nullptr) << id;
        EXPECT_EQ (item->text, text);
        EXPECT_EQ (item->enabled, id != 2) << id << ": PASTE waits for a copy";
    }

    juce::StringArray subs;
    for (const auto& entry : entries)
        if (! entry.sub.empty())
            subs.add (entry.text);
    EXPECT_EQ (subs.joinIntoString ("|"), "EUCLID  (hits spread evenly)|LENGTH|SPEED");
    // Index 9 follows the header and the eight plain items. Euclid ids are 100 plus the number of
    // hits, so 101 is 1 IN 16.
    const auto euclid = items (entries[9].sub);
    ASSERT_EQ (euclid.size(), 16u);
    EXPECT_EQ (euclid.front().id, 101);
    EXPECT_EQ (euclid.front().text, "1 IN 16");
    EXPECT_EQ (euclid.back().text, "16 IN 16");

    std::vector<MenuEntry> lengths, speeds;
    for (const auto& entry : entries)
        if (entry.text == "LENGTH")
            lengths = entry.sub;
        else if (entry.text == "SPEED")
            speeds = entry.sub;
    // Length ids are 200 plus the number of steps. Index 15 is 16 steps and the next entry is
    // already 20 (id 220), so the lengths between are not offered. Twelve entries lead from there
    // to 64.
    ASSERT_EQ (lengths.size(), 28u);
    EXPECT_EQ (lengths[15].text, "16 STEPS");
    EXPECT_TRUE (lengths[15].ticked);
    EXPECT_EQ (lengths[16].id, 220);
    EXPECT_EQ (lengths.back().text, "64 STEPS");
    ASSERT_EQ (speeds.size(), 7u);
    EXPECT_EQ (speeds[0].id, 300);
    EXPECT_EQ (speeds[6].text, "2x");
    EXPECT_TRUE (speeds[5].ticked);

    // Twice 33 is 66, more than the 64 steps a line can have, so DOUBLE is disabled. The length is
    // also missing from the list, so no entry may be ticked.
    seq.length = 33;
    entries = walk (e.rowMenu (1));
    EXPECT_FALSE (find (entries, 4)->enabled) << "33 steps cannot double";
    bool anyTicked = false;
    for (const auto& entry : entries)
        if (entry.text == "LENGTH")
            for (const auto& l : entry.sub)
                anyTicked = anyTicked || l.ticked;
    EXPECT_FALSE (anyTicked) << "33 is not on the list";
}

TEST (PatternMenus, everyRowHandlerNamesItsStepAndPromisesAnUndoOnlyWhenRecorded)
{
    struct Case
    {
        int id;
        const char* label;
    };
    // The larger ids carry their value: 103 is 3 hits, 224 is 24 steps and 306 is the speed at
    // index 6, 2x.
    const Case cases[] = {
        { 4, "LINE 3 DOUBLED" },
        { 5, "LINE 3 SHIFTED LEFT" },
        { 6, "LINE 3 SHIFTED RIGHT" },
        { 7, "LINE 3 REVERSED" },
        { 8, "LINE 3 RANDOM" },
        { 103, "LINE 3 EUCLID 3" },
        { 224, "LINE 3 LENGTH 24" },
        { 306, "LINE 3 SPEED 2x" },
        { 3, "LINE 3 CLEARED" },
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& e = *rig.editor;
        auto& seq = rig.processor->held.pattern.lines[2];
        // The marks make the steps differ from each other. On a row of equal steps a shift or a
        // reverse would change nothing and record no undo step.
        seq.steps[0].trig = true;
        seq.steps[1].velocity = 0.3f;
        seq.steps[3].lockTrig = true;
        e.heldStepIndex = 2;
        const int steps = undoSteps (rig);
        e.rowChosen (2, c.id);
        EXPECT_EQ (undoSteps (rig), steps + 1) << c.label;
        EXPECT_EQ (lastLabel (rig), c.label);
        EXPECT_EQ (e.message, "LINE 3  |  UNDO TAKES IT BACK") << c.label;
        if (c.id == 3)
        {
            EXPECT_EQ (e.heldStepIndex, -1);
        }
    }

    EditorRig rig;
    auto& e = *rig.editor;
    // Each id below must leave this row as it is: 40 steps cannot double, equal steps shift and
    // reverse into themselves, 240 and 304 are the length and speed already set, and CLEAR finds
    // no steps to empty and leaves the length alone.
    rig.processor->held.pattern.lines[2].length = 40;
    const int steps = undoSteps (rig);
    for (int id : { 4, 5, 6, 7, 240, 304, 3 })
    {
        // Emptied each time, so that a message left by the previous id cannot pass for this one's.
        e.message.clear();
        e.rowChosen (2, id);
        EXPECT_EQ (e.message, "LINE 3") << id << ": nothing changes, so no undo is promised";
    }
    // Neither the dismissed menu's 0 nor 9, an id without an item, may record anything.
    e.rowChosen (2, 0);
    e.rowChosen (2, 9);
    EXPECT_EQ (undoSteps (rig), steps);
}

TEST (PatternMenus, aRowPasteIsOneStepAndKeepsOnlyTheCableLocksIntoTheLine)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    p.addCord ({ 0, 3, 1, 5, 0.5f, false }); // 0: into line 2
    p.addCord ({ 0, 3, 4, 5, 0.5f, false }); // 1: into line 5
    auto& from = p.held.pattern.lines[1];
    from.length = 12;
    from.speed = 2;
    from.steps[3].trig = true;
    from.steps[3].cableLocks[0] = { 0, 0.2f };
    from.steps[3].cableLocks[1] = { 1, 0.4f };
    from.steps[3].cableLocks[2] = { 7, 0.6f };
    from.steps[3].cableLockCount = 3;

    e.rowChosen (1, 1);
    EXPECT_EQ (e.message, "ROW  |  LINE 2 COPIED");
    ASSERT_TRUE (e.rowClipboard.has_value());
    EXPECT_TRUE (find (walk (e.rowMenu (4)), 2)->enabled);

    const int steps = undoSteps (rig);
    e.rowChosen (4, 2);
    EXPECT_EQ (undoSteps (rig), steps + 1) << "steps, length and speed together";
    EXPECT_EQ (lastLabel (rig), "LINE 5 ROW PASTED");
    EXPECT_EQ (e.message, "LINE 5  |  UNDO TAKES IT BACK");
    const auto& to = p.held.pattern.lines[4];
    EXPECT_EQ (to.length, 12);
    EXPECT_EQ (to.speed, 2);
    EXPECT_TRUE (to.steps[3].trig);
    ASSERT_EQ (to.steps[3].cableLockCount, 1) << "only the cord into line 5 stays";
    // The kept lock moves from the second place to the first with its amount, and the place after
    // it is marked unused with -1.
    EXPECT_EQ (to.steps[3].cableLocks[0].cord, 1);
    EXPECT_FLOAT_EQ (to.steps[3].cableLocks[0].amount, 0.4f);
    EXPECT_EQ (to.steps[3].cableLocks[1].cord, -1);

    p.undoManager.undo();
    EXPECT_EQ (p.held.pattern.lines[4].length, 16) << "one undo takes all of it back";
    EXPECT_EQ (p.held.pattern.lines[4].speed, 4);
    EXPECT_FALSE (p.held.pattern.lines[4].steps[3].trig);

    // The redo brings the pasted row back, so the next paste meets a row identical to the
    // clipboard.
    p.undoManager.redo();
    const int now = undoSteps (rig);
    e.rowChosen (4, 2);
    EXPECT_EQ (undoSteps (rig), now) << "onto an identical row: nothing";
    EXPECT_EQ (e.message, "LINE 5");
}

TEST (PatternMenus, aQueuedPatternIsNextUntilItsSwitchAndTheHeldStepGoesAtOnce)
{
    EditorRig rig (true);
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    rig.setPlain (vorn::tembra::kPatChange, 0.0f); // AT THE END
    play (rig);
    e.heldStepIndex = 4;
    // Calls the grid's own callback, as a choice in the grid would. Slot 21 then waits as the next
    // pattern while 0 stays current.
    e.sequenceGrid.onChoosePattern (21);
    EXPECT_EQ (e.sequenceGrid.getNextPattern(), 21);
    EXPECT_EQ (e.sequenceGrid.getCurrentPattern(), 0);
    EXPECT_EQ (e.heldStepIndex, -1) << "let go although the pattern is only queued";

    rig.setPlain (vorn::tembra::kPatChange, 4.0f); // AT ONCE
    e.sequenceGrid.onChoosePattern (22);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The switch is made while audio is processed, so a block must run before the grid can report
    // that no pattern is waiting, which is -1.
    p.processBlock (buffer, midi);
    EXPECT_EQ (e.sequenceGrid.getNextPattern(), -1) << "the switch has happened";
}
