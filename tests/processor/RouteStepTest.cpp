/*
 * Checks that a route step writes its new mask on perform and its old one on undo, calling the
 * callback, if there is one, each time.
 */
#include "processor/RouteStep.h"

#include <gtest/gtest.h>

TEST (RouteStep, performWritesTheNewMaskAndUndoTheOldOneExactly)
{
    std::atomic<std::int32_t> mask { 0x25 };
    int changes = 0;
    vorn::multiout::RouteStep step (&mask, 0x25, 0xC4, [&changes]
                                    { ++changes; });

    EXPECT_TRUE (step.perform());
    EXPECT_EQ (mask.load(), 0xC4);
    EXPECT_TRUE (step.undo());
    EXPECT_EQ (mask.load(), 0x25);
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (step.getSizeInUnits(), 1);
}

TEST (RouteStep, routeStepsNeverMergeAndWorkWithoutACallback)
{
    std::atomic<std::int32_t> mask { 0 };
    juce::UndoManager undo;
    undo.beginNewTransaction ("A");
    undo.perform (new vorn::multiout::RouteStep (&mask, 0, 1, {}));
    undo.perform (new vorn::multiout::RouteStep (&mask, 1, 3, {}));
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 2);
    EXPECT_EQ (mask.load(), 3);
    // Both steps share one transaction, so a single undo takes the mask from 3 through 1 back to
    // 0.
    undo.undo();
    EXPECT_EQ (mask.load(), 0);
}
