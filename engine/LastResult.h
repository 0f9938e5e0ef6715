#pragma once

#include <array>
#include <bit>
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
}
