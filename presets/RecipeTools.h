#pragma once

#include "presets/Build.h"

#include <array>
#include <string>

// Operations shared by the bank recipes.
namespace vorn::tembra::factory
{
    // Three seven-note modes, semitones above the root.
    inline constexpr std::array<std::array<int, 7>, 3> kModes { {
        { 0, 2, 3, 5, 7, 8, 10 },
        { 0, 1, 3, 5, 7, 8, 10 },
        { 0, 2, 3, 5, 7, 9, 10 },
    } };

    // A step string of `steps` characters with `hits` evenly spread 'x', turned right by rotation.
    std::string euclid (int hits, int steps, int rotation);

    // Semitone offset of scale degree d of a mode, octaves above the seventh degree.
    int degree (int mode, int d);

    // For each trig step of the line, in step order: one draw; below chance (1 lets every step
    // through, the draw still made) the step locks CUTOFF to a × p^F with a second draw.
    void lockCutoffs (Build& b, juce::Random& r, int line, float chance, float a, float p);

    // Step 0 of the line holds one note for the whole line: trig, velocity 0.8, the given length
    // in steps, and the line is that many steps long.
    void holdNote (Build& b, int line, int note, int lengthSteps);

    // Calls fn(step) for every step of the line from first to last (inclusive) whose trig is set,
    // in step order.
    template <typename Fn>
    void forEachTrig (Build& b, int line, int first, int last, Fn&& fn)
    {
        for (int i = first; i <= last; ++i)
        {
            Step& s = b.step (line, i);
            if (s.trig)
                fn (s);
        }
    }

    // The same over the whole line, steps 0..63.
    template <typename Fn>
    void forEachTrig (Build& b, int line, Fn&& fn)
    {
        forEachTrig (b, line, 0, kStepsPerLine - 1, fn);
    }
}
