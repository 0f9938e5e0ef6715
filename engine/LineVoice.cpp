#include "engine/Engine.h"

#include "engine/DspFilters.h"
#include "engine/VoiceDsp.h"
#include "model/ControlValues.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"

#include <algorithm>
#include <cmath>

// The line voice: control smoothing once per sub-block, strikes, and the per-sample render of
// each line (cords, envelope, LFO, pitch, TIMBRE, BOCINA, COLGAR, level, pan and routing).
namespace vorn::tembra
{
    namespace
    {
        // Entries of LineState::rampFrom: the controls interpolated per sample.
        constexpr int kRampLevel = 0, kRampPan = 1, kRampGateLevel = 2, kRampOpen = 3;

        // LLAMADA stages and modes, COLGAR modes, ESPERA modes.
        constexpr int kEnvIdle = 0, kEnvAttack = 1, kEnvDecay = 2, kEnvSustain = 3, kEnvRelease = 4;
        constexpr int kEnvAd = 0, kEnvAdsr = 1, kEnvLoop = 2;
        constexpr int kGateLpg = 0, kGateVca = 1, kGateVcf = 2;
        constexpr int kLfoTrig = 1, kLfoOne = 2;

        constexpr int kMaxLfoSync = 9;
        constexpr int kLastFilterType = static_cast<int> (FilterType::vowel);

        // TIMBRE MODEL and LFO WAVE as read by the voice: an index outside the list (a value that
        // is not a number among them) plays nothing, so it is kept one outside instead of clamped.
        int modelIndex (float value) noexcept { return choiceIndex (value, -1, kTimbreModelCount); }
        int waveIndex (float value) noexcept { return choiceIndex (value, -1, static_cast<int> (LfoWave::drift) + 1); }
        constexpr double kLfoHoldPhase = 0.9999;

        // Clamp that also maps a value that is not a number to the lower bound.
        float clampInto (float x, float lo, float hi) noexcept
        {
            if (! (x >= lo))
                return lo;
            return x > hi ? hi : x;
        }

        float clampUnit (float x) noexcept { return clampInto (x, 0.0f, 1.0f); }

        // 2^(clamp(x, -limit, limit)): the octave factor of a modulated time or rate.
        float octaves (float x, float limit) noexcept { return std::exp2 (std::clamp (x, -limit, limit)); }

        float octavesOfThree (float x) noexcept { return octaves (x, 3.0f); }

        // Soft drive: tanh(x (1 + amount)) normalised by sqrt(1 + amount).
        float drive (float x, float amount) noexcept
        {
            const float gain = amount + 1.0f;
            return std::tanh (x * gain) / std::sqrt (gain);
        }

        // A draw of the line's generator in [-1, 1).
        float draw (juce::Random& random) noexcept { return random.nextFloat() * 2.0f - 1.0f; }

        float interpolate (float from, float to, float fraction) noexcept { return from + (to - from) * fraction; }

        // The modulation a line's cords apply on one sample.
        struct Modulation
        {
            float sum[kNumDests] {};
            float trigMax[kNumDests] {};
        };
    }

    void Engine::prepareVoices()
    {
        // Both tables are built on first use; build them here rather than on the audio thread.
        getLineSpec (0);
        getScale (0);
        for (int k = 0; k < numLineControls; ++k)
            lineControlDiscrete[k] = getLineSpec (k).isDiscrete();

        for (auto& state : lineStates)
        {
            state.snap = true;
            state.timbre.prepare (sampleRate);
        }
    }

    void Engine::updateControls (const Controls& controls, int line)
    {
        auto& state = lineStates[(size_t) line];
        auto* current = state.current;
        const auto rate = static_cast<float> (sampleRate);

        // 1-2. The ramp starts from the last values; the targets are the controls or the locks.
        const auto takeRampFrom = [&]
        {
            state.rampFrom[kRampLevel] = current[kLineLevel];
            state.rampFrom[kRampPan] = current[kLinePan];
            state.rampFrom[kRampGateLevel] = current[kColLevel];
            state.rampFrom[kRampOpen] = current[kColOpen];
        };
        takeRampFrom();
        for (int k = 0; k < numLineControls; ++k)
            state.controlTarget[k] = state.locked[k] ? state.lockValue[k] : controls[(size_t) (line * numLineControls + k)];

        // 3. A 5 ms one-pole stepped every 16 samples, or the slide's steps; switches and choices
        // take their targets at once.
        const bool snapping = state.snap;
        if (snapping)
        {
            std::copy (std::begin (state.controlTarget), std::end (state.controlTarget), current);
        }
        else
        {
            const float smoothing = dsp::smoothingCoefficientF (0.005f, rate, 16.0f);
            for (int k = 0; k < numLineControls; ++k)
            {
                if (lineControlDiscrete[k])
                    current[k] = state.controlTarget[k];
                else if (state.slideBlocks > 0)
                    current[k] += state.slideStep[k];
                else
                    current[k] += (state.controlTarget[k] - current[k]) * smoothing;
            }
        }

        // 4. A slide lands exactly on its targets.
        if (state.slideBlocks > 0 && --state.slideBlocks == 0)
            std::copy (std::begin (state.controlTarget), std::end (state.controlTarget), current);

        // 5.
        if (snapping)
            takeRampFrom();
        state.snap = false;

        // 6. The live amounts of the cords into this line glide to their goals.
        const bool cruceOn = isOn (controls[kCruOn]);
        const float lockedGlide = dsp::smoothingCoefficientF (0.003f, rate, 16.0f);
        const double crucePeriod = getCruceEveryBeats (choiceIndex (controls[kCruEvery], (int) kCruceEveryBeats.size() - 1)) * 60.0
                                   / std::max (lastBpm, 20.0);
        for (int j = 0; j < cordsToCount[line]; ++j)
        {
            const int i = cordsTo[line][j];
            if (i < 0 || i >= liveCords.count)
                continue;
            const auto& cord = liveCords.cords[i];

            float goal = cord.amount;
            float glide = lockedGlide;
            if (cableLockOn[i])
            {
                goal = cableLockAmount[i];
            }
            else if (cruceOn && ! cord.anchored)
            {
                goal = cordTarget[i];
                const double glideSeconds = std::max (0.003, controls[kCruGlide] * crucePeriod * 0.5);
                glide = dsp::smoothingCoefficientF (glideSeconds, sampleRate, 16.0);
            }
            liveAmount[i] += glide * (goal - liveAmount[i]);
        }

        // 7. GOLPE's resonators follow the pitch, COLOR and SHAPE, when GOLPE is heard.
        const int model = modelIndex (current[kTimModel]);
        const bool golpeHeard = model == static_cast<int> (TimbreModel::golpe)
                                || (model == static_cast<int> (TimbreModel::cuerda) && current[kTimMorph] > 0.001f);
        if (golpeHeard)
        {
            const float f0 = pitchToHz (state.pitch + current[kTimTune] + 0.5f * current[kTimFine] + state.pitchMod);
            state.timbre.updateModes (f0, current[kTimColor], current[kTimShape], rate);
        }
    }

    void Engine::strike (int line, float velocity)
    {
        auto& state = lineStates[(size_t) line];
        const auto* current = state.current;
        const auto rate = static_cast<float> (sampleRate);

        // 1. The velocity curve.
        const float v = strikeVelocity (velocity);

        // 2. The attack rises from wherever the envelope stands.
        state.envStage = kEnvAttack;

        // 3. COLGAR's ping: a rise of 0.8 to 8.8 ms to the peak.
        state.gatePeak = std::max (v, state.gateEnv);
        state.responseLeft = std::max (1, static_cast<int> ((current[kColResponse] * 0.008f + 0.0008f) * rate));

        // 4. String burst and resonator kick.
        state.timbre.excite (v, state.pitch + current[kTimTune], current[kTimShape], state.random, rate);

        // 5-6. ESPERA restarts in TRIG and ONE; the fade-in restarts in every mode.
        const int lfoMode = choiceIndex (current[kEspMode], kLfoOne);
        if (lfoMode == kLfoTrig || lfoMode == kLfoOne)
        {
            state.lfoPhase = current[kEspPhase];
            state.lfoRunning = true;
        }
        if (current[kEspFade] > 1.0f)
            state.lfoFade = 0.0f;

        // 7.
        state.strikeFlash = 1.0f;
    }

    void Engine::renderLine (int line, double bpm, float& mainL, float& mainR, float& echoL, float& echoR,
                             float& spaceL, float& spaceR, const vorn::multiout::Targets* targets, int sampleIndex)
    {
        auto& state = lineStates[(size_t) line];
        const auto* current = state.current;
        const auto rate = static_cast<float> (sampleRate);

        // 1. Cord sums and trigger maxima; lines before this one have rendered this sample.
        Modulation mod;
        for (int j = 0; j < cordsToCount[line]; ++j)
        {
            const int i = cordsTo[line][j];
            if (i < 0 || i >= liveCords.count)
                continue;
            const auto& cord = liveCords.cords[i];
            const int d = liveDest[i];
            const int s = cord.fromSource;
            if (d < 0 || d >= kNumDests || s < 0 || s >= kNumSources)
                continue;
            const float source = isGlobalSource (s) ? globalSources[s - kSrcEscuchaEnvelope]
                                                    : lineStates[(size_t) std::clamp (cord.fromLine, 0, numLines - 1)].sources[s];
            const float value = liveAmount[i] * source;
            if (isTriggerDest (d))
                mod.trigMax[d] = std::max (mod.trigMax[d], value);
            else
                mod.sum[d] += value;
        }
        const auto& sum = mod.sum;
        const bool strikeEdge = updateTriggerLatch (state.strikeLatch, mod.trigMax[kDstStrike]);
        const bool gateEdge = updateTriggerLatch (state.gateLatch, mod.trigMax[kDstGate]);
        const bool resetEdge = updateTriggerLatch (state.resetLatch, mod.trigMax[kDstReset]);

        // 2. Retrig repeats.
        if (state.retrigLeft > 0)
        {
            if (state.retrigCountdown-- <= 1)
            {
                state.retrigVelocity = std::clamp (state.retrigVelocity + state.retrigVelocityStep, 0.02f, 1.0f);
                strike (line, state.retrigVelocity);
                state.retrigCountdown = state.retrigInterval;
                --state.retrigLeft;
            }
        }

        // 3. A step's gate runs out unless a held note has taken it over.
        if (state.gateSamples > 0 && --state.gateSamples == 0 && state.heldNote < 0)
            state.gate = false;

        // 4. Glide.
        if (state.pitchSamples > 0)
        {
            state.pitch += state.pitchStep;
            if (--state.pitchSamples == 0)
                state.pitch = state.pitchTarget;
        }

        // 5. The envelope's gate; a GATE trigger restarts the attack.
        const bool envGate = state.gate || state.gateLatch;
        if (gateEdge)
            state.envStage = kEnvAttack;

        // 6. A STRIKE trigger pings COLGAR only.
        if (strikeEdge)
        {
            state.gatePeak = std::max (clampUnit (mod.trigMax[kDstStrike]), state.gateEnv);
            state.responseLeft = std::max (1, static_cast<int> (0.001f * rate));
        }

        // 7. LLAMADA.
        const int envMode = choiceIndex (current[kLlaMode], kEnvLoop);
        const float samplesPerMs = 0.001f * rate;
        auto& remembered = state.remembered;
        const auto fallIn = [&remembered] (float samples)
        {
            return remembered.envFall ([] (float n)
                                       { return n <= 1.0f ? std::exp (-6.9f) : std::exp (-6.9f / n); },
                                       samples);
        };
        switch (state.envStage)
        {
            case kEnvAttack:
            {
                const float attack = current[kLlaAttack] * samplesPerMs;
                state.envValue = attack <= 1.0f ? 1.0f : state.envValue + 1.0f / attack;
                if (state.envValue >= 1.0f)
                {
                    state.envValue = 1.0f;
                    state.envStage = kEnvDecay;
                }
                break;
            }
            case kEnvDecay:
            {
                const float goal = envMode == kEnvAdsr ? current[kLlaSustain] : 0.0f;
                const float decay = current[kLlaDecay] * samplesPerMs * remembered.envDecayOctaves (octavesOfThree, 3.0f * sum[kDstEnvDecay])
                                    * (envMode == kEnvAd ? state.envScale : 1.0f);
                state.envValue = goal + (state.envValue - goal) * fallIn (decay);
                if (envMode == kEnvAdsr)
                {
                    if (state.envValue - goal < 0.001f)
                        state.envStage = kEnvSustain;
                }
                else if (state.envValue < 0.0005f)
                {
                    state.envStage = envMode == kEnvLoop && envGate ? kEnvAttack : kEnvIdle;
                }
                break;
            }
            case kEnvSustain:
                state.envValue = current[kLlaSustain];
                break;
            case kEnvRelease:
                state.envValue *= fallIn (current[kLlaRelease] * samplesPerMs);
                if (state.envValue < 0.0001f)
                {
                    state.envValue = 0.0f;
                    state.envStage = kEnvIdle;
                }
                break;
            default:
                state.envValue = 0.0f;
                break;
        }
        // A closed gate releases ADSR from attack, decay or sustain; a sustain reached in ADSR
        // also releases after a switch to AD or LOOP, so it can never hang.
        if (! envGate && ((envMode == kEnvAdsr && state.envStage >= kEnvAttack && state.envStage <= kEnvSustain) || state.envStage == kEnvSustain))
            state.envStage = kEnvRelease;

        const float envVelocity = current[kLlaVelocity];
        const auto curved = [&remembered, &current] (float value)
        {
            const float power = remembered.envCurve ([] (float curve)
                                                     { return std::exp2 (3.0f * (0.5f - curve)); },
                                                     current[kLlaCurve]);
            // A closed envelope stays at 0 for every curve (the power is always positive), and
            // the middle curve (power 1) is the envelope itself.
            if (power == 1.0f)
                return value;
            return value == 0.0f && power > 0.0f ? 0.0f : std::pow (value, power);
        };
        const float env = isOn (current[kLlaOn])
                              ? (envVelocity * state.velocity + 1.0f - envVelocity) * curved (std::max (state.envValue, 0.0f))
                              : 0.0f;

        // 8. ESPERA.
        const float rateFactor = remembered.rateOctaves ([] (float s)
                                                         { return std::exp2 (4.0f * std::clamp (s, -2.0f, 2.0f)); },
                                                         sum[kDstRate]);
        const int sync = choiceIndex (current[kEspSync], kMaxLfoSync);
        const double lfoRate = (sync > 0 ? std::max (bpm, 0.0) / 60.0 / getLfoSyncBeats (sync) : current[kEspRate]) * rateFactor;
        if (resetEdge)
        {
            state.lfoPhase = current[kEspPhase];
            state.lfoRunning = true;
        }
        if (state.lfoRunning)
        {
            state.lfoPhase += lfoRate / sampleRate;
            if (state.lfoPhase >= 1.0)
            {
                if (choiceIndex (current[kEspMode], kLfoOne) == kLfoOne)
                {
                    state.lfoPhase = kLfoHoldPhase;
                    state.lfoRunning = false;
                }
                else
                {
                    state.lfoPhase -= std::floor (state.lfoPhase);
                    state.lfoFrom = state.lfoTo;
                    state.lfoTo = draw (state.random);
                    state.lfoHold = draw (state.random);
                }
            }
        }
        if (state.lfoFade < 1.0f)
        {
            const float fadeSamples = current[kEspFade] * samplesPerMs;
            state.lfoFade = std::min (1.0f, state.lfoFade + (fadeSamples <= 1.0f ? 1.0f : 1.0f / fadeSamples));
        }
        const float wave = lfoWaveValue (waveIndex (current[kEspWave]), static_cast<float> (state.lfoPhase),
                                         current[kEspSkew], state.lfoHold, state.lfoFrom, state.lfoTo);
        const float lfo = isOn (current[kEspOn]) ? wave * current[kEspDepth] * state.lfoFade : 0.0f;

        // 9. Pitch: the modulation, quantised by DIRECTORIO, smoothed by three one-poles at 200 Hz.
        float pitchMod = std::clamp (12.0f * sum[kDstPitch], -48.0f, 48.0f);
        if (dirOn && std::abs (pitchMod) > 0.0001f)
        {
            const auto& degrees = getScale (dirScale);
            pitchMod = quantiseToScale (state.pitch + pitchMod, degrees, dirRoot) - state.pitch;
        }
        const float pitchSmoothing = remembered.pitchSmoothing ([] (float r)
                                                                { return dsp::onePoleCoefficientF (200.0f, r); },
                                                                rate);
        state.pitchModA += (pitchMod - state.pitchModA) * pitchSmoothing;
        state.pitchModB += (state.pitchModA - state.pitchModB) * pitchSmoothing;
        state.pitchMod += (state.pitchModB - state.pitchMod) * pitchSmoothing;
        const float frequency = clampInto (remembered.frequency (pitchToHz, state.pitch + current[kTimTune] + 0.5f * current[kTimFine] + state.pitchMod),
                                           8.0f, 0.45f * rate);

        // 10. TIMBRE.
        TimbreInputs in;
        in.frequency = frequency;
        in.increment = frequency / rate;
        in.color = clampUnit (current[kTimColor] + sum[kDstColor]);
        in.shape = clampUnit (current[kTimShape] + sum[kDstShape]);
        in.sampleRate = rate;
        const float morph = clampUnit (current[kTimMorph] + sum[kDstMorph]);
        const float y = state.timbre.render (modelIndex (current[kTimModel]), morph, in, state.random);

        // 11. DC blocker, SUB and TIMBRE LEVEL.
        const float z = state.timbre.blockDc (y, rate);
        const float sub = current[kTimSub];
        const float timbreOut = isOn (current[kTimOn])
                                    ? (sub == 0.0f ? z : z + std::sin (kTwoPiF * static_cast<float> (state.timbre.subPhase)) * sub * 0.8f) * current[kTimLevel]
                                    : 0.0f;
        float x = timbreOut + sum[kDstAudioIn];

        // 12. BOCINA.
        if (isOn (current[kBocOn]))
        {
            const float driveAmount = clampUnit (current[kBocDrive] + sum[kDstDrive]);
            if (driveAmount > 0.001f)
                x = drive (x, 6.0f * driveAmount);
            const float exponent = std::clamp (5.0f * sum[kDstCutoff] + 6.0f * current[kBocEnv] * env
                                                   + (state.pitch - 60.0f) * current[kBocKeytrack] / 12.0f,
                                               -10.0f, 10.0f);
            const float cutoff = current[kBocCutoff] * remembered.cutoffOctaves ([] (float e)
                                                                                 { return std::exp2 (e); },
                                                                                 exponent);
            const float resonance = clampUnit (current[kBocRes] + sum[kDstResonance]);
            const float vowel = clampUnit (current[kBocVowel] + sum[kDstVowel]);
            x = state.bocina.process (choiceIndex (current[kBocType], kLastFilterType), x, cutoff, resonance, vowel, rate) * current[kBocLevel];
        }
        const float bocinaOut = x;

        // 13. COLGAR.
        const float colgarGoal = isOn (current[kColOn]) ? 1.0f : 0.0f;
        if (state.colgarMix < 0.0f)
        {
            state.colgarMix = colgarGoal;
        }
        else if (state.colgarMix != colgarGoal)
        {
            state.colgarMix += (colgarGoal - state.colgarMix) * dsp::smoothingCoefficientF (0.003f, rate);
            if (std::abs (colgarGoal - state.colgarMix) < 0.001f)
                state.colgarMix = colgarGoal;
        }

        const int gateMode = choiceIndex (current[kColMode], kGateVcf);
        if (gateMode == kGateLpg)
        {
            if (state.responseLeft > 0)
            {
                state.gateEnv += (state.gatePeak - state.gateEnv) / static_cast<float> (state.responseLeft);
                if (--state.responseLeft == 0)
                    state.gateEnv = state.gatePeak;
            }
            else
            {
                const float response = current[kColResponse];
                const float fall = current[kColDecay] * samplesPerMs * 0.145f * (1.0f + 3.0f * response * (1.0f - state.gateEnv))
                                   * remembered.gateDecayOctaves (octavesOfThree, 3.0f * sum[kDstGateDecay]) * state.envScale;
                state.gateEnv *= remembered.gateFall ([] (float n)
                                                      { return n <= 1.0f ? std::exp (-1.0f) : std::exp (-1.0f / n); },
                                                      fall);
            }
        }

        const float noteGate = state.gate ? 1.0f : 0.0f;
        bool followed = false;
        float colgarOut = 0.0f;
        if (state.colgarMix > 0.0f)
        {
            float amplitude = 0.0f;
            if (gateMode == kGateLpg)
            {
                const float gateVelocity = current[kColVelocity];
                amplitude = state.gateEnv * (gateVelocity * state.gatePeak + 1.0f - gateVelocity);
            }
            else
            {
                state.gateFollow += (noteGate - state.gateFollow) * 0.01f;
                followed = true;
                amplitude = isOn (current[kLlaOn]) ? env : state.gateFollow;
            }

            const float open = interpolate (state.rampFrom[kRampOpen], current[kColOpen], rampFraction);
            const float level = clampUnit (open + amplitude + sum[kDstLevel]);
            const float gateDrive = current[kColDrive];
            const float driven = gateDrive > 0.001f ? drive (x, 5.0f * gateDrive) : x;

            if (gateMode == kGateVca)
            {
                colgarOut = driven * level;
            }
            else
            {
                const float b = remembered.toneLow ([] (float l, float tone, float r)
                                                    {
                    const float toneHz = std::min (40.0f * std::exp2 (l * (tone * 6.5f + 4.0f)), 0.45f * r);
                    return dsp::onePoleCoefficientF (toneHz, r); },
                                                    level, current[kColTone], rate);
                state.gateLowA += (driven - state.gateLowA) * b;
                state.gateLowB += (state.gateLowA - state.gateLowB) * b;
                colgarOut = gateMode == kGateLpg ? state.gateLowB * remembered.gatePower ([] (float l)
                                                                                          { return std::pow (l, 1.4f); },
                                                                                          level)
                                                 : state.gateLowB;
            }
            colgarOut *= interpolate (state.rampFrom[kRampGateLevel], current[kColLevel], rampFraction);
        }
        if (state.colgarMix < 1.0f)
        {
            if (! followed)
                state.gateFollow += (noteGate - state.gateFollow) * 0.01f;
            const float bypass = x * (isOn (current[kLlaOn]) ? env : state.gateFollow);
            colgarOut = state.colgarMix > 0.0f ? bypass + (colgarOut - bypass) * state.colgarMix : bypass;
        }

        // 14. The line's cord sources, and DERIVA.
        state.derivaPhase += std::max (0.01, current[kEspRate] * static_cast<double> (rateFactor)) / sampleRate;
        if (state.derivaPhase >= 1.0)
        {
            state.derivaPhase -= 1.0;
            state.derivaFrom = state.derivaTo;
            state.derivaTo = draw (state.random);
        }
        const float deriva = interpolate (state.derivaFrom, state.derivaTo,
                                          0.5f - 0.5f * std::cos (kPiF * static_cast<float> (state.derivaPhase)));

        auto* sources = state.sources;
        sources[kSrcTimbreOut] = timbreOut;
        sources[kSrcBocinaOut] = bocinaOut;
        sources[kSrcColgarOut] = colgarOut;
        sources[kSrcLlamadaEnv] = env;
        sources[kSrcEsperaLfo] = lfo;
        sources[kSrcGate] = noteGate;
        sources[kSrcVelocity] = state.velocity;
        sources[kSrcNote] = std::clamp ((state.pitch - 60.0f) / 12.0f, -4.0f, 4.0f);
        sources[kSrcAzar] = state.strikeRandom;
        sources[kSrcDeriva] = deriva;

        // 16. Guard: a sample that is not finite clears what rings and plays silence; the voice
        // then recovers from cleared states. Run before the peaks so no peak holds it.
        float output = colgarOut;
        if (! std::isfinite (output))
        {
            state.timbre.clearRinging();
            state.bocina.reset();
            state.gateLowA = 0.0f;
            state.gateLowB = 0.0f;
            std::fill (std::begin (state.sources), std::end (state.sources), 0.0f);
            output = 0.0f;
        }

        // 15. Peaks for the View.
        for (int s = 0; s < numSources; ++s)
            state.sourcePeak[s] = std::max (state.sourcePeak[s], std::abs (sources[s]));

        // 17-18. Line gain and equal-power pan.
        const float levelNow = interpolate (state.rampFrom[kRampLevel], current[kLineLevel], rampFraction);
        const float gain = isOn (current[kLineOn])
                               ? levelNow * levelNow * 1.4f * std::max (0.0f, 1.0f + sum[kDstLineLevel]) * output
                               : 0.0f;
        const auto pan = remembered.pan (equalPowerPan, interpolate (state.rampFrom[kRampPan], current[kLinePan], rampFraction) + sum[kDstLinePan]);
        const float left = gain * pan.left;
        const float right = gain * pan.right;
        const float echoAmount = std::clamp (current[kLineSendA] + sum[kDstEchoSend], 0.0f, 1.0f);
        const float spaceAmount = std::clamp (current[kLineSendB] + sum[kDstSpaceSend], 0.0f, 1.0f);

        // Whatever leaves the line must be finite: a gain, pan or send that is not silences the
        // line for this sample, so it never reaches the main sums, the sends or its own bus.
        if (! (std::isfinite (left) && std::isfinite (right) && std::isfinite (echoAmount) && std::isfinite (spaceAmount)))
            return;

        // 19. Its own output bus, or the main sums and the sends.
        float* ownLeft = targets != nullptr ? targets->left[line] : nullptr;
        if (ownLeft != nullptr)
        {
            if (float* ownRight = targets->right[line])
            {
                ownLeft[sampleIndex] += left;
                ownRight[sampleIndex] += right;
            }
            else
            {
                ownLeft[sampleIndex] += (left + right) * 0.5f;
            }
        }
        else
        {
            mainL += left;
            mainR += right;
            echoL += left * echoAmount;
            echoR += right * echoAmount;
            spaceL += left * spaceAmount;
            spaceR += right * spaceAmount;
        }

        // 20.
        state.levelPeak = std::max (state.levelPeak, std::abs (gain));
    }
}
