/*
 * Turns a side-chain signal into modulation sources for its envelope, hits, pitch and raw audio,
 * and estimates the musical key it is in. Coefficients are set for the rate first, then each block
 * brings its settings, after which the block is either skipped as silence in one go or stepped
 * sample by sample. Each step feeds the level followers and a low-passed decimator; the
 * decimator's ring feeds a periodic pitch search, whose results build up a twelve-note chroma from
 * which the root is chosen. Detected frequency and root go out through atomics.
 */
#include "engine/Escucha.h"

#include "engine/DspFilters.h"

#include <algorithm>
#include <cmath>

namespace vorn::tembra
{
    namespace
    {
        // Follower times in seconds: attack and release of the envelope, the onset follower and
        // the reference follower.
        constexpr std::array<double, 6> followerSeconds { 0.003, 0.150, 0.0005, 0.025, 0.025, 0.060 };

        constexpr double decimatedRate = 12000.0;
        constexpr double preFilterHz = 3300.0;
        constexpr double hitPulseSeconds = 0.015;
        constexpr double hitPauseSeconds = 0.060;
        constexpr float pitchThreshold = 0.15f;
        constexpr double highestPitchHz = 1400.0;
        constexpr float pitchedLevel = 0.02f;
        constexpr double chromaSeconds = 8.0;

        // One-pole step towards the input, with one coefficient for rising and another for
        // falling, so a follower can jump up quickly and sink slowly.
        inline void follow (float& value, float input, float attack, float release) noexcept
        {
            value += (input - value) * (input > value ? attack : release);
        }

        // Sum over the analysis window of (a[i] - b[i])^2, in eight interleaved partial sums (so
        // the compiler can keep them in vector registers) added up in a fixed order.
        inline float squaredDifference (const float* a, const float* b) noexcept
        {
            constexpr int lanes = 8;
            static_assert (Escucha::kWindow % lanes == 0);
            std::array<float, lanes> partial {};
            for (int i = 0; i < Escucha::kWindow; i += lanes)
                for (int k = 0; k < lanes; ++k)
                {
                    const float e = a[i + k] - b[i + k];
                    partial[(size_t) k] += e * e;
                }
            return ((partial[0] + partial[1]) + (partial[2] + partial[3])) + ((partial[4] + partial[5]) + (partial[6] + partial[7]));
        }

        // Nearest integer, halves away from zero.
        inline int roundHalfAway (float v) noexcept
        {
            return (int) std::lround (v);
        }
    }

    void Escucha::prepare (double newSampleRate) noexcept
    {
        sampleRate = dsp::usableRate (newSampleRate);
        for (size_t i = 0; i < escCoef.size(); ++i)
            escCoef[i] = dsp::smoothingCoefficient (followerSeconds[i], sampleRate);
        // Whole input samples per decimated one: 48000 Hz gives 4, and 44100 Hz gives 3.675,
        // rounded to 4, for a real decimated rate of 11025 Hz. That is why analysePitch derives
        // its rate from escStep instead of using decimatedRate. The minimum of 1 keeps the
        // decimator's divisor above zero.
        escStep = std::max<std::int32_t> (1, (std::int32_t) std::lround (sampleRate / decimatedRate));
        escLowCoef = dsp::onePoleCoefficient (preFilterHz, sampleRate);
        holdSamples = (std::int32_t) (hitPulseSeconds * sampleRate);
        restSamples = (std::int32_t) (hitPauseSeconds * sampleRate);
    }

    void Escucha::beginBlock (const BlockSettings& settings) noexcept
    {
        listening = settings.on;
        // At or below -100 dB, or when not finite, the gain is exactly 0, which restThrough relies
        // on to skip a block without reading its samples.
        gain = settings.gainDb <= -100.0f || ! std::isfinite (settings.gainDb)
                   ? 0.0f
                   : std::pow (10.0f, settings.gainDb / 20.0f);
        throughAmount = settings.on && std::isfinite (settings.through) ? settings.through : 0.0f;
        sensitivity = std::isfinite (settings.sense) ? settings.sense : 0.5f;
        scaleDegrees = settings.degrees;
        scaleSize = std::clamp (settings.degreeCount, 0, 12);
        stayAwake = settings.stayAwake;
        if (stayAwake)
            asleep = false;
    }

    // True once every follower, the filter state and the hit pulse have died away. hitRest is left
    // out because the asleep path still counts it down.
    bool Escucha::settled (float heard) const noexcept
    {
        return std::abs (heard) <= dsp::kSleepLevel && escEnv <= dsp::kSleepLevel && escFast <= dsp::kSleepLevel
               && escSlow <= dsp::kSleepLevel && std::abs (escLow) <= dsp::kSleepLevel && hitHold == 0 && hitValue == 0.0f;
    }

    float Escucha::step (float sideChainSample) noexcept
    {
        float x = sideChainSample * gain;
        if (! std::isfinite (x))
            x = 0.0f;
        const float heard = listening ? x : 0.0f;
        const float level = std::abs (heard);

        if (asleep)
        {
            if (level <= dsp::kSleepLevel)
            {
                // The followers stay where they died away.
                if (hitRest > 0)
                    --hitRest;
                // The decimator keeps its pace while asleep, so silence fills the ring and the
                // estimates stay on schedule.
                decimate();
                publishSources (heard);
                return x * throughAmount;
            }
            asleep = false;
        }

        follow (escEnv, level, escCoef[0], escCoef[1]);
        follow (escFast, level, escCoef[2], escCoef[3]);
        // On an onset the fast follower (0.5 ms attack) runs ahead of the slow one (25 ms). On a
        // steady level the two draw together and their ratio falls back towards 1, below the
        // smallest hit ratio of 1.3.
        follow (escSlow, level, escCoef[4], escCoef[5]);

        if (hitRest > 0)
            --hitRest;
        if (hitHold > 0 && --hitHold == 0)
            hitValue = 0.0f;
        if (hitRest == 0)
        {
            // At sensitivity 0.5, a hit needs a fast level above 0.027 and above 2.15 times the
            // slow one; at sensitivity 1 these drop to 0.002 and 1.3.
            const float s = 1.0f - sensitivity;
            if (escFast > 0.05f * s + 0.002f && escFast > escSlow * (1.3f + 1.7f * s))
            {
                hitValue = 1.0f;
                hitHold = holdSamples;
                // Both counters start at the onset, so hits are at least 60 ms apart and the 15 ms
                // pulse has ended before another can begin.
                hitRest = restSamples;
            }
        }

        escLow += (heard - escLow) * escLowCoef;
        escSum += escLow;
        decimate();

        publishSources (heard);
        asleep = ! stayAwake && settled (heard);
        return x * throughAmount;
    }

    // Accounts for n samples at once, or returns false with nothing changed so they can be stepped
    // instead. The input must be exactly zero, not merely below the sleep level, because step
    // would still publish and pass on a faint signal.
    bool Escucha::restThrough (const float* sideChain, int n) noexcept
    {
        if (! asleep || n <= 0)
            return false;
        // Switched off, ESCUCHA hears nothing and passes nothing through, whatever comes in.
        if (listening && sideChain != nullptr && gain != 0.0f)
            for (int i = 0; i < n; ++i)
                if (sideChain[i] != 0.0f)
                    return false;

        hitRest = std::max (0, hitRest - n);
        skipDecimation (n);
        publishSources (0.0f);
        return true;
    }

    // The decimation moved on by `samples` asleep samples: only its boundaries do anything.
    void Escucha::skipDecimation (int samples) noexcept
    {
        while (samples > 0)
        {
            const int toBoundary = std::max (1, escStep - escCount);
            if (samples < toBoundary)
            {
                escCount += samples;
                return;
            }
            samples -= toBoundary;
            // Places the counter one short of the boundary so that decimate completes it. With
            // escStep 4, escCount 1 and 7 samples, the boundaries fall after 3 and 7 samples and
            // escCount ends at 0.
            escCount = std::max (escCount, escStep - 1);
            decimate();
        }
    }

    void Escucha::publishSources (float heard) noexcept
    {
        if (listening)
        {
            sources[envelopeSource] = std::min (3.0f * escEnv, 1.0f);
            sources[hitSource] = hitValue;
            // One unit per octave around note 60, so note 72 gives 1. With no pitch found,
            // escPitch keeps its last value and the source holds.
            sources[pitchSource] = (escPitch - 60.0f) / 12.0f;
        }
        else
        {
            sources[envelopeSource] = sources[hitSource] = sources[pitchSource] = 0.0f;
        }
        sources[audioInSource] = heard;
    }

    // One sample into the decimator: every escStep samples the mean goes into the ring, and every
    // 128th decimated sample the pitch and the key are estimated.
    void Escucha::decimate() noexcept
    {
        if (++escCount < escStep)
            return;
        escRing[(size_t) escWrite] = escSum / (float) escCount;
        escWrite = (escWrite + 1) & (kRingSize - 1);
        escSum = 0.0f;
        escCount = 0;
        if (escBlocks >= kAnalysisEvery - 1)
        {
            escBlocks = 0;
            if (listening)
                analysePitch();
            // Also runs when not listening or unpitched, so a changed scale is applied to the
            // chroma already gathered.
            estimateKey();
        }
        else
        {
            ++escBlocks;
        }
    }

    void Escucha::analysePitch() noexcept
    {
        // Too quiet to count as pitched whatever the frame holds: the search can be skipped.
        if (escEnv <= pitchedLevel)
        {
            pitched = false;
            return;
        }

        const double rate = sampleRate / (double) escStep;

        // escWrite is the next slot to be written, so this copies the newest kFrameSize values,
        // oldest first; the mask wraps negative indices.
        for (int i = 0; i < kFrameSize; ++i)
            escFrame[(size_t) i] = escRing[(size_t) ((escWrite - kFrameSize + i) & (kRingSize - 1))];

        // Cumulative-mean-normalised difference of the YIN method.
        escDiff[0] = 1.0f;
        float running = 0.0f;
        for (int t = 1; t <= kMaxLag; ++t)
        {
            const float d = squaredDifference (escFrame.data(), escFrame.data() + t);
            running += d;
            escDiff[(size_t) t] = running > 0.0f ? d * (float) t / running : 1.0f;
        }

        // Shortest lag tried: at 12000 Hz, 12000 / 1400 is 8.57, giving 9. The minimum of 3 keeps
        // the neighbours read below inside the array.
        const int lowest = std::max (3, (int) std::floor (rate / highestPitchHz) + 1);
        int period = -1;
        for (int t = lowest + 1; t <= kMaxLag; ++t)
        {
            // Takes the first dip under the threshold rather than the deepest, since multiples of
            // the period dip as well and would read as lower octaves.
            if (escDiff[(size_t) (t - 1)] < pitchThreshold && escDiff[(size_t) (t - 1)] <= escDiff[(size_t) t])
            {
                period = t - 1;
                break;
            }
        }

        if (period < 0 || period >= kMaxLag)
        {
            pitched = false;
            return;
        }

        pitched = true;
        const float p = escDiff[(size_t) (period - 1)];
        const float q = escDiff[(size_t) period];
        const float u = escDiff[(size_t) (period + 1)];
        const float curve = p - 2.0f * q + u;
        // Vertex of the parabola through the dip and its neighbours. With p 0.3, q 0.1 and u 0.2,
        // delta is 0.167, so period 27 at 12000 Hz becomes 27.167, about 441.7 Hz. A nearly flat
        // curve would divide by almost zero, so it gets no correction.
        const float delta = std::abs (curve) > 1.0e-9f ? 0.5f * (p - u) / curve : 0.0f;
        const float frequency = (float) (rate / ((double) period + (double) delta));
        heardFrequency.store (frequency);
        escPitch = 12.0f * std::log2 (frequency / 440.0f) + 69.0f;

        // Scaled to the time between two analyses, but applied only when a pitch is found, so the
        // chroma and the key hold through silence.
        const float decay = (float) std::exp (-(double) kAnalysisEvery * escStep / (chromaSeconds * sampleRate));
        for (auto& c : chroma)
            c *= decay;
        int pitchClass = roundHalfAway (escPitch) % 12;
        if (pitchClass < 0)
            pitchClass += 12;
        // Louder and more clearly periodic notes weigh more, as q is near 0 for a clean period.
        chroma[(size_t) pitchClass] += escEnv * (1.0f - q);
    }

    void Escucha::estimateKey() noexcept
    {
        float total = 0.0f;
        for (float c : chroma)
            total += c;

        // With too little heard, no scale, or all twelve notes in the scale, no root stands out.
        if (total < 0.001f || scaleSize == 0 || scaleSize >= 12)
        {
            followedRoot = -1;
        }
        else
        {
            int best = -1;
            float bestScore = 0.0f;
            for (int c = 0; c < 12; ++c)
            {
                std::array<bool, 12> inScale {};
                for (int i = 0; i < scaleSize; ++i)
                    inScale[(size_t) (((scaleDegrees[(size_t) i] + c) % 12 + 12) % 12)] = true;
                float score = 0.0f;
                for (int pc = 0; pc < 12; ++pc)
                    score += inScale[(size_t) pc] ? chroma[(size_t) pc] : -chroma[(size_t) pc];
                // The bonus for the root separates roots whose scales hold the same notes. With
                // degrees 0, 4, 7 and chroma C 1, E 0.5, G 0.8, root C scores 2.3 + 0.5 = 2.8;
                // equal scores keep the lower root.
                score += 0.5f * chroma[(size_t) c];
                if (best < 0 || score > bestScore)
                {
                    best = c;
                    bestScore = score;
                }
            }
            followedRoot = best;
        }
        heardRoot.store (followedRoot);
    }
}
