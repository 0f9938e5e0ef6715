#pragma once

#include "presets/Build.h"

#include <functional>
#include <vector>

namespace vorn::tembra::factory
{
    // Fills one bank member from the member's own generator and its position in the bank.
    using Recipe = std::function<void (Build&, juce::Random&, int position)>;

    // One member per name, in name order: a fresh Build in the bank, a generator seeded with
    // bankIndex × 1000 + 11 + 37 × position, then the recipe.
    std::vector<Preset> bank (const char* bankName, const std::vector<const char*>& names, int bankIndex,
                              const Recipe& recipe);

    // The seed of the member at a position of a bank.
    int memberSeed (int bankIndex, int position);
}
