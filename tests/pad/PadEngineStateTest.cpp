/*
 * Checks the pad's stored settings, which live as properties of the PAD child in the processor's
 * parameter tree. Accessors read them with defaults and limits, set and applyTemplate write them,
 * and changes to that child raise the revision. Targets are stored as parameter ids and resolved
 * to positions in the engine's target list, which targetIndices turns into table rows. A replaced
 * state is only marked in resetPending; the next tick completes it with the first template if it
 * holds no targets.
 */
#include "PadRig.h"

#include "model/ParamTable.h"
#include "pad/PadProperties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using namespace vorn::pad;
    using vorn::pad::test::PadRig;

    juce::String idOf (int tableIndex)
    {
        return vorn::tembra::getParamSpec (tableIndex).id;
    }

    // A ValueTree is a handle to shared data, so although it is passed by value, a missing child
    // is added to the caller's own tree. Without an undo manager this leaves no undo step.
    juce::ValueTree padChildOf (juce::ValueTree state)
    {
        return state.getOrCreateChildWithName ("PAD", nullptr);
    }

    TEST (PadEngineState, aFreshStatePlaysTheMouthpieceWithoutAnUndoStep)
    {
        PadRig rig;
        auto& e = *rig.engine;
        EXPECT_TRUE (rig.processor->parameters.state.getChildWithName ("PAD").isValid());
        EXPECT_EQ (e.templateName(), "THE MOUTHPIECE");
        EXPECT_FALSE (e.isCorners());
        const int expected[] { 17, 18, 19, 22 };
        for (int i = 0; i < 4; ++i)
        {
            // An assert, because a slot without a target gives -1, and the cast below would turn
            // that into a huge index.
            ASSERT_GE (e.axisTarget (i), 0);
            // axisTarget gives a position in the engine's target list, not a table row. The
            // numbers expected here are rows.
            EXPECT_EQ (rig.targetIndices[(size_t) e.axisTarget (i)], expected[i]);
            // target (i) follows the mode in use; corners are off, so it matches the axis slot
            // while the corner slot is empty.
            EXPECT_EQ (e.target (i), e.axisTarget (i));
            EXPECT_EQ (e.cornerTarget (i), -1);
        }
        // Filling in the first template must not be undoable, or the user's first undo would take
        // away a setup they never made.
        EXPECT_FALSE (rig.processor->undoManager.canUndo());
        for (auto axis = 0; axis < 4; ++axis)
            EXPECT_NE (e.padParams[(size_t) axis], nullptr);
        EXPECT_EQ (e.lastValue, (std::array<float, 4> { 0.5f, 0.5f, 0.0f, 0.0f }));
    }

    TEST (PadEngineState, absentPropertiesReadAsTheirDefaults)
    {
        PadRig rig;
        auto& e = *rig.engine;
        EXPECT_TRUE (e.isOn());
        EXPECT_FALSE (e.isDriveOn());
        EXPECT_FALSE (e.isHold());
        EXPECT_EQ (e.driveRate(), 2);
        EXPECT_EQ (e.driveShape(), 0);
        EXPECT_FLOAT_EQ (e.driveSize(), 0.7f);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE (e.cornerDown (i));
        EXPECT_EQ (e.axisTarget (-1), -1);
        EXPECT_EQ (e.axisTarget (4), -1);
        EXPECT_FALSE (e.cornerDown (7));
    }

    TEST (PadEngineState, storedRatesShapesAndSizesAreMadeSafe)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        struct Case
        {
            const char* what;
            juce::var stored;
            int rate;
            int shape;
            float size;
        };
        // Each value goes into all three properties, which treat it differently. Rate is cut to
        // 0..5 and size to 0..1, while shape only becomes an int and may lie outside the known
        // shapes: 9 gives rate 5, shape 9, size 1. Values that are no finite number give the
        // defaults 2, 0 and 0.7. Numeric text has to work because a tree read back from XML holds
        // its properties as text.
        const Case cases[] {
            { "in range", 4, 4, 4, 1.0f },
            { "a fraction", 3.9, 3, 3, 1.0f },
            { "a plain fraction", 0.4, 0, 0, 0.4f },
            { "too high", 9, 5, 9, 1.0f },
            { "too low", -2, 0, -2, 0.0f },
            { "not a number", nan, 2, 0, 0.7f },
            { "infinite", inf, 2, 0, 0.7f },
            { "huge", 1e20, 5, std::numeric_limits<int>::max(), 1.0f },
            { "numeric text", "1", 1, 1, 1.0f },
            { "text", "abc", 2, 0, 0.7f },
            { "text nan", "nan", 2, 0, 0.7f },
        };
        for (const auto& c : cases)
        {
            PadRig rig;
            auto& e = *rig.engine;
            e.set (props::rate(), c.stored);
            e.set (props::shape(), c.stored);
            e.set (props::size(), c.stored);
            EXPECT_EQ (e.driveRate(), c.rate) << c.what;
            EXPECT_EQ (e.driveShape(), c.shape) << c.what;
            EXPECT_FLOAT_EQ (e.driveSize(), c.size) << c.what;

            // Whatever is stored, the drive writes the dot on the pad.
            e.setDrive (true);
            // The first tick has no time step, so 39 * 37 ms = 1.443 s pass. At 120 BPM that is
            // about 2.9 beats, nearly three turns at the fastest rate, enough to meet the figure's
            // far points.
            for (int t = 0; t < 40; ++t)
            {
                rig.tick (37);
                for (int axis = 0; axis < 2; ++axis)
                {
                    const float v = rig.pad (axis).getValue();
                    ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << c.what;
                }
            }
        }
    }

    TEST (PadEngineState, setJoinsTheOpenTransactionAndRaisesTheRevision)
    {
        PadRig rig;
        auto& e = *rig.engine;
        auto& undo = rig.processor->undoManager;

        // The caller opens the transaction and set only adds to it. If set opened its own, a
        // single undo would take back the shape and leave the rate at 4.
        undo.beginNewTransaction ("KEY");
        const auto before = e.revision.load();
        e.set (props::rate(), 4);
        e.set (props::shape(), 3);
        // A lower bound, as one set may raise the revision more than once.
        EXPECT_GE (e.revision.load(), before + 2);
        EXPECT_EQ (e.driveRate(), 4);
        EXPECT_EQ (e.driveShape(), 3);

        ASSERT_TRUE (undo.undo());
        // Undo takes the properties back to being absent, so these are the defaults again and not
        // stored values.
        EXPECT_EQ (e.driveRate(), 2);
        EXPECT_EQ (e.driveShape(), 0);
        EXPECT_FALSE (undo.canUndo());
    }

    TEST (PadEngineState, applyingATemplateWritesBothTargetSetsAsOneUndoStep)
    {
        PadRig rig;
        auto& e = *rig.engine;
        auto& undo = rig.processor->undoManager;
        const auto& fourLines = padTemplates()[7];

        undo.beginNewTransaction ("PRESS");
        // The flag asks for an undoable write, which joins the transaction opened above. With
        // false, as further down, the template is applied without a step.
        e.applyTemplate (fourLines, true);
        EXPECT_TRUE (e.isCorners());
        EXPECT_EQ (e.templateName(), "FOUR LINES DOWN");
        const int lines[] { 1, 51, 101, 151 };
        for (int i = 0; i < 4; ++i)
        {
            // A template writes both target sets, so one for corners also empties the axis slots.
            // Leftover axis ids would otherwise come back when the mode changes.
            EXPECT_EQ (e.axisTarget (i), -1);
            EXPECT_TRUE (padChildOf (rig.processor->parameters.state)[props::axisTarget (i)].toString().isEmpty());
            EXPECT_EQ (rig.targetIndices[(size_t) e.cornerTarget (i)], lines[i]);
            EXPECT_TRUE (e.cornerDown (i));
        }

        // Mode, targets and name all return with one undo, since they were written in one
        // transaction.
        ASSERT_TRUE (undo.undo());
        EXPECT_FALSE (undo.canUndo());
        EXPECT_FALSE (e.isCorners());
        EXPECT_EQ (e.templateName(), "THE MOUTHPIECE");
        EXPECT_EQ (rig.targetIndices[(size_t) e.axisTarget (0)], 17);

        e.applyTemplate (padTemplates()[1], false);
        EXPECT_EQ (e.templateName(), "THE RING");
        EXPECT_FALSE (undo.canUndo());
    }

    TEST (PadEngineState, targetsResolveByIdAndUnknownIdsLeaveTheSlotEmpty)
    {
        PadRig rig;
        auto& e = *rig.engine;
        const std::pair<juce::String, int> cases[] {
            { idOf (401), 401 }, // swing: a real row outside the unplayable ones
            { idOf (413), 413 },
            { idOf (399), 399 },
            { idOf (0), -1 },   // a switch
            { idOf (7), -1 },   // a choice
            { idOf (414), -1 }, // TEMPO
            { idOf (423), -1 }, // a VAIVÉN control
            { "padX", -1 },
            { "no such id", -1 },
            { "", -1 },
        };
        for (const auto& [id, index] : cases)
        {
            // The same slot is overwritten row after row, so a resolved position kept from the row
            // before would show up as a wrong result for the ids that must give -1.
            e.set (props::axisTarget (1), id);
            const int position = e.axisTarget (1);
            EXPECT_EQ (position < 0 ? -1 : rig.targetIndices[(size_t) position], index) << id;
            // An id that resolves to nothing stays stored as written; only the lookup reports the
            // slot as empty.
            EXPECT_EQ (padChildOf (rig.processor->parameters.state)[props::axisTarget (1)].toString(), id);
        }
    }

    TEST (PadEngineState, treeChangesRaiseTheRevisionOnlyForThePadChild)
    {
        PadRig rig;
        auto& e = *rig.engine;
        auto state = rig.processor->parameters.state;

        auto r = e.revision.load();
        padChildOf (state).setProperty ("elsewhere", 1, nullptr);
        // The property is written past the engine, straight into the tree, and has a name the
        // engine does not use. The tree listener counts it all the same, exactly once.
        EXPECT_EQ (e.revision.load(), r + 1);

        r = e.revision.load();
        state.getOrCreateChildWithName ("OTHER", nullptr).setProperty ("x", 2, nullptr);
        // Neither the new sibling child nor its property belongs to the pad, so both pass
        // unnoticed.
        EXPECT_EQ (e.revision.load(), r);

        r = e.revision.load();
        state.removeChild (state.getChildWithName ("PAD"), nullptr);
        EXPECT_EQ (e.revision.load(), r + 1);

        r = e.revision.load();
        EXPECT_TRUE (e.isOn()); // an accessor makes the child again
        // Reading can therefore raise the revision too, when the child is missing. Code that
        // compares revisions has to expect a change from its own read.
        EXPECT_EQ (e.revision.load(), r + 1);
        EXPECT_TRUE (state.getChildWithName ("PAD").isValid());
    }

    TEST (PadEngineState, aRestoredStateWithoutTargetsGetsTheFirstTemplateWithoutAnUndoStep)
    {
        PadRig rig;
        auto& e = *rig.engine;
        // Any template but the first will do: the name seen after the restore then proves that the
        // first one was applied and the old one did not linger.
        e.applyTemplate (padTemplates()[2], false);

        auto restored = rig.processor->parameters.copyState();
        restored.removeChild (restored.getChildWithName ("PAD"), nullptr);
        // The restored child holds one setting and no targets, the case in which the template has
        // to be filled in.
        padChildOf (restored).setProperty (props::on(), false, nullptr);

        const auto r = e.revision.load();
        rig.processor->parameters.replaceState (restored);
        // Replacing the state only raises the flag and the revision; the targets are filled in by
        // the next tick.
        EXPECT_TRUE (e.resetPending.load());
        EXPECT_GT (e.revision.load(), r);

        rig.tick();
        EXPECT_FALSE (e.resetPending.load());
        EXPECT_EQ (e.templateName(), "THE MOUTHPIECE");
        // The template brings targets but leaves other restored settings alone.
        EXPECT_FALSE (e.isOn());
        // JUCE's replaceState clears the undo history, so a step found here could only come from
        // filling in the template.
        EXPECT_FALSE (rig.processor->undoManager.canUndo());

        // The engine now listens to the restored tree.
        const auto later = e.revision.load();
        // replaceState shares the tree it is given and does not copy it, so this write reaches the
        // live state and must be heard there.
        restored.getChildWithName ("PAD").setProperty (props::hold(), true, nullptr);
        EXPECT_GT (e.revision.load(), later);
        EXPECT_TRUE (e.isHold());
    }

    TEST (PadEngineState, aPadChildWithAnEmptyT0CountsAsSetUp)
    {
        PadRig rig;
        auto& e = *rig.engine;
        auto restored = rig.processor->parameters.copyState();
        restored.removeChild (restored.getChildWithName ("PAD"), nullptr);
        // The property is present but empty. Presence is what counts: compared with the test
        // above, the tick must leave the slots empty here and not bring in the first template.
        padChildOf (restored).setProperty (props::axisTarget (0), "", nullptr);

        rig.processor->parameters.replaceState (restored);
        rig.tick();
        EXPECT_EQ (e.templateName(), "");
        EXPECT_EQ (e.axisTarget (0), -1);
        EXPECT_EQ (e.axisTarget (1), -1);
    }

    TEST (PadEngineState, valueTextJoinsTheParametersTextAndLabel)
    {
        struct Row
        {
            const char* id;
            const char* label;
            const char* text;
        };
        // The rows cover a label the text already ends with in another case, spaces around both,
        // text over 12 characters, a plain join, and a label lost when the text is cut.
        const Row rows[] {
            { "freq", "Hz", "440 hz" },
            { "time", " ms ", "  250  " },
            { "long", "", "0.123456789012345" },
            { "half", "%", "Fifty" },
            { "cut", "dB", "-12.0000000000 dB" },
        };

        test::Layout layout;
        for (const auto& row : rows)
        {
            // A copy captured by value, because the parameter asks for its text long after this
            // turn of the loop has ended.
            const juce::String text (row.text);
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { row.id, 1 }, row.id, juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f,
                juce::AudioParameterFloatAttributes().withLabel (row.label).withStringFromValueFunction (
                    [text] (float, int)
                    { return text; })));
        }
        test::addPadParameters (layout);

        PadRig rig (std::move (layout), [&rows] (juce::AudioProcessorValueTreeState& parameters)
                    {
            Engine::Setup setup;
            // The order here gives the positions that valueText takes, so position 0 is "freq" and
            // 4 is "cut".
            for (const auto& row : rows)
                setup.targets.push_back (parameters.getParameter (row.id));
            return setup; });
        auto& e = *rig.engine;

        EXPECT_EQ (e.valueText (0, 0.5f), "440 hz");
        EXPECT_EQ (e.valueText (1, 0.5f), "250 ms");
        EXPECT_EQ (e.valueText (2, 0.5f), "0.1234567890");
        EXPECT_EQ (e.valueText (3, 0.5f), "Fifty %");
        // The text is cut to 12 characters before the label is looked for. That removes the "dB"
        // it came with, so the label is joined on again.
        EXPECT_EQ (e.valueText (4, 0.5f), "-12.00000000 dB");
        // Positions before the first target and after the last give empty text, which lets callers
        // pass the -1 of an empty slot.
        EXPECT_EQ (e.valueText (-1, 0.5f), "");
        EXPECT_EQ (e.valueText (5, 0.5f), "");
        EXPECT_EQ (e.valueText (0, std::numeric_limits<float>::quiet_NaN()), "440 hz");

        // No factory templates: a fresh pad has no targets.
        EXPECT_EQ (e.templateName(), "");
        EXPECT_EQ (e.axisTarget (0), -1);
    }

    TEST (PadEngineState, missingPadParametersReadAsZeroAndAreNeverWritten)
    {
        test::Layout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "only", 1 }, "ONLY",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
        PadRig rig (std::move (layout), [] (juce::AudioProcessorValueTreeState& parameters)
                    {
            Engine::Setup setup;
            setup.targets.push_back (parameters.getParameter ("only"));
            // Both dot axes point to the one target, so any move the drive managed to make would
            // change its value.
            setup.factoryTemplates.push_back ({ "ONE", false, { "only", "only", "", "" }, {}, {} });
            return setup; });
        auto& e = *rig.engine;
        for (auto* p : e.padParams)
            EXPECT_EQ (p, nullptr);
        // All four read 0 here, unlike a full rig, where the first two start at 0.5.
        EXPECT_EQ (e.lastValue, (std::array<float, 4> {}));
        EXPECT_EQ (e.axisTarget (0), 0);

        e.setDrive (true);
        for (int t = 0; t < 10; ++t)
            rig.tick();
        // The drive has no parameter to write the dot to, so no move is seen, no touch opens and
        // the target keeps its 0.25.
        EXPECT_FALSE (e.touchOpen);
        EXPECT_FLOAT_EQ (rig.processor->parameters.getParameter ("only")->getValue(), 0.25f);
    }
}
