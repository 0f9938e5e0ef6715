/*
 * Drives the engine through whole blocks of MIDI and checks which line takes each note, when a
 * gate closes and what gets recorded. Each test builds its own rig, sets the mode, selected line
 * or host position, queues events at sample offsets in the rig's buffer and then runs a block. It
 * afterwards reads the line states directly or drains the recorded hits. Setup must come before
 * the run, since events are handled only there.
 */
#include "SequencerRig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vorn::tembra;
using vorn::tembra::seqtest::SequencerRig;

namespace
{
    // The cast to an 8-bit value picks JUCE's 0 to 127 overload; the other overload takes a float
    // from 0 to 1.
    void noteOn (SequencerRig& rig, int channel, int note, int velocity, int sample = 0)
    {
        rig.midi.addEvent (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (velocity)), sample);
    }

    void noteOff (SequencerRig& rig, int channel, int note, int sample = 0)
    {
        rig.midi.addEvent (juce::MidiMessage::noteOff (channel, note), sample);
    }

    // The controller value is fixed at 0, so these tests tell controllers apart by number and
    // channel alone.
    void controller (SequencerRig& rig, int channel, int number, int sample = 0)
    {
        rig.midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, 0), sample);
    }

    // The 300 samples left on each gate outlast the 64-sample block run afterwards, so a gate
    // found closed was closed by the controller and did not time out.
    void openEveryGate (SequencerRig& rig)
    {
        for (auto& state : rig.engine->lineStates)
        {
            state.gate = true;
            state.heldNote = 50;
            state.gateSamples = 300;
        }
    }

    // Reading also removes the hits, so a second call returns only what was recorded since. The
    // buffer starts at full capacity and is then cut to the count the engine reports.
    std::vector<Engine::RecordedHit> takeAll (Engine& engine)
    {
        std::vector<Engine::RecordedHit> hits (Engine::recordedCapacity);
        hits.resize ((size_t) engine.readRecordedHits (hits.data(), (int) hits.size()));
        return hits;
    }
}

//==================================================================================================
// Notes

TEST (EngineMidi, aNoteOffForAnotherNoteThanTheHeldOneIsIgnored)
{
    SequencerRig rig;
    rig.engine->activeLine = 5;
    noteOn (rig, 1, 60, 100, 10);
    noteOn (rig, 1, 62, 127, 20);
    noteOff (rig, 1, 60, 30);
    rig.run (64);

    // A reference, so the checks after the second run see the new state.
    const auto& line = rig.line (5);
    EXPECT_EQ (line.heldNote, 62);
    EXPECT_TRUE (line.gate);
    EXPECT_EQ (line.gateSamples, -1) << "held until the note off";
    EXPECT_FLOAT_EQ (line.velocity, 1.0f);
    EXPECT_EQ (line.envScale, 1.0f);
    EXPECT_EQ (line.pitch, 62.0f);

    // Now the note off matches the held note, and a gate without a time limit closes with it.
    noteOff (rig, 1, 62);
    rig.run (64);
    EXPECT_EQ (line.heldNote, -1);
    EXPECT_FALSE (line.gate);
}

TEST (EngineMidi, aNoteOffLeavesAStepsTimedGateToRunOut)
{
    SequencerRig rig;
    rig.line (0).gate = true;
    // A count of zero or more marks a timed gate, as opposed to -1 for one held until its note
    // off. 4000 samples is far more than the 16 run here, so the gate must still be open at the
    // end.
    rig.line (0).gateSamples = 4000;
    rig.line (0).heldNote = 64;
    noteOff (rig, 1, 64);
    rig.run (16);
    EXPECT_EQ (rig.line (0).heldNote, -1);
    EXPECT_TRUE (rig.line (0).gate);
}

TEST (EngineMidi, notesGoToTheSelectedLineOrToTheirChannelsLine)
{
    struct Case
    {
        const char* name;
        float mode;
        int activeLine;
        int channel;
        // The line expected to take the note, or -1 when no line may.
        int line;
    };
    const Case cases[] = {
        { "SELECTED LINE, any channel", 0.0f, 3, 12, 3 },
        { "SELECTED LINE, a line outside 0..7 is clamped", 0.0f, 11, 1, 7 },
        { "LINE BY CHANNEL, channel 1", 1.0f, 3, 1, 0 },
        { "LINE BY CHANNEL, channel 8", 1.0f, 3, 8, 7 },
        { "LINE BY CHANNEL, channel 9 is ignored", 1.0f, 3, 9, -1 },
        { "LINE BY CHANNEL, channel 16 is ignored", 1.0f, 3, 16, -1 },
    };

    for (const auto& c : cases)
    {
        SequencerRig rig;
        rig.controls[kMidiMode] = c.mode;
        rig.engine->activeLine = c.activeLine;
        noteOn (rig, c.channel, 67, 64);
        rig.run (64);
        // All lines are checked, so a note that also reached a second line would fail. With -1 as
        // the expected line the comparison never matches, and every line must stay without a note.
        for (int l = 0; l < Engine::numLines; ++l)
            EXPECT_EQ (rig.line (l).heldNote, l == c.line ? 67 : -1) << c.name << ", line " << l;
    }
}

TEST (EngineMidi, noteVelocitiesScaleBy1Over127WithAFloorOf005)
{
    struct Case
    {
        int midiVelocity;
        float velocity;
    };
    // Velocity 64 gives about 0.504. Velocity 1 would give about 0.0079 and is lifted to 0.05; the
    // floor matters for velocities 1 to 6, as 6 / 127 is about 0.047 and 7 / 127 about 0.055.
    for (const auto& c : { Case { 127, 127 * 0.007874016f }, Case { 64, 64 * 0.007874016f }, Case { 1, 0.05f } })
    {
        SequencerRig rig;
        noteOn (rig, 1, 60, c.midiVelocity);
        rig.run (64);
        EXPECT_FLOAT_EQ (rig.line (0).velocity, c.velocity) << c.midiVelocity;
    }
}

// The message closes all lines even in channel mode: channel 3 does not stop at its own line. The
// channel decides only whether the message counts, and 10 lies beyond the eight lines.
TEST (EngineMidi, allNotesOffAndAllSoundOffCloseEveryGateUnlessTheirChannelIsIgnored)
{
    struct Case
    {
        const char* name;
        float mode;
        int channel;
        int number;
        bool closes;
    };
    const Case cases[] = {
        { "CC 123", 0.0f, 10, 123, true },
        { "CC 120", 0.0f, 1, 120, true },
        { "CC 123 on channel 3 by channel", 1.0f, 3, 123, true },
        { "CC 123 on channel 10 by channel", 1.0f, 10, 123, false },
        { "another controller", 0.0f, 1, 121, false },
    };

    for (const auto& c : cases)
    {
        SequencerRig rig;
        rig.controls[kMidiMode] = c.mode;
        openEveryGate (rig);
        controller (rig, c.channel, c.number, 40);
        rig.run (64);
        for (int l = 0; l < Engine::numLines; ++l)
        {
            EXPECT_EQ (rig.line (l).gate, ! c.closes) << c.name << ", line " << l;
            EXPECT_EQ (rig.line (l).heldNote, c.closes ? -1 : 50) << c.name;
        }
    }
}

// The note on is at sample 0 and the controller at 50, yet the note survives. Handling events
// strictly in sample order would leave the line closed here.
TEST (EngineMidi, allNotesOffActsBeforeTheBlocksNotesEvenWhenItComesLater)
{
    SequencerRig rig;
    noteOn (rig, 1, 60, 100, 0);
    controller (rig, 1, 123, 50);
    rig.run (64);
    EXPECT_TRUE (rig.line (0).gate);
    EXPECT_EQ (rig.line (0).heldNote, 60);
}

//==================================================================================================
// Recording

TEST (EngineMidi, recordedNotesLandOnTheNearestStepOfTheLine)
{
    // Position is the block start in beats plus the note's sample offset. At speed 4 a step is a
    // quarter beat, 6000 samples in these cases, so sample 5000 is 0.83 steps and rounds to 1.
    // Starting at beat 3.75, the same offset is step 15.83, which rounds to 16 and wraps to 0.
    // With a length of 3, beat 2.0 is step 8, and 8 modulo 3 is 2. At speed 0 a step lasts two
    // beats, so beat 4.9 is step 2.45 and goes to 2.
    struct Case
    {
        const char* name;
        double blockStart;
        int sample;
        int speed;
        int length;
        int step;
    };
    const Case cases[] = {
        { "on a step", 0.0, 6000, 4, 16, 1 },
        { "just before a step rounds up", 0.0, 5000, 4, 16, 1 },
        { "just after rounds down", 0.0, 8000, 4, 16, 1 },
        { "half-way rounds away from zero", 0.0, 3000, 4, 16, 1 },
        { "past the loop end wraps", 3.75, 5000, 4, 16, 0 },
        { "a short loop", 2.0, 0, 4, 3, 2 },
        { "a slow line: two beats per step", 4.9, 0, 0, 16, 2 },
    };

    for (const auto& c : cases)
    {
        SequencerRig rig;
        Pattern pattern;
        pattern.lines[2].speed = c.speed;
        pattern.lines[2].length = c.length;
        rig.setPattern (pattern);
        rig.engine->recordOn = true;
        rig.engine->activeLine = 2;
        rig.hostAt (c.blockStart);
        noteOn (rig, 1, 72, 100, c.sample);
        rig.run (6000);

        const auto hits = takeAll (*rig.engine);
        ASSERT_EQ (hits.size(), 1u) << c.name;
        EXPECT_EQ (hits[0].line, 2) << c.name;
        EXPECT_EQ (hits[0].step, c.step) << c.name;
        EXPECT_EQ (hits[0].note, 72) << c.name;
        EXPECT_FLOAT_EQ (hits[0].velocity, 100 * 0.007874016f) << c.name;
    }
}

TEST (EngineMidi, notesAreRecordedOnlyWhileRecordingAndPlaying)
{
    struct Case
    {
        bool recordOn;
        bool isPlaying;
        size_t hits;
    };
    for (const auto& c : { Case { true, false, 0 }, Case { false, true, 0 }, Case { true, true, 1 } })
    {
        SequencerRig rig;
        rig.engine->recordOn = c.recordOn;
        rig.hostAt (0.0, 120.0, c.isPlaying);
        noteOn (rig, 1, 60, 1);
        // The last argument is false, so this note must not be recorded even when the other one
        // is. A single hit with the MIDI note's velocity proves it.
        rig.engine->pushUiNote (0, 61, 0.5f, false);
        rig.run (64);
        const auto hits = takeAll (*rig.engine);
        EXPECT_EQ (hits.size(), c.hits);
        if (! hits.empty())
        {
            // A hit keeps the plain 1 / 127, while the line itself would play at 0.05.
            EXPECT_FLOAT_EQ (hits[0].velocity, 0.007874016f) << "the velocity before the floor";
        }
    }
}

TEST (EngineMidi, hearNotesAreRecordedLikeMidiNotes)
{
    SequencerRig rig;
    rig.engine->recordOn = true;
    rig.play();
    // The UI note names its own line, 4, and the hit must carry that line; no line is selected
    // here.
    rig.engine->pushUiNote (4, 55, 0.6f, true);
    rig.run (64);
    const auto hits = takeAll (*rig.engine);
    ASSERT_EQ (hits.size(), 1u);
    EXPECT_EQ (hits[0].line, 4);
    EXPECT_EQ (hits[0].note, 55);
    EXPECT_FLOAT_EQ (hits[0].velocity, 0.6f);
}

TEST (EngineMidi, atMost63RecordedNotesWaitAndTheRestStillPlay)
{
    SequencerRig rig;
    rig.engine->recordOn = true;
    rig.hostAt (0.0);
    // One note per sample, numbered by its offset: 0 to 62 fill the queue, 63 to 69 find it full
    // and are not recorded. The waiting hits are kept and the newcomers dropped.
    for (int i = 0; i < 70; ++i)
        noteOn (rig, 1, i, 100, i);
    rig.run (128);
    EXPECT_EQ (rig.line (0).heldNote, 69) << "the notes beyond the limit still play";

    auto hits = takeAll (*rig.engine);
    ASSERT_EQ (hits.size(), 63u);
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ (hits[(size_t) i].note, i) << "oldest first";

    // Taking them frees the ring again, also across its end.
    for (int round = 0; round < 3; ++round)
    {
        // Forty notes fit below the limit of 63, so none may be lost. Three rounds after the first
        // 63 hits carry the read and write positions past the end of the ring. The last note is
        // 100 + 39 % 20 = 119.
        for (int i = 0; i < 40; ++i)
            noteOn (rig, 1, 100 + i % 20, 100, i);
        rig.hostAt (0.0);
        rig.run (128);
        hits = takeAll (*rig.engine);
        ASSERT_EQ (hits.size(), 40u);
        EXPECT_EQ (hits.back().note, 119);
    }
}
