#include "engine/FastMath.h"
#include "engine/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

// Each approximation swept over its whole input range against the double-precision library
// function: every float of a binade or two (all mantissas, where the range reduction makes one
// binade stand for the rest) plus a dense uniform grid over the stated range. The bounds asserted
// are the ones stated in FastMath.h.
namespace
{
    struct Sweep
    {
        double worst = 0.0;
        float at = 0.0f;

        void take (double error, float x)
        {
            if (! (error <= worst)) // a NaN error counts as the worst
            {
                worst = std::isnan (error) ? std::numeric_limits<double>::infinity() : error;
                at = x;
            }
        }
    };

    // Every float from `from` (inclusive) to `to` (exclusive), both positive.
    template <typename Check>
    void everyFloat (float from, float to, Check&& check)
    {
        for (auto bits = std::bit_cast<std::uint32_t> (from); bits < std::bit_cast<std::uint32_t> (to); ++bits)
            check (std::bit_cast<float> (bits));
    }

    template <typename Check>
    void uniformGrid (double from, double to, int points, Check&& check)
    {
        for (int i = 0; i <= points; ++i)
            check ((float) (from + (to - from) * (double) i / (double) points));
    }

    constexpr int kGrid = 4'000'000;

    double relative (double approx, double exact)
    {
        return std::abs (approx - exact) / std::abs (exact);
    }
}

TEST (FastMath, tanhIsWithinItsBoundEverywhereOddAndNeverAboveOne)
{
    Sweep sweep;
    bool bounded = true, odd = true;
    const auto check = [&] (float x)
    {
        const float y = vorn::fast::tanh (x);
        sweep.take (std::abs ((double) y - std::tanh ((double) x)), x);
        bounded = bounded && std::abs (y) <= 1.0f;
        odd = odd && vorn::fast::tanh (-x) == -y;
    };
    everyFloat (0.5f, 2.0f, check);
    everyFloat (1.0e-6f, 2.0e-6f, check);
    uniformGrid (-12.0, 12.0, kGrid, check);
    check (std::numeric_limits<float>::max());
    check (std::numeric_limits<float>::infinity());
    EXPECT_LE (sweep.worst, 4.0e-7) << "at " << sweep.at;
    EXPECT_TRUE (bounded);
    EXPECT_TRUE (odd);
    EXPECT_EQ (vorn::fast::tanh (0.0f), 0.0f);
    EXPECT_EQ (vorn::fast::tanh (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (FastMath, exponentialsAreWithinTheirRelativeBoundOverTheNormalRange)
{
    Sweep two, e;
    const auto checkTwo = [&] (float x)
    { two.take (relative (vorn::fast::exp2 (x), std::exp2 ((double) x)), x); };
    everyFloat (0.25f, 0.5f, checkTwo); // the reduced argument -1/2..1/2 in every mantissa
    everyFloat (100.25f, 100.5f, checkTwo);
    uniformGrid (-126.0, 127.0, kGrid, checkTwo);
    EXPECT_LE (two.worst, 3.0e-7) << "at " << two.at;

    const auto checkE = [&] (float x)
    { e.take (relative (vorn::fast::exp (x), std::exp ((double) x)), x); };
    everyFloat (0.125f, 0.5f, checkE);
    uniformGrid (-87.0, 88.0, kGrid, checkE);
    EXPECT_LE (e.worst, 3.0e-7) << "at " << e.at;

    // Outside the normal range: flushed to 0 below, held at the top, finite for NaN.
    EXPECT_EQ (vorn::fast::exp2 (-200.0f), 0.0f);
    EXPECT_EQ (vorn::fast::exp (-100.0f), 0.0f);
    EXPECT_EQ (vorn::fast::exp2 (1000.0f), std::exp2 (127.0f));
    EXPECT_EQ (vorn::fast::exp2 (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (vorn::fast::exp2 (3.0f), 8.0f);
    EXPECT_EQ (vorn::fast::exp2 (0.0f), 1.0f);
}

TEST (FastMath, log2IsWithinItsAbsoluteBoundAndExactAtPowersOfTwo)
{
    Sweep absolute, away;
    const auto check = [&] (float x)
    {
        const double exact = std::log2 ((double) x);
        const double error = std::abs ((double) vorn::fast::log2 (x) - exact);
        absolute.take (error, x);
        if (std::abs (exact) > 0.1)
            away.take (error / std::abs (exact), x);
    };
    everyFloat (0.5f, 2.0f, check); // every mantissa on both sides of the reduction's split
    for (int i = 0; i <= 1'000'000; ++i)
        check (std::exp2 (-125.0f + 252.0f * (float) i / 1.0e6f));
    EXPECT_LE (absolute.worst, 1.0e-7) << "at " << absolute.at;
    EXPECT_LE (away.worst, 1.0e-6) << "at " << away.at;

    for (int n = -126; n <= 127; ++n)
        EXPECT_EQ (vorn::fast::log2 (std::ldexp (1.0f, n)), (float) n);
    EXPECT_EQ (vorn::fast::log2 (0.0f), -127.0f);
    EXPECT_EQ (vorn::fast::log2 (-1.0f), -127.0f);
}

TEST (FastMath, powIsWithinItsBoundOverBasesAndExponents)
{
    // Bases from 2^-24 to 16, exponents -3..3: relative error within 3e-7 + 1.2e-7 |y|, y being
    // exponent x log2 base.
    double worst = 0.0;
    for (int i = 0; i <= 2000; ++i)
    {
        const float base = std::exp2 (-24.0f + 28.0f * (float) i / 2000.0f);
        for (int j = 0; j <= 600; ++j)
        {
            const float exponent = -3.0f + 6.0f * (float) j / 600.0f;
            const double exact = std::pow ((double) base, (double) exponent);
            const double y = (double) exponent * std::log2 ((double) base);
            const double allowed = 3.0e-7 + 1.2e-7 * std::abs (y);
            worst = std::max (worst, relative (vorn::fast::pow (base, exponent), exact) / allowed);
        }
    }
    EXPECT_LE (worst, 1.0);

    EXPECT_EQ (vorn::fast::pow (0.0f, 1.4f), 0.0f);
    EXPECT_EQ (vorn::fast::pow (0.0f, 0.0f), 1.0f);
    EXPECT_EQ (vorn::fast::pow (1.0f, 2.8f), 1.0f);
}

TEST (FastMath, tanIsWithinItsRelativeBoundUpToTheFilterLimit)
{
    Sweep sweep;
    const auto check = [&] (float x)
    {
        if (x != 0.0f)
            sweep.take (relative (vorn::fast::tan (x), std::tan ((double) x)), x);
    };
    everyFloat (0.75f, 1.5f, check);
    everyFloat (1.0e-4f, 2.0e-4f, check);
    uniformGrid (-1.5, 1.5, kGrid, check);
    EXPECT_LE (sweep.worst, 2.0e-6) << "at " << sweep.at;
}

TEST (FastMath, sineOfAPhaseIsWithinItsBoundOverManyCycles)
{
    Sweep sine, cosine;
    const auto check = [&] (float t)
    {
        const double angle = 2.0 * 3.14159265358979323846 * (double) t;
        sine.take (std::abs ((double) vorn::fast::sinTurns (t) - std::sin (angle)), t);
        cosine.take (std::abs ((double) vorn::fast::cosTurns (t) - std::cos (angle)), t);
    };
    everyFloat (0.125f, 0.5f, check); // all mantissas across the fold at a quarter cycle
    uniformGrid (-4.0, 4.0, kGrid, check);
    EXPECT_LE (sine.worst, 2.0e-7) << "at " << sine.at;
    EXPECT_LE (cosine.worst, 3.0e-7) << "at " << cosine.at;

    EXPECT_EQ (vorn::fast::sinTurns (0.0f), 0.0f);
    EXPECT_EQ (vorn::fast::sinTurns (0.5f), 0.0f);
    EXPECT_EQ (vorn::fast::sinTurns (1.0e7f), 0.0f);
    EXPECT_EQ (vorn::fast::cosTurns (1.0e7f), 1.0f);
    EXPECT_EQ (vorn::fast::cosTurns (0.0f), 1.0f);
    EXPECT_NEAR (vorn::fast::sinTurns (0.25f), 1.0f, 1.0e-7f);
}

TEST (FastMath, theFastFilterWarpIsWithinTheTangentBoundOverEveryCutoffAndRate)
{
    double worst = 0.0;
    for (const float rate : { 8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
        for (int i = 0; i <= 200'000; ++i)
        {
            const float hz = 10.0f * std::pow (0.045f * rate, (float) i / 200'000.0f); // 10 Hz .. 0.45 rate
            const double exact = std::tan ((double) vorn::tembra::svfAngle (hz, rate));
            worst = std::max (worst, relative (vorn::tembra::svfGainFast (hz, rate), exact));
        }
    EXPECT_LE (worst, 2.0e-6);
    EXPECT_EQ (vorn::tembra::svfGainFast (5.0f, 48000.0f), vorn::tembra::svfGainFast (10.0f, 48000.0f));
    EXPECT_EQ (vorn::tembra::svfGainFast (std::numeric_limits<float>::quiet_NaN(), 48000.0f),
               vorn::tembra::svfGainFast (10.0f, 48000.0f));
    EXPECT_EQ (vorn::tembra::svfGainFast (30000.0f, 48000.0f), vorn::tembra::svfGainFast (21600.0f, 48000.0f));
}

TEST (FastMath, theOctaveWarpsExpansionIsWithinItsBoundWhereverItReaches)
{
    // Frequencies that follow 2^e from e = -10 to 10 (the cutoff's octaves), at several rates,
    // each expansion checked over its whole reach against the double-precision warp: within 3e-6
    // (5e-7 below an angle of 1), that is fast::tan's and fast::exp2's errors at the point it was
    // made, carried through the cubic, plus the cubic's remainder (1.1e-7).
    double worst = 0.0, worstLow = 0.0;
    for (const float rate : { 8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
        for (const float hz : { 20.0f, 300.0f, 1400.0f, 16000.0f })
        {
            const auto w = vorn::tembra::octaveWarp (hz, 10.0f, 0.45f * rate, rate);
            for (int i = 0; i <= 20'000; ++i)
            {
                const float e = -10.0f + 20.0f * (float) i / 20'000.0f;
                const auto x = vorn::tembra::octaveWarpExpansion (e, w);
                for (int j = -8; j <= 8; ++j)
                {
                    const float d = x.reach * (float) j / 8.0f;
                    const float g = x.c0 + d * (x.c1 + d * (x.c2 + d * x.c3));
                    const double f = std::clamp ((double) hz * std::exp2 ((double) e + d), 10.0, 0.45 * rate);
                    const double angle = 3.14159265358979323846 * f / rate;
                    const double error = relative (g, std::tan (angle));
                    worst = std::max (worst, error);
                    if (angle < 1.0)
                        worstLow = std::max (worstLow, error);
                }
            }
        }
    EXPECT_LE (worst, 3.0e-6);
    EXPECT_LE (worstLow, 5.0e-7);

    // Not a number: the lower bound, and made again on the next sample.
    const auto w = vorn::tembra::octaveWarp (1000.0f, 10.0f, 21600.0f, 48000.0f);
    const auto x = vorn::tembra::octaveWarpExpansion (std::numeric_limits<float>::quiet_NaN(), w);
    EXPECT_EQ (x.c0, vorn::tembra::svfGainFast (10.0f, 48000.0f));
    EXPECT_EQ (x.reach, 0.0f);
    // A frequency that is not a positive number stands at the lower bound.
    EXPECT_EQ (vorn::tembra::octaveWarp (-5.0f, 10.0f, 21600.0f, 48000.0f).at (3.0f), vorn::tembra::svfGainFast (10.0f, 48000.0f));
}

TEST (FastMath, holdIsTheClampWithANotANumberAtTheLowerBound)
{
    // Equal to std::clamp for every number (infinities too; -0 may come out as the bound 0), lo
    // for a NaN.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float x : { -inf, -1.0e30f, -10.5f, -10.0f, -1.0f, -0.0f, 0.0f, 1.0e-40f, 0.5f, 1.0f, 9.99f, 10.0f, 1.0e30f, inf })
        for (const auto& [lo, hi] : { std::pair { -10.0f, 10.0f }, std::pair { 0.0f, 1.0f }, std::pair { 0.0f, 5.0f } })
            EXPECT_EQ (vorn::fast::hold (x, lo, hi), std::clamp (x, lo, hi)) << x << " in " << lo << ".." << hi;
    bool same = true;
    uniformGrid (-3.0, 3.0, kGrid, [&] (float x)
                 { same = same && vorn::fast::hold (x, -1.0f, 1.0f) == std::clamp (x, -1.0f, 1.0f); });
    EXPECT_TRUE (same);
    EXPECT_EQ (vorn::fast::hold (nan, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ (vorn::fast::hold (-nan, -10.0f, 10.0f), -10.0f);
}
