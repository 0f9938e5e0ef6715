// Pinned renders of the bench scenes by the exact engine: two seconds at 48 kHz in
// 128-sample blocks, the FNV-1a hash of every sample's float bits and each channel's RMS
// (RenderFingerprintTest.cpp says how they are made). Printed by the test under
// VORN_REGENERATE=1; never edit by hand.
#pragma once

#include <cstdint>

namespace
{
    struct PinnedRender
    {
        const char* scene;
        std::uint64_t fingerprint;
        int channels;
        double rms[5];
    };

    constexpr PinnedRender kPinnedRenders[] = {
        { "idle", 0xb928f2d0e7a08325ULL, 2, { 0, 0 } },
        { "one", 0x2f06eece06541135ULL, 2, { 0.0559121686, 0.0558348723 } },
        { "full", 0xde2b1e578f3f18b3ULL, 2, { 0.0751752875, 0.078465829 } },
        { "heavy", 0x229bcd4e71dd3aa3ULL, 2, { 0.0782521961, 0.0814611076 } },
        { "every stage", 0xdf9451eff1a386a3ULL, 5, { 0.212875634, 0.237958945, 0.0213981693, 0.0168689567, 0.863481435 } },
    };
}
// End of the pinned renders.
