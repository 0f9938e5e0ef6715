/*
 * Checks the way from a parameter notification to the engine's flags: parameterChanged matches the
 * id to an axis and raises that flag, and the next tick clears it and plays the value.
 * Notifications come in directly, through a host-style move and from a second thread.
 */
#include "PadRig.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <thread>

namespace
{
    using vorn::pad::test::PadRig;

    TEST (PadListener, anAxisMoveRaisesOnlyItsOwnFlagWithoutAllocating)
    {
        PadRig rig;
        auto& e = *rig.engine;

        // Ids made elsewhere, as the parameter tree passes its own copies.
        const juce::String ids[] { juce::String ("pad") + "X", "padY", "padZ", "padW", "padV", "l1Level", "", "PADX" };
        // The axis expected for each id, -1 for none. The last id shows that the match depends on
        // case.
        const int axisOf[] { 0, 1, 2, 3, -1, -1, -1, -1 };

        for (size_t n = 0; n < std::size (ids); ++n)
        {
            // No tick runs here to clear the flags, so the last round's flag would otherwise
            // remain.
            for (auto& flag : e.moved)
                flag = false;

            long allocations = 0;
            {
                // Limited to the one call, since the expectations allocate text of their own.
                const vorn::test::AllocationCounter counter;
                e.parameterChanged (ids[n], 0.3f);
                allocations = counter.count();
            }
            EXPECT_EQ (allocations, 0) << ids[n];
            for (int axis = 0; axis < 4; ++axis)
                EXPECT_EQ (e.moved[(size_t) axis].load(), axis == axisOf[n]) << ids[n] << " axis " << axis;
        }
    }

    TEST (PadListener, movesAreIgnoredWhileIgnoreMovesIsSet)
    {
        PadRig rig;
        auto& e = *rig.engine;
        e.ignoreMoves = true;
        rig.move (0, 0.9f);
        EXPECT_FALSE (e.moved[0].load());
        rig.tick();
        EXPECT_FALSE (e.touchOpen);

        // The first move was dropped, not held back, so a fresh one is needed to raise a flag.
        e.ignoreMoves = false;
        rig.move (1, 0.9f);
        EXPECT_TRUE (e.moved[1].load());
    }

    TEST (PadListener, aMoveFromAnotherThreadIsPlayedByTheNextTick)
    {
        PadRig rig;
        auto& e = *rig.engine;
        std::thread audio ([&rig]
                           { rig.move (0, 0.25f); });
        // Joined before any check, so the flag must already be visible and the test does not
        // depend on timing.
        audio.join();
        EXPECT_TRUE (e.moved[0].load());

        rig.tick();
        EXPECT_FALSE (e.moved[0].load());
        EXPECT_NEAR (rig.param (17).getValue(), 0.25f, 1e-5f);
    }
}
