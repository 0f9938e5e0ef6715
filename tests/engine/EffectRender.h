#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

// Runs a stereo effect stage (SPACE, ECHO) block by block over a mono input fed to both of its
// input channels, as the engine does after the voices, and returns what it added to a silent
// main output.
namespace vorn::tembra::test
{
    struct Stereo
    {
        std::vector<float> left, right;
    };

    // afterBlock (if given) is called with the effect after every block.
    template <typename Effect, typename Params, typename AfterBlock = void (*) (const Effect&)>
    Stereo renderEffect (
        Effect& effect, const std::vector<float>& input, const Params& params, int block,
        AfterBlock afterBlock = [] (const Effect&) {})
    {
        juce::ScopedNoDenormals noDenormals;
        Stereo out { std::vector<float> (input.size(), 0.0f), std::vector<float> (input.size(), 0.0f) };
        for (size_t start = 0; start < input.size(); start += (size_t) block)
        {
            const int n = (int) std::min<size_t> ((size_t) block, input.size() - start);
            effect.process (input.data() + start, input.data() + start, out.left.data() + start,
                            out.right.data() + start, n, params);
            afterBlock (effect);
        }
        return out;
    }
}
