// The network's lines run on eight lanes in the function built for AVX2, through helpers that are
// all inlined into it: no vector of eight crosses a real call, so the ABI the compilers warn of
// for such calls (-Wpsabi) never comes into play.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/SpaceReverb.h"

#include "engine/DspFilters.h"
#include "engine/FastMath.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#define VORN_SPACE_SSE2 1
#endif

namespace vorn
{
    namespace
    {
        // Character of each network type: the line scale is base + span x size; diffusion is the
        // all-pass gain; mod is the line modulation depth in samples; damping sets the line
        // low-pass; maxDecay limits SPACE DECAY.
        struct Shape
        {
            double base, span;
            float diffusion, modDepth, damping, maxDecay;
        };

        constexpr std::array<Shape, SpaceReverb::typeCount> shapes { {
            { 0.4, 1.8, 0.65f, 6.0f, 1.0f, 30.0f },    // HALL
            { 0.22, 0.55, 0.6f, 2.0f, 1.15f, 2.5f },   // ROOM
            { 0.35, 0.75, 0.78f, 3.0f, 0.35f, 30.0f }, // PLATE
            { 0.18, 0.3, 0.55f, 1.0f, 0.6f, 6.0f },    // SPRING (its own structure reads none of it)
            { 0.6, 1.55, 0.7f, 8.0f, 0.7f, 30.0f },    // SHIMMER
            { 0.8, 1.4, 0.8f, 28.0f, 0.9f, 30.0f },    // CLOUD
        } };

        constexpr std::array<double, 8> lineMs { 29.7, 37.1, 41.1, 43.7, 53.3, 59.1, 67.9, 73.1 };
        constexpr std::array<double, 4> diffuserMs { 4.77, 3.59, 12.73, 9.31 };
        constexpr double maxLineScale = 2.2;
        constexpr double preDelaySeconds = 0.018;
        constexpr double preDelayBufferSeconds = 0.26;
        constexpr float hadamardNorm = 0.35355338f; // 1 / sqrt(8)
        constexpr float injectGain = 0.35f;
        constexpr float outputGain = 0.3f;
        constexpr double shimmerWindowSeconds = 0.045;
        constexpr double shimmerBufferSeconds = 0.1;
        constexpr float shimmerReturn = 0.7f;

        constexpr float springMaxDecay = 6.0f;
        constexpr std::array<double, 4> springBaseMs { 29.3, 36.7, 44.9, 40.3 };
        constexpr std::array<double, 4> springTapSeconds { 0.0017, 0.00215, 0.0026, 0.00305 };
        constexpr std::array<float, 4> springInputGain { 1.0f, -0.9f, 0.8f, -0.7f };
        constexpr double springBufferSeconds = 0.12;
        constexpr double chirpBufferSeconds = 0.05;
        constexpr double chirpMs = 10.841;
        constexpr float dispersionGain = 0.6f;
        constexpr int kChainStages = 80; // SpaceReverb::kDispersionStages
        constexpr float chirpAllpassGain = 0.55f;
        constexpr float sqrtTwo = 1.41421356f;

        // 10^(-3 x delay / (rate x T)): the gain that makes a loop of `delay` samples lose 60 dB
        // in T seconds.
        inline float loopGain (double delaySamples, double sampleRate, double decaySeconds) noexcept
        {
            return static_cast<float> (std::pow (10.0, -3.0 * delaySamples / (sampleRate * decaySeconds)));
        }

        inline float safeInput (const float* l, const float* r, int i) noexcept
        {
            const float left = l != nullptr ? dsp::boundedInput (l[i]) : 0.0f;
            const float right = r != nullptr ? dsp::boundedInput (r[i]) : 0.0f;
            return (left + right) * 0.5f;
        }

        inline int nextPowerOfTwo (int atLeast) noexcept
        {
            int n = 1;
            while (n < atLeast)
                n <<= 1;
            return n;
        }

        // The four spring lines side by side (their values, their ring indices).
        using lanes::Floats4;
        using lanes::Ints4;
        using lanes::load;
        using lanes::store;

        // The default formulas' dispersion chain of G samples side by side (each with its own slot
        // of the history, {in[4], out[4]} per stage): a stage's input of k samples ago is the
        // output of the stage before it (the first stage's own), so each stage loads and stores
        // one vector, worked out as x[-k] + 0.6 (y[-k] - x).
        template <int G>
        [[gnu::always_inline]] inline void disperseInline (float* const* slots, Floats4* x) noexcept
        {
            constexpr int stages = kChainStages, cellSize = 2 * 4;
            static_assert (stages % 2 == 0);
            float* slot[G];
            Floats4 inThen[G], now[G];
            for (int i = 0; i < G; ++i)
            {
                slot[i] = slots[i];
                now[i] = x[i];
                inThen[i] = load (slot[i]);
                store (slot[i], now[i]);
            }
            // Two stages a step, so that the vector read back as one stage's output serves as the
            // next one's input without a copy.
            for (int d = 0; d < stages; d += 2)
                for (int i = 0; i < G; ++i)
                {
                    float* out = slot[i] + d * cellSize + 4;
                    const Floats4 first = load (out);
                    now[i] = inThen[i] + dispersionGain * (first - now[i]);
                    store (out, now[i]);
                    const Floats4 second = load (out + cellSize);
                    now[i] = first + dispersionGain * (second - now[i]);
                    store (out + cellSize, now[i]);
                    inThen[i] = second;
                }
            for (int i = 0; i < G; ++i)
                x[i] = now[i];
        }

        template <int G>
        void disperseChain (float* const* slots, Floats4* x) noexcept
        {
            disperseInline<G> (slots, x);
        }

#if VORN_SPACE_SSE2
        // The same instructions in their three-operand VEX form where the processor has AVX: no
        // copies between registers, the same arithmetic (no fused multiply-add).
        // Asked once, as the library loads (never on the audio thread).
        bool askProcessorForAvx() noexcept
        {
            __builtin_cpu_init();
            return __builtin_cpu_supports ("avx");
        }

        const bool processorHasAvx = askProcessorForAvx();
        const bool processorHasAvx2 = processorHasAvx && __builtin_cpu_supports ("avx2");

        template <int G>
        __attribute__ ((target ("avx"))) void disperseWithVex (float* const* slots, Floats4* x) noexcept
        {
            disperseInline<G> (slots, x);
        }

        __attribute__ ((target ("avx"))) inline __m256 loadHalves (const float* low, const float* high, int offset) noexcept
        {
            return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (low + offset)), _mm_loadu_ps (high + offset), 1);
        }

        __attribute__ ((target ("avx"))) inline void storeHalves (float* low, float* high, int offset, __m256 v) noexcept
        {
            _mm_storeu_ps (low + offset, _mm256_castps256_ps128 (v));
            _mm_storeu_ps (high + offset, _mm256_extractf128_ps (v, 1));
        }

        // Two samples' vectors in the two halves of one AVX register (their slots lie apart, so
        // each half is read and written on its own): the same arithmetic lane by lane, half the
        // arithmetic instructions.
        template <int G>
        __attribute__ ((target ("avx"))) void disperseInPairs (float* const* slots, Floats4* x) noexcept
        {
            static_assert (G % 2 == 0 && kChainStages % 2 == 0);
            constexpr int pairs = G / 2, cellSize = 2 * 4;
            const __m256 gain = _mm256_set1_ps (dispersionGain);
            float* low[pairs];
            float* high[pairs];
            __m256 now[pairs], inThen[pairs];
            for (int p = 0; p < pairs; ++p)
            {
                low[p] = slots[2 * p];
                high[p] = slots[2 * p + 1];
                now[p] = _mm256_insertf128_ps (_mm256_castps128_ps256 ((__m128) x[2 * p]), (__m128) x[2 * p + 1], 1);
                inThen[p] = loadHalves (low[p], high[p], 0);
                storeHalves (low[p], high[p], 0, now[p]);
            }
            for (int d = 0; d < kChainStages; d += 2)
                for (int p = 0; p < pairs; ++p)
                {
                    const int out = d * cellSize + 4;
                    const __m256 first = loadHalves (low[p], high[p], out);
                    now[p] = _mm256_add_ps (inThen[p], _mm256_mul_ps (gain, _mm256_sub_ps (first, now[p])));
                    storeHalves (low[p], high[p], out, now[p]);
                    const __m256 second = loadHalves (low[p], high[p], out + cellSize);
                    now[p] = _mm256_add_ps (first, _mm256_mul_ps (gain, _mm256_sub_ps (second, now[p])));
                    storeHalves (low[p], high[p], out + cellSize, now[p]);
                    inThen[p] = second;
                }
            for (int p = 0; p < pairs; ++p)
            {
                x[2 * p] = (Floats4) _mm256_castps256_ps128 (now[p]);
                x[2 * p + 1] = (Floats4) _mm256_extractf128_ps (now[p], 1);
            }
        }
#endif

        // dsp::readBehindMasked of four rings at once; only the reads go one by one.
        inline Floats4 readLanesBehind (const std::array<const float*, 4>& rings, Ints4 mask,
                                        Ints4 write, Floats4 delay) noexcept
        {
            const Ints4 whole = __builtin_convertvector(delay, Ints4);
            const Floats4 frac = delay - __builtin_convertvector(whole, Floats4);
            alignas (16) std::int32_t at[4], behind[4];
            store (at, (write - whole) & mask);
            store (behind, ((write - whole) - 1) & mask);
            const Floats4 now { rings[0][at[0]], rings[1][at[1]], rings[2][at[2]], rings[3][at[3]] };
            const Floats4 before { rings[0][behind[0]], rings[1][behind[1]], rings[2][behind[2]], rings[3][behind[3]] };
            return now + frac * (before - now);
        }

        // The spring's fixed filters: state-variable filters damped by sqrt(2) (a flat pass band),
        // g being the filter's frequency warp.
        // The exact formulas work the filter's coefficients out every step; the default ones once
        // a block, with the same arithmetic.
        struct FlatFilter
        {
            float g;
            tembra::SvfCoefficients coefficients;
            bool exact;

            FlatFilter (float gain, bool exactFormulas) noexcept
                : g (gain), coefficients (tembra::svfCoefficients (gain, sqrtTwo)), exact (exactFormulas)
            {
            }

            tembra::SvfOutput step (tembra::StateVariableFilter& filter, float x) const noexcept
            {
                return exact ? filter.step (x, g, sqrtTwo) : filter.step (x, coefficients);
            }
        };

        inline float lowPass (tembra::StateVariableFilter& filter, const FlatFilter& coefficients, float x) noexcept
        {
            return coefficients.step (filter, x).low;
        }

        inline float highPass (tembra::StateVariableFilter& filter, const FlatFilter& coefficients, float x) noexcept
        {
            const auto out = coefficients.step (filter, x);
            return x - sqrtTwo * out.band - out.low;
        }

        // The same filter of two channels side by side ({left, right} in the first two lanes), each
        // lane with the scalar step's arithmetic: the states of the pair, {s1, s2} of each, in place.
        struct PairOutput
        {
            Floats4 band, low;
        };

        inline PairOutput stepPair (std::array<tembra::StateVariableFilter, 2>& filters, const tembra::SvfCoefficients& c,
                                    Floats4 x) noexcept
        {
            static_assert (sizeof (filters) == sizeof (Floats4) && std::is_trivially_copyable_v<tembra::StateVariableFilter>);
            Floats4 states;
            std::memcpy (&states, filters.data(), sizeof (states));
            const Floats4 s1 = __builtin_shufflevector (states, states, 0, 2, 0, 2);
            const Floats4 s2 = __builtin_shufflevector (states, states, 1, 3, 1, 3);
            const Floats4 w = x - s2;
            PairOutput out;
            out.band = c.a1 * s1 + c.a2 * w;
            out.low = s2 + c.a2 * s1 + c.a3 * w;
            const Floats4 next1 = 2.0f * out.band - s1;
            const Floats4 next2 = 2.0f * out.low - s2;
            states = __builtin_shufflevector (next1, next2, 0, 4, 1, 5);
            std::memcpy (static_cast<void*> (filters.data()), &states, sizeof (states));
            return out;
        }

        inline Floats4 lowPassPair (std::array<tembra::StateVariableFilter, 2>& filters, const tembra::SvfCoefficients& c,
                                    Floats4 x) noexcept
        {
            return stepPair (filters, c, x).low;
        }

        inline Floats4 highPassPair (std::array<tembra::StateVariableFilter, 2>& filters, const tembra::SvfCoefficients& c,
                                     Floats4 x) noexcept
        {
            const auto out = stepPair (filters, c, x);
            return x - sqrtTwo * out.band - out.low;
        }

        // Eight values through the Hadamard matrix in Sylvester order: three butterfly stages of
        // sums and differences over pairs at distance 1, 2 and 4.
        inline void hadamard8 (std::array<float, 8>& v) noexcept
        {
            for (int distance = 1; distance < 8; distance <<= 1)
                for (int i = 0; i < 8; ++i)
                    if ((i & distance) == 0)
                    {
                        const float a = v[(size_t) i];
                        const float b = v[(size_t) (i + distance)];
                        v[(size_t) i] = a + b;
                        v[(size_t) (i + distance)] = a - b;
                    }
        }
    }

    SpaceReverb::SpaceReverb() = default;
    SpaceReverb::~SpaceReverb() = default;

    void SpaceReverb::prepare (double newSampleRate)
    {
        sampleRate = dsp::usableRate (newSampleRate);

        preDelay.assign ((size_t) (sampleRate * preDelayBufferSeconds) + 8, 0.0f);

        for (size_t i = 0; i < diffusers.size(); ++i)
        {
            const int length = std::max (1, (int) std::lround (sampleRate * diffuserMs[i] / 1000.0));
            diffusers[i].assign ((size_t) length, 0.0f);
            diffuserLength[i] = length;
        }

        for (size_t i = 0; i < fdnLines.size(); ++i)
        {
            fdnLines[i].assign ((size_t) (sampleRate * lineMs[i] * maxLineScale / 1000.0) + 64, 0.0f);
            lineLength[i] = (int) fdnLines[i].size();
        }

        shimmer.assign ((size_t) (sampleRate * shimmerBufferSeconds) + 8, 0.0f);

        const int springLength = nextPowerOfTwo ((int) (sampleRate * springBufferSeconds) + 64);
        for (size_t j = 0; j < springLines.size(); ++j)
        {
            springLines[j].assign ((size_t) springLength, 0.0f);
            springMask[j] = springLength - 1;
        }

        springSpacing = dispersionSpacing (sampleRate);
        springHistory.assign ((size_t) (springSpacing * kDispersionStages * 2 * kSprings), 0.0f);

        const int chirpLength = nextPowerOfTwo ((int) (sampleRate * chirpBufferSeconds) + 64);
        chirpLine.assign ((size_t) chirpLength, 0.0f);
        chirpMask = chirpLength - 1;

        reset();
    }

    void SpaceReverb::reset() noexcept
    {
        std::fill (preDelay.begin(), preDelay.end(), 0.0f);
        preWrite = 0;
        for (auto& d : diffusers)
            std::fill (d.begin(), d.end(), 0.0f);
        diffuserWrite.fill (0);
        for (auto& line : fdnLines)
            std::fill (line.begin(), line.end(), 0.0f);
        lineWrite.fill (0);
        lineDamp.fill (0.0f);
        lineGainDecay = -1.0f;
        fastLines.decay = -1.0f;
        modPhase = 0.0;
        modRun = 0;

        std::fill (shimmer.begin(), shimmer.end(), 0.0f);
        shimmerWrite = 0;
        shimmerPhase = 0.0;
        shimmerFeed = shimmerLow = shimmerHigh = 0.0f;

        for (auto& line : springLines)
            std::fill (line.begin(), line.end(), 0.0f);
        springWrite.fill (0);
        springDrift.fill (Drift {});
        std::fill (springHistory.begin(), springHistory.end(), 0.0f);
        springStage = 0;
        springInputsStale = false;

        std::fill (chirpLine.begin(), chirpLine.end(), 0.0f);
        chirpWrite = 0;
        for (auto& memory : chirpAllpass)
            memory.fill (0.0f);
        springFilters = SpringFilters {};

        quiet.restart (longestMemory());
        asleep = true;
        samplesSinceReset = 0;
    }

    int SpaceReverb::longestMemory() const noexcept
    {
        size_t longest = std::max ({ preDelay.size(), shimmer.size(), chirpLine.size() });
        for (const auto& line : fdnLines)
            longest = std::max (longest, line.size());
        for (const auto& line : springLines)
            longest = std::max (longest, line.size());
        return (int) longest;
    }

    void SpaceReverb::process (const float* inL, const float* inR, float* outL, float* outR, int n,
                               const Params& params) noexcept
    {
        if (! isPrepared() || outL == nullptr || outR == nullptr || n <= 0)
            return;

        Params p;
        p.type = std::clamp (params.type, 0, typeCount - 1);
        p.size = std::clamp (dsp::finiteOr (params.size, 0.5f), 0.0f, 1.0f);
        p.decay = dsp::finiteOr (params.decay, 0.2f);
        p.level = dsp::finiteOr (params.level, 0.0f);

        p.exactFormulas = params.exactFormulas;
        p.stayAwake = params.stayAwake;
        if (p.stayAwake)
            asleep = false;

        if (p.type == typeSpring)
            processSpring (inL, inR, outL, outR, n, p);
        else
            processNetwork (inL, inR, outL, outR, n, p);

        // Bounded input keeps every state finite; should anything still overflow, the tail is
        // dropped rather than kept.
        if (holdsNonFinite())
            reset();
    }

    bool SpaceReverb::holdsNonFinite() const noexcept
    {
        float sum = shimmerFeed + shimmerLow + shimmerHigh + springFilters.chirpInputLow + springFilters.chirpDamp;
        for (float v : lineDamp)
            sum += v;
        for (float v : springFilters.lineDamp)
            sum += v;
        for (const auto* s : { &springFilters.outputLowB[0], &springFilters.outputLowB[1], &springFilters.inputLowB })
            sum += s->s1 + s->s2;
        return ! std::isfinite (sum);
    }

    float SpaceReverb::shiftOctaveUp() noexcept
    {
        const int length = (int) shimmer.size();
        shimmer[(size_t) shimmerWrite] = shimmerFeed;

        const double window = shimmerWindowSeconds * sampleRate;
        float shifted = 0.0f;
        for (const double p : { dsp::fraction (shimmerPhase), dsp::fraction (shimmerPhase + 0.5) })
        {
            const float delay = (float) ((1.0 - p) * window + 2.0);
            const float weight = dsp::triangleWindow (p);
            shifted += dsp::readBehind (shimmer.data(), length, shimmerWrite, delay) * weight;
        }

        shimmerWrite = shimmerWrite + 1 < length ? shimmerWrite + 1 : 0;
        shimmerPhase = dsp::fraction (shimmerPhase + 1.0 / window);
        return shifted;
    }

    void SpaceReverb::processNetwork (const float* inL, const float* inR, float* outL, float* outR, int n,
                                      const Params& params) noexcept
    {
        const Shape& shape = shapes[(size_t) params.type];
        const bool isShimmer = params.type == typeShimmer;
        const bool isCloud = params.type == typeCloud;

        const float decay = params.decay < 0.2f ? 0.2f : std::min (params.decay, shape.maxDecay);
        const float sizeCoef = dsp::onePoleCoefficient (2.0, sampleRate);
        const float damp = 1.0f - 0.85f * std::clamp (0.45f * shape.damping, 0.0f, 1.0f);
        const int preLength = (int) preDelay.size();
        const int preSamples = std::min ((int) (preDelaySeconds * sampleRate), preLength - 2);
        const double modRate = isCloud ? 0.17 : 0.31;
        const float shimmerLowCoef = dsp::onePoleCoefficient (300.0, sampleRate);
        const float g = shape.diffusion;
        const double msToSamples = sampleRate / 1000.0;

        // The line gains depend only on each line's delay and the decay time: they are cached
        // and made again only when one of them changes.
        if (lineGainDecay != decay)
        {
            lineGainDecay = decay;
            lineGainDelay.fill (-1.0f);
        }

        std::array<float, kLines> y {};
        std::array<float, kLines> maxDelay {};
        for (size_t i = 0; i < kLines; ++i)
            maxDelay[i] = (float) fdnLines[i].size() - 4.0f;

        // The default formulas' lines: the delays made from the size only when it moved, the
        // modulation of each line as m1 x depth x first + m2 x depth x second (a weight of 1 or
        // 0 where a line takes one sine unscaled or none, so the sums round as the exact ones).
        // The anchors of the gains are kept from block to block while the decay stays (one far
        // off makes each line anchor again at once).
        auto& fastDelays = fastLines;
        double fastScale = -1.0;
        if (fastDelays.decay != decay)
        {
            fastDelays.decay = decay;
            fastDelays.anchor.fill (1.0e30f);
        }
        fastDelays.limit = maxDelay;
        for (size_t i = 0; i < kLines; ++i)
        {
            fastDelays.first[i] = isCloud ? ((i & 1) != 0 ? 0.6f + 0.08f * (float) i : 0.0f) : (i == 0 ? 1.0f : 0.0f);
            fastDelays.second[i] = isCloud ? ((i & 1) == 0 ? 0.6f + 0.08f * (float) i : 0.0f) : (i == 5 ? 1.0f : 0.0f);
        }

        const bool exact = params.exactFormulas;
        const double twoPiTurns = 1.1 / dsp::kTwoPi;                                                    // m2's phase offset of 1.1 radians, in cycles
        const float gainExponent = (float) (-3.0 * 3.3219280948873623 / (sampleRate * (double) decay)); // log2 10

        for (int s = 0; s < n; ++s)
        {
            if (asleep)
            {
                // Nothing audible is stored and nothing enters until the input sounds again.
                // The phases and the size glide step sample by sample as awake (a glide at its
                // goal stands still); the write indices move on at once.
                const int wake = dsp::firstAudible (inL, inR, s, n);
                const int skipped = wake - s;
                for (int j = 0; j < skipped && smoothSize != params.size; ++j)
                    smoothSize += (params.size - smoothSize) * sizeCoef;
                for (int j = 0; j < skipped; ++j)
                    modPhase = dsp::fractionAfterStep (modPhase, modRate / sampleRate);
                if (isShimmer)
                {
                    for (int j = 0; j < skipped; ++j)
                        shimmerPhase = dsp::fractionAfterStep (shimmerPhase, 1.0 / (shimmerWindowSeconds * sampleRate));
                    shimmerWrite = dsp::movedOn (shimmerWrite, skipped, (int) shimmer.size());
                }
                preWrite = dsp::movedOn (preWrite, skipped, preLength);
                for (size_t k = 0; k < kDiffusers; ++k)
                    diffuserWrite[k] = dsp::movedOn (diffuserWrite[k], skipped, diffuserLength[k]);
                for (size_t i = 0; i < kLines; ++i)
                    lineWrite[i] = dsp::movedOn (lineWrite[i], skipped, (int) fdnLines[i].size());
                s = wake;
                modRun = 0;
                if (s == n)
                    break;
                asleep = false;
            }

            smoothSize += (params.size - smoothSize) * sizeCoef;
            const double scale = std::min (maxLineScale, shape.base + shape.span * (double) smoothSize);

            float x = safeInput (inL, inR, s);
            if (isShimmer)
            {
                const float shifted = shiftOctaveUp();
                shimmerLow += (shifted - shimmerLow) * shimmerLowCoef;
                shimmerHigh = shifted - shimmerLow;
                x += dsp::softSaturate (2.0f * shimmerHigh);
            }
            else
            {
                shimmerHigh = 0.0f;
            }

            preDelay[(size_t) preWrite] = x;
            int preRead = preWrite - preSamples;
            if (preRead < 0)
                preRead += preLength;
            float d = preDelay[(size_t) preRead];
            preWrite = preWrite + 1 < preLength ? preWrite + 1 : 0;
            float loudest = std::abs (x);

            for (size_t k = 0; k < kDiffusers; ++k)
            {
                float& cell = diffusers[k][(size_t) diffuserWrite[k]];
                const float out = cell - g * d;
                cell = d + g * out;
                loudest = std::max (loudest, std::abs (cell));
                diffuserWrite[k] = diffuserWrite[k] + 1 < diffuserLength[k] ? diffuserWrite[k] + 1 : 0;
                d = out;
            }

            float m1 = 0.0f, m2 = 0.0f;
            if (exact)
            {
                m1 = (float) std::sin (dsp::kTwoPi * modPhase);
                m2 = (float) std::sin (dsp::kTwoPi * modPhase * 1.53 + 1.1);
                modPhase = dsp::fraction (modPhase + modRate / sampleRate);
                modRun = 0;
            }
            else
            {
                // Both sines by their recurrence, started again from the phase after sleep, every
                // kRun samples and where the phase wraps (m2's phase, 1.53 times it, jumps there).
                const double step = modRate / sampleRate;
                if (modRun <= 0 || step != modStep)
                {
                    modSine.start (modPhase, step);
                    modSineOffset.start (modPhase * 1.53 + twoPiTurns, step * 1.53);
                    modStep = step;
                    modRun = dsp::SineRecurrence::kRun;
                }
                --modRun;
                m1 = (float) modSine.next();
                m2 = (float) modSineOffset.next();
                const double next = dsp::fractionAfterStep (modPhase, step);
                if (next < modPhase)
                    modRun = 0;
                modPhase = next;
            }

            if (! exact)
            {
                if (scale != fastScale)
                {
                    fastScale = scale;
                    for (size_t i = 0; i < kLines; ++i)
                        fastDelays.base[i] = (float) (lineMs[i] * scale * msToSamples);
                }
                const float depth1 = m1 * shape.modDepth, depth2 = m2 * shape.modDepth;
                float loudestWritten = 0.0f;
#if VORN_SPACE_SSE2
                if (processorHasAvx2)
                    loudestWritten = runLinesWide (fastDelays, depth1, depth2, d, damp, gainExponent, y);
                else
#endif
                    loudestWritten = runLinesFast (fastDelays, depth1, depth2, d, damp, gainExponent, y);
                loudest = std::max (loudest, loudestWritten);
            }
            else
                for (size_t i = 0; i < kLines; ++i)
                {
                    float delay = (float) (lineMs[i] * scale * msToSamples);
                    if (isCloud)
                        delay += ((i & 1) != 0 ? m1 : m2) * shape.modDepth * (0.6f + 0.08f * (float) i);
                    else if (i == 0)
                        delay += m1 * shape.modDepth;
                    else if (i == 5)
                        delay += m2 * shape.modDepth;
                    delay = std::min (std::max (delay, 2.0f), maxDelay[i]);

                    const auto& line = fdnLines[i];
                    const float tap = dsp::readBehind (line.data(), (int) line.size(), lineWrite[i], delay);
                    lineDamp[i] += (tap - lineDamp[i]) * damp;

                    if (delay != lineGainDelay[i])
                    {
                        lineGainDelay[i] = delay;
                        lineGain[i] = loopGain (delay, sampleRate, decay);
                    }
                    y[i] = lineDamp[i] * lineGain[i];
                }

            if (exact)
            {
                std::array<float, kLines> h = y;
                hadamard8 (h);
                for (size_t i = 0; i < kLines; ++i)
                {
                    auto& line = fdnLines[i];
                    const float inject = (i & 1) == 0 ? injectGain * d : -injectGain * d;
                    const float written = h[i] * hadamardNorm + inject;
                    line[(size_t) lineWrite[i]] = written;
                    loudest = std::max (loudest, std::abs (written));
                    lineWrite[i] = lineWrite[i] + 1 < (int) line.size() ? lineWrite[i] + 1 : 0;
                }
            }

            float left = outputGain * (y[0] + y[2] + y[4] + y[6]);
            float right = outputGain * (y[1] + y[3] + y[5] + y[7]);
            shimmerFeed = (left + right) * 0.5f;
            if (isShimmer)
            {
                left += shimmerReturn * shimmerHigh;
                right += shimmerReturn * shimmerHigh;
            }

            outL[s] += left * params.level;
            outR[s] += right * params.level;

            // Once every memory has been rewritten with nothing audible the tail has died away.
            quiet.take (isShimmer ? std::max (loudest, std::abs (shimmerFeed)) : loudest);
            if (quiet.longEnough() && ! params.stayAwake)
                asleep = true;
        }
    }

    // The eight lines of one sample by the default formulas, Width of them side by side: the
    // same arithmetic in the same order as the scalar loop, so each line's samples come out as
    // its own would. Only the taps and the writes go line by line. Returns the loudest written
    // value. Inlined into both callers below.
    template <int Width>
    [[gnu::always_inline]] inline float SpaceReverb::runLines (FastDelays& delays, float firstDepth, float secondDepth, float d,
                                                               float damp, float gainExponent, std::array<float, kLines>& y) noexcept
    {
        using V = lanes::Vector<float, Width>;
        using I = lanes::Vector<std::int32_t, Width>;
        using lanes::load;
        constexpr int chunks = kLines / Width;
        static_assert (chunks * Width == kLines);

        // The sign bit in the lanes whose bit b of the lane's place within its four is set.
        const I place = lanes::kPlaces<I> & 3;
        const I negativeOdd = (place & 1) << 31;
        const I negativeHigh = (place & 2) << 30;

        alignas (32) std::array<std::int32_t, kLines> now {}, before {};
        V delay[chunks], frac[chunks];
        for (int c = 0; c < chunks; ++c)
        {
            const int o = c * Width;
            const V mod = firstDepth * load<Width> (delays.first.data() + o) + secondDepth * load<Width> (delays.second.data() + o);
            const V raw = load<Width> (delays.base.data() + o) + mod;
            delay[c] = lanes::min (load<Width> (delays.limit.data() + o), lanes::max (V {} + 2.0f, raw));

            const I whole = __builtin_convertvector(delay[c], I);
            frac[c] = delay[c] - __builtin_convertvector(whole, V);
            const I length = load<Width> (lineLength.data() + o);
            I i = load<Width> (lineWrite.data() + o) - whole;
            i += (i < 0) & length;
            I j = i - 1;
            j += (j < 0) & length;
            lanes::store (now.data() + o, i);
            lanes::store (before.data() + o, j);
        }

        alignas (32) std::array<float, kLines> atNow {}, atBefore {}, delayOf {};
        for (size_t i = 0; i < kLines; ++i)
        {
            atNow[i] = fdnLines[i][(size_t) now[i]];
            atBefore[i] = fdnLines[i][(size_t) before[i]];
        }

        V v[chunks];
        for (int c = 0; c < chunks; ++c)
        {
            const int o = c * Width;
            const V a = load<Width> (atNow.data() + o);
            const V tap = a + frac[c] * (load<Width> (atBefore.data() + o) - a);
            V damped = load<Width> (lineDamp.data() + o);
            damped = damped + (tap - damped) * damp;
            lanes::store (lineDamp.data() + o, damped);

            // The gain at the delay from the gain at an anchor delay nearby, 2^(e (d - d0)) by a
            // polynomial; a line whose delay swung beyond its range takes its delay as its new
            // anchor, with its gain by fast::exp2.
            const V swing = gainExponent * (delay[c] - load<Width> (delays.anchor.data() + o));
            alignas (32) std::array<float, Width> gain {};
            lanes::store (gain.data(), load<Width> (delays.anchorGain.data() + o) * dsp::exp2Near0 (swing));
            int far = lanes::laneBits (lanes::abs (swing) > dsp::kExp2Near0Range);
            if (far != 0)
            {
                lanes::store (delayOf.data() + o, delay[c]);
                for (int lane = 0; far != 0; ++lane, far >>= 1)
                    if ((far & 1) != 0)
                    {
                        const auto i = (size_t) (o + lane);
                        delays.anchor[i] = delayOf[i];
                        delays.anchorGain[i] = fast::exp2 (gainExponent * delayOf[i]);
                        gain[(size_t) lane] = delays.anchorGain[i];
                    }
            }
            v[c] = damped * load<Width> (gain.data());
            lanes::store (y.data() + o, v[c]);
        }

        // The Hadamard butterflies: pairs at distance 1 and 2 inside each four, then 4 (across
        // the two vectors of four, or the two halves of eight); a - b as a + (-b), which rounds
        // the same.
        for (auto& h : v)
        {
            h = lanes::shuffleFours<0, 0, 2, 2> (h) + lanes::flipSigns (lanes::shuffleFours<1, 1, 3, 3> (h), negativeOdd);
            h = lanes::shuffleFours<0, 1, 0, 1> (h) + lanes::flipSigns (lanes::shuffleFours<2, 3, 2, 3> (h), negativeHigh);
        }
        V sums[chunks];
        if constexpr (chunks == 2)
        {
            sums[0] = v[0] + v[1];
            sums[1] = v[0] - v[1];
        }
        else
        {
            const I negativeUpper = (lanes::kPlaces<I> & 4) << 29;
            sums[0] = lanes::sameHalves<0> (v[0]) + lanes::flipSigns (lanes::sameHalves<1> (v[0]), negativeUpper);
        }

        const V inject = lanes::flipSigns (V {} + injectGain * d, negativeOdd);
        alignas (32) std::array<float, kLines> written {};
        V loud {};
        for (int c = 0; c < chunks; ++c)
        {
            const V w = sums[c] * hadamardNorm + inject;
            lanes::store (written.data() + c * Width, w);
            loud = c == 0 ? lanes::abs (w) : lanes::max (lanes::abs (w), loud);
        }
        for (size_t i = 0; i < kLines; ++i)
            fdnLines[i][(size_t) lineWrite[i]] = written[i];

        for (int c = 0; c < chunks; ++c)
        {
            const int o = c * Width;
            const I next = load<Width> (lineWrite.data() + o) + 1;
            lanes::store (lineWrite.data() + o, next & (next < load<Width> (lineLength.data() + o)));
        }

        if constexpr (chunks == 2)
            return lanes::largest (loud);
        else
            return lanes::largest (lanes::max (lanes::highHalf (loud), lanes::lowHalf (loud)));
    }

    float SpaceReverb::runLinesFast (FastDelays& delays, float firstDepth, float secondDepth, float d, float damp,
                                     float gainExponent, std::array<float, kLines>& y) noexcept
    {
        return runLines<4> (delays, firstDepth, secondDepth, d, damp, gainExponent, y);
    }

#if VORN_SPACE_SSE2
    // The same eight lines in one AVX register where the processor has AVX2.
    __attribute__ ((target ("avx2"))) float SpaceReverb::runLinesWide (FastDelays& delays, float firstDepth, float secondDepth,
                                                                       float d, float damp, float gainExponent,
                                                                       std::array<float, kLines>& y) noexcept
    {
        return runLines<8> (delays, firstDepth, secondDepth, d, damp, gainExponent, y);
    }
#endif

    // One sample of a spring line's drift: when its countdown runs out it heads for a new random
    // offset within +-depth samples over the next 50 to 170 ms.
    void SpaceReverb::advanceDrift (size_t line, float depth) noexcept
    {
        auto& drift = springDrift[line];
        if (drift.countdown-- < 2)
            redirectDrift (line, depth);
        drift.offset += drift.step;
    }

    void SpaceReverb::redirectDrift (size_t line, float depth) noexcept
    {
        auto& drift = springDrift[line];
        const float r1 = springRandom.nextFloat();
        const float r2 = springRandom.nextFloat();
        drift.countdown = (std::int32_t) (((double) r1 * 0.12 + 0.05) * sampleRate);
        const float goal = (r2 * 2.0f - 1.0f) * depth;
        drift.step = (goal - drift.offset) / (float) std::max (1, (int) drift.countdown);
    }

    int SpaceReverb::dispersionSpacing (double rate) noexcept
    {
        return std::clamp ((int) std::lround (rate / 8800.0), 1, kMaxStageSpacing);
    }

    void SpaceReverb::processSpring (const float* inL, const float* inR, float* outL, float* outR, int n,
                                     const Params& params) noexcept
    {
        const int k = springSpacing;
        const double decay = std::clamp (params.decay, 0.2f, springMaxDecay);
        const double sizeAtStart = 0.8 * (double) smoothSize + 0.6;

        std::array<float, kSprings> gains {};
        double meanEnergy = 0.0;
        for (size_t j = 0; j < kSprings; ++j)
        {
            const double t = (springBaseMs[j] * sizeAtStart * 0.001 * sampleRate + 120.0 * k) / sampleRate;
            const double gj = std::pow (10.0, -3.0 * t / decay);
            gains[j] = (float) gj;
            const double room = 1.0 - gj * gj;
            meanEnergy += (room <= 0.0001 ? 10000.0 : 1.0 / room) / (double) kSprings;
        }
        const float chirpGain = (float) std::pow (10.0, -3.0 * chirpMs * sizeAtStart * 0.001 / (0.45 * decay));
        const double normaliser = std::pow (3.0 / meanEnergy, 0.2);
        const float wetGain = (float) (std::clamp (normaliser, 0.3, 1.3) * 0.35) * params.level;

        const auto rate = (float) sampleRate;
        const bool exact = params.exactFormulas;
        const FlatFilter highInput (tembra::svfGain (90.0f, rate), exact);
        const FlatFilter lowInput (tembra::svfGain (4800.0f, rate), exact);
        const FlatFilter highOutput (tembra::svfGain (std::min (100.0f, 0.45f * rate), rate), exact);
        const FlatFilter lowOutput (tembra::svfGain (std::min (5000.0f, 0.45f * rate), rate), exact);
        const float sizeCoef = dsp::onePoleCoefficient (2.0, sampleRate);
        const float chirpInputCoef = dsp::onePoleCoefficient (2000.0, sampleRate);
        const float lineDampCoef = dsp::onePoleCoefficient (std::min (5200.0, 0.45 * sampleRate), sampleRate);
        const float chirpDampCoef = dsp::onePoleCoefficient (std::min (7000.0, 0.45 * sampleRate), sampleRate);
        const float driftDepth = (float) (sampleRate * 0.00008);
        const int preLength = (int) preDelay.size();
        const int preSamples = std::min ((int) (preDelaySeconds * sampleRate), preLength - 2);
        const float maxSpringDelay = (float) springLines[0].size() - 512.0f;
        const float maxChirpDelay = (float) chirpLine.size() - 8.0f;

        std::array<float, kSprings> tapSpread {};
        for (size_t j = 0; j < kSprings; ++j)
            tapSpread[j] = (float) (sampleRate * springTapSeconds[j]);

        auto& f = springFilters;
        constexpr int cellSize = 2 * kSprings; // one stage's {in[4], out[4]}
        constexpr int slotSize = kDispersionStages * cellSize;
        static_assert (sizeof (Floats4) == sizeof (float) * kSprings);
        static_assert (kChainStages == kDispersionStages && cellSize == 8);

        // The front of one sample: size glide, pre-delay, input filters and the four drifting
        // spring lines read at their two taps. Every tap lies at least two samples behind the
        // write index (far more from a few kHz on), so the fronts of the next samples never read
        // what this sample writes back: they can run first, each reading `ahead` samples past the
        // write index that is not yet advanced.
        struct Front
        {
            float size = 0.0f;
            float u = 0.0f;
            Floats4 v {};
            float loudest = 0.0f; // of the input and the four lines' taps
        };
        const std::array<const float*, kSprings> rings { springLines[0].data(), springLines[1].data(), springLines[2].data(), springLines[3].data() };
        // The spring lines' lengths at the size of the last sample (made again only when it moved).
        std::array<float, kSprings> lengths {};
        float lengthsSize = -1.0f;
        const auto front = [&] (int s, int ahead)
        {
            Front out;
            smoothSize += (params.size - smoothSize) * sizeCoef;
            out.size = 0.8f * smoothSize + 0.6f;

            const float input = safeInput (inL, inR, s);
            preDelay[(size_t) preWrite] = input;
            int preRead = preWrite - preSamples;
            if (preRead < 0)
                preRead += preLength;
            const float pre = preDelay[(size_t) preRead];
            preWrite = preWrite + 1 < preLength ? preWrite + 1 : 0;

            const float high = highPass (f.inputHigh, highInput, pre);
            const float low = lowPass (f.inputLowB, lowInput, lowPass (f.inputLowA, lowInput, high));
            out.u = (params.exactFormulas ? std::tanh (1.6f * low) : fast::tanh (1.6f * low)) * 0.625f;

            out.loudest = std::abs (input);
            if (! exact)
            {
                // The four lines side by side, each element worked out as the loop below does.
                if (out.size != lengthsSize)
                    for (size_t j = 0; j < kSprings; ++j)
                        lengths[j] = (float) (springBaseMs[j] * (double) out.size * 0.001 * sampleRate);
                lengthsSize = out.size;
                Floats4 offset;
                for (size_t j = 0; j < kSprings; ++j)
                {
                    auto& drift = springDrift[j];
                    if (drift.countdown-- < 2)
                        redirectDrift (j, driftDepth);
                    drift.offset += drift.step;
                    offset[j] = drift.offset;
                }
                Floats4 delay = load (lengths.data()) + offset - 1.0f;
                delay = lanes::min (lanes::max (delay, Floats4 {} + 1.0f), Floats4 {} + maxSpringDelay);
                const Ints4 mask = load (springMask.data());
                const Ints4 write = (load (springWrite.data()) + ahead) & mask;
                const Floats4 near = 1.0f + delay;
                const Floats4 tap1 = readLanesBehind (rings, mask, write, near);
                const Floats4 tap2 = readLanesBehind (rings, mask, write, near + load (tapSpread.data()));
                out.v = (tap1 + 0.2f * tap2) * 0.8333333f + load (springInputGain.data()) * out.u;
                out.loudest = std::max (out.loudest, lanes::largest (lanes::abs (out.v)));
                return out;
            }

            std::array<float, kSprings> v {};
            for (size_t j = 0; j < kSprings; ++j)
            {
                advanceDrift (j, driftDepth);
                if (exact || out.size != lengthsSize)
                    lengths[j] = (float) (springBaseMs[j] * (double) out.size * 0.001 * sampleRate);
                float delay = lengths[j] + springDrift[j].offset - 1.0f;
                delay = std::min (std::max (delay, 1.0f), maxSpringDelay);
                const auto* line = springLines[j].data();
                const int write = (springWrite[j] + ahead) & springMask[j];
                const float tap1 = dsp::readBehindMasked (line, springMask[j], write, 1.0f + delay);
                const float tap2 = dsp::readBehindMasked (line, springMask[j], write, 1.0f + delay + tapSpread[j]);
                v[j] = (tap1 + 0.2f * tap2) * 0.8333333f + springInputGain[j] * out.u;
                out.loudest = std::max (out.loudest, std::abs (v[j]));
            }
            lengthsSize = out.size;
            std::memcpy (&out.v, v.data(), sizeof (out.v));
            return out;
        };

        // One dispersion stage of one sample: y = -0.6 x + x[-k] + 0.6 y[-k] over the four lines
        // side by side in one vector (element-wise, so each line's arithmetic is the scalar one).
        // The cell holds the stage's input and output of k samples ago and takes this sample's.
        const auto stage = [] (float* cell, Floats4 x)
        {
            Floats4 inThen, outThen;
            std::memcpy (&inThen, cell, sizeof (inThen));
            std::memcpy (&outThen, cell + kSprings, sizeof (outThen));
            const Floats4 y = -dispersionGain * x + inThen + dispersionGain * outThen;
            std::memcpy (cell, &x, sizeof (x));
            std::memcpy (cell + kSprings, &y, sizeof (y));
            return y;
        };
        const auto slotOf = [this, k] (int position)
        { return springHistory.data() + (position < k ? position : position - k) * slotSize; };

        // The default formulas keep only the first stage's inputs (disperseChain); the other
        // inputs are made again from the outputs when the exact formulas take over.
        if (exact && springInputsStale)
        {
            for (int p = 0; p < k; ++p)
            {
                float* slot = springHistory.data() + p * slotSize;
                for (int d = kDispersionStages - 1; d > 0; --d)
                    std::memcpy (slot + d * cellSize, slot + (d - 1) * cellSize + kSprings, sizeof (Floats4));
            }
        }
        springInputsStale = ! exact;
        const auto disperse = [] (auto& slots, auto& x)
        {
            constexpr int G = (int) std::tuple_size_v<std::remove_reference_t<decltype (x)>>;
#if VORN_SPACE_SSE2
            if (processorHasAvx)
            {
                if constexpr (G % 2 == 0)
                    disperseInPairs<G> (slots.data(), x.data());
                else
                    disperseWithVex<G> (slots.data(), x.data());
                return;
            }
#endif
            disperseChain<G> (slots.data(), x.data());
        };

        // The back of one sample in three parts: the feedback into the spring lines; the chirp
        // line's input, read `ahead` samples past its write index (every chirp tap lies at least
        // four samples behind it, so up to four samples may read before any of them writes); and,
        // after the chirp's all-passes, its write, the mix and the output filters.
        const auto feedBack = [&] (const Front& in, Floats4 dispersed)
        {
            float loudest = in.loudest;
            if (! exact)
            {
                Floats4 damped = load (f.lineDamp.data());
                damped = damped + (dispersed - damped) * lineDampCoef;
                store (f.lineDamp.data(), damped);
                const Floats4 written = 2.0f * dsp::softSaturate (0.5f * load (gains.data()) * damped);
                for (size_t j = 0; j < kSprings; ++j)
                    springLines[j][(size_t) springWrite[j]] = written[j];
                store (springWrite.data(), (load (springWrite.data()) + 1) & load (springMask.data()));
                return std::max (loudest, lanes::largest (lanes::max (lanes::abs (dispersed), lanes::abs (written))));
            }
            std::array<float, kSprings> v {};
            std::memcpy (v.data(), &dispersed, sizeof (dispersed));
            for (size_t j = 0; j < kSprings; ++j)
            {
                f.lineDamp[j] += (v[j] - f.lineDamp[j]) * lineDampCoef;
                const float written = 2.0f * dsp::softSaturate (0.5f * gains[j] * f.lineDamp[j]);
                springLines[j][(size_t) springWrite[j]] = written;
                springWrite[j] = (springWrite[j] + 1) & springMask[j];
                loudest = std::max ({ loudest, std::abs (v[j]), std::abs (written) });
            }
            return loudest;
        };
        float chirpSize = -1.0f, chirpLength = 0.0f; // the chirp line's length at the last size
        const auto chirpInput = [&] (const Front& in, int ahead)
        {
            f.chirpInputLow += (in.u - f.chirpInputLow) * chirpInputCoef;
            if (exact || in.size != chirpSize)
            {
                chirpSize = in.size;
                chirpLength = (float) (chirpMs * (double) in.size * 0.001 * sampleRate);
            }
            const float chirpDelay = std::min (std::max (chirpLength - 1.0f, 1.0f), maxChirpDelay);
            const int write = (chirpWrite + ahead) & chirpMask;
            return (in.u - f.chirpInputLow) + dsp::readBehindMasked (chirpLine.data(), chirpMask, write, chirpDelay);
        };
        // One chirp all-pass stage of one sample: y = 0.55 x + x[-1] - 0.55 y[-1].
        const auto chirpStage = [this] (int st, float c)
        {
            const float yv = chirpAllpassGain * c + chirpAllpass[0][(size_t) st] - chirpAllpassGain * chirpAllpass[1][(size_t) st];
            chirpAllpass[0][(size_t) st] = c;
            chirpAllpass[1][(size_t) st] = yv;
            return yv;
        };
        const auto finish = [&] (int s, Floats4 dispersed, float loudest, float c)
        {
            std::array<float, kSprings> v {};
            std::memcpy (v.data(), &dispersed, sizeof (dispersed));
            f.chirpDamp += (c - f.chirpDamp) * chirpDampCoef;
            const float chirpWritten = 2.0f * dsp::softSaturate (0.5f * chirpGain * f.chirpDamp);
            chirpLine[(size_t) chirpWrite] = chirpWritten;
            chirpWrite = (chirpWrite + 1) & chirpMask;
            quiet.take (std::max ({ loudest, std::abs (c), std::abs (chirpWritten) }));

            const float left = v[0] + 0.6f * v[2] - 0.45f * v[3] + 0.35f * c;
            const float right = v[1] - 0.6f * v[2] + 0.45f * v[3] - 0.35f * c;
            if (! exact)
            {
                const Floats4 hp = highPassPair (f.outputHigh, highOutput.coefficients, Floats4 { left, right, 0.0f, 0.0f });
                const Floats4 lp = lowPassPair (f.outputLowB, lowOutput.coefficients, lowPassPair (f.outputLowA, lowOutput.coefficients, hp));
                outL[s] += lp[0] * wetGain;
                outR[s] += lp[1] * wetGain;
            }
            else
            {
                const float channels[2] = { left, right };
                float* outs[2] = { outL, outR };
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    const float hp = highPass (f.outputHigh[ch], highOutput, channels[ch]);
                    const float lp = lowPass (f.outputLowB[ch], lowOutput, lowPass (f.outputLowA[ch], lowOutput, hp));
                    outs[ch][s] += lp * wetGain;
                }
            }

            springStage = springStage + 1 < k ? springStage + 1 : 0;
        };

        // G samples in a row, each with exactly the arithmetic and the order of its own. Their
        // fronts run first (every spring tap lies at least G samples behind the write index, so
        // none reads what an earlier one of them writes back); their 80-stage dispersion chains
        // side by side (k >= G: each has a slot of its own); their chirp all-passes in step, a
        // sample's stage right after the one before it has left that stage.
        const auto group = [&] (int s, auto size)
        {
            constexpr int G = decltype (size)::value;
            std::array<Front, G> in;
            std::array<float*, G> slot {};
            std::array<Floats4, G> x {};
            for (int i = 0; i < G; ++i)
            {
                in[(size_t) i] = front (s + i, i);
                slot[(size_t) i] = slotOf (springStage + i);
                x[(size_t) i] = in[(size_t) i].v;
            }
            if (exact)
            {
                for (int d = 0; d < kDispersionStages; ++d)
                    for (int i = 0; i < G; ++i)
                        x[(size_t) i] = stage (slot[(size_t) i] + d * cellSize, x[(size_t) i]);
            }
            else
            {
                disperse (slot, x);
            }

            std::array<float, G> loudest {}, c {};
            for (int i = 0; i < G; ++i)
                loudest[(size_t) i] = feedBack (in[(size_t) i], x[(size_t) i]);
            for (int i = 0; i < G; ++i)
                c[(size_t) i] = chirpInput (in[(size_t) i], i);
            for (int st = 0; st < kChirpStages; ++st)
                for (int i = 0; i < G; ++i)
                    c[(size_t) i] = chirpStage (st, c[(size_t) i]);
            for (int i = 0; i < G; ++i)
                finish (s + i, x[(size_t) i], loudest[(size_t) i], c[(size_t) i]);
        };

        // Asleep, a sample moves on only the size glide, the drift (drawing as it would awake)
        // and the write indices; the memories keep what they hold, all of it inaudible.
        const auto skip = [&]
        {
            smoothSize += (params.size - smoothSize) * sizeCoef;
            preWrite = preWrite + 1 < preLength ? preWrite + 1 : 0;
            for (size_t j = 0; j < kSprings; ++j)
            {
                advanceDrift (j, driftDepth);
                springWrite[j] = (springWrite[j] + 1) & springMask[j];
            }
            chirpWrite = (chirpWrite + 1) & chirpMask;
            springStage = springStage + 1 < k ? springStage + 1 : 0;
        };

        // Groups of four (two, one) start on even samples counted from the last reset and the
        // reverb falls asleep only after an odd one, so where it sleeps never depends on how the
        // blocks are cut. Four side by side need k >= 4 (from about 31 kHz; the spring and chirp
        // taps then lie far more than four samples back), two k >= 2.
        const auto isEven = [this] (int s)
        { return ((samplesSinceReset + (std::uint32_t) s) & 1u) == 0; };
        int s = 0;
        while (s < n)
        {
            if (asleep)
            {
                const int wake = dsp::firstAudible (inL, inR, s, n);
                for (; s < wake; ++s)
                    skip();
                if (s == n)
                    break;
                asleep = false;
            }

            if (k >= 4 && s + 3 < n && isEven (s))
            {
                group (s, std::integral_constant<int, 4> {});
                s += 4;
            }
            else if (k >= 2 && s + 1 < n && isEven (s))
            {
                group (s, std::integral_constant<int, 2> {});
                s += 2;
            }
            else
            {
                group (s, std::integral_constant<int, 1> {});
                s += 1;
            }

            if (isEven (s) && quiet.longEnough() && ! params.stayAwake)
                asleep = true;
        }
        samplesSinceReset += (std::uint32_t) n;

        shimmerFeed = 0.0f;
        shimmerHigh = 0.0f;
    }
}
