/*
 * Checks how edits to the processor's Held state (pattern, cords, names, selected line) become
 * undo steps and reach the engine. An edit changes the Held, is recorded only if the pattern or
 * the cords in use differ, and is handed over through the engine's pending flags, which the tests
 * read through a probe. Further tests cover parameter values sharing an undo step with a Held
 * change, notes recorded by the engine, and the match between the edited slot and the playing one.
 * Because construction hands over a state of its own, tests that look at the flags clear them
 * first.
 */
#include "ProcessorProbe.h"
#include "ProcessorRig.h"

#include "docks/HistoryNames.h"
#include "processor/RouteStep.h"

#include <gtest/gtest.h>

using vorn::tembra::ui::HistoryNames;
using Held = VornTembraProcessor::Held;

namespace
{
    // Each test gets a fresh processor, so undo history, pattern bank and engine slots start from
    // their defaults.
    class HeldState : public testing::Test
    {
    protected:
        std::unique_ptr<VornTembraProcessor> processor = vorn::test::makeProcessor();

        // Forgets what construction handed over, so a test sees only its own hand-overs.
        void forgetHandOver()
        {
            VornTembraProcessorProbe::engine (*processor).patternPending = false;
            VornTembraProcessorProbe::engine (*processor).cordsPending = false;
        }

        void setTrig (int line, int step, int note = 60)
        {
            processor->heldStep ("LINE " + juce::String (line + 1) + " STEP " + juce::String (step + 1) + "  TRIG",
                                 [=] (Held& h)
                                 {
                                     auto& s = h.pattern.lines[(size_t) line].steps[(size_t) step];
                                     s.trig = true;
                                     s.note = note;
                                 });
        }

        juce::String undoLabel() const { return HistoryNames::labelOf (processor->undoManager.getUndoDescription()); }

        void pushHits (std::initializer_list<vorn::tembra::Engine::RecordedHit> hits)
        {
            auto& ring = VornTembraProcessorProbe::engine (*processor).recordedHits;
            // The write scope hands out the slots in up to two blocks when the ring wraps, and the
            // hits become readable when it is destroyed at the end of this function.
            const auto scope = ring.fifo.write ((int) hits.size());
            // A ring without enough room gives fewer slots than asked for, and the copying below
            // would then lose hits silently.
            ASSERT_EQ (scope.blockSize1 + scope.blockSize2, (int) hits.size());
            // One iterator runs through both blocks, so the hits keep their order across the wrap.
            auto next = hits.begin();
            for (int i = 0; i < scope.blockSize1; ++i)
                ring.hits[scope.startIndex1 + i] = *next++;
            for (int i = 0; i < scope.blockSize2; ++i)
                ring.hits[scope.startIndex2 + i] = *next++;
        }
    };
}

TEST_F (HeldState, anEditIsOneNamedTransactionThatUndoAndRedoRestore)
{
    forgetHandOver();
    const auto before = processor->held;

    setTrig (0, 4, 62);
    const auto after = processor->held;

    EXPECT_TRUE (processor->held.pattern.lines[0].steps[4].trig);
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), 1);
    EXPECT_EQ (undoLabel(), "LINE 1 STEP 5  TRIG");
    // The undo manager limits its history by these units. One Held edit counts as 1000, whatever
    // it changed.
    EXPECT_EQ (processor->undoManager.getNumberOfUnitsTakenUpByStoredCommands(), 1000);
    // Both parts are handed over even though this edit touched the pattern alone.
    EXPECT_TRUE (VornTembraProcessorProbe::engine (*processor).patternPending);
    EXPECT_TRUE (VornTembraProcessorProbe::engine (*processor).cordsPending);

    ASSERT_TRUE (processor->undoManager.undo());
    EXPECT_TRUE (processor->held.pattern == before.pattern);
    EXPECT_FALSE (processor->held.pattern.lines[0].steps[4].trig);

    ASSERT_TRUE (processor->undoManager.redo());
    EXPECT_TRUE (processor->held.pattern == after.pattern);
    EXPECT_TRUE (processor->held.pattern.lines[0].steps[4].trig);
    EXPECT_EQ (processor->held.pattern.lines[0].steps[4].note, 62);
}

TEST_F (HeldState, redoRestoresTheRecordedAfterStateNotARecomputedOne)
{
    setTrig (2, 0);
    const auto recorded = processor->held.pattern;
    processor->undoManager.undo();
    // Something outside the history changes the live pattern meanwhile.
    processor->held.pattern.lines[5].length = 7;
    // Redo puts back the whole recorded pattern instead of running the edit again. Running it
    // again would set the trig but leave the changed length of 7, where the recorded one is 16.
    processor->undoManager.redo();
    EXPECT_TRUE (processor->held.pattern == recorded);
    EXPECT_EQ (processor->held.pattern.lines[5].length, 16);
}

TEST_F (HeldState, anEditThatChangesNothingRecordsAndHandsOverNothing)
{
    forgetHandOver();
    processor->heldStep ("NOTHING", [] (Held&) {});
    // Names, program, factory number and selected line do not count as a change on their own.
    processor->heldStep ("NAMES AND LINE ONLY", [] (Held& h)
                         {
        h.presetName = "OTHER";
        h.kitName = "KIT";
        h.program = 4;
        h.factory = 3;
        h.selectedLine = 5; });

    EXPECT_FALSE (processor->undoManager.canUndo());
    EXPECT_EQ (processor->undoManager.getNumberOfUnitsTakenUpByStoredCommands(), 0);
    EXPECT_FALSE (VornTembraProcessorProbe::engine (*processor).patternPending);
    EXPECT_FALSE (VornTembraProcessorProbe::engine (*processor).cordsPending);
    EXPECT_EQ (processor->activeLine().load(), 0);
    EXPECT_EQ (processor->held.presetName, "OTHER"); // the edit itself still ran
}

TEST_F (HeldState, smallChangesOfPatternOrCordsAreEdits)
{
    struct Case
    {
        const char* what;
        std::function<void (Held&)> edit;
    };
    // The cases build on each other and must keep this order: the cord's amount counts as an edit
    // only because the case before it raised the count to 1, which puts cord 0 in use.
    const Case cases[] {
        { "a step beyond the line's length", [] (Held& h)
          { h.pattern.lines[1].steps[40].trig = true; } },
        { "a line's speed", [] (Held& h)
          { h.pattern.lines[7].speed = 2; } },
        { "a cord's anchored flag", [] (Held& h)
          { h.cords.cords[0].anchored = true; h.cords.count = 1; } },
        { "a used cord's amount", [] (Held& h)
          { h.cords.cords[0].amount = 0.25f; } },
        { "the number of cords", [] (Held& h)
          { h.cords.count = 2; } },
    };
    for (const auto& c : cases)
    {
        const int before = processor->undoManager.getUndoDescriptions().size();
        processor->heldStep (c.what, c.edit);
        EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), before + 1) << c.what;
    }

    // A slot past the count holds nothing that plays.
    const int before = processor->undoManager.getUndoDescriptions().size();
    // The count is 2 by now, so slot 20 is not compared and the edit leaves no undo step.
    processor->heldStep ("UNUSED SLOT", [] (Held& h)
                         { h.cords.cords[20].amount = -0.3f; });
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), before);
}

TEST_F (HeldState, cordsCompareByCountAndUsedCordsOnly)
{
    vorn::tembra::Cords a, b;
    EXPECT_TRUE (VornTembraProcessor::sameCords (a, b));
    // Slot 5 lies beyond both counts, so its amount plays no part until the counts reach 6 below.
    b.cords[5].amount = 0.9f;
    EXPECT_TRUE (VornTembraProcessor::sameCords (a, b));
    a.count = b.count = 6;
    EXPECT_FALSE (VornTembraProcessor::sameCords (a, b));
    b.cords[5].amount = a.cords[5].amount = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (VornTembraProcessor::sameCords (a, b)); // a NaN amount never equals
    // With the counts back at 4 the NaN in slot 5 is out of reach, and the two compare equal
    // again.
    a.count = 4;
    b.count = 4;
    EXPECT_TRUE (VornTembraProcessor::sameCords (a, b));
    // A different count is enough to differ, whatever the cords themselves hold.
    b.count = 5;
    EXPECT_FALSE (VornTembraProcessor::sameCords (a, b));
}

TEST_F (HeldState, undoAndRedoKeepTheSelectedLine)
{
    setTrig (0, 0);
    processor->held.selectedLine = 6;
    processor->undoManager.undo();
    EXPECT_EQ (processor->held.selectedLine, 6);
    EXPECT_EQ (processor->activeLine().load(), 6);
    processor->held.selectedLine = 3;
    processor->undoManager.redo();
    EXPECT_EQ (processor->held.selectedLine, 3);
    EXPECT_EQ (processor->activeLine().load(), 3);
}

TEST_F (HeldState, anEmptyEditDoesNothingNotEvenOpenATransaction)
{
    setTrig (0, 0);
    // An empty std::function throws when called, so it has to be noticed before the edit runs.
    processor->heldStep ("EMPTY", {});
    // With no new transaction begun, the next unnamed action joins the last one.
    processor->undoManager.perform (new vorn::multiout::RouteStep (&processor->outsMask, 0, 1, {}));
    // Had the empty edit opened a transaction, the route step would sit in it and there would be
    // two descriptions.
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), 1);
    EXPECT_EQ (undoLabel(), "LINE 1 STEP 1  TRIG");
}

TEST_F (HeldState, undoOfAnEditMadeOnAnotherSlotReturnsToThatSlot)
{
    setTrig (0, 0); // an edit on slot 0
    const auto slot0 = processor->held.pattern;

    // Slot 9 becomes the edited slot (as choosing a pattern while stopped does), and the engine
    // ends up playing a third slot with no switch waiting.
    processor->patternBank[0] = processor->held.pattern;
    // The fields are set by hand here, so bank slot 0 has to be filled first, just as a real
    // change of slot would store the pattern it leaves.
    processor->held.currentPattern = 9;
    processor->held.pattern = processor->patternBank[9];
    processor->held.pattern.lines[3].length = 5;
    // The engine plays slot 4 and has no request waiting, which is the case where undo must force
    // its pattern in instead of tagging it with a slot.
    VornTembraProcessorProbe::engine (*processor).currentSlot = 4;
    VornTembraProcessorProbe::engine (*processor).requestedSlot = -1;
    forgetHandOver();

    processor->undoManager.undo();

    // Undo replaces the live pattern with that of slot 0, so without storing it first the length
    // of 5 set on slot 9 would be lost.
    EXPECT_EQ (processor->patternBank[9].lines[3].length, 5); // the live pattern went to its own slot first
    EXPECT_EQ (processor->held.currentPattern, 0);
    EXPECT_TRUE (processor->held.pattern == vorn::tembra::Pattern());
    EXPECT_TRUE (processor->patternBank[0] == processor->held.pattern);
    // The engine jumps to the Held's slot at once.
    EXPECT_EQ (processor->currentSlot(), 0);
    EXPECT_TRUE (VornTembraProcessorProbe::engine (*processor).patternPending);
    // A pending slot of -1 marks a forced hand-over, in contrast to a pattern tagged with the slot
    // it belongs to.
    EXPECT_EQ (VornTembraProcessorProbe::engine (*processor).pendingPatternSlot, -1);
    EXPECT_TRUE (VornTembraProcessorProbe::engine (*processor).cordsPending);

    processor->undoManager.redo();
    EXPECT_TRUE (processor->held.pattern == slot0);
}

TEST_F (HeldState, theSlotRuleChoosesTheHandOverForm)
{
    struct Case
    {
        int playing;
        int requested;
        bool forced;
    };
    // The Held's slot is 3 in each case. Only the last one has the engine elsewhere with nothing
    // requested, so there a pattern tagged 3 would not match the slot being played.
    const Case cases[] {
        { 3, -1, false }, // the engine plays the Held's slot: tagged
        { 8, 5, false },  // a switch waits for its boundary: tagged with the Held's slot
        { 8, -1, true },  // the engine plays another slot, nothing waits: forced
    };
    for (const auto& c : cases)
    {
        processor->held.currentPattern = 3;
        processor->held.selectedLine = 11; // out of range: clamped when published
        VornTembraProcessorProbe::engine (*processor).currentSlot = c.playing;
        VornTembraProcessorProbe::engine (*processor).requestedSlot = c.requested;
        forgetHandOver();

        processor->publishHeld();

        EXPECT_TRUE (VornTembraProcessorProbe::engine (*processor).patternPending);
        EXPECT_EQ (VornTembraProcessorProbe::engine (*processor).pendingPatternSlot, c.forced ? -1 : 3) << c.playing;
        // A tagged hand-over leaves the playing slot and any request alone, while a forced one
        // moves the engine to slot 3 and clears the request.
        EXPECT_EQ (processor->currentSlot(), c.forced ? 3 : c.playing);
        EXPECT_EQ (VornTembraProcessorProbe::engine (*processor).requestedSlot.load(), c.forced ? -1 : c.requested);
        EXPECT_TRUE (VornTembraProcessorProbe::engine (*processor).cordsPending);
        EXPECT_EQ (processor->activeLine().load(), 7);
    }
}

TEST_F (HeldState, setValuesAndTheHeldSwapOfOneActionAreOneUndoStep)
{
    // The state is copied before anything changes, since addHeldStep needs it as the point undo
    // returns to.
    const auto before = processor->held;
    std::array<float, 440> values {};
    // Starting from the present values keeps the other parameters still, so the action changes
    // just the three set below.
    for (int i = 0; i < 440; ++i)
        values[(size_t) i] = processor->rawValues[(size_t) i]->load();
    values[17] = 4000.0f; // line 1 CUTOFF
    values[413] = -9.0f;  // OUTPUT
    values[7] = 3.0f;     // TIMBRE MODEL, a choice

    // The order matters: setValues starts the named transaction, and addHeldStep then joins it.
    // That is how one undo takes back both the parameters and the Held.
    processor->setValues (values, HistoryNames::name ("PRESET  TEST"));
    processor->held.presetName = "TEST";
    processor->held.pattern.lines[0].steps[0].trig = true;
    processor->publishHeld();
    processor->addHeldStep (before);

    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), 1);
    EXPECT_EQ (undoLabel(), "PRESET  TEST");
    // The value goes through the parameter's 0..1 form and back, so a cutoff of 4000 is compared
    // with some room, while a choice comes back exactly.
    EXPECT_NEAR (processor->rawValues[17]->load(), 4000.0f, 0.5f);
    EXPECT_EQ (processor->rawValues[7]->load(), 3.0f);

    processor->undoManager.undo();
    // A single undo returns all three parameters to their starting values, 1400, -3 and 0,
    // together with the name and the trig.
    EXPECT_NEAR (processor->rawValues[17]->load(), 1400.0f, 0.01f);
    EXPECT_NEAR (processor->rawValues[413]->load(), -3.0f, 1.0e-4f);
    EXPECT_EQ (processor->rawValues[7]->load(), 0.0f);
    EXPECT_EQ (processor->held.presetName, "INIT");
    EXPECT_FALSE (processor->held.pattern.lines[0].steps[0].trig);

    processor->undoManager.redo();
    EXPECT_NEAR (processor->rawValues[17]->load(), 4000.0f, 0.5f);
    EXPECT_NEAR (processor->rawValues[413]->load(), -9.0f, 1.0e-4f);
    EXPECT_EQ (processor->held.presetName, "TEST");
}

TEST_F (HeldState, setValuesWithTheCurrentValuesNotifiesNobodyYetNamesTheNextStep)
{
    // Counts what a host would be told about parameter changes and gestures.
    struct Counter : juce::AudioProcessorListener
    {
        int changes = 0, gestures = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    } counter;
    processor->addListener (&counter);

    const int generation = processor->midiMap->generation.load();
    std::array<float, 440> values {};
    for (int i = 0; i < 440; ++i)
        values[(size_t) i] = processor->params[(size_t) i]->convertFrom0to1 (processor->params[(size_t) i]->getValue());
    // A difference this small does not count as a new value, so it must not reach the listener
    // either.
    values[100] += 1.0e-7f;
    values[5] = std::numeric_limits<float>::quiet_NaN(); // not a value: left alone
    processor->setValues (values, HistoryNames::name ("SAME"));
    // The counter lives on this test's stack, so it is taken off the processor before it goes out
    // of scope.
    processor->removeListener (&counter);

    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (counter.gestures, 0);
    // The MIDI map's generation goes up once for the call, even though no parameter moved.
    EXPECT_EQ (processor->midiMap->generation.load(), generation + 1);
    EXPECT_FALSE (processor->undoManager.canUndo());

    // The HeldSwap of the same action opens the transaction under that name.
    const auto before = processor->held;
    processor->held.pattern.lines[2].length = 3;
    // No action was recorded under "SAME" so far, yet the name is still waiting, and this Held
    // step takes it.
    processor->addHeldStep (before);
    EXPECT_EQ (undoLabel(), "SAME");
}

TEST_F (HeldState, recordedNotesLandAsOneStepNamedAfterTheFirstHit)
{
    pushHits ({ { 1, 4, 64, 0.01f } });
    processor->takeRecorded();
    EXPECT_EQ (undoLabel(), "REC  LINE 2  STEP 5");
    const auto& step = processor->held.pattern.lines[1].steps[4];
    EXPECT_TRUE (step.trig);
    EXPECT_FALSE (step.lockTrig);
    EXPECT_EQ (step.note, 64);
    EXPECT_EQ (step.velocity, 0.05f);

    pushHits ({ { 3, 0, 50, 1.3f }, { 0, 63, 70, 0.5f } });
    // The step is given a lock trig by hand, because a recorded note must turn it into a normal
    // trig.
    processor->held.pattern.lines[3].steps[0].lockTrig = true;
    processor->takeRecorded();
    // With several hits the name gives the line of the first one and the number of notes instead
    // of a step. The velocity of 1.3 is cut to 1.
    EXPECT_EQ (undoLabel(), "REC  LINE 4  2 NOTES");
    EXPECT_EQ (processor->held.pattern.lines[3].steps[0].velocity, 1.0f);
    EXPECT_FALSE (processor->held.pattern.lines[3].steps[0].lockTrig);
    EXPECT_EQ (processor->held.pattern.lines[0].steps[63].note, 70);
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), 2);

    processor->takeRecorded(); // nothing waits: no step
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), 2);
}

TEST_F (HeldState, atMostThirtyTwoRecordedNotesAreTakenPerTick)
{
    for (int i = 0; i < 40; ++i)
        pushHits ({ { i % 8, i, 60, 0.7f } });

    processor->takeRecorded();
    EXPECT_EQ (undoLabel(), "REC  LINE 1  32 NOTES");
    EXPECT_TRUE (processor->held.pattern.lines[7].steps[31].trig);
    EXPECT_FALSE (processor->held.pattern.lines[0].steps[32].trig);

    processor->takeRecorded();
    EXPECT_EQ (undoLabel(), "REC  LINE 1  8 NOTES");
    EXPECT_TRUE (processor->held.pattern.lines[7].steps[39].trig);
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), 2);
}

TEST_F (HeldState, aRecordedHitOutsideThePatternIsDropped)
{
    // The first three lie outside the eight lines or 64 steps. The last has a valid place but an
    // odd note and velocity, so it lands with note 300 limited to 127 and the infinite velocity
    // replaced by 0.8.
    pushHits ({ { 9, 3, 60, 0.5f }, { 2, 64, 60, 0.5f }, { -1, 0, 60, 0.5f }, { 2, 2, 300, std::numeric_limits<float>::infinity() } });
    processor->takeRecorded();
    EXPECT_EQ (undoLabel(), "REC  LINE 8  4 NOTES");
    const auto& step = processor->held.pattern.lines[2].steps[2];
    EXPECT_TRUE (step.trig);
    EXPECT_EQ (step.note, 127);
    EXPECT_EQ (step.velocity, 0.8f);
    int trigs = 0;
    for (const auto& line : processor->held.pattern.lines)
        for (const auto& s : line.steps)
            trigs += s.trig ? 1 : 0;
    EXPECT_EQ (trigs, 1);
}

TEST_F (HeldState, theHeldFollowsASwitchTheEngineMadeOnItsOwn)
{
    // Slot 6 and the live pattern get different marks, so the checks below can tell which one was
    // stored and which was loaded.
    processor->patternBank[6].lines[0].length = 9;
    processor->held.pattern.lines[1].length = 2;
    VornTembraProcessorProbe::engine (*processor).currentSlot = 6;
    forgetHandOver();

    // An open stroke keeps the state it started from, and changing slot halfway would mix two
    // patterns in one edit.
    processor->strokeSnapshot = processor->held; // no catch-up while a stroke is open
    processor->catchUpWithEngine();
    EXPECT_EQ (processor->held.currentPattern, 0);
    processor->strokeSnapshot.reset();

    VornTembraProcessorProbe::engine (*processor).requestedSlot = 2; // nor while a switch is requested
    processor->catchUpWithEngine();
    EXPECT_EQ (processor->held.currentPattern, 0);
    VornTembraProcessorProbe::engine (*processor).requestedSlot = -1;

    processor->catchUpWithEngine();
    EXPECT_EQ (processor->held.currentPattern, 6);
    EXPECT_EQ (processor->held.pattern.lines[0].length, 9);
    // The live pattern goes into its old slot before slot 6 is loaded, so its line length of 2 is
    // kept.
    EXPECT_EQ (processor->patternBank[0].lines[1].length, 2);
    EXPECT_TRUE (VornTembraProcessorProbe::engine (*processor).patternPending);
    // The pattern is tagged with slot 6, which the engine already plays. The cords are not handed
    // over again, and the switch leaves no undo step.
    EXPECT_EQ (VornTembraProcessorProbe::engine (*processor).pendingPatternSlot, 6);
    EXPECT_FALSE (VornTembraProcessorProbe::engine (*processor).cordsPending);
    EXPECT_FALSE (processor->undoManager.canUndo());

    VornTembraProcessorProbe::engine (*processor).currentSlot = 500; // not a slot: ignored
    processor->catchUpWithEngine();
    EXPECT_EQ (processor->held.currentPattern, 6);
}

TEST_F (HeldState, slotsFromOutsideAreClampedOrRefused)
{
    forgetHandOver();
    // A tagged pattern for a slot beyond the bank is refused without raising the flag, while -1 is
    // accepted.
    processor->publishPattern (processor->held.pattern, 200);
    EXPECT_FALSE (VornTembraProcessorProbe::engine (*processor).patternPending);
    processor->publishPattern (processor->held.pattern, -1);
    EXPECT_TRUE (VornTembraProcessorProbe::engine (*processor).patternPending);

    // The forced form limits its slot to 0..127 instead of refusing it, so 300 becomes 127 and -4
    // becomes 0.
    processor->publishForcedPattern (processor->held.pattern, 300);
    EXPECT_EQ (processor->currentSlot(), 127);
    processor->publishForcedPattern (processor->held.pattern, -4);
    EXPECT_EQ (processor->currentSlot(), 0);

    // The length change is what makes this a recorded edit; the slot number 999 is limited to 127
    // on the way.
    processor->heldStep ("ODD SLOT", [] (Held& h)
                         {
        h.currentPattern = 999;
        h.pattern.lines[0].length = 4; });
    EXPECT_EQ (processor->held.currentPattern, 127);
    processor->undoManager.undo();
    EXPECT_EQ (processor->held.currentPattern, 0);
    // Undo returns to slot 0 but first stores the live pattern in slot 127, so the length of 4 is
    // found there.
    EXPECT_EQ (processor->patternBank[127].lines[0].length, 4);
}
