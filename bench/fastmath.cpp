// The approximations of engine/FastMath.h against the library functions they stand in for: the
// time per call of each over an array of inputs from the range the engine gives it (throughput:
// the calls are independent, as the engine's per-sample calls mostly are), single thread. Prints
// one line per function for scripts: function=<name> std_ns=<f> fast_ns=<f> speedup=<f>.
//
// The loops are kept scalar, one call after another, as the engine makes them per sample: a loop
// the compiler turned into vector code would time something the engine never runs.

#include "engine/FastMath.h"
#include "bench/BenchClock.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
    constexpr int kInputs = 4096;
    constexpr int kRounds = 4000;

    using vorn::tembra::bench::threadCpuSeconds;

    std::vector<float> inputs (float from, float to)
    {
        std::vector<float> x ((size_t) kInputs);
        for (int i = 0; i < kInputs; ++i)
            x[(size_t) i] = from + (to - from) * (float) ((i * 2654435761u) % kInputs) / (float) kInputs;
        return x;
    }

    volatile float sink = 0.0f;

    // Nanoseconds per call of f over the inputs.
    template <typename F>
    __attribute__ ((optimize ("no-tree-vectorize"))) double perCall (const std::vector<float>& x, F&& f)
    {
        float sum = 0.0f;
        const double start = threadCpuSeconds();
        for (int r = 0; r < kRounds; ++r)
            for (const float v : x)
                sum += f (v);
        const double seconds = threadCpuSeconds() - start;
        sink = sum;
        return 1.0e9 * seconds / ((double) kRounds * kInputs);
    }

    template <typename Std, typename Fast>
    void compare (const char* name, const std::vector<float>& x, Std&& exact, Fast&& fast)
    {
        const double a = perCall (x, exact), b = perCall (x, fast);
        std::printf ("function=%s std_ns=%.2f fast_ns=%.2f speedup=%.1f\n", name, a, b, a / b);
    }
}

int main()
{
    constexpr float twoPi = 6.28318530717958647692f;
    compare (
        "tanh", inputs (-7.0f, 7.0f), [] (float v)
        { return std::tanh (v); },
        [] (float v)
        { return vorn::fast::tanh (v); });
    compare (
        "tan", inputs (0.001f, 1.41f), [] (float v)
        { return std::tan (v); },
        [] (float v)
        { return vorn::fast::tan (v); });
    compare (
        "exp2", inputs (-10.0f, 10.0f), [] (float v)
        { return std::exp2 (v); },
        [] (float v)
        { return vorn::fast::exp2 (v); });
    compare (
        "exp", inputs (-10.0f, 0.0f), [] (float v)
        { return std::exp (v); },
        [] (float v)
        { return vorn::fast::exp (v); });
    compare (
        "log2", inputs (0.001f, 4.0f), [] (float v)
        { return std::log2 (v); },
        [] (float v)
        { return vorn::fast::log2 (v); });
    compare (
        "pow", inputs (0.0f, 1.0f), [] (float v)
        { return std::pow (v, 1.4f); },
        [] (float v)
        { return vorn::fast::pow (v, 1.4f); });
    compare (
        "sin2pi", inputs (0.0f, 1.0f), [twoPi] (float v)
        { return std::sin (twoPi * v); },
        [] (float v)
        { return vorn::fast::sinTurns (v); });
    compare (
        "sin2pi_double", inputs (0.0f, 1.0f), [] (float v)
        { return (float) std::sin (6.283185307179586 * (double) v); },
        [] (float v)
        { return vorn::fast::sinTurns (v); });
    return 0;
}
