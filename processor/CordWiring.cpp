#include "processor/CordWiring.h"

#include "model/MusicTables.h"
#include "model/ParamTable.h"

namespace vorn::tembra
{
    namespace
    {
        bool inRange (int value, int size) noexcept { return value >= 0 && value < size; }

        int usedCount (const Step& step) noexcept { return juce::jlimit (0, kMaxCableLocks, step.cableLockCount); }
    }

    bool cordEndsExist (const Cord& cord) noexcept
    {
        return inRange (cord.fromLine, kNumLines) && inRange (cord.fromSource, kNumSources)
            && inRange (cord.toLine, kNumLines) && inRange (cord.toDest, kNumDests);
    }

    int findCord (const Cords& cords, const Cord& cord) noexcept
    {
        const int used = juce::jlimit (0, kMaxCords, cords.count);
        for (int c = 0; c < used; ++c)
        {
            const auto& other = cords.cords[(size_t) c];
            if (other.fromLine == cord.fromLine && other.fromSource == cord.fromSource
                && other.toLine == cord.toLine && other.toDest == cord.toDest)
                return c;
        }
        return -1;
    }

    void pullCord (Cords& cords, Pattern& pattern, int index) noexcept
    {
        const int used = juce::jlimit (0, kMaxCords, cords.count);
        if (index < 0 || index >= used)
            return;

        for (int c = index; c + 1 < used; ++c)
            cords.cords[(size_t) c] = cords.cords[(size_t) c + 1];
        cords.cords[(size_t) used - 1] = Cord();
        cords.count = used - 1;

        cordRemoved (pattern, index);
    }

    void cordInserted (Pattern& pattern, int index) noexcept
    {
        for (auto& line : pattern.lines)
            for (auto& step : line.steps)
                for (int i = 0; i < usedCount (step); ++i)
                    if (step.cableLocks[(size_t) i].cord >= index)
                        ++step.cableLocks[(size_t) i].cord;
    }

    void dropCableLocksFrom (Pattern& pattern, int count) noexcept
    {
        for (auto& line : pattern.lines)
        {
            for (auto& step : line.steps)
            {
                int used = usedCount (step);
                for (int i = used - 1; i >= 0; --i)
                {
                    const int cord = step.cableLocks[(size_t) i].cord;
                    if (cord >= 0 && cord < count)
                        continue;
                    for (int j = i; j + 1 < used; ++j)
                        step.cableLocks[(size_t) j] = step.cableLocks[(size_t) j + 1];
                    --used;
                    step.cableLocks[(size_t) used] = {};
                }
                step.cableLockCount = used;
            }
        }
    }

    bool putCableLock (Step& step, int cord, float amount) noexcept
    {
        const int used = usedCount (step);
        for (int i = 0; i < used; ++i)
        {
            if (step.cableLocks[(size_t) i].cord == cord)
            {
                step.cableLocks[(size_t) i].amount = amount;
                return true;
            }
        }

        if (used >= kMaxCableLocks)
            return false;

        step.cableLocks[(size_t) used] = { cord, amount };
        step.cableLockCount = used + 1;
        return true;
    }
}
