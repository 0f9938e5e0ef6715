#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// Cheap stand-ins for the elementary functions the audio path evaluates per sample. Each is a
// pure function in single precision with plain IEEE arithmetic (no fused operations, no
// instruction-set choice), so it gives the same result on every machine, and each has its largest
// error over its whole input range stated here and measured by a test (tests/engine/FastMathTest).
//
// The polynomials and rational functions are near-minimax fits over the reduced range; range
// reduction is exact where it can be (power-of-two scaling, subtraction of an integer).
namespace vorn::fast
{
    namespace detail
    {
        // 1.5 x 2^23: adding and subtracting it rounds a float below 2^22 in magnitude to the
        // nearest integer (ties to even) in the current rounding mode.
        inline constexpr float kRoundingShift = 12582912.0f;

        inline float roundToInteger (float x) noexcept
        {
            return (x + kRoundingShift) - kRoundingShift;
        }

        // 2^n for an integer n in -126..127, built from its exponent bits.
        inline float powerOfTwo (int n) noexcept
        {
            return std::bit_cast<float> ((std::uint32_t) (n + 127) << 23);
        }

        // 2^f for f in -0.5..0.5 (degree 6, relative error below 2e-9 before rounding).
        inline float exp2Reduced (float f) noexcept
        {
            return 1.0f + f * (0.6931472067f + f * (0.2402265092f + f * (0.05550327227f + f * (0.009618056679f + f * (0.001340042818f + f * 0.0001546144470f)))));
        }

        // e^r for r in -ln2/2..ln2/2 (degree 6, relative error below 2e-9 before rounding).
        inline float expReduced (float r) noexcept
        {
            return 1.0f + r * (1.000000038f + r * (0.5000000047f + r * (0.1666641551f + r * (0.04166635290f + r * (0.008375126398f + r * 0.001394110843f)))));
        }
    }

    // 2^x. Relative error at most 3e-7 (about 3 units in the last place) for x in -126..127;
    // below -126 the result is 0, above 127 it is 2^127; a NaN gives 0.
    inline float exp2 (float x) noexcept
    {
        if (! (x >= -126.0f))
            return 0.0f;
        if (x > 127.0f)
            x = 127.0f;
        const float n = detail::roundToInteger (x);
        return detail::exp2Reduced (x - n) * detail::powerOfTwo ((int) n);
    }

    // e^x. Relative error at most 3e-7 for x in -87..88; below -87 the result is 0, above 88 it
    // is e^88; a NaN gives 0. The reduction subtracts n ln 2 in two parts (Cody and Waite), so
    // large arguments keep their accuracy.
    inline float exp (float x) noexcept
    {
        if (! (x >= -87.0f))
            return 0.0f;
        if (x > 88.0f)
            x = 88.0f;
        constexpr float log2e = 1.44269504f;
        constexpr float ln2High = 0.693145751953125f; // few mantissa bits: n x ln2High is exact
        constexpr float ln2Low = 1.428606765330187e-06f;
        const float n = detail::roundToInteger (x * log2e);
        const float r = (x - n * ln2High) - n * ln2Low;
        return detail::expReduced (r) * detail::powerOfTwo ((int) n);
    }

    // log2 x for a positive normal x. Absolute error at most 1e-7 (and relative 1e-6 away from
    // x = 1, where log2 x passes zero with full relative accuracy of x - 1); x = 0 or a
    // subnormal gives -127 or more, a negative x or NaN gives -127.
    inline float log2 (float x) noexcept
    {
        if (! (x >= 1.17549435e-38f))
            return -127.0f;
        const auto bits = std::bit_cast<std::uint32_t> (x);
        int exponent = (int) (bits >> 23) - 127;
        float m = std::bit_cast<float> ((bits & 0x007FFFFFu) | 0x3F800000u); // 1 <= m < 2
        if (m > 1.41421356f)
        {
            m *= 0.5f;
            ++exponent;
        }
        const float t = m - 1.0f; // exact, -0.293 .. 0.414
        const float p = 1.442695004f + t * (-0.7213474682f + t * (0.4809107535f + t * (-0.3606932681f + t * (0.2879032609f + t * (-0.2391698814f + t * (0.2160782255f + t * (-0.2058618805f + t * 0.1231096847f)))))));
        return (float) exponent + t * p;
    }

    // base^exponent for base >= 0 as 2^(exponent log2 base); 0^exponent is 0 for a positive
    // exponent and 1 for exponent 0. Relative error at most 3e-7 + 1.2e-7 |exponent log2 base|
    // while the result is a normal number.
    inline float pow (float base, float exponent) noexcept
    {
        if (base == 0.0f)
            return exponent == 0.0f ? 1.0f : 0.0f;
        return exp2 (exponent * log2 (base));
    }

    // x held inside lo..hi (lo <= hi), a NaN at lo: the selects x > lo ? x : lo, then below hi.
    // On x86 the bounds are kept in registers, so the compiler takes the SSE min and max
    // instructions (whose results are exactly these selects) instead of branching on constants.
    inline float hold (float x, float lo, float hi) noexcept
    {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__SSE2__))
        asm(""
            : "+x"(lo), "+x"(hi));
#endif
        const float y = x > lo ? x : lo;
        return y < hi ? y : hi;
    }

    // tanh x. Absolute error at most 4e-7 for every float (the fit itself is within 2e-8; the
    // rest is single-precision rounding, a few units in the last place near 1); odd, never above
    // 1 in magnitude, 1 from |x| = 9 on (where tanh differs from 1 by less than 3e-8), and 0 for
    // a NaN. A rational function x P(x^2) / Q(x^2) of degree 9 over 8: one division.
    inline float tanh (float x) noexcept
    {
        constexpr float limit = 9.0f;
        const float a = std::abs (x);
        if (! (a < limit))
            return a != a ? 0.0f : std::copysign (1.0f, x);
        const float z = x * x;
        const float p = 0.9999999071f + z * (0.1337317992f + z * (0.003486557501f + z * (2.047132087e-05f + z * 1.318335176e-08f)));
        const float q = 1.0f + z * (0.4670647699f + z * (0.02584189458f + z * (0.0003271340549f + z * 7.702339828e-07f)));
        return hold (x * p / q, -1.0f, 1.0f); // never a NaN here
    }

    // tan x for x in -1.5..1.5 (up to 0.477 pi, tan about 14), e.g. the prewarp tan(pi f / rate)
    // of a filter held below 0.45 x rate. Relative error at most 2e-6 (1e-7 below x = 1; the
    // rest is rounding where the denominator nears its zero at pi / 2). A rational function
    // x P(x^2) / Q(x^2) of degree 5 over 6.
    inline float tan (float x) noexcept
    {
        const float z = x * x;
        const float p = 0.9999999999f + z * (-0.1217314906f + z * 0.002070290209f);
        const float q = 1.0f + z * (-0.4550648273f + z * (0.02042524526f + z * -0.0001013752894f));
        return x * p / q;
    }

    namespace detail
    {
        // sin (2 pi x) for x in -1/4 .. 1/4 cycle: an odd polynomial of degree 9.
        inline float sinQuarter (float x) noexcept
        {
            const float u = x * x;
            return x * (6.283185280f + u * (-41.34168061f + u * (81.60247637f + u * (-76.58117264f + u * 39.75982709f))));
        }

        // The phase less its nearest whole number of cycles (exact), -1/2 .. 1/2; 0 from 2^22
        // on, where every float is a multiple of half a cycle.
        inline float reducedTurns (float turns) noexcept
        {
            return std::abs (turns) < 4194304.0f ? turns - roundToInteger (turns) : 0.0f;
        }
    }

    // sin (2 pi turns): the sine of a phase counted in cycles. Absolute error at most 2e-7 for
    // every finite phase (every float from 2^22 on is a multiple of half a cycle: 0). The phase is
    // reduced to -1/4 .. 1/4 cycle exactly (sin (pi - y) = sin y).
    inline float sinTurns (float turns) noexcept
    {
        const float r = detail::reducedTurns (turns);
        const float a = std::abs (r);
        return detail::sinQuarter (std::copysign (a > 0.25f ? 0.5f - a : a, r));
    }

    // cos (2 pi turns) = sin (2 pi (1/4 - |r|)) of the reduced phase r. Absolute error at most
    // 3e-7 for every finite phase below 2^22 (1 from there on).
    inline float cosTurns (float turns) noexcept
    {
        if (! (std::abs (turns) < 4194304.0f))
            return 1.0f;
        return detail::sinQuarter (0.25f - std::abs (detail::reducedTurns (turns)));
    }
}
