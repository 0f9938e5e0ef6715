/*
 * Counts heap allocations while the processor renders blocks and demands none. The fixture turns
 * on further output buses, a side chain, MIDI links and steps on every line, and block() plays one
 * host callback with automation and MIDI. Each test first runs 40 uncounted blocks, so that
 * allocations made only at the start are over, then counts. Both also check that the processor did
 * the work it was given, since an idle one would pass as well.
 */
#include "ProcessorProbe.h"
#include "ProcessorRig.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
    constexpr int blockSize = 256;

    class Allocation : public testing::Test
    {
    protected:
        void SetUp() override
        {
            vorn::test::setOutputBus (*processor, 1, juce::AudioChannelSet::stereo());
            vorn::test::setOutputBus (*processor, 2, juce::AudioChannelSet::mono());
            vorn::test::setSideChain (*processor, juce::AudioChannelSet::stereo());
            processor->outsMask = 0b11;
            processor->setPlayHead (&head);
            head.position = vorn::test::FakePlayHead::playing (128.0, 0.0);

            processor->midiMap->linkUser (vorn::MidiMap::controlChange, 1, 21, 18); // line 1 RESONANCE
            processor->midiMap->linkUser (vorn::MidiMap::note, 1, 60, 400);         // SEQUENCER on/off

            // Every line plays steps, so voices, locks and sends all run.
            processor->heldStep ("STEPS", [] (VornTembraProcessor::Held& h)
                                 {
                for (auto& line : h.pattern.lines)
                    for (int s = 0; s < 16; s += 2)
                    {
                        line.steps[(size_t) s].trig = true;
                        // s is even, so this gives 0 or 2: steps 0, 4, 8 and 12 get no retrig
                        // count, the others get 2.
                        line.steps[(size_t) s].retrigCount = s % 4;
                    } });
            processor->prepareToPlay (48000.0, blockSize);
        }

        // One block as a host delivers it: automation first, then MIDI, then the callback.
        void block (int index, int samples = blockSize)
        {
            const float phase = (float) (index % 64) / 64.0f;
            vorn::test::automate (*processor->params[17], phase);           // line 1 CUTOFF
            vorn::test::automate (*processor->params[101], 1.0f - phase);   // line 3 LEVEL
            vorn::test::automate (*processor->getParameters()[440], phase); // pad X

            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, index % 128), 3);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 4);
            // These notes stay within 48 to 59 and so never press the linked note 60, which is
            // sent separately every 50 blocks.
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + index % 12, (juce::uint8) 100), 10);
            // Ends the note begun six blocks earlier: block 10 starts 58 and stops 52, which block
            // 4 started.
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (index + 6) % 12), 100);
            if (index % 50 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 20);
            midi.addEvent (juce::MidiMessage::programChange (1, index % 5), 30);

            // The last argument keeps the existing storage, which has room for 1024 samples.
            // Without it a change of size could allocate here, inside the counted part, and be
            // blamed on the processor.
            buffer.setSize (buffer.getNumChannels(), samples, false, false, true);
            // processBlock writes its output into the same buffer, so the input has to be filled
            // in anew for each block.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int s = 0; s < samples; ++s)
                    buffer.setSample (ch, s, 0.1f * std::sin (0.01f * (float) (s + ch)));
            // Position in quarter notes at 128 BPM: block 40 starts at about 0.455. This takes
            // every earlier block to be 256 samples long, so the 1000-sample block has to come
            // last.
            head.position->setPpqPosition (index * blockSize * 128.0 / 60.0 / 48000.0);

            processor->processBlock (buffer, midi);
        }

        std::unique_ptr<VornTembraProcessor> processor = vorn::test::makeProcessor();
        vorn::test::FakePlayHead head;
        juce::AudioBuffer<float> buffer { 6, 1024 };
        juce::MidiBuffer midi;
    };
}

TEST_F (Allocation, theAudioCallbackAllocatesNothingWithMidiAutomationAndLineOutputs)
{
    ASSERT_GE (processor->getTotalNumOutputChannels(), 5);
    midi.ensureSize (4096);

    // The counter sees what this thread allocates.
    {
        // If the counter missed this one allocation, a count of 0 further down would prove
        // nothing.
        const vorn::test::AllocationCounter probeCounter;
        auto probe = std::make_unique<int> (1);
        ASSERT_EQ (probeCounter.count(), 1);
    }

    for (int i = 0; i < 40; ++i)
        block (i);

    long allocations = 0;
    {
        const vorn::test::AllocationCounter counter;
        for (int i = 40; i < 400; ++i)
            block (i);
        block (400, 1000); // longer than the prepared size: rendered in pieces
        // Read before the next assertions run, as those may allocate themselves.
        allocations = counter.count();
    }
    EXPECT_EQ (allocations, 0);
    // The blocks did their work: the mapped control moved and the routed line reached its bus.
    EXPECT_NEAR (processor->params[18]->getValue(), (float) (400 % 128) / 127.0f, 1.0e-6f);
    EXPECT_TRUE (processor->playing());
    EXPECT_GT (vorn::test::peak (buffer, 2), 1.0e-4f); // line 1 on its own bus
}

TEST_F (Allocation, theCrossingAllocatesNothingInAnyModeAlsoWhenNewShoresArrive)
{
    midi.ensureSize (4096);
    using Shores = std::array<std::optional<VornTembraProcessor::Shore>, 8>;

    // B..H stored, every carried value away from the knobs.
    Shores shores;
    for (int place = 1; place < vorn::vaiven::kPlaces; ++place)
    {
        VornTembraProcessor::Shore shore;
        // Place 1 asks for 0.125 of each range and place 7 for 0.875. Place 0 gets no shore.
        for (int j = 0; j < VornTembraProcessor::numParams; ++j)
            shore.values[(size_t) j] = processor->params[(size_t) j]->convertFrom0to1 ((float) place / 8.0f);
        shores[(size_t) place] = shore;
    }
    processor->putShores (shores);

    const auto setNormalised = [this] (int index, float plain)
    {
        auto& parameter = *processor->params[(size_t) index];
        vorn::test::automate (parameter, parameter.convertTo0to1 (plain));
    };

    struct Mode
    {
        const char* what;
        float pad, tide, shape, crossing;
    };
    const Mode modes[] = {
        { "hand glide", 0, 0, 0, 3 },
        { "hand at once", 0, 0, 0, 0 },
        { "tide swell", 0, 1, 0, 0 },
        { "tide held stay", 0, 1, 3, 0 },
        { "pad glide", 1, 0, 0, 2 },
        { "pad on the tide", 1, 1, 2, 0 },
    };

    setNormalised (vorn::tembra::kVaivenOn, 1.0f);
    setNormalised (vorn::tembra::kVaivenRoute, 6.0f);
    for (int i = 0; i < 40; ++i)
        block (i);

    long allocations = 0;
    int index = 40;
    for (const auto& mode : modes)
    {
        SCOPED_TRACE (mode.what);
        setNormalised (vorn::tembra::kVaivenPad, mode.pad);
        setNormalised (vorn::tembra::kVaivenTide, mode.tide);
        setNormalised (vorn::tembra::kVaivenTideShape, mode.shape);
        setNormalised (vorn::tembra::kVaivenCrossing, mode.crossing);

        // A new set of shores between two blocks: the next block takes it over.
        shores[2].reset();
        // Slot 2 stays empty after the first pass, so it is this swap that makes each later set
        // differ from the one before.
        std::swap (shores[1], shores[7]);
        processor->putShores (shores);

        // index runs on from mode to mode, 40 to 219 in all, so the song position does not jump
        // back.
        for (int i = 0; i < 30; ++i, ++index)
        {
            // Position steps through ten values and pad X through seven, so the pairs keep
            // changing over the 30 blocks.
            setNormalised (vorn::tembra::kVaivenPos, (float) (i % 10) / 9.0f);
            setNormalised (vorn::tembra::kVaivenPadX, (float) (i % 7) / 6.0f);
            // A new counter for each block, opened after the parameters above are moved, so that
            // only the work in block() is counted.
            const vorn::test::AllocationCounter counter;
            block (index);
            allocations += counter.count();
        }

        // The block crossed with the set just handed over.
        EXPECT_EQ (processor->ferry.seenGeneration, processor->ferry.sentGeneration);
        EXPECT_EQ (processor->ferry.audioPresent[2], false);
    }
    EXPECT_EQ (allocations, 0);
}
