#include "engine/Engine.h"

#include "engine/DspFilters.h"
#include "engine/Lanes.h"
#include "engine/LineStages.h"
#include "model/ControlValues.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// The line voice: control smoothing once per sub-block, strikes, and the per-sample render of
// each line (cords, envelope, LFO, pitch, TIMBRE, BOCINA, COLGAR, level, pan and routing).
namespace vorn::tembra
{
    using namespace voice;

    namespace
    {
        // Steps 2-3 of the control pass, for the fast engine, four controls at a time: the
        // targets (the controls or the locks), then each control one step of the smoothing or of
        // the slide towards its target, or at once on it for switches and choices. Gives whether
        // any control changed. Lane by lane the same arithmetic as the pass one control at a time.
        bool smoothControlsOnLanes (Engine::LineState& state, const float* lineControls, const bool* discrete,
                                    const std::int32_t* discreteMask, float smoothing) noexcept
        {
            using namespace lanes;
            constexpr int n = Engine::numLineControls;
            const bool sliding = state.slideBlocks > 0;
            Ints4 same = Ints4 {} - 1;
            int k = 0;
            for (; k + 4 <= n; k += 4)
            {
                const Floats4 target = select (flagMask4 (state.locked + k), load (state.lockValue + k), load (lineControls + k));
                store (state.controlTarget + k, target);
                const Floats4 before = load (state.current + k);
                const Floats4 step = sliding ? before + load (state.slideStep + k) : before + (target - before) * smoothing;
                const Floats4 after = select (load (discreteMask + k), target, step);
                same &= bits (after) == bits (before);
                store (state.current + k, after);
            }
            bool moved = ! (same[0] & same[1] & same[2] & same[3]);
            for (; k < n; ++k)
            {
                const float target = state.locked[k] ? state.lockValue[k] : lineControls[k];
                state.controlTarget[k] = target;
                const float before = state.current[k];
                const float after = discrete[k] ? target : (sliding ? before + state.slideStep[k] : before + (target - before) * smoothing);
                moved = moved || std::bit_cast<std::uint32_t> (after) != std::bit_cast<std::uint32_t> (before);
                state.current[k] = after;
            }
            return moved;
        }
    }

    void Engine::prepareVoices()
    {
        // Both tables are built on first use; build them here rather than on the audio thread.
        getLineSpec (0);
        getScale (0);
        for (int k = 0; k < numLineControls; ++k)
        {
            lineControlDiscrete[k] = getLineSpec (k).isDiscrete();
            lineControlDiscreteMask[k] = lineControlDiscrete[k] ? -1 : 0;
        }
        controlSmoothing = dsp::smoothingCoefficientF (0.005f, static_cast<float> (sampleRate), 16.0f);

        for (auto& state : lineStates)
        {
            state.snap = true;
            state.asleep = false;
            state.resting = false;
            state.timbre.prepare (sampleRate);
        }
    }

    void Engine::updateControls (const Controls& controls, int line)
    {
        auto& state = lineStates[(size_t) line];
        auto* current = state.current;
        const auto rate = static_cast<float> (sampleRate);
        state.exactFormulas = exactFormulas;

        // A resting line whose controls have settled on targets that hold has nothing to do: it
        // is brought forward when the block ends or something wakes it. Otherwise it comes
        // forward to this sub-block with the values of the last one.
        // The controls and cords hold for the whole block and a step that locks without a trig
        // clears restHeld, so the check is made once a block.
        if (state.resting && state.restHeld && ! (state.restReplays && lineSequenced[line]))
            return;
        const float* lineControls = controls.data() + line * numLineControls;
        if (state.resting && state.settled && ! stayAwake && cordsToCount[line] == 0 && ! cordsFrom[line]
            && ! (state.restReplays && lineSequenced[line])
            && std::memchr (state.locked, 1, sizeof (state.locked)) == nullptr
            && std::memcmp (lineControls, state.controlTarget, sizeof (state.controlTarget)) == 0)
        {
            state.restHeld = true;
            return;
        }
        // A line replayed on waking replays with the controls it rested on, so it wakes before
        // they move.
        if (state.resting && state.restReplays)
        {
            wakeLine (line, subBlockStart);
        }
        else if (state.resting)
        {
            restForward (state, subBlockStart - state.restFrom, blockTempo, sampleRate);
            state.restFrom = subBlockStart;
        }

        // 1-2. The ramp starts from the last values; the targets are the controls or the locks.
        const auto takeRampFrom = [&]
        {
            state.rampFrom[kRampLevel] = current[kLineLevel];
            state.rampFrom[kRampPan] = current[kLinePan];
            state.rampFrom[kRampGateLevel] = current[kColLevel];
            state.rampFrom[kRampOpen] = current[kColOpen];
        };
        takeRampFrom();
        const bool snapping = state.snap;
        bool moved = snapping || state.slideBlocks > 0;
        if (! exactFormulas && ! snapping)
        {
            moved = smoothControlsOnLanes (state, lineControls, lineControlDiscrete, lineControlDiscreteMask, controlSmoothing) || moved;
        }
        else
        {
            for (int k = 0; k < numLineControls; ++k)
                state.controlTarget[k] = state.locked[k] ? state.lockValue[k] : controls[(size_t) (line * numLineControls + k)];

            // 3. A 5 ms one-pole stepped every 16 samples, or the slide's steps; switches and
            // choices take their targets at once.
            if (snapping)
            {
                std::copy (std::begin (state.controlTarget), std::end (state.controlTarget), current);
            }
            else
            {
                const float smoothing = controlSmoothing;
                for (int k = 0; k < numLineControls; ++k)
                {
                    const float before = current[k];
                    if (lineControlDiscrete[k])
                        current[k] = state.controlTarget[k];
                    else if (state.slideBlocks > 0)
                        current[k] += state.slideStep[k];
                    else
                        current[k] += (state.controlTarget[k] - current[k]) * smoothing;
                    moved = moved || std::bit_cast<std::uint32_t> (current[k]) != std::bit_cast<std::uint32_t> (before);
                }
            }
        }
        // Settled: another pass towards the same targets would change nothing.
        state.settled = ! moved;

        // 4. A slide lands exactly on its targets.
        if (state.slideBlocks > 0 && --state.slideBlocks == 0)
            std::copy (std::begin (state.controlTarget), std::end (state.controlTarget), current);

        // 5.
        if (snapping)
            takeRampFrom();
        state.snap = false;
        // The fast formulas read LLAMADA, ESPERA, DERIVA and the pitch smoothing as decoded here
        // whenever the controls move.
        if (exactFormulas)
        {
            state.modulation.fresh = false;
            state.gainsPlan.still = false;
        }
        else
        {
            decodeModulation (state, sampleRate);
            prepareGains (state);
        }
        prepareColgar (state, snapping);

        // 6. The live amounts of the cords into this line glide to their goals.
        const bool cruceOn = isOn (controls[kCruOn]);
        const float lockedGlide = dsp::smoothingCoefficientF (0.003f, rate, 16.0f);
        const double crucePeriod = getCruceEveryBeats (choiceIndex (controls[kCruEvery], (int) kCruceEveryBeats.size() - 1)) * 60.0
                                   / std::max (lastBpm, 20.0);
        // The CRUCE glide of a cord by its time: worked out for each cord by the exact formulas,
        // remembered from the last sub-block by the fast ones.
        const auto glideCords = [&] (auto&& cruceGlideOf)
        {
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
                    glide = cruceGlideOf (std::max (0.003, controls[kCruGlide] * crucePeriod * 0.5));
                }
                liveAmount[i] += glide * (goal - liveAmount[i]);
            }
        };
        if (exactFormulas)
            glideCords ([this] (double glideSeconds)
                        { return dsp::smoothingCoefficientF (glideSeconds, sampleRate, 16.0); });
        else
            glideCords ([this] (double glideSeconds)
                        { return cruceGlide (glideSeconds, sampleRate); });

        // 7. GOLPE's resonators follow the pitch, COLOR and SHAPE, when GOLPE is heard.
        const int model = modelIndex (current[kTimModel]);
        const bool golpeHeard = model == static_cast<int> (TimbreModel::golpe)
                                || (model == static_cast<int> (TimbreModel::cuerda) && current[kTimMorph] > 0.001f);
        if (golpeHeard)
        {
            const float f0 = pitchToHz (state.pitch + current[kTimTune] + 0.5f * current[kTimFine] + state.pitchMod);
            state.timbre.updateModes (f0, current[kTimColor], current[kTimShape], rate);
        }

        // 8. A line fallen silent sleeps until something reaches it; one that no cord touches
        // rests, skipping its samples, until a strike, a note or a change of its controls.
        const bool untouched = cordsToCount[line] == 0 && ! cordsFrom[line];
        RestKind rest = stayAwake || ! untouched ? RestKind::none : restKind (state);
        if (rest == RestKind::replays && lineSequenced[line])
            rest = RestKind::none;
        // A silent rest that would now replay ends first: its samples were silent.
        if (rest == RestKind::none || (state.resting && state.restReplays != (rest == RestKind::replays)))
            wakeLine (line, subBlockStart);
        if (rest != RestKind::none && ! state.resting)
        {
            state.resting = true;
            state.restFrom = subBlockStart;
            state.restLength = 0;
            state.restReplays = rest == RestKind::replays;
            state.restPhase[0] = state.timbre.phaseA;
            state.restPhase[1] = state.timbre.phaseB;
            state.restPhase[2] = state.timbre.subPhase;
        }
        state.asleep = state.resting || (! stayAwake && quietEnoughToSleep (state));
    }

    void Engine::wakeLine (int line, int sample)
    {
        auto& state = lineStates[(size_t) line];
        if (! state.resting)
            return;
        restForward (state, sample - state.restFrom, blockTempo, sampleRate);
        state.restHeld = false;
        if (state.restReplays)
            replayBudget -= replayRest (state, static_cast<float> (sampleRate), replayBudget);
        state.resting = false;
        state.asleep = false;
    }

    void Engine::bringRestingLinesTo (int blockEnd)
    {
        for (auto& state : lineStates)
        {
            if (! state.resting)
                continue;
            restForward (state, blockEnd - state.restFrom, blockTempo, sampleRate);
            state.restFrom = 0;
            state.restHeld = false;
        }
    }

    void Engine::strike (int line, float velocity)
    {
        auto& state = lineStates[(size_t) line];
        const auto* current = state.current;
        const auto rate = static_cast<float> (sampleRate);
        wakeLine (line, currentSample);
        state.asleep = false;

        // 1. The velocity curve.
        const float v = strikeVelocity (velocity);

        // 2. The attack rises from wherever the envelope stands.
        state.envStage = kEnvAttack;

        // 3. COLGAR's ping: a rise of 0.8 to 8.8 ms to the peak.
        state.gatePeak = std::max (v, state.gateEnv);
        state.responseLeft = std::max (1, static_cast<int> ((current[kColResponse] * 0.008f + 0.0008f) * rate));

        // 4. String burst and resonator kick.
        state.timbre.hear (modelIndex (current[kTimModel]), clampUnit (current[kTimMorph]) > 0.001f, exactFormulas);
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

    // The exact engine's line sample (the fast engine's, renderLineFast, runs the same stages).
    void Engine::renderLine (int line, double bpm, float& mainL, float& mainR, float& echoL, float& echoR,
                             float& spaceL, float& spaceR, const vorn::multiout::Targets* targets, int sampleIndex)
    {
        auto& state = lineStates[(size_t) line];
        const auto rate = static_cast<float> (sampleRate);

        // 1. Cord sums and trigger edges; lines before this one have rendered this sample.
        const CordSums mod = sumCords ({ cordsTo[line], (size_t) cordsToCount[line] }, liveCords, liveAmount, liveDest,
                                       lineStates, globalSources);

        // A sleeping line wakes when anything reaches it; 2-5. retrig repeats, the step's gate
        // length, glide, and a STRIKE trigger's ping of COLGAR.
        const Directorio directorio { dirOn, dirScale, dirRoot };
        TriggerEdges edges;
        if (! startLineSample (state, mod, bpm, sampleRate, directorio, edges, [this, line] (float velocity)
                               { strike (line, velocity); }))
            return;

        // 6-9. LLAMADA, ESPERA and the pitch.
        const auto [env, rates, lfo, frequency] = state.exactFormulas ? modulate<true> (state, mod, edges, bpm, sampleRate, directorio)
                                                                      : modulate<false> (state, mod, edges, bpm, sampleRate, directorio);

        // 10-13. TIMBRE, BOCINA (after the AUDIO IN cords), COLGAR.
        const float timbreOut = runTimbre (state, frequency, mod, rate);
        const float bocinaOut = runBocina (state, timbreOut + mod.sum[kDstAudioIn], mod, env, rate);
        const float colgarOut = runColgar (state, bocinaOut, mod, env, rampFraction, rate);

        // 14. DERIVA and the line's cord sources.
        const float deriva = advanceDeriva (state, rates, sampleRate);
        writeSources (state, { timbreOut, bocinaOut, colgarOut, env, lfo, deriva });

        // 16, then 15: the guard runs before the peaks so no peak holds a sample that was not
        // finite.
        const float output = guardOutput (state, colgarOut);
        holdSourcePeaks (state);

        // 17-19. Gain, pan and sends; then its own output bus, or the main sums and the sends.
        // Whatever leaves the line must be finite, or the line is silent for this sample.
        const LineGains gains = lineGains (state, output, mod, rampFraction);
        if (! gains.finite())
            return;
        if (float* ownLeft = targets != nullptr ? targets->left[line] : nullptr)
            addToOwnOutput (gains, ownLeft, targets->right[line], sampleIndex);
        else
            addToSums (gains, { mainL, mainR, echoL, echoR, spaceL, spaceR });

        // 20.
        state.levelPeak = std::max (state.levelPeak, std::abs (gains.gain));
    }

    void Engine::renderLinesFast (double bpm, float& mainL, float& mainR, float& echoL, float& echoR, float& spaceL,
                                  float& spaceR, const vorn::multiout::Targets* targets, int sampleIndex)
    {
        const FastSample sample { bpm, static_cast<float> (sampleRate), rampFraction, targets, sampleIndex };
        MixLanes mix { { mainL, mainR, echoL, echoR }, { spaceL, spaceR, 0.0f, 0.0f } };
        for (int line = 0; line < numLines; ++line)
        {
            auto& state = lineStates[(size_t) line];
            if (! state.resting)
                renderLineFast (state, line, gatherCordSums (state.cords), sample, mix);
        }
        mainL = mix.mainEcho[0];
        mainR = mix.mainEcho[1];
        echoL = mix.mainEcho[2];
        echoR = mix.mainEcho[3];
        spaceL = mix.space[0];
        spaceR = mix.space[1];
    }

    void Engine::renderLineFast (LineState& state, int line, const CordSums& mod, const FastSample& sample, MixLanes& mix)
    {
        const float rate = sample.rate;
        const double bpm = sample.bpm;

        // renderLine's stages in renderLine's order (a stage added or moved there goes here too);
        // the sums, the peaks and the mix on lanes.
        const Directorio directorio { dirOn, dirScale, dirRoot };
        TriggerEdges edges;
        if (! startLineSample (state, mod, bpm, sampleRate, directorio, edges, [this, line] (float velocity)
                               { strike (line, velocity); }))
            return;
        // LLAMADA, ESPERA and the pitch read their controls as decoded for the sub-block (a line
        // woken at once after a switch from the exact formulas decodes them first).
        if (! state.modulation.fresh) [[unlikely]]
            decodeModulation (state, sampleRate);
        const auto [env, rates, lfo, frequency] = modulate<false> (state, mod, edges, bpm, sampleRate, directorio);

        const float timbreOut = runTimbre (state, frequency, mod, rate);
        const float bocinaOut = runBocina (state, timbreOut + mod.sum[kDstAudioIn], mod, env, rate);
        const float colgarOut = runColgar (state, bocinaOut, mod, env, sample.rampFraction, rate);

        const float deriva = advanceDeriva<false> (state, rates, sampleRate);
        writeSources (state, { timbreOut, bocinaOut, colgarOut, env, lfo, deriva });

        const float output = guardOutput (state, colgarOut);
        holdSourcePeaksOnLanes (state);

        const LineGains gains = lineGains<true> (state, output, mod, sample.rampFraction);
        const auto gainsOnLanes = gainLanes (gains);
        if (! finiteLanes (gainsOnLanes))
            return;
        if (float* ownLeft = sample.targets != nullptr ? sample.targets->left[line] : nullptr)
            addToOwnOutput (gains, ownLeft, sample.targets->right[line], sample.index);
        else
            addToLanes (gainsOnLanes, mix);

        state.levelPeak = std::max (state.levelPeak, std::abs (gains.gain));
    }
}
