/*
 * Ticks the pad engine against a clock moved by hand and checks how the drive turns time or song
 * position into a dot written to the first two pad parameters. While the song stands still a tick
 * adds elapsed time to drivePhase; while it plays, the phase comes from songBeats and drivePhase
 * rests. The dot written in one tick plays the targets in the next, through the touch that stays
 * open as long as the drive runs. The tests set tempo, song state and position directly on the
 * engine between ticks.
 */
#include "PadRig.h"

#include "pad/PadDrive.h"
#include "pad/PadProperties.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace vorn::pad;
    using vorn::pad::test::GestureCounter;
    using vorn::pad::test::PadRig;

    // A pad driving a CIRCLE of size 0.5 around the middle at 1 BAR (4 beats) per turn.
    void startCircle (PadRig& rig, int rate = 2)
    {
        rig.engine->set (props::size(), 0.5);
        rig.engine->set (props::rate(), rate);
        rig.engine->set (props::shape(), (int) circle);
        // Switching on takes the dot's present place as the centre and zeroes the phase. On a
        // fresh rig the dot is at (0.5, 0.5), which gives the middle the tests reckon with.
        rig.engine->setDrive (true);
    }

    juce::Point<float> dot (const PadRig& rig)
    {
        return { rig.pad (0).getValue(), rig.pad (1).getValue() };
    }

    TEST (PadEngineDrive, theFreePhaseRunsAtTheSongTempoWithAClampedTimeStep)
    {
        PadRig rig;
        auto& e = *rig.engine;
        startCircle (rig);
        EXPECT_EQ (e.drivePhase, 0.0);

        // There is no earlier tick to measure from, so the phase stays 0, yet the dot is already
        // placed: 0.5 + 0.25 * cos 0 = 0.75.
        rig.tick();
        EXPECT_EQ (e.drivePhase, 0.0) << "the first tick has no time step";
        EXPECT_NEAR (dot (rig).x, 0.75f, 1e-6f);
        EXPECT_NEAR (dot (rig).y, 0.5f, 1e-6f);

        struct Step
        {
            const char* what;
            juce::uint32 ms;
            double tempo;
            double turns;
        };
        // Turns are seconds times beats per second over beats per turn. 16 ms at 120 BPM gives
        // 0.016 * 2 / 4 = 0.008; the 300 ms gap gives 0.25 * 2 / 4 = 0.125 where the full gap
        // would give 0.15.
        const Step steps[] {
            { "16 ms at 120 BPM", 16, 120.0, 0.016 * 2.0 / 4.0 },
            { "a 300 ms gap counts as 250 ms", 300, 120.0, 0.25 * 2.0 / 4.0 },
            { "a tempo of 1 BPM or less counts as 120", 100, 0.5, 0.1 * 2.0 / 4.0 },
            { "a tempo that is not a number counts as 120", 100, std::nan (""), 0.1 * 2.0 / 4.0 },
            { "240 BPM runs twice as fast", 100, 240.0, 0.1 * 4.0 / 4.0 },
            { "no time passed", 0, 120.0, 0.0 },
        };
        for (const auto& s : steps)
        {
            e.hostTempo = s.tempo;
            // The rows share one engine and the phase adds up over them, so each row is judged by
            // its difference, and the dot below by the whole sum.
            const double before = e.drivePhase;
            rig.tick (s.ms);
            EXPECT_NEAR (e.drivePhase - before, s.turns, 1e-9) << s.what;
            const double a = 6.283185307179586 * e.drivePhase;
            EXPECT_NEAR (dot (rig).x, 0.5 + 0.25 * std::cos (a), 1e-6) << s.what;
            EXPECT_NEAR (dot (rig).y, 0.5 + 0.25 * std::sin (a), 1e-6) << s.what;
        }

        // A clock that steps back adds nothing.
        const double before = e.drivePhase;
        // The tick itself moves the clock by 0, so the engine sees a time 500 ms before its last
        // one. A negative step would turn the figure back.
        rig.nowHiResMs -= 500.0;
        rig.tick (0);
        EXPECT_EQ (e.drivePhase, before);
    }

    TEST (PadEngineDrive, whileTheSongPlaysThePhaseFollowsThePosition)
    {
        struct Case
        {
            const char* what;
            int rate;
            double beats;
            float x, y;
        };
        const Case cases[] {
            { "at the song start the dot stands right of the centre", 2, 0.0, 0.75f, 0.5f },
            { "a beat into a 1 BAR turn it stands above", 2, 1.0, 0.5f, 0.75f },
            { "two beats in it stands left", 2, 2.0, 0.25f, 0.5f },
            { "a turn and a half in it stands left", 2, 6.0, 0.25f, 0.5f },
            { "a pre-roll beat before the start it stands below", 2, -1.0, 0.5f, 0.25f },
            { "at 1/4 half a beat is half a turn", 0, 0.5, 0.25f, 0.5f },
            { "at 8 BARS sixteen beats is half a turn", 5, 16.0, 0.25f, 0.5f },
            { "a rate beyond 8 BARS counts as 8 BARS", 9, 16.0, 0.25f, 0.5f },
        };
        // The phase is songBeats over the beats per turn: 6 beats at 1 BAR are 6 / 4 = 1.5 turns,
        // which is left of the centre, and -1 beat is -0.25 turns, which is below it.
        for (const auto& c : cases)
        {
            PadRig rig;
            auto& e = *rig.engine;
            startCircle (rig, c.rate);
            e.songPlaying = true;
            e.songBeats = c.beats;
            rig.tick();
            // 50 ms pass while songBeats stays put, so the dot must not move. Were time added as
            // well, a 1 BAR turn would run on by 0.05 * 2 / 4 = 0.025.
            rig.tick (50);
            EXPECT_NEAR (dot (rig).x, c.x, 1e-6f) << c.what;
            EXPECT_NEAR (dot (rig).y, c.y, 1e-6f) << c.what;
            EXPECT_EQ (e.drivePhase, 0.0) << c.what << ": the free phase stands still";
        }
    }

    TEST (PadEngineDrive, theFreePhaseGoesOnFromWhereItStoodWhenTheSongStops)
    {
        PadRig rig;
        auto& e = *rig.engine;
        startCircle (rig);
        rig.tick();
        rig.tick (200);
        // 200 ms at 120 BPM leave the phase at 0.2 * 2 / 4 = 0.1.
        const double stood = e.drivePhase;
        ASSERT_GT (stood, 0.0);

        e.songPlaying = true;
        e.songBeats = 3.0;
        rig.tick (200);
        EXPECT_EQ (e.drivePhase, stood);

        e.songPlaying = false;
        rig.tick (16);
        // Only the 16 ms since the last tick count. The time reference has to move on while the
        // song plays, or the 200 ms played would be added here too.
        EXPECT_NEAR (e.drivePhase, stood + 0.016 * 2.0 / 4.0, 1e-12);
    }

    TEST (PadEngineDrive, theDrivesMovesPlayTheTargetsOnTheNextTick)
    {
        PadRig rig;
        auto& e = *rig.engine;
        GestureCounter gestures (e.setup.targets);
        startCircle (rig);

        rig.tick();
        // The next tick moves the dot again but plays the place it read before that move, so x has
        // to be kept from here.
        const float x = dot (rig).x;
        rig.tick();
        EXPECT_NEAR (rig.param (17).getValue(), x, 1e-5f) << "X plays the cutoff";
        EXPECT_TRUE (e.touchOpen);

        // The touch stays open while the drive runs, however long.
        for (int t = 0; t < 20; ++t)
            rig.tick (100);
        EXPECT_TRUE (e.touchOpen);
        // Switching off closes the touch at once, with no tick in between. Each gesture begun on a
        // target needs its end, or the host goes on treating the parameter as held.
        e.setDrive (false);
        EXPECT_FALSE (e.touchOpen);
        EXPECT_EQ (gestures.totalEnded(), gestures.totalBegun());
    }

    TEST (PadEngineDrive, aHeldDotOrAPadSwitchedOffStopsTheDrive)
    {
        for (bool held : { true, false })
        {
            PadRig rig;
            auto& e = *rig.engine;
            startCircle (rig);
            if (held)
                e.handHeld = true;
            else
                e.set (props::on(), false);
            for (int t = 0; t < 5; ++t)
                rig.tick();
            // Exact equality is meant: nothing may write the dot, and a single driven tick would
            // already have put it at x = 0.75.
            EXPECT_EQ (dot (rig), juce::Point<float> (0.5f, 0.5f)) << (held ? "held" : "off");
        }
    }

    TEST (PadEngineDrive, switchingTheDriveOnPutsTheCentreOnTheDotOnce)
    {
        PadRig rig;
        auto& e = *rig.engine;
        rig.move (0, 0.2f);
        rig.move (1, 0.7f);
        rig.tick();
        // A phase other than 0, so that the reset by setDrive can be seen.
        e.drivePhase = 0.4;

        e.setDrive (true);
        EXPECT_TRUE (e.isDriveOn());
        EXPECT_EQ (e.driveCentre, juce::Point<float> (0.2f, 0.7f));
        EXPECT_EQ (e.drivePhase, 0.0);

        // These ticks carry the dot away from its centre and the phase away from 0. A second
        // setDrive (true) that started over would then show in both, and a needless property write
        // would show in the revision.
        rig.tick();
        rig.tick (100);
        const auto phase = e.drivePhase;
        const auto revision = e.revision.load();
        e.setDrive (true);
        EXPECT_EQ (e.driveCentre, juce::Point<float> (0.2f, 0.7f)) << "the dot moved, the centre did not";
        EXPECT_EQ (e.drivePhase, phase);
        EXPECT_EQ (e.revision.load(), revision);
    }

    TEST (PadEngineDrive, driftWandersFromTheCentreOneLegPerQuarterTurn)
    {
        PadRig rig;
        auto& e = *rig.engine;
        e.set (props::size(), 0.5);
        e.set (props::rate(), 0); // one beat per turn: a leg per quarter beat
        e.set (props::shape(), (int) drift);
        e.setDrive (true);
        e.songPlaying = true;

        e.songBeats = 0.0;
        rig.tick();
        EXPECT_EQ (e.driftFrom, e.driveCentre);
        EXPECT_EQ (dot (rig), e.driveCentre) << "the first leg starts at the centre";

        // Kept from leg 0, because leg 1 must start exactly there. The loop's first pass is still
        // in leg 0, so it has no earlier leg to compare with.
        auto lastTo = e.driftTo;
        for (int leg = 0; leg < 12; ++leg)
        {
            // For leg 3 this is 0.875 beats, thus 0.875 turns and 3.5 legs.
            e.songBeats = 0.25 * leg + 0.125; // half way through the leg
            rig.tick();
            if (leg > 0)
            {
                EXPECT_EQ (e.driftFrom, lastTo) << "leg " << leg << " starts where the last one ended";
                lastTo = e.driftTo;
            }
            // Goals lie within half the size, 0.5 / 2, on either side of the centre in x and y.
            EXPECT_LE (std::abs (e.driftTo.x - 0.5f), 0.25f) << leg;
            EXPECT_LE (std::abs (e.driftTo.y - 0.5f), 0.25f) << leg;
            const auto halfway = e.driftFrom + (e.driftTo - e.driftFrom) * 0.5f;
            EXPECT_NEAR (dot (rig).x, halfway.x, 1e-6f) << leg;
            EXPECT_NEAR (dot (rig).y, halfway.y, 1e-6f) << leg;
        }
    }

    TEST (PadEngineDrive, driftStartsAtTheCentreAlsoFromAPreRollPosition)
    {
        // At the default rate of 4 beats a turn a leg lasts one beat, so -0.3 falls in leg -1 and
        // -7.0 starts leg -7. The first leg after switching on must start at the centre whatever
        // its number, not just when that is 0.
        for (double beats : { -1.0, -0.3, -7.0 })
        {
            PadRig rig;
            auto& e = *rig.engine;
            rig.move (0, 0.3f);
            rig.move (1, 0.6f);
            rig.tick();
            e.set (props::size(), 0.4);
            e.set (props::shape(), (int) drift);
            e.setDrive (true);
            e.songPlaying = true;
            e.songBeats = beats;
            rig.tick();

            EXPECT_EQ (e.driftFrom, juce::Point<float> (0.3f, 0.6f)) << beats;
            // Half of size 0.4, with a little room for float rounding.
            EXPECT_LE (std::abs (e.driftTo.x - 0.3f), 0.2f + 1e-6f) << beats;
            EXPECT_LE (std::abs (e.driftTo.y - 0.6f), 0.2f + 1e-6f) << beats;
            const auto p = dot (rig);
            EXPECT_TRUE (p.x > 0.0f && p.y > 0.0f) << beats << ": the dot stays near the centre";
        }
    }
}
