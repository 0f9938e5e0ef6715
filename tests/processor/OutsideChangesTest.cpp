/*
 * Proves that parameter moves made outside the user's hand (host automation, another thread, a
 * mapped MIDI controller, the pad's drive) leave the undo history unchanged. The fixture starts
 * with three undo steps and stores the history as text. The first test checks those steps; the
 * others make outside moves, write them to the parameter tree with syncToTree and then look at the
 * history. That write has to come before the check, because a move could still enter the history
 * when its value reaches the tree.
 */
#include "ProcessorRig.h"

#include "docks/HistoryNames.h"

#include <gtest/gtest.h>

#include <thread>

using vorn::tembra::ui::HistoryNames;
using Held = VornTembraProcessor::Held;

namespace
{
    constexpr int blockSize = 64;
    // Indices into the parameter table; the same number selects an entry in params and in
    // rawValues.
    constexpr int cutoff = 17, resonance = 18, colour = 10, level = 51, output = 413;

    // A processor playing, with one user edit of each kind in its history: a knob turn, a
    // step edit and a parameter set inside a named action.
    class OutsideChanges : public testing::Test
    {
    protected:
        void SetUp() override
        {
            processor->setPlayHead (&head);
            head.position = vorn::test::FakePlayHead::playing (120.0, 0.0);
            processor->prepareToPlay (48000.0, blockSize);

            vorn::test::turnKnob (*processor, cutoff, 3000.0f);
            // Labels the transaction the knob turn has just opened, so it must run before
            // heldStep, whose edit lands in a step of its own.
            processor->undoManager.setCurrentTransactionName (HistoryNames::name ("CUT"));
            processor->heldStep ("LINE 1 STEP 1  TRIG", [] (Held& h)
                                 { h.pattern.lines[0].steps[0].trig = true; });
            // setValues takes a value for the whole table, so the array starts from the current
            // raw values and output is the one that differs.
            std::array<float, 440> values {};
            for (int i = 0; i < 440; ++i)
                values[(size_t) i] = processor->rawValues[(size_t) i]->load();
            values[(size_t) output] = -12.0f;
            processor->setValues (values, HistoryNames::name ("VALUES"));
            // Writes what is still pending before the history is stored, so that the setup's own
            // values cannot turn up later as a difference.
            processor->parameters.syncToTree();
            history = vorn::test::historyText (processor->undoManager);
        }

        void renderBlock()
        {
            auto buffer = vorn::test::blockFor (*processor, blockSize);
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
        }

        // Reads the value stored in the tree, which trails the live one in rawValues until the
        // next syncToTree.
        float treeValue (int index) const
        {
            const auto& id = vorn::tembra::getParamSpec (index).id;
            return (float) processor->parameters.state.getChildWithProperty ("id", id).getProperty ("value");
        }

        std::unique_ptr<VornTembraProcessor> processor = vorn::test::makeProcessor();
        vorn::test::FakePlayHead head;
        juce::String history;
    };
}

TEST_F (OutsideChanges, theUsersEditsAreEachOneUndoStep)
{
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), 3);
    // The newest step comes first, so index 2 of three is the oldest one, the knob turn.
    EXPECT_EQ (HistoryNames::labelOf (processor->undoManager.getUndoDescriptions()[2]), "CUT");
    EXPECT_NEAR (treeValue (cutoff), 3000.0f, 0.5f);

    processor->undoManager.undo(); // VALUES
    EXPECT_NEAR (processor->rawValues[output]->load(), -3.0f, 1.0e-4f);
    processor->undoManager.undo(); // the step
    EXPECT_FALSE (processor->held.pattern.lines[0].steps[0].trig);
    processor->undoManager.undo(); // the knob
    EXPECT_NEAR (processor->rawValues[cutoff]->load(), 1400.0f, 0.01f);
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (OutsideChanges, hostAutomationForTenThousandBlocksLeavesTheHistoryAsItWas)
{
    auto& res = *processor->params[resonance];
    auto& cut = *processor->params[cutoff];
    auto& lineLevel = *processor->params[level];

    for (int block = 0; block < 10000; ++block)
    {
        // A ramp from 0 to 0.99 that restarts every 100 blocks: block 150 gives 0.5, and the last
        // block, 9999, leaves resonance at 0.99.
        const float phase = (float) (block % 100) / 100.0f;
        vorn::test::automate (res, phase);
        vorn::test::automate (cut, 1.0f - phase);
        vorn::test::automate (lineLevel, 0.5f * phase);
        renderBlock();
        // Writing in the middle of the automation gives the tree many separate chances to record a
        // step, not just one at the end.
        if (block % 5 == 0)
            processor->parameters.syncToTree(); // as the tree's 100 ms timer does
    }
    processor->parameters.syncToTree();
    processor->parameters.copyState();

    EXPECT_EQ (vorn::test::historyText (processor->undoManager), history);

    // The automated values reached the tree, so a saved state holds them.
    EXPECT_NEAR (treeValue (resonance), res.convertFrom0to1 (res.getValue()), 1.0e-6f);
    EXPECT_NEAR (treeValue (cutoff), cut.convertFrom0to1 (cut.getValue()), 1.0e-3f);

    // And undo still takes back the user's own steps.
    processor->undoManager.undo();
    // Output was -12 after the VALUES step and falls back to its starting -3.
    EXPECT_NEAR (processor->rawValues[output]->load(), -3.0f, 1.0e-4f);
    processor->undoManager.undo();
    EXPECT_FALSE (processor->held.pattern.lines[0].steps[0].trig);
}

TEST_F (OutsideChanges, changesFromAnotherThreadStayOutOfTheHistoryEvenDuringAKnobDrag)
{
    auto& knob = *processor->params[colour];
    // Opens a transaction of its own for the drag; without it the knob's change could join the
    // VALUES step and the count of four would fail.
    processor->undoManager.beginNewTransaction();
    knob.beginChangeGesture();
    knob.setValueNotifyingHost (0.9f);

    // The audio thread moves the dragged control and another one meanwhile, as MIDI links do.
    std::thread audio ([this]
                       {
        for (int i = 0; i < 2000; ++i)
        {
            processor->params[resonance]->setValueNotifyingHost ((float) (i % 50) / 50.0f);
            processor->params[level]->setValueNotifyingHost ((float) (i % 7) / 7.0f);
        } });
    // The thread must be finished before the flush, while the gesture is still open: the flush
    // then writes the knob's change and the thread's changes together.
    audio.join();
    processor->parameters.syncToTree();
    knob.endChangeGesture();

    // One new step: the knob's change alone.
    ASSERT_EQ (processor->undoManager.getUndoDescriptions().size(), 4);
    processor->undoManager.undo();
    EXPECT_NEAR (processor->rawValues[colour]->load(), 0.35f, 1.0e-6f);
    // The thread's last value stays after the undo: 1999 % 50 is 49, so resonance reads 0.98.
    EXPECT_NEAR (processor->rawValues[resonance]->load(), (float) (1999 % 50) / 50.0f, 1.0e-6f);
}

TEST_F (OutsideChanges, midiMappedMovesStayOutOfTheHistory)
{
    processor->midiMap->linkUser (vorn::MidiMap::controlChange, 1, 21, resonance);
    for (int block = 0; block < 3000; ++block)
    {
        auto buffer = vorn::test::blockFor (*processor, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, block % 128), 10);
        processor->processBlock (buffer, midi);
        if (block % 5 == 0)
            processor->parameters.syncToTree();
    }
    processor->parameters.syncToTree();

    // The last block sends 2999 % 128 = 55, and 55 / 127 is about 0.433.
    EXPECT_NEAR (processor->params[resonance]->getValue(), (float) (2999 % 128) / 127.0f, 1.0e-6f);
    EXPECT_EQ (vorn::test::historyText (processor->undoManager), history);
}

TEST_F (OutsideChanges, thePadDriveStaysOutOfTheHistory)
{
    auto& pad = *processor->padEngine;
    double now = 1000.0;
    // Both clocks read the local variable, so time moves on just when the loop below adds to it
    // and the run does not depend on real time.
    pad.clock.hiResMilliseconds = [&now]
    { return now; };
    pad.clock.milliseconds = [&now]
    { return (juce::uint32) now; };

    // Switching the drive on is the user's own step.
    processor->undoManager.beginNewTransaction (HistoryNames::name ("PAD  DRIVE ON"));
    pad.setDrive (true);
    processor->parameters.syncToTree();
    // From here on this text is the reference, since it includes the step for switching the drive
    // on.
    const auto withDrive = vorn::test::historyText (processor->undoManager);
    ASSERT_NE (withDrive, history);

    const float cutoffBefore = processor->rawValues[cutoff]->load();
    // 600 ticks of 16 ms make 9.6 seconds on the pad's clock.
    for (int tick = 0; tick < 600; ++tick)
    {
        now += 16.0;
        renderBlock(); // feeds the pad the song tempo and position
        pad.timerCallback();
        // Six ticks are 96 ms, close to the pace of the tree's own timer.
        if (tick % 6 == 0)
            processor->parameters.syncToTree();
    }
    processor->parameters.syncToTree();

    EXPECT_NE (processor->rawValues[cutoff]->load(), cutoffBefore); // the pad played its target
    EXPECT_TRUE (pad.touchOpen);
    EXPECT_EQ (vorn::test::historyText (processor->undoManager), withDrive);

    pad.setDrive (false); // ends the touch and its gestures
    processor->parameters.syncToTree();
    EXPECT_FALSE (pad.touchOpen);
    // Three steps from the setup plus the one for switching on; ending the touch adds none.
    EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), 4);
}
