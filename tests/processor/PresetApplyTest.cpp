/*
 * Checks what a factory preset, a kit and a sequence each take from their source and what they
 * leave on the board, how undo and redo treat them, and how the host's program calls use the
 * presets. A preset takes sound, steps and cords; a kit takes sound and cords; a sequence takes
 * the steps with SEQUENCER and SWING. prepareBoard first moves the controls in question away from
 * the source, since a kept value and a taken one could otherwise be equal. It also empties the
 * history and resets the engine's flags, so what a test finds there comes from the apply call.
 */
#include "ApplyRig.h"
#include "ProcessorProbe.h"

#include "model/ParamTable.h"

using namespace vorn::tembra;

namespace vorn::test
{
    namespace
    {
        // MIDI IN, TEMPO, the VAIVÉN controls and PATTERN CHANGE.
        bool isKept (int i) { return i == kMidiMode || (i >= kTempo && i <= kPatChange); }

        constexpr int kAPreset = 5;

        class PresetApply : public ApplyTest
        {
        protected:
            // A board away from the preset: every kept control, SEQUENCER and SWING moved, a
            // named kit and sequence, a pattern and a selected line.
            void prepareBoard (int preset)
            {
                // These are the controls that at least one kind of apply must leave alone.
                for (int i = 0; i < Processor::numParams; ++i)
                    if (isKept (i) || i == kSeqOn || i == kSwing)
                        moveAway (i, preset);
                // Set after the loop, which has moved TEMPO too, so that a test can check for a
                // known 97.
                setPlain (*processor, kTempo, 97.0f);
                processor->held.kitName = "OLD KIT";
                processor->held.sequenceName = "OLD SEQUENCE";
                processor->held.presetName = "OLD";
                processor->held.program = 3;
                processor->held.factory = 3;
                // The selected line and the current pattern slot are not part of a preset; they
                // are moved off zero to show that they survive a load.
                processor->held.selectedLine = 4;
                processor->held.currentPattern = 2;
                processor->held.pattern.lines[2].steps[9].trig = true;
                processor->parameters.syncToTree(); // as the tree's own timer would have by now
                // Has to follow syncToTree, or values still pending could reach the history after
                // it was cleared and be counted as steps.
                processor->undoManager.clearUndoHistory();
                // Cleared so that a flag found set later shows that the load handed the engine a
                // new pattern and new cords.
                VornTembraProcessorProbe::engine (*processor).patternPending = false;
                VornTembraProcessorProbe::engine (*processor).cordsPending = false;
            }
        };
    }

    //==============================================================================
    TEST_F (PresetApply, AFactoryPresetTakesItsSoundAndStepsAndKeepsTempoMidiInVaivenAndPatternChange)
    {
        prepareBoard (kAPreset);
        const auto before = processor->currentValues();
        // Puts a roll in place, so that the checks at the end can see the load drop it.
        pretendRolled();

        ASSERT_TRUE (processor->loadFactoryPreset (kAPreset));

        const auto& preset = factory (kAPreset);
        for (int i = 0; i < Processor::numParams; ++i)
        {
            SCOPED_TRACE (getParamSpec (i).id);
            const float expected = isKept (i) ? before[(size_t) i] : settled (i, preset.values[(size_t) i]);
            // The tolerance is partly relative, as the values cover very different ranges: 0.001
            // near zero, about 0.1 at a tempo of 97.
            EXPECT_NEAR (plainOf (*processor, i), expected, 1.0e-3f * (1.0f + std::abs (expected)));
        }
        EXPECT_NEAR (plainOf (*processor, kTempo), 97.0f, 1.0e-3f);

        const auto& h = processor->held;
        EXPECT_EQ (h.presetName, preset.name);
        EXPECT_EQ (h.program, kAPreset);
        EXPECT_EQ (h.factory, kAPreset);
        EXPECT_TRUE (h.pattern == preset.pattern);
        EXPECT_TRUE (Processor::sameCords (h.cords, preset.cords));
        // The names of an earlier kit and sequence no longer describe the board once a whole
        // preset is loaded.
        EXPECT_TRUE (h.kitName.isEmpty());
        EXPECT_TRUE (h.sequenceName.isEmpty());
        EXPECT_EQ (h.selectedLine, 4);
        EXPECT_EQ (h.currentPattern, 2);

        EXPECT_EQ (undoSteps(), 1);
        EXPECT_EQ (undoLabel(), "PRESET  " + preset.name);
        EXPECT_TRUE (VornTembraProcessorProbe::engine (*processor).patternPending);
        EXPECT_TRUE (VornTembraProcessorProbe::engine (*processor).cordsPending);
        EXPECT_EQ (processor->activeLine().load(), 4);
        // The state kept by a roll belongs to the board before the load; had it stayed, going back
        // to the original would bring up a board that is gone.
        EXPECT_FALSE (processor->rollOriginalValues.has_value());
        EXPECT_FALSE (processor->rollOriginalHeld.has_value());
        EXPECT_FALSE (processor->showingOriginal);
        EXPECT_FALSE (processor->liveRoll.has_value());
    }

    TEST_F (PresetApply, AnIndexOutsideTheListChangesNothing)
    {
        prepareBoard (kAPreset);
        const auto before = Snapshot::of (*processor);
        // The values next to both ends of the list as well as far ones; a refused index must leave
        // the whole snapshot the same, history included.
        for (const int index : { -1, -123, kFactoryPresetCount, kFactoryPresetCount + 1, 1 << 30 })
        {
            EXPECT_FALSE (processor->loadFactoryPreset (index)) << index;
            EXPECT_TRUE (changedAreas (before, Snapshot::of (*processor)).empty()) << index;
        }
    }

    TEST_F (PresetApply, LoadingTheSamePresetTwiceRecordsTwoStepsTheSecondChangingNothing)
    {
        ASSERT_TRUE (processor->loadFactoryPreset (kAPreset));
        const auto after = Snapshot::of (*processor);
        ASSERT_TRUE (processor->loadFactoryPreset (kAPreset));
        // Loading is recorded even when it changes nothing, unlike setCurrentProgram, which
        // ignores the program already chosen.
        EXPECT_EQ (undoSteps(), 2);
        // Two areas are looked at by name because the history itself has grown and differs.
        EXPECT_FALSE (changedAreas (after, Snapshot::of (*processor)).count ("params"));
        EXPECT_FALSE (changedAreas (after, Snapshot::of (*processor)).count ("held"));

        ASSERT_TRUE (processor->undoManager.undo());
        // Undoing the second load leads to the state after the first, which is the same board.
        EXPECT_FALSE (changedAreas (after, Snapshot::of (*processor)).count ("params"));
        EXPECT_TRUE (sameHeld (processor->held, after.held));
    }

    TEST_F (PresetApply, AKitTakesTheSoundAndCordsAndDropsCableLocksOnCordsItLacks)
    {
        const int source = presetWithCords (1);
        // A negative index would mean that no preset fits, and the calls below would then read
        // outside the list.
        ASSERT_GE (source, 0);
        prepareBoard (source);
        const auto before = processor->currentValues();
        const auto stepsBefore = processor->held;

        // A kit with two cords: locks on cords 2 and 3 go, the later ones move down.
        auto cords = factory (source).cords;
        // Keeps cords 0 and 1 of the preset, so a lock on any higher cord loses its target.
        cords.count = 2;
        auto& step = processor->held.pattern.lines[1].steps[3];
        // Cords 3 and 2 are gone, so the four locks 3, 0, 2, 1 shrink to 0, 1 in their old order.
        putCableLocks (step, { 3, 0, 2, 1 });
        // The last step of the last line tests the far corner of the pattern; its one lock is on a
        // missing cord, so the list ends up empty.
        putCableLocks (processor->held.pattern.lines[7].steps[63], { 5 });
        const auto patternBefore = processor->held.pattern;
        pretendRolled();

        processor->applyKit (factory (source).values, cords, "Brass");

        for (int i = 0; i < Processor::numParams; ++i)
        {
            SCOPED_TRACE (getParamSpec (i).id);
            // A kit leaves alone what a preset keeps and also the two controls that belong to a
            // sequence.
            const bool keeps = isKept (i) || i == kSeqOn || i == kSwing;
            const float expected = keeps ? before[(size_t) i] : settled (i, factory (source).values[(size_t) i]);
            EXPECT_NEAR (plainOf (*processor, i), expected, 1.0e-3f * (1.0f + std::abs (expected)));
        }

        const auto& h = processor->held;
        EXPECT_TRUE (Processor::sameCords (h.cords, cords));
        EXPECT_EQ (cableLockCords (h.pattern.lines[1].steps[3]), (std::vector<int> { 0, 1 }));
        EXPECT_EQ (cableLockCords (h.pattern.lines[7].steps[63]), (std::vector<int> {}));
        EXPECT_TRUE (h.pattern.lines[2].steps[9].trig); // the steps stay
        EXPECT_EQ (h.pattern.lines[2].length, patternBefore.lines[2].length);
        EXPECT_EQ (h.kitName, "Brass");
        // The board no longer matches a factory preset, so the factory index is cleared, while the
        // preset's name and program number stay.
        EXPECT_EQ (h.factory, -1);
        EXPECT_EQ (h.presetName, stepsBefore.presetName);
        EXPECT_EQ (h.program, stepsBefore.program);
        EXPECT_EQ (h.sequenceName, stepsBefore.sequenceName);
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_EQ (undoLabel(), "KIT  Brass");
        EXPECT_FALSE (processor->liveRoll.has_value());
        EXPECT_FALSE (processor->rollOriginalValues.has_value());
    }

    TEST_F (PresetApply, ASequenceTakesOnlySequencerSwingAndTheStepsAndKeepsTheCords)
    {
        const int source = presetWithCords (1);
        ASSERT_GE (source, 0);
        prepareBoard (source);
        processor->held.cords = factory (source).cords;
        // One cord remains on the board. Here the incoming steps are fitted to the cords in place,
        // the reverse of a kit, where new cords meet the steps in place.
        processor->held.cords.count = 1;
        const auto before = processor->currentValues();
        const auto heldBefore = processor->held;

        auto pattern = factory (source).pattern;
        // Of the locks on cords 0, 1 and 7 only the one on cord 0 still has a cord.
        putCableLocks (pattern.lines[0].steps[0], { 0, 1, 7 });
        pretendRolled();

        processor->applySequence (factory (source).values, pattern, "Groove");

        for (int i = 0; i < Processor::numParams; ++i)
        {
            SCOPED_TRACE (getParamSpec (i).id);
            // SEQUENCER and SWING are the two values read from the source; the rest of the array
            // passed in must be ignored.
            const bool takes = i == kSeqOn || i == kSwing;
            const float expected = takes ? settled (i, factory (source).values[(size_t) i]) : before[(size_t) i];
            EXPECT_NEAR (plainOf (*processor, i), expected, 1.0e-3f * (1.0f + std::abs (expected)));
        }

        const auto& h = processor->held;
        EXPECT_TRUE (Processor::sameCords (h.cords, heldBefore.cords));
        EXPECT_EQ (cableLockCords (h.pattern.lines[0].steps[0]), (std::vector<int> { 0 }));
        // This step has just been checked and differs through its dropped locks, so it is copied
        // over to let the remaining pattern be compared as a whole.
        pattern.lines[0].steps[0] = h.pattern.lines[0].steps[0];
        EXPECT_TRUE (h.pattern == pattern);
        EXPECT_EQ (h.sequenceName, "Groove");
        EXPECT_EQ (h.factory, -1);
        EXPECT_EQ (h.kitName, heldBefore.kitName);
        EXPECT_EQ (h.presetName, heldBefore.presetName);
        EXPECT_EQ (h.program, heldBefore.program);
        EXPECT_EQ (undoLabel(), "SEQUENCE  Groove");
        EXPECT_FALSE (processor->showingOriginal);
    }

    TEST_F (PresetApply, OneUndoBringsBackParametersAndTheHeldButNotTheSelectedLine)
    {
        const int source = presetWithCords (1);
        // The three ways of applying share one set of undo rules, so each is wrapped as a function
        // and run through the same steps.
        const struct
        {
            const char* what;
            std::function<void (Processor&)> apply;
        } cases[] = {
            { "preset", [] (Processor& p)
              { p.loadFactoryPreset (kAPreset); } },
            { "kit", [source] (Processor& p)
              { p.applyKit (factory (source).values, factory (source).cords, "K"); } },
            { "sequence", [source] (Processor& p)
              { p.applySequence (factory (source).values, factory (source).pattern, "S"); } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // A new processor for each case keeps the history and names of the case before out of
            // the comparison.
            processor = newProcessor();
            prepareBoard (source);
            const auto before = Snapshot::of (*processor);

            c.apply (*processor);
            const auto after = Snapshot::of (*processor);
            EXPECT_FALSE (changedAreas (before, after).empty());
            // Moved after the apply, so undo meets a selection newer than the one stored before;
            // it has to stay at 6 and not jump back to 4.
            processor->held.selectedLine = 6;

            ASSERT_TRUE (processor->undoManager.undo());
            const auto undone = Snapshot::of (*processor);
            EXPECT_FALSE (changedAreas (before, undone).count ("params"));
            // Expects the complete held state from before the apply, with the selection as the one
            // exception.
            auto expectedHeld = before.held;
            expectedHeld.selectedLine = 6;
            EXPECT_TRUE (sameHeld (processor->held, expectedHeld));

            ASSERT_TRUE (processor->undoManager.redo());
            EXPECT_FALSE (changedAreas (after, Snapshot::of (*processor)).count ("params"));
            // Cords and pattern are compared on their own, because the selected line has changed
            // since that snapshot was taken.
            EXPECT_TRUE (Processor::sameCords (processor->held.cords, after.held.cords));
            EXPECT_TRUE (processor->held.pattern == after.held.pattern);
        }
    }

    //==============================================================================
    TEST_F (PresetApply, HostProgramsAreTheFactoryPresets)
    {
        EXPECT_EQ (processor->getNumPrograms(), kFactoryPresetCount);
        EXPECT_EQ (processor->getProgramName (0), "INIT");
        EXPECT_EQ (processor->getProgramName (kFactoryPresetCount - 1), factory (kFactoryPresetCount - 1).name);
        // The extreme values guard against an index check that fails far outside the list.
        for (const int outside : { -1, kFactoryPresetCount, 1 << 30, -(1 << 30) })
            EXPECT_TRUE (processor->getProgramName (outside).isEmpty()) << outside;

        // Right after construction program 0 counts as current although nothing was applied.
        EXPECT_EQ (processor->getCurrentProgram(), 0);
        // Choosing the current program again does nothing. Without this rule a host that sends its
        // program number at start would add an undo step and overwrite the board.
        processor->setCurrentProgram (0);
        EXPECT_EQ (undoSteps(), 0);
        EXPECT_EQ (processor->held.presetName, "INIT");

        processor->setCurrentProgram (1);
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_EQ (processor->getCurrentProgram(), 1);
        EXPECT_EQ (processor->held.presetName, factory (1).name);
        // Program 1 is already current, so the count stays at one.
        processor->setCurrentProgram (1);
        EXPECT_EQ (undoSteps(), 1);

        for (const int outside : { -1, kFactoryPresetCount, 999 })
        {
            // A program outside the list is ignored and the current one stays.
            processor->setCurrentProgram (outside);
            EXPECT_EQ (undoSteps(), 1) << outside;
            EXPECT_EQ (processor->getCurrentProgram(), 1) << outside;
        }

        // The names belong to the factory list, so a rename from the host has no effect.
        processor->changeProgramName (1, "RENAMED");
        EXPECT_EQ (processor->getProgramName (1), factory (1).name);
    }
}
