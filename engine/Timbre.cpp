#include "engine/Timbre.h"

#include "engine/FastMath.h"
#include "engine/Lanes.h"
#include "engine/VoiceDsp.h"

#include <algorithm>
#include <cmath>

namespace vorn::tembra
{
    namespace
    {
        // GOLPE's resonator frequency ratios: SHAPE 0, 0.5 and 1 play rows 0, 1 and 2 and blend
        // straight in between.
        constexpr float kRatios[3][kResonatorCount] = {
            { 1.0f, 1.59f, 2.14f, 2.3f, 2.65f, 2.92f },
            { 1.0f, 2.756f, 5.404f, 8.933f, 13.344f, 18.64f },
            { 1.0f, 2.32f, 4.25f, 6.63f, 9.38f, 12.5f },
        };

        float fraction (float t) noexcept
        {
            return t - std::floor (t);
        }

        // fraction (t) for a t >= 0 below 2 by one subtraction (exact there, so bit for bit the
        // same); any other t by the floor.
        float fractionBelowTwo (float t) noexcept
        {
            const float w = t >= 1.0f ? t - 1.0f : t;
            return w > 0.0f && w < 1.0f ? w : fraction (t);
        }

        // fraction (t) by truncation to an integer, bit for bit the floor's for |t| < 2^22 (but
        // for the sign of a zero result); any other t by the floor.
        float fractionSmall (float t) noexcept
        {
            if (! (std::abs (t) < 4194304.0f))
                return fraction (t);
            const auto whole = static_cast<float> (static_cast<int> (t));
            return t - (whole > t ? whole - 1.0f : whole);
        }

        float clampSigned (float x, float limit) noexcept
        {
            return std::clamp (x, -limit, limit);
        }

        // The band-limiting correction of a unit step for phase t 0..1 advancing by i per sample.
        [[gnu::always_inline]] inline float blepAt (float t, float i) noexcept
        {
            if (t < i)
            {
                const float x = t / i;
                return 2.0f * x - x * x - 1.0f;
            }
            if (t > 1.0f - i)
            {
                const float x = (t - 1.0f) / i;
                return x * x + 2.0f * x + 1.0f;
            }
            return 0.0f;
        }

        // The saw 2t - 1 at phase t less its band-limiting correction blep (t, i), of floats or
        // of lanes.
        template <typename T, typename Blep>
        [[gnu::always_inline]] inline T sawLess (T t, T i, Blep&& blep) noexcept
        {
            return 2.0f * t - 1.0f - blep (t, i);
        }

        // The formulas of the models with the library's functions (Exact) or the approximations
        // and the inline steps of the same arithmetic: here the band-limited saw by the calls of
        // bandLimitedSaw and blep, or inline.
        template <bool Exact>
        float sawOf (float t, float i) noexcept
        {
            if constexpr (Exact)
                return bandLimitedSaw (t, i);
            else
                return sawLess (t, i, blepAt);
        }

        // sin(2 pi t), the library's or the approximation.
        template <bool Exact>
        float sineOfTurns (float t) noexcept
        {
            if constexpr (Exact)
                return std::sin (kTwoPiF * t);
            else
                return fast::sinTurns (t);
        }

        template <bool Exact>
        [[gnu::always_inline]] inline float parSample (float a, float b, float i, float h) noexcept
        {
            const float width = h < 0.5f ? 0.5f : 0.5f - 0.8f * (h - 0.5f);
            const float pulseMix = std::min (2.0f * h, 1.0f);
            const auto osc = [&] (float t)
            {
                const float saw = sawOf<Exact> (t, i);
                const float pulse = saw - sawOf<Exact> (Exact ? fraction (t + width) : fractionBelowTwo (t + width), i) + 2.0f * width - 1.0f;
                return saw * (1.0f - pulseMix) + pulse * pulseMix;
            };
            return (osc (a) + osc (b)) * 0.5f;
        }

        // parSample on the approximations' path: its four saws in four lanes, bit for bit the
        // scalar steps, while no saw is near its wrap (no band-limiting correction) and both
        // shifted phases lie inside (0, 1) after one subtraction; elsewhere the scalar steps.
        [[gnu::always_inline]] inline float parSampleLanes (float a, float b, float i, float h) noexcept
        {
            using lanes::Floats4;
            const float width = h < 0.5f ? 0.5f : 0.5f - 0.8f * (h - 0.5f);
            const float pulseMix = std::min (2.0f * h, 1.0f);
            const Floats4 one = Floats4 {} + 1.0f;
            const Floats4 shifted = Floats4 { a, b, a, b } + Floats4 { 0.0f, 0.0f, width, width };
            const Floats4 t = shifted - lanes::select (shifted >= one, one, Floats4 {});
            const int inside = lanes::laneBits ((t > 0.0f) & (t < one));
            const int nearWrap = lanes::laneBits ((t < i) | (t > one - i));
            if ((inside & 0b1100) != 0b1100 || nearWrap != 0)
                return parSample<false> (a, b, i, h);

            const auto awayFromTheWraps = [] (Floats4, Floats4)
            { return Floats4 {}; }; // no correction
            const Floats4 saws = sawLess (t, Floats4 {} + i, awayFromTheWraps);
            const Floats4 pulses = saws - __builtin_shufflevector (saws, saws, 2, 3, 2, 3) + 2.0f * width - 1.0f;
            const Floats4 oscs = saws * (1.0f - pulseMix) + pulses * pulseMix;
            return (oscs[0] + oscs[1]) * 0.5f;
        }

        // A sine folder: COLOR sets the gain 1..8, SHAPE the bias.
        template <bool Exact>
        [[gnu::always_inline]] inline float dobladoSample (float a, float c, float h) noexcept
        {
            const float s = sineOfTurns<Exact> (a);
            const float fold = s * (7.0f * c + 1.0f) + 2.0f * (h - 0.5f);
            return 0.9f * (Exact ? std::sin (fold * kPiF / 2.0f) : fast::sinTurns (0.25f * fold));
        }

        // A base wave from sine (SHAPE 0) through triangle and saw to square (SHAPE 1), folded
        // by a triangle fold whose gain COLOR sets.
        template <bool Exact>
        [[gnu::always_inline]] inline float pliegueSample (float a, float i, float c, float h) noexcept
        {
            const float v = 3.0f * h;
            const auto sine = [a]
            { return sineOfTurns<Exact> (a); };
            const auto triangle = [a]
            { return 1.0f - 4.0f * std::abs (a - 0.5f); };
            const auto saw = [a, i]
            { return sawOf<Exact> (a, i); };
            const auto sawHalf = [a, i]
            { return sawOf<Exact> (Exact ? fraction (a + 0.5f) : fractionBelowTwo (a + 0.5f), i); };

            // The exact formulas work out all four waves, the approximations only the two blended.
            float w = 0.0f;
            if constexpr (Exact)
            {
                const float s = sine(), t = triangle(), z = saw(), zh = sawHalf();
                if (v < 1.0f)
                    w = s + (t - s) * v;
                else if (v < 2.0f)
                    w = t + (v - 1.0f) * (z - t);
                else
                    w = z - (v - 2.0f) * zh;
            }
            else if (v < 1.0f)
            {
                const float s = sine();
                w = s + (triangle() - s) * v;
            }
            else if (v < 2.0f)
            {
                const float t = triangle();
                w = t + (v - 1.0f) * (saw() - t);
            }
            else
            {
                w = saw() - (v - 2.0f) * sawHalf();
            }

            const float b = ((12.0f * c + 1.0f) * w + 1.0f) * 0.25f;
            return 0.85f * (1.0f - 4.0f * std::abs ((Exact ? fraction (b) : fractionSmall (b)) - 0.5f));
        }

        constexpr bool stringModel (int model, bool morphing) noexcept
        {
            return model == static_cast<int> (TimbreModel::cuerda) || (morphing && model == static_cast<int> (TimbreModel::doblado));
        }

        constexpr bool resonatorModel (int model, bool morphing) noexcept
        {
            return model == static_cast<int> (TimbreModel::golpe) || (morphing && model == static_cast<int> (TimbreModel::cuerda));
        }

        // The model a MORPH blends model (0..6) into.
        constexpr int morphPartner (int model) noexcept
        {
            return model + 1 < kTimbreModelCount ? model + 1 : 0;
        }
    }

    float blep (float t, float i) noexcept
    {
        return blepAt (t, i);
    }

    float bandLimitedSaw (float t, float i) noexcept
    {
        return sawLess (t, i, blep);
    }

    bool playsString (int model, bool morphing) noexcept
    {
        return stringModel (model, morphing);
    }

    bool playsResonators (int model, bool morphing) noexcept
    {
        return resonatorModel (model, morphing);
    }

    void TimbreVoice::prepare (double sampleRate)
    {
        const auto length = static_cast<size_t> (std::floor (sampleRate / 12.0)) + 8;
        string.assign (length, 0.0f);
        stringWrite = 0;
        stringQuietRun = 1 << 30;
    }

    bool TimbreVoice::resonatorsQuiet() const noexcept
    {
        for (size_t m = 0; m < (size_t) kResonatorCount; ++m)
            if (! (std::abs (modeRe[m]) < kQuietLevel && std::abs (modeIm[m]) < kQuietLevel))
                return false;
        return true;
    }

    bool TimbreVoice::ringingQuiet() const noexcept
    {
        return stringQuietRun >= static_cast<int> (string.size()) && std::abs (stringLoop) < kQuietLevel && resonatorsQuiet();
    }

    namespace
    {
        // One sample of the rotation of the Count modes from First on; returns their new
        // imaginary parts.
        template <size_t First, int Count>
        lanes::Floats4 rotateLanes (TimbreVoice& v) noexcept
        {
            using lanes::Floats4;
            const Floats4 c = lanes::loadFirst<Count> (v.modeCos.data() + First);
            const Floats4 s = lanes::loadFirst<Count> (v.modeSin.data() + First);
            const Floats4 re = lanes::loadFirst<Count> (v.modeRe.data() + First);
            const Floats4 im = lanes::loadFirst<Count> (v.modeIm.data() + First);
            const Floats4 newIm = s * re + c * im;
            lanes::storeFirst<Count> (v.modeRe.data() + First, c * re - s * im);
            lanes::storeFirst<Count> (v.modeIm.data() + First, newIm);
            return newIm;
        }

        // The resonators' rotation of one sample, bit for bit the scalar loop's: the six modes
        // as four lanes and two, then bankOut summed in mode order.
        [[gnu::always_inline]] inline void rotateModes (TimbreVoice& v) noexcept
        {
            static_assert (kResonatorCount == 6);
            const lanes::Floats4 low = rotateLanes<0, 4> (v);
            const lanes::Floats4 high = rotateLanes<4, 2> (v);
            v.bankOut = (((((v.bankOut + low[0]) + low[1]) + low[2]) + low[3]) + high[0]) + high[1];
        }

        // TimbreVoice::advance with the library's phase wrap (Exact) or the inline one of the same
        // arithmetic: one sample of the phases, the string and the resonators.
        // `heard`: the string and the resonators run whatever the model; `stringHeard()` and
        // `resonatorsHeard()`: whether the heard model or its morph partner plays them, asked
        // only when `heard` is false.
        template <bool Exact, typename StringHeard, typename ResonatorsHeard>
        [[gnu::always_inline]] inline void advanceVoice (TimbreVoice& v, const TimbreInputs& in, bool heard, StringHeard&& stringHeard,
                                                         ResonatorsHeard&& resonatorsHeard) noexcept
        {
            const double i = in.increment;
            const double detune = 0.012 * in.color;
            if constexpr (Exact)
            {
                v.phaseA += i * (1.0 + detune);
                v.phaseB += i * (1.0 - detune);
                v.subPhase += 0.5 * i;
                v.phaseA -= std::floor (v.phaseA);
                v.phaseB -= std::floor (v.phaseB);
                v.subPhase -= std::floor (v.subPhase);
            }
            else
            {
                v.phaseA = dsp::fractionAfterStep (v.phaseA, i * (1.0 + detune));
                v.phaseB = dsp::fractionAfterStep (v.phaseB, i * (1.0 - detune));
                v.subPhase = dsp::fractionAfterStep (v.subPhase, 0.5 * i);
            }
            // The string: a delay of one period read with linear interpolation, fed back through a
            // one-pole loop filter. COLOR brightens and lengthens it.
            auto& string = v.string;
            const int n = static_cast<int> (string.size());
            v.stringOut = 0.0f;
            if (n >= 8 && (heard || stringHeard() || v.stringQuietRun < n || ! (std::abs (v.stringLoop) < TimbreVoice::kQuietLevel)))
            {
                float period = in.sampleRate / in.frequency;
                if (! (period >= 2.0f))
                    period = 2.0f;
                period = std::min (period, static_cast<float> (n - 3));

                float readPosition = static_cast<float> (v.stringWrite) - period;
                while (readPosition < 0.0f)
                    readPosition += static_cast<float> (n);
                int index = static_cast<int> (readPosition);
                const float between = readPosition - static_cast<float> (index);
                if (index >= n)
                    index -= n;
                const float here = string[(size_t) index];
                const float next = string[(size_t) (index + 1 < n ? index + 1 : 0)];
                v.stringOut = here + (next - here) * between;

                const float b = (1.0f - in.color) * 0.55f + 0.05f;
                v.stringLoop = (1.0f - b) * v.stringOut + b * v.stringLoop;
                const float written = (0.99f + 0.0095f * in.color) * v.stringLoop;
                string[(size_t) v.stringWrite] = written;
                v.stringQuietRun = std::abs (written) < TimbreVoice::kQuietLevel ? std::min (v.stringQuietRun + 1, 1 << 30) : 0;
                v.stringWrite = v.stringWrite + 1 < n ? v.stringWrite + 1 : 0;
            }

            // The resonators: each a decaying rotation of its (re, im) state.
            v.bankOut = 0.0f;
            if (! heard && ! resonatorsHeard() && (v.resonatorsStill || v.resonatorsQuiet()))
            {
                v.resonatorsStill = true; // unheard and quiet, they keep still until a strike kicks them
                return;
            }
            v.resonatorsStill = false;
            if constexpr (Exact)
            {
                for (size_t m = 0; m < (size_t) kResonatorCount; ++m)
                {
                    const float re = v.modeCos[m] * v.modeRe[m] - v.modeSin[m] * v.modeIm[m];
                    const float im = v.modeSin[m] * v.modeRe[m] + v.modeCos[m] * v.modeIm[m];
                    v.modeRe[m] = re;
                    v.modeIm[m] = im;
                    v.bankOut += im;
                }
            }
            else
            {
                rotateModes (v);
            }
        }

        // TimbreVoice::model with the library's functions (Exact) or the approximations, the
        // inline steps of the same arithmetic and the coefficients remembered while they hold.
        template <bool Exact>
        [[gnu::always_inline]] inline float modelSample (TimbreVoice& v, int model, const TimbreInputs& in, juce::Random& random) noexcept
        {
            if (model < 0 || model >= kTimbreModelCount)
                return 0.0f;

            const float a = static_cast<float> (v.phaseA);
            const float b = static_cast<float> (v.phaseB);
            const float i = in.increment;
            const float c = in.color;
            const float h = in.shape;

            switch (static_cast<TimbreModel> (model))
            {
                case TimbreModel::par:
                    if constexpr (Exact)
                        return parSample<true> (a, b, i, h);
                    else
                        return parSampleLanes (a, b, i, h);

                case TimbreModel::doblado:
                    return dobladoSample<Exact> (a, c, h);

                case TimbreModel::cuerda:
                    return clampSigned (v.stringOut * 1.4f, 1.5f);

                case TimbreModel::golpe:
                    return clampSigned (v.bankOut * 2.2f, 1.5f);

                case TimbreModel::vocal:
                {
                    const float saw = sawOf<Exact> (a, i);
                    if constexpr (Exact)
                        return v.vowelFormants.process (saw, formantFrequencies (c, h + 0.6f), 0.12f, in.sampleRate) * 0.12f * 2.5f;
                    else
                        return v.vowelFormants.processVowel (saw, c, h + 0.6f, 0.12f, in.sampleRate) * 0.12f * 2.5f;
                }

                case TimbreModel::banda:
                {
                    const float d = random.nextFloat() * 2.0f - 1.0f;
                    v.noiseLow += ((1.0f - h) * 0.95f + 0.05f) * (d - v.noiseLow);
                    if constexpr (Exact)
                    {
                        const float q = 80.0f * c * c + 0.7f;
                        const float band = v.bandState.step (v.noiseLow, v.bandGain (svfGain, in.frequency, in.sampleRate), 1.0f / q).band;
                        return 4.0f * band / std::sqrt (q);
                    }
                    else
                    {
                        const auto band = v.bandCoefficients ([] (float colour, float g)
                                                              {
                                                                  const float q = 80.0f * colour * colour + 0.7f;
                                                                  return TimbreVoice::BandCoefficients { svfCoefficients (g, 1.0f / q), std::sqrt (q) }; },
                                                              c, v.bandGain (svfGainFast, in.frequency, in.sampleRate));
                        return 4.0f * v.bandState.step (v.noiseLow, band.filter).band / band.rootQ;
                    }
                }

                case TimbreModel::pliegue:
                    return pliegueSample<Exact> (a, i, c, h);
            }
            return 0.0f;
        }

        void hearModel (TimbreVoice& v, int model, bool morphing, bool exactFormulas) noexcept
        {
            v.exact = exactFormulas;
            v.heardModel = model < 0 || model >= kTimbreModelCount ? kTimbreModelCount : model;
            v.heardMorphing = morphing;
        }

        // TimbreVoice::advance as the voice has heard its model, with the library's phase wrap
        // (Exact) or the inline one.
        template <bool Exact>
        [[gnu::always_inline]] inline void advanceHeard (TimbreVoice& v, const TimbreInputs& in) noexcept
        {
            if constexpr (Exact)
                advanceVoice<true> (
                    v, in, v.heardModel < 0 || v.exact, [&v]
                    { return playsString (v.heardModel, v.heardMorphing); },
                    [&v]
                    { return playsResonators (v.heardModel, v.heardMorphing); });
            else
                advanceVoice<false> (
                    v, in, v.heardModel < 0 || v.exact, [&v]
                    { return stringModel (v.heardModel, v.heardMorphing); },
                    [&v]
                    { return resonatorModel (v.heardModel, v.heardMorphing); });
        }

        // One sample on the approximations' path of model Own (0..6) alone (Partner -1) or
        // blended by MORPH into Partner, the models known as the code is made, so each pair
        // runs its own straight code.
        template <int Own, int Partner>
        float renderPair (TimbreVoice& v, float morph, const TimbreInputs& in, juce::Random& random) noexcept
        {
            constexpr bool morphing = Partner >= 0;
            advanceVoice<false> (
                v, in, false, []
                { return stringModel (Own, morphing); },
                []
                { return resonatorModel (Own, morphing); });
            const float own = modelSample<false> (v, Own, in, random);
            if constexpr (! morphing)
                return own;
            else
                return own * (1.0f - morph) + modelSample<false> (v, Partner, in, random) * morph;
        }

        using PairRender = float (*) (TimbreVoice&, float, const TimbreInputs&, juce::Random&) noexcept;

        template <int Own>
        constexpr std::array<PairRender, 2> pairRenders() noexcept
        {
            return { &renderPair<Own, -1>, &renderPair<Own, morphPartner (Own)> };
        }

        // Per model, alone and morphing.
        constexpr std::array<std::array<PairRender, 2>, kTimbreModelCount> kPairRenders {
            pairRenders<0>(), pairRenders<1>(), pairRenders<2>(), pairRenders<3>(), pairRenders<4>(), pairRenders<5>(), pairRenders<6>()
        };
        static_assert (kTimbreModelCount == 7);

        // TimbreVoice::render on the approximations' path (apart from the exact one, so neither
        // pays for the registers the other needs).
        [[gnu::noinline]] float renderFast (TimbreVoice& v, int model, float morph, const TimbreInputs& in, juce::Random& random) noexcept
        {
            const bool morphing = morph > 0.001f;
            hearModel (v, model, morphing, false);
            if (model >= 0 && model < kTimbreModelCount)
                return kPairRenders[(size_t) model][morphing ? 1 : 0](v, morph, in, random);
            advanceHeard<false> (v, in); // an unknown model plays nothing
            return 0.0f;
        }
    }

    void TimbreVoice::hear (int model, bool morphing, bool exactFormulas) noexcept
    {
        hearModel (*this, model, morphing, exactFormulas);
    }

    namespace
    {
        [[gnu::noinline]] float modelFast (TimbreVoice& v, int model, const TimbreInputs& in, juce::Random& random) noexcept
        {
            return modelSample<false> (v, model, in, random);
        }
    }

    void TimbreVoice::advance (const TimbreInputs& in) noexcept
    {
        advanceHeard<true> (*this, in);
    }

    float TimbreVoice::model (int model, const TimbreInputs& in, juce::Random& random) noexcept
    {
        if (! in.exact)
            return modelFast (*this, model, in, random);
        return modelSample<true> (*this, model, in, random);
    }

    float TimbreVoice::render (int modelIndex, float morph, const TimbreInputs& in, juce::Random& random) noexcept
    {
        return in.exact ? renderExact (modelIndex, morph, in, random) : renderFast (*this, modelIndex, morph, in, random);
    }

    float TimbreVoice::renderExact (int modelIndex, float morph, const TimbreInputs& in, juce::Random& random) noexcept
    {
        hear (modelIndex, morph > 0.001f, in.exact);
        advance (in);
        const float own = model (modelIndex, in, random);
        if (! (morph > 0.001f))
            return own;

        const bool known = modelIndex >= 0 && modelIndex < kTimbreModelCount;
        const float partner = known ? model ((modelIndex + 1) % kTimbreModelCount, in, random) : 0.0f;
        return own * (1.0f - morph) + partner * morph;
    }

    void TimbreVoice::excite (float v, float pitch, float shape, juce::Random& random, float sampleRate) noexcept
    {
        const bool heard = heardModel < 0 || exact;
        const bool intoString = heard || playsString (heardModel, heardMorphing);
        const int n = static_cast<int> (string.size());
        if (n >= 8)
        {
            float frequency = pitchToHz (pitch);
            if (! (frequency >= 12.0f))
                frequency = 12.0f;
            const int count = std::min (std::max (static_cast<int> (std::floor (sampleRate / frequency)), 2), n - 2);

            const float step = 0.8f * shape + 0.15f;
            float low = 0.0f;
            for (int j = 0; j < count; ++j)
            {
                const float d = random.nextFloat() * 2.0f - 1.0f;
                low += (d - low) * step;
                int cell = stringWrite - 1 - j;
                while (cell < 0)
                    cell += n;
                auto& value = string[(size_t) cell];
                if (intoString)
                    value = 0.3f * value + v * low;
            }
            if (intoString)
                stringQuietRun = 0;
        }

        if (heard || playsResonators (heardModel, heardMorphing))
        {
            for (size_t m = 0; m < (size_t) kResonatorCount; ++m)
                modeRe[m] += v * modeGain[m];
            resonatorsStill = false;
        }
    }

    void TimbreVoice::updateModes (float f0, float color, float shape, float sampleRate) noexcept
    {
        float s = shape;
        if (! (s >= 0.0f))
            s = 0.0f;
        s = std::min (s, 1.0f) * 2.0f;
        const int row = std::min (static_cast<int> (s), 1);
        const float lambda = s - static_cast<float> (row);
        const float highest = 0.45f * sampleRate;

        for (int m = 0; m < kResonatorCount; ++m)
        {
            const float ratio = kRatios[row][m] + (kRatios[row + 1][m] - kRatios[row][m]) * lambda;
            const float f = ratio * f0;
            const float mf = static_cast<float> (m);

            // A mode at or above 0.45 x sampleRate is switched off rather than aliased.
            modeCos[(size_t) m] = 0.0f;
            modeSin[(size_t) m] = 0.0f;
            modeGain[(size_t) m] = 0.0f;
            if (f < highest)
            {
                const float ringSeconds = (3.0f * color * color + 0.04f) / (mf * (0.9f - 0.6f * color) + 1.0f);
                const float radius = std::exp (-1.0f / (ringSeconds * sampleRate));
                const float angle = kTwoPiF * f / sampleRate;
                modeCos[(size_t) m] = radius * std::cos (angle);
                modeSin[(size_t) m] = radius * std::sin (angle);
                modeGain[(size_t) m] = 1.0f / (mf * (1.2f - color) + 1.0f);
            }
        }
    }

    float TimbreVoice::blockDc (float y, float sampleRate) noexcept
    {
        const float z = y - dcIn + dcBlockerPole (sampleRate) * dcOut;
        dcIn = y;
        dcOut = z;
        return z;
    }

    void TimbreVoice::clearRinging() noexcept
    {
        std::fill (string.begin(), string.end(), 0.0f);
        stringQuietRun = 1 << 30;
        stringLoop = 0.0f;
        stringOut = 0.0f;
        modeRe.fill (0.0f);
        modeIm.fill (0.0f);
        resonatorsStill = false;
        bankOut = 0.0f;
        vowelFormants.reset();
        noiseLow = 0.0f;
        bandState.reset();
        dcIn = 0.0f;
        dcOut = 0.0f;
    }
}
