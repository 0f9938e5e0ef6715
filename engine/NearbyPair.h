#pragma once

#include "engine/Lanes.h"
#include "engine/LastResult.h"

#include <limits>
#include <utility>

namespace vorn::tembra
{
    // Two smooth functions of the same x, each followed on its own expansion as NearbyResult<0>
    // follows one: lane 0 and lane 1 each keep the point they were made at and their reach, and
    // each is made again alone when x leaves its reach. Both cubics are evaluated together in one
    // vector of four floats (the other two lanes idle), lane by lane with the same operations
    // NearbyResult uses, so each value is bit for bit what NearbyResult<0> would give.
    class NearbyPair
    {
    public:
        // The two values at x; `both` false follows lane 0 only (lane 1's value is then left
        // undefined and its expansion untouched).
        template <typename ExpandFirst, typename ExpandSecond>
        std::pair<float, float> operator() (ExpandFirst&& first, ExpandSecond&& second, float x, bool both = true) noexcept
        {
            lanes::Floats4 d = x - at;
            const int inside = lanesWithin (d);
            if ((inside | (both ? 0 : 2)) != 15) [[unlikely]]
            {
                remake (first, second, x, (inside & 1) == 0, both && (inside & 2) == 0);
                d = x - at;
            }
            const lanes::Floats4 y = c0 + d * (c1 + d * (c2 + d * c3));
            return { y[0], y[1] };
        }

        // The lane's expansion is made again at the next x.
        void forget (int lane) noexcept { reach[lane] = -1.0f; }

    private:
        static constexpr float kAlways = std::numeric_limits<float>::infinity();

        // Bit i set where |d| <= reach in lane i (never for a d that is not a number).
        int lanesWithin (lanes::Floats4 d) const noexcept { return lanes::laneBits (lanes::abs (d) <= reach); }

        template <typename ExpandFirst, typename ExpandSecond>
        [[gnu::noinline]] void remake (ExpandFirst& first, ExpandSecond& second, float x, bool remakeFirst, bool remakeSecond) noexcept
        {
            if (remakeFirst)
                take (0, first (x), x);
            if (remakeSecond)
                take (1, second (x), x);
        }

        void take (int lane, const Expansion& e, float x) noexcept
        {
            at[lane] = x;
            reach[lane] = e.reach;
            c0[lane] = e.c0;
            c1[lane] = e.c1;
            c2[lane] = e.c2;
            c3[lane] = e.c3;
        }

        // Lanes 2 and 3 are always within their reach, so a full mask means both lanes hold.
        lanes::Floats4 at {}, reach { -1.0f, -1.0f, kAlways, kAlways }, c0 {}, c1 {}, c2 {}, c3 {};
    };
}
