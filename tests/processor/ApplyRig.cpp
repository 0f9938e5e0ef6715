/*
 * Prepares and reads back processor state for tests that apply presets. Each test starts with a
 * new processor, made after the base class has set up. The helpers move single parameters, fake
 * the state a roll leaves behind, and write or read the cable locks of a step.
 */
#include "ApplyRig.h"

namespace vorn::test
{
    void ApplyTest::SetUp()
    {
        StateTest::SetUp();
        processor = newProcessor();
    }

    float ApplyTest::settled (int index, float plain) const
    {
        const auto* p = processor->params[(size_t) index];
        // The round trip through 0 to 1 applies the parameter's own conversion both ways, so
        // comparisons use a value it can hold.
        return p->convertFrom0to1 (p->convertTo0to1 (plain));
    }

    void ApplyTest::moveAway (int index, int preset)
    {
        const auto& row = tembra::getParamSpec (index);
        const float avoid1 = settled (index, row.defaultValue);
        const float avoid2 = settled (index, factory (preset).values[(size_t) index]);
        for (const float candidate : { row.max, row.min, row.min + 0.5f * (row.max - row.min), row.min + 0.25f * (row.max - row.min) })
        {
            const float v = settled (index, candidate);
            if (std::abs (v - avoid1) > 1.0e-3f && std::abs (v - avoid2) > 1.0e-3f)
            {
                setPlain (*processor, index, v);
                return;
            }
        }
        // Reached when no candidate is free: a switch with default 0 and preset value 1 has
        // nothing left and ends up at max.
        setPlain (*processor, index, row.max);
    }

    void ApplyTest::pretendRolled()
    {
        processor->rollOriginalValues = processor->currentValues();
        processor->rollOriginalHeld = processor->held;
        processor->showingOriginal = true;
        processor->liveRoll.emplace();
    }

    int ApplyTest::presetWithCords (int minCords)
    {
        const auto& presets = tembra::getFactoryPresets();
        for (int i = 0; i < (int) presets.size(); ++i)
            if (presets[(size_t) i].cords.count >= minCords)
                return i;
        return -1;
    }

    void putCableLocks (tembra::Step& step, std::initializer_list<int> cords)
    {
        // Slots are refilled from 0 and later ones keep their content, so there must not be more
        // cords than slots.
        step.cableLockCount = 0;
        for (const int c : cords)
            step.cableLocks[(size_t) step.cableLockCount++] = { c, 0.5f };
    }

    std::vector<int> cableLockCords (const tembra::Step& step)
    {
        std::vector<int> cords;
        for (int i = 0; i < step.cableLockCount; ++i)
            cords.push_back (step.cableLocks[(size_t) i].cord);
        // -100 is no cord index, so a slot with leftovers spoils the comparison with an expected
        // list.
        for (int i = step.cableLockCount; i < tembra::kMaxCableLocks; ++i)
            if (step.cableLocks[(size_t) i].cord != -1 || step.cableLocks[(size_t) i].amount != 0.0f)
                cords.push_back (-100); // a freed slot that is not {-1, 0}
        return cords;
    }
}
