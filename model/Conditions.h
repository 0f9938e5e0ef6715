#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vorn::tembra
{
    inline constexpr int kNumConditions = 26;

    // A trig condition: kind 0 always, 1 a:b, 2 FILL, 3 NOT FILL, 4 PRE, 5 NOT PRE, 6 NEI, 7 NOT NEI,
    // 8 1ST, 9 NOT 1ST. For a:b, a is the pass (1..b) of every b passes on which the step plays.
    struct Condition
    {
        enum Kind : int
        {
            always = 0,
            ratio = 1,
            fill = 2,
            notFill = 3,
            pre = 4,
            notPre = 5,
            nei = 6,
            notNei = 7,
            first = 8,
            notFirst = 9
        };

        int kind = always;
        int a = 1;
        int b = 1;

        bool operator== (const Condition&) const = default;
    };

    namespace detail
    {
        const std::vector<Condition>& conditions();
    }

    // Condition i of the fixed list; i clamped into 0..25.
    inline Condition getCondition (int i)
    {
        return detail::conditions()[(size_t) juce::jlimit (0, kNumConditions - 1, i)];
    }

    // "-", "1:2" .. "8:8", "FILL", "NOT FILL", "PRE", "NOT PRE", "NEI", "NOT NEI", "1ST", "NOT 1ST".
    juce::String conditionName (int i);
}
