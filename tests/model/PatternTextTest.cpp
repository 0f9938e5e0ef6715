/*
 * Checks the text form of a pattern in both directions: exact text out, and a usable pattern from
 * whatever comes in. patternToText is held to fixed strings and to the C library's rounding, under
 * more than one locale where the system has them. patternFromText gets well-formed text, odd cases
 * one by one, then random characters and raw bytes, and expectInRange walks the whole result after
 * the odd and random inputs. The number reader beneath it, text::readNumber and text::readFloat,
 * is tested directly as well.
 */
#include "model/PatternText.h"
#include "model/ParamTable.h"
#include "model/TextBytes.h"

#include "support/HostileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>

using namespace vorn::tembra;

namespace
{
    // Before the bar stand eight pieces, length x speed, one per line. After it each step is
    // line.step counted from 0, then the mark, note, velocity, length, micro, retrig count, rate
    // and slope, condition, probability and slide; p and c items add parameter and cable locks.
    const char* const kExample =
        "16x4 8x6 16x4 16x4 16x4 16x4 16x4 32x2|0.0:T,48,0.800,1.000,0.000,0,1,0.00,0,1.000,0 "
        "1.3:L,48,0.800,1.000,0.000,0,1,0.00,0,1.000,0,p17=2500.0000,c2=-0.250";

    // The head of a default pattern. It ends in the bar, so tests can append steps directly.
    const char* const kDefaultText = "16x4 16x4 16x4 16x4 16x4 16x4 16x4 16x4|";

    // Every field of every step inside its range, and slots past the counts empty.
    void expectInRange (const Pattern& p)
    {
        // The ASSERT macros leave this function at the first bad value but not the test that
        // called it, so one bad pattern gives one failure and the caller goes on.
        for (const auto& line : p.lines)
        {
            ASSERT_TRUE (line.length >= 1 && line.length <= 64);
            ASSERT_TRUE (line.speed >= 0 && line.speed <= 6);
            for (const auto& s : line.steps)
            {
                ASSERT_TRUE (s.note >= 0 && s.note <= 127);
                ASSERT_TRUE (s.velocity >= 0.0f && s.velocity <= 1.0f);
                ASSERT_TRUE (s.length >= 0.0625f && s.length <= 64.0f);
                ASSERT_TRUE (s.micro >= -0.5f && s.micro <= 0.5f);
                ASSERT_TRUE (s.retrigCount >= 0 && s.retrigCount <= 16);
                ASSERT_TRUE (s.retrigRate >= 0 && s.retrigRate <= 5);
                ASSERT_TRUE (s.retrigSlope >= -1.0f && s.retrigSlope <= 1.0f);
                ASSERT_TRUE (s.condition >= 0 && s.condition <= 25);
                ASSERT_TRUE (s.probability >= 0.0f && s.probability <= 1.0f);
                ASSERT_TRUE (s.lockCount >= 0 && s.lockCount <= 12);
                ASSERT_TRUE (s.cableLockCount >= 0 && s.cableLockCount <= 4);
                for (int i = 0; i < s.lockCount; ++i)
                {
                    // getLineSpec clamps its index, so the row can be fetched before the next line
                    // has checked that index.
                    const auto& spec = getLineSpec (s.locks[(size_t) i].param);
                    ASSERT_TRUE (s.locks[(size_t) i].param >= 0 && s.locks[(size_t) i].param < 50);
                    // Each lock is held to its own parameter's range: for 17, CUTOFF, that is 30
                    // to 16000.
                    ASSERT_TRUE (s.locks[(size_t) i].value >= spec.min && s.locks[(size_t) i].value <= spec.max);
                }
                // A slot past the count must still say -1, so a lock that was refused leaves no
                // trace behind.
                for (int i = s.lockCount; i < 12; ++i)
                    ASSERT_EQ (s.locks[(size_t) i].param, -1);
                for (int i = 0; i < s.cableLockCount; ++i)
                {
                    ASSERT_TRUE (s.cableLocks[(size_t) i].cord >= 0 && s.cableLocks[(size_t) i].cord < 32);
                    ASSERT_TRUE (std::abs (s.cableLocks[(size_t) i].amount) <= 1.0f);
                }
            }
        }
    }
}

TEST (PatternText, theWorkedExampleReadsAndWritesBackByteForByte)
{
    const auto p = patternFromText (kExample);
    EXPECT_EQ (p.lines[1].length, 8);
    EXPECT_EQ (p.lines[1].speed, 6);
    EXPECT_EQ (p.lines[7].length, 32);
    EXPECT_EQ (p.lines[7].speed, 2);
    EXPECT_TRUE (p.lines[0].steps[0].trig);
    // "1.3" counts from 0, so it is the second line's fourth step.
    const auto& s = p.lines[1].steps[3];
    EXPECT_TRUE (s.lockTrig && ! s.trig);
    ASSERT_EQ (s.lockCount, 1);
    EXPECT_EQ (s.locks[0].param, 17);
    EXPECT_EQ (s.locks[0].value, 2500.0f);
    ASSERT_EQ (s.cableLockCount, 1);
    EXPECT_EQ (s.cableLocks[0].cord, 2);
    EXPECT_EQ (s.cableLocks[0].amount, -0.25f);
    // The numbers in the example already have the writer's decimals, so nothing may change on the
    // way through.
    EXPECT_EQ (patternToText (p), kExample);
}

TEST (PatternText, defaultPatternAndEmptyTexts)
{
    EXPECT_EQ (patternToText (Pattern()), kDefaultText);
    // A text without a head gives every line its default of 16 steps at speed 4.
    EXPECT_EQ (patternFromText (""), Pattern());
    EXPECT_EQ (patternFromText ("|"), Pattern());
    EXPECT_EQ (patternFromText (kDefaultText), Pattern());
}

TEST (PatternText, numberForms)
{
    Pattern p;
    auto& s = p.lines[0].steps[1];
    s.trig = true;
    // Negative zero keeps its sign in the text and is written as -0.000.
    s.micro = -0.0f;
    // -0.125 is exact in binary and lies halfway between two written values; the tie goes to the
    // even digit, giving -0.12.
    s.retrigSlope = -0.125f;
    s.velocity = 0.0005f;
    s.note = 0;
    // Floats near 2000 are about 0.0001 apart, so this literal is already stored as exactly 2000
    // before the writer sees it.
    s.locks[0] = { 5, 1999.99999f };
    s.lockCount = 1;
    EXPECT_EQ (patternToText (p),
               juce::String (kDefaultText) + "0.1:T,0,0.001,1.000,-0.000,0,1,-0.12,0,1.000,0,p5=2000.0000");

    // A step that only carries other fields is not written.
    Pattern q;
    // Neither trig nor lockTrig is set here, so the velocity and retrig count are lost when the
    // pattern is stored as text.
    q.lines[3].steps[9].velocity = 0.2f;
    q.lines[3].steps[9].retrigCount = 4;
    EXPECT_EQ (patternToText (q), kDefaultText);
}

// The stored-number reader: JUCE's forms, and long exponents that made JUCE's own reader
// overflow an int (undefined behaviour) read as an infinity or zero.
TEST (PatternText, storedNumbersReadWithoutOverflow)
{
    const double inf = std::numeric_limits<double>::infinity();
    // number is empty where the text holds no number at all, which is not the same as reading 0.
    struct Case
    {
        const char* text;
        std::optional<double> number;
    };
    // Reading stops at the first character that no longer fits: "3e2x" is 300, "1e" is 1 because
    // its exponent has no digits, and "12,5" is 12 because the comma ends the number.
    const Case cases[] {
        { "2.5", 2.5 },
        { "  -7", -7.0 },
        { "+.5", 0.5 },
        { "5.", 5.0 },
        { "3e2x", 300.0 },
        { "1e", 1.0 },
        { "12,5", 12.0 },
        { "-0", -0.0 },
        { "1e394444444444444444", inf },
        { "-4e99999999999", -inf },
        { "1e-394444444444444", 0.0 },
        { "0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
          "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
          "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
          "00000000000000000000000000000000000000000000000000000000000000000001",
          0.0 },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
          "12345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
          "12345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
          "12345678901234567890123456789012345678901234567890123456789012345678901234567890123456789",
          inf },
        { "-inf", -inf },
        { "Infinity", inf },
        { "", std::nullopt },
        { "abc", std::nullopt },
        { ".", std::nullopt },
        { "-", std::nullopt },
        { "e5", std::nullopt },
    };
    for (const auto& c : cases)
    {
        const auto got = text::readNumber (c.text);
        // An ASSERT, because the lines below take the value out of got.
        ASSERT_EQ (got.has_value(), c.number.has_value()) << c.text;
        if (c.number)
        {
            EXPECT_EQ (*got, *c.number) << c.text;
            // -0.0 == 0.0 holds, so the comparison above cannot tell the two zeros apart and the
            // sign is checked by itself.
            EXPECT_EQ (std::signbit (*got), std::signbit (*c.number)) << c.text;
        }
    }

    // NaN equals nothing, itself included, so it cannot stand in the table above.
    ASSERT_TRUE (text::readNumber ("nan").has_value());
    EXPECT_TRUE (std::isnan (*text::readNumber ("nan")));

    // Text that is no number reads as 0 and not as the fallback; the fallback is kept for values
    // that are not finite or do not fit a float, whose limit is near 3.4e38.
    EXPECT_EQ (text::readFloat ("abc", 9.0f), 0.0f);
    EXPECT_EQ (text::readFloat ("nan", 9.0f), 9.0f);
    EXPECT_EQ (text::readFloat ("1e39", 9.0f), 9.0f) << "beyond a float";
    EXPECT_EQ (text::readFloat ("1e999999999999", 9.0f), 9.0f);
    EXPECT_EQ (text::readFloat ("-0.25", 9.0f), -0.25f);

    // A step whose velocity carries such an exponent keeps the field's default.
    const auto p = patternFromText (juce::String (kDefaultText) + "0.0:T,48,1e394444444444444444,1.000,0.000,0,1,0.00,0,1.000,0");
    // One unusable field does not cost the step: the trig is read, and the velocity alone goes
    // back to its default.
    EXPECT_TRUE (p.lines[0].steps[0].trig);
    EXPECT_EQ (p.lines[0].steps[0].velocity, Step().velocity);
}

TEST (PatternText, fixedPointDigitsAreTheCLibrarysWhateverTheLocale)
{
    // The stored text never depends on the process locale: a host may have set one whose decimal
    // point is ',', the text's field separator.
    const char* const commaLocales[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                         "es_ES.UTF-8", "es_ES.utf8", "ru_RU.UTF-8", "ru_RU.utf8" };
    // A null name asks for the current locale without changing it. The answer is copied into a
    // string because later setlocale calls may overwrite the buffer it points to.
    const std::string before = std::setlocale (LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    // Installed locales differ between systems, so the first that setlocale accepts is taken; if
    // none is there, comma stays null and the second comparison is left out.
    for (auto* name : commaLocales)
        if (std::setlocale (LC_NUMERIC, name) != nullptr)
        {
            comma = name;
            break;
        }
    // The search may have left a comma locale active, so "C" is set before snprintf makes the
    // expected digits.
    std::setlocale (LC_NUMERIC, "C");

    // A fixed seed gives the same lock values on every run, so a failure can be repeated.
    juce::Random random (4242);
    Pattern p;
    auto& s = p.lines[4].steps[20];
    s.trig = true;
    s.velocity = 0.0005f; // the float lies just above 0.0005: rounds up
    s.length = 0.0625f;
    s.micro = -0.0004f;
    s.probability = 0.9995f; // just below: rounds down; the exact tie 0.0625 rounds to even
    s.lockCount = 12;
    // Parameters 15 to 26 fill all twelve slots. The values run up to 1000 whatever the
    // parameter's range, because the writer is expected to give them as they stand; clamping
    // belongs to reading.
    for (int i = 0; i < 12; ++i)
        s.locks[(size_t) i] = { i + 15, random.nextFloat() * 1000.0f };
    s.cableLockCount = 4;
    // Scales 0 to 1 into -1 to 1, so both signs are written.
    for (int i = 0; i < 4; ++i)
        s.cableLocks[(size_t) i] = { i, random.nextFloat() * 2.0f - 1.0f };

    // What printf makes of each value in the "C" locale, field by field.
    auto cFixed = [] (float v, int decimals)
    {
        char buffer[64];
        std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, (double) v);
        return juce::String (buffer);
    };
    juce::String expected = "16x4 16x4 16x4 16x4 16x4 16x4 16x4 16x4|4.20:T,48,";
    expected << cFixed (s.velocity, 3) << "," << cFixed (s.length, 3) << "," << cFixed (s.micro, 3)
             << ",0,1,0.00,0," << cFixed (s.probability, 3) << ",0";
    for (int i = 0; i < 12; ++i)
        expected << ",p" << (i + 15) << "=" << cFixed (s.locks[(size_t) i].value, 4);
    for (int i = 0; i < 4; ++i)
        expected << ",c" << i << "=" << cFixed (s.cableLocks[(size_t) i].amount, 3);
    // Checks the expectation itself: 0.0005 goes up to 0.001, the tie 0.0625 to 0.062, and 0.9995
    // down to 0.999. A C library that rounded otherwise would show here and not as a fault of the
    // writer.
    EXPECT_TRUE (expected.contains ("4.20:T,48,0.001,0.062,-0.000,0,1,0.00,0,0.999,0,p15=")) << expected;

    EXPECT_EQ (patternToText (p), expected);
    if (comma != nullptr)
    {
        std::setlocale (LC_NUMERIC, comma);
        const auto written = patternToText (p);
        // The old locale is back before the comparison, so that a failure message is not printed
        // with decimal commas.
        std::setlocale (LC_NUMERIC, before.c_str());
        EXPECT_EQ (written, expected) << "under " << comma;
    }
    // Needed for the path without a comma locale as well, since "C" was set above and later tests
    // should find the locale they started with.
    std::setlocale (LC_NUMERIC, before.c_str());
}

TEST (PatternText, badInputIsClampedOrSkipped)
{
    struct Case
    {
        const char* name;
        const char* text;
        std::function<void (const Pattern&)> check;
    };
    // Returns a reference into the pattern passed in, so the result holds no longer than that
    // pattern does.
    const auto step = [] (const Pattern& p, int l, int s) -> const Step&
    { return p.lines[(size_t) l].steps[(size_t) s]; };
    const Case cases[] = {
        { "head clamps", "0x9 99x-1 12|",
          [] (const Pattern& p)
          {
              // "0x9" is raised to length 1 and lowered to speed 6, and "99x-1" becomes 64 and 0.
              EXPECT_EQ (p.lines[0].length, 1);
              EXPECT_EQ (p.lines[0].speed, 6);
              EXPECT_EQ (p.lines[1].length, 64);
              EXPECT_EQ (p.lines[1].speed, 0);
              EXPECT_EQ (p.lines[2].length, 12);
              // "12" has no x, so its speed reads as 0 and not as the default 4; the line after it
              // has no piece at all and keeps its defaults.
              EXPECT_EQ (p.lines[2].speed, 0);
              EXPECT_EQ (p.lines[3].length, 16);
          } },
        { "empty head piece", "16x4  8x6|",
          [] (const Pattern& p)
          {
              EXPECT_EQ (p.lines[1].length, 1);
              EXPECT_EQ (p.lines[1].speed, 0);
              EXPECT_EQ (p.lines[2].length, 8);
              EXPECT_EQ (p.lines[2].speed, 6);
          } },
        { "ninth head piece ignored", "16x4 16x4 16x4 16x4 16x4 16x4 16x4 16x4 3x3|",
          [] (const Pattern& p)
          { EXPECT_EQ (p, Pattern()); } },
        { "steps outside the pattern",
          "|8.0:T,48,1,1,0,0,1,0,0,1,0 -1.0:T,48,1,1,0,0,1,0,0,1,0 0.64:T,48,1,1,0,0,1,0,0,1,0",
          [] (const Pattern& p)
          { EXPECT_EQ (p, Pattern()); } },
        { "no dot reads step 0", "|3:T,48,1,1,0,0,1,0,0,1,0",
          [step] (const Pattern& p)
          { EXPECT_TRUE (step (p, 3, 0).trig); } },
        { "step number from a later dot", "|3:T,48,0.800,1.000,0.000,0,1,0.00,0,1.000,0",
          [] (const Pattern& p)
          { EXPECT_EQ (p, Pattern()); } },
        { "ten fields skipped", "|0.0:T,48,0.8,1,0,0,1,0,0,1",
          [] (const Pattern& p)
          { EXPECT_EQ (p, Pattern()); } },
        { "eleven fields read", "|0.0:T,48,0.8,1,0,0,1,0,0,1,0",
          [step] (const Pattern& p)
          { EXPECT_TRUE (step (p, 0, 0).trig); } },
        { "marks", "|0.0:t,48,0.8,1,0,0,1,0,0,1,0 0.1:X,48,0.8,1,0,0,1,0,0,1,0 0.2:L,48,0.8,1,0,0,1,0,0,1,1",
          [step] (const Pattern& p)
          {
              // The mark must match exactly: a small t or an unknown letter sets neither flag.
              EXPECT_FALSE (step (p, 0, 0).trig || step (p, 0, 0).lockTrig);
              EXPECT_FALSE (step (p, 0, 1).trig || step (p, 0, 1).lockTrig);
              EXPECT_TRUE (step (p, 0, 2).lockTrig && step (p, 0, 2).slide);
          } },
        { "field clamps", "|0.0:T,200,0.8,0,0.9,99,-2,5,40,7,0",
          [step] (const Pattern& p)
          {
              // Each field is clamped by itself: note 200 to 127, length 0 to 0.0625, micro 0.9 to
              // 0.5, count 99 to 16, rate -2 to 0, slope 5 to 1, condition 40 to 25 and
              // probability 7 to 1.
              const auto& s = step (p, 0, 0);
              EXPECT_EQ (s.note, 127);
              EXPECT_EQ (s.length, 0.0625f);
              EXPECT_EQ (s.micro, 0.5f);
              EXPECT_EQ (s.retrigCount, 16);
              EXPECT_EQ (s.retrigRate, 0);
              EXPECT_EQ (s.retrigSlope, 1.0f);
              EXPECT_EQ (s.condition, 25);
              EXPECT_EQ (s.probability, 1.0f);
          } },
        { "lock items", "|0.0:L,48,0.8,1,0,0,1,0,0,1,0,p17=99999,p50=1,p-1=1,px=0.5,q3=1",
          [step] (const Pattern& p)
          {
              const auto& s = step (p, 0, 0);
              // Two of five items remain: p17 with its value clamped, and px, whose missing number
              // reads as parameter 0. p50 and p-1 are outside the block and are dropped, not
              // clamped, and q is no known item.
              ASSERT_EQ (s.lockCount, 2);
              EXPECT_EQ (s.locks[0].param, 17);
              EXPECT_EQ (s.locks[0].value, 16000.0f);
              EXPECT_EQ (s.locks[1].param, 0);
              EXPECT_EQ (s.locks[1].value, 0.5f);
          } },
        { "thirteen locks keep twelve, a repeat replaces",
          "|0.0:L,48,0.8,1,0,0,1,0,0,1,0,p1=0.1,p2=0.1,p3=0.1,p4=0.1,p5=1,p6=1,p7=1,p8=1,p9=0,p10=0,p11=0,"
          "p12=0,p13=0,p1=0.9",
          [step] (const Pattern& p)
          {
              const auto& s = step (p, 0, 0);
              // p13 finds all twelve slots taken and is dropped, but the later p1 still gets in
              // because it replaces the value in its own slot.
              ASSERT_EQ (s.lockCount, 12);
              EXPECT_EQ (s.locks[0].value, 0.9f);
              EXPECT_EQ (s.locks[11].param, 12);
          } },
        { "cable locks", "|0.0:L,48,0.8,1,0,0,1,0,0,1,0,c0=0.1,c1=0.1,c3=2,c4=0.1,c5=0.1,c32=0.5",
          [step] (const Pattern& p)
          {
              const auto& s = step (p, 0, 0);
              // c0, c1, c3 and c4 fill the four slots, so c5 is dropped; c32 is past the last
              // cord, 31. The amount 2 clamps to 1.
              ASSERT_EQ (s.cableLockCount, 4);
              EXPECT_EQ (s.cableLocks[2].cord, 3);
              EXPECT_EQ (s.cableLocks[2].amount, 1.0f);
              EXPECT_EQ (s.cableLocks[3].cord, 4);
          } },
        { "second piece merges",
          "|0.0:T,48,0.8,1,0,0,1,0,0,1,0,p17=500 0.0:L,60,0.5,1,0,0,1,0,0,1,0,p18=0.5,p17=600",
          [step] (const Pattern& p)
          {
              const auto& s = step (p, 0, 0);
              // A second piece for the same step overwrites the mark and the fields but adds to
              // the locks: p17 changes in its old place and p18 goes behind it.
              EXPECT_TRUE (s.lockTrig && ! s.trig);
              EXPECT_EQ (s.note, 60);
              ASSERT_EQ (s.lockCount, 2);
              EXPECT_EQ (s.locks[0].value, 600.0f);
              EXPECT_EQ (s.locks[1].param, 18);
          } },
        { "non-finite numbers read as defaults",
          "|0.0:T,48,nan,inf,-inf,0,1,nan,0,nan,0,p17=nan,p18=inf,c1=nan",
          [step] (const Pattern& p)
          {
              const auto& s = step (p, 0, 0);
              EXPECT_EQ (s.velocity, 0.8f);
              EXPECT_EQ (s.length, 1.0f);
              EXPECT_EQ (s.micro, 0.0f);
              EXPECT_EQ (s.retrigSlope, 0.0f);
              EXPECT_EQ (s.probability, 1.0f);
              // A lock with an unusable value is kept and takes its parameter's default, 1400 for
              // CUTOFF, while a cable lock takes 0.
              ASSERT_EQ (s.lockCount, 2);
              EXPECT_EQ (s.locks[0].value, 1400.0f);
              EXPECT_EQ (s.locks[1].value, 0.2f);
              EXPECT_EQ (s.cableLocks[0].amount, 0.0f);
          } },
        { "huge integers saturate",
          "99999999999999999999x-99999999999999999999|0.0:T,99999999999999999999,1,1,0,-99999999999999999999,"
          "1,0,0,1,0",
          [step] (const Pattern& p)
          {
              // Twenty digits do not fit even a 64-bit integer; the result must stick at the limit
              // on its own side and not wrap round, giving 64 and 0 after clamping.
              EXPECT_EQ (p.lines[0].length, 64);
              EXPECT_EQ (p.lines[0].speed, 0);
              EXPECT_EQ (step (p, 0, 0).note, 127);
              EXPECT_EQ (step (p, 0, 0).retrigCount, 0);
          } },
        { "leading white space and signs as atoi", "|\t1.+2:T,+50,1,1,0,0,1,0,0,1,0",
          [step] (const Pattern& p)
          {
              EXPECT_TRUE (step (p, 1, 2).trig);
              EXPECT_EQ (step (p, 1, 2).note, 50);
          } },
    };
    for (const auto& c : cases)
    {
        // Puts the case's name into any failure below, including those from expectInRange.
        SCOPED_TRACE (c.name);
        const auto p = patternFromText (c.text);
        c.check (p);
        // The check looks at a few fields; this also covers the steps and slots the case did not
        // mean to touch.
        expectInRange (p);
    }
}

TEST (PatternText, aSeededRandomPatternRoundTrips)
{
    // The seed is fixed, so the same pattern is tested on each run.
    juce::Random random (20261221);
    Pattern p;
    for (auto& line : p.lines)
    {
        line.length = 1 + random.nextInt (64);
        line.speed = random.nextInt (7);
        for (auto& s : line.steps)
        {
            // About two steps in three stay at their defaults, so the text also has gaps between
            // its steps.
            if (random.nextInt (3) != 0)
                continue;
            s.trig = random.nextBool();
            // One of the two marks is set on every filled step, because a step with neither is not
            // written and the final comparison would fail.
            s.lockTrig = ! s.trig;
            s.note = random.nextInt (128);
            // Values on the written grid, so they come back exactly.
            s.velocity = (float) random.nextInt (1001) / 1000.0f;
            // The lowest length, 0.0625, is off the grid and is written as 0.062, but the reader
            // clamps that back up to 0.0625.
            s.length = juce::jlimit (0.0625f, 64.0f, (float) random.nextInt (64001) / 1000.0f);
            s.micro = (float) (random.nextInt (1001) - 500) / 1000.0f;
            s.retrigCount = random.nextInt (17);
            s.retrigRate = random.nextInt (6);
            // The slope is written with two decimals, so its grid is hundredths and not
            // thousandths.
            s.retrigSlope = (float) (random.nextInt (201) - 100) / 100.0f;
            s.condition = random.nextInt (26);
            s.probability = (float) random.nextInt (1001) / 1000.0f;
            s.slide = random.nextBool();
            s.lockCount = random.nextInt (13);
            for (int i = 0; i < s.lockCount; ++i)
            {
                // Slot i draws from its own group of four, so no parameter comes twice and the
                // highest is 11 * 4 + 3 = 47, inside the block. A repeat would be merged on
                // reading and shorten the list.
                const int k = i * 4 + random.nextInt (4);
                const auto& spec = getLineSpec (k);
                const float v = spec.min + (spec.max - spec.min) * (float) random.nextInt (101) / 100.0f;
                // A sixteenth is 0.0625, which four decimals write exactly. Rounding can step just
                // outside the parameter's range, so the value is clamped afterwards, as the reader
                // would do.
                s.locks[(size_t) i] = { k, std::round (v * 16.0f) / 16.0f };
                s.locks[(size_t) i].value = spec.clamp (s.locks[(size_t) i].value);
            }
            s.cableLockCount = random.nextInt (5);
            // Groups of eight keep the four cords different and at most 3 * 8 + 7 = 31.
            for (int i = 0; i < s.cableLockCount; ++i)
                s.cableLocks[(size_t) i] = { i * 8 + random.nextInt (8),
                                             (float) (random.nextInt (2001) - 1000) / 1000.0f };
        }
    }
    const auto text = patternToText (p);
    const auto back = patternFromText (text);
    // Writing the result again must give the same text; the comparison after it then covers what
    // the text alone would not show.
    EXPECT_EQ (patternToText (back), text);
    EXPECT_EQ (back, p);
}

TEST (PatternText, anyBytesGiveAPatternInRange)
{
    juce::Random random (7);
    // The format's own signs and the letters of nan and inf, so that random texts get past the
    // first separator more often than plain noise would.
    const char alphabet[] = "0123456789.:,|xpcTL-=+ naif";
    for (int round = 0; round < 2000; ++round)
    {
        juce::String t;
        const int n = random.nextInt (200);
        // One character in eight comes from 1 to 0x2FF, which leaves out 0, since that would end
        // the string early. The rest come from the alphabet, whose closing NUL is left out by the
        // - 1.
        for (int i = 0; i < n; ++i)
            t += juce::String::charToString ((juce::juce_wchar) (
                random.nextInt (8) == 0 ? 1 + random.nextInt (0x2FF)
                                        : alphabet[random.nextInt ((int) sizeof (alphabet) - 1)]));
        expectInRange (patternFromText (t));
    }
}

TEST (PatternText, rawBytesAndMangledTextsGiveAPatternInRange)
{
    // Bytes as a stored state or user file may hold them: any byte value, broken UTF-8 and NULs,
    // and valid texts with bytes replaced, inserted or cut away. Broken UTF-8 kept inside a
    // juce::String makes JUCE's own substring functions write past their buffers.
    juce::Random random (99);
    const std::string example = kExample;
    for (int round = 0; round < 3000; ++round)
    {
        // Even rounds use plain random bytes, and odd rounds a damaged copy of the worked example,
        // which keeps enough structure to reach the step and lock readers.
        const auto bytes = round % 2 == 0 ? vorn::test::randomBytes (random, 300) : vorn::test::mangled (example, random);
        // The ways stored bytes become text: JUCE's two, which keep broken UTF-8, and the
        // readers' own.
        expectInRange (patternFromText (juce::String::fromUTF8 (bytes.data(), (int) bytes.size())));
        // The same bytes go through each conversion, since they may arrive at different strings
        // from them; the reader must cope with every one.
        expectInRange (
            patternFromText (juce::String::createStringFromData (bytes.data(), (int) bytes.size())));
        expectInRange (patternFromText (text::fromBytes (bytes.data(), bytes.size())));
    }
}
