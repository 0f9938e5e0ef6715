#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <span>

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

    // Magnitude of the Hann-windowed spectrum at hz (Goertzel).
    inline double windowedMagnitude (std::span<const float> x, double hz, double sampleRate)
    {
        const double w = 2.0 * 3.14159265358979323846 * hz / sampleRate;
        const double coefficient = 2.0 * std::cos (w);
        const double n = static_cast<double> (x.size());
        double s1 = 0.0, s2 = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double window = 0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * static_cast<double> (i) / n);
            const double s0 = static_cast<double> (x[i]) * window + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2));
    }

    // The frequency of the strongest spectral peak between lowHz and highHz: a scan in steps of
    // 1 Hz, then in steps of 0.05 Hz around the best one.
    inline double strongestFrequency (std::span<const float> x, double sampleRate, double lowHz, double highHz)
    {
        double best = lowHz, bestMagnitude = -1.0;
        for (double f = lowHz; f <= highHz; f += 1.0)
        {
            const double m = windowedMagnitude (x, f, sampleRate);
            if (m > bestMagnitude)
            {
                bestMagnitude = m;
                best = f;
            }
        }
        const double centre = best;
        for (double f = centre - 1.0; f <= centre + 1.0; f += 0.05)
        {
            const double m = windowedMagnitude (x, f, sampleRate);
            if (m > bestMagnitude)
            {
                bestMagnitude = m;
                best = f;
            }
        }
        return best;
    }
}
