/*
 * Checks what the eight desk encoders control as the page, section, line and held step change.
 * Without a held step, sound pages attach the encoders to the selected line's parameters. With
 * one, the same encoders write locks or trig values into that step, and the FX page stays on
 * global parameters either way. Edits to a step form a stroke: the first turn takes a snapshot,
 * later turns join it, and letting go, or anything that interrupts it, records it as one named
 * undo step. A changed mode needs bindDesk before the encoders reflect it, which selecting a page,
 * a line or a step already brings about.
 */
#include "DeskRig.h"

#include "desk/StepMenus.h"
#include "processor/ProcessorProbe.h"

#include <algorithm>
#include <set>

using vorn::test::EditorRig;
using vorn::test::stepOf;
using vorn::test::undoLabels;

// JUCE's own step of its Linux message loop; the build forbids the modal loops whose public
// form would pump messages for a test.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    juce::Slider& encoder (EditorRig& rig, int j) { return *rig.editor->encoders[(size_t) j]; }

    // The synchronous notification runs the encoder's handlers before setValue returns, so a test
    // can check the result on the next line. No mouse is involved, so a stroke begun this way has
    // to be ended by encoderLetGo or by a later message.
    void turn (EditorRig& rig, int j, double value) { encoder (rig, j).setValue (value, juce::sendNotificationSync); }

    // Collects positions rather than a count, so a page that disables the right number of encoders
    // in the wrong places still fails.
    std::set<int> disabledEncoders (EditorRig& rig)
    {
        std::set<int> off;
        for (int j = 0; j < 8; ++j)
            if (! encoder (rig, j).isEnabled())
                off.insert (j);
        return off;
    }

    // Delivers messages on this, the message thread, until done says so or two seconds passed.
    template <typename Done>
    void pumpUntil (Done done)
    {
        const auto end = juce::Time::getMillisecondCounter() + 2000;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }
}

TEST (DeskBinding, soundPagesWithoutAHeldStepAttachTheLinesParameters)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.selectLine (2);
    e.pageKeys[1]->onClick();
    EXPECT_EQ (e.deskPage, 1);
    EXPECT_EQ (e.deskSection, 0);
    EXPECT_TRUE (e.pageKeys[1]->getToggleState());
    EXPECT_FALSE (e.pageKeys[0]->getToggleState());

    // Lines have 50 parameters each, so the third line's parameter 7 is 2 * 50 + 7 = 107. The MIDI
    // target is this overall number, while encoderParam keeps the 7 within the line.
    EXPECT_EQ ((int) encoder (rig, 0).getProperties()["midiTarget"], 107);
    EXPECT_EQ (e.encoderParam[0], 7);
    EXPECT_EQ (e.deskAttachments.size(), 8u);
    rig.setPlain (110, 0.7f);
    EXPECT_NEAR (encoder (rig, 3).getValue(), 0.7, 1e-6) << "the attachment follows the parameter";
    turn (rig, 3, 0.25);
    EXPECT_NEAR (rig.plain (110), 0.25f, 1e-6f) << "and moves it";
    EXPECT_TRUE (stepOf (rig, 2, 0) == vorn::tembra::Step()) << "no step changes";
    // A var has no unsigned 32-bit type, so the colour is stored as a 64-bit integer and narrowed
    // again here.
    EXPECT_EQ (juce::Colour ((juce::uint32) (juce::int64) encoder (rig, 0).getProperties()["tint"]), juce::Colour (0xffeb8c4b));
    const juce::uint32 lamps[] = { 0, 0xffeb8c4b, 0xff6fb9e4, 0xffe0687a, 0xffa98be3, 0xff57c7a0, 0xffd2d8de, 0xff5ab0c4 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (e.pageKeys[(size_t) i]->lampColour, juce::Colour (lamps[i])) << "the lamp of page key " << i;

    e.selectPage (6);
    EXPECT_EQ (encoder (rig, 4).getTooltip(), vorn::tembra::getParamSpec (105).name + "  |  A SLIDE STEP GLIDES OVER ITS OWN LENGTH");
    EXPECT_TRUE ((bool) encoder (rig, 1).getProperties()["bipolar"]) << "PAN";
    EXPECT_FALSE ((bool) encoder (rig, 0).getProperties()["bipolar"]) << "LEVEL";
}

TEST (DeskBinding, eachPageAndSectionDisablesItsEmptyEncoders)
{
    struct Case
    {
        const char* what;
        int page, section;
        std::set<int> off;
        juce::uint32 tint;
        int firstTarget;
    };
    // Targets from 400 up lie past the eight lines of 50 parameters and are global. ECHO and SPACE
    // share one set of encoders, as do ESCUCHA and DIRECTORIO, and only the section's name or tint
    // may tell them apart.
    const Case cases[] = {
        { "ENV", 4, 3, { 7 }, 0xffa98be3, 34 },
        { "LINE", 6, 5, { 5, 6, 7 }, 0xffd2d8de, 1 },
        { "ECHO", 7, 256, {}, 0xff5ab0c4, 404 },
        { "SPACE", 7, 257, {}, 0xff5ab0c4, 404 },
        { "ESCUCHA", 7, 258, { 3, 7 }, 0xffc6d46a, 427 },
        { "DIRECTORIO", 7, 259, { 3, 7 }, 0xffe6b8d0, 427 },
        { "CRUCE", 7, 260, { 5, 6, 7 }, 0xff9cc4d0, 435 },
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& e = *rig.editor;
        // The section has to be set first, because selectPage binds the encoders from it.
        e.deskSection = c.section;
        e.selectPage (c.page);
        EXPECT_EQ (disabledEncoders (rig), c.off) << c.what;
        EXPECT_EQ ((juce::uint32) (juce::int64) encoder (rig, 0).getProperties()["tint"], c.tint) << c.what;
        EXPECT_EQ ((int) encoder (rig, 0).getProperties()["midiTarget"], c.firstTarget) << c.what;
        // The property must be absent, not 0, since 0 is the number of a real parameter.
        for (int j : c.off)
            EXPECT_FALSE (encoder (rig, j).getProperties().contains ("midiTarget")) << c.what;
    }

    EditorRig rig;
    auto& e = *rig.editor;
    e.pageKeys[7]->onClick();
    EXPECT_EQ (e.deskSection, 256) << "FX from a module slot shows ECHO";
    EXPECT_EQ (encoder (rig, 0).getTooltip(), vorn::tembra::getParamSpec (404).name);
    e.deskSection = 259;
    e.pageKeys[7]->onClick();
    EXPECT_EQ (e.deskSection, 259) << "a section already chosen stays";
    EXPECT_TRUE (encoder (rig, 4).getTooltip().endsWith ("  |  FOR A CORD INTO PITCH (STEPS AND KEYS PLAY AS WRITTEN)"));
    EXPECT_TRUE (encoder (rig, 0).getTooltip().endsWith ("  |  THROUGH PLAYS THE SIDE CHAIN AFTER THIS GAIN"));

    // The FX page ignores a held step: it moves the global parameter.
    e.holdStep (3);
    turn (rig, 1, 0.2);
    EXPECT_NEAR (rig.plain (428), 0.2f, 1e-6f);
    EXPECT_TRUE (stepOf (rig, 0, 3) == vorn::tembra::Step());
    EXPECT_FALSE (rig.processor->strokeSnapshot.has_value());

    // Page numbers out of range are clamped: -3 becomes 0, and 12 becomes the last page, 7.
    e.selectPage (-3);
    EXPECT_EQ (e.deskPage, 0);
    EXPECT_EQ (e.deskSection, 259) << "TRIG leaves the section alone";
    e.selectPage (12);
    EXPECT_EQ (e.deskPage, 7);
    EXPECT_TRUE (e.pageKeys[7]->getToggleState());
}

TEST (DeskBinding, theTrigPageEditsTheNewTrigTemplateWithoutAnUndoStep)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.selectPage (0);
    EXPECT_TRUE (e.deskAttachments.empty());
    EXPECT_FALSE (encoder (rig, 0).getProperties().contains ("midiTarget"));
    EXPECT_EQ (encoder (rig, 0).getTooltip(), "NOTE  (WHAT A NEW TRIG TAKES)");
    EXPECT_EQ (encoder (rig, 0).getValue(), 48.0);
    EXPECT_TRUE ((bool) encoder (rig, 3).getProperties()["bipolar"]) << "MICRO";

    auto& len = encoder (rig, 2);
    // 1.0 is the geometric middle of the range, as the square root of 0.0625 * 16 is 1. Each half
    // of the travel covers four doublings, which gives short lengths as much room as long ones.
    EXPECT_NEAR (len.proportionOfLengthToValue (0.5), 1.0, 1e-9) << "LEN has 1.0 at half travel";
    EXPECT_NEAR (len.getMinimum(), 0.0625, 1e-12);
    EXPECT_NEAR (len.getMaximum(), 16.0, 1e-12);
    EXPECT_EQ (encoder (rig, 6).getMaximum(), 25.0) << "COND: every condition";

    const int undoBefore = undoLabels (rig).size();
    turn (rig, 0, 61.0);
    turn (rig, 2, len.proportionOfLengthToValue (0.5));
    // A count is whole, so 3.4 must end up as 3.
    turn (rig, 4, 3.4);
    EXPECT_EQ (e.newTrigStep.note, 61);
    EXPECT_NEAR (e.newTrigStep.length, 1.0f, 1e-6f);
    EXPECT_EQ (e.newTrigStep.retrigCount, 3);
    // The template belongs to the editor and not to the pattern, so changing it opens no stroke
    // and gives undo nothing to take back.
    EXPECT_EQ (undoLabels (rig).size(), undoBefore);
    EXPECT_FALSE (rig.processor->strokeSnapshot.has_value());

    e.stepClicked (0, 9, {});
    EXPECT_EQ (stepOf (rig, 0, 9).note, 61) << "the next new trig takes it";

    // With a step held the TRIG page edits that step as a stroke.
    e.holdStep (9);
    EXPECT_EQ (encoder (rig, 0).getTooltip(), "NOTE  (STEP 10)");
    EXPECT_EQ (encoder (rig, 0).getValue(), 61.0);
    turn (rig, 0, 64.0);
    turn (rig, 0, 66.0);
    e.encoderLetGo (0);
    EXPECT_EQ (stepOf (rig, 0, 9).note, 66);
    EXPECT_EQ (undoLabels (rig)[0], "STEP  NOTE  LINE 1 STEP 10");
    // Editing the held step does not write back into the template, which keeps its 61 for later
    // trigs.
    EXPECT_EQ (e.newTrigStep.note, 61);
}

TEST (DeskBinding, aHeldStepStrokeMakesALockTrigAsOneNamedUndoStep)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.selectLine (1);
    e.selectPage (2);
    e.holdStep (4);
    // The attachments must be gone while a step is held, or a turn would move the line's parameter
    // along with the lock.
    EXPECT_TRUE (e.deskAttachments.empty());
    for (int j = 0; j < 8; ++j)
        EXPECT_FALSE (encoder (rig, j).getProperties().contains ("midiTarget")) << j;
    EXPECT_NEAR (encoder (rig, 1).getValue(), rig.plain (67), 1e-3) << "the parameter's value while there is no lock";
    EXPECT_EQ (encoder (rig, 1).getTooltip(), vorn::tembra::getParamSpec (67).name + "  |  LOCK ON STEP 05 (RIGHT-CLICK: REMOVE THE LOCK)");
    EXPECT_FALSE ((bool) encoder (rig, 1).getProperties()["locked"]);

    // Parameter 67 is 50 + 17, number 17 of the second line. Its value is read before the turns to
    // prove below that they leave it alone.
    const float cutoff = rig.plain (67);
    const int undoBefore = undoLabels (rig).size();
    turn (rig, 1, 2000.0);
    turn (rig, 1, 2500.0);
    EXPECT_EQ (undoLabels (rig).size(), undoBefore) << "nothing is recorded while the stroke is open";
    const auto& s = stepOf (rig, 1, 4);
    // The second turn must find the existing lock and overwrite it. Adding another would use up
    // one of the step's slots for each movement of the encoder.
    ASSERT_EQ (s.lockCount, 1) << "the same lock again";
    // A lock stores the number within the line, 17, because the step already belongs to a line.
    EXPECT_EQ (s.locks[0].param, 17);
    EXPECT_NEAR (s.locks[0].value, 2500.0f, 0.5f);
    EXPECT_TRUE (s.lockTrig);
    EXPECT_FALSE (s.trig);
    EXPECT_TRUE ((bool) encoder (rig, 1).getProperties()["locked"]);
    EXPECT_EQ (rig.plain (67), cutoff) << "the lock, never the parameter";
    {
        auto& engine = VornTembraProcessorProbe::engine (*rig.processor);
        // The pending pattern is read under the engine's own lock. The braces release it before
        // encoderLetGo, because a SpinLock is not re-entrant and a hand-off on this thread would
        // wait for itself.
        const juce::SpinLock::ScopedLockType lock (engine.handOffLock);
        EXPECT_TRUE (engine.pendingPattern == rig.processor->held.pattern) << "handed to the engine at once";
    }

    e.encoderLetGo (1);
    EXPECT_EQ (undoLabels (rig).size(), undoBefore + 1);
    EXPECT_EQ (undoLabels (rig)[0], "LOCK  CUT  LINE 2 STEP 05");
    EXPECT_FALSE (rig.processor->strokeSnapshot.has_value());

    // Binding again reads the encoder's value back from the step, which shows that the lock is
    // stored there and not just on the slider.
    e.bindDesk();
    EXPECT_NEAR (encoder (rig, 1).getValue(), 2500.0, 0.5) << "the lock's value";
    EXPECT_TRUE ((bool) encoder (rig, 1).getProperties()["locked"]);

    rig.processor->undoManager.undo();
    EXPECT_TRUE (stepOf (rig, 1, 4) == vorn::tembra::Step());
}

TEST (DeskBinding, aMoveWithoutTheMouseClosesItsStrokeSoonAfter)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.selectPage (3);
    e.holdStep (0);
    turn (rig, 0, 1.0);
    EXPECT_TRUE (rig.processor->strokeSnapshot.has_value());
    // Nobody calls encoderLetGo here: the stroke closes through the message queue, which a test
    // has to run itself.
    pumpUntil ([&rig]
               { return ! rig.processor->strokeSnapshot.has_value(); });
    EXPECT_FALSE (rig.processor->strokeSnapshot.has_value());
    EXPECT_EQ (undoLabels (rig)[0], "LOCK  MODE  LINE 1 STEP 01");
}

TEST (DeskBinding, atTwelveLocksANewOneIsRefusedAndNotShownAsLockedWhileTheOthersStillMove)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& s = stepOf (rig, 0, 7);
    s.trig = true;
    // 17, the cutoff, is left out, so locking it would need a thirteenth slot. 10 sits at index 7
    // and is the one moved later, through encoder 3 of page 1.
    const int ks[] = { 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14 };
    for (int i = 0; i < 12; ++i)
        s.locks[(size_t) i] = { ks[i], 0.1f };
    s.lockCount = 12;
    rig.processor->publishHeld();
    const auto full = s;

    e.selectPage (2);
    e.holdStep (7);
    turn (rig, 1, 3000.0);
    // The slider has already moved when the lock is refused, so the step, the locked mark and the
    // undo history are each checked to have stayed behind.
    EXPECT_EQ (e.message, "LOCKS  |  A STEP HOLDS 12 LOCKS AT MOST");
    EXPECT_TRUE (stepOf (rig, 0, 7) == full);
    EXPECT_FALSE ((bool) encoder (rig, 1).getProperties()["locked"]) << "no lock to show";
    e.encoderLetGo (1);
    EXPECT_FALSE (undoLabels (rig).contains ("LOCK  CUT  LINE 1 STEP 08")) << "nothing changed";

    e.selectPage (1);
    EXPECT_TRUE ((bool) encoder (rig, 3).getProperties()["locked"]);
    // The limit is on new locks, so a full step still lets an existing one change its value in
    // place.
    turn (rig, 3, 0.6);
    e.encoderLetGo (3);
    EXPECT_EQ (stepOf (rig, 0, 7).lockCount, 12);
    EXPECT_NEAR (stepOf (rig, 0, 7).locks[7].value, 0.6f, 1e-6f);
    EXPECT_EQ (undoLabels (rig)[0], "LOCK  COLOR  LINE 1 STEP 08");
}

// Whatever lets the held step go while an encoder stroke is open, the stroke stays one undo step
// of its own, named after the step it began on, and undoing what came after leaves its lock.
TEST (DeskBinding, aStrokeLeftOpenIsStillOneUndoStepOfTheStepItBeganOn)
{
    // One way to interrupt a stroke on step index 4 of the first line. The loop below makes the
    // same stroke before each of them.
    struct Case
    {
        const char* what;
        std::function<void (EditorRig&)> letGo;
    };
    const Case cases[] = {
        { "escape", [] (EditorRig& r)
          {
              r.editor->heldStepIndex = -1;
              r.editor->bindDesk();
          } },
        { "another line", [] (EditorRig& r)
          { r.editor->selectLine (5); } },
        { "HOLD off", [] (EditorRig& r)
          {
              r.editor->holdMode = true;
              r.editor->editKeys[0]->onClick();
          } },
        { "FUNC LINE", [] (EditorRig& r)
          {
              r.editor->funcKey.onClick();
              r.editor->trigKeyPressed (6, {});
          } },
        { "a factory preset", [] (EditorRig& r)
          { r.processor->loadFactoryPreset (2); } },
        { "a kit", [] (EditorRig& r)
          { r.processor->applyKit (r.processor->currentValues(), {}, "K"); } },
        { "a sequence", [] (EditorRig& r)
          { r.processor->applySequence (r.processor->currentValues(), {}, "S"); } },
        { "a recorded note", [] (EditorRig& r)
          {
              auto& ring = VornTembraProcessorProbe::engine (*r.processor).recordedHits;
              {
                  // The scope's destructor commits the write, so these inner braces must close
                  // before takeRecorded, which would otherwise find no hit in the ring.
                  const auto scope = ring.fifo.write (1);
                  ASSERT_EQ (scope.blockSize1, 1);
                  ring.hits[scope.startIndex1] = { 0, 9, 60, 0.5f };
              }
              r.processor->takeRecorded();
              // The hit landed on step index 9 and step 4 is still held, so here it is the
              // recording that ends the stroke and not a released step.
              ASSERT_TRUE (r.editor->heldStepIndex == 4 && stepOf (r, 0, 9).trig);
          } },
        { "a step menu's choice", [] (EditorRig& r)
          { r.editor->stepMenuChosen (0, 4, stepOf (r, 0, 4), r.processor->held.cords, vorn::tembra::ui::stepMenuId::trig); } },
        { "a condition", [] (EditorRig& r)
          {
              r.editor->conditionChosen (0, 4, vorn::tembra::ui::stepMenuId::conditionBase + 3);
              r.editor->heldStepIndex = -1;
              r.editor->bindDesk();
          } },
        { "a click on the held step", [] (EditorRig& r)
          { r.editor->stepClicked (0, 4, {}); } },
        { "an alt-click on the held step", [] (EditorRig& r)
          { r.editor->stepClicked (0, 4, juce::ModifierKeys::altModifier); } },
    };
    const juce::String label = "LOCK  RES  LINE 1 STEP 05";
    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& e = *rig.editor;
        // The step starts with a trig and no locks. Undoing the stroke must bring back exactly
        // that, and not an empty step.
        stepOf (rig, 0, 4).trig = true;
        rig.processor->publishHeld();
        e.selectPage (2);
        e.holdStep (4);
        turn (rig, 2, 0.9);
        ASSERT_TRUE (rig.processor->strokeSnapshot.has_value()) << c.what;
        // Copied before the interruption, because some of the cases go on to change this very
        // step.
        const auto stroked = stepOf (rig, 0, 4);

        c.letGo (rig);
        EXPECT_FALSE (rig.processor->strokeSnapshot.has_value()) << c.what;
        // The mouse comes up after the stroke has already been recorded. This late call must not
        // record it a second time, which the count of exactly one label checks.
        e.encoderLetGo (2);
        const auto labels = undoLabels (rig);
        ASSERT_EQ (std::count (labels.begin(), labels.end(), label), 1) << c.what;

        // Labels run from newest to oldest, so the stroke's index is the number of undo steps made
        // after it. If it is the newest, the index is 0 and the loop undoes nothing.
        for (int i = 0; i < labels.indexOf (label); ++i)
            rig.processor->undoManager.undo();
        EXPECT_TRUE (stepOf (rig, 0, 4) == stroked) << c.what << ": what came after undoes apart";
        // One more undo takes back the stroke alone: the lock goes and the trig from the set-up
        // stays.
        rig.processor->undoManager.undo();
        EXPECT_EQ (stepOf (rig, 0, 4).lockCount, 0) << c.what;
        EXPECT_TRUE (stepOf (rig, 0, 4).trig) << c.what;
    }
}
