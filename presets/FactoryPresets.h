#pragma once

#include "presets/Preset.h"

#include <vector>

namespace vorn::tembra
{
    // The number of factory presets, which is also the number of host programs.
    constexpr int kFactoryPresetCount = 123;

    // The 123 factory presets in host program order. Built on the first call (thread-safe), then
    // read-only for the life of the process.
    const std::vector<Preset>& getFactoryPresets();

    namespace factory
    {
        // Builds a fresh copy of the whole list; getFactoryPresets() keeps the one the process uses.
        std::vector<Preset> buildFactoryList();
    }
}
