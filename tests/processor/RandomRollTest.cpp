/*
 * Pins down rollHeld, which rewrites the selected line of a Held, or all eight, from a random
 * generator, the chosen parts and an amount from 0 to 1. Some tests replay a roll: they seed a
 * second generator alike, make the expected draws in order, then compare the outcome and the next
 * integer of both generators, so a draw added, dropped or moved shows up. The others run many
 * seeds and check limits and what must stay. The generator is shared by all rolls of a processor,
 * so a roll that is to repeat needs its seed set just before.
 */
#include "EditsFixture.h"

#include "model/MusicTables.h"
#include "processor/KnobTravel.h"

#include <cmath>
#include <vector>

namespace vorn::test::edits
{
    namespace
    {
        using vorn::tembra::getLineSpec;
        using vorn::tembra::LineSeq;

        // EVERY LINE is left out on purpose: with these parts alone a roll stays on the selected
        // line.
        const juce::StringArray kEveryPart { "STEPS", "LOCKS", "CORDS" };

        // A draw picks an index into these tables, so their order matters and a repeated entry
        // comes up more often: three zeros among nine intervals keep the line's note a third of
        // the time. Small amounts draw from the front only, where the first three intervals are
        // all zero.
        constexpr int kIntervals[] = { 0, 0, 0, 7, 12, -12, 5, 3, 10 };
        constexpr int kValueSources[] = { 4, 13, 3, 10, 12, 11, 4, 12 };
        constexpr int kValueDests[] = { 5, 1, 2, 3, 7, 15, 6, 8, 17, 16, 18, 19, 12, 10 };
        constexpr int kStrikes[] = { 9, 11, 13 };
        // Amounts up to 0.4 use only the first two entries, parameters 17 and 18.
        constexpr int kLockable[] = { 17, 18, 10, 11, 26, 20, 3 };

        class RandomRoll : public EditsFixture
        {
        public:
            // A Held with something on every line: trigs, locks, a few cords (one anchored, one
            // into a strike destination) and cable locks on the lines the cords go into.
            static Held busyHeld (int seed)
            {
                // The generator is local and seeded from the argument, so calling busyHeld again
                // with the same seed gives the same Held. Tests use this to get the state before a
                // roll back.
                juce::Random r (spreadSeed (seed));
                Held h;
                h.selectedLine = r.nextInt (8);
                for (int line = 0; line < 8; ++line)
                {
                    auto& seq = h.pattern.lines[(size_t) line];
                    // nextInt (61) gives 0 to 60, so lengths run from 4 to 64 and steps 0 to 3 are
                    // inside the loop on every line.
                    seq.length = 4 + r.nextInt (61);
                    for (int s = 0; s < 64; ++s)
                    {
                        auto& step = seq.steps[(size_t) s];
                        step.trig = r.nextInt (3) == 0;
                        step.lockTrig = ! step.trig && r.nextInt (5) == 0;
                        step.note = 30 + r.nextInt (40);
                        if (r.nextInt (4) == 0)
                        {
                            step.lockCount = 1;
                            step.locks[0] = { 10, r.nextFloat() };
                        }
                    }
                }

                const Cord cords[] = {
                    { 0, 4, 0, 5, 0.3f, false },
                    { 1, 5, 2, 9, 0.7f, false },
                    { 3, 12, 2, 7, -0.4f, true },
                    { 4, 10, 5, 1, 0.2f, false },
                    { 6, 3, 2, 2, -0.1f, false },
                    { 2, 5, 7, 13, 0.9f, false },
                };
                for (const auto& c : cords)
                {
                    const int index = h.cords.count++;
                    h.cords.cords[(size_t) index] = c;
                    // The cable lock goes on the line the cord runs into, as expectWithinLimits
                    // demands, and on one of the first four steps, which even the shortest loop
                    // plays. It names its cord by the position in the table.
                    auto& step = h.pattern.lines[(size_t) c.toLine].steps[(size_t) r.nextInt (4)];
                    if (step.cableLockCount < 4)
                        step.cableLocks[(size_t) step.cableLockCount++] = { index, 0.5f };
                }
                return h;
            }

            // The cord a cable lock names, by its fields.
            static Cord namedCord (const Held& h, int index) { return h.cords.cords[(size_t) index]; }

            // With into false it returns the cords that end on any other line. Table order is
            // kept, so comparing two results also compares the order of the cords.
            static std::vector<Cord> cordsInto (const Held& h, int line, bool into)
            {
                std::vector<Cord> found;
                for (int c = 0; c < h.cords.count; ++c)
                    if ((h.cords.cords[(size_t) c].toLine == line) == into)
                        found.push_back (h.cords.cords[(size_t) c]);
                return found;
            }

            // Every cable lock on a line, as the cord it names and its amount.
            static std::vector<std::pair<Cord, float>> cableLocksOf (const Held& h, int line)
            {
                // Removing a cord shifts the positions of those behind it: without cord 1, cord 4
                // becomes cord 3. Replacing the number with the cord itself makes a lock compare
                // equal before and after such a shift.
                std::vector<std::pair<Cord, float>> locks;
                for (const auto& step : h.pattern.lines[(size_t) line].steps)
                    for (int i = 0; i < step.cableLockCount; ++i)
                        locks.emplace_back (namedCord (h, step.cableLocks[(size_t) i].cord), step.cableLocks[(size_t) i].amount);
                return locks;
            }

            static int otherLine (juce::Random& r, int line)
            {
                const int j = r.nextInt (7);
                return j >= line ? j + 1 : j;
            }
        };

        void expectWithinLimits (const Held& h)
        {
            // The counts are asserted first because the loops below use them as array bounds. A
            // failing ASSERT leaves only this function; the calling test goes on.
            ASSERT_GE (h.cords.count, 0);
            ASSERT_LE (h.cords.count, 32);
            for (int c = 0; c < h.cords.count; ++c)
            {
                const auto& cord = h.cords.cords[(size_t) c];
                EXPECT_TRUE (cord.fromLine >= 0 && cord.fromLine < 8 && cord.toLine >= 0 && cord.toLine < 8);
                EXPECT_TRUE (cord.fromSource >= 0 && cord.fromSource < 14 && cord.toDest >= 0 && cord.toDest < 20);
                EXPECT_TRUE (cord.amount >= -1.0f && cord.amount <= 1.0f);
                // Two cords with the same four ends count as duplicates even if their amounts or
                // anchors differ. Comparing with the earlier ones only covers each pair once.
                for (int d = 0; d < c; ++d)
                {
                    const auto& other = h.cords.cords[(size_t) d];
                    EXPECT_FALSE (other.fromLine == cord.fromLine && other.fromSource == cord.fromSource
                                  && other.toLine == cord.toLine && other.toDest == cord.toDest);
                }
            }

            for (int line = 0; line < 8; ++line)
            {
                const auto& seq = h.pattern.lines[(size_t) line];
                EXPECT_TRUE (seq.length >= 1 && seq.length <= 64);
                for (const auto& step : seq.steps)
                {
                    ASSERT_LE (step.lockCount, 12);
                    ASSERT_LE (step.cableLockCount, 4);
                    for (int i = 0; i < step.lockCount; ++i)
                    {
                        const auto& lock = step.locks[(size_t) i];
                        // Lock values are held in the parameter's plain units, so the limits come
                        // from its row and not from 0 to 1.
                        const auto& row = getLineSpec (lock.param);
                        EXPECT_TRUE (lock.value >= row.min && lock.value <= row.max) << lock.param << " " << lock.value;
                        for (int j = 0; j < i; ++j)
                            EXPECT_NE (step.locks[(size_t) j].param, lock.param);
                    }
                    for (int i = 0; i < step.cableLockCount; ++i)
                    {
                        const int cord = step.cableLocks[(size_t) i].cord;
                        // The lock's number must be valid before it is used as an index in the
                        // next check; a cord removed without renumbering its locks would be caught
                        // here.
                        ASSERT_TRUE (cord >= 0 && cord < h.cords.count) << cord;
                        // A cable lock lives only on the line its cord goes into.
                        EXPECT_EQ (h.cords.cords[(size_t) cord].toLine, line);
                        EXPECT_TRUE (std::abs (step.cableLocks[(size_t) i].amount) <= 1.0f);
                    }
                }
            }
        }
    }

    TEST_F (RandomRoll, aSeededRollRepeatsExactly)
    {
        const auto values = p().currentValues();
        auto a = busyHeld (3);
        auto b = a;
        juce::StringArray parts (kEveryPart);
        parts.add ("EVERY LINE");

        p().rollRandom.setSeed (1234);
        p().rollHeld (a, values, parts, 0.8f);
        // The first roll moved the generator on, so the second needs the seed again to get the
        // same draws.
        p().rollRandom.setSeed (1234);
        p().rollHeld (b, values, parts, 0.8f);
        EXPECT_TRUE (a.pattern == b.pattern);
        EXPECT_TRUE (VornTembraProcessor::sameCords (a.cords, b.cords));
        // Two copies would also match if the roll did nothing, so this makes sure the pattern
        // really changed.
        EXPECT_FALSE (a.pattern == busyHeld (3).pattern);
    }

    TEST_F (RandomRoll, stepsDrawInTheirOrderStepAfterStep)
    {
        // The amounts lie on both sides of the limits in the roll: 0.35 has only zero intervals,
        // 0.55 opens all nine but leaves the length alone, and 0.7 and 1.0 may also change the
        // length.
        for (const float x : { 0.0f, 0.35f, 0.55f, 0.7f, 1.0f })
        {
            for (int seed = 1; seed <= 150; ++seed)
            {
                SCOPED_TRACE (juce::String (x) + " seed " + juce::String (seed));
                Held h;
                h.selectedLine = 3;
                auto& seq = h.pattern.lines[3];
                seq.length = 3;
                // The only trig inside the loop sets the line note to 100. New notes on step 0
                // build on 100 as well, so the note has to be found before any step is rewritten.
                seq.steps[1].trig = true;
                seq.steps[1].note = 100;
                seq.steps[9].trig = true; // past the loop: stays as it is
                const auto before = seq;

                p().rollRandom.setSeed (spreadSeed (seed));
                p().rollHeld (h, {}, { "STEPS" }, x);

                // The same draws, written out in the order the roll makes them.
                juce::Random r (spreadSeed (seed));
                LineSeq expected = before;
                // Drawn once for the whole line: 0.15 at amount 0, and between 0.15 and 0.5 at
                // amount 1.
                const float density = 0.15f + 0.35f * x * r.nextFloat();
                for (int s = 0; s < 3; ++s)
                {
                    auto& step = expected.steps[(size_t) s];
                    bool trig = density > r.nextFloat();
                    // The first step gets a second chance by a coin toss, drawn only when the
                    // first draw failed. At amount 0 its chance is 0.15 + 0.85 * 0.5 = 0.575
                    // instead of 0.15.
                    if (s == 0 && ! trig)
                        trig = r.nextBool();
                    step.trig = trig;
                    step.lockTrig = false;
                    // A step without a trig makes no further draws and keeps its old note,
                    // velocity and the rest, so how many draws follow depends on each earlier
                    // result.
                    if (! trig)
                        continue;
                    // The limit matters here: 100 + 12 gives 112, which is held to 108.
                    step.note = juce::jlimit (12, 108, 100 + kIntervals[r.nextInt (x > 0.5f ? 9 : 3)]);
                    step.velocity = 0.5f + 0.5f * r.nextFloat();
                    step.condition = 0;
                    // The comparison draws a number even at amount 0, where it can never succeed.
                    // Skipping it for small amounts would shift all later draws.
                    if (0.15f * x > r.nextFloat())
                        step.condition = 1 + r.nextInt (9);
                    step.probability = 1.0f;
                    if (0.2f * x > r.nextFloat())
                        step.probability = 0.4f + 0.5f * r.nextFloat();
                    step.retrigCount = 0;
                    if (0.1f * x > r.nextFloat())
                        step.retrigCount = 2 + r.nextInt (4);
                    step.micro = 0.0f;
                    if (0.2f * x > r.nextFloat())
                        step.micro = 0.3f * (r.nextFloat() - 0.5f);
                }
                // Here the order of the conditions counts: up to 0.6 no number is drawn at all. At
                // 0.7 the chance is about 0.2, and the new length is 5 to 24. It is set after the
                // loop, so the steps rolled are those of the old length.
                if (x > 0.6f && x - 0.5f > r.nextFloat())
                    expected.length = 5 + r.nextInt (20);

                EXPECT_TRUE (sameBits (seq, expected));
                EXPECT_EQ (p().rollRandom.nextInt(), r.nextInt());
            }
        }
    }

    TEST_F (RandomRoll, newCordsDrawInTheirOrder)
    {
        // The two amounts lie on either side of 0.4 and 0.5: the lower one uses the short ends of
        // the tables and two kinds of cord, the higher one the full tables and all three kinds.
        for (const float x : { 0.3f, 0.95f })
        {
            for (int seed = 1; seed <= 150; ++seed)
            {
                SCOPED_TRACE (juce::String (x) + " seed " + juce::String (seed));
                Held h;
                h.selectedLine = 2;
                p().rollRandom.setSeed (spreadSeed (seed));
                p().rollHeld (h, {}, { "CORDS" }, x);

                juce::Random r (spreadSeed (seed));
                std::vector<Cord> expected;
                // Amount 0.3 rounds 0.9 to 1 and makes one or two attempts; 0.95 rounds 2.85 to 3
                // and makes one to four.
                const int attempts = r.nextInt ((int) std::nearbyint (3.0f * x) + 1) + 1;
                for (int a = 0; a < attempts; ++a)
                {
                    Cord c;
                    c.toLine = 2;
                    // One number decides the kind of cord: below 0.62 a value cord, then a strike.
                    // The third kind needs at least 0.9 here and an amount of 0.5 or more; with a
                    // smaller amount that share goes to strikes.
                    const float u = r.nextFloat();
                    if (0.62f > u)
                    {
                        c.fromSource = kValueSources[r.nextInt (x > 0.4f ? 8 : 3)];
                        c.fromLine = 2;
                        if (0.35f > r.nextFloat())
                            c.fromLine = otherLine (r, 2);
                        c.toDest = kValueDests[r.nextInt (x > 0.4f ? 14 : 7)];
                        // The reach grows with the amount, to 0.38 either way at 0.3 and 0.77 at
                        // 0.95. Sources 10 and 11 then lose the sign, so their cords never pull
                        // downwards.
                        c.amount = (2.0f * r.nextFloat() - 1.0f) * (0.2f + 0.6f * x);
                        if (c.fromSource == 10 || c.fromSource == 11)
                            c.amount = std::abs (c.amount);
                    }
                    else if (x < 0.5f || u < 0.9f)
                    {
                        c.fromLine = otherLine (r, 2);
                        c.fromSource = 5;
                        c.toDest = kStrikes[r.nextInt (3)];
                        c.amount = 0.6f + 0.4f * r.nextFloat();
                    }
                    else
                    {
                        c.fromSource = r.nextBool() ? 0 : 2;
                        c.fromLine = otherLine (r, 2);
                        c.toDest = 4;
                        c.amount = 0.25f + 0.4f * r.nextFloat();
                    }

                    // A cord whose ends are already taken is dropped after its draws were made,
                    // and the attempt is not repeated, so there can be fewer cords than attempts.
                    // The target line is the same for all and needs no comparison.
                    bool known = false;
                    for (const auto& e : expected)
                        known = known || (e.fromLine == c.fromLine && e.fromSource == c.fromSource && e.toDest == c.toDest);
                    if (! known)
                        expected.push_back (c);
                }

                ASSERT_EQ (h.cords.count, (int) expected.size());
                for (size_t c = 0; c < expected.size(); ++c)
                    EXPECT_TRUE (h.cords.cords[c] == expected[c]) << c;
                EXPECT_EQ (p().rollRandom.nextInt(), r.nextInt());
            }
        }
    }

    TEST_F (RandomRoll, locksDrawInTheirOrderAroundTheGivenValues)
    {
        auto values = p().currentValues();
        for (int seed = 1; seed <= 200; ++seed)
        {
            SCOPED_TRACE (seed);
            // The amount runs through eight values from 0.3 to 1.0 as the seed goes up: seed 4
            // gives 0.7, seed 7 gives 1.0 and seed 8 starts over at 0.3.
            const float x = 0.3f + 0.7f * (float) (seed % 8) / 7.0f;
            Held h;
            h.selectedLine = 6;
            auto& seq = h.pattern.lines[6];
            seq.length = 2;
            seq.steps[0].trig = true;
            seq.steps[1].lockCount = 1; // neither trig nor lock trig: loses its lock, draws nothing
            seq.steps[1].locks[0] = { 17, 100.0f };

            p().rollRandom.setSeed (spreadSeed (seed));
            p().rollHeld (h, values, { "LOCKS" }, x);

            juce::Random r (spreadSeed (seed));
            std::vector<int> params;
            // The step gets locks with a chance of 0.45 at amount 0.3 and 0.8 at amount 1.
            // Otherwise this is its only draw.
            if (r.nextFloat() <= 0.3f + 0.5f * x)
            {
                const int times = r.nextInt (x > 0.5f ? 3 : 1) + 1;
                for (int t = 0; t < times; ++t)
                {
                    const int k = kLockable[r.nextInt (x > 0.4f ? 7 : 2)];
                    // The jitter is drawn for a repeated parameter too, though the step keeps one
                    // lock per parameter. Its value is not needed, as only its reach is checked
                    // below, but the draw has to be made to stay in step.
                    r.nextFloat();
                    if (std::find (params.begin(), params.end(), k) == params.end())
                        params.push_back (k);
                }
            }

            ASSERT_EQ (seq.steps[0].lockCount, (int) params.size());
            for (size_t i = 0; i < params.size(); ++i)
            {
                const auto& lock = seq.steps[0].locks[i];
                EXPECT_EQ (lock.param, params[i]);
                // Within the jitter's reach of the line's value, in knob travel.
                const auto& row = getLineSpec (lock.param);
                const float from = vorn::tembra::knobPosition (row, values[(size_t) (6 * 50 + lock.param)]);
                // The jitter is measured in knob travel and reaches 0.3 at amount 0.3 and 0.65 at
                // amount 1, plus a little for rounding.
                EXPECT_LE (std::abs (vorn::tembra::knobPosition (row, lock.value) - from), 0.15f + 0.5f * x + 1.0e-4f);
                EXPECT_TRUE (lock.param != 18 || vorn::tembra::knobPosition (row, lock.value) <= 0.85f + 1.0e-5f);
            }
            EXPECT_EQ (seq.steps[1].lockCount, 0);
            EXPECT_EQ (p().rollRandom.nextInt(), r.nextInt());
        }
    }

    // From the line's default RESONANCE the jitter never reaches the cap; from a RESONANCE turned
    // up to its end most locks would pass it.
    TEST_F (RandomRoll, aRolledResonanceLockStaysBelowTheCapAlsoFromAResonanceAboveIt)
    {
        constexpr int kResonance = 18;
        const auto& row = getLineSpec (kResonance);
        auto values = p().currentValues();

        for (const float start : { 0.9f, 1.0f })
        {
            SCOPED_TRACE (start);
            // The start is a knob position, while the roll takes plain values, so it is converted
            // first. Both starts lie above the cap at 0.85.
            values[(size_t) (6 * 50 + kResonance)] = vorn::tembra::plainAtKnob (row, start);
            int locked = 0, atCap = 0;
            for (int seed = 1; seed <= 200; ++seed)
            {
                Held h;
                h.selectedLine = 6;
                auto& seq = h.pattern.lines[6];
                seq.length = 16;
                for (auto& step : seq.steps)
                    step.trig = true;

                p().rollRandom.setSeed (spreadSeed (seed));
                p().rollHeld (h, values, { "LOCKS" }, 1.0f);

                for (int s = 0; s < seq.length; ++s)
                {
                    const auto& step = seq.steps[(size_t) s];
                    for (int j = 0; j < step.lockCount; ++j)
                    {
                        if (step.locks[(size_t) j].param != kResonance)
                            continue;
                        const float position = vorn::tembra::knobPosition (row, step.locks[(size_t) j].value);
                        ASSERT_LE (position, 0.85f + 1.0e-5f) << seed;
                        ++locked;
                        // A lock at the cap has gone from knob position to plain value and back,
                        // so it is recognised within a small tolerance and not by equality.
                        atCap += std::abs (position - 0.85f) < 1.0e-5f ? 1 : 0;
                    }
                }
            }
            // The cap check runs only on resonance locks, so there must be plenty of them. From
            // 0.9 every jitter above -0.05 ends at the cap, and from 1.0 every one above -0.15,
            // hence more than half.
            EXPECT_GT (locked, 100);
            EXPECT_GT (atCap, locked / 2) << "the cap holds most locks drawn from up there";
        }
    }

    TEST_F (RandomRoll, aRollKeepsToItsLineAndToTheLimitsOverManySeedsAndAmounts)
    {
        const auto values = p().currentValues();
        const std::vector<juce::StringArray> partSets {
            { "STEPS" },
            { "LOCKS" },
            { "STEPS", "LOCKS" },
            { "CORDS" },
            { "STEPS", "LOCKS", "CORDS" },
        };

        for (int seed = 1; seed <= 60; ++seed)
        {
            for (const float x : { 0.0f, 0.2f, 0.35f, 0.45f, 0.6f, 0.8f, 1.0f })
            {
                for (const auto& parts : partSets)
                {
                    SCOPED_TRACE (juce::String (seed) + " " + juce::String (x) + " " + parts.joinIntoString ("+"));
                    const auto before = busyHeld (seed);
                    auto h = before;
                    // The roll's seed differs from the one that built the Held, 38 against 1 for
                    // the first, so the roll does not replay the numbers its input was made from.
                    p().rollRandom.setSeed (spreadSeed (seed * 31 + 7));
                    p().rollHeld (h, values, parts, x);

                    expectWithinLimits (h);
                    const int rolled = before.selectedLine;

                    for (int line = 0; line < 8; ++line)
                    {
                        if (line == rolled)
                            continue;
                        const auto& was = before.pattern.lines[(size_t) line];
                        const auto& now = h.pattern.lines[(size_t) line];
                        if (! parts.contains ("CORDS"))
                        {
                            EXPECT_TRUE (sameBits (now, was)) << line;
                            continue;
                        }
                        // Cords into other lines stay; their cable locks may only be renumbered.
                        EXPECT_EQ (now.length, was.length);
                        for (int s = 0; s < 64; ++s)
                        {
                            auto a = now.steps[(size_t) s], b = was.steps[(size_t) s];
                            // The numbers in the cable locks may have shifted, so both copies drop
                            // them for this comparison; the locks are compared by the cords they
                            // name just below.
                            a.cableLockCount = b.cableLockCount = 0;
                            EXPECT_TRUE (a == b);
                        }
                        EXPECT_EQ (cableLocksOf (h, line), cableLocksOf (before, line));
                    }
                    EXPECT_EQ (cordsInto (h, rolled, false), cordsInto (before, rolled, false));

                    EXPECT_TRUE (parts.contains ("CORDS") || VornTembraProcessor::sameCords (h.cords, before.cords));

                    // An anchored cord is left exactly as it was.
                    for (const auto& c : cordsInto (before, rolled, true))
                    {
                        if (! c.anchored)
                            continue;
                        // Searched for by its fields and not by position, since cords ahead of it
                        // may have been removed.
                        const auto now = cordsInto (h, rolled, true);
                        EXPECT_NE (std::find (now.begin(), now.end(), c), now.end());
                    }

                    const auto& seq = h.pattern.lines[(size_t) rolled];
                    const int lengthBefore = before.pattern.lines[(size_t) rolled].length;
                    EXPECT_TRUE (seq.length == lengthBefore || (x > 0.6f && parts.contains ("STEPS") && seq.length >= 5 && seq.length <= 24));
                    if (parts.contains ("STEPS"))
                    {
                        // The old length is used, because a new one is chosen only after the steps
                        // of the old loop have been rolled.
                        for (int s = 0; s < lengthBefore; ++s)
                        {
                            const auto& step = seq.steps[(size_t) s];
                            EXPECT_FALSE (step.lockTrig);
                            // Only a roll's own trigs have to meet the limits below: a step
                            // without one keeps its earlier fields, and a trig equal to the old
                            // one is passed over.
                            if (! step.trig || step == before.pattern.lines[(size_t) rolled].steps[(size_t) s])
                                continue;
                            EXPECT_TRUE (step.note >= 12 && step.note <= 108);
                            EXPECT_TRUE (step.velocity >= 0.5f && step.velocity <= 1.0f);
                            EXPECT_TRUE (step.condition >= 0 && step.condition <= 9);
                            EXPECT_TRUE (step.retrigCount == 0 || (step.retrigCount >= 2 && step.retrigCount <= 5));
                            EXPECT_LE (std::abs (step.micro), 0.15f);
                        }
                    }
                    // Below 0.45 cable locks may go along with their cords, but the line must not
                    // end up with more of them than it had.
                    if (parts.contains ("CORDS") && x < 0.45f)
                    {
                        EXPECT_LE (cableLocksOf (h, rolled).size(), cableLocksOf (before, rolled).size());
                    }
                }
            }
        }
    }

    TEST_F (RandomRoll, everyLineRollsAllEight)
    {
        const auto values = p().currentValues();
        const auto before = busyHeld (11);
        auto h = before;
        p().rollRandom.setSeed (99);
        p().rollHeld (h, values, { "STEPS", "LOCKS", "EVERY LINE" }, 0.9f);
        for (int line = 0; line < 8; ++line)
            EXPECT_FALSE (h.pattern.lines[(size_t) line] == before.pattern.lines[(size_t) line]) << line;

        // The part names are compared exactly.
        auto again = before;
        // Lower case and a doubled space match no part, so nothing is chosen and the pattern stays
        // whole.
        p().rollHeld (again, values, { "steps", "EVERY  LINE", "Locks" }, 0.9f);
        EXPECT_TRUE (again.pattern == before.pattern);
    }

    TEST_F (RandomRoll, atAmount035EveryNewTrigPlaysTheLineNote)
    {
        // At 0.35 the interval comes from the three leading zeros, so each new trig repeats the 57
        // of step 20, the line's only trig. The amount is also too small for a new length.
        for (int seed = 1; seed <= 100; ++seed)
        {
            Held h;
            auto& seq = h.pattern.lines[0];
            seq.length = 64;
            seq.steps[20].trig = true;
            seq.steps[20].note = 57;
            p().rollRandom.setSeed (spreadSeed (seed));
            p().rollHeld (h, {}, { "STEPS" }, 0.35f);
            EXPECT_EQ (seq.length, 64);
            for (const auto& step : seq.steps)
                EXPECT_TRUE (! step.trig || step.note == 57);
        }
    }

    TEST_F (RandomRoll, locksLeaveALoopWithoutPlayingStepsBareAndStepsPastItAlone)
    {
        Held h;
        auto& seq = h.pattern.lines[0];
        seq.length = 8;
        for (int s = 0; s < 64; ++s)
        {
            seq.steps[(size_t) s].lockCount = 1;
            seq.steps[(size_t) s].locks[0] = { 26, 0.5f };
        }
        // The one trig lies past the loop of eight and does not count, so no step inside the loop
        // can carry a lock. Those eight lose theirs, while step 30 keeps its own.
        seq.steps[30].trig = true;
        p().rollRandom.setSeed (3);
        p().rollHeld (h, p().currentValues(), { "LOCKS" }, 1.0f);
        for (int s = 0; s < 64; ++s)
            EXPECT_EQ (seq.steps[(size_t) s].lockCount, s < 8 ? 0 : 1) << s;
    }

    TEST_F (RandomRoll, aSurvivingCordIntoAStrikeKeepsItsAmountAndOthersMove)
    {
        // The checks below run only when a cord survives the roll, so the counters make sure that
        // both kinds did at least once.
        int survivedStrike = 0, survivedValue = 0;
        for (int seed = 1; seed <= 100; ++seed)
        {
            Held h;
            h.cords.cords[0] = { 1, 5, 0, 11, 0.7f, false }; // GATE into GATE
            h.cords.cords[1] = { 2, 4, 0, 5, 0.3f, false };  // ESPERA LFO into CUTOFF
            h.cords.count = 2;
            p().rollRandom.setSeed (spreadSeed (seed));
            p().rollHeld (h, {}, { "CORDS" }, 0.0f);

            // Survivors keep their order ahead of the cords the roll adds.
            const auto& first = h.cords.cords[0];
            if (first.fromLine == 1 && first.fromSource == 5 && first.toDest == 11)
            {
                ++survivedStrike;
                EXPECT_EQ (first.amount, 0.7f) << seed;
            }
            // The second cord moves up to place 0 when the first is removed, so it is looked for
            // in both places.
            for (int c = 0; c < 2; ++c)
            {
                const auto& cord = h.cords.cords[(size_t) c];
                if (cord.fromLine == 2 && cord.fromSource == 4 && cord.toDest == 5)
                {
                    ++survivedValue;
                    // A surviving value cord has to move, by 0.15 at most: from 0.3 it ends
                    // between 0.15 and 0.45.
                    EXPECT_NE (cord.amount, 0.3f) << seed;
                    EXPECT_LE (std::abs (cord.amount - 0.3f), 0.15f + 1.0e-6f) << seed;
                }
            }
        }
        EXPECT_GT (survivedStrike, 0);
        EXPECT_GT (survivedValue, 0);
    }

    TEST_F (RandomRoll, withEveryPlaceTakenByAnchoredCordsNoneIsAdded)
    {
        Held h;
        for (int c = 0; c < 32; ++c)
            h.cords.cords[(size_t) c] = { c % 8, c / 8, 0, 5, 0.1f, true };
        h.cords.count = 32;
        const auto before = h.cords;
        // The same Held goes through all the rolls without being rebuilt, since each one has to
        // leave it as it was.
        for (int seed = 1; seed <= 20; ++seed)
        {
            p().rollRandom.setSeed (spreadSeed (seed));
            p().rollHeld (h, {}, { "CORDS" }, 1.0f);
            EXPECT_TRUE (h.cords == before);
        }
    }

    TEST_F (RandomRoll, withEveryPlaceTakenTheFirstCordNotAnchoredMakesRoom)
    {
        Held h;
        h.selectedLine = 1;
        for (int c = 0; c < 32; ++c)
            h.cords.cords[(size_t) c] = { c % 8, c / 8, c < 3 ? 0 : 4, 5, 0.1f, c != 2 };
        h.cords.count = 32;
        p().rollRandom.setSeed (8);
        // At amount 0 the roll makes exactly one attempt, as nextInt (1) + 1 is 1, so one cord
        // leaves and one arrives.
        p().rollHeld (h, {}, { "CORDS" }, 0.0f);
        EXPECT_EQ (h.cords.count, 32);
        // Cords 0 and 1 are anchored, cord 2 is the first that is not.
        EXPECT_TRUE (h.cords.cords[1] == (Cord { 1, 0, 0, 5, 0.1f, true }));
        EXPECT_TRUE (h.cords.cords[2] == (Cord { 3, 0, 4, 5, 0.1f, true }));
        EXPECT_EQ (h.cords.cords[31].toLine, 1);
    }
}
