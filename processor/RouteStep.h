#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace vorn::multiout
{
    // One undoable change of the line-output mask (bit i: line i plays on its own output bus).
    // The audio thread reads the mask once per block, so it is written through the atomic.
    class RouteStep : public juce::UndoableAction
    {
    public:
        RouteStep (std::atomic<std::int32_t>* target, std::uint8_t before, std::uint8_t after,
                   std::function<void()> onChange);
        ~RouteStep() override;

        bool perform() override;
        bool undo() override;
        int getSizeInUnits() override;

    private:
        bool write (std::uint8_t mask);

        std::atomic<std::int32_t>* target;
        std::uint8_t before;
        std::uint8_t after;
        std::function<void()> onChange;
    };
}
