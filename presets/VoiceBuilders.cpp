#include "presets/VoiceBuilders.h"

#include "presets/RecipeTools.h"
#include "presets/VoiceTemplates.h"

namespace vorn::tembra::factory
{
    void operador (Build& b, juce::Random& r, int position)
    {
        // One draw of 0 to 6 moves kick, pluck, pad and bass together: with n = 3 their base notes
        // are 32, 56, 44 and 32. Tone and hat stay at 62 and 96.
        const int n = r.nextInt (7);

        kickVoice (b, 0);
        // Positions 2, 5, 8 and so on hit steps 0, 6 and 10; the others hit 0, 4, 8 and 12.
        b.steps (0, position % 3 == 2 ? "x.....x...x....." : "x...x...x...x...", 29 + n);

        toneVoice (b, 1, r.nextFloat());
        const int toneHits = 3 + r.nextInt (3);
        const int toneRotation = r.nextInt (16);
        b.steps (1, euclid (toneHits, 16, toneRotation), 62);
        b.cord (0, kSrcGate, 1, kDstStrike, 0.8f);
        b.cord (1, kSrcAzar, 1, kDstCutoff, 0.45f);

        pluckVoice (b, 2);
        const int pluckRotation = r.nextInt (16);
        b.steps (2, euclid (5, 16, pluckRotation), 53 + n);
        const int mode = r.nextInt (3);
        // Two passes, so the note draws all come before the first velocity draw; one merged pass
        // would interleave them and change what a seed gives.
        forEachTrig (b, 2, [&] (Step& s)
                     { s.note = 53 + n + degree (mode, r.nextInt (5)); });
        forEachTrig (b, 2, [&] (Step& s)
                     { s.velocity = 0.35f + 0.65f * r.nextFloat(); });
        b.cord (2, kSrcVelocity, 2, kDstCutoff, 0.55f);

        vocalPad (b, 3);
        holdNote (b, 3, 41 + n, 64);
        b.cord (3, kSrcDeriva, 2, kDstVowel, 0.5f);

        bassVoice (b, 4);
        const int bassHits = 4 + r.nextInt (2);
        b.steps (4, euclid (bassHits, 16, 1), 29 + n);
        b.cord (3, kSrcEsperaLfo, 4, kDstCutoff, 0.25f);
        b.cord (4, kSrcNote, 4, kDstGateDecay, 0.4f);

        hatVoice (b, 5);
        b.steps (5, "..x...x...x...x.", 96);
        b.cord (5, kSrcGate, 2, kDstEchoSend, 0.6f);
        b.cord (0, kSrcGate, 3, kDstSpaceSend, 0.3f);

        b.off (6);
        b.off (7);

        // Runs after the last cord is plugged, since a pitch cord added later would be missed. The
        // one plugged here comes from kickVoice.
        for (int i = 0; i < b.cords.count; ++i)
            if (b.cords.cords[(size_t) i].toDest == kDstPitch)
                b.cords.cords[(size_t) i].anchored = true;

        b.set (kCruOn, 1.0f);
        b.set (kCruEvery, (float) (2 + r.nextInt (3)));
        b.set (kCruAmount, 0.3f + 0.4f * r.nextFloat());
        b.set (kCruHop, 0.1f + 0.25f * r.nextFloat());
        b.set (kCruPull, 0.05f + 0.15f * r.nextFloat());
        b.set (kCruGlide, 0.2f + 0.4f * r.nextFloat());

        b.set (kEchoTime, echoTime::quarterTriplet);
        b.set (kEchoFeedback, 0.5f);
    }

    void foldVoice (Build& b, int line, juce::Random& r)
    {
        b.set (line, kTimModel, timbre::pliegue);
        b.set (line, kBocType, filter::lp24);
        b.set (line, kColMode, gate::lpg);
        b.set (line, kColTone, 0.75f);
        b.set (line, kLineLevel, 0.62f);

        b.set (line, kTimColor, 0.08f + 0.35f * r.nextFloat());
        b.set (line, kTimShape, r.nextFloat());
        b.set (line, kBocCutoff, 600.0f + 1400.0f * r.nextFloat());
        b.set (line, kBocRes, 0.15f + 0.3f * r.nextFloat());
        b.set (line, kBocEnv, 0.3f + 0.4f * r.nextFloat());
        b.set (line, kColDecay, 250.0f + 900.0f * r.nextFloat());
        b.set (line, kLineSendA, 0.2f * r.nextFloat());
        b.set (line, kLineSendB, 0.15f + 0.2f * r.nextFloat());

        // The branch takes two more draws, so whatever the caller draws next depends on this toss.
        // Without it kEspRate keeps what the line had.
        if (r.nextBool())
        {
            const float amount = 0.15f + 0.25f * r.nextFloat();
            b.cord (line, kSrcEsperaLfo, line, kDstColor, amount);
            b.set (line, kEspRate, 0.1f + 0.6f * r.nextFloat());
        }
    }

    void pad (Build& b, int line, juce::Random& r)
    {
        b.set (line, kBocType, filter::lp12);
        b.set (line, kBocRes, 0.15f);
        b.set (line, kBocEnv, 0.15f);
        b.set (line, kColMode, gate::vca);
        b.set (line, kLlaMode, envelope::adsr);
        b.set (line, kLlaDecay, 3000.0f);
        b.set (line, kLlaSustain, 0.75f);
        b.set (line, kEspWave, lfoWave::drift);
        b.set (line, kLineSendA, 0.1f);
        b.set (line, kLineLevel, 0.5f);

        b.set (line, kTimModel, r.nextBool() ? timbre::vocal : timbre::par);
        b.set (line, kTimColor, 0.2f + 0.5f * r.nextFloat());
        b.set (line, kTimShape, 0.3f + 0.4f * r.nextFloat());
        b.set (line, kBocCutoff, 900.0f + 2000.0f * r.nextFloat());
        b.set (line, kLlaAttack, 500.0f + 1800.0f * r.nextFloat());
        b.set (line, kLlaRelease, 2000.0f + 3000.0f * r.nextFloat());
        b.set (line, kEspRate, 0.05f + 0.2f * r.nextFloat());
        b.set (line, kLineSendB, 0.45f + 0.3f * r.nextFloat());
        // From -0.6 to just under 0.6: a draw of 0.25 gives -0.3.
        b.set (line, kLinePan, (r.nextFloat() - 0.5f) * 1.2f);
        const int destination = r.nextBool() ? kDstColor : kDstCutoff;
        const float amount = 0.25f + 0.2f * r.nextFloat();
        b.cord (line, kSrcEsperaLfo, line, destination, amount);
    }
}
