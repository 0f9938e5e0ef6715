/*
 * Sets controls on a whole engine, renders blocks through EngineRig and checks what the effects
 * make of them: the echo's delay, the side chain on its way to the output, the root that is
 * followed, and the reverb's tail. The checks read either the buffer, which holds just the last
 * block rendered, or the engine's own fields. Echo, reverb and listening state carry over from one
 * render to the next on the same rig, so the order of the renders is part of each test. The host
 * is stopped throughout, so sound comes only from queued MIDI and the side chain.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using namespace vorn::tembra;
    using vorn::tembra::test::EngineRig;

    constexpr double kRate = 48000.0;

    // The caller's clock advances by n, so the next block goes on at the phase where this one
    // ended. Starting from 0 each time would put a jump at the block joins and disturb the pitch
    // that is heard.
    std::vector<float> sine (double hz, int n, long long& clock, float amplitude = 0.5f)
    {
        std::vector<float> x ((size_t) n);
        for (auto& v : x)
            v = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) clock++ / kRate);
        return x;
    }

    double blockEnergy (const juce::AudioBuffer<float>& buffer)
    {
        double e = 0.0;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                e += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
        return e;
    }

    // Plays note 60 on line 0 (SELECTED LINE) for a moment, so the line feeds its sends.
    void playNote (EngineRig& rig)
    {
        rig.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
        rig.render (512, EngineRig::hostStopped());
        // Rendering leaves the MIDI queued, so without this the note-on would be played again
        // along with the note-off.
        rig.midi.clear();
        rig.midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        rig.render (512, EngineRig::hostStopped());
        rig.midi.clear();
    }
}

TEST (EffectsStage, echoTimeIndexAndTempoGiveTheDelayInSamples)
{
    struct Case
    {
        int type;
        int timeIndex;
        double bpm;
        double samples;
    };
    // Four seconds plus 16 samples is 192016, so the longest delay is 192008, and 96000 for
    // REVERSE. The 6 s case asks for 288000 and ends at these limits.
    const double length = (double) ((int) (kRate * 4) + 16);
    const Case cases[] = {
        { Echo::typeDigital, 6, 120.0, 24000.0 },  // 1/4 at 120 BPM
        { Echo::typeDigital, 5, 120.0, 18000.0 },  // 1/8.
        { Echo::typeTape, 0, 90.0, 8000.0 },       // 1/16
        { Echo::typeTape, 3, 10.0, 72000.0 },      // 1/8 at 10 BPM counts as 20 BPM
        { Echo::typeTape, 8, 20.0, length - 8.0 }, // 1/2 at 20 BPM is 6 s: the longest
        { Echo::typeReverse, 8, 20.0, 0.5 * length - 8.0 },
        { Echo::typeDigital, 12, 120.0, 48000.0 }, // an index past the table means 1/2
    };
    for (const auto& c : cases)
    {
        // A fresh rig for each case has no earlier delay to glide from, so one block of 64 samples
        // must already give the full figure.
        EngineRig rig (512);
        rig.controls[kEchoType] = (float) c.type;
        rig.controls[kEchoTime] = (float) c.timeIndex;
        Transport t = EngineRig::hostStopped();
        t.bpm = c.bpm;
        rig.render (64, t);
        EXPECT_DOUBLE_EQ (rig.engine->echo.currentDelay(), c.samples) << c.type << " " << c.timeIndex << " " << c.bpm;
    }
}

TEST (EffectsStage, throughPassesTheSideChainIntoTheSoftClippedMainOutput)
{
    EngineRig rig (64);
    rig.controls[kEscThrough] = 1.0f;
    rig.controls[kEscGain] = 6.0f;
    rig.controls[kOutput] = 0.0f;
    rig.controls[kEchoOn] = 0.0f;
    rig.controls[kSpaceOn] = 0.0f;
    const std::vector<float> side (64, 0.5f);
    rig.render (64, EngineRig::hostStopped(), side.data());
    // 6 dB is a factor of about 1.995, so 0.5 becomes 0.998 and the soft clip gives about 0.761.
    const float expected = std::tanh (0.5f * std::pow (10.0f, 6.0f / 20.0f));
    EXPECT_FLOAT_EQ (rig.buffer.getSample (0, 63), expected);
    EXPECT_FLOAT_EQ (rig.buffer.getSample (1, 63), expected);

    rig.controls[kEscOn] = 0.0f; // THROUGH only while ESCUCHA is on
    rig.render (64, EngineRig::hostStopped(), side.data());
    EXPECT_EQ (rig.buffer.getSample (0, 63), 0.0f);
}

TEST (EffectsStage, escuchaHearsTheSideChainAndDirectorioFollowsItsKey)
{
    struct Case
    {
        float follow;
        int scale;
        int root;
        int expectedRoot;
    };
    // The heard root 9 wins only with FOLLOW on and a scale that has a root to find. With FOLLOW
    // off the set root 2 stays, and with scale 0 nothing is followed (-1), so the set root 4
    // stays.
    for (const auto& c : { Case { 1.0f, 1, 2, 9 }, Case { 0.0f, 1, 2, 2 }, Case { 1.0f, 0, 4, 4 } })
    {
        EngineRig rig (512);
        rig.controls[kDirOn] = 1.0f;
        rig.controls[kDirFollow] = c.follow;
        rig.controls[kDirScale] = (float) c.scale;
        rig.controls[kDirRoot] = (float) c.root;
        long long clock = 0;
        // 100 blocks of 512 samples are a little over one second of tone.
        for (int b = 0; b < 100; ++b)
        {
            const auto side = sine (220.0, 512, clock);
            rig.render (512, EngineRig::hostStopped(), side.data());
        }
        EXPECT_NEAR (rig.engine->heardFrequency.load(), 220.0f, 2.2f);
        EXPECT_EQ (rig.engine->heardRoot.load(), c.scale == 0 ? -1 : 9);
        EXPECT_EQ (rig.engine->dirRoot, c.expectedRoot) << c.follow << " " << c.scale;
        EXPECT_TRUE (rig.engine->dirOn);
        EXPECT_EQ (rig.engine->dirScale, c.scale);
        EXPECT_GT (rig.engine->globalSources[0], 0.5f);            // ESCUCHA ENVELOPE
        EXPECT_NEAR (rig.engine->globalSources[2], -0.25f, 0.01f); // ESCUCHA PITCH
        EXPECT_GT (rig.engine->readView().sourceLevel[0][6], 0.5f);
    }
}

TEST (EffectsStage, aSpaceTypeChangeEmptiesTheTailAtOnce)
{
    EngineRig changed, kept;
    for (auto* rig : { &changed, &kept })
    {
        rig->controls[kSpaceType] = 0.0f; // HALL
        rig->controls[kSpaceDecay] = 10.0f;
        rig->controls[kLineSendB] = 1.0f; // line 0 sends everything to SPACE
        rig->controls[kEchoOn] = 0.0f;
        playNote (*rig);
        for (int b = 0; b < 40; ++b)
            rig->render (512, EngineRig::hostStopped());
        // With the line off, what is left in the buffer is the reverb's tail, so the energies
        // below measure that alone.
        rig->controls[kLineOn] = 0.0f; // the line itself falls silent
        rig->render (512, EngineRig::hostStopped());
    }

    changed.controls[kSpaceType] = 1.0f; // ROOM
    changed.render (512, EngineRig::hostStopped());
    kept.render (512, EngineRig::hostStopped());
    // The kept rig shows that the tail was still sounding at this block, so the zero from the
    // changed one comes from the type change and not from a tail that had already died away.
    EXPECT_GT (blockEnergy (kept.buffer), 1.0e-6);
    EXPECT_EQ (blockEnergy (changed.buffer), 0.0);
    EXPECT_EQ (changed.engine->spaceType, 1);

    // Switching SPACE off freezes the tail; on again, it resumes.
    kept.controls[kSpaceOn] = 0.0f;
    kept.render (512, EngineRig::hostStopped());
    EXPECT_EQ (blockEnergy (kept.buffer), 0.0);
    kept.controls[kSpaceOn] = 1.0f;
    kept.render (512, EngineRig::hostStopped());
    EXPECT_GT (blockEnergy (kept.buffer), 1.0e-6);
}

TEST (EffectsStage, aMonoOutputGetsTheDrySumWithoutEchoOrSpace)
{
    EngineRig rig (512);
    // Each render keeps the buffer's channel count, so setting it once makes the rig mono.
    rig.buffer.setSize (1, 512);
    rig.controls[kLineSendA] = 1.0f;
    rig.controls[kEscThrough] = 1.0f;
    const std::vector<float> side (512, 0.25f);
    rig.render (512, EngineRig::hostStopped(), side.data());
    EXPECT_FLOAT_EQ (rig.buffer.getSample (0, 100), std::tanh (0.25f * rig.engine->outputGain));
}
