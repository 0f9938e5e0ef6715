/*
 * Reduces each factory preset to three hashes and compares them, along with the name, with a table
 * compiled in from PresetFingerprints.h. The same hash functions feed the comparison and the
 * printer that writes that table, so a change to what they hash, or in which order, makes the
 * pinned numbers stale. A second test alters copies of one preset to show that the hashes react to
 * tiny changes. New pins take effect only once the printed text is in the header and the test is
 * rebuilt.
 */
#include "PresetFingerprints.h"

#include "model/PatternText.h"
#include "presets/FactoryPresets.h"
#include "support/Fingerprint.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>

// Every factory preset pinned by the fingerprints of its values, its pattern and its cords, so a
// compiler setting or a change of a recipe, a voice template or a builder that moves any of them
// by as much as one bit fails here. The tolerance is zero: the hashes cover the exact bits.
namespace vorn::tembra::testing
{
    namespace
    {
        using vorn::test::Fingerprint;

        // Values go in by storage order, and the hash depends on order, so two different values
        // that trade places also change it.
        std::uint64_t valuesFingerprint (const Preset& p)
        {
            Fingerprint f;
            for (const float v : p.values)
                f.addFloat (v);
            return f.value();
        }

        // The pattern as it is stored (its text) and, since the text rounds, every number of
        // every step as the preset holds it.
        std::uint64_t patternFingerprint (const Preset& p)
        {
            Fingerprint f;
            f.addText (patternToText (p.pattern).toStdString());
            for (const auto& line : p.pattern.lines)
            {
                f.addInt (line.length);
                f.addInt (line.speed);
                // Covers all stored steps, including those past the line's length, so data beyond
                // the end of a short line is pinned too.
                for (const auto& s : line.steps)
                {
                    // Each flag has its own bit, so no two combinations collide: a trig with a
                    // slide gives 5, a lock trig alone gives 2.
                    f.addInt ((s.trig ? 1 : 0) | (s.lockTrig ? 2 : 0) | (s.slide ? 4 : 0));
                    f.addInt (s.note);
                    f.addFloat (s.velocity);
                    f.addFloat (s.length);
                    f.addFloat (s.micro);
                    f.addInt (s.retrigCount);
                    f.addInt (s.retrigRate);
                    f.addFloat (s.retrigSlope);
                    f.addInt (s.condition);
                    f.addFloat (s.probability);
                    f.addInt (s.lockCount);
                    // Runs over the whole lock storage and not just the first lockCount entries. A
                    // value left behind in an unused slot therefore changes the hash even though
                    // the count is the same.
                    for (const auto& lock : s.locks)
                    {
                        f.addInt (lock.param);
                        f.addFloat (lock.value);
                    }
                    f.addInt (s.cableLockCount);
                    for (const auto& lock : s.cableLocks)
                    {
                        f.addInt (lock.cord);
                        f.addFloat (lock.amount);
                    }
                }
            }
            return f.value();
        }

        std::uint64_t cordsFingerprint (const Preset& p)
        {
            Fingerprint f;
            // The count is hashed beside all cord slots, used or not, so taking a slot out of use
            // shows even if its contents stay.
            f.addInt (p.cords.count);
            for (const auto& c : p.cords.cords)
            {
                f.addInt (c.fromLine);
                f.addInt (c.fromSource);
                f.addInt (c.toLine);
                f.addInt (c.toDest);
                f.addFloat (c.amount);
                f.addInt (c.anchored ? 1 : 0);
            }
            return f.value();
        }

        void printTable (const std::vector<Preset>& presets)
        {
            std::printf ("// Pinned fingerprints of the factory presets, in program order: the name, then FNV-1a\n"
                         "// hashes of the values, the pattern and the cords (PresetFingerprintTest.cpp says what\n"
                         "// each covers). Printed by the test under VORN_REGENERATE=1; never edit by hand.\n"
                         "#pragma once\n\n#include <cstdint>\n\n"
                         "namespace vorn::tembra::testing\n{\n"
                         "    struct PinnedPreset\n    {\n        const char* name;\n"
                         "        std::uint64_t values, pattern, cords;\n    };\n\n"
                         "    inline constexpr PinnedPreset kPinnedPresets[] = {\n");
            // Each hash is padded to 16 hex digits, so 0x2a would print as 0x000000000000002a and
            // the columns stay aligned.
            for (const auto& p : presets)
                std::printf ("        { \"%s\", 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL },\n",
                             p.name.toRawUTF8(), valuesFingerprint (p), patternFingerprint (p), cordsFingerprint (p));
            std::printf ("    };\n}\n// End of the pinned fingerprints.\n");
            // Pushes the buffered table out before the comparisons that follow in the same test.
            std::fflush (stdout);
        }
    }

    TEST (PresetFingerprints, everyFactoryPresetIsBitForBitThePinnedOne)
    {
        const auto& presets = getFactoryPresets();
        // Printing comes before the size check, which is fatal: after a preset is added the sizes
        // differ, and the new table must still come out. The comparison then runs against the old
        // pins, so a regenerating run can itself fail.
        if (vorn::test::regeneratingPinnedValues())
            printTable (presets);

        // The loop indexes both lists with the same i, so unequal sizes must stop the test here.
        ASSERT_EQ (std::size (kPinnedPresets), presets.size()) << "regenerate the table with VORN_REGENERATE=1";
        for (size_t i = 0; i < presets.size(); ++i)
        {
            const auto& p = presets[i];
            const auto& pinned = kPinnedPresets[i];
            // The name is compared first because it tells a moved preset from a changed one: after
            // an insertion, the names from that program on differ as well.
            EXPECT_EQ (p.name, juce::String::fromUTF8 (pinned.name)) << "program " << i;
            EXPECT_EQ (valuesFingerprint (p), pinned.values) << "values of program " << i << " " << p.name;
            EXPECT_EQ (patternFingerprint (p), pinned.pattern) << "pattern of program " << i << " " << p.name;
            EXPECT_EQ (cordsFingerprint (p), pinned.cords) << "cords of program " << i << " " << p.name;
        }
    }

    TEST (PresetFingerprints, aChangeOfOneBitAnywhereChangesTheFingerprint)
    {
        // The fingerprints see the smallest change of a value, a lock, a cable lock and a cord.
        Preset p = getFactoryPresets()[1];
        const auto values = valuesFingerprint (p);
        const auto pattern = patternFingerprint (p);
        const auto cords = cordsFingerprint (p);

        // Each case starts again from an untouched copy, so a differing hash can come only from
        // the change made just before it.
        Preset changed = p;
        // Moves the value up to the very next float, the smallest step there is; 1.0 would become
        // about 1.00000012.
        changed.values[123] = std::nextafter (changed.values[123], 1.0e9f);
        EXPECT_NE (valuesFingerprint (changed), values);

        changed = p;
        auto& step = changed.pattern.lines[0].steps[0];
        step.velocity = std::nextafter (step.velocity, 2.0f); // below what the text shows
        // Shows that the text misses this change, so the next check can pass only through the
        // numbers hashed beside the text.
        EXPECT_EQ (patternToText (changed.pattern), patternToText (p.pattern));
        EXPECT_NE (patternFingerprint (changed), pattern);

        changed = p;
        // The last step of the last line, which shows that the hash reaches the far end of the
        // pattern.
        changed.pattern.lines[7].steps[63].cableLocks[0] = { 3, 0.5f };
        changed.pattern.lines[7].steps[63].cableLockCount = 1;
        EXPECT_NE (patternFingerprint (changed), pattern);

        // Makes sure that slot 0 holds a cord in use before it is altered.
        ASSERT_GT (p.cords.count, 0);
        changed = p;
        changed.cords.cords[0].amount = std::nextafter (changed.cords.cords[0].amount, 2.0f);
        EXPECT_NE (cordsFingerprint (changed), cords);
        changed = p;
        changed.cords.cords[0].anchored = ! changed.cords.cords[0].anchored;
        EXPECT_NE (cordsFingerprint (changed), cords);
    }
}
