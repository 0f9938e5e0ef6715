#include "EffectRender.h"
#include "engine/SpaceReverb.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// SPRING's exact rendering pinned bit for bit at the rates that space its dispersion stages 1, 5,
// 11, 22 and 31 samples apart: a change to how its histories are stored or walked must leave
// every sample as it was. Tolerance: none (a hash of the sample bits).
//
// VORN_PRINT_FINGERPRINTS=1 prints a new table instead of checking (for a deliberate change of
// the sound, never to make a failure pass unseen).
namespace
{
    struct Pinned
    {
        double rate;
        std::uint64_t hash;
    };

    constexpr Pinned kSpringFingerprints[] = {
        { 8000.0, 0xBE416C7C5B4433FCull },
        { 44100.0, 0x28D29F8082E9406Full },
        { 48000.0, 0x8CD0520A655B1259ull },
        { 96000.0, 0x93A00A841627E686ull },
        { 192000.0, 0xEB6AA56E00B16F38ull },
        { 384000.0, 0x37EFA7B3A3C06E7Full },
    };

    std::uint64_t fnv1a (std::uint64_t hash, const std::vector<float>& samples)
    {
        for (const float v : samples)
        {
            const auto bits = std::bit_cast<std::uint32_t> (v);
            for (int b = 0; b < 4; ++b)
            {
                hash ^= (bits >> (8 * b)) & 0xFFu;
                hash *= 0x100000001B3ull;
            }
        }
        return hash;
    }

    // A noise burst into SPRING, the size moved between blocks (so the loop gains change at block
    // starts), blocks of odd and even lengths (both the paired and the single-sample paths).
    std::uint64_t renderSpring (double rate)
    {
        vorn::SpaceReverb reverb;
        reverb.prepare (rate);
        const auto length = (size_t) (rate * 0.4);
        juce::Random random (31);
        std::vector<float> input (length, 0.0f);
        for (size_t i = 0; i < length / 8; ++i)
            input[i] = random.nextFloat() * 2.0f - 1.0f;

        vorn::SpaceReverb::Params params;
        params.type = vorn::SpaceReverb::typeSpring;
        params.decay = 2.5f;
        params.level = 1.0f;
        params.exactFormulas = true;
        params.stayAwake = true;
        std::vector<float> left (length, 0.0f), right (length, 0.0f);
        const int blocks[] = { 37, 128, 1, 64 };
        size_t start = 0;
        for (int b = 0; start < length; ++b)
        {
            const int n = (int) std::min<size_t> ((size_t) blocks[b % 4], length - start);
            params.size = 0.2f + 0.6f * (float) ((b / 8) % 2);
            reverb.process (input.data() + start, input.data() + start, left.data() + start, right.data() + start, n, params);
            start += (size_t) n;
        }
        return fnv1a (fnv1a (0xCBF29CE484222325ull, left), right);
    }
}

TEST (SpaceReverbPinned, springRendersBitForBitAsPinnedAtEveryStageSpacing)
{
    const bool print = std::getenv ("VORN_PRINT_FINGERPRINTS") != nullptr;
    for (const auto& pinned : kSpringFingerprints)
    {
        const auto hash = renderSpring (pinned.rate);
        if (print)
            std::printf ("        { %.1f, 0x%016llXull },\n", pinned.rate, (unsigned long long) hash);
        else
            EXPECT_EQ (hash, pinned.hash) << "at " << pinned.rate << " Hz";
    }
}
