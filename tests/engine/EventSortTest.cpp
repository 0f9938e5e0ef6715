/*
 * Checks Engine::sortEvents against a std::stable_sort with a plainly written comparator over
 * random events, and against one hand-ordered set of four. Each event carries a distinct iteration
 * number that the order ignores, so comparing iterations shows both the order and whether ties
 * kept their place.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using vorn::tembra::Engine;

namespace
{
    // The dispatch order written out plainly, to compare the engine's sort against.
    bool dispatchOrder (const Engine::Event& a, const Engine::Event& b)
    {
        if (a.sampleOffset != b.sampleOffset)
            return a.sampleOffset < b.sampleOffset;
        // Kind decides when exactly one of the two is a switch; two switches, or two events of
        // other kinds, go on to the line.
        if ((a.kind == Engine::switchEvent) != (b.kind == Engine::switchEvent))
            return a.kind == Engine::switchEvent;
        return a.line < b.line;
    }
}

TEST (EngineEventSort, ordersBySampleThenSwitchThenLineAndKeepsTiesInAppendOrder)
{
    // A fixed seed, so a failing arrangement comes back on the next run.
    std::mt19937 random (1234);
    for (const int count : { 0, 1, 2, 3, 17, 128, 129, 300, 511, 512 })
    {
        std::vector<Engine::Event> events ((size_t) count);
        for (int i = 0; i < count; ++i)
        {
            auto& e = events[(size_t) i];
            // Six offsets and few lines make the larger counts full of ties.
            e.sampleOffset = (int) (random() % 6);
            e.kind = (int) (random() % 5);
            e.line = e.kind == Engine::switchEvent || e.kind == Engine::hopEvent ? -1 : (int) (random() % 3);
            e.iteration = i; // the append order
        }

        auto expected = events;
        std::stable_sort (expected.begin(), expected.end(), dispatchOrder);

        // An empty vector's data() may be null, so the scratch keeps one element even for count 0.
        std::vector<Engine::Event> scratch ((size_t) std::max (count, 1));
        Engine::sortEvents (events.data(), scratch.data(), count);

        for (int i = 0; i < count; ++i)
            ASSERT_EQ (events[(size_t) i].iteration, expected[(size_t) i].iteration) << count << " events, at " << i;
    }
}

TEST (EngineEventSort, aSwitchComesBeforeHopsAndStepsOfTheSameSample)
{
    Engine::Event events[4];
    events[0] = { 5, 0, 0, 60, 0.0f, 10, Engine::stepEvent };
    events[1] = { 5, -1, 0, 60, 0.0f, 11, Engine::hopEvent };
    events[2] = { 5, -1, 0, 60, 0.0f, 12, Engine::switchEvent };
    events[3] = { 4, 7, 0, 60, 0.0f, 13, Engine::noteOnEvent };
    Engine::Event scratch[4];
    Engine::sortEvents (events, scratch, 4);

    const std::int64_t order[] = { 13, 12, 11, 10 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (events[i].iteration, order[i]);
}
