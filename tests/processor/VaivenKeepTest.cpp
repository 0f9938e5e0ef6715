/*
 * Checks that keepCrossing turns what VAIVÉN is playing into plain knob positions. The fixture
 * gives knobs and shores differing values, a block is rendered, and the controls it used are
 * compared with crossingNow, with the next block after keeping, and with the knobs after undo. The
 * order matters: the block comes first, since it moves the tide and so settles which blend is
 * kept. Keeping must also make a single undo step and drop the RANDOM memory. With VAIVÉN off the
 * same call must return false and leave everything alone.
 */
#include "ProcessorProbe.h"
#include "ProcessorRig.h"

#include "docks/HistoryNames.h"

#include <gtest/gtest.h>

namespace vorn::test
{
    namespace
    {
        using Processor = VornTembraProcessor;
        using Shores = std::array<std::optional<Processor::Shore>, 8>;
        using vorn::tembra::ui::HistoryNames;

        // A processor playing blocks, with shores B, C, D and F filled at their own places in knob
        // travel (E, G and H empty), the knobs spread over their travel and the crossing at CUT,
        // so one block takes the ferry or the puck where it is sent.
        class Keep : public ::testing::Test
        {
        protected:
            // Also called by a test once for each place, so it has to rebuild everything and
            // cannot count on a fresh fixture.
            void SetUp() override
            {
                p = makeProcessor();
                head.position = FakePlayHead::playing (120.0, 0.3); // the tide a third of the way on
                p->setPlayHead (&head);
                p->prepareToPlay (sampleRate, blockSize);

                Shores shores;
                // Indexed from A to H. The loop starts at 1 because A stands for the knobs
                // themselves, and a negative number marks a shore left empty.
                const float travel[8] = { 0.0f, 0.83f, 0.11f, 0.62f, -1.0f, 0.47f, -1.0f, -1.0f };
                for (int i = 1; i < 8; ++i)
                {
                    if (travel[i] < 0.0f)
                        continue;
                    // Each parameter lies 0.013 of its travel past the one before and wraps at the
                    // end: B starts at 0.83 and at parameter 14 has gone past 1 to 0.012. Shores
                    // hold plain values, so the travel is converted.
                    Processor::Shore shore;
                    shore.name = "SHORE " + juce::String (i);
                    for (int j = 0; j < Processor::numParams; ++j)
                        shore.values[(size_t) j] = p->params[(size_t) j]->convertFrom0to1 (std::fmod (travel[i] + 0.013f * (float) j, 1.0f));
                    shores[(size_t) i] = shore;
                }
                p->changeShores (shores, "SHORES");

                // The step of 0.037 differs from the shores' 0.013, so the distance between knob
                // and shore changes from one parameter to the next and few of them coincide.
                for (int j = 0; j < Processor::numParams; ++j)
                    setTravel (j, std::fmod (0.29f + 0.037f * (float) j, 1.0f));
                // Overwrites what the spread above gave VAIVÉN's own controls, so it must come
                // after it. It relies on their indices lying in one run from kVaivenOn to
                // kVaivenPadY.
                for (int j = tembra::kVaivenOn; j <= tembra::kVaivenPadY; ++j)
                    setTravel (j, 0.0f);
                setPlain (tembra::kVaivenOn, 1.0f);
                // Setting up moved every knob; clearing last lets the tests count undo steps from
                // zero.
                p->undoManager.clearUndoHistory();
            }

            // Takes a position from 0 to 1 and wraps it in a gesture, as a host does when a user
            // moves a control.
            void setTravel (int j, float travel)
            {
                auto* parameter = p->params[(size_t) j];
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (travel);
                parameter->endChangeGesture();
            }

            void setPlain (int j, float plain) { setTravel (j, p->params[(size_t) j]->convertTo0to1 (plain)); }

            // Reads the parameter itself, not the state tree, which may lag behind until
            // syncToTree.
            float plain (int j) const
            {
                const auto* parameter = p->params[(size_t) j];
                return parameter->convertFrom0to1 (parameter->getValue());
            }

            // One audio block; the controls it rendered from.
            Processor::Controls block()
            {
                // A new buffer and an empty MIDI buffer each time, so nothing carries over from
                // one block to the next except the processor's own state.
                auto buffer = blockFor (*p, blockSize);
                juce::MidiBuffer midi;
                p->processBlock (buffer, midi);
                return VornTembraProcessorProbe::controls (*p);
            }

            static constexpr double sampleRate = 44100.0;
            // About 5.8 ms at 44100 Hz.
            static constexpr int blockSize = 256;
            // The processor keeps a bare pointer to this. Declared before p, it is destroyed after
            // it.
            FakePlayHead head;
            std::unique_ptr<Processor> p;
        };

        // One setting of VAIVÉN. Route n crosses n + 2 shores and position runs from 0 to 1 over
        // them: route 2 at 0.9 is 2.7 gaps from A, near D.
        struct Where
        {
            const char* what;
            // True uses x and y, false uses route and position; the rows leave the unused ones at
            // 0.
            bool pad;
            int route;
            float position, x, y;
            bool moves; // whether the crossing plays anything but the knobs there
            // Has a default so that the rows without the tide can leave it out.
            bool tide = false;
        };

        // The ferry row on the tide has position 0, which without the tide would rest at A and
        // play the knobs; that it moves shows the tide at work.
        const Where kPlaces[] = {
            { "2 shores, halfway to B", false, 0, 0.5f, 0, 0, true },
            { "4 shores, near D", false, 2, 0.9f, 0, 0, true },
            { "3 shores, a third of the way on", false, 1, 0.3333f, 0, 0, true },
            { "6 shores, between D and the empty E", false, 4, 0.7f, 0, 0, true },
            { "8 shores, at the empty H: the knobs", false, 6, 1.0f, 0, 0, false },
            { "the pad's middle", true, 0, 0, 0.5f, 0.5f, true },
            { "the pad towards Y", true, 0, 0, 0.3f, 0.8f, true },
            { "the pad at X", true, 0, 0, 1.0f, 0.0f, true },
            { "3 shores on the tide", false, 1, 0.0f, 0, 0, true, true },
            { "the pad on the tide", true, 0, 0, 0.6f, 0.4f, true, true },
        };

        TEST_F (Keep, TheKnobsItKeepsAreBitForBitWhatTheCrossingPlayed)
        {
            for (const auto& where : kPlaces)
            {
                SCOPED_TRACE (where.what);
                // Keeping and undoing change the processor, so each place starts with a new one.
                SetUp();
                setPlain (tembra::kVaivenPad, where.pad ? 1.0f : 0.0f);
                setPlain (tembra::kVaivenRoute, (float) where.route);
                setPlain (tembra::kVaivenPos, where.position);
                setPlain (tembra::kVaivenPadX, where.x);
                setPlain (tembra::kVaivenPadY, where.y);
                setPlain (tembra::kVaivenTide, where.tide ? 1.0f : 0.0f);
                setPlain (tembra::kVaivenTideRate, 0.0f); // a tide a beat: one block moves it
                // Brings the tree up to date before the history is cleared. Left for later, these
                // changes could be recorded along with the keep, and undo would go back too far.
                p->parameters.syncToTree();
                p->undoManager.clearUndoHistory();
                const auto before = p->currentValues();

                // Rendered before crossingNow is asked, so both describe the same moment of the
                // tide; the comparison below allows no tolerance.
                const auto heard = block();
                const auto blend = p->crossingNow();
                int crossed = 0;
                for (int j = 0; j < Processor::numParams; ++j)
                {
                    EXPECT_EQ (blend[(size_t) j], heard[(size_t) j]) << tembra::getParamSpec (j).id;
                    // Counts the controls that differ from their knobs.
                    crossed += heard[(size_t) j] != before[(size_t) j] ? 1 : 0;
                }
                // A comparison of two truth values: where the crossing moves, more than 300
                // controls must differ, and at the empty H no more than 300 may. This keeps the
                // test from passing on a blend equal to the knobs.
                EXPECT_EQ (crossed > 300, where.moves) << crossed << " controls crossed";

                // Fills all three parts of the RANDOM memory, so that finding them empty
                // afterwards means something.
                p->rollOriginalValues = before;
                p->showingOriginal = true;
                p->liveRoll.emplace();
                ASSERT_TRUE (p->keepCrossing());

                // VAIVÉN rests at A; the pad, the route and the tide's and crossing's settings stay.
                for (int j : { tembra::kVaivenOn, tembra::kVaivenPos, tembra::kVaivenTide, tembra::kVaivenPadX, tembra::kVaivenPadY })
                    EXPECT_EQ (plain (j), 0.0f) << tembra::getParamSpec (j).id;
                EXPECT_EQ (plain (tembra::kVaivenPad), where.pad ? 1.0f : 0.0f);
                EXPECT_EQ (plain (tembra::kVaivenRoute), (float) where.route);

                // The next block, VAIVÉN off, plays the kept knobs: what the crossing played, a
                // switched control exactly, a blended one as closely as a knob can hold a value
                // (the parameter keeps its value through its range and back, a few float steps).
                const auto after = block();
                // Controls of a kind other than switched or blended are not compared here.
                for (int j = 0; j < Processor::numParams; ++j)
                {
                    const auto kind = p->ferry.kinds[(size_t) j];
                    if (kind == vaiven::switched)
                    {
                        EXPECT_EQ (after[(size_t) j], heard[(size_t) j]) << tembra::getParamSpec (j).id;
                    }
                    else if (kind == vaiven::blended)
                    {
                        // The tolerance grows with the value: 0.0009 at 900, and 0.000001 for
                        // values up to 1.
                        EXPECT_NEAR (after[(size_t) j], heard[(size_t) j], 1.0e-6f * std::max (1.0f, std::abs (heard[(size_t) j])))
                            << tembra::getParamSpec (j).id;
                    }
                }

                // One undo step, and the RANDOM memory is gone.
                const auto names = p->undoManager.getUndoDescriptions();
                // Stops here unless there is exactly one, as the next line reads the first entry.
                ASSERT_EQ (names.size(), 1);
                // The label holds a letter beyond ASCII, so it must go through fromUTF8.
                EXPECT_EQ (HistoryNames::labelOf (names[0]), juce::String::fromUTF8 ("VAIVÉN  KEEP"));
                EXPECT_FALSE (p->rollOriginalValues.has_value());
                EXPECT_FALSE (p->showingOriginal);
                EXPECT_FALSE (p->liveRoll.has_value());

                // Undo brings the knobs back, VAIVÉN on again.
                ASSERT_TRUE (p->undoManager.undo());
                const auto undone = p->currentValues();
                // Each value has been through the 0 to 1 travel and back, so the tolerance follows
                // the range: 0.01 for a range of 1000, and 0.00001 for ranges up to 1.
                for (int j = 0; j < Processor::numParams; ++j)
                    EXPECT_NEAR (undone[(size_t) j], before[(size_t) j], 1.0e-5f * std::max (1.0f, tembra::getParamSpec (j).max - tembra::getParamSpec (j).min))
                        << tembra::getParamSpec (j).id;
            }
        }

        TEST_F (Keep, WithVaivenOffItKeepsNothingRecordsNothingAndLeavesTheRandomMemory)
        {
            // Away from A, so a crossing that ignored the switch would show.
            setPlain (tembra::kVaivenPos, 0.7f);
            setPlain (tembra::kVaivenOn, 0.0f);
            p->parameters.syncToTree();
            // Gives the processor controls rendered with VAIVÉN off, for crossingNow to be
            // compared with.
            block();
            p->undoManager.clearUndoHistory();
            const auto before = p->currentValues();
            p->rollOriginalValues = before;
            p->showingOriginal = true;
            p->liveRoll.emplace();

            EXPECT_EQ (p->crossingNow(), VornTembraProcessorProbe::controls (*p)) << "off, VAIVÉN plays the knobs";
            EXPECT_FALSE (p->keepCrossing());

            // Exact, unlike the check after undo, because no knob may have been written at all.
            EXPECT_EQ (p->currentValues(), before);
            EXPECT_EQ (p->undoManager.getUndoDescriptions().size(), 0);
            // The memory was filled above and belongs to the last roll; a keep that did nothing
            // must not throw it away.
            EXPECT_TRUE (p->rollOriginalValues.has_value());
            EXPECT_TRUE (p->showingOriginal);
            EXPECT_TRUE (p->liveRoll.has_value());
        }
    }
}
