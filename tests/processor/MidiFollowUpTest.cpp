/*
 * Tests what the processor does with MIDI after the audio block has passed: learned links, learn
 * hints, program changes and linked actions. A test plays messages through processBlock or writes
 * a pending value straight into midiMap, then calls runMidi by hand and compares the notices
 * caught through onStatus. Between the two steps the work waits in atomics such as learnResult,
 * pendingProgram and pendingAction, which runMidi takes and sets back to their idle value. A
 * processor put in place of the fixture's needs listen() before it is played or ticked.
 */
#include "ApplyRig.h"
#include "ProcessorProbe.h"
#include "ProcessorRig.h"

#include "model/ParamTable.h"

using namespace vorn::tembra;
using vorn::MidiMap;

namespace vorn::test
{
    namespace
    {
        // Also bounds play(), which gives each message its own sample position: a list has to stay
        // shorter than 64 messages to fit in the block.
        constexpr int kBlock = 64;

        class MidiFollowUp : public ApplyTest
        {
        protected:
            void SetUp() override
            {
                // listen() uses the inherited processor, so the base set-up has to come first.
                ApplyTest::SetUp();
                listen();
            }

            // Notices are collected; the processor may be replaced by a test.
            void listen()
            {
                // The callback belongs to this one processor. After a test assigns a new one,
                // notices stay empty until listen() is called again.
                processor->onStatus = [this] (const juce::String& text)
                { notices.add (text); };
                processor->prepareToPlay (48000.0, kBlock);
            }

            // Sends the messages in one block at samples 0, 1, 2 and so on, so they are handled in
            // the order of the list. Notices are not looked at here; tick() does the follow-up.
            void play (std::initializer_list<juce::MidiMessage> messages)
            {
                auto buffer = blockFor (*processor, kBlock);
                juce::MidiBuffer midi;
                int position = 0;
                for (const auto& m : messages)
                    midi.addEvent (m, position++);
                processor->processBlock (buffer, midi);
            }

            // Runs one follow-up pass and returns its notices, one per line. The list is cleared
            // first, so an empty result means that this pass told nothing, whatever earlier passes
            // said.
            juce::String tick()
            {
                notices.clear();
                processor->runMidi();
                return notices.joinIntoString ("\n");
            }

            // Puts the action where runMidi looks for it, without a link or a MIDI message, so a
            // test of an action does not depend on the map.
            juce::String act (int action)
            {
                processor->midiMap->pendingAction.exchange (action);
                return tick();
            }

            // Arms a learn that started long enough ago for the time-out hint.
            void armLongAgo (int target)
            {
                // The start is set back 5000 ms, so no test has to sleep. A failed ASSERT here
                // leaves only this helper, and the calling test goes on.
                ASSERT_TRUE (processor->midiMap->armLearn (target, juce::Time::getMillisecondCounter() - 5000));
            }

            juce::StringArray notices;
        };
    }

    //==============================================================================
    TEST_F (MidiFollowUp, ALearnedCcIsToldAndSaved)
    {
        auto& map = *processor->midiMap;
        ASSERT_TRUE (map.armLearn (kBocCutoff));
        play ({ juce::MidiMessage::controllerEvent (2, 21, 90) });
        // Deleting the file after the block but before the tick proves that the tick writes it; a
        // file left from earlier cannot satisfy the check below.
        map.defaultFile().deleteFile();

        EXPECT_EQ (tick(), "MIDI  |  " + getParamSpec (kBocCutoff).name.toUpperCase() + "  <  CC 21  ch 2");
        EXPECT_TRUE (map.defaultFile().existsAsFile());
        // Zero means no result is waiting, which is why the second tick is silent.
        EXPECT_EQ (map.learnResult.load(), 0);
        EXPECT_EQ (tick(), "");
    }

    TEST_F (MidiFollowUp, ALearnedNoteForAnActionIsTold)
    {
        // Targets from kActionBase upward stand for actions, not parameters; offset 6 is the one
        // told as FILL (HOLD). Note 36 is told as C1, two octaves below 60, so the text counts
        // middle C as C3.
        ASSERT_TRUE (processor->midiMap->armLearn (MidiMap::kActionBase + 6));
        play ({ juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100) });
        EXPECT_EQ (tick(), "MIDI  |  FILL (HOLD)  <  NOTE C1  ch 10");
    }

    TEST_F (MidiFollowUp, AResultThatNamesNoCellIsDropped)
    {
        // These values are written past armLearn, straight into the atomic. Each must go back to 0
        // though nothing is told, or the next pass would meet it again.
        for (const int result : { 0xFFFF, 2049, (2 << 16) | 5, -7 })
        {
            processor->midiMap->learnResult.exchange (result);
            EXPECT_EQ (tick(), "") << result;
            EXPECT_EQ (processor->midiMap->learnResult.load(), 0);
        }
    }

    // The key is no match for a knob target but still counts as MIDI that arrived. That is why the
    // later hint says MIDI ARRIVES and not that there is silence.
    TEST_F (MidiFollowUp, AKeyWhileLearningAKnobGetsTheKeyHintOnceThenTheArrivalHint)
    {
        auto& map = *processor->midiMap;
        ASSERT_TRUE (map.armLearn (kBocCutoff));
        play ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });

        EXPECT_EQ (tick(), "MIDI LEARN  |  THAT WAS A KEY  |  MOVE A KNOB OR FADER  |  ESC LETS GO");
        EXPECT_EQ (tick(), "");

        // Moves the start of the running learn 4000 ms back, past the time-out. The learn is not
        // armed anew, so the key it has already seen still counts.
        map.learnStartMs = juce::Time::getMillisecondCounter() - 4000;
        EXPECT_EQ (tick(), "MIDI LEARN  |  MIDI ARRIVES, NO KNOB YET  |  MOVE A KNOB, FADER OR BUTTON  |  ESC LETS GO");
        EXPECT_EQ (tick(), "");
        EXPECT_EQ (map.learnTarget.load(), kBocCutoff); // hints do not end the learn
    }

    // No message is played in these cases. With a single channel selected the hint names that
    // channel, in the plug-in and the standalone case alike; with 0, omni, the advice depends on
    // the wrapper: the settings for standalone, the track for VST3.
    TEST_F (MidiFollowUp, SilenceHintsSayWhereToLook)
    {
        const struct
        {
            juce::AudioProcessor::WrapperType wrapper;
            int channel;
            const char* notice;
        } cases[] = {
            { juce::AudioProcessor::wrapperType_Undefined, 5,
              "MIDI LEARN  |  NOTHING ON CHANNEL 5  |  MIDI SETTINGS > LISTENS ON > OMNI HEARS ALL" },
            { juce::AudioProcessor::wrapperType_Standalone, 16,
              "MIDI LEARN  |  NOTHING ON CHANNEL 16  |  MIDI SETTINGS > LISTENS ON > OMNI HEARS ALL" },
            { juce::AudioProcessor::wrapperType_Standalone, 0,
              "MIDI LEARN  |  NO MIDI REACHES TEMBRA  |  TURN YOUR CONTROLLER ON IN AUDIO / MIDI SETTINGS" },
            { juce::AudioProcessor::wrapperType_VST3, 0,
              "MIDI LEARN  |  NO MIDI REACHES TEMBRA  |  CHECK YOUR CONTROLLER SENDS TO THIS TRACK" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.notice);
            // The wrapper type is chosen when the processor is made, so each case needs its own,
            // with its own listener and a learn that has given no hint yet.
            processor = vorn::test::makeProcessor (c.wrapper);
            listen();
            processor->channel.store (c.channel);
            armLongAgo (kBocCutoff);
            EXPECT_EQ (tick(), c.notice);
            EXPECT_EQ (tick(), "");
        }
    }

    TEST_F (MidiFollowUp, NoHintBeforeTheTimeOutNorWithoutALearn)
    {
        ASSERT_TRUE (processor->midiMap->armLearn (kBocCutoff));
        EXPECT_EQ (tick(), "");
        // The learn is ended before its start is set back, so the 10 seconds are over but no learn
        // is armed: time alone must not bring a hint.
        processor->midiMap->cancelLearn();
        processor->midiMap->learnStartMs -= 10000;
        EXPECT_EQ (tick(), "");
    }

    //==============================================================================
    TEST_F (MidiFollowUp, AProgramChangeLoadsThatFactoryPresetAsOneUndoStep)
    {
        // Program numbers count from 0 in the message and in the notice. A new processor already
        // holds program 0, yet the load still happens and makes an undo step.
        play ({ juce::MidiMessage::programChange (1, 0) });
        EXPECT_EQ (tick(), "MIDI  |  PROGRAM 0  |  INIT");
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_EQ (undoLabel(), "PRESET  INIT");

        play ({ juce::MidiMessage::programChange (1, 7) });
        EXPECT_EQ (tick(), "MIDI  |  PROGRAM 7  |  " + factory (7).name.toUpperCase());
        EXPECT_EQ (processor->held.program, 7);
        EXPECT_EQ (undoSteps(), 2);
    }

    // The list ends at 122, so 123 is the first number beyond it and 127 the highest a MIDI
    // message can carry. 5000 can only come from writing the atomic directly. All three must leave
    // -1, nothing pending, and an unchanged snapshot.
    TEST_F (MidiFollowUp, AProgramChangeBeyondTheListIsDroppedSilently)
    {
        const auto before = Snapshot::of (*processor);
        for (const int program : { 123, 127, 5000 })
        {
            processor->midiMap->pendingProgram.exchange (program);
            EXPECT_EQ (tick(), "") << program;
            EXPECT_EQ (processor->midiMap->pendingProgram.load(), -1);
        }
        EXPECT_TRUE (changedAreas (before, Snapshot::of (*processor)).empty());
    }

    TEST_F (MidiFollowUp, NoticesOfOnePassComeInOrder)
    {
        ASSERT_TRUE (processor->midiMap->armLearn (kBocRes));
        play ({ juce::MidiMessage::controllerEvent (1, 30, 1), juce::MidiMessage::programChange (1, 2) });
        processor->midiMap->pendingAction.exchange (3);
        EXPECT_EQ (tick(), "MIDI  |  " + getParamSpec (kBocRes).name.toUpperCase() + "  <  CC 30  ch 1\n"
                                                                                     "MIDI  |  PROGRAM 2  |  "
                               + factory (2).name.toUpperCase() + "\n"
                                                                  "MIDI  |  LINE 2");
    }

    //==============================================================================
    TEST_F (MidiFollowUp, NextAndPreviousPresetWrapAroundTheList)
    {
        // Action 1 is next and 2 is previous in a list of 123. Next from 122 gives 123, which
        // wraps to 0; previous from 0 gives -1, which wraps to 122.
        const struct
        {
            int program; // stored before the action, also one outside the list
            int action;
            int loads;
        } cases[] = {
            { 0, 1, 1 },
            { 121, 1, 122 },
            { 122, 1, 0 },
            { 0, 2, 122 },
            { 122, 2, 121 },
            { 500, 1, 0 }, // kept inside the list first: 122, then the next
            { 500, 2, 121 },
            { -7, 1, 1 }, // 0, then the next
            { -7, 2, 122 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "program " << c.program << " action " << c.action);
            // The stored number is set by hand, so a case does not depend on the load before it.
            // The processor and its history are shared by the cases, hence the count relative to
            // steps.
            processor->held.program = c.program;
            const int steps = undoSteps();
            EXPECT_EQ (act (c.action), "MIDI  |  " + factory (c.loads).name.toUpperCase());
            EXPECT_EQ (processor->held.program, c.loads);
            EXPECT_EQ (processor->held.presetName, factory (c.loads).name);
            EXPECT_EQ (undoSteps(), steps + 1);
        }
    }

    TEST_F (MidiFollowUp, NextLineGoesRoundWithoutAnUndoStep)
    {
        // Index 7 is the last of eight lines, so the next is 0. held.selectedLine and activeLine()
        // have to move together, which is why both are checked.
        processor->held.selectedLine = 7;
        EXPECT_EQ (act (3), "MIDI  |  LINE 1");
        EXPECT_EQ (processor->held.selectedLine, 0);
        EXPECT_EQ (processor->activeLine().load(), 0);
        EXPECT_EQ (act (3), "MIDI  |  LINE 2");
        EXPECT_EQ (processor->activeLine().load(), 1);
        EXPECT_EQ (undoSteps(), 0);
    }

    // Random only leaves a request that takeRandomRequest() hands out once. Play and fill are
    // flips, so each is compared with the value read beforehand and then flipped back.
    TEST_F (MidiFollowUp, RandomPlayAndFillAreToldNothing)
    {
        EXPECT_EQ (act (0), "");
        EXPECT_TRUE (processor->takeRandomRequest());
        EXPECT_FALSE (processor->takeRandomRequest()) << "taken once";

        const bool play = processor->standalonePlay().load();
        EXPECT_EQ (act (4), "");
        EXPECT_EQ (processor->standalonePlay().load(), ! play);
        act (4);
        EXPECT_EQ (processor->standalonePlay().load(), play);

        const bool fill = processor->fillOn().load();
        EXPECT_EQ (act (6), "");
        EXPECT_EQ (processor->fillOn().load(), ! fill);
        act (6);
        EXPECT_EQ (processor->fillOn().load(), fill);
        EXPECT_EQ (undoSteps(), 0);
    }

    TEST_F (MidiFollowUp, TideOnOffFlipsTheParameterInsideAGesture)
    {
        // Adds the comparison as 0 or 1, so only calls for kVaivenTide are counted and other
        // parameters cannot disturb the totals.
        struct Gestures : juce::AudioProcessorListener
        {
            int begun = 0, ended = 0, changes = 0;
            void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changes += index == kVaivenTide; }
            void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
            void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begun += index == kVaivenTide; }
            void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended += index == kVaivenTide; }
        } host;
        // The listener lives on the stack and has to be removed before the test returns. The
        // checks in between are EXPECTs, which do not return early and so cannot skip the removal.
        processor->addListener (&host);

        const float start = plainOf (*processor, kVaivenTide);
        EXPECT_EQ (act (5), "");
        EXPECT_NE (plainOf (*processor, kVaivenTide), start);
        act (5);
        EXPECT_EQ (plainOf (*processor, kVaivenTide), start);
        // Two flips give two begins, two ends and two changes: one complete gesture for each
        // action.
        EXPECT_EQ (host.begun, 2);
        EXPECT_EQ (host.ended, 2);
        EXPECT_EQ (host.changes, 2);
        processor->removeListener (&host);
    }

    TEST_F (MidiFollowUp, UndoAndRedoTellTheLabelAlone)
    {
        EXPECT_EQ (act (7), "MIDI  |  NOTHING TO UNDO");
        EXPECT_EQ (act (8), "MIDI  |  NOTHING TO REDO");

        const float before = plainOf (*processor, 12);
        turnKnob (*processor, 12, 0.9f);
        processor->undoManager.setCurrentTransactionName (tembra::ui::HistoryNames::name ("line 1  tune"));
        processor->parameters.syncToTree();
        const float turned = plainOf (*processor, 12);
        // Without a real change the comparisons after undo and redo would hold even if neither did
        // anything.
        ASSERT_NE (turned, before);

        EXPECT_EQ (act (7), "MIDI  |  UNDO  |  LINE 1  TUNE");
        EXPECT_EQ (plainOf (*processor, 12), before);
        EXPECT_EQ (act (8), "MIDI  |  REDO  |  LINE 1  TUNE");
        EXPECT_EQ (plainOf (*processor, 12), turned);
    }

    TEST_F (MidiFollowUp, EveryActionLinkedToAKeyHappensAtTheNextTick)
    {
        const struct
        {
            int action;
            // Null where the notice is a preset name, which is looked up in the loop; an empty
            // string means that nothing is told.
            const char* notice;
            // Undo and redo have nothing to act on in a new processor, so these checks just return
            // true and the notice is the evidence.
            std::function<bool (Processor&)> happened;
        } cases[] = {
            { 0, "", [] (Processor& p)
              { return p.takeRandomRequest(); } },
            { 1, nullptr, [] (Processor& p)
              { return p.held.program == 1; } },
            { 2, nullptr, [] (Processor& p)
              { return p.held.program == kFactoryPresetCount - 1; } },
            { 3, "MIDI  |  LINE 2", [] (Processor& p)
              { return p.held.selectedLine == 1 && p.activeLine().load() == 1; } },
            { 4, "", [] (Processor& p)
              { return p.standalonePlay().load(); } },
            { 5, "", [] (Processor& p)
              { return plainOf (p, kVaivenTide) > 0.5f; } },
            { 6, "", [] (Processor& p)
              { return p.fillOn().load(); } },
            { 7, "MIDI  |  NOTHING TO UNDO", [] (Processor&)
              { return true; } },
            { 8, "MIDI  |  NOTHING TO REDO", [] (Processor&)
              { return true; } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (MidiMap::actionName (c.action));
            processor = newProcessor();
            listen();
            // Actions 4, 5 and 6 flip a value, and the checks expect it on afterwards, so all
            // three have to start off.
            processor->standalonePlay().store (false);
            processor->fillOn().store (false);
            setPlain (*processor, kVaivenTide, 0.0f);
            // Gives each action its own key, from 40 for action 0 to 48 for action 8. The link and
            // the note played must agree on channel 3 and this key.
            const int key = 40 + c.action;
            processor->midiMap->linkUser (MidiMap::note, 3, key, MidiMap::kActionBase + c.action);

            play ({ juce::MidiMessage::noteOn (3, key, (juce::uint8) 90) });
            // Only actions 1 and 2 have a null notice. From program 0, next loads 1 and previous
            // wraps to the last preset.
            const auto expected = c.notice != nullptr ? juce::String (c.notice)
                                                      : "MIDI  |  " + factory (c.action == 1 ? 1 : kFactoryPresetCount - 1).name.toUpperCase();
            EXPECT_EQ (tick(), expected);
            EXPECT_TRUE (c.happened (*processor));
        }
    }

    TEST_F (MidiFollowUp, AnActionOnAKnobFiresOncePerPressAndIgnoresTheRelease)
    {
        processor->midiMap->linkUser (MidiMap::controlChange, 1, 20, MidiMap::kActionBase + 3); // NEXT LINE
        // A press is a rise to 64 or more from below it. After 127 the value 100 is still the same
        // press, so the line stays 1; 0 releases, 64 fires again, 63 counts as a release, and 90
        // fires a third time.
        const struct
        {
            int value;
            int line; // the selected line after the tick
        } presses[] = { { 0, 0 }, { 127, 1 }, { 100, 1 }, { 0, 1 }, { 64, 2 }, { 63, 2 }, { 90, 3 } };

        for (const auto& press : presses)
        {
            SCOPED_TRACE (press.value);
            play ({ juce::MidiMessage::controllerEvent (1, 20, press.value) });
            tick();
            EXPECT_EQ (processor->held.selectedLine, press.line);
        }
    }

    // Program 9 differs from the 0 a new processor holds, so a load cannot be mistaken for the
    // starting state. A message that is filtered out leaves no notice, no undo step and program 0.
    TEST_F (MidiFollowUp, TheMidiSettingsDecideWhichProgramChangesArrive)
    {
        const struct
        {
            int listen;         // 0 = omni
            bool programChange; // the setting
            int sentOn;
            bool loads;
        } cases[] = {
            { 0, true, 1, true },
            { 0, true, 16, true },
            { 4, true, 4, true },
            { 4, true, 5, false },
            { 0, false, 1, false },
            { 4, false, 4, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "listen " << c.listen << " program change " << c.programChange << " sent on " << c.sentOn);
            processor = newProcessor();
            listen();
            processor->channel.store (c.listen);
            processor->programChange.store (c.programChange);

            play ({ juce::MidiMessage::programChange (c.sentOn, 9) });
            EXPECT_EQ (tick(), c.loads ? "MIDI  |  PROGRAM 9  |  " + factory (9).name.toUpperCase() : juce::String());
            EXPECT_EQ (processor->held.program, c.loads ? 9 : 0);
            EXPECT_EQ (undoSteps(), c.loads ? 1 : 0);
        }
    }

    TEST_F (MidiFollowUp, ActionsOutsideTheNineDoNothingAndWithoutAListenerActionsStillHappen)
    {
        const auto before = Snapshot::of (*processor);
        // The actions run from 0 to 8, so 9 is the first above them. -2 is below the range and is
        // also not the idle value -1.
        for (const int action : { 9, 100, -2 })
            EXPECT_EQ (act (action), "") << action;
        EXPECT_TRUE (changedAreas (before, Snapshot::of (*processor)).empty());

        // Calling an empty std::function throws, so runMidi has to get by without a listener. The
        // action must still load program 1 and be taken, leaving -1.
        processor->onStatus = nullptr;
        processor->midiMap->pendingAction.exchange (1);
        processor->runMidi();
        EXPECT_EQ (processor->held.program, 1);
        EXPECT_EQ (processor->midiMap->pendingAction.load(), -1);
    }
}
