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
            const std::array<std::uint32_t, N> key { std::bit_cast<std::uint32_t> (static_cast<float> (inputs))... };
            if (! known || key != lastKey)
            {
                lastKey = key;
                known = true;
                lastValue = function (static_cast<float> (inputs)...);
            }
            return lastValue;
        }

        void forget() noexcept { known = false; }

    private:
        std::array<std::uint32_t, N> lastKey {};
        Result lastValue {};
        bool known = false;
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
            if (known && key == lastKey && std::abs (d) <= e.reach)
                return e.c0 + d * (e.c1 + d * (e.c2 + d * e.c3));
            lastKey = key;
            known = true;
            at = x;
            e = expand (x, static_cast<float> (inputs)...);
            return e.c0;
        }

        void forget() noexcept { known = false; }

    private:
        std::array<std::uint32_t, N> lastKey {};
        float at = 0.0f;
        Expansion e;
        bool known = false;
    };
}
