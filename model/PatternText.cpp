/*
 * Turns a pattern into one line of ASCII text and back. The text is a head with the length and
 * speed of each line, a bar, then a token for each step that holds a trig or a lock. Reading
 * starts from a default pattern, clamps values into their ranges and skips what it cannot place,
 * so it reports no failure. stepToken and readStepPiece must agree on the order of fields. Floats
 * are rounded to two to four decimals, so a pattern read back may not compare equal to the one
 * written.
 */
#include "model/PatternText.h"

#include "model/Conditions.h"
#include "model/ParamTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace vorn::tembra
{
    namespace text
    {
        // Skips white space, takes one sign and reads digits up to the first other character, so
        // 12x4 gives 12 and text without digits gives 0.
        int readInt (const juce::String& t) noexcept
        {
            auto p = t.getCharPointer();
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
                ++p;

            bool negative = false;
            if (*p == '-' || *p == '+')
            {
                negative = *p == '-';
                ++p;
            }

            // One above the largest int, so that -2147483648 can still be reached. Capping at each
            // digit keeps value * 10 + 9 well inside 64 bits however long the text is.
            constexpr std::int64_t limit = (std::int64_t) std::numeric_limits<int>::max() + 1;
            std::int64_t value = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                value = std::min (limit, value * 10 + (std::int64_t) (*p - '0'));

            if (negative)
                return (int) -value;
            return (int) std::min (value, (std::int64_t) std::numeric_limits<int>::max());
        }

        namespace
        {
            // Whether a decimal number that is out of a double's range is too small (rather than
            // too large): the place of its first significant digit plus its exponent is negative.
            bool tooSmall (const char* p, const char* end) noexcept
            {
                // Becomes the number of digits before the point, leading zeros left out, or minus
                // the zeros right after it: 123 gives 3 and 0.001 gives -2. With exponents,
                // 0.001e-400 gives -402, too small, and 1e400 gives 401, too large.
                long place = 0;
                bool significant = false;
                for (; p < end && *p >= '0' && *p <= '9'; ++p)
                    if (significant || *p != '0')
                    {
                        significant = true;
                        place = std::min (place + 1, 1000000L);
                    }
                if (p < end && *p == '.')
                    for (++p; p < end && *p >= '0' && *p <= '9'; ++p)
                    {
                        if (significant)
                            continue;
                        if (*p != '0')
                            significant = true;
                        else
                            place = std::max (place - 1, -1000000L);
                    }
                long exponent = 0;
                if (p < end && (*p == 'e' || *p == 'E'))
                {
                    ++p;
                    const bool negative = p < end && *p == '-';
                    if (p < end && (*p == '-' || *p == '+'))
                        ++p;
                    // The caps on place and exponent keep a very long number from overflowing
                    // long, which may have only 32 bits.
                    for (; p < end && *p >= '0' && *p <= '9'; ++p)
                        exponent = std::min (exponent * 10 + (*p - '0'), 100000000L);
                    if (negative)
                        exponent = -exponent;
                }
                return place + exponent < 0;
            }
        }

        // Returns nothing when no number follows the white space and sign; text after the number
        // is ignored.
        std::optional<double> readNumber (const juce::String& t) noexcept
        {
            const char* p = t.toRawUTF8();
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
                ++p;

            // from_chars does not accept a leading plus, so the sign is taken off here and applied
            // at the end.
            bool negative = false;
            if (*p == '-' || *p == '+')
                negative = *p++ == '-';

            // Digits, a point and digits, or the words for infinity and NaN (which JUCE reads too).
            const char* end = p + std::strlen (p);
            double value = 0.0;
            const auto [last, error] = std::from_chars (p, end, value, std::chars_format::general);
            // from_chars reports too large and too small with the same error and leaves value
            // untouched, so the digits are looked at again.
            if (error == std::errc::result_out_of_range)
                value = tooSmall (p, last) ? 0.0 : std::numeric_limits<double>::infinity();
            else if (error != std::errc())
                return std::nullopt;
            return negative ? -value : value;
        }

        // The fallback is for results that are not finite: 1e400 gives the fallback, while abc,
        // which is no number, gives 0.
        float readFloat (const juce::String& t, float fallback) noexcept
        {
            const float v = (float) readNumber (t).value_or (0.0);
            return std::isfinite (v) ? v : fallback;
        }

        // Works on bytes, so a two-byte UTF-8 character becomes two question marks. The separators
        // are ASCII and keep their places.
        juce::String asciiOnly (const juce::String& t)
        {
            const char* raw = t.toRawUTF8();
            const size_t size = std::strlen (raw);
            if (std::all_of (raw, raw + size, [] (char c)
                             { return (unsigned char) c < 0x80; }))
                return t;
            std::string bytes (raw, size);
            for (auto& c : bytes)
                if ((unsigned char) c >= 0x80)
                    c = '?';
            return juce::String (bytes.data(), bytes.size());
        }
    }

    namespace
    {
        // The C library's fixed-point digits of the float widened to double, always with '.' as
        // the decimal point: printf follows the process locale, which a host may have set to one
        // that writes ',' (the field separator of this text).
        juce::String fixed (float value, int decimals)
        {
            // A float has at most 39 digits before the point; with a sign, the point and the four
            // decimals that callers ask for at most, that makes 45 characters.
            char buffer[64];
            const auto [end, error] = std::to_chars (buffer, buffer + sizeof (buffer), (double) value,
                                                     std::chars_format::fixed, decimals);
            if (error != std::errc())
                return "0";
            return juce::String (buffer, (size_t) (end - buffer));
        }

        // A step where only the note, velocity or the like was changed is left out, and reads back
        // as a default step.
        bool isWritten (const Step& s) noexcept
        {
            return s.trig || s.lockTrig || s.lockCount != 0 || s.cableLockCount != 0;
        }

        juce::String stepToken (int line, int index, const Step& s)
        {
            juce::String t;
            // trig wins when both flags are set, and lockTrig is then not stored.
            t << line << "." << index << ":" << (s.trig ? "T" : (s.lockTrig ? "L" : "-"));
            t << "," << s.note << "," << fixed (s.velocity, 3) << "," << fixed (s.length, 3) << ","
              << fixed (s.micro, 3) << "," << s.retrigCount << "," << s.retrigRate << ","
              << fixed (s.retrigSlope, 2) << "," << s.condition << "," << fixed (s.probability, 3) << ","
              << (s.slide ? "1" : "0");
            for (int i = 0; i < juce::jlimit (0, kMaxLocks, s.lockCount); ++i)
                t << ",p" << s.locks[(size_t) i].param << "=" << fixed (s.locks[(size_t) i].value, 4);
            for (int i = 0; i < juce::jlimit (0, kMaxCableLocks, s.cableLockCount); ++i)
                t << ",c" << s.cableLocks[(size_t) i].cord << "="
                  << fixed (s.cableLocks[(size_t) i].amount, 3);
            return t;
        }

        juce::StringArray split (const juce::String& t, const char* breakCharacter)
        {
            juce::StringArray pieces;
            // Two neighbouring separators give an empty piece, which keeps the later fields at
            // their positions.
            pieces.addTokens (t, breakCharacter, "");
            return pieces;
        }

        // Without a match this returns the whole text, while after returns an empty one; text
        // without a bar is therefore all head and no steps.
        juce::String before (const juce::String& t, const char* s)
        {
            return t.upToFirstOccurrenceOf (s, false, false);
        }
        juce::String after (const juce::String& t, const char* s)
        {
            return t.fromFirstOccurrenceOf (s, false, false);
        }

        float clampedNumber (const juce::String& t, float lo, float hi, float fallback) noexcept
        {
            return juce::jlimit (lo, hi, text::readFloat (t, fallback));
        }

        int clampedInt (const juce::String& t, int lo, int hi) noexcept
        {
            return juce::jlimit (lo, hi, text::readInt (t));
        }

        void readLockItem (Step& step, const juce::String& field)
        {
            const auto key = before (field, "=");
            const auto valueText = after (field, "=");
            const int n = text::readInt (key.substring (1));

            if (key.startsWith ("p") && n >= 0 && n < kParamsPerLine)
            {
                // The row supplies the range, so p17=99999, a lock on CUTOFF, is held at 16000.
                const auto& spec = getLineSpec (n);
                const float value = clampedNumber (valueText, spec.min, spec.max, spec.defaultValue);
                // A repeated control overwrites its earlier slot, so the last value counts. Once
                // all twelve slots are taken, further controls are dropped.
                for (int i = 0; i < step.lockCount; ++i)
                    if (step.locks[(size_t) i].param == n)
                    {
                        step.locks[(size_t) i].value = value;
                        return;
                    }
                if (step.lockCount < kMaxLocks)
                    step.locks[(size_t) step.lockCount++] = { n, value };
            }
            else if (key.startsWith ("c") && n >= 0 && n < kMaxCords)
            {
                // The cord index was checked against the capacity of 32 only, as the text does not
                // tell how many cords exist.
                const float amount = clampedNumber (valueText, -1.0f, 1.0f, 0.0f);
                for (int i = 0; i < step.cableLockCount; ++i)
                    if (step.cableLocks[(size_t) i].cord == n)
                    {
                        step.cableLocks[(size_t) i].amount = amount;
                        return;
                    }
                if (step.cableLockCount < kMaxCableLocks)
                    step.cableLocks[(size_t) step.cableLockCount++] = { n, amount };
            }
        }

        void readStepPiece (Pattern& p, const juce::String& piece)
        {
            const int line = text::readInt (before (piece, "."));
            // The first point and the first colon end the two numbers, so points in later fields
            // do no harm.
            const int index = text::readInt (before (after (piece, "."), ":"));
            if (line < 0 || line >= kNumPatternLines || index < 0 || index >= kStepsPerLine)
                return;

            const auto fields = split (after (piece, ":"), ",");
            if (fields.size() < 11)
                return;

            const Step defaults;
            Step& s = p.lines[(size_t) line].steps[(size_t) index];
            s.trig = fields[0] == "T";
            s.lockTrig = fields[0] == "L";
            s.note = clampedInt (fields[1], 0, 127);
            s.velocity = clampedNumber (fields[2], 0.0f, 1.0f, defaults.velocity);
            s.length = clampedNumber (fields[3], 0.0625f, 64.0f, defaults.length);
            s.micro = clampedNumber (fields[4], -0.5f, 0.5f, defaults.micro);
            s.retrigCount = clampedInt (fields[5], 0, 16);
            s.retrigRate = clampedInt (fields[6], 0, 5);
            s.retrigSlope = clampedNumber (fields[7], -1.0f, 1.0f, defaults.retrigSlope);
            s.condition = clampedInt (fields[8], 0, kNumConditions - 1);
            s.probability = clampedNumber (fields[9], 0.0f, 1.0f, defaults.probability);
            s.slide = text::readInt (fields[10]) != 0;

            for (int i = 11; i < fields.size(); ++i)
                readLockItem (s, fields[i]);
        }
    }

    juce::String patternToText (const Pattern& p)
    {
        juce::StringArray head;
        for (const auto& line : p.lines)
            head.add (juce::String (line.length) + "x" + juce::String (line.speed));

        juce::StringArray tail;
        // Each token carries its own position, so reading does not depend on this order.
        for (int l = 0; l < kNumPatternLines; ++l)
            for (int i = 0; i < kStepsPerLine; ++i)
                if (const auto& s = p.lines[(size_t) l].steps[(size_t) i]; isWritten (s))
                    tail.add (stepToken (l, i, s));

        return head.joinIntoString (" ") + "|" + tail.joinIntoString (" ");
    }

    Pattern patternFromText (const juce::String& stored)
    {
        Pattern p;
        const auto t = text::asciiOnly (stored);

        const auto head = split (before (t, "|"), " ");
        // Lines without a head entry keep the default length 16 and speed 4; entries past the
        // eighth are ignored.
        for (int i = 0; i < head.size() && i < kNumPatternLines; ++i)
        {
            auto& line = p.lines[(size_t) i];
            line.length = clampedInt (before (head[i], "x"), 1, kStepsPerLine);
            line.speed = clampedInt (after (head[i], "x"), 0, 6);
        }

        for (const auto& piece : split (after (t, "|"), " "))
            readStepPiece (p, piece);

        return p;
    }
}
