/*
 * Turns a phase counted in turns into a point on the pad. A shape gives an offset around zero,
 * which drivePoint scales by half the size, moves to the centre and clamps. No state is kept, so
 * equal arguments give equal points.
 */
#include "pad/PadDrive.h"

#include "model/ControlValues.h"

#include <cmath>
#include <limits>

namespace vorn::pad
{
    namespace
    {
        using vorn::tembra::finiteOr;
        using vorn::tembra::kPi;
        using vorn::tembra::kTwoPi;

        // Triangle wave over one turn: -1 at 0, 1 at half a turn.
        double tri (double t)
        {
            // Subtracting the floor also wraps a negative t forwards: -0.25 becomes 0.75, which
            // gives 0.
            const double f = t - std::floor (t);
            return f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
        }

        // SQUARE: clockwise from corner to corner, each move taking the first 20% of a quarter
        // turn and resting in the corner for the rest of it.
        juce::Point<double> squareOffset (double phase)
        {
            static const double xs[] { -1.0, 1.0, 1.0, -1.0 };
            static const double ys[] { 1.0, 1.0, -1.0, -1.0 };

            const double quarters = 4.0 * phase;
            const double q = std::floor (quarters);
            // k is the progress of the move, above 1 while resting. At phase 0.025, quarters is
            // 0.1 and k 0.5, so e is 0.5: halfway from corner 3 to corner 0, at (-1, 0).
            const double k = (quarters - q) / 0.2;
            const double theta = k < 0.0 ? 0.0 : (k > 1.0 ? kPi : kPi * k);
            const double e = 0.5 - 0.5 * std::cos (theta);

            // q mod 4 into 0..3 also for a negative q, without converting a huge q to an integer.
            const int to = static_cast<int> (q - 4.0 * std::floor (q / 4.0)) & 3;
            const int from = (to + 3) & 3;
            return { xs[from] + e * (xs[to] - xs[from]), ys[from] + e * (ys[to] - ys[from]) };
        }

        juce::Point<double> unitOffset (int shape, double phase)
        {
            const double a = kTwoPi * phase;
            switch (shape)
            {
                case figureEight: return { std::sin (a), 0.5 * std::sin (2.0 * a) };
                case sweep: return { std::sin (a), 0.0 };
                // Y runs 1.5 times as fast as X, so the path closes after two turns.
                case bounce: return { tri (phase), tri (1.5 * phase + 0.25) };
                case square: return squareOffset (phase);
                default: return { std::cos (a), std::sin (a) };
            }
        }
    }

    double driveBeats (int rate)
    {
        static const double beats[kNumDriveRates] { 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 };
        return beats[juce::jlimit (0, kNumDriveRates - 1, rate)];
    }

    juce::Point<float> drivePoint (int shape, double phase, float size, float centreX, float centreY)
    {
        const auto offset = unitOffset (shape, finiteOr (phase, 0.0));
        const double half = finiteOr ((double) size, 0.0) * 0.5;
        const double x = finiteOr ((double) centreX, 0.5) + half * offset.x;
        const double y = finiteOr ((double) centreY, 0.5) + half * offset.y;
        // A huge finite phase can overflow to infinity inside a shape and make its sine NaN, so
        // the sum is checked again before the clamp.
        return { static_cast<float> (juce::jlimit (0.0, 1.0, finiteOr (x, 0.5))),
                 static_cast<float> (juce::jlimit (0.0, 1.0, finiteOr (y, 0.5))) };
    }

    int floorToInt32 (double value)
    {
        if (! std::isfinite (value))
            return 0;
        const double f = std::floor (value);
        constexpr double lowest = static_cast<double> (std::numeric_limits<int>::min());
        constexpr double highest = static_cast<double> (std::numeric_limits<int>::max());
        // Clamped before the cast, because converting a double outside the int range is undefined.
        return static_cast<int> (juce::jlimit (lowest, highest, f));
    }
}
