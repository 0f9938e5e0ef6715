#include "engine/Timbre.h"

#include "engine/FastMath.h"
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

        float clampSigned (float x, float limit) noexcept
        {
            return std::clamp (x, -limit, limit);
        }

        float parSample (float a, float b, float i, float h) noexcept
        {
            const float width = h < 0.5f ? 0.5f : 0.5f - 0.8f * (h - 0.5f);
            const float pulseMix = std::min (2.0f * h, 1.0f);
            const auto osc = [&] (float t)
            {
                const float saw = bandLimitedSaw (t, i);
                const float pulse = saw - bandLimitedSaw (fraction (t + width), i) + 2.0f * width - 1.0f;
                return saw * (1.0f - pulseMix) + pulse * pulseMix;
            };
            return (osc (a) + osc (b)) * 0.5f;
        }

        // sin(2 pi t), the library's or the approximation.
        float sineOfTurns (float t, bool exact) noexcept
        {
            return exact ? std::sin (kTwoPiF * t) : fast::sinTurns (t);
        }

        // A sine folder: COLOR sets the gain 1..8, SHAPE the bias.
        float dobladoSample (float a, float c, float h, bool exact) noexcept
        {
            const float s = sineOfTurns (a, exact);
            const float fold = s * (7.0f * c + 1.0f) + 2.0f * (h - 0.5f);
            return 0.9f * (exact ? std::sin (fold * kPiF / 2.0f) : fast::sinTurns (0.25f * fold));
        }

        // A base wave from sine (SHAPE 0) through triangle and saw to square (SHAPE 1), folded
        // by a triangle fold whose gain COLOR sets.
        float pliegueSample (float a, float i, float c, float h, bool exact) noexcept
        {
            const float v = 3.0f * h;
            const float sine = sineOfTurns (a, exact);
            const float triangle = 1.0f - 4.0f * std::abs (a - 0.5f);
            const float saw = bandLimitedSaw (a, i);
            const float sawHalf = bandLimitedSaw (fraction (a + 0.5f), i);

            float w = 0.0f;
            if (v < 1.0f)
                w = sine + (triangle - sine) * v;
            else if (v < 2.0f)
                w = triangle + (v - 1.0f) * (saw - triangle);
            else
                w = saw - (v - 2.0f) * sawHalf;

            const float b = ((12.0f * c + 1.0f) * w + 1.0f) * 0.25f;
            return 0.85f * (1.0f - 4.0f * std::abs (fraction (b) - 0.5f));
        }
    }

    float blep (float t, float i) noexcept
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

    float bandLimitedSaw (float t, float i) noexcept
    {
        return 2.0f * t - 1.0f - blep (t, i);
    }

    bool playsString (int model, bool morphing) noexcept
    {
        return model == static_cast<int> (TimbreModel::cuerda) || (morphing && model == static_cast<int> (TimbreModel::doblado));
    }

    bool playsResonators (int model, bool morphing) noexcept
    {
        return model == static_cast<int> (TimbreModel::golpe) || (morphing && model == static_cast<int> (TimbreModel::cuerda));
    }

    void TimbreVoice::hear (int model, bool morphing, bool exactFormulas) noexcept
    {
        exact = exactFormulas;
        heardModel = model < 0 || model >= kTimbreModelCount ? kTimbreModelCount : model;
        heardMorphing = morphing;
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

    void TimbreVoice::advance (const TimbreInputs& in) noexcept
    {
        const double i = in.increment;
        const double detune = 0.012 * in.color;
        phaseA += i * (1.0 + detune);
        phaseB += i * (1.0 - detune);
        subPhase += 0.5 * i;
        phaseA -= std::floor (phaseA);
        phaseB -= std::floor (phaseB);
        subPhase -= std::floor (subPhase);

        // The string: a delay of one period read with linear interpolation, fed back through a
        // one-pole loop filter. COLOR brightens and lengthens it.
        const int n = static_cast<int> (string.size());
        const bool heard = heardModel < 0 || exact;
        stringOut = 0.0f;
        if (n >= 8 && (heard || playsString (heardModel, heardMorphing) || stringQuietRun < n || ! (std::abs (stringLoop) < kQuietLevel)))
        {
            float period = in.sampleRate / in.frequency;
            if (! (period >= 2.0f))
                period = 2.0f;
            period = std::min (period, static_cast<float> (n - 3));

            float readPosition = static_cast<float> (stringWrite) - period;
            while (readPosition < 0.0f)
                readPosition += static_cast<float> (n);
            int index = static_cast<int> (readPosition);
            const float between = readPosition - static_cast<float> (index);
            if (index >= n)
                index -= n;
            const float here = string[(size_t) index];
            const float next = string[(size_t) (index + 1 < n ? index + 1 : 0)];
            stringOut = here + (next - here) * between;

            const float b = (1.0f - in.color) * 0.55f + 0.05f;
            stringLoop = (1.0f - b) * stringOut + b * stringLoop;
            const float written = (0.99f + 0.0095f * in.color) * stringLoop;
            string[(size_t) stringWrite] = written;
            stringQuietRun = std::abs (written) < kQuietLevel ? std::min (stringQuietRun + 1, 1 << 30) : 0;
            stringWrite = stringWrite + 1 < n ? stringWrite + 1 : 0;
        }

        // The resonators: each a decaying rotation of its (re, im) state.
        bankOut = 0.0f;
        if (! heard && ! playsResonators (heardModel, heardMorphing) && (resonatorsStill || resonatorsQuiet()))
        {
            resonatorsStill = true; // unheard and quiet, they keep still until a strike kicks them
            return;
        }
        resonatorsStill = false;
        for (size_t m = 0; m < (size_t) kResonatorCount; ++m)
        {
            const float re = modeCos[m] * modeRe[m] - modeSin[m] * modeIm[m];
            const float im = modeSin[m] * modeRe[m] + modeCos[m] * modeIm[m];
            modeRe[m] = re;
            modeIm[m] = im;
            bankOut += im;
        }
    }

    float TimbreVoice::model (int model, const TimbreInputs& in, juce::Random& random) noexcept
    {
        if (model < 0 || model >= kTimbreModelCount)
            return 0.0f;

        const float a = static_cast<float> (phaseA);
        const float b = static_cast<float> (phaseB);
        const float i = in.increment;
        const float c = in.color;
        const float h = in.shape;

        switch (static_cast<TimbreModel> (model))
        {
            case TimbreModel::par:
                return parSample (a, b, i, h);

            case TimbreModel::doblado:
                return dobladoSample (a, c, h, in.exact);

            case TimbreModel::cuerda:
                return clampSigned (stringOut * 1.4f, 1.5f);

            case TimbreModel::golpe:
                return clampSigned (bankOut * 2.2f, 1.5f);

            case TimbreModel::vocal:
            {
                const auto formants = formantFrequencies (c, h + 0.6f);
                return vowelFormants.process (bandLimitedSaw (a, i), formants, 0.12f, in.sampleRate) * 0.12f * 2.5f;
            }

            case TimbreModel::banda:
            {
                const float d = random.nextFloat() * 2.0f - 1.0f;
                noiseLow += ((1.0f - h) * 0.95f + 0.05f) * (d - noiseLow);
                const float q = 80.0f * c * c + 0.7f;
                const float band = bandState.step (noiseLow, bandGain (in.exact ? svfGain : svfGainFast, in.frequency, in.sampleRate), 1.0f / q).band;
                return 4.0f * band / std::sqrt (q);
            }

            case TimbreModel::pliegue:
                return pliegueSample (a, i, c, h, in.exact);
        }
        return 0.0f;
    }

    float TimbreVoice::render (int modelIndex, float morph, const TimbreInputs& in, juce::Random& random) noexcept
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
        const float z = y - dcIn + (1.0f - kTwoPiF * 10.0f / sampleRate) * dcOut;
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
