/*
 * Stores a whole mask on perform and on undo alike, so neither depends on the mask found there;
 * the callback runs after the store and can already read the new one.
 */
#include "processor/RouteStep.h"

namespace vorn::multiout
{
    RouteStep::RouteStep (std::atomic<std::int32_t>* targetMask, std::uint8_t maskBefore, std::uint8_t maskAfter,
                          std::function<void()> changed)
        : target (targetMask), before (maskBefore), after (maskAfter), onChange (std::move (changed))
    {
    }

    RouteStep::~RouteStep() = default;

    bool RouteStep::perform() { return write (after); }
    bool RouteStep::undo() { return write (before); }
    int RouteStep::getSizeInUnits() { return 1; }

    bool RouteStep::write (std::uint8_t mask)
    {
        if (target != nullptr)
            target->store (mask);
        if (onChange != nullptr)
            onChange();
        // A null target still counts as done.
        return true;
    }
}
