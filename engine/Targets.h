#pragma once

namespace vorn::multiout
{
    // Channel pointers of the line outputs for one block: entry i belongs to line i (output bus
    // i + 1). A line whose left pointer is null plays into the main mix.
    struct Targets
    {
        float* left[8] {};
        float* right[8] {};
    };
}
