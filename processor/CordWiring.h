#pragma once

#include "model/Pattern.h"

#include <array>

namespace vorn::tembra
{
    // The cords of a Held and the cable locks of its patterns that name them by index: whatever
    // changes the order of the cords renumbers the cable locks with it, so a lock keeps naming
    // the cord it was made for.

    // True when both ends of the cord name a line, a source and a destination that exist.
    bool cordEndsExist (const Cord& cord) noexcept;

    // Index of the used cord with the same fromLine, fromSource, toLine and toDest; -1 none.
    int findCord (const Cords& cords, const Cord& cord) noexcept;

    // Removes used cord index: the cords after it move down one place, the freed last place takes
    // the default cord, and the pattern's cable locks follow (cordRemoved). Nothing for an index
    // that is not in use.
    void pullCord (Cords& cords, Pattern& pattern, int index) noexcept;

    // The inverse renumbering of cordRemoved: cable locks on cord index or above move up one, for
    // a cord put back at index.
    void cordInserted (Pattern& pattern, int index) noexcept;

    // Removes every cable lock that names a cord at or beyond count; later locks of the step move
    // down and the freed slot becomes {-1, 0}.
    void dropCableLocksFrom (Pattern& pattern, int count) noexcept;

    // Where each cord of one set stands in another: the cords are matched in order by their ends
    // (fromLine, fromSource, toLine, toDest), as removals keep the order of the cords left and
    // new cords come after them. -1 for a cord the other set lacks and for slots past the count.
    using CordMap = std::array<int, kMaxCords>;
    CordMap cordMapBetween (const Cords& from, const Cords& to) noexcept;

    // The map the other way: where each cord of the second set stood in the first, -1 for one
    // the first lacks.
    CordMap invertedCordMap (const CordMap& map) noexcept;

    // The places after cord index is removed from count cords: the cords above it move down one.
    CordMap cordMapWithout (int count, int index) noexcept;

    // True when both sets hold the same cords in the same places, amounts aside.
    bool samePlaces (const Cords& a, const Cords& b) noexcept;

    // Every cable lock names the cord's place in the other set; a lock on a cord that set lacks
    // is removed (later locks move down, the freed slot becomes {-1, 0}).
    void renumberCableLocks (Pattern& pattern, const CordMap& map) noexcept;
    void renumberCableLocks (Step& step, const CordMap& map) noexcept;

    // Sets the step's cable lock on cord to amount, or appends one when the step holds fewer than
    // four; false when the step is full and holds none for this cord.
    bool putCableLock (Step& step, int cord, float amount) noexcept;
}
