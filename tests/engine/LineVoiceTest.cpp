/*
 * Plays lines of the real Engine offline and checks pitch, gate, envelope, routing, modulation and
 * smoothing against values worked out in closed form. A VoiceRig owns the engine, its controls and
 * a MIDI queue: a test sets controls and queues a note, renders, then looks at the returned audio
 * or at the line's internal state. Rendering continues from where the last call stopped, so the
 * order and length of the calls matter. Comparisons between two renders use a fresh rig for each,
 * and the shared seed makes them match sample for sample. StepRig starts its note from a pattern
 * step instead of MIDI.
 */
#include "engine/Engine.h"
#include "engine/FastMath.h"
#include "engine/VoiceDsp.h"
#include "model/ParamTable.h"

#include "SequencerRig.h"
#include "SignalProbe.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    using namespace vorn::tembra;

    // An engine rendering line 0 into the dry main mix: ECHO and SPACE off, every other control
    // at its default (TEMPO 120 BPM), the lines' generators seeded so that noise repeats.
    struct VoiceRig
    {
        // At 48 kHz the times used below are whole sample counts: 2 ms is 96 samples, 5 ms is 240,
        // and a quarter of a beat at 120 BPM is 6000.
        static constexpr double rate = 48000.0;

        // maxBlock is what the engine is prepared for, so a test must not render with a
        // blockLength above it.
        explicit VoiceRig (int maxBlock = 512)
        {
            // With both effects off nothing delayed or reverberated is added to the main mix,
            // which can then be compared with the line's own output.
            controls[kEchoOn] = 0.0f;
            controls[kSpaceOn] = 0.0f;
            controls[kOutput] = 0.0f; // OUTPUT at unity: the main output is tanh of the sums
            engine->prepare (rate, maxBlock);
            // Every rig gets the same seed, which is what lets tests compare two whole renders
            // with EXPECT_EQ.
            engine->seedLineGenerators (4242);
        }

        void set (int k, float value, int line = 0) { controls[(size_t) (line * kParamsPerLine + k)] = value; }

        // A held note on the selected line (line 0) at the start of the next block.
        void noteOn (int note) { midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0); }

        // A held note with nothing but the note gate shaping it: COLGAR and LLAMADA off.
        void plainHeldNote (int note)
        {
            // These two would otherwise shape the level over time; without them the note holds a
            // steady level that a pitch measurement can use.
            set (kColOn, 0.0f);
            set (kLlaOn, 0.0f);
            noteOn (note);
        }

        // Renders numSamples in blocks of blockLength and returns the main output's two channels.
        struct Stereo
        {
            std::vector<float> left, right;
        };

        // Queued MIDI plays in the first block alone. Engine state carries over between calls, so
        // render (64) twice continues one note. With targets null the lines go to the main mix.
        Stereo render (int numSamples, int blockLength = 256, const vorn::multiout::Targets* targets = nullptr)
        {
            Stereo out;
            for (int done = 0; done < numSamples; done += blockLength)
            {
                // The last block is cut to fit: 4800 samples in blocks of 256 are 18 full blocks
                // and one of 192.
                const int length = std::min (blockLength, numSamples - done);
                // Content is neither kept nor cleared and the memory is reused, so the buffer may
                // still hold the previous block when the engine receives it.
                buffer.setSize (2, length, false, false, true);
                engine->process (controls, buffer, midi, transport, targets, nullptr);
                // Without this the same note-on would strike again at the start of every following
                // block.
                midi.clear();
                out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
                out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + length);
            }
            return out;
        }

        // The live state, not a copy: tests hold the reference across renders to watch values
        // change, and write through it to force a state.
        Engine::LineState& line (int l = 0) { return engine->lineStates[(size_t) l]; }

        std::unique_ptr<Engine> engine = std::make_unique<Engine>();
        Engine::Controls controls = seqtest::defaultControls();
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        // No test sets this. The tempo is the TEMPO control's, and StepRig starts its pattern
        // through standalonePlay.
        Transport transport;
    };

    // A view into x, without a copy, so x must outlive it. The end is clamped to the data but the
    // start is not: fromSeconds must lie inside the recording and before toSeconds. At 48 kHz,
    // 0.05 to 0.35 s is samples 2400 to 16799.
    std::span<const float> window (const std::vector<float>& x, double fromSeconds, double toSeconds)
    {
        const auto from = (size_t) (fromSeconds * VoiceRig::rate);
        const auto to = std::min (x.size(), (size_t) (toSeconds * VoiceRig::rate));
        return { x.data() + from, to - from };
    }

    // Rejects infinities as well as NaN. An empty vector passes.
    bool allFinite (const std::vector<float>& x)
    {
        return std::all_of (x.begin(), x.end(), [] (float v)
                            { return std::isfinite (v); });
    }

    // The comparison is exact, so the smallest leak fails; negative zero still counts as zero, and
    // an empty span passes.
    bool allZero (std::span<const float> x)
    {
        return std::all_of (x.begin(), x.end(), [] (float v)
                            { return v == 0.0f; });
    }

    // Every sample of both channels of a send bus is exactly 0 (a NaN is not).
    bool silent (const juce::AudioBuffer<float>& send, int length)
    {
        // Checks the first length samples of each channel, so length has to be the block just
        // rendered and no more than the buffer holds.
        return allZero ({ send.getReadPointer (0), (size_t) length }) && allZero ({ send.getReadPointer (1), (size_t) length });
    }

    // OUTPUT's soft clip at 0 dB (as the engine runs it by default) applied to, or taken off,
    // every sample.
    std::vector<float> clipped (std::vector<float> x)
    {
        // Uses vorn::fast::tanh rather than std::tanh because the result is compared with the
        // engine's output for exact equality.
        for (auto& v : x)
            v = vorn::fast::tanh (v);
        return x;
    }

    // Works for magnitudes below 1; a sample at exactly 1 would come back infinite. The round trip
    // is not bit exact, so comparisons built on it need a tolerance.
    std::vector<float> unclipped (std::vector<float> x)
    {
        for (auto& v : x)
            v = std::atanh (v);
        return x;
    }

    // Largest magnitude; callers check finiteness separately, since a NaN compares as nothing.
    float peak (std::span<const float> x)
    {
        // Starting from 0 makes an empty span give 0.
        float m = 0.0f;
        for (float v : x)
            m = std::max (m, std::abs (v));
        return m;
    }

    // ---------------------------------------------------------------------------------------------

    // How a model's pitch shows: the period of a periodic wave, or, for GOLPE's inharmonic modes
    // and BANDA's filtered noise, the frequency of the strongest component.
    enum class Measure
    {
        period,
        strongest
    };

    // Holds one steady note per case and measures its frequency. BOCINA, COLGAR and LLAMADA are
    // off, so what is measured comes from the timbre model alone.
    TEST (LineVoice, everyTimbreModelPlaysTheFundamentalOfItsNote)
    {
        // DOBLADO, VOCAL and PLIEGUE play the first oscillator alone, which COLOR tunes up by
        // 1.2 % at most (the second one down by as much); the others sit on the note.
        struct Case
        {
            TimbreModel model;
            float color;
            float shape;
            int note;
            Measure measure;
            // A fraction added to the note's frequency. COLOR 0.35 gives 0.012 * 0.35 = 0.0042, so
            // a 220 Hz note is expected at 220.92 Hz. The 0.4 % tolerance is 0.88 Hz there, so a
            // missing detune would just fail.
            float detune;
        };
        // Each model comes twice, with different COLOR, SHAPE and note, so that a pitch that
        // depends on a control shows up.
        const Case cases[] = {
            { TimbreModel::par, 0.35f, 0.2f, 57, Measure::period, 0.0f },
            { TimbreModel::par, 0.0f, 1.0f, 45, Measure::period, 0.0f },
            { TimbreModel::doblado, 0.35f, 0.5f, 57, Measure::period, 0.012f * 0.35f },
            { TimbreModel::doblado, 0.8f, 0.3f, 64, Measure::period, 0.012f * 0.8f },
            { TimbreModel::cuerda, 0.6f, 0.4f, 57, Measure::period, 0.0f },
            { TimbreModel::cuerda, 0.9f, 0.8f, 45, Measure::period, 0.0f },
            { TimbreModel::golpe, 0.3f, 0.5f, 57, Measure::strongest, 0.0f },
            { TimbreModel::golpe, 0.2f, 0.0f, 64, Measure::strongest, 0.0f },
            { TimbreModel::vocal, 0.35f, 0.2f, 57, Measure::period, 0.012f * 0.35f },
            { TimbreModel::vocal, 1.0f, 0.9f, 45, Measure::period, 0.012f },
            { TimbreModel::banda, 0.35f, 0.2f, 57, Measure::strongest, 0.0f },
            { TimbreModel::banda, 0.7f, 0.6f, 64, Measure::strongest, 0.0f },
            { TimbreModel::pliegue, 0.35f, 0.4f, 57, Measure::period, 0.012f * 0.35f },
            { TimbreModel::pliegue, 0.1f, 0.9f, 45, Measure::period, 0.012f * 0.1f },
        };
        for (const auto& c : cases)
        {
            VoiceRig rig;
            rig.set (kTimModel, (float) c.model);
            rig.set (kTimColor, c.color);
            rig.set (kTimShape, c.shape);
            rig.set (kBocOn, 0.0f);
            rig.plainHeldNote (c.note);
            const bool periodic = c.measure == Measure::period;
            // The strongest component needs the longer recording: 0.95 s of signal separates
            // frequencies about 1 Hz apart, while 0.3 s already holds dozens of periods.
            const auto out = rig.render ((int) ((periodic ? 0.4 : 1.0) * VoiceRig::rate));

            // Within 0.4 % for a period, 1 % for the strongest component (noise moves it a little).
            const double expected = pitchToHz ((float) c.note) * (1.0 + c.detune);
            // The first 50 ms are left out so that the onset does not disturb the measurement.
            const auto heard = window (out.left, 0.05, periodic ? 0.35 : 1.0);
            // The search runs from below half to above twice the expected frequency, so a model
            // playing an octave off is found at its wrong pitch and fails instead of being forced
            // into range.
            const double measured = periodic
                                        ? test::fundamentalFrequency (heard, VoiceRig::rate, expected / 2.2, expected * 2.5)
                                        : test::strongestFrequency (heard, VoiceRig::rate, expected / 2.2, expected * 2.5);
            EXPECT_NEAR (measured, expected, (periodic ? 0.004 : 0.01) * expected)
                << "model " << (int) c.model << " color " << c.color << " shape " << c.shape << " note " << c.note;
        }
    }

    // The partner of a model is the next one in the list, and the last one's partner is the first.
    // All comparisons are bit exact, so at MORPH 1 no trace of the model itself may remain in the
    // sum.
    TEST (LineVoice, morphAtOnePlaysThePartnerAndBelowItsThresholdTheModel)
    {
        for (int model = 0; model < kTimbreModelCount; ++model)
        {
            // Builds a new rig per call, so the four renders start from identical state and noise
            // and differ in model and MORPH alone.
            const auto renderWith = [] (int m, float morph)
            {
                VoiceRig rig;
                rig.set (kTimModel, (float) m);
                rig.set (kTimMorph, morph);
                rig.set (kTimColor, 0.5f);
                rig.set (kTimShape, 0.4f);
                rig.noteOn (52);
                return rig.render (4096).left;
            };
            const auto partner = renderWith ((model + 1) % kTimbreModelCount, 0.0f);
            const auto morphed = renderWith (model, 1.0f);
            const auto own = renderWith (model, 0.0f);
            // Not zero, yet it has to sound identical to zero: the threshold must lie above
            // 0.0005.
            const auto nearlyOwn = renderWith (model, 0.0005f);

            // Two silent renders would also be equal, so the model must first be shown to sound.
            EXPECT_GT (peak (own), 0.01f) << "model " << model;
            EXPECT_EQ (morphed, partner) << "model " << model;
            EXPECT_EQ (nearlyOwn, own) << "model " << model;
            EXPECT_NE (own, partner) << "model " << model;
        }
    }

    // ---------------------------------------------------------------------------------------------
    // Gate and envelope against the step length, rendered one sample per block.

    struct StepRig : VoiceRig
    {
        explicit StepRig (float stepLength)
            : VoiceRig (16)
        {
            Pattern pattern;
            auto& step = pattern.lines[0].steps[0];
            step.trig = true;
            step.note = 57;
            step.length = stepLength;
            engine->publishPattern (pattern, -1);
            engine->standalonePlay = true;
        }

        // Stage of the envelope and the gate after each of numSamples one-sample blocks.
        void run (int numSamples)
        {
            // One-sample blocks allow the state to be read after each sample, so an index into
            // stages or gates is a sample number.
            for (int n = 0; n < numSamples; ++n)
            {
                render (1, 1);
                stages.push_back (line().envStage);
                gates.push_back (line().gate);
            }
        }

        // Index of the first sample in the given stage at or after from, or -1 if there is none.
        // Passing on a -1 from an earlier search is harmless: it becomes a huge unsigned start,
        // the loop does not run, and -1 comes back again.
        int firstSample (int stage, int from = 0) const
        {
            for (size_t n = (size_t) from; n < stages.size(); ++n)
                if (stages[n] == stage)
                    return (int) n;
            return -1;
        }

        // Stage numbers as the tests use them: 0 idle, 1 attack, 2 decay, 3 sustain, 4 release.
        std::vector<int> stages;
        std::vector<bool> gates;
    };

    // Follows one short step through every ADSR stage. The gate must close, and the release begin,
    // on one and the same sample.
    TEST (LineVoice, aStepGateLastsItsLengthAndAdsrReleasesOnTheSampleItCloses)
    {
        StepRig rig (0.25f);        // a quarter of 6000 samples at 120 BPM, 1x
        rig.set (kLlaMode, 1.0f);   // ADSR
        rig.set (kLlaAttack, 2.0f); // 96 samples
        rig.set (kLlaDecay, 5.0f);
        rig.set (kLlaRelease, 10.0f); // 480 samples
        // Long enough for the whole note: 1500 samples of gate and about 605 of release.
        rig.run (3000);

        const int start = rig.firstSample (1);
        ASSERT_GE (start, 0);
        // The state is read after each sample, so the open readings run from start to start +
        // 1498, which makes 1499.
        const int open = (int) std::count (rig.gates.begin(), rig.gates.end(), true);
        EXPECT_EQ (open, 1500 - 1); // the 1500th sample already renders closed
        EXPECT_TRUE (rig.gates[(size_t) start]);
        EXPECT_FALSE (rig.gates[(size_t) start + 1499]);
        EXPECT_EQ (rig.firstSample (4), start + 1499);
        // One sample before the close the envelope is already holding, since the attack and the 5
        // ms decay end well within the 1500 samples.
        EXPECT_EQ (rig.stages[(size_t) start + 1498], 3);

        EXPECT_NEAR (rig.firstSample (2) - start, 96, 1); // attack
        // Release from SUSTAIN 0.6 to 0.0001 at -60 dB per RELEASE: 480 x ln(6000) / 6.9 samples.
        EXPECT_NEAR (rig.firstSample (0, start + 1499) - (start + 1499), 480.0 * std::log (6000.0) / 6.9, 2.0);
    }

    // In AD mode the decay time is multiplied by the square root of the step length: 4 steps
    // double it and a quarter step halves it.
    TEST (LineVoice, anAdDecayStretchesWithTheSquareRootOfTheStepLength)
    {
        struct Case
        {
            float length;
            double scale;
        };
        const Case cases[] = { { 1.0f, 1.0 }, { 4.0f, 2.0 }, { 0.25f, 0.5 } };
        for (const auto& c : cases)
        {
            StepRig rig (c.length);
            rig.set (kLlaMode, 0.0f);   // AD
            rig.set (kLlaAttack, 0.5f); // 24 samples
            rig.set (kLlaDecay, 50.0f); // 2400 samples at length 1
            // The longest case needs 24 + 4800 * 7.6 / 6.9, about 5312 samples. In each case the
            // decay also ends before the gate closes; at length 0.25 that is about 1346 against
            // 1500.
            rig.run (6000);

            // The search for idle begins at the decay, because the samples before the step starts
            // may be idle too.
            const int decay = rig.firstSample (2);
            const int end = rig.firstSample (0, decay);
            ASSERT_GE (decay, 0);
            // From 1 to below 0.0005 at -60 dB per decay time: D' x ln(2000) / 6.9 samples.
            EXPECT_NEAR (end - decay, 2400.0 * c.scale * std::log (2000.0) / 6.9, 2.0) << "length " << c.length;
        }
    }

    // ---------------------------------------------------------------------------------------------
    // Routing.

    TEST (LineVoice, aLineOnItsOwnBusAddsNothingToTheMainMixOrTheSends)
    {
        // The targets are plain pointers that render does not advance, so the whole recording has
        // to be a single block for sample i to stay at index i.
        constexpr int length = 512;
        std::vector<float> ownLeft (length, 0.0f), ownRight (length, 0.0f);
        vorn::multiout::Targets targets;
        targets.left[0] = ownLeft.data();
        targets.right[0] = ownRight.data();

        // Sum of the two channels' peaks, which is above zero as soon as either side sounds.
        const auto sendEnergy = [] (const juce::AudioBuffer<float>& send)
        {
            return send.getMagnitude (0, 0, length) + send.getMagnitude (1, 0, length);
        };

        VoiceRig routed (length);
        routed.set (kLineSendA, 1.0f);
        routed.set (kLineSendB, 1.0f);
        routed.noteOn (57);
        // Both sends are fully up here, so a line that still fed them while on its own bus would
        // be heard at once.
        const auto main = routed.render (length, length, &targets);
        EXPECT_TRUE (allZero (main.left) && allZero (main.right));
        EXPECT_TRUE (silent (routed.engine->sendEcho, length));
        EXPECT_TRUE (silent (routed.engine->sendSpace, length));
        EXPECT_GT (peak (ownLeft), 0.01f);
        EXPECT_GT (peak (ownRight), 0.01f);

        // The same line in the main mix feeds both sends.
        VoiceRig mixed (length);
        mixed.set (kLineSendA, 1.0f);
        mixed.set (kLineSendB, 1.0f);
        mixed.noteOn (57);
        const auto mixedMain = mixed.render (length, length);
        // Both rigs play the same samples, so the main mix must equal the own bus after the soft
        // clip. This also shows that the own bus is taken before the clip.
        EXPECT_EQ (mixedMain.left, clipped (ownLeft));
        EXPECT_EQ (mixedMain.right, clipped (ownRight));
        // The sends are filled even though VoiceRig switches ECHO and SPACE off, which is why they
        // can be read here.
        EXPECT_GT (sendEnergy (mixed.engine->sendEcho), 0.01f);
        EXPECT_GT (sendEnergy (mixed.engine->sendSpace), 0.01f);
    }

    TEST (LineVoice, eachSendGetsBothPannedSidesScaledByItsOwnAmount)
    {
        // Panned off centre and with two different amounts, so a send fed by the other send's
        // amount, or by the other side, shows on some sample.
        constexpr int length = 512;
        std::vector<float> ownLeft (length, 0.0f), ownRight (length, 0.0f);
        vorn::multiout::Targets targets;
        targets.left[0] = ownLeft.data();
        targets.right[0] = ownRight.data();
        // Returns the rig instead of its audio because the send buffers belong to the engine and
        // must still exist when they are compared.
        const auto play = [&] (const vorn::multiout::Targets* t)
        {
            auto rig = std::make_unique<VoiceRig> (length);
            rig->set (kLinePan, -0.5f);
            rig->set (kLineSendA, 0.25f);
            rig->set (kLineSendB, 0.75f);
            rig->noteOn (57);
            rig->render (length, length, t);
            return rig;
        };
        play (&targets); // the panned sides as they leave the line
        const auto mixed = play (nullptr);
        ASSERT_GT (peak (ownLeft), 0.01f);
        // If both sides were nearly equal, a send with left and right swapped would pass the loop
        // below.
        ASSERT_GT (peak (ownLeft), 2.0f * peak (ownRight));
        const auto& echo = mixed->engine->sendEcho;
        const auto& space = mixed->engine->sendSpace;
        for (int i = 0; i < length; ++i)
        {
            // A send amount multiplies directly, unlike LEVEL, which acts as its square, and no
            // soft clip is applied, so exact equality holds.
            ASSERT_EQ (echo.getSample (0, i), ownLeft[(size_t) i] * 0.25f) << i;
            ASSERT_EQ (echo.getSample (1, i), ownRight[(size_t) i] * 0.25f) << i;
            ASSERT_EQ (space.getSample (0, i), ownLeft[(size_t) i] * 0.75f) << i;
            ASSERT_EQ (space.getSample (1, i), ownRight[(size_t) i] * 0.75f) << i;
        }
    }

    // The same panned note is rendered twice from the same seed, once to a pair of buffers and
    // once to a single one.
    TEST (LineVoice, aMonoOwnBusGetsTheAverageOfThePannedSides)
    {
        constexpr int length = 512;
        std::vector<float> stereoLeft (length, 0.0f), stereoRight (length, 0.0f), mono (length, 0.0f);
        vorn::multiout::Targets stereoTargets, monoTargets;
        stereoTargets.left[0] = stereoLeft.data();
        stereoTargets.right[0] = stereoRight.data();
        // The right pointer keeps its default, which makes this a mono bus.
        monoTargets.left[0] = mono.data();

        for (auto* targets : { &stereoTargets, &monoTargets })
        {
            VoiceRig rig (length);
            rig.set (kLinePan, -0.6f);
            rig.noteOn (57);
            rig.render (length, length, targets);
        }
        EXPECT_GT (peak (mono), 0.01f);
        for (int n = 0; n < length; ++n)
            ASSERT_NEAR (mono[(size_t) n], 0.5f * (stereoLeft[(size_t) n] + stereoRight[(size_t) n]), 1.0e-6f) << "sample " << n;
    }

    // Every case is compared with one reference note at centre pan and the default LEVEL of 0.75,
    // so the test sees gain ratios and does not depend on the timbre.
    TEST (LineVoice, panAndLevelFollowTheEqualPowerLaw)
    {
        struct Case
        {
            float pan;
            float level;
        };
        const Case cases[] = { { 0.0f, 0.75f }, { -1.0f, 0.75f }, { 1.0f, 0.5f }, { 0.4f, 1.0f } };
        VoiceRig centre;
        centre.noteOn (57);
        auto reference = centre.render (2048);
        // The soft clip is not linear, so gain ratios hold only once it has been undone on both
        // sides.
        reference = { unclipped (reference.left), unclipped (reference.right) };

        for (const auto& c : cases)
        {
            VoiceRig rig;
            rig.set (kLinePan, c.pan);
            rig.set (kLineLevel, c.level);
            rig.noteOn (57);
            auto out = rig.render (2048);
            out = { unclipped (out.left), unclipped (out.right) };
            const auto gains = equalPowerPan (c.pan);
            // LEVEL acts as its square: 0.5 gives 0.25 / 0.5625 = 0.444 of the reference and 1.0
            // gives 1.778.
            const float scale = (c.level * c.level) / (0.75f * 0.75f);
            // The allowed error is 0.1 % of the reference sample plus a small fixed part, without
            // which samples near zero would have no tolerance at all.
            for (size_t n = 0; n < out.left.size(); ++n)
            {
                // The reference plays at unity on both sides in the centre.
                ASSERT_NEAR (out.left[n], reference.left[n] * gains.left * scale, 1.0e-3f * std::abs (reference.left[n]) + 1.0e-6f);
                ASSERT_NEAR (out.right[n], reference.right[n] * gains.right * scale, 1.0e-3f * std::abs (reference.right[n]) + 1.0e-6f);
            }
        }
    }

    // ---------------------------------------------------------------------------------------------
    // The non-finite guard.

    TEST (LineVoice, aNanInTheVoiceCostsOneSilentSampleAndTheLineRecovers)
    {
        const TimbreModel models[] = { TimbreModel::par, TimbreModel::cuerda, TimbreModel::vocal };
        for (const auto model : models)
        {
            VoiceRig rig (64);
            rig.set (kTimModel, (float) model);
            rig.set (kTimColor, 0.7f);
            // A long decay keeps the struck note loud enough to be measured after the fault, since
            // PAR and VOCAL are not struck again.
            rig.set (kColDecay, 4000.0f);
            rig.noteOn (57);
            // Brings the line into normal running first, so the fault hits states that already
            // carry signal.
            rig.render (2048, 64);

            // A state that has gone bad: the BOCINA filter for PAR and VOCAL, the string for CUERDA.
            constexpr float nan = std::numeric_limits<float>::quiet_NaN();
            if (model == TimbreModel::cuerda)
                std::fill (rig.line().timbre.string.begin(), rig.line().timbre.string.end(), nan);
            else
                rig.line().bocina.first.s1 = nan;

            const auto out = rig.render (64, 64);
            // Only the first sample is required to be exactly zero. The rest of the block has to
            // be finite, which it could not be if the bad state were kept.
            EXPECT_EQ (out.left[0], 0.0f) << "model " << (int) model;
            EXPECT_EQ (out.right[0], 0.0f);
            EXPECT_EQ (rig.engine->sendSpace.getSample (0, 0), 0.0f);
            EXPECT_TRUE (allFinite (out.left) && allFinite (out.right)) << "model " << (int) model;
            // Cords read these values on later samples, so a NaN left here could spread through
            // modulation after the audio had recovered.
            for (float s : rig.line().sources)
                EXPECT_TRUE (std::isfinite (s));

            // The line plays again from cleared states (the string rings again after a strike).
            if (model == TimbreModel::cuerda)
                rig.noteOn (57);
            const auto later = rig.render (1024, 64);
            EXPECT_TRUE (allFinite (later.left) && allFinite (later.right));
            EXPECT_GT (peak (later.left), 0.01f) << "model " << (int) model;
        }
    }

    // Here it is a smoothed control that goes bad, not a voice state. The line has to stay silent
    // for the whole block, in the main mix and in both sends.
    TEST (LineVoice, aNonFiniteGainOrPanSilencesTheLineInsteadOfReachingTheSums)
    {
        for (const int k : { kLinePan, kLineLevel })
        {
            VoiceRig rig (256);
            rig.set (kLineSendA, 0.5f);
            rig.noteOn (57);
            rig.render (1024);

            // Written into the smoothed value, not the control. A glide adds a share of the
            // distance to the target, and from infinity that cannot lead back to a finite number,
            // so the fault lasts.
            rig.line().current[k] = std::numeric_limits<float>::infinity();
            const auto bad = rig.render (256);
            EXPECT_TRUE (allZero (bad.left) && allZero (bad.right)) << "control " << k;
            EXPECT_TRUE (silent (rig.engine->sendEcho, 256)) << "control " << k;
            EXPECT_TRUE (silent (rig.engine->sendSpace, 256)) << "control " << k;

            // The value has to be put back by hand. The rig left the control at its default, so
            // there is no glide afterwards.
            rig.line().current[k] = getLineSpec (k).defaultValue;
            const auto good = rig.render (256);
            EXPECT_TRUE (allFinite (good.left) && allFinite (good.right));
            EXPECT_GT (peak (good.left), 0.01f) << "control " << k;
        }
    }
}

namespace
{
    // ---------------------------------------------------------------------------------------------
    // Controls and cords, once per 16-sample sub-block.

    TEST (LineControls, continuousControlsGlideBy5MsPerSubBlockWhileSwitchesAndChoicesJump)
    {
        // Blocks of 16 samples make each render exactly one control update.
        VoiceRig rig (16);
        rig.render (16, 16); // the first update takes the controls at once
        EXPECT_FLOAT_EQ (rig.line().current[kLineLevel], 0.75f);

        rig.set (kLineLevel, 0.25f);
        // A model number halfway between two choices would select a model nobody asked for, so
        // choices and switches must arrive in one update.
        rig.set (kTimModel, 3.0f);
        rig.set (kBocOn, 0.0f);
        rig.render (16, 16);
        // One sub-block covers 1 - exp(-16 / 240) = 0.0645 of the distance, so LEVEL goes from
        // 0.75 to about 0.718 on its way to 0.25.
        const float c = 1.0f - std::exp (-16.0f / (0.005f * 48000.0f));
        EXPECT_NEAR (rig.line().current[kLineLevel], 0.75f + (0.25f - 0.75f) * c, 1.0e-6f);
        EXPECT_EQ (rig.line().current[kTimModel], 3.0f);
        EXPECT_EQ (rig.line().current[kBocOn], 0.0f);
        EXPECT_FLOAT_EQ (rig.line().rampFrom[0], 0.75f); // LEVEL ramps from where the sub-block began
    }

    // Sets the lock and slide fields by hand, in place of a sequencer step. Both act on the
    // smoothed controls: a lock changes the target, a slide changes how the target is approached.
    TEST (LineControls, aLockReplacesTheControlAndASlideLandsOnItsTargets)
    {
        VoiceRig rig (16);
        rig.render (16, 16);

        rig.line().locked[kBocCutoff] = true;
        rig.line().lockValue[kBocCutoff] = 400.0f;
        rig.render (16, 16);
        // The target takes the lock at once, while the current value has only begun to glide down
        // from 1400.
        EXPECT_EQ (rig.line().controlTarget[kBocCutoff], 400.0f);
        EXPECT_LT (rig.line().current[kBocCutoff], 1400.0f);

        rig.line().locked[kBocCutoff] = false;
        rig.set (kLineLevel, 0.95f);
        // Two sub-blocks of 0.1 carry LEVEL from 0.75 to 0.95. The step is a fixed amount per
        // sub-block and replaces the usual glide.
        rig.line().slideStep[kLineLevel] = 0.1f;
        rig.line().slideBlocks = 2;
        rig.render (16, 16);
        EXPECT_NEAR (rig.line().current[kLineLevel], 0.85f, 1.0e-6f);
        rig.render (16, 16);
        // Exact, because the last sub-block assigns the target instead of adding another step, so
        // rounding cannot build up.
        EXPECT_EQ (rig.line().current[kLineLevel], 0.95f);
        EXPECT_EQ (rig.line().current[kBocCutoff], 1400.0f); // a landed slide takes every target
        EXPECT_EQ (rig.line().slideBlocks, 0);
    }

    // Builds a set with one cord in slot 0, the index under which liveAmount and the cable lock
    // arrays refer to it. count has to match the number of slots filled.
    Cords oneCord (int fromLine, int fromSource, int toLine, int toDest, float amount)
    {
        Cords cords;
        cords.cords[0] = { fromLine, fromSource, toLine, toDest, amount, false };
        cords.count = 1;
        return cords;
    }

    TEST (LineControls, cordAmountsGlideIn3MsTowardsACableLock)
    {
        VoiceRig rig (16);
        rig.engine->publishCords (oneCord (0, kSrcEsperaLfo, 0, kDstCutoff, 0.5f));
        rig.render (16, 16);
        EXPECT_FLOAT_EQ (rig.engine->liveAmount[0], 0.5f);

        rig.engine->cableLockOn[0] = true;
        rig.engine->cableLockAmount[0] = -0.5f;
        rig.render (16, 16);
        // One sub-block keeps exp(-16 / 144) = 0.895 of the distance. From 0.5 to -0.5 the
        // distance is 1, so the amount lands at about 0.395.
        const float a = std::exp (-16.0f / (0.003f * 48000.0f));
        EXPECT_NEAR (rig.engine->liveAmount[0], 0.5f - (1.0f - a), 1.0e-6f);
    }

    TEST (LineVoice, aPitchCordMovesTheNoteBySemitones)
    {
        // VELOCITY (100 / 127) x amount x 12 = +7 semitones.
        VoiceRig rig;
        // The amount comes to about 0.741, and 0.787 * 0.741 * 12 = 7. It relies on noteOn's
        // velocity of 100; changing that means changing this formula too.
        rig.engine->publishCords (oneCord (0, kSrcVelocity, 0, kDstPitch, 7.0f / (12.0f * 100.0f / 127.0f)));
        rig.set (kBocOn, 0.0f);
        rig.plainHeldNote (57);
        const auto out = rig.render ((int) (0.4 * VoiceRig::rate));
        const double expected = pitchToHz (64.0f);
        EXPECT_NEAR (test::fundamentalFrequency (window (out.left, 0.05, 0.35), VoiceRig::rate, expected / 2.2, expected * 2.5),
                     expected, 0.004 * expected);
    }

    TEST (LineVoice, aStrikeCordPingsTheGateOnceAndLeavesTheEnvelopeAlone)
    {
        VoiceRig rig (64);
        rig.engine->publishCords (oneCord (0, kSrcGate, 1, kDstStrike, 0.25f));
        rig.noteOn (57); // line 0's gate opens and stays open
        rig.render (64, 64);
        auto& target = rig.line (1);
        // An open gate times the cord amount, 1 * 0.25, sets the height of the ping.
        EXPECT_FLOAT_EQ (target.gatePeak, 0.25f);
        EXPECT_EQ (target.envStage, 0);

        // Held at 0.25 the latch stays set: the gate only falls from its one ping.
        float last = target.gateEnv;
        // The rise has to be over within the first 64 samples, since from here on any increase
        // counts as a second strike.
        for (int block = 0; block < 30; ++block)
        {
            rig.render (64, 64);
            ASSERT_LE (target.gateEnv, last) << "block " << block;
            last = target.gateEnv;
        }
        // A strike needs a rising edge. The latch remembers that the input is still up, and so
        // prevents a ping on every sample.
        EXPECT_TRUE (target.strikeLatch);
    }

    TEST (LineVoice, esperaOneRunsOneCycleFromEachStrikeAndHolds)
    {
        VoiceRig rig (64);
        rig.set (kEspMode, 2.0f);  // ONE
        rig.set (kEspWave, 2.0f);  // SAW
        rig.set (kEspRate, 40.0f); // 1200 samples per cycle
        rig.set (kEspDepth, 0.5f);
        rig.noteOn (57);
        rig.render (2048, 64);
        EXPECT_FALSE (rig.line().lfoRunning);
        // The cycle is over after 1200 of the 2048 samples. The phase then rests at 0.9999, where
        // a saw of 2 * phase - 1 at DEPTH 0.5 gives 0.4999.
        EXPECT_NEAR (rig.line().sources[kSrcEsperaLfo], (2.0f * 0.9999f - 1.0f) * 0.5f, 1.0e-5f);

        rig.noteOn (57);
        rig.render (320, 64); // the strike restarts at LFO PHASE 0
        EXPECT_TRUE (rig.line().lfoRunning);
        // 320 of 1200 samples put the phase at 0.267, so the saw stands at about -0.233. The
        // tolerance covers about two samples' movement.
        EXPECT_NEAR (rig.line().sources[kSrcEsperaLfo], (2.0f * 320.0f / 1200.0f - 1.0f) * 0.5f, 2.0e-3f);
    }
}

namespace
{
    // The mode is changed while the envelope is sustaining, a stage that ends only with the gate.
    // If the new mode ignored the note-off, the note would hang.
    TEST (LineVoice, aSustainingEnvelopeReleasesAtTheNoteOffEvenAfterASwitchOutOfAdsr)
    {
        for (const float mode : { 1.0f, 0.0f, 2.0f }) // stays ADSR, switched to AD, to LOOP
        {
            VoiceRig rig (64);
            rig.set (kLlaMode, 1.0f);
            // A short decay brings the envelope to its sustain stage well within the 2048 samples.
            rig.set (kLlaDecay, 5.0f);
            rig.noteOn (57);
            rig.render (2048, 64);
            ASSERT_EQ (rig.line().envStage, 3);

            rig.set (kLlaMode, mode);
            rig.midi.addEvent (juce::MidiMessage::noteOff (1, 57), 0);
            rig.render (64, 64);
            EXPECT_EQ (rig.line().envStage, 4) << "mode " << mode;
            rig.render (24000, 64); // RELEASE 300 ms: about 18200 samples to idle
            EXPECT_EQ (rig.line().envStage, 0) << "mode " << mode;
            // Idle has to mean exactly zero, not a small remainder of the exponential.
            EXPECT_EQ (rig.line().envValue, 0.0f);
        }
    }
}

namespace
{
    // ---------------------------------------------------------------------------------------------
    // DIRECTORIO on the PITCH modulation.

    TEST (LineVoice, directorioQuantisesThePitchModulationAndNeverTheNoteItself)
    {
        // semitones is the modulation sent in, expected the one left after quantising. Both are
        // relative to note, which must itself stay as played.
        struct Case
        {
            const char* name;
            bool on;
            int scale;
            int root;
            int note;
            float semitones;
            float expected;
        };
        // The sum of note and modulation is what moves to the scale. In C major 60 + 1.6 = 61.6
        // lies nearer to 62 than to 60, giving +2; in D major 60 + 1.2 = 61.2 goes to 61, giving
        // +1.
        const Case cases[] = {
            { "MAJOR: +0.5 on C stays on C", true, 1, 0, 60, 0.5f, 0.0f },
            { "MAJOR: +1.6 on C goes to D", true, 1, 0, 60, 1.6f, 2.0f },
            { "D MAJOR: +1.2 on C goes to C sharp", true, 1, 2, 60, 1.2f, 1.0f },
            { "CHROMATIC: +1.6 to the nearest semitone", true, 0, 0, 60, 1.6f, 2.0f },
            { "CHROMATIC: +1.4 to the nearest semitone", true, 0, 0, 60, 1.4f, 1.0f },
            { "MAJOR: an unmodulated C sharp is left alone", true, 1, 0, 61, 0.0f, 0.0f },
            { "off: the modulation as it comes", false, 1, 0, 60, 1.6f, 1.6f },
        };
        for (const auto& c : cases)
        {
            VoiceRig rig;
            // These controls belong to the whole engine, so they are written without a line
            // offset.
            rig.controls[kDirOn] = c.on ? 1.0f : 0.0f;
            rig.controls[kDirScale] = (float) c.scale;
            rig.controls[kDirRoot] = (float) c.root;
            rig.controls[kDirFollow] = 0.0f;
            // A case without modulation gets no cord at all, which shows that a note outside the
            // scale is not pulled into it.
            if (c.semitones != 0.0f)
            {
                // VELOCITY (100 / 127) x amount x 12 semitones.
                const float amount = c.semitones / (12.0f * 100.0f / 127.0f);
                rig.engine->publishCords (oneCord (0, kSrcVelocity, 0, kDstPitch, amount));
            }
            rig.noteOn (c.note);
            rig.render ((int) (0.1 * VoiceRig::rate));

            EXPECT_NEAR (rig.line().pitchMod, c.expected, 1.0e-3f) << c.name;
            EXPECT_EQ (rig.line().pitch, (float) c.note) << c.name;
        }
    }

    // ---------------------------------------------------------------------------------------------
    // COLGAR.

    TEST (LineVoice, colgarShapesItsInputByModeLevelAndTone)
    {
        // No note and no strike: the gate's own amplitude is 0, so the level is OPEN alone, while
        // TIMBRE keeps playing into COLGAR.
        struct Case
        {
            const char* name;
            int mode;
            float open, tone, gateLevel;
        };
        const Case cases[] = {
            { "LPG", 0, 0.5f, 0.3f, 0.8f },
            { "LPG fully open", 0, 1.0f, 0.0f, 1.0f },
            { "VCA", 1, 0.4f, 0.5f, 0.7f },
            { "VCF", 2, 0.6f, 0.8f, 0.9f },
            { "VCF with its tone capped at 0.45 of the rate", 2, 1.0f, 1.0f, 1.0f },
        };
        for (const auto& c : cases)
        {
            VoiceRig rig (16);
            rig.set (kLlaOn, 0.0f);
            rig.set (kBocOn, 0.0f);
            rig.set (kColMode, (float) c.mode);
            rig.set (kColOpen, c.open);
            rig.set (kColTone, c.tone);
            rig.set (kColLevel, c.gateLevel);
            // Without drive the stage is linear apart from its filter, so the output can be
            // predicted from the input with a few multiplications.
            rig.set (kColDrive, 0.0f);
            // Runs for about 17 time constants of the 5 ms control glide, so the formulas below
            // can use the set values directly.
            rig.render (4096, 16);

            const auto& line = rig.line();
            const float rate = (float) VoiceRig::rate;
            // OPEN scales the whole exponent. With OPEN 0.5 and TONE 0.3 it is 0.5 * 5.95 = 2.975,
            // about 315 Hz; with both at 1 it would be near 58 kHz, so the cap of 21600 Hz
            // applies.
            const float toneHz = std::min (40.0f * std::exp2 (c.open * (c.tone * 6.5f + 4.0f)), 0.45f * rate);
            const float b = 1.0f - std::exp (-kTwoPiF * toneHz / rate);
            for (int n = 0; n < 8; ++n)
            {
                // The filter states must be read before the render, since the next sample is
                // computed from them.
                const float lowA = line.gateLowA, lowB = line.gateLowB;
                rig.render (1, 1);
                const float x = line.sources[kSrcBocinaOut];
                const float y = line.sources[kSrcColgarOut];
                ASSERT_GT (std::abs (x), 0.0f) << c.name;
                if (c.mode == 1)
                {
                    // In VCA mode the output does not pass through the filter and is a plain
                    // product of input, OPEN and LEVEL.
                    EXPECT_NEAR (y, x * c.open * c.gateLevel, 1.0e-6f) << c.name << ", sample " << n;
                    continue;
                }
                EXPECT_NEAR (line.gateLowA, lowA + (x - lowA) * b, 1.0e-6f) << c.name << ", sample " << n;
                // The second pole takes the first one's new value, not the one from the sample
                // before; with the old value the filter would lag by a sample.
                EXPECT_NEAR (line.gateLowB, lowB + (line.gateLowA - lowB) * b, 1.0e-6f) << c.name << ", sample " << n;
                // LPG also lowers the volume as it closes: OPEN 0.5 gives 0.5^1.4 = 0.379. VCF
                // leaves that to the filter.
                const float shape = c.mode == 0 ? std::pow (c.open, 1.4f) : 1.0f;
                EXPECT_NEAR (y, line.gateLowB * shape * c.gateLevel, 1.0e-6f) << c.name << ", sample " << n;
            }
        }
    }

    TEST (LineVoice, anLpgStrikeRisesOverItsResponseToTheCurvedVelocityThenFallsAtItsDecay)
    {
        struct Case
        {
            int midiVelocity;
            float response;
            float decayMs;
        };
        for (const auto& c : { Case { 64, 0.5f, 200.0f }, Case { 127, 0.0f, 50.0f }, Case { 20, 1.0f, 800.0f } })
        {
            VoiceRig rig (512);
            rig.set (kColMode, 0.0f);
            rig.set (kColResponse, c.response);
            rig.set (kColDecay, c.decayMs);
            rig.midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) c.midiVelocity), 0);

            const float rate = (float) VoiceRig::rate;
            // The factor is 1/127 written as a float. The checks below are exact, so the peak must
            // be rounded just as the engine rounds it.
            const float peakValue = strikeVelocity ((float) c.midiVelocity * 0.007874016f);
            // RESPONSE sets the rise between 0.8 and 8.8 ms: at 0 it is 38 samples, at 0.5 it is
            // 230 and at 1 it is 422.
            const int rise = std::max (1, (int) ((c.response * 0.008f + 0.0008f) * rate));
            // Stops one sample short of the peak, so the next single sample has to land on it.
            // Each of these lengths stays below the prepared 512.
            rig.render (rise - 1, rise - 1);
            EXPECT_LT (rig.line().gateEnv, peakValue) << c.midiVelocity;
            rig.render (1, 1);
            EXPECT_EQ (rig.line().gatePeak, peakValue) << c.midiVelocity;
            EXPECT_EQ (rig.line().gateEnv, peakValue) << "the rise ends on the peak, " << c.midiVelocity;

            for (int n = 0; n < 4; ++n)
            {
                const float before = rig.line().gateEnv;
                // The time constant is the decay time times 0.145, near 1 / ln(1000), so a plain
                // decay falls 60 dB in that time: 50 ms gives 348 samples. RESPONSE stretches it
                // as the level drops, hence the level before the sample goes into the formula.
                const float t = c.decayMs * 0.001f * rate * 0.145f * (1.0f + 3.0f * c.response * (1.0f - before));
                rig.render (1, 1);
                EXPECT_NEAR (rig.line().gateEnv, before * std::exp (-1.0f / t), 1.0e-6f) << c.midiVelocity << ", sample " << n;
            }
        }
    }

    TEST (LineVoice, colgarOffLeavesTheNoteGateSmoothedAndTheSwitchFadesIn3Ms)
    {
        VoiceRig rig (512);
        rig.set (kColOn, 0.0f);
        rig.set (kLlaOn, 0.0f);
        rig.set (kBocOn, 0.0f);
        rig.noteOn (57);
        int rendered = 0;
        // Running totals, so the renders are 1, 9 and 90 samples long.
        for (const int total : { 1, 10, 100 })
        {
            rig.render (total - rendered, total - rendered);
            rendered = total;
            // The follower closes 1 % of the remaining distance per sample: 0.01 after one sample,
            // 0.096 after 10 and 0.634 after 100.
            const float follow = 1.0f - std::pow (0.99f, (float) total);
            EXPECT_NEAR (rig.line().gateFollow, follow, 1.0e-5f) << total << " samples";
            EXPECT_NEAR (rig.line().sources[kSrcColgarOut], rig.line().sources[kSrcBocinaOut] * rig.line().gateFollow, 1.0e-6f);
        }

        // Switched on, COLGAR fades in with a 3 ms one-pole and lands exactly on fully on.
        rig.set (kColOn, 1.0f);
        rig.render (1, 1);
        EXPECT_NEAR (rig.line().colgarMix, 1.0f - std::exp (-1.0f / (0.003f * 48000.0f)), 1.0e-6f);
        // After 981 samples in all about 0.0011 of the fade is left; 30 more bring it below
        // 0.0009. Landing exactly on 1 between the two shows that the fade snaps when the
        // remainder is small enough, instead of creeping on.
        rig.render (980, 490);
        EXPECT_LT (rig.line().colgarMix, 1.0f);
        rig.render (30, 30);
        EXPECT_EQ (rig.line().colgarMix, 1.0f);
    }

    // ---------------------------------------------------------------------------------------------
    // ESPERA's modes.

    TEST (LineVoice, esperaRestartsAtItsPhaseOnAStrikeInTrigAndOneAndOnAResetInEveryMode)
    {
        struct Case
        {
            const char* name;
            int mode;
            bool resetCord;
            // The reset by cord counts 99 samples where a strike counts 100, because a cord reads
            // the gate source of the previous sample.
            double phaseAfter;
        };
        // 10 Hz: 4800 samples per cycle. 1000 samples run before the note, 100 after it.
        const Case cases[] = {
            { "FREE runs on", 0, false, 1100.0 / 4800.0 },
            { "TRIG restarts", 1, false, 0.25 + 100.0 / 4800.0 },
            { "ONE restarts", 2, false, 0.25 + 100.0 / 4800.0 },
            { "FREE restarts on the RESET cord's rising edge", 0, true, 0.25 + 99.0 / 4800.0 },
        };
        for (const auto& c : cases)
        {
            VoiceRig rig (1000);
            rig.set (kEspMode, (float) c.mode);
            rig.set (kEspSync, 0.0f);
            rig.set (kEspRate, 10.0f);
            rig.set (kEspPhase, 0.25f);
            rig.set (kEspFade, 10.0f); // 480 samples
            if (c.resetCord)
                rig.engine->publishCords (oneCord (0, kSrcGate, 0, kDstReset, 0.5f));
            rig.render (1000, 1000);
            // LFO PHASE is 0.25, but before any strike or reset the cycle runs from 0: 1000 / 4800
            // = 0.208.
            EXPECT_NEAR (rig.line().lfoPhase, 1000.0 / 4800.0, 1.0e-6) << c.name;

            rig.noteOn (57);
            rig.render (100, 100);
            EXPECT_NEAR (rig.line().lfoPhase, c.phaseAfter, 1.0e-6) << c.name;
            // The fade follows the note itself, so it stands at 100 samples in the RESET case too,
            // and restarts even in FREE.
            EXPECT_NEAR (rig.line().lfoFade, 100.0f / 480.0f, 1.0e-4f) << "every strike restarts the fade, " << c.name;

            // Past the end of the cycle TRIG wraps and runs on; ONE holds.
            rig.render (5000, 1000);
            // From phase 0.25 the cycle needs 3600 samples to end, so 5000 more pass the end in
            // every mode.
            if (c.mode == 2)
                EXPECT_EQ (rig.line().lfoPhase, 0.9999) << c.name;
            else
                EXPECT_TRUE (rig.line().lfoRunning && rig.line().lfoPhase < 1.0) << c.name;
        }
    }
}

namespace
{
    TEST (LineVoice, esperaRateFollowsSyncOrRateAndTheRateCordWhileDerivaKeepsToTheRate)
    {
        // Without a note the VELOCITY source stands at 0.8, so a RATE cord of amount 0.3125 adds
        // one octave: 2^(4 x 0.3125 x 0.8) = 2. The cord reads the line's own source of the
        // previous sample, so the first sample still runs at the plain rate.
        struct Case
        {
            const char* name;
            int sync;
            bool rateCord;
            double lfoHz;
            double derivaHz;
        };
        // 120 BPM is 2 beats per second; divided by the beats one cycle lasts, this gives cycles
        // per second.
        const double quarterSync = 120.0 / 60.0 / getLfoSyncBeats (3);
        const Case cases[] = {
            { "free at LFO RATE", 0, false, 10.0, 10.0 },
            { "free, one octave up by the cord", 0, true, 20.0, 20.0 },
            { "synced to TEMPO", 3, false, quarterSync, 10.0 },
            { "synced, one octave up by the cord", 3, true, 2.0 * quarterSync, 20.0 },
            { "a sync index above 9 counts as 9", 14, false, 120.0 / 60.0 / getLfoSyncBeats (9), 10.0 },
        };
        for (const auto& c : cases)
        {
            VoiceRig rig (1000);
            rig.set (kEspSync, (float) c.sync);
            rig.set (kEspRate, 10.0f);
            rig.set (kEspMode, 0.0f);
            if (c.rateCord)
                rig.engine->publishCords (oneCord (0, kSrcVelocity, 0, kDstRate, 0.3125f));
            rig.render (1000, 1000);

            // The phase expected after 1000 samples, as a fraction of a cycle. With the cord the
            // first sample runs at half the final rate: for 20 Hz that is (999 * 20 + 10) / 48000
            // = 0.4165.
            const auto cycles = [&] (double hz)
            {
                const double first = c.rateCord ? hz / 2.0 : hz;
                const double p = (999.0 * hz + first) / VoiceRig::rate;
                return p - std::floor (p);
            };
            // Applying the cord one sample too early would shift the phase by 10 / 48000 = 0.0002,
            // twenty times the tolerance.
            EXPECT_NEAR (rig.line().lfoPhase, cycles (c.lfoHz), 1.0e-5) << c.name;
            EXPECT_NEAR (rig.line().derivaPhase, cycles (c.derivaHz), 1.0e-5) << c.name;
        }
    }
}

namespace
{
    TEST (LineVoice, aChoiceControlThatIsNotANumberPlaysAsItsFirstChoiceOrAsNone)
    {
        // A choice is its truncated value held inside its list; one that is not a number reads as
        // the first choice, except TIMBRE MODEL and LFO WAVE, where it plays as an index outside
        // the list: no sound and no wave.
        struct Case
        {
            int k;
            // A valid number, or an index past the list, that has to give the same render bit for
            // bit as the NaN.
            float sameAs;
        };
        const Case cases[] = {
            { kBocType, 0.0f },
            { kColMode, 0.0f },
            { kLlaMode, 0.0f },
            { kEspMode, 0.0f },
            { kEspSync, 0.0f },
            { kTimModel, 7.0f },
            { kEspWave, 6.0f },
        };
        for (const auto& c : cases)
        {
            const auto play = [&] (float value)
            {
                VoiceRig rig;
                rig.set (c.k, value);
                // This comes after the control under test is set, so it must repeat that value
                // when the control is LFO WAVE itself.
                rig.set (kEspWave, c.k == kEspWave ? value : 2.0f); // a SAW into the pan heard
                rig.set (kLinePan, -0.5f);
                // The cord makes ESPERA audible through the pan. Without it a wrong mode, sync or
                // wave would leave the audio unchanged and the comparison would prove nothing.
                rig.engine->publishCords ([]
                                          {
                    Cords cords;
                    cords.cords[0] = { 0, kSrcEsperaLfo, 0, kDstLinePan, 0.5f, false };
                    cords.count = 1;
                    return cords; }());
                rig.noteOn (57);
                return rig.render (4096);
            };
            const auto nan = play (std::numeric_limits<float>::quiet_NaN());
            const auto same = play (c.sameAs);
            // Equality alone cannot tell what went wrong; this check reports a NaN that reached
            // the output as such.
            EXPECT_TRUE (allFinite (nan.left) && allFinite (nan.right)) << "control " << c.k;
            EXPECT_EQ (nan.left, same.left) << "control " << c.k;
            EXPECT_EQ (nan.right, same.right) << "control " << c.k;
        }
    }
}
