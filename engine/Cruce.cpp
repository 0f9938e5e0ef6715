#include "engine/Engine.h"

#include "model/ControlValues.h"
#include "model/MusicTables.h"

#include <algorithm>
#include <array>
#include <cmath>

// CRUCE: the wanderer that moves the working copy of the cords (cordTarget, liveDest) at
// musical intervals. The stored cords are never edited; every hop starts again from them.
namespace vorn::tembra
{
    namespace
    {
        // The destinations a hop may move a cord to, by its stored destination: related
        // destinations of the same module group; the trigger destinations form one set of their
        // own; PITCH and AUDIO IN never move.
        struct HopSet
        {
            int size;
            std::array<int, 4> members;
        };

        constexpr HopSet kTimbreSet { 3, { kDstColor, kDstShape, kDstMorph } };
        constexpr HopSet kFilterSet { 4, { kDstCutoff, kDstResonance, kDstVowel, kDstDrive } };
        constexpr HopSet kTriggerSet { 3, { kDstStrike, kDstGate, kDstReset } };
        constexpr HopSet kGateSet { 2, { kDstLevel, kDstGateDecay } };
        constexpr HopSet kLineSet { 4, { kDstLineLevel, kDstLinePan, kDstEchoSend, kDstSpaceSend } };

        // Indexed by the stored destination.
        constexpr std::array<HopSet, kNumDests> hopSets { {
            { 1, { kDstPitch } },    // PITCH
            kTimbreSet,              // COLOR
            kTimbreSet,              // SHAPE
            kTimbreSet,              // MORPH
            { 1, { kDstAudioIn } },  // AUDIO IN
            kFilterSet,              // CUTOFF
            kFilterSet,              // RESONANCE
            kFilterSet,              // VOWEL
            kFilterSet,              // DRIVE
            kTriggerSet,             // STRIKE
            kGateSet,                // LEVEL
            kTriggerSet,             // GATE
            { 1, { kDstRate } },     // RATE
            kTriggerSet,             // RESET
            kLineSet,                // LINE LEVEL
            kLineSet,                // LINE PAN
            { 1, { kDstEnvDecay } }, // DECAY (LLAMADA)
            kGateSet,                // DECAY (COLGAR)
            kLineSet,                // ECHO SEND
            kLineSet,                // SPACE SEND
        } };

        constexpr float emptyCord = 0.005f;
        constexpr float smallestTrigger = 0.3f;
        constexpr double hopTolerance = 0.000000001;
    }

    void Engine::restoreCruce (const Controls& controls)
    {
        if (isOn (controls[kCruOn]) || ! cruceWasOn)
            return;

        // CRUCE went off: aim every cord back at its stored amount and destination; the live
        // amounts glide back in the voices.
        for (int c = 0; c < liveCords.count; ++c)
        {
            cordTarget[c] = liveCords.cords[(size_t) c].amount;
            liveDest[c] = liveCords.cords[(size_t) c].toDest;
        }
        cordsResolved = false;
    }

    void Engine::scheduleHops (const Controls& controls, const BlockTime& time)
    {
        if (! isOn (controls[kCruOn]) || ! (time.beatsPerSample > 0.0))
            return;

        const float every = controls[kCruEvery];
        const double period = getCruceEveryBeats (choiceIndex (every, (int) kCruceEveryBeats.size() - 1));
        const int last = time.numSamples - 1;

        // Hops fall on the multiples of the period counted from beat 0. Once the event list is
        // full, later hops of the block are dropped.
        for (double h = std::ceil (time.start / period - hopTolerance) * period; h < time.end && eventCount < maxEvents;
             h += period)
        {
            Event event;
            event.sampleOffset = std::clamp ((int) ((h - time.start) / time.beatsPerSample), 0, last);
            event.line = -1;
            event.step = 0;
            event.note = 60;
            event.velocity = 0.0f;
            event.iteration = 0;
            event.kind = hopEvent;
            appendEvent (event);
        }
    }

    void Engine::hop (const Controls& controls)
    {
        hopPulse = 1.0f;

        const float wander = controls[kCruAmount];
        const float hopChance = controls[kCruHop];
        const float pull = controls[kCruPull];

        // The draws per cord that is not anchored, in this order: u1; then one nextBool (an
        // empty cord plugged in) or one nextFloat (a live cord not pulled) or nothing; then u3;
        // then one nextInt when the cord moves.
        for (int c = 0; c < liveCords.count; ++c)
        {
            const Cord& cord = liveCords.cords[(size_t) c];
            const float a = cord.amount;
            const int d = std::clamp (cord.toDest, 0, kNumDests - 1);

            if (cord.anchored)
            {
                cordTarget[c] = a;
                liveDest[c] = cord.toDest;
                continue;
            }

            const float u1 = crossRandom.nextFloat();
            float t = 0.0f;
            if (std::abs (a) < emptyCord)
            {
                if (pull > u1)
                    t = (crossRandom.nextBool() ? 0.5f : -0.5f) * std::max (wander, 0.3f);
            }
            else if (! (0.6f * pull > u1))
            {
                const float u2 = crossRandom.nextFloat();
                const float w = (2.0f * u2 - 1.0f) * wander * 1.2f;
                t = std::clamp (a * (1.0f + w) + 0.25f * w * (a >= 0.0f ? 1.0f : -1.0f), -1.0f, 1.0f);
                if (isTriggerDest (d) && std::abs (t) < smallestTrigger)
                    t = 0.0f;
            }

            const float u3 = crossRandom.nextFloat();
            int n = cord.toDest;
            if (hopChance > u3)
            {
                const auto& set = hopSets[(size_t) d];
                n = set.members[(size_t) crossRandom.nextInt (set.size)];
            }

            if (n != liveDest[c])
                liveAmount[c] = 0.0f;
            cordTarget[c] = t;
            liveDest[c] = n;
        }
        resolveCords();
    }
}
