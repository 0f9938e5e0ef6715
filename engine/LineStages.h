#pragma once

#include "engine/DspFilters.h"
#include "engine/Engine.h"
#include "engine/FastMath.h"
#include "engine/VoiceDsp.h"
#include "model/ControlValues.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

// The stages of one line's sample, in the order Engine::renderLine runs them: the cord sums and
// trigger latches, the note timers (retrig, gate length, glide), LLAMADA, ESPERA, the pitch,
// TIMBRE, BOCINA, COLGAR, DERIVA and the cord sources, the guard, and the line's gains and
// routing. Each works on the line's own state and the inputs it is given, so each can be run,
// tested and measured alone. Everything is single precision except phases and rates, exactly as
// the voice has always computed, so the render stays bit for bit what it was.
namespace vorn::tembra::voice
{
    using LineState = Engine::LineState;

    // Entries of LineState::rampFrom: the controls interpolated per sample.
    inline constexpr int kRampLevel = 0, kRampPan = 1, kRampGateLevel = 2, kRampOpen = 3;

    // LLAMADA stages and modes, COLGAR modes, ESPERA modes.
    inline constexpr int kEnvIdle = 0, kEnvAttack = 1, kEnvDecay = 2, kEnvSustain = 3, kEnvRelease = 4;
    inline constexpr int kEnvAd = 0, kEnvAdsr = 1, kEnvLoop = 2;
    inline constexpr int kGateLpg = 0, kGateVca = 1, kGateVcf = 2;
    inline constexpr int kLfoFree = 0, kLfoTrig = 1, kLfoOne = 2;

    inline constexpr int kMaxLfoSync = 9;
    inline constexpr int kLastFilterType = static_cast<int> (FilterType::vowel);
    inline constexpr double kLfoHoldPhase = 0.9999;

    // TIMBRE MODEL and LFO WAVE as the voice reads them: an index outside the list (or a value
    // that is not a number) plays nothing, so it is kept one outside instead of clamped.
    inline int modelIndex (float value) noexcept { return choiceIndex (value, -1, kTimbreModelCount); }
    inline int waveIndex (float value) noexcept { return choiceIndex (value, -1, static_cast<int> (LfoWave::drift) + 1); }

    // Clamp that also maps a value that is not a number to the lower bound.
    inline float clampInto (float x, float lo, float hi) noexcept
    {
        if (! (x >= lo))
            return lo;
        return x > hi ? hi : x;
    }

    inline float clampUnit (float x) noexcept { return clampInto (x, 0.0f, 1.0f); }

    // 2^(clamp(x, -3, 3)): the octave factor of a modulated decay time.
    inline float octavesOfThree (float x) noexcept { return std::exp2 (std::clamp (x, -3.0f, 3.0f)); }

    // `value` = e^(rate x) at x, expanded about x: value e^(rate d) ~ value (1 + t + t^2/2 + t^3/6)
    // with t = rate d. Within |t| <= 1/32 the remainder, t^4/24 e^|t| of the value, is below 5e-8
    // of it; with the rounding the result is within 4e-7 of e^(rate (x + d)).
    inline Expansion exponentialExpansion (float value, float rate) noexcept
    {
        Expansion e;
        e.c0 = value;
        if (! std::isfinite (value) || ! (std::abs (rate) > 0.0f))
            return e;
        e.c1 = value * rate;
        e.c2 = e.c1 * rate * 0.5f;
        e.c3 = e.c2 * rate * (1.0f / 3.0f);
        e.reach = 1.0f / (32.0f * std::abs (rate));
        return e;
    }

    inline constexpr float kLn2F = 0.6931472f;

    // Soft drive: tanh(x (1 + amount)) normalised by sqrt(1 + amount); the library's tanh when
    // exact, else the approximation. A sample that is not a number stays one (the approximation
    // would give 0), so the voice's guard still sees it.
    inline float drive (float x, float amount, bool exact = true) noexcept
    {
        const float gain = amount + 1.0f;
        const float y = x * gain;
        return (exact || y != y ? std::tanh (y) : fast::tanh (y)) / std::sqrt (gain);
    }

    // A draw of the line's generator in [-1, 1).
    inline float draw (juce::Random& random) noexcept { return random.nextFloat() * 2.0f - 1.0f; }

    inline float interpolate (float from, float to, float fraction) noexcept { return from + (to - from) * fraction; }

    // Cords ------------------------------------------------------------------------------------

    // The value cord i reads, from the global sources (6..9) or from its source line's values,
    // and the destination it reaches; null for a cord beyond the count or with an end outside
    // its range.
    inline const float* cordSource (int i, const Cords& cords, const std::int32_t* liveDest, std::span<const LineState> lines,
                                    const float* globalSources, int& dest) noexcept
    {
        if (i < 0 || i >= cords.count)
            return nullptr;
        const auto& cord = cords.cords[(size_t) i];
        const int d = liveDest[i];
        const int s = cord.fromSource;
        if (d < 0 || d >= kNumDests || s < 0 || s >= kNumSources)
            return nullptr;
        dest = d;
        return isGlobalSource (s) ? globalSources + (s - kSrcEscuchaEnvelope)
                                  : lines[(size_t) std::clamp (cord.fromLine, 0, (int) lines.size() - 1)].sources + s;
    }

    // The sums of the cords listed in `into` (indices into cords, in cord order) on this sample:
    // each cord's live amount times its source as it stands now, so lines rendered earlier in this
    // sample give this sample's value; the cords cordSource finds no source for are skipped. The
    // exact engine's sums; the fast one gathers the same from resolved cords.
    inline CordSums sumCords (std::span<const std::int32_t> into, const Cords& cords, const float* liveAmount,
                              const std::int32_t* liveDest, std::span<const LineState> lines,
                              const float* globalSources) noexcept
    {
        CordSums sums;
        for (const int i : into)
        {
            int d = 0;
            if (const float* source = cordSource (i, cords, liveDest, lines, globalSources, d))
                sums.add (d, liveAmount[i] * *source);
        }
        return sums;
    }

    // Resolves the cords listed in `into` for `out` as sumCords reads them: each usable cord's
    // source and live amount as addresses, the cords it skips left out. The sums start at 0
    // everywhere.
    inline void resolveCords (LineCords& out, std::span<const std::int32_t> into, const Cords& cords, const float* liveAmount,
                              const std::int32_t* liveDest, std::span<const LineState> lines,
                              const float* globalSources) noexcept
    {
        out = LineCords {};
        LineCords::Term runs[4][kMaxCords];
        int counts[4] {};
        bool reached[kNumDests] {};
        for (const int i : into)
        {
            int d = 0;
            const float* source = cordSource (i, cords, liveDest, lines, globalSources, d);
            if (source == nullptr)
                continue;
            const int run = (isTriggerDest (d) ? 2 : 0) + (reached[d] ? 1 : 0);
            reached[d] = true;
            if (counts[run] < kMaxCords)
                runs[run][counts[run]++] = { source, liveAmount + i, (std::uint32_t) d };
        }
        int end = 0;
        for (int run = 0; run < 4; ++run)
        {
            for (int j = 0; j < counts[run] && end < kMaxCords; ++j)
                out.terms[end++] = runs[run][j];
            out.ends[run] = end;
        }
    }

    // The sums of a line's resolved cords on this sample, as sumCords gives them: each cord's
    // live amount times its source as they stand now, each destination from 0.
    inline const CordSums& gatherCordSums (LineCords& c) noexcept
    {
        auto& sums = c.sums;
        const LineCords::Term* t = c.terms;
        for (const auto* end = c.terms + c.ends[0]; t != end; ++t)
            sums.sum[t->dest] = 0.0f + *t->amount * *t->source;
        for (const auto* end = c.terms + c.ends[1]; t != end; ++t)
            sums.sum[t->dest] += *t->amount * *t->source;
        for (const auto* end = c.terms + c.ends[2]; t != end; ++t)
            sums.trigMax[t->dest] = std::max (0.0f, *t->amount * *t->source);
        for (const auto* end = c.terms + c.ends[3]; t != end; ++t)
            sums.trigMax[t->dest] = std::max (sums.trigMax[t->dest], *t->amount * *t->source);
        return sums;
    }

    // The rising edges of the three trigger destinations on this sample.
    struct TriggerEdges
    {
        bool strike = false;
        bool gate = false;
        bool reset = false;
    };

    inline TriggerEdges updateTriggers (LineState& s, const CordSums& sums) noexcept
    {
        TriggerEdges edges;
        edges.strike = updateTriggerLatch (s.strikeLatch, sums.trigMax[kDstStrike]);
        edges.gate = updateTriggerLatch (s.gateLatch, sums.trigMax[kDstGate]);
        edges.reset = updateTriggerLatch (s.resetLatch, sums.trigMax[kDstReset]);
        return edges;
    }

    // Note timers -------------------------------------------------------------------------------

    // Counts the retrig schedule down by one sample. When a repeat is due, its velocity (the last
    // one's plus the step, held inside 0.02..1) is returned for the caller to strike with, and the
    // countdown starts again.
    inline std::optional<float> countRetrig (LineState& s) noexcept
    {
        if (s.retrigLeft <= 0 || s.retrigCountdown-- > 1)
            return std::nullopt;
        s.retrigVelocity = std::clamp (s.retrigVelocity + s.retrigVelocityStep, 0.02f, 1.0f);
        s.retrigCountdown = s.retrigInterval;
        --s.retrigLeft;
        return s.retrigVelocity;
    }

    // A step's gate runs out unless a held note has taken it over.
    inline void countGate (LineState& s) noexcept
    {
        if (s.gateSamples > 0 && --s.gateSamples == 0 && s.heldNote < 0)
            s.gate = false;
    }

    // The glide or slide of the pitch, landing exactly on its target.
    inline void stepGlide (LineState& s) noexcept
    {
        if (s.pitchSamples > 0)
        {
            s.pitch += s.pitchStep;
            if (--s.pitchSamples == 0)
                s.pitch = s.pitchTarget;
        }
    }

    // A STRIKE trigger pings COLGAR only: its peak rises to the trigger's value over 1 ms.
    inline void pingGate (LineState& s, float trigger, float rate) noexcept
    {
        s.gatePeak = std::max (clampUnit (trigger), s.gateEnv);
        s.responseLeft = std::max (1, static_cast<int> (0.001f * rate));
    }

    // LLAMADA ------------------------------------------------------------------------------------

    // The fall per sample of a level that loses 60 dB in `samples` (one sample or less: at once).
    inline float fallPerSample (LineState& s, float samples) noexcept
    {
        return s.remembered.envFall ([] (float n)
                                     { return n <= 1.0f ? std::exp (-6.9f) : std::exp (-6.9f / n); },
                                     samples);
    }

    // The power 2^(3 (1/2 - CURVE)) that bends the envelope.
    inline float curvePower (float curve) noexcept { return std::exp2 (3.0f * (0.5f - curve)); }

    // LLAMADA's controls as its stage machine reads them: straight from the smoothed values on
    // every sample (the exact formulas), or as decoded for the sub-block (the fast ones), which
    // gives the same values with less work.
    struct EnvelopeFromControls
    {
        const float* current;
        float samplesPerMs;

        int mode() const noexcept { return choiceIndex (current[kLlaMode], kEnvLoop); }
        float rise (float value) const noexcept
        {
            const float attack = current[kLlaAttack] * samplesPerMs;
            return attack <= 1.0f ? 1.0f : value + 1.0f / attack;
        }
        float sustain() const noexcept { return current[kLlaSustain]; }
        float decaySamples (LineState& s, float decaySum) const noexcept
        {
            return current[kLlaDecay] * samplesPerMs * s.remembered.envDecayOctaves (octavesOfThree, 3.0f * decaySum);
        }
        float releaseSamples() const noexcept { return current[kLlaRelease] * samplesPerMs; }
    };

    struct EnvelopeDecoded
    {
        const ModulationControls& m;

        int mode() const noexcept { return m.envMode; }
        float rise (float value) const noexcept { return m.attackAtOnce ? 1.0f : value + m.attackStep; }
        float sustain() const noexcept { return m.sustain; }
        // Without DECAY cords the octave factor is 2^0, exactly 1.
        float decaySamples (LineState& s, float decaySum) const noexcept
        {
            return decaySum == 0.0f ? m.decaySamples : m.decaySamples * s.remembered.envDecayOctaves (octavesOfThree, 3.0f * decaySum);
        }
        float releaseSamples() const noexcept { return m.releaseSamples; }
    };

    // One sample of the envelope's stage machine with its controls read as `controls` reads them.
    template <typename Controls>
    inline void runEnvelope (LineState& s, const Controls& controls, bool envGate, bool restart, float decaySum) noexcept
    {
        if (restart)
            s.envStage = kEnvAttack;

        const int envMode = controls.mode();
        switch (s.envStage)
        {
            case kEnvAttack:
            {
                s.envValue = controls.rise (s.envValue);
                if (s.envValue >= 1.0f)
                {
                    s.envValue = 1.0f;
                    s.envStage = kEnvDecay;
                }
                break;
            }
            case kEnvDecay:
            {
                const float goal = envMode == kEnvAdsr ? controls.sustain() : 0.0f;
                const float decay = controls.decaySamples (s, decaySum) * (envMode == kEnvAd ? s.envScale : 1.0f);
                s.envValue = goal + (s.envValue - goal) * fallPerSample (s, decay);
                if (envMode == kEnvAdsr)
                {
                    if (s.envValue - goal < 0.001f)
                        s.envStage = kEnvSustain;
                }
                else if (s.envValue < 0.0005f)
                {
                    s.envStage = envMode == kEnvLoop && envGate ? kEnvAttack : kEnvIdle;
                }
                break;
            }
            case kEnvSustain:
                s.envValue = controls.sustain();
                break;
            case kEnvRelease:
                s.envValue *= fallPerSample (s, controls.releaseSamples());
                if (s.envValue < 0.0001f)
                {
                    s.envValue = 0.0f;
                    s.envStage = kEnvIdle;
                }
                break;
            default:
                s.envValue = 0.0f;
                break;
        }
        // A closed gate releases ADSR from attack, decay or sustain; a sustain reached in ADSR
        // also releases after a switch to AD or LOOP, so it can never hang.
        if (! envGate && ((envMode == kEnvAdsr && s.envStage >= kEnvAttack && s.envStage <= kEnvSustain) || s.envStage == kEnvSustain))
            s.envStage = kEnvRelease;
    }

    // The stages below whose results the fast formulas leave exactly as they are take `exact`:
    // true reads the controls on every sample, false reads them as decoded for the sub-block
    // (decodeModulation), with the same result.

    // One sample of the envelope's stage machine. envGate: the note gate or the GATE latch;
    // restart: a GATE rising edge, which starts the attack again from where the value stands;
    // decaySum: the cords' sum into LLAMADA's DECAY. The machine runs whether LLAMADA is on or not.
    template <bool exact = true>
    inline void stepEnvelope (LineState& s, bool envGate, bool restart, float decaySum, float samplesPerMs) noexcept
    {
        if constexpr (exact)
            runEnvelope (s, EnvelopeFromControls { s.current, samplesPerMs }, envGate, restart, decaySum);
        else
            runEnvelope (s, EnvelopeDecoded { s.modulation }, envGate, restart, decaySum);
    }

    // The envelope's value bent by the CURVE's power and scaled by ENV VELOCITY. A closed envelope
    // stays at 0 for every curve (the power is always positive), and the middle curve (power 1) is
    // the envelope itself.
    inline float curvedEnvelope (float envValue, float power, float envVelocity, float velocity) noexcept
    {
        const float value = std::max (envValue, 0.0f);
        const float curved = power == 1.0f ? value : (value == 0.0f && power > 0.0f ? 0.0f : std::pow (value, power));
        return (envVelocity * velocity + 1.0f - envVelocity) * curved;
    }

    // LLAMADA's output: the value bent by CURVE and scaled by ENV VELOCITY; 0 while LLAMADA is off.
    template <bool exact = true>
    inline float envelopeOutput (LineState& s) noexcept
    {
        if constexpr (! exact)
        {
            const auto& m = s.modulation;
            return m.envOn ? curvedEnvelope (s.envValue, m.curvePower, m.envVelocity, s.velocity) : 0.0f;
        }
        const auto* current = s.current;
        if (! isOn (current[kLlaOn]))
            return 0.0f;
        const float power = s.remembered.envCurve (curvePower, current[kLlaCurve]);
        return curvedEnvelope (s.envValue, power, current[kLlaVelocity], s.velocity);
    }

    // ESPERA and DERIVA -------------------------------------------------------------------------

    // The factor 2^(4 clamp(sum, -2, 2)) the RATE cords give ESPERA's and DERIVA's rates.
    template <bool exact = true>
    inline float rateFactor (LineState& s, float rateSum) noexcept
    {
        // Without RATE cords the factor is 2^0, exactly 1.
        if (! exact && rateSum == 0.0f)
            return 1.0f;
        return s.remembered.rateOctaves ([] (float x)
                                         { return std::exp2 (4.0f * std::clamp (x, -2.0f, 2.0f)); },
                                         rateSum);
    }

    // ESPERA's rate in Hz: one cycle per LFO SYNC's beats at the block's tempo, or LFO RATE when
    // free; times the RATE cords' factor.
    template <bool exact = true>
    inline double esperaRateHz (const LineState& s, double bpm, float factor) noexcept
    {
        if constexpr (! exact)
        {
            const auto& m = s.modulation;
            return (m.sync > 0 ? std::max (bpm, 0.0) / 60.0 / m.syncBeats : m.freeRateHz) * factor;
        }
        const auto* current = s.current;
        const int sync = choiceIndex (current[kEspSync], kMaxLfoSync);
        return (sync > 0 ? std::max (bpm, 0.0) / 60.0 / getLfoSyncBeats (sync) : current[kEspRate]) * factor;
    }

    // One sample of ESPERA's phase: a RESET edge restarts it at LFO PHASE; each completed cycle
    // moves the DRIFT end points on and draws a new RANDOM hold, except in ONE, which holds just
    // before the end until the next strike or reset.
    inline void advanceEsperaBy (LineState& s, double increment, bool resetEdge) noexcept
    {
        const auto* current = s.current;
        if (resetEdge)
        {
            s.lfoPhase = current[kEspPhase];
            s.lfoRunning = true;
        }
        if (! s.lfoRunning)
            return;
        s.lfoPhase += increment;
        if (s.lfoPhase < 1.0)
            return;
        if (choiceIndex (current[kEspMode], kLfoOne) == kLfoOne)
        {
            s.lfoPhase = kLfoHoldPhase;
            s.lfoRunning = false;
        }
        else
        {
            s.lfoPhase -= std::floor (s.lfoPhase);
            s.lfoFrom = s.lfoTo;
            s.lfoTo = draw (s.random);
            s.lfoHold = draw (s.random);
        }
    }

    inline void advanceEspera (LineState& s, double rateHz, bool resetEdge, double sampleRate) noexcept
    {
        advanceEsperaBy (s, rateHz / sampleRate, resetEdge);
    }

    // ESPERA's phase step per sample; the fast formulas take it as decoded for the sub-block when
    // it is free and no RATE cord moves it.
    template <bool exact>
    inline double esperaIncrement (const LineState& s, double bpm, float factor, double sampleRate) noexcept
    {
        const auto& m = s.modulation;
        if (! exact && factor == 1.0f && m.sync == 0)
            return m.freeIncrement;
        return esperaRateHz<exact> (s, bpm, factor) / sampleRate;
    }

    // ESPERA's fade-in after a strike, over LFO FADE.
    inline void advanceLfoFade (LineState& s, float samplesPerMs) noexcept
    {
        if (s.lfoFade < 1.0f)
        {
            const float fadeSamples = s.current[kEspFade] * samplesPerMs;
            s.lfoFade = std::min (1.0f, s.lfoFade + (fadeSamples <= 1.0f ? 1.0f : 1.0f / fadeSamples));
        }
    }

    // ESPERA's and DERIVA's values differ by the formulas: their stages below take `exact` (the
    // library's sine and cosine, or the fast formulas' expansions about a recent phase), and the
    // plain call takes the line's own choice.

    // ESPERA's wave as the fast formulas read it: its controls decoded for the sub-block, the sine
    // and DRIFT's ease from their expansions.
    struct LfoWaveDecoded
    {
        ModulationControls& m;
        float hold, from, to;

        float bend (float phase) const noexcept
        {
            return phase < m.skewPoint ? phase * m.belowSkew : 0.5f + (phase - m.skewPoint) * m.aboveSkew;
        }
        float skewPoint() const noexcept { return m.skewPoint; }
        float sine (float w) const noexcept { return m.lfoSine (lfoSineExpansion, w); }
        float ease (float phase) const noexcept { return m.lfoEase (lfoEaseExpansion, phase); }
    };

    // ESPERA's and DERIVA's values at their present phases by the library's sine and cosine, or
    // by the fast formulas' plain approximations, which need no expansion: for a value read once
    // in a while (a resting line's, once a block).
    inline float esperaOutputAt (const LineState& s, bool exact) noexcept
    {
        const auto* current = s.current;
        const float wave = lfoWaveValue (waveIndex (current[kEspWave]), static_cast<float> (s.lfoPhase),
                                         current[kEspSkew], s.lfoHold, s.lfoFrom, s.lfoTo, exact);
        return isOn (current[kEspOn]) ? wave * current[kEspDepth] * s.lfoFade : 0.0f;
    }

    inline float derivaOutputAt (const LineState& s, bool exact) noexcept
    {
        const float phase = static_cast<float> (s.derivaPhase);
        const float cosine = exact ? std::cos (kPiF * phase) : fast::cosTurns (0.5f * phase);
        return interpolate (s.derivaFrom, s.derivaTo, 0.5f - 0.5f * cosine);
    }

    // ESPERA's output at the present phase: the wave times LFO DEPTH and the fade; 0 while ESPERA
    // is off.
    template <bool exact>
    inline float esperaOutput (LineState& s) noexcept
    {
        if constexpr (! exact)
        {
            auto& m = s.modulation;
            if (! m.lfoOn)
                return 0.0f;
            const LfoWaveDecoded reading { m, s.lfoHold, s.lfoFrom, s.lfoTo };
            const auto phase = static_cast<float> (s.lfoPhase);
            const float wave = m.wave == static_cast<int> (LfoWave::sine) ? reading.sine (reading.bend (phase)) : lfoWave (m.wave, phase, reading);
            return wave * m.depth * s.lfoFade;
        }
        return esperaOutputAt (s, true);
    }

    inline float esperaOutput (LineState& s) noexcept
    {
        return s.exactFormulas ? esperaOutput<true> (s) : esperaOutput<false> (s);
    }

    // DERIVA's value at its present phase.
    template <bool exact>
    inline float derivaOutput (LineState& s) noexcept
    {
        if constexpr (exact)
            return derivaOutputAt (s, true);
        return interpolate (s.derivaFrom, s.derivaTo, s.modulation.derivaEase (lfoEaseExpansion, static_cast<float> (s.derivaPhase)));
    }

    // One sample of DERIVA, the slow drift between random points at LFO RATE (in Hz even when ESPERA
    // is synced, and whether or not ESPERA is on) times the RATE cords' factor; returns its value.
    // Without RATE cords the fast formulas take the step decoded for the sub-block.
    template <bool exact>
    inline float advanceDeriva (LineState& s, float factor, double sampleRate) noexcept
    {
        if (exact || factor != 1.0f)
            s.derivaPhase += std::max (0.01, s.current[kEspRate] * static_cast<double> (factor)) / sampleRate;
        else
            s.derivaPhase += s.modulation.derivaStep;
        if (s.derivaPhase >= 1.0)
        {
            s.derivaPhase -= 1.0;
            s.derivaFrom = s.derivaTo;
            s.derivaTo = draw (s.random);
        }
        return derivaOutput<exact> (s);
    }

    inline float advanceDeriva (LineState& s, float factor, double sampleRate) noexcept
    {
        return s.exactFormulas ? advanceDeriva<true> (s, factor, sampleRate) : advanceDeriva<false> (s, factor, sampleRate);
    }

    // Pitch ---------------------------------------------------------------------------------------

    // DIRECTORIO's settings for the block: on, scale and root.
    struct Directorio
    {
        bool on = false;
        int scale = 0;
        int root = 0;
    };

    // The PITCH cords' modulation in semitones (12 per unit of sum, held inside ±48), moved so the
    // modulated pitch lands on DIRECTORIO's scale; the note itself is never moved.
    inline float quantisedPitchModulation (float pitch, float pitchSum, const Directorio& directorio) noexcept
    {
        float m = std::clamp (12.0f * pitchSum, -48.0f, 48.0f);
        if (directorio.on && std::abs (m) > 0.0001f)
            m = quantiseToScale (pitch + m, getScale (directorio.scale), directorio.root) - pitch;
        return m;
    }

    // The one-pole coefficient of the pitch modulation's smoothing, at 200 Hz.
    inline float pitchSmoothingCoefficient (float rate) noexcept { return dsp::onePoleCoefficientF (200.0f, rate); }

    // The modulation through three one-poles at 200 Hz.
    template <bool exact = true>
    inline void smoothPitchModulation (LineState& s, float m, float rate) noexcept
    {
        const float c = exact ? s.remembered.pitchSmoothing (pitchSmoothingCoefficient, rate) : s.modulation.pitchSmoothing;
        s.pitchModA += (m - s.pitchModA) * c;
        s.pitchModB += (s.pitchModA - s.pitchModB) * c;
        s.pitchMod += (s.pitchModB - s.pitchMod) * c;
    }

    // The PITCH cords' sum quantised by DIRECTORIO and smoothed. Without PITCH cords and with the
    // three poles at 0, the fast formulas skip what would leave them at 0.
    template <bool exact>
    inline void modulatePitch (LineState& s, float pitchSum, const Directorio& directorio, float rate) noexcept
    {
        if constexpr (! exact)
        {
            const auto bits = [] (float x)
            { return std::bit_cast<std::uint32_t> (x); };
            if (pitchSum == 0.0f && (bits (s.pitchModA) | bits (s.pitchModB) | bits (s.pitchMod)) == 0)
                return;
        }
        smoothPitchModulation<exact> (s, quantisedPitchModulation (s.pitch, pitchSum, directorio), rate);
    }

    // The line's frequency in Hz from the pitch, TUNE, FINE and the smoothed modulation, held
    // inside 8 Hz .. 0.45 x the rate; the fast formulas remember it held, by the pitch alone.

    template <bool exact = true>
    inline float lineFrequency (LineState& s, float rate) noexcept
    {
        const auto* current = s.current;
        const float pitch = s.pitch + current[kTimTune] + 0.5f * current[kTimFine] + s.pitchMod;
        if constexpr (! exact)
        {
            const float cap = s.modulation.frequencyCap;
            return s.modulation.frequency ([cap] (float p)
                                           { return clampInto (pitchToHz (p), 8.0f, cap); },
                                           pitch);
        }
        return clampInto (s.remembered.frequency (pitchToHz, pitch), 8.0f, 0.45f * rate);
    }

    // LLAMADA, ESPERA and the pitch --------------------------------------------------------------

    // The fast formulas' reading of LLAMADA's, ESPERA's, DERIVA's and the pitch smoothing's
    // controls, made whenever the controls move (once per sub-block at most): choices and switches
    // decoded, times in samples and the reciprocals the stages divide by, each worked out as the
    // exact formulas work it out on every sample.
    inline void decodeModulation (LineState& s, double sampleRate) noexcept
    {
        const auto* c = s.current;
        auto& m = s.modulation;
        const auto rate = static_cast<float> (sampleRate);
        const float samplesPerMs = 0.001f * rate;

        m.envOn = isOn (c[kLlaOn]);
        m.envMode = choiceIndex (c[kLlaMode], kEnvLoop);
        const float attack = c[kLlaAttack] * samplesPerMs;
        m.attackAtOnce = attack <= 1.0f;
        m.attackStep = 1.0f / attack;
        m.decaySamples = c[kLlaDecay] * samplesPerMs;
        m.sustain = c[kLlaSustain];
        m.releaseSamples = c[kLlaRelease] * samplesPerMs;
        m.curvePower = s.remembered.envCurve (curvePower, c[kLlaCurve]);
        m.envVelocity = c[kLlaVelocity];

        m.lfoOn = isOn (c[kEspOn]);
        m.wave = waveIndex (c[kEspWave]);
        m.sync = choiceIndex (c[kEspSync], kMaxLfoSync);
        m.syncBeats = getLfoSyncBeats (m.sync);
        m.freeRateHz = c[kEspRate];
        m.freeIncrement = m.freeRateHz / sampleRate;
        m.skewPoint = lfoSkewPoint (c[kEspSkew]);
        m.belowSkew = 0.5f / m.skewPoint;
        m.aboveSkew = 0.5f / (1.0f - m.skewPoint);
        m.depth = c[kEspDepth];

        m.derivaStep = std::max (0.01, static_cast<double> (c[kEspRate])) / sampleRate;
        m.pitchSmoothing = s.remembered.pitchSmoothing (pitchSmoothingCoefficient, rate);
        // The frequency is remembered by the pitch alone: a new rate (after prepare) forgets it.
        if (const float cap = 0.45f * rate; std::bit_cast<std::uint32_t> (cap) != std::bit_cast<std::uint32_t> (m.frequencyCap))
        {
            m.frequencyCap = cap;
            m.frequency.forget();
        }
        m.fresh = true;
    }

    // One sample of LLAMADA (on the note gate or the GATE latch), ESPERA, and the pitch (the
    // modulation quantised by DIRECTORIO and smoothed, then the frequency), by the exact formulas
    // or the fast ones. Both are inlined into the line's render, which picks one per sample.
    template <bool exact>
    [[gnu::always_inline]] inline Modulation modulate (LineState& s, const CordSums& sums, const TriggerEdges& edges, double bpm, double sampleRate,
                                                       const Directorio& directorio) noexcept
    {
        const auto rate = static_cast<float> (sampleRate);
        const float samplesPerMs = 0.001f * rate;
        Modulation out;
        stepEnvelope<exact> (s, s.gate || s.gateLatch, edges.gate, sums.sum[kDstEnvDecay], samplesPerMs);
        out.env = envelopeOutput<exact> (s);
        out.rates = rateFactor<exact> (s, sums.sum[kDstRate]);
        advanceEsperaBy (s, esperaIncrement<exact> (s, bpm, out.rates, sampleRate), edges.reset);
        advanceLfoFade (s, samplesPerMs);
        out.lfo = esperaOutput<exact> (s);
        modulatePitch<exact> (s, sums.sum[kDstPitch], directorio, rate);
        out.frequency = lineFrequency<exact> (s, rate);
        return out;
    }

    // TIMBRE, BOCINA, COLGAR ------------------------------------------------------------------

    // One sample of TIMBRE at `frequency` with the COLOR, SHAPE and MORPH cords: the model, the
    // DC blocker, SUB and TIMBRE LEVEL. Returns the TIMBRE OUT source (0 while TIMBRE is off; the
    // phases, string and resonators run on regardless).
    // The model's sample before the DC blocker: TIMBRE advanced by one sample at `frequency` with
    // the COLOR, SHAPE and MORPH cords.
    inline float timbreModelSample (LineState& s, float frequency, const CordSums& sums, float rate) noexcept
    {
        const auto* current = s.current;
        TimbreInputs in;
        in.frequency = frequency;
        in.increment = frequency / rate;
        in.color = clampUnit (current[kTimColor] + sums.sum[kDstColor]);
        in.shape = clampUnit (current[kTimShape] + sums.sum[kDstShape]);
        in.sampleRate = rate;
        in.exact = s.exactFormulas;
        const float morph = clampUnit (current[kTimMorph] + sums.sum[kDstMorph]);
        return s.timbre.render (modelIndex (current[kTimModel]), morph, in, s.random);
    }

    // SUB's sine at the sub phase.
    inline float subSine (const LineState& s) noexcept
    {
        const auto phase = static_cast<float> (s.timbre.subPhase);
        return s.exactFormulas ? std::sin (kTwoPiF * phase) : fast::sinTurns (phase);
    }

    inline float runTimbre (LineState& s, float frequency, const CordSums& sums, float rate) noexcept
    {
        const auto* current = s.current;
        const float y = timbreModelSample (s, frequency, sums, rate);

        const float z = s.exactFormulas ? s.timbre.blockDc (y, rate) : s.timbre.blockDcFast (y, rate);
        const float sub = current[kTimSub];
        return isOn (current[kTimOn])
                   ? (sub == 0.0f ? z : z + subSine (s) * sub * 0.8f) * current[kTimLevel]
                   : 0.0f;
    }

    // One sample of BOCINA on x: drive, then the filter at CUTOFF moved by the cords, the
    // envelope and the key, with the RESONANCE, VOWEL and DRIVE cords, times BOCINA LEVEL. While
    // BOCINA is off x passes unchanged. Returns the BOCINA OUT source.
    inline float runBocina (LineState& s, float x, const CordSums& sums, float env, float rate) noexcept
    {
        const auto* current = s.current;
        if (! isOn (current[kBocOn]))
            return x;
        if (! s.exactFormulas)
            return s.bocina.runFast (current, sums.sum, x, env, s.pitch, rate);
        const auto& sum = sums.sum;
        const float driveAmount = clampUnit (current[kBocDrive] + sum[kDstDrive]);
        if (driveAmount > 0.001f)
            x = drive (x, 6.0f * driveAmount);
        const float exponent = std::clamp (5.0f * sum[kDstCutoff] + 6.0f * current[kBocEnv] * env
                                               + (s.pitch - 60.0f) * current[kBocKeytrack] / 12.0f,
                                           -10.0f, 10.0f);
        const float octaves = s.remembered.cutoffOctaves ([] (float e)
                                                          { return std::exp2 (e); },
                                                          exponent);
        const float cutoff = current[kBocCutoff] * octaves;
        const float resonance = clampUnit (current[kBocRes] + sum[kDstResonance]);
        const float vowel = clampUnit (current[kBocVowel] + sum[kDstVowel]);
        return s.bocina.process (choiceIndex (current[kBocType], kLastFilterType), x, cutoff, resonance, vowel, rate) * current[kBocLevel];
    }

    // COLGAR's tone low-pass: the one-pole coefficient at 40 Hz x 2^(level (6.5 tone + 4)),
    // held below 0.45 x the rate.
    inline float gateToneCoefficient (float level, float tone, float rate) noexcept
    {
        const float toneHz = std::min (40.0f * std::exp2 (level * (tone * 6.5f + 4.0f)), 0.45f * rate);
        return dsp::onePoleCoefficientF (toneHz, rate);
    }

    // e^(1/32) rounded up: how far 2^(level (6.5 tone + 4)) may grow within the tone's reach.
    inline constexpr float kToneReachGrowth = 1.0318f;

    // The low-pass gate's loudness curve, level^1.4.
    inline float gatePowerCurve (float level) noexcept { return std::pow (level, 1.4f); }

    // gateToneCoefficient expanded about `level`. With u = 2 pi toneHz / rate and
    // a = (6.5 tone + 4) ln 2, b = 1 - e^-u has the derivatives a u (1 - b), a^2 u (1 - b)(1 - u)
    // and a^3 u (1 - b)(1 - 3u + u^2). Within a |d| <= 1/32 the cubic's remainder
    // a^4 d^4 u (1 - b) |1 - 7u + 6u^2 - u^3| / 24 stays below 4e-7 of b (u (1 - b) <= b, and u
    // is at most 0.9 pi below the cap); where the cap can be reached within that (2^(level k)
    // grows by e^(1/32) over the reach), there is no reach.
    inline Expansion gateToneExpansion (float level, float tone, float rate) noexcept
    {
        Expansion e;
        const float k = tone * 6.5f + 4.0f;
        const float octaves = std::exp2 (level * k);
        const float cap = 0.45f * rate;
        e.c0 = dsp::onePoleCoefficientF (std::min (40.0f * octaves, cap), rate); // gateToneCoefficient
        const float a = k * kLn2F;
        if (! (a > 0.0f) || ! std::isfinite (level))
            return e;
        const float reach = 1.0f / (32.0f * a);
        if (40.0f * octaves * kToneReachGrowth >= cap)
            return e;
        const float u = kTwoPiF * 40.0f * octaves / rate;
        const float slope = a * u * (1.0f - e.c0);
        e.c1 = slope;
        e.c2 = 0.5f * a * slope * (1.0f - u);
        e.c3 = a * a * slope * (1.0f + u * (u - 3.0f)) / 6.0f;
        e.reach = reach;
        return e;
    }

    // gatePowerCurve expanded about `level`: l^1.4 (1 + 1.4 r + 0.28 r^2 - 0.056 r^3) with
    // r = d / l. Within |r| <= 1/32 the remainder, 0.0224 r^4 (1 - 1/32)^-2.6 of the value, is
    // below 2.5e-8 of it, and with the rounding the result is within 5e-7 of l^1.4; from 1e-6
    // down there is no reach.
    inline Expansion gatePowerExpansion (float level) noexcept
    {
        Expansion e;
        e.c0 = gatePowerCurve (level);
        if (! (level >= 1.0e-6f) || ! std::isfinite (level))
            return e;
        const float slope = 1.4f * e.c0 / level;
        e.c1 = slope;
        e.c2 = 0.2f * slope / level;
        e.c3 = -0.04f * slope / (level * level);
        e.reach = level / 32.0f;
        return e;
    }

    // COLGAR's on/off crossfade: towards the switch in 3 ms, snapping within 0.001; negative
    // (after construction) it takes the switch at once.
    inline void fadeColgarSwitch (LineState& s, float rate) noexcept
    {
        const float goal = isOn (s.current[kColOn]) ? 1.0f : 0.0f;
        if (s.colgarMix < 0.0f)
        {
            s.colgarMix = goal;
        }
        else if (s.colgarMix != goal)
        {
            s.colgarMix += (goal - s.colgarMix) * dsp::smoothingCoefficientF (0.003f, rate);
            if (std::abs (goal - s.colgarMix) < 0.001f)
                s.colgarMix = goal;
        }
    }

    // e^x for the gate's fall per sample, x = -1 / (fall in samples) in -1..0. The envelope is
    // multiplied by it on every sample, so a bias of its rounding would add up over the fall:
    // from -1/64 up it is 1 + (x + x^2/2 + x^3/6), whose remainder (below 2.6e-9) and inner
    // roundings stay far below half a unit in the last place of the result, so the one rounding
    // left gives what the library's e^x gives but for near-ties (within 0.56 units in the last
    // place of e^x); below -1/64, the library's e^x.
    inline float gateFallFactor (float x) noexcept
    {
        constexpr float kSixth = 1.0f / 6.0f;
        if (x >= -1.0f / 64.0f)
            return 1.0f + x * (1.0f + x * (0.5f + x * kSixth));
        return std::exp (x);
    }

    // The gate's fall in samples, by which the envelope falls e-fold: GATE DECAY lengthened by
    // RESPONSE near the bottom, by the DECAY cords and by the step length.
    inline float gateFallSamples (LineState& s, float gateDecaySum, float samplesPerMs) noexcept
    {
        const auto* current = s.current;
        const float response = current[kColResponse];
        return current[kColDecay] * samplesPerMs * 0.145f * (1.0f + 3.0f * response * (1.0f - s.gateEnv))
               * s.remembered.gateDecayOctaves (octavesOfThree, 3.0f * gateDecaySum) * s.envScale;
    }

    // The fast formulas' fall factor made again at the envelope g where it stands, worked out as
    // gateFallFactor of -1 / fall, and unless the step length has just changed, e^h - 1 expanded
    // about g as well: fall = A (1 + c (1 - g)) with c = 3 RESPONSE, so about g0 h = h0 / (1 - w d)
    // with w = c / (1 + c (1 - g0)), and e^h - 1 = e0 + d (e1 + d (e2 + d e3)) with e0 = e^h0 - 1,
    // e1 = e^h0 h0 w, e2 = e1 w (1 + h0 / 2), e3 = e1 w^2 (1 + h0 + h0^2 / 6). The remainder,
    // about h0 (w d)^4, stays below 6e-11 for |h0| <= 1/64 and |w d| <= 1/128, far below half a
    // unit in the last place of 1 + (e^h - 1), so the factor rounds as gateFallFactor's does.
    [[gnu::noinline]] inline float remakeGateFall (LineState& s, float gateDecaySum, float samplesPerMs) noexcept
    {
        auto& fall = s.colgarPlan.fall;
        const float g = s.gateEnv;
        const float samples = gateFallSamples (s, gateDecaySum, samplesPerMs);
        const float h0 = samples <= 1.0f ? -1.0f : -1.0f / samples;
        const float factor = gateFallFactor (h0);
        const auto scaleKey = std::bit_cast<std::uint32_t> (s.envScale);
        fall.reach = -1.0f;
        fall.sumKey = std::bit_cast<std::uint32_t> (gateDecaySum);
        if (scaleKey != fall.scaleKey)
        {
            fall.scaleKey = scaleKey;
            return factor;
        }
        if (! (h0 >= -1.0f / 64.0f) || ! std::isfinite (g))
            return factor;
        const float c = 3.0f * s.current[kColResponse];
        const float w = c / (1.0f + c * (1.0f - g));
        if (! (w >= 0.0f))
            return factor;
        fall.at = g;
        fall.w = w;
        fall.h0 = h0;
        fall.e0 = std::expm1 (h0);
        fall.e1 = (1.0f + fall.e0) * h0 * w;
        fall.e2 = fall.e1 * w * (1.0f + 0.5f * h0);
        fall.e3 = fall.e1 * w * w * (1.0f + h0 * (1.0f + h0 * (1.0f / 6.0f)));
        fall.reach = w > 0.0f ? 1.0f / (128.0f * w) : std::numeric_limits<float>::infinity();
        return factor;
    }

    // The fast formulas' fall factor: on the expansion about the envelope while the step length
    // holds and the envelope stays within its reach, else made again. Where the DECAY cords
    // have moved since the expansion was made with their octaves 2^e0, h = h0 2^-(e - e0) /
    // (1 - w d), both factors on their cubics (|ln 2 (e - e0)| <= 1/64, |w d| <= 1/128: remainders
    // below 4e-9 of h), then e^h by gateFallFactor; only where |h0| <= 1/256, so the roundings of
    // h (a few 1e-7 of it) move the factor by less than 0.03 units in its last place.
    inline float gateFallNear (LineState& s, float gateDecaySum, float samplesPerMs) noexcept
    {
        const auto& fall = s.colgarPlan.fall;
        const float d = s.gateEnv - fall.at;
        if (std::bit_cast<std::uint32_t> (s.envScale) == fall.scaleKey && std::abs (d) <= fall.reach) [[likely]]
        {
            if (std::bit_cast<std::uint32_t> (gateDecaySum) == fall.sumKey) [[likely]]
                return 1.0f + (fall.e0 + d * (fall.e1 + d * (fall.e2 + d * fall.e3)));
            const auto octaveExponent = [] (float sum)
            { return std::clamp (3.0f * sum, -3.0f, 3.0f); };
            const float t = kLn2F * (octaveExponent (std::bit_cast<float> (fall.sumKey)) - octaveExponent (gateDecaySum));
            if (fall.h0 >= -1.0f / 256.0f && std::abs (t) <= 1.0f / 64.0f)
            {
                constexpr float kSixth = 1.0f / 6.0f;
                const float x = fall.w * d;
                const float octaves = 1.0f + t * (1.0f + t * (0.5f + t * kSixth));
                const float along = 1.0f + x * (1.0f + x * (1.0f + x));
                return gateFallFactor (fall.h0 * octaves * along);
            }
        }
        return remakeGateFall (s, gateDecaySum, samplesPerMs);
    }

    // One sample of the low-pass gate's envelope: the rise to the peak over the response, then
    // the fall over GATE DECAY, lengthened by RESPONSE near the bottom, by the DECAY cords and by
    // the step length. Runs in LPG mode whether COLGAR is on or not.
    template <bool exact>
    inline void stepGateEnvelopeBy (LineState& s, float gateDecaySum, float samplesPerMs) noexcept
    {
        if (s.responseLeft > 0)
        {
            s.gateEnv += (s.gatePeak - s.gateEnv) / static_cast<float> (s.responseLeft);
            if (--s.responseLeft == 0)
                s.gateEnv = s.gatePeak;
            return;
        }
        if constexpr (exact)
            s.gateEnv *= s.remembered.gateFall ([] (float n)
                                                { return n <= 1.0f ? std::exp (-1.0f) : std::exp (-1.0f / n); },
                                                gateFallSamples (s, gateDecaySum, samplesPerMs));
        else
            s.gateEnv *= gateFallNear (s, gateDecaySum, samplesPerMs);
    }

    inline void stepGateEnvelope (LineState& s, float gateDecaySum, float samplesPerMs) noexcept
    {
        if (s.exactFormulas)
            stepGateEnvelopeBy<true> (s, gateDecaySum, samplesPerMs);
        else
            stepGateEnvelopeBy<false> (s, gateDecaySum, samplesPerMs);
    }

    // COLGAR's choices as the fast formulas read them, decoded once per sub-block after the
    // controls move (the controls hold between): GATE MODE and whether the sub-block may take the
    // lean way (LPG, on and settled, no drive: the crossfade moves only while it has not reached
    // the switch). The tone's and the fall's expansions are kept without the controls as keys,
    // so a new GATE TONE, GATE DECAY or RESPONSE, a sub-block that takes the controls afresh (as
    // after prepare, which may bring a new rate) or one of the exact formulas forgets them.
    inline void prepareColgar (LineState& s, bool afresh) noexcept
    {
        const auto* current = s.current;
        auto& plan = s.colgarPlan;
        if (s.exactFormulas)
        {
            plan.lean = false;
            s.remembered.gateCurvesNear.forget (0);
            plan.fall.reach = -1.0f;
            return;
        }
        plan.mode = choiceIndex (current[kColMode], kGateVcf);
        plan.lean = plan.mode == kGateLpg && isOn (current[kColOn]) && ! (current[kColDrive] > 0.001f)
                    && s.colgarMix == 1.0f;
        plan.rampsStill = s.rampFrom[kRampOpen] == current[kColOpen] && s.rampFrom[kRampGateLevel] == current[kColLevel];
        const auto bits = [] (float v)
        { return std::bit_cast<std::uint32_t> (v); };
        const float tone = current[kColTone];
        if (afresh || bits (tone) != bits (plan.tone))
        {
            s.remembered.gateCurvesNear.forget (0);
            plan.tone = tone;
        }
        const float decay = current[kColDecay], response = current[kColResponse];
        if (afresh || bits (decay) != bits (plan.fall.decay) || bits (response) != bits (plan.fall.response))
        {
            plan.fall.reach = -1.0f;
            plan.fall.decay = decay;
            plan.fall.response = response;
        }
    }

    // The line gain's LEVEL part, LEVEL squared x 1.4.
    inline float levelGain (float level) noexcept { return level * level * 1.4f; }

    // LEVEL's and PAN's ramps for the fast engine's lineGains: still when each starts where it ends
    // and the ramp gives that value on every sample (finite, not -0, which the ramp turns into
    // +0), so LEVEL's gain and PAN are worked out once for the sub-block.
    inline void prepareGains (LineState& s) noexcept
    {
        const auto* current = s.current;
        const auto holds = [] (float from, float to)
        {
            const auto bits = [] (float v)
            { return std::bit_cast<std::uint32_t> (v); };
            return bits (from) == bits (to) && std::isfinite (to) && bits (to) != bits (-0.0f);
        };
        auto& plan = s.gainsPlan;
        plan.still = holds (s.rampFrom[kRampLevel], current[kLineLevel]) && holds (s.rampFrom[kRampPan], current[kLinePan]);
        plan.levelGain = levelGain (current[kLineLevel]);
        plan.pan = current[kLinePan];
    }

    // One sample of COLGAR on x: the switch's crossfade, the gate envelope, then the gate by GATE
    // MODE (LPG, VCA or VCF) at the level OPEN + gate + LEVEL cords, blended with the bypass
    // (x shaped by LLAMADA or by the smoothed note gate) while the switch fades. Returns the
    // COLGAR OUT source. The exact formulas decode the controls and evaluate both curves of the
    // level whenever it moves; the fast ones read prepareColgar's decoding of GATE MODE, touch
    // the crossfade only while it fades and follow the level on the curves' expansions.
    // `lean` (fast formulas only): settled on, in LPG, without drive, as prepareColgar found.
    // The crossfade then stands at 1 for the whole sub-block, and OPEN and GATE LEVEL are read
    // as they stand when their ramps start where they end.
    template <bool exact, bool lean = false>
    [[gnu::always_inline]] inline float colgarSample (LineState& s, float x, const CordSums& sums, float env, float rampFraction, float rate) noexcept
    {
        static_assert (! (exact && lean));
        const auto* current = s.current;
        const auto& plan = s.colgarPlan;
        if (! lean && (exact || s.colgarMix != (isOn (current[kColOn]) ? 1.0f : 0.0f)))
            fadeColgarSwitch (s, rate);
        const int gateMode = lean ? kGateLpg : exact ? choiceIndex (current[kColMode], kGateVcf)
                                                     : plan.mode;
        if (gateMode == kGateLpg)
            stepGateEnvelopeBy<exact> (s, sums.sum[kDstGateDecay], 0.001f * rate);

        const float noteGate = s.gate ? 1.0f : 0.0f;
        bool followed = false;
        float out = 0.0f;
        if (lean || s.colgarMix > 0.0f)
        {
            float amplitude = 0.0f;
            if (gateMode == kGateLpg)
            {
                const float gateVelocity = current[kColVelocity];
                amplitude = s.gateEnv * (gateVelocity * s.gatePeak + 1.0f - gateVelocity);
            }
            else
            {
                s.gateFollow += (noteGate - s.gateFollow) * 0.01f;
                followed = true;
                amplitude = isOn (current[kLlaOn]) ? env : s.gateFollow;
            }

            const bool still = lean && plan.rampsStill;
            const float open = still ? current[kColOpen] : interpolate (s.rampFrom[kRampOpen], current[kColOpen], rampFraction);
            const float level = clampUnit (open + amplitude + sums.sum[kDstLevel]);
            const float gateDrive = current[kColDrive];
            const float driven = ! lean && gateDrive > 0.001f ? drive (x, 5.0f * gateDrive, exact) : x;

            if (gateMode == kGateVca)
            {
                out = driven * level;
            }
            else
            {
                auto& r = s.remembered;
                const float tone = current[kColTone];
                const bool lpg = gateMode == kGateLpg;
                if constexpr (exact)
                {
                    const float b = r.toneLow (gateToneCoefficient, level, tone, rate);
                    s.gateLowA += (driven - s.gateLowA) * b;
                    s.gateLowB += (s.gateLowA - s.gateLowB) * b;
                    out = lpg ? s.gateLowB * r.gatePower (gatePowerCurve, level) : s.gateLowB;
                }
                else
                {
                    const auto [b, power] = r.gateCurvesNear ([tone, rate] (float l)
                                                              { return gateToneExpansion (l, tone, rate); },
                                                              gatePowerExpansion, level, lpg);
                    const float lowA = s.gateLowA + (driven - s.gateLowA) * b;
                    const float lowB = s.gateLowB + (lowA - s.gateLowB) * b;
                    s.gateLowA = lowA;
                    s.gateLowB = lowB;
                    out = lpg ? lowB * power : lowB;
                }
            }
            out *= still ? current[kColLevel] : interpolate (s.rampFrom[kRampGateLevel], current[kColLevel], rampFraction);
        }
        if (! lean && s.colgarMix < 1.0f)
        {
            if (! followed)
                s.gateFollow += (noteGate - s.gateFollow) * 0.01f;
            const float bypass = x * (isOn (current[kLlaOn]) ? env : s.gateFollow);
            out = s.colgarMix > 0.0f ? bypass + (out - bypass) * s.colgarMix : bypass;
        }
        return out;
    }

    // The exact formulas' COLGAR and the fast one off the lean way stay calls of their own; the
    // lean way is short enough to run inside the line's sample.
    template <bool exact>
    [[gnu::noinline]] float runColgarCall (LineState& s, float x, const CordSums& sums, float env, float rampFraction, float rate) noexcept
    {
        return colgarSample<exact> (s, x, sums, env, rampFraction, rate);
    }

    [[gnu::always_inline]] inline float runColgar (LineState& s, float x, const CordSums& sums, float env, float rampFraction, float rate) noexcept
    {
        if (s.exactFormulas)
            return runColgarCall<true> (s, x, sums, env, rampFraction, rate);
        if (s.colgarPlan.lean)
            return colgarSample<false, true> (s, x, sums, env, rampFraction, rate);
        return runColgarCall<false> (s, x, sums, env, rampFraction, rate);
    }

    // Sources, guard, gains and routing ----------------------------------------------------------

    // The signals of this sample that become the line's cord sources.
    struct VoiceSignals
    {
        float timbre = 0.0f;
        float bocina = 0.0f;
        float colgar = 0.0f;
        float envelope = 0.0f;
        float lfo = 0.0f;
        float deriva = 0.0f;
    };

    inline void writeSources (LineState& s, const VoiceSignals& v) noexcept
    {
        auto* sources = s.sources;
        sources[kSrcTimbreOut] = v.timbre;
        sources[kSrcBocinaOut] = v.bocina;
        sources[kSrcColgarOut] = v.colgar;
        sources[kSrcLlamadaEnv] = v.envelope;
        sources[kSrcEsperaLfo] = v.lfo;
        sources[kSrcGate] = s.gate ? 1.0f : 0.0f;
        sources[kSrcVelocity] = s.velocity;
        sources[kSrcNote] = std::clamp ((s.pitch - 60.0f) / 12.0f, -4.0f, 4.0f);
        sources[kSrcAzar] = s.strikeRandom;
        sources[kSrcDeriva] = v.deriva;
    }

    // A sample that is not finite clears what rings (string, resonators, formants, both BOCINA
    // filters, COLGAR's low-passes) and the sources, and plays silence; the voice then recovers
    // from cleared states. Returns the sample to play.
    inline float guardOutput (LineState& s, float output) noexcept
    {
        if (std::isfinite (output))
            return output;
        s.timbre.clearRinging();
        s.bocina.reset();
        s.gateLowA = 0.0f;
        s.gateLowB = 0.0f;
        std::fill (std::begin (s.sources), std::end (s.sources), 0.0f);
        return 0.0f;
    }

    // The largest magnitude of each source since the View last read them.
    inline void holdSourcePeaks (LineState& s) noexcept
    {
        for (int i = 0; i < kNumSources; ++i)
            s.sourcePeak[i] = std::max (s.sourcePeak[i], std::abs (s.sources[i]));
    }

    // holdSourcePeaks for the fast engine, on lanes: the sources 0-3, 2-5 and 10-13 (taking the
    // larger twice changes nothing). The global sources 6-9 stand at 0 in every line's values.
    inline void holdSourcePeaksOnLanes (LineState& s) noexcept
    {
        using namespace lanes;
        static_assert (kNumSources == 14 && kSrcEscuchaEnvelope == 6 && kSrcAudioIn == 9);
        for (const int i : { 0, 2, 10 })
            store (s.sourcePeak + i, lanes::max (load (s.sourcePeak + i), lanes::abs (load (s.sources + i))));
    }

    // What leaves the line on one sample: its gain, the panned sides, and the ECHO and SPACE send
    // amounts.
    struct LineGains
    {
        float gain = 0.0f;
        float left = 0.0f;
        float right = 0.0f;
        float echo = 0.0f;
        float space = 0.0f;

        // A gain, pan or send that is not finite silences the line for the sample.
        bool finite() const noexcept
        {
            return std::isfinite (left) && std::isfinite (right) && std::isfinite (echo) && std::isfinite (space);
        }
    };

    // The line gain (LEVEL squared × 1.4 × the LINE LEVEL cords, 0 while LINE is off), the
    // equal-power pan with the LINE PAN cords, and the sends with their cords, held inside 0..1.
    // LEVEL and PAN move from the sub-block's start by rampFraction.
    // The fast engine's lines (planned) take LEVEL's gain and PAN as prepareGains found them for
    // the sub-block when neither moves through it.
    template <bool planned = false>
    inline LineGains lineGains (LineState& s, float output, const CordSums& sums, float rampFraction) noexcept
    {
        const auto* current = s.current;
        const auto& sum = sums.sum;
        const auto& plan = s.gainsPlan;
        const bool still = planned && plan.still;
        LineGains g;
        const float gain = still ? plan.levelGain : levelGain (interpolate (s.rampFrom[kRampLevel], current[kLineLevel], rampFraction));
        g.gain = isOn (current[kLineOn]) ? gain * std::max (0.0f, 1.0f + sum[kDstLineLevel]) * output : 0.0f;
        const float panNow = still ? plan.pan : interpolate (s.rampFrom[kRampPan], current[kLinePan], rampFraction);
        const auto pan = s.remembered.pan (equalPowerPan, panNow + sum[kDstLinePan]);
        g.left = g.gain * pan.left;
        g.right = g.gain * pan.right;
        g.echo = std::clamp (current[kLineSendA] + sum[kDstEchoSend], 0.0f, 1.0f);
        g.space = std::clamp (current[kLineSendB] + sum[kDstSpaceSend], 0.0f, 1.0f);
        return g;
    }

    // The running sums of one sample that the lines play into.
    struct MixSums
    {
        float& mainL;
        float& mainR;
        float& echoL;
        float& echoR;
        float& spaceL;
        float& spaceR;
    };

    // Into the main sums, and each side into each send scaled by that send's own amount.
    inline void addToSums (const LineGains& g, const MixSums& mix) noexcept
    {
        mix.mainL += g.left;
        mix.mainR += g.right;
        mix.echoL += g.left * g.echo;
        mix.echoR += g.right * g.echo;
        mix.spaceL += g.left * g.space;
        mix.spaceR += g.right * g.space;
    }

    // The fast engine's LineGains on lanes: left, right, ECHO, SPACE.
    inline lanes::Floats4 gainLanes (const LineGains& g) noexcept { return lanes::Floats4 { g.left, g.right, g.echo, g.space }; }

    // LineGains::finite on lanes: x - x is 0 for every finite x and not a number otherwise.
    inline bool finiteLanes (lanes::Floats4 v) noexcept
    {
        const lanes::Ints4 zero = (v - v) == 0.0f;
        return (zero[0] & zero[1] & zero[2] & zero[3]) != 0;
    }

    // addToSums for the fast engine, from the lanes of gainLanes into the sums on lanes.
    inline void addToLanes (lanes::Floats4 g, MixLanes& mix) noexcept
    {
        const lanes::Floats4 sides { g[0], g[1], g[0], g[1] };
        mix.mainEcho += sides * lanes::Floats4 { 1.0f, 1.0f, g[2], g[2] };
        mix.space += sides * lanes::Floats4 { g[3], g[3], 0.0f, 0.0f };
    }

    // Into the line's own output instead (no sends): both sides, or their average on a mono bus.
    inline void addToOwnOutput (const LineGains& g, float* left, float* right, int sampleIndex) noexcept
    {
        if (right != nullptr)
        {
            left[sampleIndex] += g.left;
            right[sampleIndex] += g.right;
        }
        else
        {
            left[sampleIndex] += (g.left + g.right) * 0.5f;
        }
    }

    // Sleep ---------------------------------------------------------------------------------------

    // The level far under hearing (-140 dBFS) below which a quiet line's states count as silent.
    inline constexpr float kSleepLevel = 1.0e-7f;

    inline bool belowSleepLevel (float x) noexcept { return std::abs (x) < kSleepLevel; }

    inline bool belowSleepLevel (const StateVariableFilter& f) noexcept { return belowSleepLevel (f.s1) && belowSleepLevel (f.s2); }

    // Whether nothing reaches the line through its cords on this sample.
    inline bool silentSums (const CordSums& sums) noexcept
    {
        for (int d = 0; d < kNumDests; ++d)
            if (sums.sum[d] != 0.0f || sums.trigMax[d] != 0.0f)
                return false;
        return true;
    }

    // Whether nothing holds or times the line's gate or pitch and LLAMADA and the trigger latches
    // rest.
    inline bool noteAtRest (const LineState& s) noexcept
    {
        if (s.gate || s.gateSamples > 0 || s.heldNote >= 0 || s.retrigLeft > 0 || s.pitchSamples > 0)
            return false;
        return s.envStage == kEnvIdle && s.envValue == 0.0f && ! s.strikeLatch && ! s.gateLatch && ! s.resetLatch;
    }

    // Whether COLGAR's switch has settled and, in LPG mode, its gate envelope has died away (in
    // the other modes it keeps still awake as asleep).
    inline bool colgarAtRest (const LineState& s) noexcept
    {
        const auto* c = s.current;
        const bool lpg = choiceIndex (c[kColMode], kGateVcf) == kGateLpg;
        return s.colgarMix == (isOn (c[kColOn]) ? 1.0f : 0.0f) && ! (lpg && (s.responseLeft > 0 || ! belowSleepLevel (s.gateEnv)));
    }

    // Whether the line may sleep: its sound comes only from what a strike excites (CUERDA, with
    // GOLPE as its morph partner, or GOLPE alone, without SUB), nothing holds or times its gate,
    // LLAMADA rests, COLGAR has settled, and every state between TIMBRE and the output has fallen
    // below the sleep level. What runs on while asleep (ESPERA, DERIVA, the pitch smoothing,
    // TIMBRE's phases, string and resonators) runs exactly as awake, so only states below the
    // sleep level are left standing.
    inline bool quietEnoughToSleep (const LineState& s) noexcept
    {
        const auto* c = s.current;
        const int model = modelIndex (c[kTimModel]);
        const bool struckOnly = model == static_cast<int> (TimbreModel::cuerda)
                                || (model == static_cast<int> (TimbreModel::golpe) && ! (clampUnit (c[kTimMorph]) > 0.001f));
        if (! struckOnly || (isOn (c[kTimOn]) && c[kTimSub] != 0.0f))
            return false;
        if (! noteAtRest (s) || ! colgarAtRest (s))
            return false;
        const auto& t = s.timbre;
        const auto& b = s.bocina;
        return belowSleepLevel (s.gateFollow) && belowSleepLevel (s.gateLowA)
               && belowSleepLevel (s.gateLowB) && belowSleepLevel (t.stringOut) && belowSleepLevel (t.bankOut)
               && belowSleepLevel (t.dcIn) && belowSleepLevel (t.dcOut) && belowSleepLevel (b.first)
               && belowSleepLevel (b.second) && belowSleepLevel (b.vowelBank.filters[0])
               && belowSleepLevel (b.vowelBank.filters[1]) && belowSleepLevel (b.vowelBank.filters[2])
               && belowSleepLevel (s.sources[kSrcBocinaOut]) && belowSleepLevel (s.sources[kSrcColgarOut]);
    }

    // What one sample of a sleeping line came to.
    enum class SleepStep
    {
        slept,    // nothing above the sleep level: the line stays asleep
        wakeNow,  // something reaches it (a cord, its gate): render this sample awake
        wakeNext, // TIMBRE rose above the sleep level on this sample: awake from the next one
    };

    // One sample of a sleeping line: ESPERA, the pitch smoothing, TIMBRE's phases, string and
    // resonators, DERIVA and the cord sources, each exactly as awake and in the same order, so
    // phases and draws stay where they would be; BOCINA, COLGAR and the output, which carry
    // nothing above the sleep level, are skipped.
    inline SleepStep sleepOneSample (LineState& s, const CordSums& sums, double bpm, double sampleRate,
                                     const Directorio& directorio) noexcept
    {
        if (! silentSums (sums) || s.gate || s.retrigLeft > 0 || s.pitchSamples > 0 || s.envStage != kEnvIdle)
            return SleepStep::wakeNow;

        const auto rate = static_cast<float> (sampleRate);
        const float rates = rateFactor (s, sums.sum[kDstRate]);
        advanceEspera (s, esperaRateHz (s, bpm, rates), false, sampleRate);
        advanceLfoFade (s, 0.001f * rate);
        const float lfo = esperaOutput (s);
        smoothPitchModulation (s, quantisedPitchModulation (s.pitch, sums.sum[kDstPitch], directorio), rate);
        const float y = timbreModelSample (s, lineFrequency (s, rate), sums, rate);
        const float deriva = advanceDeriva (s, rates, sampleRate);
        writeSources (s, { 0.0f, 0.0f, 0.0f, 0.0f, lfo, deriva });
        holdSourcePeaks (s);
        return belowSleepLevel (y) ? SleepStep::slept : SleepStep::wakeNext;
    }

    // The start of an awake line's sample, alike in both engines: a sleeping line runs only what
    // carries on exactly and wakes when anything reaches it (false: it stays asleep for this
    // sample); then the trigger edges, the retrig repeats (struck through `strike`), the step's
    // gate length, glide, and a STRIKE trigger's ping of COLGAR.
    template <typename Strike>
    [[gnu::always_inline]] inline bool startLineSample (LineState& s, const CordSums& sums, double bpm, double sampleRate,
                                                        const Directorio& directorio, TriggerEdges& edges, Strike&& strike) noexcept
    {
        if (s.asleep)
        {
            const auto step = sleepOneSample (s, sums, bpm, sampleRate, directorio);
            if (step != SleepStep::wakeNow)
            {
                s.asleep = step == SleepStep::slept;
                return false;
            }
            s.asleep = false;
        }
        edges = updateTriggers (s, sums);
        if (const auto repeat = countRetrig (s))
            strike (*repeat);
        countGate (s);
        stepGlide (s);
        if (edges.strike)
            pingGate (s, sums.trigMax[kDstStrike], static_cast<float> (sampleRate));
        return true;
    }

    // Rest ----------------------------------------------------------------------------------------

    // How a line that no cord touches may rest (skip its samples altogether).
    enum class RestKind
    {
        none,    // it plays on, or something moves that only running it would carry on
        silent,  // asleep as quietEnoughToSleep says, string and resonators quiet
        replays, // TIMBRE sounds on behind a COLGAR or LINE switch that silences it: on waking the
                 // line replays its last samples (at most restReplayLimit) to bring its filters to
                 // where they would stand
    };

    // The longest replay: 2048 samples at 48 kHz (43 ms), what the filters after the DC blocker
    // (COLGAR's 40 Hz low-passes the slowest) forget to -90 dB. A block replays at most
    // kReplayPerSample samples for each of its own, so waking costs a bounded share of the block:
    // a line woken when that is spent replays shorter, cut to what is left, an eighth of the
    // longest at least.
    inline constexpr int kReplayPerSample = 24;

    inline int restReplayLimit (double sampleRate) noexcept
    {
        return std::max (1, static_cast<int> (std::ceil (2048.0 * sampleRate / 48000.0)));
    }

    // Whether nothing of what the line plays reaches its output: LINE off, or COLGAR on (settled)
    // in LPG or VCA with OPEN at 0 and its gate shut (LPG: the gate envelope died away; VCA:
    // LLAMADA at rest, or without LLAMADA the followed note gate below the sleep level).
    inline bool outputShut (const LineState& s) noexcept
    {
        const auto* c = s.current;
        if (! isOn (c[kLineOn]))
            return true;
        const int mode = choiceIndex (c[kColMode], kGateVcf);
        if (! isOn (c[kColOn]) || s.colgarMix != 1.0f || mode == kGateVcf || c[kColOpen] != 0.0f || s.rampFrom[kRampOpen] != 0.0f)
            return false;
        return mode == kGateLpg || isOn (c[kLlaOn]) || belowSleepLevel (s.gateFollow);
    }

    // Whether the model, and its morph partner when it morphs, is a plain function of TIMBRE's two
    // phases (PAR, DOBLADO, PLIEGUE): the sum of a wave of each phase.
    inline bool playsWithoutState (const LineState& s) noexcept
    {
        const auto stateless = [] (int m)
        {
            return m == static_cast<int> (TimbreModel::par) || m == static_cast<int> (TimbreModel::doblado)
                   || m == static_cast<int> (TimbreModel::pliegue);
        };
        const int model = modelIndex (s.current[kTimModel]);
        return stateless (model) && (! (clampUnit (s.current[kTimMorph]) > 0.001f) || stateless ((model + 1) % kTimbreModelCount));
    }

    // Whether the model or its morph partner draws from the line's generator on every sample.
    inline bool drawsEverySample (const LineState& s) noexcept
    {
        const auto* c = s.current;
        const int model = modelIndex (c[kTimModel]);
        const int banda = static_cast<int> (TimbreModel::banda);
        return model == banda || (model >= 0 && clampUnit (c[kTimMorph]) > 0.001f && (model + 1) % kTimbreModelCount == banda);
    }

    // How the line may rest, given that no cord reads or reaches it: its note, envelope and latches
    // at rest, no slide under way, the pitch modulation at zero, string and resonators quiet and
    // no draws per sample; then silent if asleep, or replaying if only its output is shut.
    inline RestKind restKind (const LineState& s) noexcept
    {
        if (! noteAtRest (s) || s.slideBlocks > 0 || s.pitchModA != 0.0f || s.pitchModB != 0.0f || s.pitchMod != 0.0f)
            return RestKind::none;
        if (! s.timbre.ringingQuiet() || drawsEverySample (s))
            return RestKind::none;
        if (quietEnoughToSleep (s))
            return RestKind::silent;
        return colgarAtRest (s) && outputShut (s) && playsWithoutState (s) ? RestKind::replays : RestKind::none;
    }

    // TIMBRE's increments per sample at the line's frequency: the two detuned phases and SUB, as
    // TimbreVoice::render steps them.
    inline std::array<double, 3> timbreSteps (LineState& s, float rate) noexcept
    {
        const double i = lineFrequency (s, rate) / rate;
        const double detune = 0.012 * clampUnit (s.current[kTimColor]);
        return { i * (1.0 + detune), i * (1.0 - detune), 0.5 * i };
    }

    inline double wrapTurns (double phase) noexcept { return phase - std::floor (phase); }

    // Brings a resting line forward by n samples: ESPERA (its phase and fade), DERIVA and
    // TIMBRE's phases as they would have run, a cycle's draws in the order they come awake, then
    // the ESPERA and DERIVA sources. The states of string, resonators, filters and gates stay:
    // they stand below the sleep level, or are replayed on waking.
    inline void restForward (LineState& s, int n, double bpm, double sampleRate) noexcept
    {
        if (n <= 0)
            return;
        // A line that rested through a switch from the exact formulas has no decoding of its controls yet.
        if (! s.exactFormulas && ! s.modulation.fresh)
            decodeModulation (s, sampleRate);
        const auto rate = static_cast<float> (sampleRate);
        const float rates = rateFactor (s, 0.0f);
        const double lfoRate = esperaRateHz (s, bpm, rates);
        const double derivaStep = std::max (0.01, s.current[kEspRate] * static_cast<double> (rates)) / sampleRate;
        const bool lfoWraps = s.lfoRunning && s.lfoPhase + n * (lfoRate / sampleRate) >= 1.0;
        if (lfoWraps || s.derivaPhase + n * derivaStep >= 1.0)
        {
            for (int j = 0; j < n; ++j)
            {
                advanceEspera (s, lfoRate, false, sampleRate);
                advanceDeriva (s, rates, sampleRate);
            }
        }
        else
        {
            if (s.lfoRunning)
                s.lfoPhase += n * (lfoRate / sampleRate);
            s.derivaPhase += n * derivaStep;
        }
        if (s.lfoFade < 1.0f)
        {
            const float fadeSamples = s.current[kEspFade] * 0.001f * rate;
            s.lfoFade = std::min (1.0f, s.lfoFade + static_cast<float> (n) * (fadeSamples <= 1.0f ? 1.0f : 1.0f / fadeSamples));
        }

        const auto steps = timbreSteps (s, rate);
        auto& t = s.timbre;
        t.phaseA = wrapTurns (t.phaseA + n * steps[0]);
        t.phaseB = wrapTurns (t.phaseB + n * steps[1]);
        t.subPhase = wrapTurns (t.subPhase + n * steps[2]);
        s.restLength += n;

        auto* sources = s.sources;
        sources[kSrcEsperaLfo] = esperaOutputAt (s, s.exactFormulas);
        sources[kSrcDeriva] = derivaOutputAt (s, s.exactFormulas);
        holdSourcePeaks (s);
    }

    // What the DC blocker takes away (its one-pole low-pass at about 10 Hz) on the next sample
    // of a model played steadily at its present phases and pitch: the model's mean and, harmonic
    // by harmonic, each phase's wave through that low-pass. The model is the sum of a wave of
    // phase A and a wave of phase B (playsWithoutState), each measured at kDcPoints phases of
    // its cycle with the other phase held.
    inline double steadyDcLow (LineState& s, float rate) noexcept
    {
        constexpr int kDcPoints = 128, kDcHarmonics = 48;
        auto& t = s.timbre;
        const auto* current = s.current;
        TimbreInputs in;
        in.frequency = lineFrequency (s, rate);
        in.increment = in.frequency / rate;
        in.color = clampUnit (current[kTimColor]);
        in.shape = clampUnit (current[kTimShape]);
        in.sampleRate = rate;
        in.exact = s.exactFormulas;
        const int model = modelIndex (current[kTimModel]);
        const float morph = clampUnit (current[kTimMorph]);
        juce::Random unused { 1 }; // the models played here draw nothing
        const double i = in.increment;
        const double detune = 0.012 * in.color;
        const double steps[2] = { i * (1.0 + detune), i * (1.0 - detune) };
        const double startA = t.phaseA, startB = t.phaseB;
        const double next[2] = { wrapTurns (startA + steps[0]), wrapTurns (startB + steps[1]) };

        const auto sampleAt = [&] (double a, double b)
        {
            t.phaseA = a;
            t.phaseB = b;
            const float own = t.model (model, in, unused);
            return morph > 0.001f ? own * (1.0f - morph) + t.model ((model + 1) % kTimbreModelCount, in, unused) * morph : own;
        };

        const double r = 1.0 - static_cast<double> (kTwoPiF * 10.0f / rate);
        constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;
        double cosines[kDcPoints], sines[kDcPoints];
        for (int j = 0; j < kDcPoints; ++j)
        {
            cosines[j] = std::cos (twoPi * j / kDcPoints);
            sines[j] = std::sin (twoPi * j / kDcPoints);
        }
        const double both = sampleAt (next[0], next[1]);
        double low = -both;
        for (int osc = 0; osc < 2; ++osc)
        {
            double wave[kDcPoints];
            double mean = 0.0;
            for (int j = 0; j < kDcPoints; ++j)
            {
                const double p = wrapTurns (next[osc] + (double) j / kDcPoints);
                wave[j] = osc == 0 ? sampleAt (p, next[1]) : sampleAt (next[0], p);
                mean += wave[j];
            }
            low += mean / kDcPoints;
            for (int h = 1; h <= kDcHarmonics; ++h)
            {
                double re = 0.0, im = 0.0;
                for (int j = 0; j < kDcPoints; ++j)
                {
                    const int k = (h * j) % kDcPoints;
                    re += wave[j] * cosines[k];
                    im -= wave[j] * sines[k];
                }
                const std::complex<double> c { re / kDcPoints, im / kDcPoints };
                const std::complex<double> back = std::polar (1.0, -twoPi * h * steps[osc]);
                low += 2.0 * (c * (1.0 - r) * back / (1.0 - r * back)).real();
            }
        }
        t.phaseA = startA;
        t.phaseB = startB;
        return low;
    }

    // A line that rested with its output shut replays its last samples of TIMBRE, BOCINA and
    // COLGAR: all of them from the phases it rested at when it rested no longer than
    // restReplayLimit samples, else the last restReplayLimit from phases set back by as many
    // samples, which leaves what its filters held before below what they forget over that time,
    // and the DC blocker (which forgets far more slowly) set to its steady state.
    // `budget` is what is left of the block's replay work: a replay longer than that is cut to it,
    // but to no less than an eighth of the longest. Returns the samples replayed.
    inline int replayRest (LineState& s, float rate, int budget) noexcept
    {
        auto& t = s.timbre;
        const int limit = restReplayLimit (rate);
        int n = static_cast<int> (std::min<std::int64_t> (s.restLength, limit));
        if (n > budget)
            n = std::max (budget, limit / 8);
        if (n <= 0)
            return 0;
        if (s.restLength <= n)
        {
            t.phaseA = s.restPhase[0];
            t.phaseB = s.restPhase[1];
            t.subPhase = s.restPhase[2];
        }
        else
        {
            const auto steps = timbreSteps (s, rate);
            t.phaseA = wrapTurns (t.phaseA - n * steps[0]);
            t.phaseB = wrapTurns (t.phaseB - n * steps[1]);
            t.subPhase = wrapTurns (t.subPhase - n * steps[2]);
            // The DC blocker starts where it would stand after playing these phases for ever, so
            // the replay need not outlast its slow memory.
            const double low = steadyDcLow (s, rate);
            t.dcIn = 0.0f;
            t.dcOut = static_cast<float> (-low / (1.0 - kTwoPiF * 10.0f / rate));
        }
        const CordSums none;
        const float frequency = lineFrequency (s, rate);
        const float env = envelopeOutput (s);
        for (int j = 0; j < n; ++j)
        {
            const float timbreOut = runTimbre (s, frequency, none, rate);
            guardOutput (s, runColgar (s, runBocina (s, timbreOut, none, env, rate), none, env, 1.0f, rate));
        }
        return n;
    }
}
