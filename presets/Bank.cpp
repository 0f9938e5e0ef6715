/*
 * Runs one recipe over a list of names, giving each member its own seeded generator so that extra
 * draws in one member never shift the next.
 */
#include "presets/Bank.h"

namespace vorn::tembra::factory
{
    int memberSeed (int bankIndex, int position)
    {
        // Bank 2, position 3 gives 2000 + 11 + 111 = 2122.
        return bankIndex * 1000 + 11 + position * 37;
    }

    std::vector<Preset> bank (const char* bankName, const std::vector<const char*>& names, int bankIndex,
                              const Recipe& recipe)
    {
        std::vector<Preset> members;
        members.reserve (names.size());
        for (size_t i = 0; i < names.size(); ++i)
        {
            Build b (names[i], bankName);
            juce::Random r ((juce::int64) memberSeed (bankIndex, (int) i));
            recipe (b, r, (int) i);
            members.push_back (b);
        }
        return members;
    }
}
