/*
 * Drives the sequencer engine with a dense load and checks that process makes no heap allocation
 * on the calling thread once it has warmed up. Patterns, cords, notes and control changes are
 * handed over between blocks, outside the counted scope, so that only the cost of taking them up
 * inside process is measured. A second test makes one deliberate allocation, without which a zero
 * from the first could just mean that nothing is being counted.
 */
#include "SequencerRig.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using vorn::test::AllocationCounter;
using namespace vorn::tembra;
using vorn::tembra::seqtest::SequencerRig;

namespace
{
    // Every line busy: trigs on every step with retrigs, conditions, chance, locks, cable locks
    // and slides, at the fastest speed.
    Pattern busyPattern (int variant)
    {
        Pattern pattern;
        for (int l = 0; l < Engine::numLines; ++l)
        {
            auto& line = pattern.lines[l];
            line.speed = 6;
            // The length differs per line and per variant, so the lines wrap at different steps
            // and a newly published variant changes every length.
            line.length = 16 + l + variant;
            for (int s = 0; s < line.length; ++s)
            {
                auto& step = line.steps[s];
                // Each step gets exactly one of the two kinds: steps 4, 9, 14 and so on carry only
                // locks, the others a trig.
                step.trig = s % 5 != 4;
                step.lockTrig = s % 5 == 4;
                step.note = 36 + (s * 7 + l) % 48;
                step.retrigCount = s % 3 == 0 ? 4 : 0;
                step.retrigRate = s % 6;
                step.condition = (s + l) % 26;
                step.probability = s % 4 == 0 ? 0.5f : 1.0f;
                step.slide = s % 7 == 3;
                step.micro = s % 2 == 0 ? 0.2f : -0.3f;
                step.locks[0] = { 17, 800.0f + 50.0f * s };
                step.locks[1] = { 2, -0.5f };
                step.lockCount = 2;
                step.cableLocks[0] = { l, 0.3f };
                step.cableLockCount = 1;
            }
        }
        return pattern;
    }

    Cords busyCords()
    {
        Cords cords;
        for (int c = 0; c < 16; ++c)
        {
            auto& cord = cords.cords[(size_t) c];
            cord.fromLine = c % 8;
            cord.fromSource = c % kNumSources;
            cord.toLine = (c * 3) % 8;
            cord.toDest = c % kNumDests;
            // Amounts run from -0.4 at c = 0 to 0.4 at c = 8, then start over, so both signs
            // occur.
            cord.amount = 0.1f * (c % 9) - 0.4f;
        }
        cords.count = 16;
        return cords;
    }
}

TEST (EngineAllocation, processAllocatesNothingAfterTheFirstBlocks)
{
    constexpr int block = 2048;
    SequencerRig rig (block);
    rig.controls[kSwing] = 0.4f;
    rig.controls[kCruOn] = 1.0f;
    rig.controls[kCruEvery] = 0.0f;
    rig.controls[kTempo] = 240.0f;
    rig.controls[kDirOn] = 1.0f;

    // Every TIMBRE model plays (line 7 CUERDA morphing into GOLPE), with every filter type, gate
    // mode, envelope mode, LFO wave and mode in use.
    for (int l = 0; l < Engine::numLines; ++l)
    {
        const auto set = [&] (int k, float value)
        { rig.controls[(size_t) (l * kParamsPerLine + k)] = value; };
        set (kTimModel, (float) (l < 7 ? l : 2));
        set (kTimMorph, l == 7 ? 0.5f : 0.25f * (float) (l % 2));
        set (kTimSub, 0.3f);
        set (kBocType, (float) (l % 6));
        set (kBocDrive, 0.4f);
        set (kColMode, (float) (l % 3));
        set (kColDrive, 0.3f);
        set (kLlaMode, (float) (l % 3));
        set (kEspWave, (float) (l % 6));
        set (kEspMode, (float) (l % 3));
        // Even lines get 0 and odd lines their own index, so 0, 1, 3, 5 and 7 are all in use.
        set (kEspSync, (float) (l % 2 == 0 ? 0 : l));
        set (kEspFade, 20.0f);
    }
    rig.engine->publishPattern (busyPattern (0), -1);
    rig.engine->publishCords (busyCords());
    rig.engine->recordOn = true;
    rig.engine->fillOn = true;
    rig.play();

    juce::AudioBuffer<float> sideChain (1, block);
    for (int i = 0; i < block; ++i)
        sideChain.setSample (0, i, 0.3f * std::sin (0.05f * i));

    vorn::multiout::Targets targets;
    juce::AudioBuffer<float> lineOut (2, block);
    // Only index 6 is given buffers of its own; the other targets keep their defaults.
    targets.left[6] = lineOut.getWritePointer (0);
    targets.right[6] = lineOut.getWritePointer (1);

    long allocations = 0;
    for (int b = 0; b < 240; ++b)
    {
        // Message-thread traffic between blocks: HEAR notes, patterns, cords and switches.
        rig.engine->pushUiNote (b % 8, 60 + b % 12, 0.8f, b % 2 == 0);
        if (b % 10 == 3)
            rig.engine->publishPattern (busyPattern (b % 3), rig.engine->currentSlot.load());
        if (b % 25 == 7)
            rig.engine->queuePattern (busyPattern (b % 4), (float) (b % 5), b % 16);
        if (b % 40 == 11)
            rig.engine->publishCords (busyCords());
        if (b % 60 == 30)
            rig.engine->publishForcedPattern (busyPattern (1), 3);
        // The last read comes before block 210 is processed, so hits recorded from there on can
        // still be waiting for the final check.
        if (b % 30 == 0)
        {
            Engine::RecordedHit hits[Engine::recordedCapacity];
            rig.engine->readRecordedHits (hits, Engine::recordedCapacity);
        }

        for (int n = 0; n < 6; ++n)
            rig.midi.addEvent (juce::MidiMessage::noteOn (1 + n, 40 + n + b % 20, (juce::uint8) (30 + n * 10)), n * 300);
        // Releases the n = 0 note started above: same channel and same pitch. All the offsets used
        // stay below the block's 2048 samples.
        rig.midi.addEvent (juce::MidiMessage::noteOff (1, 40 + b % 20), 1900);
        if (b % 50 == 49)
            rig.midi.addEvent (juce::MidiMessage::allNotesOff (1), 1000);
        rig.controls[kMidiMode] = (float) ((b / 20) % 2);

        // Sized before the counter exists, so an allocation here could not be charged to process.
        rig.buffer.setSize (2, block, false, false, true);
        {
            const juce::ScopedNoDenormals noDenormals;
            // Declared last before process, in a scope of its own, so that it sees that call and
            // nothing of the set-up around it.
            const AllocationCounter counter;
            rig.engine->process (rig.controls, rig.buffer, rig.midi, rig.transport, &targets, sideChain.getReadPointer (0));
            // Blocks 0 to 7 may still allocate on first use; the remaining 232 must not. The count
            // is read while the counter is alive.
            if (b >= 8)
                allocations += counter.count();
        }
        rig.midi.clear();
    }

    EXPECT_EQ (allocations, 0);
    // Guards against an empty pass: an engine that did nothing would also allocate nothing.
    EXPECT_GT (rig.engine->recordedHits.fifo.getNumReady() + rig.engine->eventCount, 0) << "the blocks were busy";
}

TEST (EngineAllocation, theCounterSeesAnAllocationOnItsOwnThread)
{
    const AllocationCounter counter;
    // The compiler may drop a new and delete pair whose result is unused; storing the pointer in a
    // volatile variable keeps the allocation real.
    int* volatile p = new int (3);
    // Read before the assertion, so nothing the test framework allocates can enter the number.
    const auto seen = counter.count();
    delete p;
    EXPECT_EQ (seen, 1);
}
