/*
 * Runs whole MIDI blocks through midiStage and checks what comes out: the messages left in the
 * block, the parameter values, and the pending action or program number. The stage first filters
 * by listen channel and program change, then lets the remaining messages drive links or complete
 * an armed learn. It keeps state from block to block, such as the last value of a control, the
 * selected NRPN and whether a pickup link has caught, so the order of the sends matters. Tests
 * that go through a table of cases build a new Stage for each row to start without that state.
 */
#include "TestProcessor.h"

#include <gtest/gtest.h>

namespace vorn::test
{
    namespace
    {
        constexpr int kColor = 10; // 1 COLOR, continuous 0..1
        constexpr int kShape = 11; // 1 SHAPE, continuous 0..1
        constexpr int kModel = 7;  // 1 TIMBRE MODEL, seven choices
        constexpr int kLineOn = 0; // 1 LINE, a switch
        // Has to stay well below one 14-bit step, 1/16383 or about 0.00006, or the tests of the
        // low half could not see a wrong value.
        constexpr float kTolerance = 1.0e-6f;

        // A map with no files around it, and a stage to run blocks through.
        struct Stage
        {
            // Must be declared before map, whose initialiser calls proc.makeMap. Members are
            // destroyed in reverse order, so the map also goes before the processor it was made
            // from.
            TestProcessor proc;
            std::unique_ptr<MidiMap> map = proc.makeMap (false);
            juce::MidiBuffer scratch;

            // Takes the block by value, so the filtered result is lost to the caller. Tests that
            // look at the block afterwards call midiStage themselves. Listen channel 0 lets all
            // channels through.
            void run (juce::MidiBuffer midi, int listenChannel = 0, bool programChange = true)
            {
                map->midiStage (midi, scratch, listenChannel, programChange);
            }
            // Sends all the messages as one block; separate calls make separate blocks.
            void send (std::initializer_list<juce::MidiMessage> messages) { run (block (messages)); }
            float value (int target) const { return proc.param (target).getValue(); }
            void set (int target, float v) { proc.param (target).setValueNotifyingHost (v); }

            // Takes the plain target and adds the 1 that the tables expect. It writes the link
            // directly, without a learn, so mode, range, invert and pickup can be chosen freely.
            void linkCc (int channel, int number, int target, int mode = 0, float min = 0.0f, float max = 1.0f,
                         bool invert = false, bool pickup = false, MidiMap::Layer* layer = nullptr)
            {
                (layer != nullptr ? *layer : map->userLayer)
                    .storeCc (MidiMap::cellIndex (channel, number), target + 1, MidiMap::packFlags (mode, min, max, invert, pickup));
            }
            void linkNrpn (int channel, int number, int target, bool pickup = false)
            {
                map->userLayer.storeNrpn (channel, number, target + 1, MidiMap::packFlags (0, 0.0f, 1.0f, false, pickup));
                // Recounted over both layers, because the slot was filled directly and not through
                // linkUser.
                map->nrpnLinkCount = map->userLayer.countNrpnLinks() + map->mapLayer.countNrpnLinks();
            }
            void linkNote (int channel, int number, int target)
            {
                map->userLayer.noteTarget[(size_t) MidiMap::cellIndex (channel, number)].store (target + 1);
            }
        };

        // Copies the bytes out, because the events of a MidiBuffer point into its own storage, and
        // that changes when the stage filters the block.
        std::vector<std::pair<int, std::vector<juce::uint8>>> eventsOf (const juce::MidiBuffer& b)
        {
            std::vector<std::pair<int, std::vector<juce::uint8>>> events;
            for (const auto e : b)
                events.push_back ({ e.samplePosition, std::vector<juce::uint8> (e.data, e.data + e.numBytes) });
            return events;
        }

        // Builds events from bare bytes, so a test can send cut-off messages and data bytes above
        // 127, which the MidiMessage factory functions are not meant to produce.
        juce::MidiBuffer raw (std::initializer_list<std::vector<juce::uint8>> messages)
        {
            juce::MidiBuffer b;
            int position = 0;
            for (const auto& m : messages)
                b.addEvent (m.data(), (int) m.size(), position++);
            return b;
        }
    }

    //==============================================================================
    TEST (MidiStageFilter, KeepsWhatTheListenChannelAndProgramChangeLetThrough)
    {
        // The six messages all differ in their bytes. The position check below relies on this, as
        // it finds an event's original by its content.
        const auto clock = juce::MidiMessage::midiClock();
        const auto pc2 = juce::MidiMessage::programChange (2, 5);
        const auto pc3 = juce::MidiMessage::programChange (3, 6);
        const auto n2 = noteOn (2, 60);
        const auto n3 = noteOn (3, 61);
        const auto cc3 = cc (3, 7, 100);

        struct Case
        {
            int channel;
            bool programChange;
            std::vector<juce::MidiMessage> expected;
        };
        // The clock has no channel, so it passes even when listening to channel 5, where nothing
        // else is left. Program changes need both the right channel and the switch.
        const Case cases[] = {
            { 0, true, { clock, n2, pc2, n3, cc3, pc3 } },
            { 3, true, { clock, n3, cc3, pc3 } },
            { 0, false, { clock, n2, n3, cc3 } },
            { 3, false, { clock, n3, cc3 } },
            { 5, true, { clock } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "channel " << c.channel << " program change " << c.programChange);
            Stage s;
            auto midi = block ({ clock, n2, pc2, n3, cc3, pc3 });
            // Taken before the call, because midiStage filters the block in place.
            const auto before = eventsOf (midi);
            s.map->midiStage (midi, s.scratch, c.channel, c.programChange);

            const auto events = eventsOf (midi);
            ASSERT_EQ (events.size(), c.expected.size());
            for (size_t i = 0; i < events.size(); ++i)
            {
                const auto& m = c.expected[i];
                EXPECT_EQ (events[i].second, std::vector<juce::uint8> (m.getRawData(), m.getRawData() + m.getRawDataSize()));
                // Positions are those of the original block (one event per sample there).
                const auto original = std::find_if (before.begin(), before.end(), [&] (auto& e)
                                                    { return e.second == events[i].second; });
                ASSERT_NE (original, before.end());
                EXPECT_EQ (events[i].first, original->first);
            }
        }
    }

    TEST (MidiStageFilter, AFilteredNoteDrivesNoLinkAndAFilteredProgramChangeIsNotPosted)
    {
        Stage s;
        s.linkNote (2, 60, kLineOn);
        const float before = s.value (kLineOn);
        s.run (block ({ noteOn (2, 60), juce::MidiMessage::programChange (2, 9) }), 3, false);
        EXPECT_EQ (s.value (kLineOn), before);
        // -1 means that no program change is waiting. This one is dropped twice over, by its
        // channel and by the switch.
        EXPECT_EQ (s.map->pendingProgram.load(), -1);
        EXPECT_EQ (s.map->midiBlocks.load(), 0) << "a block left empty by the filter carried no MIDI";

        s.run (block ({ juce::MidiMessage::programChange (3, 9) }), 3, true);
        EXPECT_EQ (s.map->pendingProgram.load(), 9);
        EXPECT_EQ (s.map->midiBlocks.load(), 1);
    }

    //==============================================================================
    TEST (MidiStageControls, AnAbsoluteCcTogglesASwitchOnRisingEdgesOnly)
    {
        Stage s;
        s.linkCc (1, 20, kLineOn);
        s.set (kLineOn, 0.0f);
        // The switch flips on each rise and does not follow the value: 10 is low, 70 rises and
        // turns it on, 100 is still up, 20 only falls, and 90 rises again and turns it off. Each
        // step is its own block, so the last value has to be remembered between blocks.
        const std::pair<int, float> steps[] = { { 10, 0.0f }, { 70, 1.0f }, { 100, 1.0f }, { 20, 1.0f }, { 90, 0.0f } };
        for (const auto& [v, expected] : steps)
        {
            s.send ({ cc (1, 20, v) });
            EXPECT_EQ (s.value (kLineOn), expected) << "after " << v;
        }
    }

    // 64 is the first value up: it turns a switch, 63 does not, and a value that stays up turns
    // nothing again.
    TEST (MidiStageControls, ASwitchsCcTurnsAtExactly64)
    {
        struct Case
        {
            std::vector<int> values;
            float expected;
        };
        // The first value a control sends counts as a rise if it is 64 or more, so a single 64 is
        // enough. In the row 64, 63, 64 there are two rises, which bring the switch back to 0.
        const Case cases[] {
            { { 63 }, 0.0f },
            { { 64 }, 1.0f },
            { { 63, 64 }, 1.0f },
            { { 64, 65 }, 1.0f },
            { { 64, 64 }, 1.0f },
            { { 64, 63, 64 }, 0.0f },
            { { 127, 64 }, 1.0f },
        };
        for (const auto& c : cases)
        {
            Stage s;
            s.linkCc (1, 20, kLineOn);
            s.set (kLineOn, 0.0f);
            for (const int v : c.values)
                s.send ({ cc (1, 20, v) });
            EXPECT_EQ (s.value (kLineOn), c.expected) << testing::PrintToString (c.values);
        }
    }

    TEST (MidiStageControls, AnAbsoluteCcSweepsItsRangeAndActionsFireOnRisingEdges)
    {
        Stage s;
        s.linkCc (1, 21, kColor, 0, 0.2f, 0.6f, false);
        s.linkCc (1, 22, kShape, 0, 0.0f, 1.0f, true);
        s.linkCc (1, 23, 100006);
        // 127 is the top of the control: it gives the max of 0.6 on the first link and, being
        // inverted, 0 on the second.
        s.send ({ cc (1, 21, 127), cc (1, 22, 127) });
        EXPECT_NEAR (s.value (kColor), 0.6f, 1.0e-3f);
        EXPECT_NEAR (s.value (kShape), 0.0f, kTolerance);

        s.send ({ cc (1, 23, 100) });
        // Reads the action and clears it in one step, so the next check can see only a new one.
        // Target 100006 is posted as 6, and 120 after 100 is no new rise.
        EXPECT_EQ (s.map->pendingAction.exchange (-1), 6);
        s.send ({ cc (1, 23, 120) });
        EXPECT_EQ (s.map->pendingAction.load(), -1);
    }

    TEST (MidiStageControls, RelativeModesStepWithinTheRange)
    {
        struct Case
        {
            int mode;
            float min, max;
            bool invert;
            float start;
            int value;
            float expected;
        };
        // One tick moves 1/128 of the link's range, so a range of 0.6 moves about 0.0047 a tick.
        const float step = 1.0f / 128.0f;
        // Mode 1 reads seven-bit two's complement, where 127 is -1 and 64 is -64. Mode 2 counts
        // from 64, so 60 is -4. Mode 3 keeps the sign in bit 6, so 65 is -1 and 64 is minus zero.
        // With min above max, a positive tick still raises the value, and the result stays between
        // the two ends: 0.3 - 64 * 0.6 / 128 is 0, which is held at 0.2.
        const Case cases[] = {
            { 1, 0.0f, 1.0f, false, 0.5f, 1, 0.5f + step },
            { 1, 0.0f, 1.0f, false, 0.5f, 127, 0.5f - step },
            { 1, 0.0f, 1.0f, false, 0.5f, 64, 0.0f },      // -64 steps
            { 1, 0.0f, 1.0f, false, 0.5f, 0, 0.5f },       // no step
            { 1, 0.0f, 1.0f, false, 0.99f, 63, 1.0f },     // never leaves the range
            { 1, 0.0f, 1.0f, true, 0.5f, 1, 0.5f - step }, // inverted moves the other way
            { 1, 0.8f, 0.2f, false, 0.7f, 63, 0.8f },
            { 1, 0.8f, 0.2f, false, 0.3f, 64, 0.2f },
            { 1, 0.8f, 0.2f, false, 0.5f, 1, 0.5f + 0.6f * step },
            { 2, 0.0f, 1.0f, false, 0.5f, 65, 0.5f + step },
            { 2, 0.0f, 1.0f, false, 0.5f, 60, 0.5f - 4 * step },
            { 2, 0.0f, 1.0f, false, 0.5f, 64, 0.5f },
            { 3, 0.0f, 1.0f, false, 0.5f, 65, 0.5f - step },
            { 3, 0.0f, 1.0f, false, 0.5f, 3, 0.5f + 3 * step },
            { 3, 0.0f, 1.0f, false, 0.5f, 64, 0.5f }, // minus zero
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "mode " << c.mode << " value " << c.value << " min " << c.min << " max " << c.max);
            Stage s;
            s.linkCc (1, 30, kColor, c.mode, c.min, c.max, c.invert);
            s.set (kColor, c.start);
            s.send ({ cc (1, 30, c.value) });
            // The tolerance is smaller than the smallest move in the table, about 0.0047, so a
            // missed tick still fails.
            EXPECT_NEAR (s.value (kColor), c.expected, 1.0e-3f);
        }
    }

    TEST (MidiStageControls, AnEndlessEncoderMovesAChoiceOneEntryPerTick)
    {
        Stage s;
        s.linkCc (1, 30, kModel, MidiMap::relativeTwos);
        // The cast to a reference throws if the parameter is not a choice, so the test cannot go
        // on with the wrong kind.
        auto& model = dynamic_cast<juce::AudioParameterChoice&> (s.proc.param (kModel));
        s.set (kModel, 0.0f);

        s.send ({ cc (1, 30, 1) });
        EXPECT_EQ (model.getIndex(), 1);
        s.send ({ cc (1, 30, 5) }); // a fast tick still moves one entry
        EXPECT_EQ (model.getIndex(), 2);
        s.send ({ cc (1, 30, 127) });
        EXPECT_EQ (model.getIndex(), 1);
        // Ten ticks up from entry 1 would reach 11, but the last of the seven entries is 6.
        for (int i = 0; i < 10; ++i)
            s.send ({ cc (1, 30, 1) });
        EXPECT_EQ (model.getIndex(), 6) << "stops at the last entry";
    }

    TEST (MidiStageControls, AnEndlessEncoderTogglesSwitchesAndFiresActionsOnAnyStep)
    {
        Stage s;
        // In this mode 64 means no movement. Any other value toggles or fires whatever its
        // direction or size: 63 is one step down, 66 is two steps up.
        s.linkCc (1, 30, kLineOn, MidiMap::relativeOffset);
        s.linkCc (1, 31, 100002, MidiMap::relativeOffset);
        s.set (kLineOn, 1.0f);
        s.send ({ cc (1, 30, 64) });
        EXPECT_EQ (s.value (kLineOn), 1.0f);
        s.send ({ cc (1, 30, 63) });
        EXPECT_EQ (s.value (kLineOn), 0.0f);
        s.send ({ cc (1, 31, 64) });
        EXPECT_EQ (s.map->pendingAction.load(), -1);
        s.send ({ cc (1, 31, 66) });
        EXPECT_EQ (s.map->pendingAction.load(), 2);
    }

    //==============================================================================
    TEST (MidiStageFourteenBit, HighHalfAtOnceThenTheLowHalfRefines)
    {
        Stage s;
        // CC 7 carries the high seven bits and CC 39, which is 7 + 32, the low seven. The high
        // half alone gives 64 * 128 = 8192, and the low half of 127 then raises it to 8319.
        s.linkCc (1, 7, kColor, MidiMap::fourteenBit);
        s.send ({ cc (1, 7, 64) });
        EXPECT_NEAR (s.value (kColor), 8192.0f / 16383.0f, kTolerance);
        s.send ({ cc (1, 39, 127) });
        EXPECT_NEAR (s.value (kColor), 8319.0f / 16383.0f, kTolerance);
    }

    TEST (MidiStageFourteenBit, TheLowHalfOfASwitchDoesNotUndoTheToggle)
    {
        Stage s;
        s.linkCc (1, 7, kLineOn, MidiMap::fourteenBit);
        s.linkCc (1, 8, 100003, MidiMap::fourteenBit);
        s.set (kLineOn, 0.0f);
        // Both pairs arrive in one block. The switch turns once, on its high half; if low halves
        // were taken as further values, the 127 and 0 sent later could turn it again.
        s.send ({ cc (1, 7, 127), cc (1, 39, 0), cc (1, 8, 127), cc (1, 40, 127) });
        EXPECT_EQ (s.value (kLineOn), 1.0f);
        EXPECT_EQ (s.map->pendingAction.load(), 3);
        s.send ({ cc (1, 39, 127), cc (1, 39, 0) });
        EXPECT_EQ (s.value (kLineOn), 1.0f);
    }

    TEST (MidiStageFourteenBit, ALowHalfCcWithoutAFourteenBitPartnerIsAnOrdinaryControl)
    {
        Stage s;
        s.linkCc (1, 7, kShape); // absolute: CC 39 is not its low half
        // CC 39 is a low half only while CC 7 is linked in 14-bit mode. Here it is not, so CC 39
        // sweeps its own target over the full range.
        s.linkCc (1, 39, kColor);
        s.send ({ cc (1, 39, 127) });
        EXPECT_NEAR (s.value (kColor), 1.0f, kTolerance);
    }

    //==============================================================================
    TEST (MidiStageNrpn, DataEntryDrivesTheSelectedNrpn)
    {
        Stage s;
        s.linkNrpn (1, 300, kColor);
        // CC 99 and CC 98 select the number, 2 * 128 + 44 = 300. CC 6 then sets the high half, 64
        // * 128 = 8192, and CC 38 in the next block adds 10, so the selection and the high half
        // have to outlast a block.
        s.send ({ cc (1, 99, 2), cc (1, 98, 44), cc (1, 6, 64) });
        EXPECT_NEAR (s.value (kColor), 8192.0f / 16383.0f, kTolerance);
        s.send ({ cc (1, 38, 10) });
        EXPECT_NEAR (s.value (kColor), 8202.0f / 16383.0f, kTolerance);
    }

    TEST (MidiStageNrpn, WithoutNrpnLinksDataEntryIsAnOrdinaryControl)
    {
        Stage s;
        s.linkCc (1, 6, kShape);
        // The same select messages as above, but with no NRPN link in the map, so CC 6 falls
        // through to its own CC link.
        s.send ({ cc (1, 99, 2), cc (1, 98, 44), cc (1, 6, 127) });
        EXPECT_NEAR (s.value (kShape), 1.0f, kTolerance);
    }

    TEST (MidiStageNrpn, AnRpnSelectOrTheNullNumberKeepsDataEntryOffTheNrpnLink)
    {
        Stage s;
        s.linkNrpn (1, 300, kColor);
        // Away from anything the data entry below would set: 100 * 128 / 16383 is about 0.78, so a
        // wrongly driven link would show.
        s.set (kColor, 0.25f);
        s.linkCc (1, 6, kShape);

        // RPN 0 (pitch-bend range) selected after the NRPN: its data entry is no NRPN value.
        s.send ({ cc (1, 99, 2), cc (1, 98, 44), cc (1, 101, 0), cc (1, 100, 0), cc (1, 6, 100) });
        EXPECT_NEAR (s.value (kColor), 0.25f, kTolerance);
        EXPECT_NEAR (s.value (kShape), 100.0f / 127.0f, kTolerance) << "the CC goes on as an ordinary control";

        // The null number deselects: even a link stored for number 16383 is not driven.
        const int morph = 12;
        // 127 * 128 + 127 = 16383 is the null number. A link can be stored under it, but the
        // selection counts as none, so the link never receives data entry here.
        s.linkNrpn (1, 16383, morph);
        s.set (morph, 0.25f);
        s.send ({ cc (1, 99, 2), cc (1, 98, 44), cc (1, 99, 127), cc (1, 98, 127), cc (1, 6, 110) });
        EXPECT_NEAR (s.value (kColor), 0.25f, kTolerance);
        EXPECT_NEAR (s.value (morph), 0.25f, kTolerance);

        // Selecting the NRPN again brings data entry back to it.
        s.send ({ cc (1, 99, 2), cc (1, 98, 44), cc (1, 6, 127) });
        EXPECT_NEAR (s.value (kColor), 16256.0f / 16383.0f, kTolerance);
    }

    TEST (MidiStageNrpn, AnActionFiresWhenTheValueRisesThroughOneHalf)
    {
        Stage s;
        s.linkNrpn (2, 5, 100007);
        // The first value of one half or more after a pickup reset fires.
        s.send ({ cc (2, 99, 0), cc (2, 98, 5), cc (2, 6, 64) });
        // 64 * 128 / 16383 is just over one half, so 64 is the lowest CC 6 value that fires by
        // itself. The 100 that follows is already above, and the value has to drop, here to 10,
        // before 64 can fire again.
        EXPECT_EQ (s.map->pendingAction.exchange (-1), 7);
        s.send ({ cc (2, 6, 100) });
        EXPECT_EQ (s.map->pendingAction.load(), -1);
        s.send ({ cc (2, 6, 10), cc (2, 6, 64) });
        EXPECT_EQ (s.map->pendingAction.load(), 7);
    }

    TEST (MidiStageNrpn, TheControllerMapLayerAnswersWhenTheUserLayerHasNoSlot)
    {
        Stage s;
        s.map->mapLayer.storeNrpn (1, 300, kShape + 1, 0);
        // The link was written straight into the layer, so the count is set by hand to match.
        s.map->nrpnLinkCount = 1;
        s.send ({ cc (1, 99, 2), cc (1, 98, 44), cc (1, 6, 127) });
        EXPECT_NEAR (s.value (kShape), 16256.0f / 16383.0f, kTolerance);
    }

    //==============================================================================
    TEST (MidiStagePickup, TakesOverWithinTheWindowOrWhenTheValuesCrossTheParameter)
    {
        struct Case
        {
            std::vector<int> values;
            float expected;
        };
        // A pickup link moves nothing until its value comes within 0.03 of the parameter or two
        // values in a row lie on either side of it. In the row 70, 60 both hold: 60/127 is about
        // 0.472, across 0.5 and only 0.028 away.
        const Case cases[] = {
            { { 13, 25, 38 }, 0.5f },               // 0.1, 0.2, 0.3: nothing moves
            { { 13, 25, 38, 76 }, 76.0f / 127.0f }, // 0.6 crosses 0.5
            { { 66 }, 66.0f / 127.0f },             // 0.52: within 0.03, caught at once
            { { 70 }, 0.5f },                       // 0.55: outside, no earlier value
            { { 70, 60 }, 60.0f / 127.0f },         // both sides of 0.5
            { { 70, 60, 127 }, 1.0f },              // caught: follows freely
        };
        for (const auto& c : cases)
        {
            Stage s;
            s.linkCc (1, 40, kColor, 0, 0.0f, 1.0f, false, true);
            s.set (kColor, 0.5f);
            for (int v : c.values)
                s.send ({ cc (1, 40, v) });
            EXPECT_NEAR (s.value (kColor), c.expected, kTolerance) << c.values.size() << " values, last " << c.values.back();
        }
    }

    TEST (MidiStagePickup, ANewGenerationMakesTheLinkCatchAgain)
    {
        Stage s;
        s.linkCc (1, 40, kColor, 0, 0.0f, 1.0f, false, true);
        s.set (kColor, 0.5f);
        // 64/127 is about 0.504, close enough to 0.5 to catch, so the 127 after it is followed
        // freely.
        s.send ({ cc (1, 40, 64), cc (1, 40, 127) });
        EXPECT_NEAR (s.value (kColor), 1.0f, kTolerance);

        s.set (kColor, 0.2f); // a preset load, say
        s.map->raiseGeneration();
        // 100/127 is about 0.79, far from 0.2, so the link waits. Without the new generation it
        // would still count as caught, and the parameter would jump. 26/127 is about 0.205, which
        // lies within the window and catches.
        s.send ({ cc (1, 40, 100) });
        EXPECT_NEAR (s.value (kColor), 0.2f, kTolerance);
        s.send ({ cc (1, 40, 26) });
        EXPECT_NEAR (s.value (kColor), 26.0f / 127.0f, kTolerance);
    }

    //==============================================================================
    TEST (MidiStageNotes, ALinkedNoteTogglesAnyParameterAndFiresActions)
    {
        Stage s;
        s.linkNote (1, 60, kColor);
        // The second note is linked in the controller map and not in the user layer, so the stage
        // has to look in both.
        s.map->mapLayer.noteTarget[(size_t) MidiMap::cellIndex (1, 62)].store (100005 + 1);
        // A toggle sends a continuous parameter to one end of its range: 0.3 goes to 1.0, and the
        // next note to 0.0.
        s.set (kColor, 0.3f);
        s.send ({ noteOn (1, 60) });
        EXPECT_EQ (s.value (kColor), 1.0f);
        s.send ({ noteOn (1, 60), juce::MidiMessage::noteOff (1, 60), noteOn (1, 60, 0) });
        EXPECT_EQ (s.value (kColor), 0.0f) << "note-offs and velocity 0 are ignored";
        s.send ({ noteOn (1, 62) });
        EXPECT_EQ (s.map->pendingAction.load(), 5);
    }

    TEST (MidiStageNotes, TheNoteStaysInTheBlockForTheEngine)
    {
        Stage s;
        s.linkNote (1, 60, kLineOn);
        // Calls midiStage directly, since run would work on a copy and hide the block it leaves.
        auto midi = block ({ noteOn (1, 60), cc (1, 7, 3) });
        s.map->midiStage (midi, s.scratch, 0, true);
        EXPECT_EQ (midi.getNumEvents(), 2);
    }

    //==============================================================================
    TEST (MidiStageLearn, ANoteIsLearnedOnlyForSwitchesAndActions)
    {
        Stage s;
        // A continuous parameter cannot be learned from a note. The note is counted in learnKeys
        // and the learn stays armed, so the CC that comes later can still complete it.
        ASSERT_TRUE (s.map->armLearn (kColor, 0u));
        s.send ({ noteOn (1, 60) });
        EXPECT_EQ (s.map->learnKeys.load(), 1);
        EXPECT_EQ (s.map->learnTarget.load(), kColor);
        EXPECT_TRUE (s.map->getLinks().empty());

        s.send ({ cc (2, 21, 5) });
        EXPECT_EQ (s.map->learnTarget.load(), -1);
        // The result is the cell plus 1: channel 2 and CC 21 give 128 + 21 + 1 = 150. Had the
        // captured value 5 been applied, the parameter would be near 0.04.
        EXPECT_EQ (s.map->learnResult.load(), MidiMap::cellIndex (2, 21) + 1);
        ASSERT_EQ (s.map->getLinks().size(), 1u);
        EXPECT_EQ (s.map->getLinks()[0].target, kColor);
        EXPECT_NEAR (s.value (kColor), 0.35f, kTolerance) << "the captured CC drives nothing this time";

        ASSERT_TRUE (s.map->armLearn (kLineOn, 0u));
        const float on = s.value (kLineOn);
        s.send ({ noteOn (3, 64) });
        // Bit 16 marks a result as a note: channel 3 and note 64 give cell 320, so the result is
        // 321 with 0x10000 added. As with a CC, the captured message drives nothing, and the next
        // note is the first to toggle.
        EXPECT_EQ (s.map->learnResult.load(), (MidiMap::cellIndex (3, 64) + 1) | 0x10000);
        EXPECT_EQ (s.map->learnTarget.load(), -1);
        EXPECT_EQ (s.value (kLineOn), on);
        s.send ({ noteOn (3, 64) });
        EXPECT_NE (s.value (kLineOn), on);

        ASSERT_TRUE (s.map->armLearn (100000, 0u));
        s.send ({ noteOn (1, 50) });
        EXPECT_EQ (s.map->userLayer.noteTarget[(size_t) MidiMap::cellIndex (1, 50)].load(), 100001);
    }

    TEST (MidiStageLearn, NrpnSelectCcsAreLearnedAsOrdinaryControls)
    {
        Stage s;
        ASSERT_TRUE (s.map->armLearn (kShape, 0u));
        // The first CC 98 is captured and the second, in the same block, already drives the new
        // link. A learned link therefore takes effect at once and not from the next block on.
        s.send ({ cc (1, 98, 1), cc (1, 98, 127) });
        const auto links = s.map->getLinks();
        ASSERT_EQ (links.size(), 1u);
        EXPECT_EQ (links[0].source, (int) MidiMap::controlChange);
        EXPECT_EQ (links[0].number, 98);
        EXPECT_NEAR (s.value (kShape), 1.0f, kTolerance) << "the next CC 98 drives the learned link";
    }

    TEST (MidiStageLearn, OneLearnCapturesOneLink)
    {
        Stage s;
        ASSERT_TRUE (s.map->armLearn (kShape, 0u));
        // The first CC ends the learn, so the second one in the block finds nothing armed.
        s.send ({ cc (1, 1, 0), cc (1, 2, 0) });
        const auto links = s.map->getLinks();
        ASSERT_EQ (links.size(), 1u);
        EXPECT_EQ (links[0].number, 1);
    }

    //==============================================================================
    TEST (MidiStageSafety, ShortMessagesAndHighDataBitsCannotReachOutsideTheTables)
    {
        Stage s;
        s.linkCc (1, 7, kColor);
        s.set (kColor, 0.5f);
        // Controller, note and program messages without all their data bytes, and one that does
        // not start with a status byte. None may change the linked parameter or post a program
        // number.
        s.run (raw ({ { 0xB0 }, { 0xB0, 7 }, { 0x90, 60 }, { 0xC0 }, { 0x80 }, { 0x12, 0x34 } }));
        EXPECT_NEAR (s.value (kColor), 0.5f, kTolerance);
        EXPECT_EQ (s.map->pendingProgram.load(), -1);

        // Data bytes with the top bit set are read as their low seven bits: CC 7, value 127.
        s.run (raw ({ { 0xB0, 0x87, 0xFF } }));
        EXPECT_NEAR (s.value (kColor), 1.0f, kTolerance);
        // Status 0xCF is a program change on channel 16, and 0xFF is read as program 127.
        s.run (raw ({ { 0xCF, 0xFF } }));
        EXPECT_EQ (s.map->pendingProgram.load(), 127);
    }

    TEST (MidiStageSafety, ALinkToATargetOutsideTheListDoesNothing)
    {
        Stage s;
        // The stored 5000 is target 4999 and the stored 100050 is target 100049, neither of which
        // exists. The note link goes straight into the table, so the stage has to reject the
        // number when the message arrives.
        s.map->userLayer.storeCc (MidiMap::cellIndex (1, 1), 5000, 0);
        s.map->userLayer.noteTarget[(size_t) MidiMap::cellIndex (1, 1)].store (100050);
        s.send ({ cc (1, 1, 127), noteOn (1, 1) });
        EXPECT_EQ (s.map->pendingAction.load(), -1);
    }

    TEST (MidiStageSafety, CountsBlocksThatCarryMidi)
    {
        Stage s;
        // The empty block is not counted. The pitch wheel block is, although no link uses it: what
        // counts is that MIDI arrived, not that it did something.
        s.run ({});
        s.send ({ cc (1, 1, 1) });
        s.send ({ juce::MidiMessage::pitchWheel (1, 100) });
        EXPECT_EQ (s.map->midiBlocks.load(), 2);
    }
}
