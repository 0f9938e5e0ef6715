/*
 * Keeps cable locks pointing at the right cords when the cord list changes. A lock names its cord
 * by its place in the list, so pulling a cord shifts the later ones down and the locks must
 * follow. A CordMap describes such a change: entry c holds the new index of old cord c, or -1 if
 * it is gone. The map functions build one, and renumberCableLocks applies it to a step or a whole
 * pattern.
 */
#include "processor/CordWiring.h"

#include "model/MusicTables.h"
#include "model/ParamTable.h"

namespace vorn::tembra
{
    namespace
    {
        bool inRange (int value, int size) noexcept { return value >= 0 && value < size; }

        // A stored count outside the range is read as the nearest bound, so loops that run to it
        // stay within kMaxCableLocks entries.
        int usedCount (const Step& step) noexcept { return juce::jlimit (0, kMaxCableLocks, step.cableLockCount); }

        int usedCords (const Cords& cords) noexcept { return juce::jlimit (0, kMaxCords, cords.count); }

        // Amount and anchor are left out: two cords with the same four ends count as one, which is
        // how addCord finds a duplicate.
        bool sameEnds (const Cord& a, const Cord& b) noexcept
        {
            return a.fromLine == b.fromLine && a.fromSource == b.fromSource && a.toLine == b.toLine && a.toDest == b.toDest;
        }
    }

    bool cordEndsExist (const Cord& cord) noexcept
    {
        return inRange (cord.fromLine, kNumLines) && inRange (cord.fromSource, kNumSources)
               && inRange (cord.toLine, kNumLines) && inRange (cord.toDest, kNumDests);
    }

    int findCord (const Cords& cords, const Cord& cord) noexcept
    {
        for (int c = 0; c < usedCords (cords); ++c)
            if (sameEnds (cords.cords[(size_t) c], cord))
                return c;
        return -1;
    }

    // An index outside the used cords changes nothing. With four cords and index 1, cords 2 and 3
    // move to 1 and 2, place 3 is cleared and the count becomes 3.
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

    // Locks at or above index move up by one: for index 2, locks on cords 1, 2 and 4 become 1, 3
    // and 5.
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
        CordMap kept;
        for (int c = 0; c < kMaxCords; ++c)
            kept[(size_t) c] = c < count ? c : -1;
        renumberCableLocks (pattern, kept);
    }

    // Walks both lists once and moves on in to only after a match, so the shared cords must stand
    // in the same order. From A B C to A C gives 0, -1, 1; a cord in to that from lacks stops the
    // matching there.
    CordMap cordMapBetween (const Cords& from, const Cords& to) noexcept
    {
        CordMap map;
        map.fill (-1);

        const int targets = usedCords (to);
        int next = 0;
        for (int c = 0; c < usedCords (from) && next < targets; ++c)
            if (sameEnds (from.cords[(size_t) c], to.cords[(size_t) next]))
                map[(size_t) c] = next++;
        return map;
    }

    // Turns 0, -1, 1 into 0, 2, -1. A cord mapped to -1 has no way back through the inverse.
    CordMap invertedCordMap (const CordMap& map) noexcept
    {
        CordMap inverse;
        inverse.fill (-1);
        for (int c = 0; c < kMaxCords; ++c)
            if (map[(size_t) c] >= 0 && map[(size_t) c] < kMaxCords)
                inverse[(size_t) map[(size_t) c]] = c;
        return inverse;
    }

    // count is the number of cords before the pull, as removeCord passes it. Four cords without
    // index 1 give 0, -1, 1, 2, the same shift pullCord makes.
    CordMap cordMapWithout (int count, int index) noexcept
    {
        CordMap map;
        for (int c = 0; c < kMaxCords; ++c)
            map[(size_t) c] = c >= count ? -1 : c < index ? c
                                            : c == index  ? -1
                                                          : c - 1;
        return map;
    }

    bool samePlaces (const Cords& a, const Cords& b) noexcept
    {
        if (usedCords (a) != usedCords (b))
            return false;
        for (int c = 0; c < usedCords (a); ++c)
            if (! sameEnds (a.cords[(size_t) c], b.cords[(size_t) c]))
                return false;
        return true;
    }

    void renumberCableLocks (Step& step, const CordMap& map) noexcept
    {
        int used = usedCount (step);
        // Goes backwards so that closing a gap only moves locks already handled; going forwards
        // would skip the one that slides into place i. Locks on cords 0, 1, 2 with the map 0, -1,
        // 1 end as 0, 1.
        for (int i = used - 1; i >= 0; --i)
        {
            auto& lock = step.cableLocks[(size_t) i];
            // A lock naming a cord outside the table is dropped like one whose cord is gone.
            const int moved = inRange (lock.cord, kMaxCords) ? map[(size_t) lock.cord] : -1;
            if (moved >= 0)
            {
                lock.cord = moved;
                continue;
            }
            for (int j = i; j + 1 < used; ++j)
                step.cableLocks[(size_t) j] = step.cableLocks[(size_t) j + 1];
            --used;
            step.cableLocks[(size_t) used] = {};
        }
        step.cableLockCount = used;
    }

    void renumberCableLocks (Pattern& pattern, const CordMap& map) noexcept
    {
        for (auto& line : pattern.lines)
            for (auto& step : line.steps)
                renumberCableLocks (step, map);
    }

    // An existing lock on the cord is overwritten even when the step is full; only a new one can
    // fail, leaving the step unchanged. The amount is stored as given, so strokeCable clamps it
    // first.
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
