/*
 * Compares steps and keeps a pattern's cable locks matched to the cord list. Cable locks name
 * cords by position, and removing a cord shifts the later ones, so cordRemoved has to run once for
 * each removal, with the index the cord had.
 */
#include "model/Pattern.h"

namespace vorn::tembra
{
    bool Step::operator== (const Step& o) const noexcept
    {
        if (trig != o.trig || lockTrig != o.lockTrig || note != o.note)
            return false;
        if (velocity != o.velocity || length != o.length || micro != o.micro)
            return false;
        if (retrigCount != o.retrigCount || retrigRate != o.retrigRate || retrigSlope != o.retrigSlope)
            return false;
        if (condition != o.condition || probability != o.probability || slide != o.slide)
            return false;
        if (lockCount != o.lockCount || cableLockCount != o.cableLockCount)
            return false;
        // The second bound keeps an oversized count from reading past the array.
        for (int i = 0; i < lockCount && i < kMaxLocks; ++i)
            if (locks[(std::size_t) i].param != o.locks[(std::size_t) i].param || locks[(std::size_t) i].value != o.locks[(std::size_t) i].value)
                return false;
        for (int j = 0; j < cableLockCount && j < kMaxCableLocks; ++j)
            if (cableLocks[(std::size_t) j].cord != o.cableLocks[(std::size_t) j].cord || cableLocks[(std::size_t) j].amount != o.cableLocks[(std::size_t) j].amount)
                return false;
        return true;
    }

    void cordRemoved (Pattern& pattern, int c) noexcept
    {
        for (auto& line : pattern.lines)
        {
            for (auto& step : line.steps)
            {
                if (step.cableLockCount <= 0)
                    continue;
                int& count = step.cableLockCount;
                if (count > kMaxCableLocks)
                    count = kMaxCableLocks;

                // Only the first lock on c is removed, and later slots close the gap. Removing
                // cord 5 from locks on 3, 5, 7 leaves 3, 7 and, after renumbering, 3, 6.
                for (int i = 0; i < count; ++i)
                {
                    if (step.cableLocks[(std::size_t) i].cord != c)
                        continue;
                    for (int j = i; j + 1 < count; ++j)
                        step.cableLocks[(std::size_t) j] = step.cableLocks[(std::size_t) j + 1];
                    --count;
                    // Restores the empty state that slots past the count must have.
                    step.cableLocks[(std::size_t) count] = {};
                    break;
                }

                // Runs after the removal, since lowering first would turn a lock on c + 1 into one
                // on c.
                for (int i = 0; i < count; ++i)
                    if (step.cableLocks[(std::size_t) i].cord > c)
                        --step.cableLocks[(std::size_t) i].cord;
            }
        }
    }
}
