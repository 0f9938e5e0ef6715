/*
 * Pins how steps, lines and patterns start out, when two of them count as equal, and how cable
 * locks follow when a cord is removed. Lock slots are fixed arrays with a count beside them, and
 * an unused slot holds -1 and 0. Equality and cordRemoved both build on that layout.
 */
#include "model/Pattern.h"

#include <gtest/gtest.h>

using namespace vorn::tembra;

TEST (Pattern, defaultsAreAsStored)
{
    const Step s;
    EXPECT_FALSE (s.trig || s.lockTrig || s.slide);
    EXPECT_EQ (s.note, 48);
    EXPECT_EQ (s.velocity, 0.8f);
    EXPECT_EQ (s.retrigRate, 1);
    EXPECT_EQ (s.probability, 1.0f);
    for (const auto& l : s.locks)
        EXPECT_TRUE (l.param == -1 && l.value == 0.0f);
    for (const auto& c : s.cableLocks)
        EXPECT_TRUE (c.cord == -1 && c.amount == 0.0f);

    const Pattern p;
    for (const auto& line : p.lines)
        EXPECT_TRUE (line.length == 16 && line.speed == 4);

    const Cord c;
    EXPECT_EQ (c, (Cord { 0, 4, 0, 5, 0.5f, false }));
    EXPECT_EQ (Cords().count, 0);
}

TEST (Pattern, equalityComparesWhatMatters)
{
    EXPECT_EQ (Pattern(), Pattern());

    Pattern a, b;
    // A small change deep inside one step is enough to make whole patterns differ.
    b.lines[2].steps[5].velocity = 0.81f;
    EXPECT_NE (a, b);

    // Slots past the counts are not compared.
    Step s1, s2;
    // The slot is filled but lockCount is still 0, so the lock does not exist as far as equality
    // goes.
    s1.locks[3] = { 17, 100.0f };
    EXPECT_EQ (s1, s2);
    s1.lockCount = s2.lockCount = 2;
    s1.locks[0] = s2.locks[1] = { 17, 100.0f };
    s1.locks[1] = s2.locks[0] = { 18, 0.5f };
    EXPECT_NE (s1, s2) << "the same locks in another order differ";

    // Steps beyond the line's length count.
    LineSeq l1, l2;
    l1.length = l2.length = 4;
    l1.steps[10].trig = true;
    EXPECT_NE (l1, l2);

    // Plain float equality: -0 equals +0, NaN equals nothing.
    Step z1, z2;
    z1.micro = -0.0f;
    EXPECT_EQ (z1, z2);
    z1.micro = z2.micro = std::numeric_limits<float>::quiet_NaN();
    // A NaN in a step would make a pattern differ even from its own copy, so any check for changes
    // would always see one.
    EXPECT_NE (z1, z2);

    Cords c1, c2;
    c2.count = 1;
    EXPECT_NE (c1, c2);
}

TEST (Pattern, cordRemovedRenumbersCableLocks)
{
    auto makePattern = []
    {
        Pattern p;
        // The locks name cords 3, 5 and 1, out of order, so the cases show that the list keeps its
        // order and is not sorted.
        auto& s = p.lines[1].steps[7];
        s.cableLocks[0] = { 3, 0.2f };
        s.cableLocks[1] = { 5, -0.4f };
        s.cableLocks[2] = { 1, 0.1f };
        s.cableLockCount = 3;
        return p;
    };
    struct Case
    {
        int removed;
        int count;
        Step::CableLock expected[3];
    };
    // Removing cord 3 drops its own lock, turns 5 into 4 and leaves 1; the rest close up and the
    // freed slot goes back to -1 and 0. Removing 0 moves all three down by one, and 31 lies above
    // them all and changes nothing.
    const Case cases[] = {
        { 3, 2, { { 4, -0.4f }, { 1, 0.1f }, { -1, 0.0f } } },
        { 0, 3, { { 2, 0.2f }, { 4, -0.4f }, { 0, 0.1f } } },
        { 5, 2, { { 3, 0.2f }, { 1, 0.1f }, { -1, 0.0f } } },
        { 31, 3, { { 3, 0.2f }, { 5, -0.4f }, { 1, 0.1f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.removed);
        auto p = makePattern();
        cordRemoved (p, c.removed);
        const auto& s = p.lines[1].steps[7];
        EXPECT_EQ (s.cableLockCount, c.count);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (s.cableLocks[(size_t) i].cord, c.expected[i].cord);
            EXPECT_EQ (s.cableLocks[(size_t) i].amount, c.expected[i].amount);
        }
        // Nothing else in the pattern changes.
        auto other = p;
        // With the one edited step reset, the pattern must equal a fresh one, which proves that no
        // other step was touched.
        other.lines[1].steps[7] = Step();
        EXPECT_EQ (other, Pattern());
    }
}
