/*
 * Plays a minute of audio through the engine under random controls, notes and block sizes and a
 * partly broken side chain, and counts what must not happen: non-finite or too loud output,
 * non-finite sends, and allocations after the warm-up. The helpers fill each block's input, and
 * the loop renders it and inspects the result. One generator with a fixed seed feeds every draw in
 * sequence, so a draw added or removed anywhere changes all the later ones.
 */
#include "bench/RenderScenes.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    using namespace vorn::tembra;

    // A value inside parameter i's range: whole numbers for switches and choices.
    float randomValue (juce::Random& random, int i)
    {
        // Rounding gives the two end values half the share of the inner ones: in a range of 0 to
        // 2, draws below 0.5 become 0 and those from 0.5 up to 1.5 become 1.
        const auto& spec = getParamSpec (i);
        const float v = spec.min + random.nextFloat() * (spec.max - spec.min);
        return spec.isDiscrete() ? std::round (v) : v;
    }

    // A side chain that is mostly a tone, with NaN, infinite and huge samples mixed in, and now
    // and then a block of nothing but NaN.
    void fillSideChain (juce::Random& random, std::vector<float>& side, int n, long long& clock)
    {
        const bool allNaN = random.nextInt (20) == 0;
        // The caller keeps clock from block to block, and it also advances over the broken
        // samples, so the tone continues without a jump in phase.
        for (int i = 0; i < n; ++i, ++clock)
        {
            float v = 0.4f * (float) std::sin (0.03 * (double) clock);
            const int pick = random.nextInt (50);
            // About three samples in fifty are replaced. The huge value is finite and passes a
            // check for NaN and infinity, yet squaring it overflows a float.
            if (allNaN || pick == 0)
                v = std::numeric_limits<float>::quiet_NaN();
            else if (pick == 1)
                v = std::numeric_limits<float>::infinity();
            else if (pick == 2)
                v = -3.0e38f;
            side[(size_t) i] = v;
        }
    }

    // Adds up to five events at random samples; n must be at least 1. Half of them are note-ons,
    // and a note-off draws its own channel and note, so it seldom matches a sounding one and held
    // notes pile up.
    void addRandomMidi (juce::Random& random, juce::MidiBuffer& midi, int n)
    {
        for (int e = random.nextInt (6); e > 0; --e)
        {
            const int channel = 1 + random.nextInt (16);
            const int note = random.nextInt (128);
            const int at = random.nextInt (n);
            switch (random.nextInt (10))
            {
                case 0: midi.addEvent (juce::MidiMessage::allNotesOff (channel), at); break;
                case 1: midi.addEvent (juce::MidiMessage::allSoundOff (channel), at); break;
                case 2:
                case 3:
                case 4: midi.addEvent (juce::MidiMessage::noteOff (channel, note), at); break;
                // Velocity starts at 1 because MIDI reads a note-on with velocity 0 as a note-off.
                default: midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + random.nextInt (127))), at); break;
            }
        }
    }
}

TEST (EngineSoak, aMinuteOfTheHeavySceneWithRandomPlayingStaysFiniteBoundedAndAllocationFree)
{
    constexpr double rate = 48000.0;
    constexpr int maxBlock = 512;
    // Allocations in the first blocks are not counted.
    constexpr int warmUpBlocks = 8;

    juce::Random random (20240611);
    auto scene = bench::heavyScene();
    for (int i = 0; i < kNumParams; ++i)
        if (i != kCruOn && i != kSpaceType)
            scene.controls[(size_t) i] = randomValue (random, i);
    // Set after the random pass, which would overwrite them. Later moves in the loop may still
    // switch either effect off.
    scene.controls[kSpaceOn] = 1.0f;
    scene.controls[kEchoOn] = 1.0f;

    auto engine = std::make_unique<Engine>();
    engine->prepare (rate, maxBlock);
    engine->seedLineGenerators (7);
    bench::loadScene (*engine, scene);

    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    std::vector<float> side ((size_t) maxBlock, 0.0f);
    const Transport transport; // the engine's own clock

    long long rendered = 0, clock = 0;
    long allocations = 0;
    long badSamples = 0, badSends = 0;
    float loudestLate = 0.0f; // over the last ten seconds: a state stuck at NaN would silence it
    for (int block = 0; rendered < (long long) (60.0 * rate); ++block)
    {
        // Between blocks: a few parameters move, now and then SPACE changes type.
        for (int changes = random.nextInt (4); changes > 0; --changes)
        {
            const int i = random.nextInt (kNumParams);
            scene.controls[(size_t) i] = randomValue (random, i);
        }
        // Block 0 is included, so the type left out of the random pass above is drawn before the
        // first render.
        if (block % 500 == 0)
            scene.controls[kSpaceType] = (float) random.nextInt (vorn::SpaceReverb::typeCount);

        // One block in eight gets a random length from 1 to 512. No length may exceed maxBlock,
        // for which the engine and the side chain were sized.
        const int n = random.nextInt (8) == 0 ? 1 + random.nextInt (maxBlock) : maxBlock;
        fillSideChain (random, side, n, clock);
        addRandomMidi (random, midi, n);
        buffer.setSize (2, n, false, false, true);

        {
            const juce::ScopedNoDenormals noDenormals;
            // Lives only around process, so allocations made while preparing the input are not
            // charged to the engine.
            const vorn::test::AllocationCounter counter;
            engine->process (scene.controls, buffer, midi, transport, nullptr, side.data());
            if (block >= warmUpBlocks)
                allocations += counter.count();
        }
        // Without this the same notes would be sent again with the next block.
        midi.clear();

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float v = buffer.getSample (ch, i);
                // A bad sample is kept out of the loudness, so an infinite value cannot make a
                // dead scene pass as playing.
                if (! std::isfinite (v) || std::abs (v) > 1.0f)
                    ++badSamples;
                else if (rendered > (long long) (50.0 * rate))
                    loudestLate = std::max (loudestLate, std::abs (v));
                // What the voices and THROUGH hand to ECHO and SPACE, before OUTPUT's clip.
                badSends += std::isfinite (engine->sendEcho.getSample (ch, i)) ? 0 : 1;
                badSends += std::isfinite (engine->sendSpace.getSample (ch, i)) ? 0 : 1;
            }
        rendered += n;
    }

    EXPECT_EQ (badSamples, 0);
    EXPECT_EQ (badSends, 0);
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (loudestLate, 0.01f) << "the scene still plays at the end";
    // The sends and the output may look sound while a stored value is not, so these are checked as
    // well.
    for (const float s : engine->globalSources)
        EXPECT_TRUE (std::isfinite (s));
}
