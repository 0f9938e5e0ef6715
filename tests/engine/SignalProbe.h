#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <span>
#include <vector>

// Measurements on rendered samples for the engine tests.
namespace vorn::tembra::test
{
    // Complex amplitude of the component at frequency hz: (2 / N) sum of x[n] e^(-j w n).
    inline std::complex<double> toneAmplitude (std::span<const float> x, double hz, double sampleRate)
    {
        const double w = 2.0 * 3.14159265358979323846 * hz / sampleRate;
        std::complex<double> sum;
        for (size_t n = 0; n < x.size(); ++n)
            sum += static_cast<double> (x[n]) * std::polar (1.0, -w * static_cast<double> (n));
        return sum * (2.0 / static_cast<double> (x.size()));
    }

    // Magnitude of the spectrum of x at hz (Goertzel).
    inline double goertzelMagnitude (std::span<const double> x, double hz, double sampleRate)
    {
        const double coefficient = 2.0 * std::cos (2.0 * 3.14159265358979323846 * hz / sampleRate);
        double s1 = 0.0, s2 = 0.0;
        for (const double v : x)
        {
            const double s0 = v + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2));
    }

    // The frequency of the strongest component between lowHz and highHz, from the power averaged
    // over Hann-windowed segments of 8192 samples overlapping by half (so that the spectrum of
    // noise is smooth enough to show where its band lies): a scan in steps of 1 Hz, then in steps
    // of 0.05 Hz around the best one.
    inline double strongestFrequency (std::span<const float> x, double sampleRate, double lowHz, double highHz)
    {
        const size_t length = std::min<size_t> (8192, x.size());
        std::vector<std::vector<double>> segments;
        for (size_t start = 0; start + length <= x.size(); start += length / 2)
        {
            auto& segment = segments.emplace_back (length);
            for (size_t i = 0; i < length; ++i)
                segment[i] = x[start + i] * (0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * (double) i / (double) length));
        }

        double best = lowHz, bestPower = -1.0;
        const auto scan = [&] (double from, double to, double step)
        {
            for (double f = from; f <= to; f += step)
            {
                double power = 0.0;
                for (const auto& segment : segments)
                    power += std::pow (goertzelMagnitude (segment, f, sampleRate), 2.0);
                if (power > bestPower)
                {
                    bestPower = power;
                    best = f;
                }
            }
        };
        scan (lowHz, highHz, 1.0);
        const double centre = best;
        scan (centre - 1.0, centre + 1.0, 0.05);
        return best;
    }
}

namespace vorn::tembra::test
{
    // Fundamental frequency of x from its normalised autocorrelation, looking for periods between
    // 1 / highHz and 1 / lowHz: the shortest lag whose correlation peak reaches 0.9 of the best
    // one, refined between samples. A signal an octave off therefore shows as that octave.
    inline double fundamentalFrequency (std::span<const float> x, double sampleRate, double lowHz, double highHz)
    {
        const int shortest = std::max (2, static_cast<int> (sampleRate / highHz));
        const int longest = static_cast<int> (sampleRate / lowHz) + 1;
        const int n = static_cast<int> (x.size()) - longest - 1;
        if (n <= 0)
            return 0.0;

        std::vector<double> r ((size_t) longest + 2, 0.0);
        for (int lag = shortest - 1; lag <= longest + 1; ++lag)
        {
            double product = 0.0, first = 0.0, second = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const double a = x[(size_t) i], b = x[(size_t) (i + lag)];
                product += a * b;
                first += a * a;
                second += b * b;
            }
            r[(size_t) lag] = first > 0.0 && second > 0.0 ? product / std::sqrt (first * second) : 0.0;
        }

        double best = -1.0;
        for (int lag = shortest; lag <= longest; ++lag)
            best = std::max (best, r[(size_t) lag]);

        for (int lag = shortest; lag <= longest; ++lag)
        {
            const double here = r[(size_t) lag], before = r[(size_t) lag - 1], after = r[(size_t) lag + 1];
            if (here >= 0.9 * best && here >= before && here >= after)
            {
                const double curve = before - 2.0 * here + after;
                const double shift = std::abs (curve) > 1.0e-12 ? 0.5 * (before - after) / curve : 0.0;
                return sampleRate / (lag + shift);
            }
        }
        return 0.0;
    }
}
