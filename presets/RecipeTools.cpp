/*
 * Turns small numbers into the step strings, scale notes, cutoff locks and held notes that the
 * bank recipes are built from. Randomness comes only from the caller's generator, so a result
 * depends on the draws made before it.
 */
#include "presets/RecipeTools.h"

#include <cmath>
#include <type_traits>

namespace vorn::tembra::factory
{
    namespace
    {
        // a × p^f in single precision: p raised to f, then the product.
        float scaledPower (float a, float p, float f)
        {
            const auto power = std::pow (p, f);
            static_assert (std::is_same_v<decltype (power), const float>);
            return a * power;
        }
    }

    // steps must be above zero and rotation not negative. With 3 hits in 16 steps, i * 3 modulo 16
    // falls below 3 at 0, 6 and 11.
    std::string euclid (int hits, int steps, int rotation)
    {
        std::string text ((size_t) steps, '.');
        for (int i = 0; i < steps; ++i)
            if ((i * hits) % steps < hits)
                text[(size_t) ((i + rotation) % steps)] = 'x';
        return text;
    }

    int degree (int mode, int d)
    {
        // d must not be negative. Degree 8 of mode 0 is 2 + 12 = 14.
        return kModes[(size_t) mode][(size_t) (d % 7)] + 12 * (d / 7);
    }

    void lockCutoffs (Build& b, juce::Random& r, int line, float chance, float a, float p)
    {
        for (int s = 0; s < kStepsPerLine; ++s)
        {
            if (! b.step (line, s).trig)
                continue;
            if (r.nextFloat() < chance)
                b.lock (line, s, kBocCutoff, scaledPower (a, p, r.nextFloat()));
        }
    }

    void holdNote (Build& b, int line, int note, int lengthSteps)
    {
        Step& s = b.step (line, 0);
        s.trig = true;
        s.note = note;
        s.velocity = 0.8f;
        s.length = (float) lengthSteps;
        b.line (line).length = lengthSteps;
    }
}
