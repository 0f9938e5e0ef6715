/*
 * Checks that midiStage allocates no memory once its buffers have grown, as it runs on the audio
 * thread. An AllocationCounter counts allocations while it is in scope, and the first test proves
 * that it counts at all, without which a total of zero would mean nothing. The second test links
 * controls of several kinds, warms up the buffers and then adds up the counts of 60 blocks.
 */
#include "TestProcessor.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

using CountAllocations = vorn::test::AllocationCounter;

namespace vorn::test
{
    TEST (MidiStageAllocation, TheCounterSeesNewAndContainerGrowth)
    {
        // The pointer escapes through a volatile, so the compiler cannot drop the new/delete pair.
        static int* volatile escaped = nullptr;
        // Created before the counter, so that only the growth caused by addEvent is counted.
        juce::MidiBuffer buffer;
        long afterNew = 0, afterGrowth = 0;
        {
            CountAllocations scope;
            escaped = new int (3);
            afterNew = scope.count();
            buffer.addEvent (juce::MidiMessage::controllerEvent (1, 1, 1), 0);
            afterGrowth = scope.count();
        }
        delete escaped;
        EXPECT_EQ (afterNew, 1);
        // JUCE containers get their storage from malloc and realloc, not from operator new, so
        // their growth shows up only where the counter can see those calls.
        if (CountAllocations::countsMalloc())
        {
            EXPECT_GE (afterGrowth, 2) << "a MidiBuffer grows through malloc or realloc";
        }
    }

    TEST (MidiStageAllocation, TheStageAllocatesNothingAfterWarmUp)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);

        // Links of every kind the stage handles.
        auto& u = map->userLayer;
        u.storeCc (MidiMap::cellIndex (1, 7), 10 + 1, MidiMap::packFlags (4, 0.0f, 1.0f, false, true));
        u.storeCc (MidiMap::cellIndex (1, 20), 0 + 1, 0);
        u.storeCc (MidiMap::cellIndex (1, 21), 7 + 1, MidiMap::packFlags (1, 0.0f, 1.0f, false, false));
        u.storeCc (MidiMap::cellIndex (1, 22), 11 + 1, MidiMap::packFlags (2, 0.2f, 0.9f, true, false));
        u.storeCc (MidiMap::cellIndex (1, 23), 100002 + 1, 0);
        u.noteTarget[(size_t) MidiMap::cellIndex (1, 60)].store (15 + 1);
        u.storeNrpn (1, 300, 12 + 1, 0);
        map->nrpnLinkCount = 1;

        // A busy block on the listen channel, with messages for other channels the filter drops.
        juce::MidiBuffer block;
        // Gives each of the 240 events, 15 in each of 16 rounds, a sample position of its own.
        int pos = 0;
        for (int round = 0; round < 16; ++round)
        {
            block.addEvent (juce::MidiMessage::controllerEvent (1, 7, (round * 8) & 127), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 39, round), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 20, round % 2 == 0 ? 100 : 0), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 21, round % 2 == 0 ? 1 : 127), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 22, 60 + round), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 23, round % 2 == 0 ? 127 : 0), pos++);
            // Selects NRPN 2 * 128 + 44 = 300, the one linked above, so the CC 6 and CC 38 that
            // follow are its data entry.
            block.addEvent (juce::MidiMessage::controllerEvent (1, 99, 2), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 98, 44), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 6, round * 4), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 38, round), pos++);
            block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), pos++);
            block.addEvent (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 100), pos++);
            block.addEvent (juce::MidiMessage::programChange (1, round), pos++);
            block.addEvent (juce::MidiMessage::midiClock(), pos++);
            block.addEvent (juce::MidiMessage::pitchWheel (3, 9000), pos++);
        }

        juce::MidiBuffer scratch;
        juce::MidiBuffer midi;
        auto runBlock = [&] (int listenChannel, bool programChange)
        {
            midi = block; // the host's buffer refilled; copied outside the counted scope
            CountAllocations scope;
            map->midiStage (midi, scratch, listenChannel, programChange);
            return scope.count();
        };

        // Warm-up: both buffers grow to the largest block once.
        for (int i = 0; i < 3; ++i)
        {
            runBlock (1, false);
            // Channel 0 with program changes on lets the whole block through, which is the largest
            // result the buffers have to hold.
            runBlock (0, true);
        }

        long total = 0;
        for (int i = 0; i < 20; ++i)
        {
            // A new generation makes the pickup link on CC 7 catch again, so that path is measured
            // as well.
            map->raiseGeneration();
            if (i == 5)
                map->armLearn (17, 0u); // a learn captured on the audio thread allocates nothing either
            total += runBlock (1, false);
            total += runBlock (0, true);
            total += runBlock (1, true);
        }
        EXPECT_EQ (total, 0);
        // Shows that the learn really was captured inside a counted block; CC 7 is the first
        // message it meets.
        EXPECT_EQ (map->learnTarget.load(), -1);
        // The warm-up adds 6 blocks to the 60 counted ones. Without this check, a stage that did
        // nothing would pass too.
        EXPECT_GT (map->midiBlocks.load(), 60);
    }
}
