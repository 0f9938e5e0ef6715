/*
 * Checks the text the history shows for each kind of edit. Each table row gives the expected
 * label, a preparation that writes state directly and the edit itself. The loop builds a fresh
 * processor for the row, prepares it, runs the edit and then reads the newest undo step through
 * the fixture's lastLabel. Since the preparation bypasses the history, the one step found
 * afterwards must come from the edit.
 */
#include "EditsFixture.h"

#include <functional>
#include <vector>

namespace vorn::test::edits
{
    namespace
    {
        using RowOp = VornTembraProcessor::RowOp;

        struct LabelCase
        {
            // Compared character by character, double spaces included.
            const char* label;
            // Must record nothing, or the count of one step fails. It therefore writes held()
            // fields or calls plug instead of the processor's edit methods.
            std::function<void (EditsFixture&)> setUp;
            // Has to change something: an edit that leaves the state as it was records no step,
            // and there would be no label to read. That is why the rows that clear, shift or
            // reverse a line set a trig first.
            std::function<void (VornTembraProcessor&)> edit;
        };

        // Serves the rows whose edit already changes a fresh processor.
        void nothing (EditsFixture&) {}

        class EditLabels : public EditsFixture
        {
        public:
            void setUpCase (const LabelCase& c) { c.setUp (*this); }
        };
    }

    TEST_F (EditLabels, everyEditNamesItsUndoStepAsTheHistoryShowsIt)
    {
        const std::vector<LabelCase> cases {
            { "LINE 1 STEP 5  TRIG", nothing, [] (auto& p)
              { p.toggleTrig (0, 4); } },
            { "LINE 1 STEP 5  OFF", [] (auto& f)
              { f.step (0, 4).trig = true; },
              [] (auto& p)
              { p.toggleTrig (0, 4); } },
            { "LINE 2 STEP 1  LOCK TRIG", nothing, [] (auto& p)
              { p.toggleLockTrig (1, 0); } },
            { "LINE 2 STEP 1  LOCK TRIG OFF", [] (auto& f)
              { f.step (1, 0).lockTrig = true; },
              [] (auto& p)
              { p.toggleLockTrig (1, 0); } },
            { "LINE 3 STEP 64  LOCKS CLEARED", [] (auto& f)
              { f.step (2, 63).lockCount = 1; f.step (2, 63).locks[0] = { 17, 500.0f }; },
              [] (auto& p)
              { p.clearLocks (2, 63); } },
            { "LINE 8 STEP 2  ACCENT", nothing,
              [] (auto& p)
              { p.changeStep (7, 1, "ACCENT", [] (Step& s)
                              { s.velocity = 1.0f; }); } },
            { "LINE 1 LENGTH 70", nothing, [] (auto& p)
              { p.setLineLength (0, 70); } },
            { "LINE 4 LENGTH 0", nothing, [] (auto& p)
              { p.setLineLength (3, 0); } },
            { "LINE 1 SPEED 2x", nothing, [] (auto& p)
              { p.setLineSpeed (0, 9); } },
            { "LINE 2 SPEED 1/8x", nothing, [] (auto& p)
              { p.setLineSpeed (1, -3); } },
            { "LINE 6 SPEED 3/4x", nothing, [] (auto& p)
              { p.setLineSpeed (5, 3); } },
            { "LINE 8 CLEARED", [] (auto& f)
              { f.step (7, 9).trig = true; },
              [] (auto& p)
              { p.clearLine (7); } },
            { "ROW PASTE", nothing,
              [] (auto& p)
              { Step s; s.trig = true; p.pasteSteps (0, 0, { s }, "ROW PASTE"); } },
            { "PATTERN C05 PASTED", [] (auto& f)
              { f.held().currentPattern = 36; Pattern c; c.lines[0].length = 3; f.p().patternClipboard = c; },
              [] (auto& p)
              { p.pastePattern(); } },
            { "PATTERN A01 CLEARED", [] (auto& f)
              { f.step (0, 0).trig = true; },
              [] (auto& p)
              { p.clearPattern(); } },
            { "LINE 1 DOUBLED", nothing, [] (auto& p)
              { p.rowOp (0, RowOp::doubled, 0); } },
            { "LINE 2 SHIFTED LEFT", [] (auto& f)
              { f.step (1, 0).trig = true; },
              [] (auto& p)
              { p.rowOp (1, RowOp::shiftedLeft, 0); } },
            { "LINE 2 SHIFTED RIGHT", [] (auto& f)
              { f.step (1, 0).trig = true; },
              [] (auto& p)
              { p.rowOp (1, RowOp::shiftedRight, 0); } },
            { "LINE 3 REVERSED", [] (auto& f)
              { f.step (2, 0).trig = true; },
              [] (auto& p)
              { p.rowOp (2, RowOp::reversed, 0); } },
            { "LINE 4 EUCLID 3", nothing, [] (auto& p)
              { p.rowOp (3, RowOp::euclid, 3); } },
            { "LINE 4 EUCLID -1", [] (auto& f)
              { f.step (3, 2).trig = true; },
              [] (auto& p)
              { p.rowOp (3, RowOp::euclid, -1); } },
            { "LINE 5 RANDOM", [] (auto& f)
              { f.p().rollRandom.setSeed (5); },
              [] (auto& p)
              { p.rowOp (4, RowOp::random, 0); } },
            { "LINE 6 HALF SPEED", nothing, [] (auto& p)
              { p.rowOp (5, RowOp::halfSpeed, 0); } },
            { "LINE 7 DOUBLE SPEED", nothing, [] (auto& p)
              { p.rowOp (6, RowOp::doubleSpeed, 0); } },
            { "CORD  1 ESPERA LFO > 2 BOCINA CUTOFF", nothing, [] (auto& p)
              { p.addCord ({ 0, 4, 1, 5, 0.5f, false }); } },
            { "CORD  8 ESCUCHA HIT > 1 COLGAR DECAY", nothing, [] (auto& p)
              { p.addCord ({ 7, 7, 0, 17, 0.5f, false }); } },
            { "CORD  3 GATE > 4 LLAMADA GATE", nothing, [] (auto& p)
              { p.addCord ({ 2, 5, 3, 11, 0.5f, false }); } },
            { "CORD  2 NOTE > 5 CENTRAL LINE PAN", nothing, [] (auto& p)
              { p.addCord ({ 1, 11, 4, 15, 0.5f, false }); } },
            { "CORD PULLED  1 ESPERA LFO > 2 CUTOFF", [] (auto& f)
              { f.plug (0, 4, 1, 5); },
              [] (auto& p)
              { p.removeCord (0); } },
            { "CORD AMOUNT  -35", [] (auto& f)
              { f.plug (0, 4, 0, 5); },
              [] (auto& p)
              { p.setCordAmount (0, -0.354f); } },
            { "CORD AMOUNT  170", [] (auto& f)
              { f.plug (0, 4, 0, 5); },
              [] (auto& p)
              { p.setCordAmount (0, 1.7f); } },
            { "ANCLA ON A CORD", [] (auto& f)
              { f.plug (0, 4, 0, 5); },
              [] (auto& p)
              { p.setCordAnchor (0, true); } },
            { "ANCLA LIFTED", [] (auto& f)
              { f.plug (0, 4, 0, 5, 0.5f, true); },
              [] (auto& p)
              { p.setCordAnchor (0, false); } },
            { "CABLE DRAG", [] (auto& f)
              { f.plug (0, 4, 2, 5); },
              [] (auto& p)
              { p.beginStroke(); p.strokeCable (2, 3, 0, 0.4f); p.endStroke ("CABLE DRAG"); } },
        };

        for (const auto& c : cases)
        {
            // Names the row in a failure message, since the expectations below are shared by the
            // whole table.
            SCOPED_TRACE (c.label);
            // The test framework has called this once already; calling it again replaces the
            // processor, so neither the history nor the pattern of the previous row carries over.
            SetUp();
            // Has to follow SetUp, which would otherwise throw the prepared state away with the
            // old processor.
            setUpCase (c);
            c.edit (p());
            // Also holds for the cable drag, where begin, write and end are three calls but one
            // step.
            EXPECT_EQ (undoSteps(), 1);
            // The label comes from HistoryNames::labelOf, so this covers the text the processor
            // gives its undo step and its conversion for display together.
            EXPECT_EQ (lastLabel(), juce::String (c.label));
        }
    }
}
