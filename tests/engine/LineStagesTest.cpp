#include "engine/LineStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// Each stage of a line's sample on its own, on a line state with the table's default controls.
namespace
{
    using namespace vorn::tembra;
    using namespace vorn::tembra::voice;

    constexpr float kRate = 48000.0f;
    constexpr float kSamplesPerMs = 0.001f * kRate;

    // A line at rest with every control at its default, its generator seeded.
    std::unique_ptr<LineState> restingLine (juce::int64 seed = 99)
    {
        auto s = std::make_unique<LineState>();
        for (int k = 0; k < kParamsPerLine; ++k)
            s->current[k] = getLineSpec (k).defaultValue;
        s->random.setSeed (seed);
        s->timbre.prepare (kRate);
        return s;
    }

    CordSums onlySum (int dest, float value)
    {
        CordSums sums;
        sums.add (dest, value);
        return sums;
    }

    // Cords ------------------------------------------------------------------------------------

    TEST (LineStages, cordSumsAddPerDestinationAndKeepTheLargestTriggerValue)
    {
        std::array<LineState, kNumLines> lines;
        lines[2].sources[kSrcLlamadaEnv] = 0.5f;
        lines[6].sources[kSrcEsperaLfo] = -0.5f;
        float global[4] {};
        global[kSrcEscuchaHit - kSrcEscuchaEnvelope] = 0.25f;

        Cords cords;
        const auto cord = [] (int fromLine, int source, int dest, float amount)
        { return Cord { fromLine, source, 0, dest, amount, false }; };
        cords.cords[0] = cord (2, kSrcLlamadaEnv, kDstCutoff, 0.4f);        // 0.2
        cords.cords[1] = cord (5, kSrcEscuchaHit, kDstCutoff, 0.8f);        // 0.2, global: the line is unused
        cords.cords[2] = cord (2, kSrcLlamadaEnv, kDstStrike, 0.6f);        // 0.3
        cords.cords[3] = cord (2, kSrcLlamadaEnv, kDstStrike, 1.0f);        // 0.5, the largest
        cords.cords[4] = cord (6, kSrcEsperaLfo, kDstGate, 1.0f);           // -0.5: below the 0 a trigger starts from
        cords.cords[5] = cord (2, kSrcLlamadaEnv, kDstCutoff, 1.0f);        // hopped to COLOR below
        cords.cords[6] = cord (2, kNumSources, kDstCutoff, 1.0f);           // no such source
        cords.cords[7] = cord (12, kSrcLlamadaEnv, kDstShape, 1.0f);        // line beyond 7 reads line 7
        cords.cords[8] = cord (2, kSrcLlamadaEnv, kDstCutoff, 1.0f);        // beyond the count
        cords.count = 8;
        lines[7].sources[kSrcLlamadaEnv] = 0.125f;

        float amount[kMaxCords] {};
        std::int32_t dest[kMaxCords] {};
        for (int i = 0; i <= 8; ++i)
        {
            amount[i] = cords.cords[(size_t) i].amount;
            dest[i] = cords.cords[(size_t) i].toDest;
        }
        dest[5] = kDstColor;
        amount[5] = 0.5f; // the live amount, not the stored one, applies

        const std::int32_t into[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, -1 };
        const auto sums = sumCords (into, cords, amount, dest, lines, global);
        EXPECT_FLOAT_EQ (sums.sum[kDstCutoff], 0.4f);
        EXPECT_FLOAT_EQ (sums.trigMax[kDstStrike], 0.5f);
        EXPECT_EQ (sums.sum[kDstStrike], 0.0f);
        EXPECT_EQ (sums.trigMax[kDstGate], 0.0f);
        EXPECT_FLOAT_EQ (sums.sum[kDstColor], 0.25f);
        EXPECT_FLOAT_EQ (sums.sum[kDstShape], 0.125f);

        // Only the listed cords count.
        const std::int32_t some[] = { 1 };
        EXPECT_FLOAT_EQ (sumCords (some, cords, amount, dest, lines, global).sum[kDstCutoff], 0.2f);
    }

    TEST (LineStages, resolvedCordsGatherBitForBitWhatTheCordSumsGiveAsSourcesAmountsAndHopsMove)
    {
        // Random cords (some unusable, some beyond the count) into one line; sample by sample the
        // sources and live amounts change, and now and then a hop moves destinations, after which
        // the cords are resolved again. A destination a hop leaves must read 0 again.
        juce::Random random (7);
        const auto value = [&random]
        { return random.nextFloat() * 4.0f - 2.0f; };
        std::array<LineState, kNumLines> lines;
        float global[4] {};
        Cords cords;
        float amount[kMaxCords] {};
        std::int32_t dest[kMaxCords] {};
        for (int c = 0; c < kMaxCords; ++c)
        {
            const int source = random.nextInt (kNumSources + 1); // kNumSources: no such source
            cords.cords[(size_t) c] = Cord { random.nextInt (kNumLines + 2), source, 0, random.nextInt (kNumDests), value(), false };
            amount[c] = cords.cords[(size_t) c].amount;
            dest[c] = cords.cords[(size_t) c].toDest;
        }
        cords.count = kMaxCords - 4;
        std::vector<std::int32_t> into;
        for (int c = 0; c < kMaxCords; ++c)
            if (random.nextInt (3) != 0)
                into.push_back (c);

        LineCords resolved;
        resolveCords (resolved, into, cords, amount, dest, lines, global);
        for (int n = 0; n < 200; ++n)
        {
            for (auto& line : lines)
                for (auto& v : line.sources)
                    v = value();
            for (auto& v : global)
                v = value();
            amount[random.nextInt (kMaxCords)] = value();
            if (n % 10 == 9)
            {
                for (int c = 0; c < kMaxCords; ++c)
                    dest[c] = random.nextInt (kNumDests);
                resolveCords (resolved, into, cords, amount, dest, lines, global);
            }
            const auto expected = sumCords (into, cords, amount, dest, lines, global);
            const auto& gathered = gatherCordSums (resolved);
            for (int d = 0; d < kNumDests; ++d)
            {
                EXPECT_EQ (std::bit_cast<std::uint32_t> (gathered.sum[d]), std::bit_cast<std::uint32_t> (expected.sum[d])) << "sample " << n << " destination " << d;
                EXPECT_EQ (std::bit_cast<std::uint32_t> (gathered.trigMax[d]), std::bit_cast<std::uint32_t> (expected.trigMax[d])) << "sample " << n << " destination " << d;
            }
        }
    }

    TEST (LineStages, eachTriggerDestinationHasItsOwnLatch)
    {
        auto s = restingLine();
        const std::pair<int, bool TriggerEdges::*> dests[] = {
            { kDstStrike, &TriggerEdges::strike }, { kDstGate, &TriggerEdges::gate }, { kDstReset, &TriggerEdges::reset }
        };
        for (const auto& [d, edge] : dests)
        {
            *s = *restingLine();
            const float values[] = { 0.25f, 0.15f, 0.11f, 0.1f, 0.25f };
            const bool edges[] = { true, false, false, false, true };
            for (size_t i = 0; i < std::size (values); ++i)
            {
                const auto e = updateTriggers (*s, onlySum (d, values[i]));
                EXPECT_EQ (e.*edge, edges[i]) << "destination " << d << " sample " << i;
                EXPECT_EQ (e.strike + e.gate + e.reset, (int) (e.*edge)) << "destination " << d;
            }
        }
    }

    // Note timers -------------------------------------------------------------------------------

    TEST (LineStages, retrigRepeatsComeEveryIntervalWithTheirVelocityStepHeldInside002To1)
    {
        auto s = restingLine();
        s->retrigLeft = 3;
        s->retrigCountdown = s->retrigInterval = 3;
        s->retrigVelocity = 0.5f;
        s->retrigVelocityStep = 0.3f;
        std::vector<std::pair<int, float>> repeats;
        for (int sample = 1; sample <= 12; ++sample)
            if (const auto v = countRetrig (*s))
                repeats.push_back ({ sample, *v });
        const std::vector<std::pair<int, float>> expected { { 3, 0.8f }, { 6, 1.0f }, { 9, 1.0f } };
        EXPECT_EQ (repeats, expected);
        EXPECT_EQ (s->retrigLeft, 0);

        s->retrigLeft = 1;
        s->retrigCountdown = 1;
        s->retrigVelocity = 0.1f;
        s->retrigVelocityStep = -0.5f;
        EXPECT_EQ (countRetrig (*s), 0.02f);
    }

    TEST (LineStages, aStepGateRunsOutUnlessANoteHoldsItAndGlideLandsOnItsTarget)
    {
        for (const int held : { -1, 60 })
        {
            auto s = restingLine();
            s->gate = true;
            s->gateSamples = 4;
            s->heldNote = held;
            for (int i = 0; i < 3; ++i)
                countGate (*s);
            EXPECT_TRUE (s->gate);
            countGate (*s);
            EXPECT_EQ (s->gate, held >= 0) << "held note " << held;
        }

        auto s = restingLine();
        s->pitch = 48.0f;
        s->pitchTarget = 55.0f;
        s->pitchSamples = 3;
        s->pitchStep = 7.0f / 3.0f;
        stepGlide (*s);
        EXPECT_FLOAT_EQ (s->pitch, 48.0f + 7.0f / 3.0f);
        stepGlide (*s);
        stepGlide (*s);
        EXPECT_EQ (s->pitch, 55.0f) << "exactly on the target";
        stepGlide (*s);
        EXPECT_EQ (s->pitch, 55.0f);
    }

    // LLAMADA ------------------------------------------------------------------------------------

    // Samples the envelope's stage machine takes to reach `stage` (at most limit).
    int samplesUntil (LineState& s, int stage, bool gate, float decaySum = 0.0f, int limit = 200000)
    {
        for (int n = 1; n <= limit; ++n)
        {
            stepEnvelope (s, gate, false, decaySum, kSamplesPerMs);
            if (s.envStage == stage)
                return n;
        }
        return -1;
    }

    TEST (LineStages, theEnvelopeRunsItsStagesByModeAndTheGate)
    {
        // AD: an attack of 1 ms, then a decay that falls 60 dB in DECAY, gate or no gate.
        auto ad = restingLine();
        ad->current[kLlaMode] = (float) kEnvAd;
        ad->current[kLlaAttack] = 1.0f;
        ad->current[kLlaDecay] = 100.0f;
        ad->envStage = kEnvAttack;
        EXPECT_NEAR (samplesUntil (*ad, kEnvDecay, true), 48, 1) << "48 steps of 1/48, rounding aside";
        EXPECT_EQ (ad->envValue, 1.0f);
        const int decay = samplesUntil (*ad, kEnvIdle, true);
        EXPECT_NEAR (decay, 100.0 * 48.0 * std::log (1.0 / 0.0005) / 6.9, 2.0);

        // The DECAY cords: a sum of 1/3 doubles the time.
        ad->envStage = kEnvAttack;
        samplesUntil (*ad, kEnvDecay, true);
        EXPECT_NEAR (samplesUntil (*ad, kEnvIdle, true, 1.0f / 3.0f), 2.0 * decay, 3.0);

        // ADSR: holds SUSTAIN while the gate is open, releases on the sample it closes.
        auto adsr = restingLine();
        adsr->current[kLlaMode] = (float) kEnvAdsr;
        adsr->current[kLlaSustain] = 0.4f;
        adsr->envStage = kEnvAttack;
        ASSERT_GT (samplesUntil (*adsr, kEnvSustain, true), 0);
        stepEnvelope (*adsr, true, false, 0.0f, kSamplesPerMs);
        EXPECT_EQ (adsr->envValue, 0.4f);
        stepEnvelope (*adsr, false, false, 0.0f, kSamplesPerMs);
        EXPECT_EQ (adsr->envStage, kEnvRelease);
        EXPECT_GT (samplesUntil (*adsr, kEnvIdle, false), 0);
        EXPECT_EQ (adsr->envValue, 0.0f);

        // LOOP: a new attack while the gate is open, rest once it is closed.
        auto loop = restingLine();
        loop->current[kLlaMode] = (float) kEnvLoop;
        loop->current[kLlaDecay] = 5.0f;
        loop->envStage = kEnvDecay;
        loop->envValue = 1.0f;
        ASSERT_GT (samplesUntil (*loop, kEnvAttack, true), 0);
        loop->envStage = kEnvDecay;
        EXPECT_GT (samplesUntil (*loop, kEnvIdle, false), 0);

        // A GATE edge restarts the attack from where the value stands.
        auto restart = restingLine();
        restart->current[kLlaAttack] = 10.0f;
        restart->envStage = kEnvDecay;
        restart->envValue = 0.5f;
        stepEnvelope (*restart, true, true, 0.0f, kSamplesPerMs);
        EXPECT_EQ (restart->envStage, kEnvAttack);
        EXPECT_FLOAT_EQ (restart->envValue, 0.5f + 1.0f / 480.0f);
    }

    TEST (LineStages, theEnvelopeOutputBendsByCurveAndScalesByVelocity)
    {
        struct Case
        {
            float curve, envVelocity, velocity, value, expected;
        };
        const Case cases[] = {
            { 0.5f, 0.0f, 0.2f, 0.25f, 0.25f },                                // linear, velocity ignored
            { 0.0f, 0.0f, 1.0f, 0.25f, std::pow (0.25f, std::exp2 (1.5f)) },  // steepest
            { 1.0f, 0.0f, 1.0f, 0.25f, std::pow (0.25f, std::exp2 (-1.5f)) }, // roundest
            { 0.5f, 1.0f, 0.5f, 0.8f, 0.4f },                                  // fully by velocity
            { 0.5f, 0.5f, 0.0f, 0.8f, 0.4f },
            { 0.0f, 0.0f, 1.0f, -0.1f, 0.0f }, // below zero reads as zero
        };
        for (const auto& c : cases)
        {
            auto s = restingLine();
            s->current[kLlaCurve] = c.curve;
            s->current[kLlaVelocity] = c.envVelocity;
            s->velocity = c.velocity;
            s->envValue = c.value;
            EXPECT_FLOAT_EQ (envelopeOutput (*s), c.expected) << "curve " << c.curve << " value " << c.value;
            s->current[kLlaOn] = 0.0f;
            EXPECT_EQ (envelopeOutput (*s), 0.0f);
        }
    }

    // ESPERA and DERIVA -------------------------------------------------------------------------

    TEST (LineStages, esperaRateIsSyncedOrFreeAndScaledByTheRateCords)
    {
        auto s = restingLine();
        s->current[kEspRate] = 3.0f;
        s->current[kEspSync] = 0.0f;
        EXPECT_DOUBLE_EQ (esperaRateHz (*s, 120.0, 1.0f), 3.0);
        EXPECT_DOUBLE_EQ (esperaRateHz (*s, 120.0, rateFactor (*s, 0.25f)), 6.0);
        EXPECT_DOUBLE_EQ (rateFactor (*s, 5.0f), 256.0) << "held at +2: 2^8";
        s->current[kEspSync] = 3.0f; // 4 beats
        EXPECT_DOUBLE_EQ (esperaRateHz (*s, 120.0, 1.0f), 0.5);
        s->current[kEspSync] = 40.0f; // held at the last sync
        EXPECT_DOUBLE_EQ (esperaRateHz (*s, 120.0, 1.0f), 2.0 / getLfoSyncBeats (kMaxLfoSync));
    }

    TEST (LineStages, esperaPhaseWrapsWithNewPointsHoldsInOneAndRestartsOnReset)
    {
        auto s = restingLine (5);
        s->current[kEspMode] = (float) kLfoFree;
        s->lfoPhase = 0.95;
        s->lfoTo = 0.3f;
        juce::Random same (5);
        advanceEspera (*s, 4800.0, false, kRate); // 0.1 per sample
        EXPECT_NEAR (s->lfoPhase, 0.05, 1e-12);
        EXPECT_EQ (s->lfoFrom, 0.3f);
        EXPECT_EQ (s->lfoTo, same.nextFloat() * 2.0f - 1.0f);
        EXPECT_EQ (s->lfoHold, same.nextFloat() * 2.0f - 1.0f);

        s->current[kEspMode] = (float) kLfoOne;
        s->lfoPhase = 0.95;
        advanceEspera (*s, 4800.0, false, kRate);
        EXPECT_EQ (s->lfoPhase, kLfoHoldPhase);
        EXPECT_FALSE (s->lfoRunning);
        advanceEspera (*s, 4800.0, false, kRate);
        EXPECT_EQ (s->lfoPhase, kLfoHoldPhase) << "held";

        s->current[kEspPhase] = 0.25f;
        advanceEspera (*s, 4800.0, true, kRate);
        EXPECT_TRUE (s->lfoRunning);
        EXPECT_NEAR (s->lfoPhase, 0.35, 1e-7) << "restarted at LFO PHASE, then advanced";
    }

    TEST (LineStages, esperaFadesInOverItsFadeAndPlaysItsWaveOnlyWhenOn)
    {
        auto s = restingLine();
        s->current[kEspFade] = 1.0f; // 48 samples
        s->lfoFade = 0.0f;
        for (int i = 0; i < 47; ++i)
            advanceLfoFade (*s, kSamplesPerMs);
        EXPECT_LT (s->lfoFade, 1.0f);
        advanceLfoFade (*s, kSamplesPerMs);
        advanceLfoFade (*s, kSamplesPerMs);
        EXPECT_EQ (s->lfoFade, 1.0f);

        s->current[kEspOn] = 1.0f;
        s->current[kEspWave] = (float) LfoWave::saw;
        s->current[kEspSkew] = 0.5f;
        s->current[kEspDepth] = 0.5f;
        s->lfoPhase = 0.75;
        s->lfoFade = 0.5f;
        EXPECT_FLOAT_EQ (esperaOutput (*s), 0.5f * 0.5f * 0.5f);
        s->current[kEspOn] = 0.0f;
        EXPECT_EQ (esperaOutput (*s), 0.0f);
    }

    TEST (LineStages, derivaDriftsBetweenDrawsAtTheRateWithAFloorOf001Hz)
    {
        auto s = restingLine (8);
        s->current[kEspRate] = 0.0f; // the floor: 0.01 Hz
        s->derivaPhase = 0.5;
        s->derivaFrom = -0.5f;
        s->derivaTo = 0.5f;
        EXPECT_NEAR (advanceDeriva (*s, 1.0f, kRate), 0.0f, 1e-5f) << "half way";
        EXPECT_NEAR (s->derivaPhase, 0.5 + 0.01 / kRate, 1e-15);

        s->current[kEspRate] = 2.0f;
        s->derivaPhase = 0.99;
        juce::Random same (8);
        advanceDeriva (*s, rateFactor (*s, 0.25f), 400.0); // 4 Hz at 400 Hz: 0.01 per sample
        EXPECT_NEAR (s->derivaPhase, 0.0, 1e-12);
        EXPECT_EQ (s->derivaFrom, 0.5f);
        EXPECT_EQ (s->derivaTo, same.nextFloat() * 2.0f - 1.0f);
    }

    // Pitch ---------------------------------------------------------------------------------------

    TEST (LineStages, pitchModulationIsQuantisedByDirectorioAndNeverMovesTheNote)
    {
        const Directorio major { true, 1, 0 };
        struct Case
        {
            float pitch, sum;
            Directorio directorio;
            float expected;
        };
        const Case cases[] = {
            { 60.0f, 0.5f / 12.0f, major, 0.0f },  // 60.5 -> C
            { 60.0f, 1.6f / 12.0f, major, 2.0f },  // 61.6 -> D
            { 61.0f, 0.0f, major, 0.0f },          // no modulation: C# stays
            { 60.0f, 1.6f / 12.0f, {}, 1.6f },     // DIRECTORIO off
            { 60.0f, 10.0f, {}, 48.0f },           // held at four octaves
            { 60.0f, 1.6f / 12.0f, { true, 0, 0 }, 2.0f }, // CHROMATIC: the nearest semitone
        };
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (quantisedPitchModulation (c.pitch, c.sum, c.directorio), c.expected)
                << "pitch " << c.pitch << " sum " << c.sum;
    }

    TEST (LineStages, pitchModulationIsSmoothedByThreePolesAndTheFrequencyHeldInRange)
    {
        auto s = restingLine();
        smoothPitchModulation (*s, 12.0f, kRate);
        const float c = vorn::dsp::onePoleCoefficientF (200.0f, kRate);
        EXPECT_FLOAT_EQ (s->pitchModA, 12.0f * c);
        EXPECT_FLOAT_EQ (s->pitchMod, 12.0f * c * c * c) << "the third pole moves last";
        for (int i = 0; i < 4800; ++i)
            smoothPitchModulation (*s, 12.0f, kRate);
        EXPECT_NEAR (s->pitchMod, 12.0f, 1e-3f);

        s->pitch = 69.0f - s->pitchMod; // with the modulation exactly A4: 440 Hz
        s->current[kTimTune] = 0.0f;
        s->current[kTimFine] = 0.0f;
        EXPECT_NEAR (lineFrequency (*s, kRate), 440.0f, 0.01f);
        s->pitch = -200.0f;
        EXPECT_EQ (lineFrequency (*s, kRate), 8.0f);
        s->pitch = 400.0f;
        EXPECT_EQ (lineFrequency (*s, kRate), 0.45f * kRate);
    }

    // LLAMADA, ESPERA and the pitch by the fast formulas: controls decoded per sub-block give the
    // exact formulas' envelope, rates, phases, draws and frequency bit for bit; ESPERA's and
    // DERIVA's waves come from their expansions, within 1e-6 of the library's sine and cosine.
    TEST (LineStages, theFastFormulasModulateAsTheExactOnesDo)
    {
        struct Case
        {
            const char* name;
            std::vector<std::pair<int, float>> controls;
            float decaySum = 0.0f, rateSum = 0.0f, pitchSum = 0.0f;
        };
        const Case cases[] = {
            { "defaults", {} },
            { "ADSR, steep curve, triangle skewed", { { kLlaMode, 1.0f }, { kLlaCurve, 0.1f }, { kEspWave, 1.0f }, { kEspSkew, 0.2f } } },
            { "LOOP, round curve, saw at 40 Hz", { { kLlaMode, 2.0f }, { kLlaCurve, 0.9f }, { kEspWave, 2.0f }, { kEspRate, 40.0f }, { kLlaDecay, 20.0f } } },
            { "square, synced, ONE", { { kEspWave, 3.0f }, { kEspSync, 4.0f }, { kEspMode, 2.0f }, { kEspSkew, 0.7f } } },
            { "random and drift by cords", { { kEspWave, 4.0f } }, 0.2f, 0.3f, 0.25f },
            { "drift, fast attack, DECAY cords", { { kEspWave, 5.0f }, { kLlaAttack, 0.01f }, { kEspRate, 12.0f } }, -0.4f },
            { "sine skewed with RATE cords", { { kEspSkew, 0.9f }, { kEspRate, 7.0f } }, 0.0f, -0.5f, -0.1f },
            { "LLAMADA and ESPERA off, wave out of range", { { kLlaOn, 0.0f }, { kEspOn, 0.0f }, { kEspWave, 9.0f } } },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto exact = restingLine (21);
            auto fast = restingLine (21);
            for (const auto& [k, v] : c.controls)
                exact->current[k] = fast->current[k] = v;
            fast->exactFormulas = false;
            decodeModulation (*fast, kRate);

            double worst = 0.0;
            for (int i = 0; i < 48000; ++i)
            {
                const bool gate = i % 12000 < 7000;
                for (auto* s : { exact.get(), fast.get() })
                    s->gate = gate;
                CordSums sums;
                sums.add (kDstEnvDecay, c.decaySum * (float) (i % 100) / 100.0f);
                sums.add (kDstRate, c.rateSum * (float) (i % 7) / 7.0f);
                sums.add (kDstPitch, c.pitchSum * (float) (i % 13) / 13.0f);
                const TriggerEdges edges { false, i % 12000 == 0, i % 9000 == 4500 };
                const auto a = modulate<true> (*exact, sums, edges, 120.0, kRate, {});
                const auto b = modulate<false> (*fast, sums, edges, 120.0, kRate, {});
                const float derivaA = advanceDeriva (*exact, a.rates, kRate);
                const float derivaB = advanceDeriva (*fast, b.rates, kRate);
                ASSERT_EQ (a.env, b.env) << i;
                ASSERT_EQ (a.rates, b.rates) << i;
                ASSERT_EQ (a.frequency, b.frequency) << i;
                ASSERT_EQ (exact->lfoPhase, fast->lfoPhase) << i;
                ASSERT_EQ (exact->derivaPhase, fast->derivaPhase) << i;
                ASSERT_EQ (exact->lfoTo, fast->lfoTo) << i;
                ASSERT_EQ (exact->derivaTo, fast->derivaTo) << i;
                worst = std::max ({ worst, (double) std::abs (a.lfo - b.lfo), (double) std::abs (derivaA - derivaB) });
            }
            EXPECT_LT (worst, 1.0e-6);
        }
    }

    TEST (LineStages, aLineRestingThroughASwitchToTheFastFormulasComesForwardAsTheExactOne)
    {
        auto exact = restingLine (4);
        auto fast = restingLine (4);
        fast->exactFormulas = false; // never decoded: it rested while the exact formulas ran
        for (auto* s : { exact.get(), fast.get() })
            restForward (*s, 60000, 120.0, kRate); // over a cycle of ESPERA and DERIVA at 1 Hz
        EXPECT_TRUE (fast->modulation.fresh);
        EXPECT_EQ (fast->derivaPhase, exact->derivaPhase);
        EXPECT_EQ (fast->lfoPhase, exact->lfoPhase);
        EXPECT_EQ (fast->derivaTo, exact->derivaTo);
        EXPECT_NEAR (fast->sources[kSrcDeriva], exact->sources[kSrcDeriva], 1.0e-6f);
    }

    // TIMBRE, BOCINA, COLGAR ------------------------------------------------------------------

    // Runs two copies of a line through a stage over a burst of noise-like input and returns both
    // outputs.
    template <typename Stage>
    std::pair<std::vector<float>, std::vector<float>> twoRuns (LineState& a, LineState& b, Stage&& stage, int n = 512)
    {
        std::vector<float> x, y;
        for (int i = 0; i < n; ++i)
        {
            const float in = 0.5f * std::sin (0.05f * (float) i) + 0.3f * std::sin (0.31f * (float) i);
            x.push_back (stage (a, in));
            y.push_back (stage (b, in));
        }
        return { x, y };
    }

    TEST (LineStages, timbreIsScaledByItsLevelAndSilentWhileOffThoughItRunsOn)
    {
        auto a = restingLine();
        auto b = restingLine();
        a->current[kTimModel] = b->current[kTimModel] = (float) TimbreModel::par;
        b->current[kTimLevel] = a->current[kTimLevel] * 0.5f;
        const CordSums none;
        const auto [full, half] = twoRuns (*a, *b, [&] (LineState& s, float)
                                           { return runTimbre (s, 220.0f, none, kRate); });
        for (size_t i = 0; i < full.size(); ++i)
            ASSERT_EQ (half[i], full[i] * 0.5f) << i;

        const double phase = a->timbre.phaseA;
        a->current[kTimOn] = 0.0f;
        EXPECT_EQ (runTimbre (*a, 220.0f, none, kRate), 0.0f);
        EXPECT_NE (a->timbre.phaseA, phase) << "the oscillator runs on while TIMBRE is off";
    }

    TEST (LineStages, bocinaCutoffCordsMoveFiveOctavesPerUnitAndOffPassesTheSignal)
    {
        for (const int type : { 0, 1, 2, 3, 4, 5 })
        {
            auto a = restingLine();
            auto b = restingLine();
            a->current[kBocType] = b->current[kBocType] = (float) type;
            a->current[kBocCutoff] = 50.0f;
            b->current[kBocCutoff] = 50.0f * 32.0f;
            const auto up = onlySum (kDstCutoff, 1.0f);
            const CordSums none;
            const auto [moved, set] = twoRuns (*a, *b, [&] (LineState& s, float x)
                                               { return runBocina (s, x, &s == a.get() ? up : none, 0.0f, kRate); });
            EXPECT_EQ (moved, set) << "type " << type;
        }

        auto off = restingLine();
        off->current[kBocOn] = 0.0f;
        off->current[kBocLevel] = 0.25f;
        EXPECT_EQ (runBocina (*off, 0.7f, onlySum (kDstDrive, 1.0f), 1.0f, kRate), 0.7f);
    }

    TEST (LineStages, colgarTakesItsSwitchAtOnceFirstThenFadesIn3Ms)
    {
        auto s = restingLine();
        s->current[kColOn] = 0.0f;
        fadeColgarSwitch (*s, kRate);
        EXPECT_EQ (s->colgarMix, 0.0f);
        s->current[kColOn] = 1.0f;
        fadeColgarSwitch (*s, kRate);
        EXPECT_FLOAT_EQ (s->colgarMix, vorn::dsp::smoothingCoefficientF (0.003f, kRate));
        int n = 1;
        while (s->colgarMix != 1.0f && n < 10000)
        {
            fadeColgarSwitch (*s, kRate);
            ++n;
        }
        EXPECT_NEAR (n, 0.003 * kRate * std::log (1000.0), 2.0) << "snaps within 0.001";
    }

    TEST (LineStages, theLowPassGateRisesOverItsResponseThenFallsAtItsDecay)
    {
        auto s = restingLine();
        s->gatePeak = 0.8f;
        s->responseLeft = 4;
        for (int i = 0; i < 3; ++i)
            stepGateEnvelope (*s, 0.0f, kSamplesPerMs);
        EXPECT_LT (s->gateEnv, 0.8f);
        stepGateEnvelope (*s, 0.0f, kSamplesPerMs);
        EXPECT_EQ (s->gateEnv, 0.8f);

        // Falling with RESPONSE 0: by exp(-1 / T) with T = DECAY x 0.145 in samples; a DECAY cord
        // sum of 1/3 doubles T.
        s->current[kColResponse] = 0.0f;
        s->current[kColDecay] = 100.0f;
        s->envScale = 1.0f;
        const float t = 100.0f * kSamplesPerMs * 0.145f;
        stepGateEnvelope (*s, 0.0f, kSamplesPerMs);
        EXPECT_FLOAT_EQ (s->gateEnv, 0.8f * std::exp (-1.0f / t));
        const float before = s->gateEnv;
        stepGateEnvelope (*s, 1.0f / 3.0f, kSamplesPerMs);
        EXPECT_FLOAT_EQ (s->gateEnv, before * std::exp (-1.0f / (2.0f * t)));
    }

    // The fast formulas' fall, followed on its expansion about the envelope, across GATE DECAY,
    // RESPONSE, step lengths and DECAY cords (held, and moving every sample): every factor is
    // within 0.6 units in the last place of e^(-1 / fall) worked out in double precision from
    // the same envelope (half a unit is the rounding, the rest mostly the fall itself rounded in
    // single precision at the shortest falls), and the whole fall stays within 2e-6 of the exact
    // formulas' fall.
    TEST (LineStages, theFastGateFallIsTheExponentialOfItsFallAtEverySample)
    {
        double worstUlps = 0.0, worstDrift = 0.0;
        for (const float decay : { 15.0f, 80.0f, 450.0f, 2000.0f, 6000.0f })
            for (const float response : { 0.0f, 0.35f, 1.0f })
                for (const float scale : { 0.25f, 1.0f, 4.0f })
                    for (const int cord : { 0, 1, 2 })
                    {
                        auto fast = restingLine();
                        fast->current[kColDecay] = decay;
                        fast->current[kColResponse] = response;
                        fast->envScale = scale;
                        fast->gateEnv = 0.9f;
                        fast->exactFormulas = false;
                        prepareColgar (*fast, true);
                        auto exact = restingLine();
                        *exact = *fast;
                        exact->exactFormulas = true;
                        for (int i = 0; i < 30000 && fast->gateEnv > 1.0e-4f; ++i)
                        {
                            // No cord, a cord held at -0.2, or one that moves on every sample.
                            const float moving = 0.3f * std::sin (0.001f * (float) i);
                            const float sum = cord == 0 ? 0.0f : (cord == 1 ? -0.2f : moving);
                            const double g = fast->gateEnv;
                            const double fall = (double) decay * kSamplesPerMs * 0.145 * (1.0 + 3.0 * response * (1.0 - g))
                                                * std::exp2 (std::clamp (3.0 * sum, -3.0, 3.0)) * scale;
                            const double truth = std::exp (fall <= 1.0 ? -1.0 : -1.0 / fall);
                            const auto rounded = (float) truth;
                            const double ulp = std::abs ((double) std::nextafter (rounded, truth < rounded ? 0.0f : 2.0f) - rounded);
                            const float factor = gateFallNear (*fast, sum, kSamplesPerMs);
                            worstUlps = std::max (worstUlps, std::abs (factor - truth) / ulp);
                            fast->gateEnv *= factor;
                            stepGateEnvelope (*exact, sum, kSamplesPerMs);
                            worstDrift = std::max (worstDrift, (double) std::abs (fast->gateEnv - exact->gateEnv) / exact->gateEnv);
                        }
                    }
        EXPECT_LE (worstUlps, 0.6);
        EXPECT_LT (worstDrift, 2.0e-6);
    }

    TEST (LineStages, colgarGatesByModeLevelAndCordsAndBypassesWhileOff)
    {
        // VCA: the input times the level OPEN + gate + LEVEL cords, held at 1, times GATE LEVEL.
        auto vca = restingLine();
        vca->current[kColMode] = (float) kGateVca;
        vca->current[kColOpen] = vca->rampFrom[kRampOpen] = 0.0f;
        vca->current[kColLevel] = vca->rampFrom[kRampGateLevel] = 0.5f;
        vca->current[kColDrive] = 0.0f;
        vca->current[kLlaOn] = 0.0f; // the gate is the smoothed note gate, 0 here
        vca->colgarMix = 1.0f;
        EXPECT_FLOAT_EQ (runColgar (*vca, 0.8f, onlySum (kDstLevel, 0.25f), 0.0f, 1.0f, kRate), 0.8f * 0.25f * 0.5f);
        EXPECT_FLOAT_EQ (runColgar (*vca, 0.8f, onlySum (kDstLevel, 3.0f), 0.0f, 1.0f, kRate), 0.8f * 0.5f);
        vca->current[kLlaOn] = 1.0f; // the gate is LLAMADA's output
        EXPECT_FLOAT_EQ (runColgar (*vca, 0.8f, {}, 0.5f, 1.0f, kRate), 0.8f * 0.5f * 0.5f);

        // VCF passes the level to the tone only; LPG also scales by the level^1.4.
        auto vcf = restingLine();
        auto lpg = restingLine();
        for (auto* s : { vcf.get(), lpg.get() })
        {
            s->current[kColOpen] = s->rampFrom[kRampOpen] = 0.5f;
            s->current[kColLevel] = s->rampFrom[kRampGateLevel] = 1.0f;
            s->current[kColDrive] = 0.0f;
            s->colgarMix = 1.0f;
        }
        vcf->current[kColMode] = (float) kGateVcf;
        lpg->current[kColMode] = (float) kGateLpg;
        const auto [filtered, gated] = twoRuns (*vcf, *lpg, [] (LineState& s, float x)
                                                { return runColgar (s, x, {}, 0.0f, 1.0f, kRate); });
        for (size_t i = 0; i < filtered.size(); ++i)
            ASSERT_FLOAT_EQ (gated[i], filtered[i] * std::pow (0.5f, 1.4f)) << i;

        // Off: the input shaped by LLAMADA, or by the note gate smoothed by 0.01 per sample.
        auto off = restingLine();
        off->current[kColOn] = 0.0f;
        off->colgarMix = 0.0f;
        EXPECT_FLOAT_EQ (runColgar (*off, 0.8f, {}, 0.25f, 1.0f, kRate), 0.2f);
        off->current[kLlaOn] = 0.0f;
        off->gate = true;
        EXPECT_FLOAT_EQ (runColgar (*off, 0.8f, {}, 0.25f, 1.0f, kRate), 0.8f * 0.01f);
    }

    // The fast formulas follow COLGAR's level on expansions of its two curves. Driven along
    // levels that fall sample by sample, step, rise and jump, under every tone and rate, each
    // value stays within the stated bound of the curve worked out in double precision (on top of
    // what the single-precision curve itself is off at the point the expansion was made), and a
    // new tone or rate makes the expansion again at once.
    TEST (LineStages, colgarsCurvesOnTheirExpansionsStayWithinTheirBounds)
    {
        const auto trueTone = [] (double level, double tone, double rate)
        {
            const double hz = std::min (40.0 * std::exp2 (level * (tone * 6.5 + 4.0)), 0.45 * rate);
            return 1.0 - std::exp (-2.0 * 3.141592653589793 * hz / rate);
        };
        // Levels as a gate plays them: falls at several decays, a rise, steps and jumps.
        std::vector<float> levels;
        for (const double fall : { 0.9995, 0.9999, 0.99999 })
            for (double l = 1.0; l > 1.0e-5; l *= fall)
                levels.push_back ((float) l);
        for (int i = 0; i <= 4000; ++i)
            levels.push_back ((float) i / 4000.0f);
        for (int i = 0; i < 2000; ++i)
            levels.push_back ((float) ((i * 7919) % 1000) / 999.0f);

        for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
            for (const float tone : { 0.0f, 0.3f, 0.7f, 1.0f })
            {
                SCOPED_TRACE (testing::Message() << "rate " << rate << " tone " << tone);
                NearbyResult<2> toneCurve;
                NearbyResult<0> powerCurve;
                double madeAtError = 0.0, worstTone = 0.0, worstPower = 0.0;
                for (const float l : levels)
                {
                    const float b = toneCurve (gateToneExpansion, l, tone, rate);
                    const double truth = trueTone (l, tone, rate);
                    if (b == gateToneCoefficient (l, tone, rate))
                        madeAtError = std::max (madeAtError, std::abs (b - truth) / truth);
                    worstTone = std::max (worstTone, std::abs (b - truth) / truth);
                    const double p = std::pow ((double) l, 1.4);
                    worstPower = std::max (worstPower, std::abs (powerCurve (gatePowerExpansion, l) - p) / p);
                }
                EXPECT_LT (worstTone, madeAtError + 4.0e-7);
                EXPECT_LT (worstTone, 3.0e-5); // the single-precision 1 - e^-u at the lowest tone
                EXPECT_LT (worstPower, 5.0e-7);
            }

        // Another tone or rate: made again, exactly the curve.
        NearbyResult<2> toneCurve;
        toneCurve (gateToneExpansion, 0.5f, 0.7f, kRate);
        EXPECT_EQ (toneCurve (gateToneExpansion, 0.5001f, 0.2f, kRate), gateToneCoefficient (0.5001f, 0.2f, kRate));
        EXPECT_EQ (toneCurve (gateToneExpansion, 0.5002f, 0.2f, 96000.0f), gateToneCoefficient (0.5002f, 0.2f, 96000.0f));
        // Near the cap the curve is not smooth: no reach, always the curve itself.
        EXPECT_EQ (gateToneExpansion (1.0f, 1.0f, kRate).reach, 0.0f);
    }

    // The exponential's expansion, as the fast formulas follow BOCINA's cutoff octaves, and e^x
    // alike: along gliding, stepping and jumping arguments, within 4e-7 of e^(rate x) worked out
    // in double precision.
    TEST (LineStages, theExponentialsExpansionStaysWithinItsBound)
    {
        std::vector<float> xs;
        for (int i = 0; i <= 20000; ++i)
            xs.push_back (-10.0f + 20.0f * (float) i / 20000.0f);
        for (int i = 0; i < 20000; ++i)
            xs.push_back (-1.0f / (1.0f + 0.37f * (float) i)); // a gate's -1 / fall as the fall lengthens
        for (int i = 0; i < 2000; ++i)
            xs.push_back ((float) ((i * 7919) % 2001) / 100.0f - 10.0f);

        // As the voice makes them: e^x, and 2^x for the octaves.
        for (const bool octaves : { false, true })
        {
            SCOPED_TRACE (octaves ? "2^x" : "e^x");
            NearbyResult<0> curve;
            double worst = 0.0;
            for (const float x : xs)
            {
                const float y = curve ([octaves] (float at)
                                       { return octaves ? exponentialExpansion (std::exp2 (at), kLn2F)
                                                        : exponentialExpansion (std::exp (at), 1.0f); },
                                       x);
                const double truth = octaves ? std::exp2 ((double) x) : std::exp ((double) x);
                worst = std::max (worst, std::abs (y - truth) / truth);
            }
            EXPECT_LT (worst, 4.0e-7);
        }
        EXPECT_EQ (exponentialExpansion (std::numeric_limits<float>::infinity(), 1.0f).reach, 0.0f);
    }

    // The gate's fall per sample, e^x for x in -1..0: within 0.56 units in the last place of e^x
    // everywhere (half a unit is the rounding itself), and so the library's e^x but for rare
    // near-ties: a bias would add up as the envelope is multiplied by it sample after sample.
    TEST (LineStages, theGatesFallFactorIsTheExponentialRoundedAlmostAsTheLibrarysIs)
    {
        double worst = 0.0;
        float worstAt = 0.0f;
        long checked = 0, unlikeLibrary = 0;
        const auto check = [&] (float x)
        {
            const float y = gateFallFactor (x);
            const double truth = std::exp ((double) x);
            const auto rounded = (float) truth;
            const double ulp = (double) std::nextafter (rounded, truth < rounded ? 0.0f : 2.0f) - rounded;
            const double error = std::abs (y - truth) / std::abs (ulp);
            if (! (error <= worst))
            {
                worst = std::isnan (error) ? 1.0e9 : error;
                worstAt = x;
            }
            ++checked;
            unlikeLibrary += y != std::exp (x) ? 1 : 0;
        };
        // Every float of the polynomial's top binade and of a small one, and a grid over -1..0.
        for (float x = -1.0f / 64.0f; x < -1.0f / 128.0f; x = std::nextafter (x, 0.0f))
            check (x);
        for (float x = -1.0e-4f; x < -0.5e-4f; x = std::nextafter (x, 0.0f))
            check (x);
        for (int i = 0; i <= 2'000'000; ++i)
            check (-(float) i / 2'000'000.0f);
        EXPECT_LE (worst, 0.56) << "at " << worstAt;
        EXPECT_LT ((double) unlikeLibrary / (double) checked, 0.01); // 2e-4 of all floats in -1..0
        EXPECT_EQ (gateFallFactor (0.0f), 1.0f);
        EXPECT_EQ (gateFallFactor (-1.0f), std::exp (-1.0f));
    }

    // Sources, guard, gains and routing ----------------------------------------------------------

    TEST (LineStages, aSampleThatIsNotFiniteClearsWhatRingsAndTheSourcesAndPlaysSilence)
    {
        auto s = restingLine();
        s->gate = true;
        s->pitch = 84.0f;
        writeSources (*s, { 0.1f, 0.2f, 0.3f, 0.4f, -0.5f, 0.6f });
        EXPECT_EQ (s->sources[kSrcGate], 1.0f);
        EXPECT_EQ (s->sources[kSrcNote], 2.0f);
        EXPECT_EQ (s->sources[kSrcDeriva], 0.6f);
        holdSourcePeaks (*s);
        EXPECT_EQ (s->sourcePeak[kSrcEsperaLfo], 0.5f);

        EXPECT_EQ (guardOutput (*s, 0.25f), 0.25f);
        s->gateLowA = s->gateLowB = 0.5f;
        s->bocina.first.s1 = 0.5f;
        EXPECT_EQ (guardOutput (*s, std::numeric_limits<float>::quiet_NaN()), 0.0f);
        EXPECT_EQ (s->gateLowA, 0.0f);
        EXPECT_EQ (s->bocina.first.s1, 0.0f);
        for (const float v : s->sources)
            EXPECT_EQ (v, 0.0f);
        holdSourcePeaks (*s);
        EXPECT_EQ (s->sourcePeak[kSrcEsperaLfo], 0.5f) << "the peak since the last View stays";
    }

    TEST (LineStages, peaksAndMixOnLanesAreBitForBitThoseOneValueAtATime)
    {
        juce::Random random (11);
        const float specials[] = { 0.0f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN(), 1.0e-40f, -3.0f };
        const auto value = [&]
        { return random.nextInt (4) == 0 ? specials[random.nextInt ((int) std::size (specials))] : random.nextFloat() * 8.0f - 4.0f; };
        auto one = restingLine(), lanes = restingLine();
        float mainL = 0.0f, mainR = 0.0f, echoL = 0.0f, echoR = 0.0f, spaceL = 0.0f, spaceR = 0.0f;
        MixLanes mix;
        const auto same = [] (float a, float b)
        { return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b); };
        for (int n = 0; n < 500; ++n)
        {
            for (int i = 0; i < kNumSources; ++i)
                if (! isGlobalSource (i)) // a line's global sources stand at 0
                    one->sources[i] = lanes->sources[i] = value();
            holdSourcePeaks (*one);
            holdSourcePeaksOnLanes (*lanes);
            for (int i = 0; i < kNumSources; ++i)
                ASSERT_TRUE (same (one->sourcePeak[i], lanes->sourcePeak[i])) << "sample " << n << " source " << i;

            LineGains g;
            g.left = random.nextFloat() * 2.0f - 1.0f;
            g.right = random.nextFloat() * 2.0f - 1.0f;
            g.echo = random.nextFloat();
            g.space = random.nextFloat();
            LineGains odd = g; // one of the four not finite, or all finite
            float LineGains::* const sides[] = { &LineGains::left, &LineGains::right, &LineGains::echo, &LineGains::space };
            odd.*sides[random.nextInt (4)] = value();
            ASSERT_EQ (finiteLanes (gainLanes (odd)), odd.finite()) << "sample " << n;
            addToSums (g, { mainL, mainR, echoL, echoR, spaceL, spaceR });
            addToLanes (gainLanes (g), mix);
            const float sums[] = { mainL, mainR, echoL, echoR, spaceL, spaceR };
            const float onLanes[] = { mix.mainEcho[0], mix.mainEcho[1], mix.mainEcho[2], mix.mainEcho[3], mix.space[0], mix.space[1] };
            for (int k = 0; k < 6; ++k)
                ASSERT_TRUE (same (sums[k], onLanes[k])) << "sample " << n << " sum " << k;
        }
    }

    TEST (LineStages, theLineGainFollowsLevelLineAndItsCords)
    {
        auto s = restingLine();
        s->current[kLineLevel] = s->rampFrom[kRampLevel] = 0.5f;
        s->current[kLinePan] = s->rampFrom[kRampPan] = 0.0f;
        EXPECT_FLOAT_EQ (lineGains (*s, 1.0f, {}, 1.0f).gain, 0.25f * 1.4f);
        EXPECT_FLOAT_EQ (lineGains (*s, 1.0f, onlySum (kDstLineLevel, -0.5f), 1.0f).gain, 0.25f * 1.4f * 0.5f);
        EXPECT_EQ (lineGains (*s, 1.0f, onlySum (kDstLineLevel, -3.0f), 1.0f).gain, 0.0f);
        s->rampFrom[kRampLevel] = 0.0f; // half way through the ramp from 0
        EXPECT_FLOAT_EQ (lineGains (*s, 1.0f, {}, 0.5f).gain, 0.0625f * 1.4f);

        const auto centre = lineGains (*s, 1.0f, {}, 1.0f);
        EXPECT_NEAR (centre.left, centre.gain, 1e-4f);
        EXPECT_NEAR (centre.right, centre.gain, 1e-4f);
        const auto hardLeft = lineGains (*s, 1.0f, onlySum (kDstLinePan, -2.0f), 1.0f);
        EXPECT_NEAR (hardLeft.left, hardLeft.gain * 1.4142f, 1e-5f);
        EXPECT_NEAR (hardLeft.right, 0.0f, 1e-6f);

        s->current[kLineOn] = 0.0f;
        EXPECT_EQ (lineGains (*s, 1.0f, {}, 1.0f).gain, 0.0f);
    }

    TEST (LineStages, eachSendTakesBothSidesScaledByItsOwnAmount)
    {
        // Different amounts and different sides, so a send scaled by the other send's amount, or
        // a side taken for the other, shows.
        auto s = restingLine();
        s->current[kLineSendA] = 0.25f;
        s->current[kLineSendB] = 0.5f;
        auto sums = onlySum (kDstEchoSend, 0.125f);
        sums.add (kDstSpaceSend, 0.25f);
        LineGains g = lineGains (*s, 1.0f, sums, 1.0f);
        EXPECT_EQ (g.echo, 0.375f);
        EXPECT_EQ (g.space, 0.75f);
        EXPECT_EQ (lineGains (*s, 1.0f, onlySum (kDstSpaceSend, 2.0f), 1.0f).space, 1.0f);

        g.left = 2.0f;
        g.right = 4.0f;
        float mainL = 0.5f, mainR = 0.5f, echoL = 0.0f, echoR = 0.0f, spaceL = 0.0f, spaceR = 0.0f;
        addToSums (g, { mainL, mainR, echoL, echoR, spaceL, spaceR });
        EXPECT_EQ (mainL, 2.5f);
        EXPECT_EQ (mainR, 4.5f);
        EXPECT_EQ (echoL, 2.0f * 0.375f);
        EXPECT_EQ (echoR, 4.0f * 0.375f);
        EXPECT_EQ (spaceL, 2.0f * 0.75f);
        EXPECT_EQ (spaceR, 4.0f * 0.75f);

        float own[2] { 1.0f, 1.0f }, ownRight[2] { 0.0f, 0.0f };
        addToOwnOutput (g, own, ownRight, 1);
        EXPECT_EQ (own[1], 3.0f);
        EXPECT_EQ (ownRight[1], 4.0f);
        EXPECT_EQ (own[0], 1.0f);
        addToOwnOutput (g, own, nullptr, 0);
        EXPECT_EQ (own[0], 1.0f + 3.0f) << "a mono bus gets the average of the sides";

        g.space = std::numeric_limits<float>::infinity();
        EXPECT_FALSE (g.finite());
    }
}
