#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vorn::tembra
{
    // Remembers the last result of a pure function of N floats, so a value that holds from one
    // sample to the next (a control at rest, a constant modulation) is not worked out again. The
    // inputs are compared bit for bit, so the result is always exactly what the function gives.
    template <int N, typename Result = float>
    class LastResult
    {
    public:
        template <typename Function, typename... Inputs>
        Result operator() (Function&& function, Inputs... inputs) noexcept
        {
            static_assert (sizeof...(Inputs) == N);
            const Key key = keyOf (inputs...);
            if (key != lastKey)
            {
                lastKey = key;
                lastValue = function (static_cast<float> (inputs)...);
            }
            return lastValue;
        }

        void forget() noexcept { lastKey = unknown(); }

    private:
        // The inputs' bits two to a 64-bit word, in N / 2 + 1 words: the top half of the last
        // word is 0 in every key made of inputs and 1 in `unknown`, which no inputs make, so one
        // comparison tells both that a result is known and that it is this one.
        using Key = std::array<std::uint64_t, N / 2 + 1>;

        template <typename... Inputs>
        static Key keyOf (Inputs... inputs) noexcept
        {
            const std::uint32_t bits[N + 1] { std::bit_cast<std::uint32_t> (static_cast<float> (inputs))..., 0 };
            Key key {};
            for (int i = 0; i < N; ++i)
                key[(size_t) i / 2] |= static_cast<std::uint64_t> (bits[i]) << (32 * (i % 2));
            return key;
        }

        static Key unknown() noexcept
        {
            Key key {};
            key.back() = std::uint64_t { 1 } << 32;
            return key;
        }

        Key lastKey = unknown();
        Result lastValue {};
    };

    // A smooth function's value and its Taylor coefficients at one point, and how far from that
    // point the cubic c0 + d (c1 + d (c2 + d c3)) stands in for the function within the error its
    // maker bounds (0: only at the point itself).
    struct Expansion
    {
        float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
        float reach = 0.0f;
    };

    // Remembers the expansion of a smooth function of x and N further inputs at the x it was last
    // made for: while those inputs hold bit for bit and x stays within the reach, the cubic gives
    // the value; otherwise the expansion is made again at x, whose value is exactly the
    // function's. For a value that glides (a gate level falling sample by sample) it replaces most
    // evaluations of the function by a few multiplications.
    template <int N>
    class NearbyResult
    {
    public:
        template <typename Function, typename... Inputs>
        float operator() (Function&& expand, float x, Inputs... inputs) noexcept
        {
            static_assert (sizeof...(Inputs) == N);
            const std::array<std::uint32_t, N> key { std::bit_cast<std::uint32_t> (static_cast<float> (inputs))... };
            const float d = x - at;
            if (key == lastKey && std::abs (d) <= e.reach)
                return e.c0 + d * (e.c1 + d * (e.c2 + d * e.c3));
            lastKey = key;
            at = x;
            e = expand (x, static_cast<float> (inputs)...);
            return e.c0;
        }

        // A reach below 0 holds no x: nothing is known.
        void forget() noexcept { e.reach = -1.0f; }

    private:
        std::array<std::uint32_t, N> lastKey {};
        float at = 0.0f;
        Expansion e { 0.0f, 0.0f, 0.0f, 0.0f, -1.0f };
    };
}
