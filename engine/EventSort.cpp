#include "engine/Engine.h"

#include <algorithm>

// The order in which a block's events are dispatched. A bottom-up merge sort over the engine's
// fixed arrays: stable, O(n log n) and free of allocation (the library's stable sort allocates).
namespace vorn::tembra
{
    namespace
    {
        using Event = Engine::Event;

        // True when a must be dispatched before b.
        bool comesBefore (const Event& a, const Event& b) noexcept
        {
            if (a.sampleOffset != b.sampleOffset)
                return a.sampleOffset < b.sampleOffset;
            const bool aSwitch = a.kind == Engine::switchEvent;
            const bool bSwitch = b.kind == Engine::switchEvent;
            if (aSwitch != bSwitch)
                return aSwitch;
            return a.line < b.line;
        }

        // Merges the sorted runs [begin, middle) and [middle, end) of from into to.
        void mergeRuns (const Event* from, Event* to, int begin, int middle, int end) noexcept
        {
            int left = begin, right = middle, out = begin;
            while (left < middle && right < end)
                to[out++] = comesBefore (from[right], from[left]) ? from[right++] : from[left++];
            while (left < middle)
                to[out++] = from[left++];
            while (right < end)
                to[out++] = from[right++];
        }
    }

    void Engine::sortEvents (Event* events, Event* scratch, int count) noexcept
    {
        if (events == nullptr || scratch == nullptr || count < 2)
            return;

        Event* from = events;
        Event* to = scratch;
        for (int width = 1; width < count; width *= 2)
        {
            for (int begin = 0; begin < count; begin += 2 * width)
            {
                const int middle = std::min (begin + width, count);
                const int end = std::min (begin + 2 * width, count);
                mergeRuns (from, to, begin, middle, end);
            }
            std::swap (from, to);
        }

        if (from != events)
            std::copy (from, from + count, events);
    }
}
