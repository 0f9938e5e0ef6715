/*
 * Runs a script of different edits on one processor, then undoes them one by one to the start and
 * redoes them to the end. A snapshot is taken on both sides of each edit, and expectState compares
 * the processor with the matching one after each undo and redo. The script is ordered: later
 * entries use the cords, cable locks and clipboard that earlier ones made, and the checks on the
 * removed cord refer to its entry by index.
 */
#include "EditsFixture.h"
#include "ProcessorProbe.h"

#include <functional>
#include <optional>
#include <vector>

namespace vorn::test::edits
{
    namespace
    {
        using RowOp = VornTembraProcessor::RowOp;

        // What an undo step must bring back: the live pattern and cords, the slot it belongs to,
        // the stored patterns the script touches (the live slot read from the live pattern) and
        // the clipboard.
        struct Snapshot
        {
            Snapshot() noexcept {}

            Pattern pattern;
            vorn::tembra::Cords cords;
            int slot = 0;
            // Runs parallel to kWatchedSlots, so slots[1] is pattern slot 3, not slot 1.
            std::vector<Pattern> slots;
            std::optional<Pattern> clipboard;
        };

        // The slots the script chooses; an entry that switches to another one needs it added here,
        // or its stored pattern goes unchecked.
        constexpr int kWatchedSlots[] = { 0, 3, 5 };

        class EditHistory : public EditsFixture
        {
        public:
            Snapshot snapshot()
            {
                Snapshot s;
                s.pattern = held().pattern;
                s.cords = held().cords;
                s.slot = held().currentPattern;
                // Edits go to held().pattern, so reading the bank for the live slot would make the
                // result depend on when that copy is brought up to date.
                for (int slot : kWatchedSlots)
                    s.slots.push_back (slot == held().currentPattern ? held().pattern : p().patternBank[(size_t) slot]);
                // Stays empty until the script's first copy. Undo does not take that copy back,
                // which is why expectState skips the clipboard for snapshots older than it.
                s.clipboard = p().patternClipboard;
                return s;
            }

            // Besides the snapshot's fields this checks that the engine's pending pattern follows
            // the live one and that the selected line is still 2, a value the test has to set
            // before its first edit.
            void expectState (const Snapshot& s)
            {
                const auto now = snapshot();
                EXPECT_TRUE (now.pattern == s.pattern);
                EXPECT_TRUE (VornTembraProcessor::sameCords (now.cords, s.cords));
                EXPECT_EQ (now.slot, s.slot);
                for (size_t i = 0; i < s.slots.size(); ++i)
                    EXPECT_TRUE (now.slots[i] == s.slots[i]) << "slot " << kWatchedSlots[i];
                // Copying is no undo step: the clipboard stays, numbered for the cords of the moment.
                EXPECT_TRUE (! s.clipboard.has_value() || (now.clipboard.has_value() && *now.clipboard == *s.clipboard));
                EXPECT_TRUE (VornTembraProcessorProbe::engine (p()).pendingPattern == held().pattern);
                EXPECT_EQ (held().selectedLine, 2);
            }
        };
    }

    TEST_F (EditHistory, aRunOfMixedEditsUndoesToItsStartAndRedoesToItsEnd)
    {
        // Each entry is one undoable edit, optionally preceded by actions that record nothing
        // (a pattern copy, a pattern switch while stopped).
        struct Entry
        {
            std::function<void (EditHistory&)> before;
            std::function<void (VornTembraProcessor&)> edit;
        };
        auto none = [] (EditHistory&) {};
        const std::vector<Entry> script {
            { none, [] (auto& p)
              { p.toggleTrig (0, 0); } },
            { none, [] (auto& p)
              { p.setLineLength (1, 12); } },
            { none, [] (auto& p)
              { p.addCord ({ 0, 4, 1, 5, 0.5f, false }); } },
            { none, [] (auto& p)
              { p.addCord ({ 2, 3, 1, 6, 0.2f, false }); } },
            { none, [] (auto& p)
              { p.addCord ({ 3, 12, 1, 7, -0.3f, false }); } },
            { none, [] (auto& p)
              {
                  // The calls between beginStroke and endStroke make one undo step together,
                  // although step 3 is written twice. The arguments are line, step, cord and
                  // amount, so cords 1 and 2 must have been added by the entries above.
                  p.beginStroke();
                  p.strokeCable (1, 2, 1, 0.4f);
                  p.strokeCable (1, 3, 2, -0.6f);
                  p.strokeCable (1, 3, 2, -0.5f);
                  p.endStroke ("CABLE LOCKS  LINE 2");
              } },
            { [] (auto& f)
              { f.p().patternClipboard = f.held().pattern; f.p().choosePattern (3); },
              [] (auto& p)
              { p.pastePattern(); } },
            { none, [] (auto& p)
              { p.rowOp (1, RowOp::euclid, 5); } },
            { none, [] (auto& p)
              { p.setCordAmount (0, -0.7f); } },
            { [] (auto& f)
              { f.p().choosePattern (5); f.p().rollRandom.setSeed (spreadSeed (42)); },
              [] (auto& p)
              { p.rowOp (0, RowOp::random, 0); } },
            { none, [] (auto& p)
              { p.changeStep (2, 4, "NOTE D4", [] (Step& s)
                              { s.note = 62; s.trig = true; }); } },
            { none, [] (auto& p)
              { p.removeCord (1); } },
            { none, [] (auto& p)
              { p.setCordAnchor (1, true); } },
            { none, [] (auto& p)
              { p.rowOp (1, RowOp::doubled, 0); } },
            { none, [] (auto& p)
              { p.clearLine (0); } },
            { [] (auto& f)
              { f.p().choosePattern (0); },
              [] (auto& p)
              { p.toggleLockTrig (4, 4); } },
            { none, [] (auto& p)
              { p.clearPattern(); } },
        };

        held().selectedLine = 2;
        std::vector<Snapshot> before, after;
        for (size_t i = 0; i < script.size(); ++i)
        {
            // Runs ahead of the first snapshot, so a pattern switch or copy belongs to the state
            // that undo returns to, not to the edit.
            script[i].before (*this);
            before.push_back (snapshot());
            script[i].edit (p());
            after.push_back (snapshot());
            // One step per edit keeps script index and history in line; a merged or extra step
            // would shift each later comparison, so the test stops here.
            ASSERT_EQ (undoSteps(), (int) i + 1) << "edit " << i;
        }

        // The removal renumbered the cable locks stored in slot 3 and in the clipboard.
        EXPECT_EQ (before[11].slots[1].lines[1].steps[3].cableLocks[0].cord, 2);
        // Entry 11 removes cord 1, so cord 2 moves down to index 1. Slot 5 is live by then, which
        // makes slot 3 a stored pattern that the removal has to reach as well.
        EXPECT_EQ (after[11].slots[1].lines[1].steps[3].cableLocks[0].cord, 1);
        EXPECT_EQ (after[11].clipboard->lines[1].steps[3].cableLocks[0].cord, 1);

        // The test comes before the decrement, so the unsigned index runs from 16 down to 0
        // without wrapping.
        for (size_t i = script.size(); i-- > 0;)
        {
            SCOPED_TRACE ("undo of edit " + juce::String ((int) i));
            ASSERT_TRUE (p().undoManager.undo());
            // Undoing edit 8 has to bring back slot 3 too, because the switch to slot 5 before
            // edit 9 recorded no step of its own.
            expectState (before[i]);
        }
        EXPECT_FALSE (p().undoManager.canUndo());

        for (size_t i = 0; i < script.size(); ++i)
        {
            SCOPED_TRACE ("redo of edit " + juce::String ((int) i));
            ASSERT_TRUE (p().undoManager.redo());
            // For the random row of edit 9 this means that redo restores the line first rolled:
            // the generator is not seeded again here.
            expectState (after[i]);
        }
        EXPECT_FALSE (p().undoManager.canRedo());
    }
}
