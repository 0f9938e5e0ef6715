/*
 * Checks the path of a set of shores from the processor to its audio side. putShores stores the
 * set and hands slots B to H to the ferry's inbox in normalised form, and changeShores does the
 * same as an undoable edit. The audio side keeps its own copy, which crossBlock refreshes when the
 * generation it has seen lags behind the one sent. The tests look at both ends, because a set can
 * be right in p->shores and still be absent from the ferry.
 */
#include "ProcessorProbe.h"
#include "StateRig.h"

#include <cmath>

namespace vorn::test
{
    namespace
    {
        class ShoresChange : public StateTest
        {
        protected:
            void SetUp() override
            {
                // The base class clears the files on disk first, so the processor is built without
                // leftovers.
                StateTest::SetUp();
                p = newProcessor();
            }

            // Clamps one plain number into each parameter's own range, so every value is valid
            // although the ranges differ.
            Processor::Shore shoreOf (const juce::String& name, float plainForAll) const
            {
                Processor::Shore shore;
                shore.name = name;
                for (int j = 0; j < Processor::numParams; ++j)
                    shore.values[(size_t) j] = tembra::getParamSpec (j).clamp (plainForAll);
                return shore;
            }

            // Copies the flags into a vector, so that a test can compare all the slots at once, A
            // first.
            std::vector<bool> presentInFerry() const
            {
                std::vector<bool> present;
                for (int i = 0; i < vaiven::kPlaces; ++i)
                    present.push_back (p->ferry.present[i]);
                return present;
            }

            std::unique_ptr<Processor> p;
        };

        TEST_F (ShoresChange, PutShoresHandsBToHOverNormalisedAndNeverA)
        {
            Shores shores;
            shores[0] = shoreOf ("A", 1.0f);
            shores[2] = shoreOf ("C", 0.5f);
            // One value that is no number, to see what each side makes of it.
            shores[2]->values[17] = std::numeric_limits<float>::quiet_NaN();
            const int generation = p->ferry.sentGeneration;

            p->putShores (shores);

            // Installed as given, the value that is no number too.
            ASSERT_TRUE (p->shores[0].has_value() && p->shores[2].has_value());
            EXPECT_EQ (p->shores[2]->name, "C");
            EXPECT_TRUE (std::isnan (p->shores[2]->values[17]));
            EXPECT_EQ (p->shores[2]->values[18], shores[2]->values[18]);
            // Slot A is filled in the set, yet its flag stays false; only C arrives.
            EXPECT_EQ (presentInFerry(), (std::vector<bool> { false, false, true, false, false, false, false, false }));
            // Empty slots are handed over too, which is how an older shore gets cleared, so the
            // step is 7 although only C was filled.
            EXPECT_EQ (p->ferry.sentGeneration, generation + 7); // one hand-over per slot B..H
            for (int j = 0; j < Processor::numParams; ++j)
            {
                const auto* parameter = p->params[(size_t) j];
                // The ferry gets the default in place of the value that is no number.
                // getDefaultValue is already normalised, while the other plain values have to be
                // converted.
                const float want = j == 17 ? parameter->getDefaultValue() : parameter->convertTo0to1 (shores[2]->values[(size_t) j]);
                EXPECT_EQ (p->ferry.inbox[2][(size_t) j], want) << tembra::getParamSpec (j).id;
            }
        }

        TEST_F (ShoresChange, IsOneUndoStepUndoneAndRedone)
        {
            Shores first;
            first[1] = shoreOf ("ONE", 0.2f);
            p->changeShores (first, "SHORE B");
            // The second set empties B and fills F, so one undo step has to bring a shore back and
            // remove another.
            Shores second = first;
            second[1].reset();
            second[5] = shoreOf ("FIVE", 0.9f);
            p->changeShores (second, "SHORE F");

            EXPECT_TRUE (sameShores (p->shores, second));
            // The description carries more text after a separator character, and only the label
            // before it is compared.
            EXPECT_EQ (p->undoManager.getUndoDescription().upToFirstOccurrenceOf (juce::String::charToString (0x1f), false, false),
                       "SHORE F");

            ASSERT_TRUE (p->undoManager.undo());
            EXPECT_TRUE (sameShores (p->shores, first));
            // Undo goes through the ferry as well, so the audio side would not keep playing the
            // undone set.
            EXPECT_EQ (presentInFerry(), (std::vector<bool> { false, true, false, false, false, false, false, false }));

            ASSERT_TRUE (p->undoManager.undo());
            EXPECT_TRUE (sameShores (p->shores, Shores()));
            EXPECT_EQ (presentInFerry(), std::vector<bool> (8, false));

            ASSERT_TRUE (p->undoManager.redo());
            ASSERT_TRUE (p->undoManager.redo());
            EXPECT_TRUE (sameShores (p->shores, second));
            EXPECT_EQ (presentInFerry(), (std::vector<bool> { false, false, false, false, false, true, false, false }));
        }

        TEST_F (ShoresChange, AnEmptyLabelJoinsTheOpenTransaction)
        {
            Shores first;
            first[3] = shoreOf ("D", 0.4f);
            p->changeShores (first, "KEEP");
            Shores second;
            second[4] = shoreOf ("E", 0.6f);
            // The empty label opens no transaction of its own, so this change falls under KEEP.
            p->changeShores (second, "");

            EXPECT_EQ (p->undoManager.getUndoDescriptions().size(), 1);
            ASSERT_TRUE (p->undoManager.undo());
            // One undo takes back both changes, past the first set to no shores at all.
            EXPECT_TRUE (sameShores (p->shores, Shores()));
            EXPECT_FALSE (p->undoManager.canUndo());
        }

        TEST_F (ShoresChange, AnEmptyLabelInsideAnotherEditsTransactionIsUndoneWithIt)
        {
            Shores kept;
            kept[6] = shoreOf ("G", 0.3f);
            p->changeShores (kept, "FIRST");

            // Opens a transaction of its own, separate from FIRST, which the shore change below
            // then joins.
            p->heldStep ("STEP AND SHORE", [] (Processor::Held& h)
                         { h.pattern.lines[2].steps[4].trig = true; });
            Shores changed = kept;
            changed[2] = shoreOf ("C", 0.7f);
            p->changeShores (changed, "");

            // The two are FIRST and STEP AND SHORE; the change with the empty label adds none.
            EXPECT_EQ (p->undoManager.getUndoDescriptions().size(), 2);
            ASSERT_TRUE (p->undoManager.undo());
            EXPECT_FALSE (p->held.pattern.lines[2].steps[4].trig);
            // Back to the set from FIRST, not to an empty one, as only the joined change is
            // undone.
            EXPECT_TRUE (sameShores (p->shores, kept));
            EXPECT_EQ (presentInFerry(), (std::vector<bool> { false, false, false, false, false, false, true, false }));

            ASSERT_TRUE (p->undoManager.redo());
            EXPECT_TRUE (p->held.pattern.lines[2].steps[4].trig);
            EXPECT_TRUE (sameShores (p->shores, changed));
        }

        TEST_F (ShoresChange, AShoreHandedOverWithAnotherParameterCountStaysAbsent)
        {
            Shores shores;
            shores[1] = shoreOf ("B", 0.5f);
            // The ferry now expects one value fewer than a shore brings, so the counts don't
            // match.
            p->ferry.paramCount = Processor::numParams - 1;
            const int generation = p->ferry.sentGeneration;
            p->putShores (shores);

            // The processor keeps the shore; only the ferry marks it absent. The generation still
            // moves on by 7, so the audio side learns of the change.
            EXPECT_TRUE (p->shores[1].has_value());
            EXPECT_FALSE (p->ferry.present[1]);
            EXPECT_EQ (p->ferry.sentGeneration, generation + 7);

            // With the counts equal again the same set gets through.
            p->ferry.paramCount = Processor::numParams;
            p->putShores (shores);
            EXPECT_TRUE (p->ferry.present[1]);
        }

        TEST_F (ShoresChange, TheAudioSideTakesANewSetAtItsNextCrossingBlock)
        {
            Shores shores;
            shores[1] = shoreOf ("B", 1.0f);
            p->putShores (shores);
            // putShores fills only the inbox; the audio copy waits for crossBlock.
            EXPECT_FALSE (p->ferry.audioPresent[1]);

            auto controls = VornTembraProcessorProbe::controls (*p);
            // The crossing is switched on in this local copy of the controls, which is passed to
            // crossBlock.
            controls[tembra::kVaivenOn] = 1.0f;
            p->ferry.crossBlock (controls, p->params, VornTembraProcessorProbe::morphIn (*p), VornTembraProcessorProbe::morphOut (*p), 64, {}, 48000.0, 0.0);
            EXPECT_TRUE (p->ferry.audioPresent[1]);
            EXPECT_EQ (p->ferry.audioShores[1], p->ferry.inbox[1]);
            // Equal generations mean that the audio side has taken the latest set.
            EXPECT_EQ (p->ferry.seenGeneration, p->ferry.sentGeneration);

            // An empty set travels the same way and removes the shore at the next crossing block.
            p->putShores (Shores());
            p->ferry.crossBlock (controls, p->params, VornTembraProcessorProbe::morphIn (*p), VornTembraProcessorProbe::morphOut (*p), 64, {}, 48000.0, 0.0);
            EXPECT_FALSE (p->ferry.audioPresent[1]);
        }
    }
}
