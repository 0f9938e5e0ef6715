/*
 * Drives the editor's cord handling without a mouse, by calling the handlers that drops, menus,
 * clicks and drags lead to, and checks the board, the message line and the undo history after
 * each. A drop goes through connectOffer, which builds a menu or a refusal, and then
 * connectChosen, which turns the chosen id into a cord. Clicks and drags change either the cord
 * itself or, with CABLE lit and a step held, a cable lock on that step. Drags must be framed by
 * onBeginStroke and onCordAmountDone, which make them one undo step. The tests share the rule that
 * a refused or repeated choice leaves both the data and the undo count alone.
 */
#include "BoardTesting.h"

using vorn::test::EditorRig;
using vorn::test::find;
using vorn::test::items;
using vorn::test::lastLabel;
using vorn::test::undoSteps;
using vorn::test::walk;

namespace
{

    // Adds a cord directly in the processor, past the editor's menus and their default amounts.
    // The result is negative when the cord was not taken, which matters to callers that fill the
    // board.
    int plug (EditorRig& rig, int fromLine, int source, int toLine, int dest, float amount)
    {
        return rig.processor->addCord ({ fromLine, source, toLine, dest, amount, false });
    }

    // Gives a reference into the held pattern, not a copy, so it shows later edits and a test can
    // write through it. After such a write the caller has to call publishHeld itself.
    vorn::tembra::Step& stepOf (EditorRig& rig, int line, int step)
    {
        return rig.processor->held.pattern.lines[(size_t) line].steps[(size_t) step];
    }
}

TEST (CordPatching, dropsOnEscuchaDirectorioCruceOrAFullBoardAreRefused)
{
    EditorRig rig;
    auto& e = *rig.editor;
    struct Case
    {
        int element;
        const char* text;
    };
    for (const auto& c : { Case { 258, "NOTHING PLUGS INTO ESCUCHA  |  IT HEARS THE SIDE CHAIN: SEND AUDIO TO TEMBRA'S SIDE CHAIN INPUT IN YOUR DAW" },
                           Case { 259, "NOTHING PLUGS INTO DIRECTORIO  |  IT IS THE SCALE: A CORD INTO A LINE'S PITCH LANDS ON IT" },
                           Case { 260, "NOTHING PLUGS INTO CRUCE  |  IT MOVES THE CORDS: CLICK IT, TURN IT ON, THEN ITS KNOBS ON THE DESK" } })
    {
        e.showConnectMenu (0, 0, -1, c.element, { 10, 10 });
        EXPECT_EQ (e.message, c.text);
        // The refusal must also leave the menu empty, so that there is nothing to choose by
        // mistake.
        EXPECT_EQ (e.connectOffer (0, 0, -1, c.element).menu.getNumItems(), 0);
    }

    // The pair of lines i / 8 and i % 8 differs for each i, so no cord repeats another and all 32
    // count. For i = 13 the cord runs from line index 1, source 1, to line index 5, destination 6.
    for (int i = 0; i < 32; ++i)
        ASSERT_GE (plug (rig, i / 8, i % 4, i % 8, 5 + i / 8, 0.4f), 0) << i;
    const int before = undoSteps (rig);
    e.showConnectMenu (0, 0, 1, 1, { 10, 10 });
    EXPECT_EQ (e.message, "CORDS  |  THE BOARD HOLDS 32 CORDS  |  RIGHT-CLICK ONE TO PULL IT OUT");
    EXPECT_EQ (e.connectOffer (0, 0, 1, 256).refusal, e.message);
    // A choice can still arrive for a menu opened before the board filled up. It must add no cord
    // and record no undo step.
    e.connectChosen (0, { { 1, 19, "" } }, 1);
    EXPECT_EQ (rig.processor->held.cords.count, 32);
    EXPECT_EQ (undoSteps (rig), before);

    rig.processor->removeCord (0);
    EXPECT_TRUE (e.connectOffer (0, 0, 1, 1).refusal.isEmpty()) << "one cord out, the next drop opens the menu";
}

TEST (CordPatching, escuchasJackOffersItsFourSourcesAsSubmenus)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto offer = e.connectOffer (0, 6, 2, 0);
    EXPECT_EQ (offer.sourceLine, 0);
    // One jack stands for four sources here, so the offer lists them and the source is settled by
    // the item chosen, not by the drop.
    EXPECT_EQ (offer.sources, std::vector<int> ({ 6, 7, 8, 9 }));
    const auto menu = walk (offer.menu);
    ASSERT_EQ (menu.size(), 5u);
    EXPECT_EQ (menu[0].text, "ESCUCHA  >  LINE 3 TIMBRE");
    const char* const names[] = { "ENVELOPE", "HIT", "PITCH", "AUDIO IN" };
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ (menu[(size_t) s + 1].text, names[s]);
        ASSERT_EQ (menu[(size_t) s + 1].sub.size(), 4u);
        // An item id packs source and input as source * 64 + input index + 1. For HIT, source 7,
        // the first input gives 7 * 64 + 1 = 449. The + 1 keeps 0 free for a menu closed without a
        // choice.
        EXPECT_EQ (menu[(size_t) s + 1].sub[0].id, (6 + s) * 64 + 1);
    }
    EXPECT_EQ (menu[3].sub[0].text, "PITCH  (no FM: smoothed below 200 Hz)");
    EXPECT_EQ (menu[4].sub[1].text, "COLOR  (audio: it shakes it)");
    EXPECT_EQ (menu[4].sub[0].text, "PITCH  (no FM: smoothed below 200 Hz)") << "AUDIO IN into PITCH does not shake it";

    // 8 * 64 + 1 = 513 unpacks to source 8 and the first input, which is how the cord below gets
    // fromSource 8 although the drop named source 6.
    e.connectChosen (offer.sourceLine, offer.inputs, 8 * 64 + 1);
    ASSERT_EQ (rig.processor->held.cords.count, 1);
    const auto& c = rig.processor->held.cords.cords[0];
    EXPECT_EQ (c.fromLine, 0);
    EXPECT_EQ (c.fromSource, 8);
    EXPECT_EQ (c.toLine, 2);
    EXPECT_EQ (c.toDest, 0);
    EXPECT_EQ (c.amount, 1.0f);
    EXPECT_EQ (e.message, "CORD  |  ESCUCHA PITCH > 3 PITCH  |  DRAG ITS MIDDLE FOR THE AMOUNT  |  UNDO TAKES IT OUT");
    EXPECT_EQ (lastLabel (rig), "CORD  1 ESCUCHA PITCH > 3 TIMBRE PITCH");
}

TEST (CordPatching, anAudioOutIntoBocinaShakesAllButItsAudioInAndTheNewCordTakesItsAmount)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto offer = e.connectOffer (0, 0, 1, 1);
    const auto menu = walk (offer.menu);
    EXPECT_EQ (menu[0].text, "1 TIMBRE OUT  >  LINE 2 BOCINA");
    // A jack with a single source needs no submenus. Its source is 0, so the ids 0 * 64 + 1 to 0 *
    // 64 + 5 are simply 1 to 5.
    const auto all = items (menu);
    ASSERT_EQ (all.size(), 5u);
    EXPECT_EQ (all[0].text, "AUDIO IN");
    EXPECT_EQ (all[0].id, 1);
    EXPECT_EQ (all[1].text, "CUTOFF  (audio: it shakes it)");
    EXPECT_EQ (all[4].text, "DRIVE  (audio: it shakes it)");
    EXPECT_EQ (all[4].id, 5);

    e.connectChosen (offer.sourceLine, offer.inputs, 1);
    EXPECT_EQ (rig.processor->held.cords.cords[0].amount, 0.6f);

    // The connection is on the board now: ticked and not to be chosen again.
    const auto again = items (walk (e.connectOffer (0, 0, 1, 1).menu));
    EXPECT_TRUE (again[0].ticked);
    EXPECT_FALSE (again[0].enabled);
    EXPECT_TRUE (again[1].enabled && ! again[1].ticked);

    // The disabled item cannot be clicked, but connectChosen has to refuse the duplicate by itself
    // as well, since it can be called with the id of an older menu.
    const int before = undoSteps (rig);
    e.connectChosen (offer.sourceLine, offer.inputs, 1);
    EXPECT_EQ (rig.processor->held.cords.count, 1);
    EXPECT_EQ (undoSteps (rig), before);
    EXPECT_EQ (e.message, "CORD  |  1 TIMBRE OUT > 2 AUDIO IN  |  DRAG ITS MIDDLE FOR THE AMOUNT") << "no undo promised for a cord already there";

    // None of these names a connection: 0 is a closed menu, -3 is negative, 7 lies past the five
    // inputs, and 1281 has a usable input but source 20.
    for (int id : { 0, -3, 7, 64 * 20 + 1 })
        e.connectChosen (offer.sourceLine, offer.inputs, id);
    EXPECT_EQ (rig.processor->held.cords.count, 1);
}

TEST (CordPatching, anEchoDropListsTheSourceLineFirstAndEveryNewCordTakesItsDestinationsAmount)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Element 256 belongs to no line, hence the -1. A drop there offers the same destination, 18,
    // once for each of the eight lines, and the list order decides which line is quickest to
    // reach.
    const auto offer = e.connectOffer (4, 1, -1, 256);
    ASSERT_EQ (offer.inputs.size(), 8u);
    const int order[] = { 4, 0, 1, 2, 3, 5, 6, 7 };
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (offer.inputs[i].line, order[i]);
        EXPECT_EQ (offer.inputs[i].dest, 18);
    }
    EXPECT_EQ (walk (offer.menu)[0].text, "5 BOCINA OUT  >  THE ECHO");
    EXPECT_EQ (items (walk (offer.menu))[0].text, "LINE 5 ECHO SEND  (audio: it shakes it)");

    // The selected line, 6, is made different from the cord's own line, 3, to show which of the
    // two leads the list.
    rig.processor->held.selectedLine = 6;
    const auto escucha = e.connectOffer (3, 6, -1, 257);
    EXPECT_EQ (escucha.inputs[0].line, 6) << "ESCUCHA's sources start from the selected line";
    EXPECT_EQ (escucha.inputs[0].dest, 19);

    struct Case
    {
        int source, dest;
        float amount;
    };
    // The amount depends on source and destination together: source 11 gives 1.0 into destination
    // 0 but 0.4 into 14, and destination 0 gives 1.0 to source 8 but 0.4 to source 10.
    const Case cases[] = { { 11, 0, 1.0f }, { 8, 0, 1.0f }, { 10, 0, 0.4f }, { 3, 9, 0.8f }, { 3, 11, 0.8f }, { 3, 13, 0.8f }, { 0, 4, 0.6f }, { 3, 5, 0.4f }, { 11, 14, 0.4f } };
    for (const auto& c : cases)
    {
        const std::vector<VornTembraEditor::ConnectInput> inputs { { 2, c.dest, "" } };
        e.connectChosen (1, inputs, c.source * 64 + 1);
        // A new cord is appended, so the last one in use is the one just made.
        const int at = rig.processor->held.cords.count - 1;
        const auto& cord = rig.processor->held.cords.cords[(size_t) at];
        EXPECT_EQ (cord.fromSource, c.source);
        EXPECT_EQ (cord.toDest, c.dest);
        EXPECT_FLOAT_EQ (cord.amount, c.amount) << c.source << " > " << c.dest;
    }
}

TEST (CordPatching, theCordMenuOffersAmountsInvertAnclaAndPull)
{
    EditorRig rig;
    auto& e = *rig.editor;
    plug (rig, 0, 3, 1, 5, 0.5f);
    const auto menu = walk (e.cordMenu (0));
    ASSERT_EQ (menu.size(), 14u);
    EXPECT_EQ (menu[0].text, "CORD  1 LLAMADA ENV  >  2 BOCINA CUTOFF  |  50");
    // Amount ids are 1000 plus the amount in hundredths, so 1075 is +75 and 900 is -100. The small
    // ids are actions: 1 pulls, 2 inverts and 3 toggles the ancla. The 0 in this table marks the
    // separator.
    const int ids[] = { 1100, 1075, 1050, 1025, 1010, 1000, 975, 950, 900, 2, 3, 0, 1 };
    const char* const texts[] = { "+100", "+75", "+50", "+25", "+10", "0  (PULLED: plug it in on steps with cable locks)", "-25", "-50",
                                  "-100", "INVERT", "ANCLA  (CRUCE LEAVES THIS CORD WHERE IT IS)", "", "PULL IT OUT  (its cable locks go with it)" };
    // Item 0 of the menu is its heading, so table entry i is compared with menu item i + 1.
    for (size_t i = 0; i < 13; ++i)
    {
        if (ids[i] == 0)
        {
            EXPECT_TRUE (menu[i + 1].separator);
            continue;
        }
        EXPECT_EQ (menu[i + 1].id, ids[i]);
        EXPECT_EQ (menu[i + 1].text, texts[i]);
        EXPECT_TRUE (menu[i + 1].enabled);
        EXPECT_EQ (menu[i + 1].ticked, ids[i] == 1050) << ids[i];
    }

    // 0.3 is not among the presets, so no amount may be ticked, and the one tick left is that of
    // the ancla.
    rig.processor->held.cords.cords[0].amount = 0.3f;
    rig.processor->held.cords.cords[0].anchored = true;
    for (const auto& item : walk (e.cordMenu (0)))
        EXPECT_EQ (item.ticked, item.id == 3) << item.id;
    EXPECT_EQ (find (walk (e.cordMenu (0)), 3)->text, "LIFT THE ANCLA  (CRUCE MAY MOVE IT AGAIN)");
}

TEST (CordPatching, cordMenuChoicesEditTheCordTheyOpenedOn)
{
    EditorRig rig;
    auto& e = *rig.editor;
    plug (rig, 0, 3, 1, 5, 0.4f);
    const auto& cords = rig.processor->held.cords;
    // A copy of the cord as it was when its menu opened, passed along with the index. The
    // reference above follows the board instead, so the two can differ once the board changes.
    auto opened = cords.cords[0];

    const int before = undoSteps (rig);
    e.cordChosen (0, opened, 2);
    EXPECT_FLOAT_EQ (cords.cords[0].amount, -0.4f);
    EXPECT_EQ (undoSteps (rig), before + 1);
    EXPECT_EQ (lastLabel (rig), "CORD AMOUNT  -40");

    opened = cords.cords[0];
    e.cordChosen (0, opened, 1075);
    EXPECT_FLOAT_EQ (cords.cords[0].amount, 0.75f);
    e.cordChosen (0, cords.cords[0], 1075);
    EXPECT_EQ (undoSteps (rig), before + 2) << "the ticked preset again records nothing";
    // Id 0 is what a closed menu gives, and it must not count as an edit.
    e.cordChosen (0, cords.cords[0], 0);
    EXPECT_EQ (undoSteps (rig), before + 2);

    e.cordChosen (0, cords.cords[0], 3);
    EXPECT_TRUE (cords.cords[0].anchored);
    EXPECT_EQ (e.message, "ANCLA  |  CRUCE LEAVES THIS CORD WHERE IT IS");
    e.cordChosen (0, cords.cords[0], 3);
    EXPECT_FALSE (cords.cords[0].anchored);
    EXPECT_EQ (e.message, "ANCLA LIFTED");

    // With a second cord behind it, pulling cord 0 moves the other one to index 0. From then on
    // index 0 with the old copy in opened means a cord that no longer exists.
    plug (rig, 2, 0, 3, 14, 0.5f);
    opened = cords.cords[0];
    e.cordChosen (0, opened, 1);
    EXPECT_EQ (cords.count, 1);
    EXPECT_EQ (cords.cords[0].fromLine, 2) << "the later cord moved down";
    EXPECT_EQ (e.message, "CORD PULLED OUT  |  UNDO PUTS IT BACK");

    // The cord is gone: its menu's choices change nothing and promise nothing.
    const int gone = undoSteps (rig);
    e.cordChosen (0, opened, 1);
    EXPECT_EQ (cords.count, 1);
    EXPECT_EQ (e.message, "CORD PULLED OUT");
    e.cordChosen (0, opened, 3);
    EXPECT_FALSE (cords.cords[0].anchored);
    EXPECT_EQ (e.message, "ANCLA  |  NO CHANGE: THE CORD IS GONE");
    // These would set or invert the amount of whichever cord now sits at index 0. Its 0.5 has to
    // survive both.
    e.cordChosen (0, opened, 1100);
    e.cordChosen (0, opened, 2);
    EXPECT_FLOAT_EQ (cords.cords[0].amount, 0.5f);
    EXPECT_EQ (undoSteps (rig), gone);
}

TEST (CordPatching, aClickPlugsAndPullsACableLockOnTheHeldStep)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The two cords cover both directions of a click: the first is silent at 0 and gets plugged
    // in, the second sounds at 0.5 and gets pulled out.
    plug (rig, 0, 3, 0, 5, 0.0f);
    plug (rig, 0, 4, 0, 6, 0.5f);
    e.cableMode = true;
    e.heldStepIndex = 4;

    const int before = undoSteps (rig);
    e.cordClicked (0);
    auto& step = stepOf (rig, 0, 4);
    ASSERT_EQ (step.cableLockCount, 1);
    EXPECT_EQ (step.cableLocks[0].cord, 0);
    // Plugging in by a click uses 0.6, not the 0.4 that a new cord from source 3 to destination 5
    // takes from the connect menu.
    EXPECT_FLOAT_EQ (step.cableLocks[0].amount, 0.6f);
    EXPECT_TRUE (step.lockTrig);
    EXPECT_EQ (e.message, "CABLE LOCK  |  STEP 05: PLUGGED IN  |  DRAG IT FOR ANOTHER AMOUNT");
    EXPECT_EQ (undoSteps (rig), before + 1);
    EXPECT_EQ (lastLabel (rig), "CABLE LOCK  LINE 1 STEP 05 PLUGGED IN");

    e.cordClicked (1);
    EXPECT_EQ (step.cableLockCount, 2);
    // Pulling out is a lock with amount 0 on this step. The cord itself stays on the board.
    EXPECT_FLOAT_EQ (step.cableLocks[1].amount, 0.0f);
    EXPECT_EQ (e.message, "CABLE LOCK  |  STEP 05: PULLED OUT  |  DRAG IT FOR ANOTHER AMOUNT");

    e.cordClicked (0);
    EXPECT_EQ (step.cableLockCount, 1);
    // Removing the first lock moves the second one down, and the freed slot gets cord -1, so the
    // locks in use stay packed at the front of the array.
    EXPECT_EQ (step.cableLocks[0].cord, 1);
    EXPECT_EQ (step.cableLocks[1].cord, -1);
    EXPECT_EQ (e.message, "CABLE LOCK  |  OFF ON STEP 05");
    EXPECT_EQ (undoSteps (rig), before + 3);
}

TEST (CordPatching, aFifthCableLockIsRefusedAndRecordsNothing)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Five cords into the same line, one more than a step has cable locks for. Cords 0 to 3 take
    // the four slots and cord 4 is the one refused.
    for (int d = 0; d < 5; ++d)
        plug (rig, 0, 3, 0, d, 0.5f);
    e.heldStepIndex = 7;
    auto& step = stepOf (rig, 0, 7);
    for (int c = 0; c < 4; ++c)
        step.cableLocks[(size_t) c] = { c, 0.2f };
    step.cableLockCount = 4; // a step written elsewhere, with no trig and no lock trig
    rig.processor->publishHeld();
    const auto kept = step;

    const int before = undoSteps (rig);
    e.cordClicked (4);
    EXPECT_EQ (e.message, "CABLE LOCKS  |  A STEP HOLDS 4 AT MOST");
    EXPECT_EQ (undoSteps (rig), before);
    // The whole step is compared, not just its locks: a plug-in normally sets the lock trig, and a
    // refused one must not do even that.
    EXPECT_TRUE (step == kept);

    // Dragging the fifth cord's middle on that step is refused the same way.
    e.boardView.onBeginStroke();
    e.cordAmountMoved (4, 0.9f);
    EXPECT_EQ (e.message, "CABLE LOCKS  |  A STEP HOLDS 4 AT MOST");
    e.cordAmountDone (4);
    EXPECT_EQ (undoSteps (rig), before);
    EXPECT_TRUE (step == kept);
    // The refused drag must not fall back to moving the cord's own amount either.
    EXPECT_FLOAT_EQ (rig.processor->held.cords.cords[4].amount, 0.5f);
}

TEST (CordPatching, withoutAHeldStepOrCableOrOnAnotherLineAClickOnlyExplains)
{
    EditorRig rig;
    auto& e = *rig.editor;
    plug (rig, 0, 3, 2, 5, 0.0f);
    const auto held = rig.processor->held;

    e.heldStepIndex = -1;
    e.cordClicked (0);
    EXPECT_EQ (e.message, "CORD  |  DRAG ITS MIDDLE: AMOUNT  |  RIGHT-CLICK: PULL IT OUT  |  HOLD A STEP, THEN CLICK IT: A CABLE LOCK");
    e.heldStepIndex = 3;
    e.cableMode = false;
    e.cordClicked (0);
    EXPECT_EQ (e.message, "CORD  |  DRAG ITS MIDDLE: AMOUNT  |  RIGHT-CLICK: PULL IT OUT  |  HOLD A STEP, THEN CLICK IT: A CABLE LOCK");
    e.cableMode = true;
    e.cordClicked (0);
    EXPECT_EQ (e.message, "CABLE LOCK  |  A CORD'S CABLE LOCKS LIVE ON THE LINE IT GOES INTO (LINE 3)");
    // The messages may change, but the pattern must equal the copy taken before the first click.
    EXPECT_TRUE (rig.processor->held.pattern == held.pattern);
}

TEST (CordPatching, anAmountDragIsOneUndoStepOnTheCordOrOnTheHeldStepsCableLock)
{
    EditorRig rig;
    auto& e = *rig.editor;
    plug (rig, 0, 3, 0, 5, 0.5f);
    auto& b = e.boardView;
    const auto& cord = rig.processor->held.cords.cords[0];

    const int before = undoSteps (rig);
    b.onBeginStroke();
    // Each move takes effect at once, and the undo step is recorded when the stroke closes. Both
    // moves therefore undo together, under a name with the final amount, 70.
    b.onCordAmount (0, 0.6f);
    EXPECT_EQ (e.message, "CORD  |  60");
    b.onCordAmount (0, 0.7f);
    b.onCordAmountDone (0);
    EXPECT_FLOAT_EQ (cord.amount, 0.7f);
    EXPECT_EQ (undoSteps (rig), before + 1);
    EXPECT_EQ (lastLabel (rig), "CORD AMOUNT  70");

    b.onBeginStroke();
    // The amount really moves to 0.2 and back to 0.7. Closing compares the end with the beginning,
    // so a round trip leaves no empty undo step.
    b.onCordAmount (0, 0.2f);
    b.onCordAmount (0, 0.7f);
    b.onCordAmountDone (0);
    EXPECT_EQ (undoSteps (rig), before + 1) << "a drag that ends where it began";

    // The moves rely on an open stroke: without onBeginStroke there would be no starting state to
    // undo to, so the call is ignored.
    b.onCordAmount (0, 0.1f);
    EXPECT_FLOAT_EQ (cord.amount, 0.7f) << "no stroke open, no change";

    // CABLE lit with a held step: the step's cable lock moves, the cord's own amount stays.
    e.heldStepIndex = 2;
    b.onBeginStroke();
    b.onCordAmount (0, -0.3f);
    EXPECT_EQ (e.message, "CORD  |  -30  ON STEP 03 (CABLE LOCK)");
    b.onCordAmountDone (0);
    EXPECT_FLOAT_EQ (cord.amount, 0.7f);
    ASSERT_EQ (stepOf (rig, 0, 2).cableLockCount, 1);
    EXPECT_FLOAT_EQ (stepOf (rig, 0, 2).cableLocks[0].amount, -0.3f);
    EXPECT_EQ (lastLabel (rig), "CABLE LOCK  LINE 1 STEP 03");
    EXPECT_EQ (undoSteps (rig), before + 2);

    // CABLE unlit: the same drag moves the cord itself, as the board then draws it.
    e.cableMode = false;
    b.onBeginStroke();
    b.onCordAmount (0, 0.9f);
    b.onCordAmountDone (0);
    EXPECT_FLOAT_EQ (cord.amount, 0.9f);
    EXPECT_FLOAT_EQ (stepOf (rig, 0, 2).cableLocks[0].amount, -0.3f);
    // patchAmount gives the amount the board shows: the cord's own with CABLE unlit, the held
    // step's lock with CABLE lit.
    EXPECT_EQ (b.patchAmount (0), 0.9f);
    e.cableMode = true;
    EXPECT_EQ (b.patchAmount (0), -0.3f);
}

TEST (CordPatching, anAmountDragEndedByAnythingElseKeepsItsName)
{
    EditorRig rig;
    auto& e = *rig.editor;
    plug (rig, 0, 3, 0, 5, 0.5f);
    // onBeginStroke takes no cord, so the one a mouse press would have chosen is set by hand.
    e.boardView.pressedCord = 0;
    e.boardView.onBeginStroke();
    e.boardView.onCordAmount (0, 0.8f);
    rig.processor->closeStroke(); // a load, say, before the release
    // The stroke was closed without onCordAmountDone, so its name still carries the starting
    // amount, 0.5 shown as 50, while the cord keeps the 0.8 it was dragged to.
    EXPECT_EQ (lastLabel (rig), "CORD AMOUNT  50");
    EXPECT_FLOAT_EQ (rig.processor->held.cords.cords[0].amount, 0.8f);
}
