/*
 * Builds the fixed list of trig conditions once, on first use, and names its entries. An index is
 * a position in that list, so inserting or reordering entries would change what an existing index
 * means.
 */
#include "model/Conditions.h"

namespace vorn::tembra
{
    namespace
    {
        std::vector<Condition> buildConditions()
        {
            std::vector<Condition> list;
            list.push_back ({ Condition::always, 1, 1 });
            // The ratios take 2 + 3 + 4 + 8 = 17 places, indices 1 to 17; index 8, for example, is
            // 3:4. The eight kinds added after them take 18 to 25.
            for (int b : { 2, 3, 4, 8 })
                for (int a = 1; a <= b; ++a)
                    list.push_back ({ Condition::ratio, a, b });
            for (int kind = Condition::fill; kind <= Condition::notFirst; ++kind)
                list.push_back ({ kind, 1, 1 });
            jassert ((int) list.size() == kNumConditions);
            return list;
        }
    }

    namespace detail
    {
        const std::vector<Condition>& conditions()
        {
            static const std::vector<Condition> list = buildConditions();
            return list;
        }
    }

    juce::String conditionName (int i)
    {
        // In the order of the enum from fill on: kind 4, pre, reads names[2].
        static const char* const names[] = { "FILL", "NOT FILL", "PRE", "NOT PRE",
                                             "NEI", "NOT NEI", "1ST", "NOT 1ST" };
        const auto c = getCondition (i);
        if (c.kind == Condition::ratio)
            return juce::String (c.a) + ":" + juce::String (c.b);
        if (c.kind >= Condition::fill && c.kind <= Condition::notFirst)
            return names[c.kind - Condition::fill];
        return "-";
    }
}
