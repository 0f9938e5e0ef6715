#include "presets/RecipeTools.h"

namespace vorn::tembra::factory
{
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
        return kModes[(size_t) mode][(size_t) (d % 7)] + 12 * (d / 7);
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
