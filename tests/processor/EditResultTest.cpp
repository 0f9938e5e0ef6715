/*
 * Checks the bool that edits return against what the undo history really stored. The first test
 * takes a table of edits through one processor and measures the stored units around each call, so
 * the answer and the history are both held to the same expected value. The second covers an edit
 * attempted from inside an undo, which the undo manager refuses. Rows that change nothing stand
 * next to rows that do, because a return value that is merely constant would pass one kind alone.
 */
#include "EditsFixture.h"

#include <cmath>
#include <functional>
#include <vector>

namespace vorn::test::edits
{
    namespace
    {
        using RowOp = VornTembraProcessor::RowOp;

        struct Case
        {
            const char* what;
            // Returns the edit's own answer; the cord rows fold the returned index and the out
            // flag into it.
            std::function<bool (VornTembraProcessor&)> edit;
            // The expected value for both the returned answer and the growth of the history.
            bool records;
        };

        // Whatever the history stores grows its size: one recorded step or more.
        int storedUnits (VornTembraProcessor& p) { return p.undoManager.getNumberOfUnitsTakenUpByStoredCommands(); }
    }

    using EditResult = EditsFixture;

    // Every edit says whether it recorded an undo step, and it says so exactly when the history
    // grew: the window promises an undo on that answer alone. The cases run in order on one
    // processor, each from the state the one before left.
    TEST_F (EditResult, everyEditSaysWhetherItRecordedAnUndoStep)
    {
        std::vector<Step> twoTrigs (2);
        twoTrigs[0].trig = twoTrigs[1].trig = true;
        // The first cord on this processor, so it lands at index 0, which the later amount, anchor
        // and removal rows rely on.
        const Cord cord { 0, 4, 1, 5, 0.5f, false };

        const Case cases[] {
            { "a trig set", [] (auto& p)
              { return p.toggleTrig (0, 0); },
              true },
            { "a step outside the pattern", [] (auto& p)
              { return p.toggleTrig (0, 64); },
              false },
            { "a lock trig set", [] (auto& p)
              { return p.toggleLockTrig (0, 1); },
              true },
            { "an edit that leaves the step as it is", [] (auto& p)
              { return p.changeStep (0, 0, "SAME", [] (Step&) {}); },
              false },
            { "locks cleared where there are none", [] (auto& p)
              { return p.clearLocks (0, 0); },
              false },
            { "the length it has", [] (auto& p)
              { return p.setLineLength (0, 16); },
              false },
            { "a new length", [] (auto& p)
              { return p.setLineLength (0, 8); },
              true },
            { "the speed it has", [] (auto& p)
              { return p.setLineSpeed (0, 4); },
              false },
            { "a new speed", [] (auto& p)
              { return p.setLineSpeed (0, 5); },
              true },
            { "steps pasted", [&] (auto& p)
              { return p.pasteSteps (1, 0, twoTrigs, "PASTE"); },
              true },
            { "the same steps pasted again", [&] (auto& p)
              { return p.pasteSteps (1, 0, twoTrigs, "PASTE"); },
              false },
            { "a line reversed", [] (auto& p)
              { return p.rowOp (0, RowOp::reversed, 0); },
              true },
            { "a line made long", [] (auto& p)
              { return p.setLineLength (2, 40); },
              true },
            { "a line too long to double", [] (auto& p)
              { return p.rowOp (2, RowOp::doubled, 0); },
              false },
            { "a row operation on no line", [] (auto& p)
              { return p.rowOp (8, RowOp::reversed, 0); },
              false },
            { "an empty line cleared", [] (auto& p)
              { return p.clearLine (3); },
              false },
            { "a line cleared", [] (auto& p)
              { return p.clearLine (1); },
              true },
            { "a paste with nothing copied", [] (auto& p)
              { return p.pastePattern(); },
              false },
            { "a paste of the pattern as it is", [] (auto& p)
              { p.patternClipboard = p.held.pattern; return p.pastePattern(); },
              false },
            { "a cord plugged in", [&] (auto& p)
              { bool r = false; return p.addCord (cord, &r) == 0 && r; },
              true },
            { "the same cord again", [&] (auto& p)
              { bool r = true; return p.addCord (cord, &r) == 0 && r; },
              false },
            { "the amount it has", [] (auto& p)
              { return p.setCordAmount (0, 0.5f); },
              false },
            { "a new amount", [] (auto& p)
              { return p.setCordAmount (0, -0.25f); },
              true },
            { "a cord that is not there", [] (auto& p)
              { return p.setCordAmount (3, 0.1f); },
              false },
            { "an anchor that is off already", [] (auto& p)
              { return p.setCordAnchor (0, false); },
              false },
            { "an anchor", [] (auto& p)
              { return p.setCordAnchor (0, true); },
              true },
            { "a stroke never begun", [] (auto& p)
              { return p.endStroke ("DRAG"); },
              false },
            { "a stroke that changed nothing", [] (auto& p)
              { p.beginStroke(); return p.endStroke ("DRAG"); },
              false },
            { "a stroke that wrote a cable lock", [] (auto& p)
              { p.beginStroke(); p.strokeCable (1, 0, 0, 0.3f); return p.endStroke ("DRAG"); },
              true },
            { "a cord pulled out", [] (auto& p)
              { return p.removeCord (0); },
              true },
            { "a cord pulled out that is not there", [] (auto& p)
              { return p.removeCord (0); },
              false },
            { "the values the parameters have", [] (auto& p)
              { return p.setValues (p.currentValues(), "SAME"); },
              false },
            { "a value that is not a number", [] (auto& p)
              { auto v = p.currentValues(); v[17] = std::nanf (""); return p.setValues (v, "NAN"); },
              false },
            { "a new value", [] (auto& p)
              { auto v = p.currentValues(); v[17] = 2000.0f; return p.setValues (v, "CUTOFF"); },
              true },
            { "the shores", [] (auto& p)
              { return p.changeShores (p.shores, "SHORES"); },
              true },
            { "a factory preset outside the list", [] (auto& p)
              { return p.loadFactoryPreset (-1); },
              false },
            { "a factory preset", [] (auto& p)
              { return p.loadFactoryPreset (3); },
              true },
            { "a kit, also when it changes nothing", [] (auto& p)
              { return p.applyKit (p.currentValues(), p.held.cords, "KIT"); },
              true },
            { "a sequence", [] (auto& p)
              { return p.applySequence (p.currentValues(), p.held.pattern, "SEQ"); },
              true },
            { "the pattern cleared", [] (auto& p)
              { return p.clearPattern(); },
              true },
            { "an empty pattern cleared", [] (auto& p)
              { return p.clearPattern(); },
              false },
            { "no notes recorded", [] (auto& p)
              { return p.takeRecorded(); },
              false },
        };

        for (const auto& c : cases)
        {
            // Read right before the edit, because the rows share one history and its size keeps
            // growing from row to row.
            const int before = storedUnits (p());
            const bool said = c.edit (p());
            // Compares sizes instead of counting undo steps: opening a transaction adds no units
            // until an action is stored in it, so an edit that opens one and then changes nothing
            // still counts as not recorded.
            const bool grew = storedUnits (p()) != before;
            // Checked apart from the growth below, so a failure shows whether the answer or the
            // history is wrong.
            EXPECT_EQ (said, c.records) << c.what;
            EXPECT_EQ (grew, c.records) << c.what << ": the history";
        }
    }

    // An edit made while the history undoes an action is dropped by the undo manager: it says so.
    TEST_F (EditResult, anEditTheHistoryDropsSaysItRecordedNothing)
    {
        // Gives the test a way to run code while the undo manager is in the middle of an undo: its
        // undo() makes the edit and keeps the answer for the test to read.
        class EditDuringUndo : public juce::UndoableAction
        {
        public:
            explicit EditDuringUndo (VornTembraProcessor& owner) : processor (owner) {}
            // The undo manager stores only actions whose perform succeeds; with false there would
            // be nothing to undo.
            bool perform() override { return true; }
            bool undo() override
            {
                said = processor.toggleTrig (5, 5);
                // Returning false would make the undo manager clear its history and delete this
                // action before the test reads said.
                return true;
            }
            VornTembraProcessor& processor;
            // Starts as true, so the false expected at the end can only come from the toggle
            // inside undo().
            bool said = true;
        };

        // The undo manager takes ownership in perform. The raw pointer stays valid after the undo
        // because the action is kept for redo; recording another edit before said is read would
        // delete it.
        auto* action = new EditDuringUndo (p());
        // Puts the action in a transaction of its own, so the single undo below reaches it and
        // nothing else.
        p().undoManager.beginNewTransaction ("OUTER");
        p().undoManager.perform (action);
        EXPECT_TRUE (p().undoManager.undo());
        EXPECT_FALSE (action->said);
    }
}
