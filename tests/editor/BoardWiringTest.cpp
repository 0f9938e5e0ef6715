/*
 * Checks what the editor puts behind the board: its labels, menus, selection and repainting. Each
 * test builds an EditorRig, sets the processor's or the view's state, calls the editor's functions
 * directly and reads back state, message and undo count, so no window or mouse is involved. Menus
 * are read as data through walk, and the chosen id is handed to lengthChosen or slotChosen. Lines
 * count from 0 in the code and from 1 in texts, and a line's parameter sits at line * 50 plus its
 * offset.
 */
#include "BoardTesting.h"

#include "processor/ProcessorProbe.h"

using vorn::test::EditorRig;
using vorn::test::lastLabel;
using vorn::test::undoSteps;
using vorn::test::walk;

TEST (BoardWiring, theEditorFillsEveryMemberOfTheBoard)
{
    EditorRig rig;
    EXPECT_TRUE (rig.editor->boardView.unsetMembers().isEmpty()) << rig.editor->boardView.unsetMembers().joinIntoString (", ");
}

TEST (BoardWiring, escuchasLabelNamesTheHeardNoteAndKey)
{
    EditorRig rig;
    // The probe reaches the engine's heard values, so the label can be tested without any audio
    // being analysed.
    auto& engine = VornTembraProcessorProbe::engine (*rig.processor);
    struct Case
    {
        float hz;
        int key;
        const char* text;
    };
    // Zero or a negative frequency shows a dash and drops the key, even a valid 9. Octaves put 440
    // Hz at A3, so 27.5 Hz, four octaves lower, is A-1. 100000 Hz lies above the MIDI note range
    // and gets no name, and key 12 is outside 0 to 11, so its name stays empty too.
    for (const auto& c : { Case { 0.0f, 9, "HEARS  -" }, Case { -5.0f, -1, "HEARS  -" }, Case { 440.0f, -1, "HEARS A3" },
                           Case { 440.0f, 9, "HEARS A3  KEY A" }, Case { 261.63f, 1, "HEARS C3  KEY C#" }, Case { 27.5f, -1, "HEARS A-1" },
                           Case { 100000.0f, -1, "HEARS " }, Case { 440.0f, 12, "HEARS A3  KEY " } })
    {
        engine.heardFrequency.store (c.hz);
        engine.heardRoot.store (c.key);
        EXPECT_EQ (rig.editor->getEscuchaText(), c.text) << c.hz << " " << c.key;
    }
}

TEST (BoardWiring, aLineOnItsOwnOutputIsLabelledWithItsOutAndAQuestionWhenTheBusIsShut)
{
    EditorRig rig;
    auto& p = *rig.processor;
    EXPECT_EQ (rig.editor->getOutText (0), "");
    p.outsMask.store (0b101);
    ASSERT_NE (p.getBus (false, 1), nullptr);
    p.getBus (false, 1)->enable (false);
    EXPECT_EQ (rig.editor->getOutText (0), "OUT 2?");
    p.getBus (false, 3)->enable (true);
    EXPECT_EQ (rig.editor->getOutText (2), "OUT 4");
    EXPECT_EQ (rig.editor->getOutText (1), "");

    // In the standalone rig the question mark appears without the test shutting any bus.
    EditorRig standalone (true);
    standalone.processor->outsMask.store (1);
    EXPECT_EQ (standalone.editor->getOutText (0), "OUT 2?");
}

TEST (BoardWiring, theLengthMenuOffersLengthsSpeedsAndClear)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& seq = rig.processor->held.pattern.lines[2];
    // 13 and 5 come back as the ticked ids 113 and 205: a length's id is 100 plus the length, a
    // speed's is 200 plus its index. The length ids are not consecutive, as entry 16 is already
    // 120 and entry 27 is 164.
    seq.length = 13;
    seq.speed = 5;
    const auto menu = walk (e.lengthMenu (2));
    ASSERT_EQ (menu.size(), 4u);
    EXPECT_TRUE (menu[0].header);
    EXPECT_EQ (menu[0].text, "LINE 3  |  13 STEPS AT 3/2x");
    EXPECT_EQ (menu[1].text, "LENGTH  (lines of different lengths drift against each other)");
    ASSERT_EQ (menu[1].sub.size(), 28u);
    EXPECT_EQ (menu[1].sub[0].id, 101);
    EXPECT_EQ (menu[1].sub[0].text, "1 STEPS");
    EXPECT_EQ (menu[1].sub[16].id, 120);
    EXPECT_EQ (menu[1].sub[27].id, 164);
    for (const auto& item : menu[1].sub)
        EXPECT_EQ (item.ticked, item.id == 113) << item.id;
    ASSERT_EQ (menu[2].sub.size(), 7u);
    EXPECT_EQ (menu[2].sub[6].text, "2x");
    for (const auto& item : menu[2].sub)
        EXPECT_EQ (item.ticked, item.id == 205);
    EXPECT_EQ (menu[3].id, 1);
    EXPECT_EQ (menu[3].text, "CLEAR THE LINE  (every step, its locks)");

    // A pattern may hold a length the menu does not offer, such as 18; then no length is ticked.
    seq.length = 18;
    for (const auto& item : walk (e.lengthMenu (2))[1].sub)
        EXPECT_FALSE (item.ticked);

    // Only the first 108 changes anything, taking the length from 18 to 8. Speed 205 is already
    // set, 0 is what a dismissed menu returns, and 300 belongs to no item.
    const int before = undoSteps (rig);
    e.lengthChosen (2, 108);
    EXPECT_EQ (seq.length, 8);
    e.lengthChosen (2, 108);
    e.lengthChosen (2, 205);
    e.lengthChosen (2, 0);
    e.lengthChosen (2, 300);
    EXPECT_EQ (undoSteps (rig), before + 1) << "the ticked choice again, a dismissal and a stray id record nothing";
    e.lengthChosen (2, 201);
    EXPECT_EQ (seq.speed, 1);
    EXPECT_EQ (undoSteps (rig), before + 2);
}

TEST (BoardWiring, clearingALinePromisesAnUndoOnlyWhenItClearedSomething)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // One trig is enough to make the first clear a real change; it also lets go of the held step,
    // shown by -1.
    rig.processor->held.pattern.lines[1].steps[4].trig = true;
    e.heldStepIndex = 4;
    e.lengthChosen (1, 1);
    EXPECT_FALSE (rig.processor->held.pattern.lines[1].steps[4].trig);
    EXPECT_EQ (e.heldStepIndex, -1);
    EXPECT_EQ (e.message, "LINE 2 CLEARED  |  UNDO TAKES IT BACK");

    // The line is empty now, so the same choice adds no undo step and the message no longer offers
    // one.
    const int before = undoSteps (rig);
    e.lengthChosen (1, 1);
    EXPECT_EQ (undoSteps (rig), before);
    EXPECT_EQ (e.message, "LINE 2 CLEARED");
}

TEST (BoardWiring, theSlotMenuSaysWhatItsPowerItemWillDo)
{
    EditorRig rig;
    auto& e = *rig.editor;
    struct Case
    {
        int slot;
        float power;
        const char* first;
    };
    for (const auto& c : { Case { 0, 1.0f, "TURN OFF  (EVERY SETTING STAYS)" }, Case { 0, 0.0f, "TURN ON" },
                           Case { 5, 1.0f, "MUTE  (EVERY SETTING STAYS)" }, Case { 5, 0.0f, "UNMUTE" } })
    {
        // Line index 3 starts at parameter 150, and modulePower gives the offset of the slot's
        // switch. Slot 0 is worded as on and off, slot 5 as mute and unmute.
        rig.setPlain (3 * 50 + vorn::tembra::modulePower (c.slot), c.power);
        const auto menu = walk (e.slotMenu (3, c.slot));
        ASSERT_EQ (menu.size(), 6u);
        const auto name = vorn::tembra::moduleName (c.slot);
        EXPECT_EQ (menu[0].text, "LINE 4  " + name);
        EXPECT_EQ (menu[1].id, 1);
        EXPECT_EQ (menu[1].text, c.first);
        EXPECT_EQ (menu[2].text, "RESET " + name + "  (back to the start; UNDO takes it back)");
        EXPECT_EQ (menu[3].text, "COPY " + name + " ONTO EVERY LINE");
        EXPECT_TRUE (menu[4].separator);
        EXPECT_EQ (menu[5].id, 4);
        EXPECT_EQ (menu[5].text, "MIDI LEARN ...  (its ON key)");
        for (const auto& item : menu)
            EXPECT_FALSE (item.ticked);
    }
}

TEST (BoardWiring, resetAndCopyAreOneUndoStepAndPromiseItOnlyWhenSomethingChanged)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const int before = undoSteps (rig);
    // The arguments are line, slot and menu id, where 2 resets and 3 copies onto every line.
    e.slotChosen (0, 1, 2);
    EXPECT_EQ (undoSteps (rig), before) << "BOCINA at its defaults";
    EXPECT_EQ (e.message, "RESET  |  BOCINA");

    const int cutoff = vorn::tembra::kBocCutoff, bocOn = vorn::tembra::kBocOn;
    rig.setPlain (2 * 50 + cutoff, 5000.0f);
    rig.setPlain (2 * 50 + bocOn, 0.0f);
    rig.processor->parameters.syncToTree();
    // Read back instead of assuming 5000, so the copies are compared with the value the parameter
    // really holds.
    const float cutoffSet = rig.plain (2 * 50 + cutoff);
    const int copyBefore = undoSteps (rig);
    e.slotChosen (2, 1, 3);
    EXPECT_EQ (undoSteps (rig), copyBefore + 1);
    EXPECT_EQ (lastLabel (rig), "COPY ONTO EVERY LINE  3 BOCINA");
    EXPECT_EQ (e.message, "COPIED  |  BOCINA  |  UNDO TAKES IT BACK");
    for (int line = 0; line < 8; ++line)
    {
        EXPECT_FLOAT_EQ (rig.plain (line * 50 + cutoff), cutoffSet) << line;
        EXPECT_EQ (rig.plain (line * 50 + bocOn), 0.0f) << "the on switch goes too, line " << line;
        // Another module's switch is still at its default on every line, so the copy stayed within
        // the clicked module.
        EXPECT_EQ (rig.plain (line * 50 + vorn::tembra::kTimOn), vorn::tembra::getLineSpec (vorn::tembra::kTimOn).defaultValue);
    }

    e.slotChosen (2, 1, 3);
    EXPECT_EQ (e.message, "COPIED  |  BOCINA") << "a copy that changed nothing";

    e.slotChosen (5, 1, 2);
    EXPECT_EQ (e.message, "RESET  |  BOCINA  |  UNDO TAKES IT BACK");
    EXPECT_EQ (rig.plain (5 * 50 + bocOn), 1.0f);
    EXPECT_EQ (rig.plain (4 * 50 + bocOn), 0.0f) << "only the clicked line";
}

TEST (BoardWiring, selectingASectionLightsOnlyTheFxKeyAndASlotOpensItsPage)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // A section that is not a slot still selects the line, and opens page 7, the only key then
    // lit.
    e.boardSelect (3, 259);
    EXPECT_EQ (rig.processor->held.selectedLine, 3);
    EXPECT_EQ (e.deskSection, 259);
    EXPECT_EQ (e.deskPage, 7);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (e.pageKeys[(size_t) k]->getToggleState(), k == 7) << k;

    e.heldStepIndex = 6;
    e.boardSelect (3, 4);
    EXPECT_EQ (e.deskSection, 4);
    EXPECT_EQ (e.deskPage, 5);
    EXPECT_EQ (e.heldStepIndex, 6) << "the same line keeps its held step";
    // Changing line drops the held step, since its index referred to a step of the line just left.
    // The active line follows the selection.
    e.boardSelect (1, 4);
    EXPECT_EQ (e.heldStepIndex, -1);
    EXPECT_EQ (rig.processor->activeLine().load(), 1);
}

TEST (BoardWiring, aStepClickOnAnotherLineSelectsItFirst)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.heldStepIndex = 2;
    e.boardView.onStepClick (4, 9, {});
    EXPECT_EQ (rig.processor->held.selectedLine, 4);
    EXPECT_EQ (e.heldStepIndex, -1);
    EXPECT_TRUE (rig.processor->held.pattern.lines[4].steps[9].trig);

    e.boardView.onStepClick (4, 9, {});
    EXPECT_FALSE (rig.processor->held.pattern.lines[4].steps[9].trig);
}

TEST (BoardWiring, theRefreshRepaintsTheBoardWhenWhatItShowsChangedOrItsCordsMove)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto repainted = [&e]
    {
        // refreshBoard puts a new object in boardShown when it repaints the whole board, so a
        // changed pointer means a repaint.
        const auto* before = e.boardShown.get();
        e.refreshBoard();
        return e.boardShown.get() != before;
    };
    // The first call takes up the starting state, so the next one has something equal to compare
    // with.
    repainted();
    EXPECT_FALSE (repainted()) << "nothing changed";

    rig.processor->held.pattern.lines[3].steps[2].trig = true;
    EXPECT_TRUE (repainted()) << "a step";
    rig.setPlain (2 * 50 + vorn::tembra::kBocOn, 0.0f);
    EXPECT_TRUE (repainted()) << "a switch";
    e.view.step[0] = 5;
    EXPECT_TRUE (repainted()) << "the playing step";
    e.heldStepIndex = 3;
    EXPECT_TRUE (repainted()) << "the held step";
    EXPECT_FALSE (repainted());

    e.view.sourceLevel[0][3] = 0.5f;
    EXPECT_FALSE (repainted()) << "a sounding source with no cord";
    rig.processor->addCord ({ 0, 3, 1, 5, 0.5f, false });
    EXPECT_TRUE (repainted());
    EXPECT_TRUE (repainted()) << "the cords bounce with their sources";
    // One more repaint is due when the level drops to 0, to draw the cord in its resting place.
    e.view.sourceLevel[0][3] = 0.0f;
    EXPECT_TRUE (repainted()) << "the cord at rest again";
    e.view.sourceLevel[2][0] = 0.7f;
    e.view.sourceLevel[0][11] = 1.0f;
    EXPECT_FALSE (repainted()) << "other sources than the cord's";

    // The load is kept as a whole percent: 0.101 and 0.1012 both become 10, so the second changes
    // nothing. Even a new percent leaves boardShown the same object and only updates the value
    // inside it.
    e.view.cpuLoad = 0.101f;
    EXPECT_FALSE (repainted()) << "the CPU share it reads repaints its line alone";
    EXPECT_EQ (e.boardShown->view.cpuLoad, 10.0f);
    e.view.cpuLoad = 0.1012f;
    EXPECT_FALSE (repainted()) << "the same whole percent";
    EXPECT_EQ (e.boardShown->view.cpuLoad, 10.0f);
    e.view.level[4] = 0.5f;
    EXPECT_TRUE (repainted()) << "a line's level lamp";
    e.view.level[4] = 0.001f;
    EXPECT_TRUE (repainted()) << "the lamp goes out";
    // 0.001 was already too low to light the lamp, so going down to 0.0005 leaves it dark and the
    // board as it was.
    e.view.level[4] = 0.0005f;
    EXPECT_FALSE (repainted()) << "a level too low to light the lamp";

    e.showSequence (true);
    EXPECT_FALSE (repainted()) << "the board is not shown";
}

// A factory preset whose one cord comes from a source that is silent while the clock stands,
// while the other lines' sources (their LFOs, their constant sources) run on: the standalone's
// window at rest repaints no board at all.
TEST (BoardWiring, theBoardOfAPresetAtRestIsNotRepaintedWhileItsCordsSourceIsSilent)
{
    EditorRig rig (true);
    auto& p = *rig.processor;
    ASSERT_TRUE (vorn::test::loadFactoryPreset (p, "GRAVE DE MINA"));
    ASSERT_EQ (p.held.cords.count, 1);
    // At 48000 Hz a block of 512 samples lasts about 10.7 ms, so 400 blocks are over four seconds
    // and 3 blocks come to about one timer tick.
    p.prepareToPlay (48000.0, 512);
    const auto blocks = [&p] (int n)
    { vorn::test::renderBlocks (p, n); };
    auto& e = *rig.editor;
    e.showSequence (false);
    blocks (400); // what sounded as the preset came has died away
    // This tick draws the settled board once and gives the loop below its starting point.
    e.timerCallback();
    ASSERT_NE (e.boardShown, nullptr) << "the board is shown";

    int repaints = 0, sourcesSounding = 0;
    for (int tick = 0; tick < 60; ++tick)
    {
        blocks (3); // 33 ms of audio
        const auto* before = e.boardShown.get();
        e.timerCallback();
        repaints += e.boardShown.get() != before ? 1 : 0;
        // Counts levels that are not zero, to prove the sources really were running; with
        // everything silent, zero repaints would show nothing.
        for (const auto& line : e.view.sourceLevel)
            for (float level : line)
                sourcesSounding += level != 0.0f ? 1 : 0;
    }
    EXPECT_GT (sourcesSounding, 0) << "the other sources run on";
    EXPECT_EQ (repaints, 0);

    p.standalonePlay().store (true);
    // Audio has to be rendered after play is switched on, so that the next tick finds the clock
    // running.
    blocks (3);
    const auto* before = e.boardShown.get();
    e.timerCallback();
    EXPECT_NE (e.boardShown.get(), before) << "the clock started";
    p.releaseResources();
}
