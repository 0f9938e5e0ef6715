/*
 * Checks the conversion of raw bytes to a juce::String and the matching test for well-formed
 * UTF-8. A table fixes the exact output for chosen valid, broken and UTF-16 inputs, then seeded
 * random loops check the general rules: output is well formed, converting it again changes
 * nothing, and good input comes back unchanged. The last tests cover the well-formedness test by
 * itself, the null and MemoryBlock forms, and reads near the end of a buffer. Results are mostly
 * compared as UTF-8 bytes, so a wrong replacement character or a lost byte shows up directly.
 */
#include "model/TextBytes.h"

#include "support/HostileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

namespace
{
    using vorn::tembra::text::fromBytes;
    using vorn::tembra::text::isWellFormedUtf8;
    using vorn::test::bytesOf;
    using vorn::test::holdsWellFormedUtf8;

    // U+FFFD in UTF-8.
    const std::string R = "\xef\xbf\xbd";

    // One row of the conversion table. Both byte fields are std::string because they carry their
    // own length and can hold zero bytes and broken sequences.
    struct BytesCase
    {
        const char* name;
        // Input exactly as it would arrive. A leading EF BB BF is dropped and the rest read as
        // UTF-8, while FF FE or FE FF selects little-endian or big-endian UTF-16. Without a mark
        // the bytes are taken as UTF-8.
        std::string bytes;
        std::string text; // the UTF-8 bytes of the string that should come out

        // GoogleTest finds this friend through the argument's type and uses it to print a
        // parameter. Printing the name keeps broken bytes and zeros out of the test output.
        friend void PrintTo (const BytesCase& c, std::ostream* os) { *os << c.name; }
    };

    // The size is passed because building a std::string from a bare literal stops at the first
    // zero byte, which would cut the UTF-16 rows and the zero-byte rows short. It must equal the
    // number of bytes meant, without the literal's own terminator: "a\0b\0" is given as 4.
    std::string raw (const char* bytes, size_t size)
    {
        return std::string (bytes, size);
    }

    class TextFromBytes : public ::testing::TestWithParam<BytesCase>
    {
    };

    // Compares the exact bytes first, which pins how many replacement characters appear and where,
    // then checks separately that the resulting string is well formed. The second check also
    // guards against a row whose expected text is itself broken.
    TEST_P (TextFromBytes, KeepsWellFormedTextAndReplacesEachBrokenPiece)
    {
        const auto& c = GetParam();
        const auto s = fromBytes (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (bytesOf (s), c.text);
        EXPECT_TRUE (holdsWellFormedUtf8 (s));
    }

    // A broken piece is the longest start of a sequence that could still have become valid, and it
    // gives one U+FFFD. E2 82 at the end is such a start, so it gives one. In E0 80 AF the 80 may
    // not follow E0, so all three bytes are replaced singly. The byte that breaks a sequence is
    // read afresh: E2 C3 89 gives U+FFFD and then the intact C3 89. In UTF-16 the pair D83C DFB5
    // joins to U+1F3B5, while a lone surrogate, a zero unit or an odd last byte gives one U+FFFD.
    // Some literals are split because a hex escape would swallow a following letter a or b.
    INSTANTIATE_TEST_SUITE_P (Table, TextFromBytes, ::testing::Values (BytesCase { "nothing", "", "" }, BytesCase { "ASCII", "<MIDI_MAP a=\"1\"/>\r\n", "<MIDI_MAP a=\"1\"/>\r\n" }, BytesCase { "two-byte", "VAIV\xc3\x89N", "VAIV\xc3\x89N" }, BytesCase { "three-byte", "\xe2\x82\xac 5", "\xe2\x82\xac 5" }, BytesCase { "four-byte", "\xf0\x9f\x8e\xb5", "\xf0\x9f\x8e\xb5" }, BytesCase { "edges of the ranges", "\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", "\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf" }, BytesCase { "lead byte at the end", "a\xf0", "a" + R }, BytesCase { "lead byte before a quote", "x=\"\xf0\"/>", "x=\"" + R + "\"/>" }, BytesCase { "stray continuation bytes", "\x80"
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                "a\xbf\xbf",
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                    R + "a" + R + R },
                                                                       BytesCase { "overlong zero", "\xc0\x80", R + R }, BytesCase { "overlong two-byte", "\xc1\xbf", R + R }, BytesCase { "overlong three-byte", "\xe0\x80\xaf", R + R + R }, BytesCase { "overlong four-byte", "\xf0\x80\x80\xaf", R + R + R + R }, BytesCase { "surrogates", "\xed\xa0\x80\xed\xbf\xbf", R + R + R + R + R + R }, BytesCase { "above U+10FFFF", "\xf4\x90\x80\x80", R + R + R + R }, BytesCase { "lead bytes past F4", "\xf5\x80\xfe\xff", R + R + R + R }, BytesCase { "old five-byte form", "\xf8\x88\x80\x80\x80", R + R + R + R + R }, BytesCase { "three-byte cut short by the end", "\xe2\x82", R }, BytesCase { "three-byte cut short by a letter", "\xe2\x82x", R + "x" }, BytesCase { "four-byte cut short twice", "\xf0\x9f\x8e\xf0\x9f", R + R }, BytesCase { "cut short by a good character", "\xe2\xc3\x89", R + "\xc3\x89" }, BytesCase { "zero bytes", raw ("a\0b\0", 4), "a" + R + "b" + R }, BytesCase { "mixed", "VAIV\xc3\x89N \xf0 ok \xc3", "VAIV\xc3\x89N " + R + " ok " + R }, BytesCase { "UTF-8 byte order mark skipped", "\xef\xbb\xbf<a/>", "<a/>" }, BytesCase { "only a byte order mark", "\xef\xbb\xbf", "" }, BytesCase { "byte order mark later is a character", "a\xef\xbb\xbf", "a\xef\xbb\xbf" }, BytesCase { "UTF-16 little-endian", raw ("\xff\xfe<\0\xc9\0>\0", 8), "<\xc3\x89>" }, BytesCase { "UTF-16 big-endian", raw ("\xfe\xff\0<\0\xc9\0>", 8), "<\xc3\x89>" }, BytesCase { "UTF-16 surrogate pair", raw ("\xff\xfe\x3c\xd8\xb5\xdf", 6), "\xf0\x9f\x8e\xb5" }, BytesCase { "UTF-16 lone high surrogate", raw ("\xff\xfe\x3c\xd8"
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                              "a\0",
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                              6),
                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                                           R + "a" },
                                                                       BytesCase { "UTF-16 lone low surrogate", raw ("\xff\xfe\xb5\xdf", 4), R }, BytesCase { "UTF-16 high surrogate at the end", raw ("\xfe\xff\0a\xd8\x3c", 6), "a" + R }, BytesCase { "UTF-16 odd last byte", raw ("\xff\xfe"
                                                                                                                                                                                                                                                                                      "a\0b",
                                                                                                                                                                                                                                                                                      5),
                                                                                                                                                                                                                                                         "a" + R },
                                                                       BytesCase { "UTF-16 zero", raw ("\xff\xfe\0\0"
                                                                                                       "a\0",
                                                                                                       6),
                                                                                   R + "a" }));

    TEST (TextBytes, AnyBytesGiveWellFormedTextAndWellFormedTextIsKeptByteForByte)
    {
        // The fixed seed makes the sequence repeatable, so the round number printed on failure
        // leads back to the same input.
        juce::Random random (2024);
        for (int round = 0; round < 4000; ++round)
        {
            // Even rounds use plain random bytes, which are seldom valid for long. Odd rounds
            // start from a valid element with a two-byte and a three-byte character, so changes
            // can fall inside a sequence while much of the text stays good.
            const auto bytes = round % 2 == 0 ? vorn::test::randomBytes (random, 64)
                                              : vorn::test::mangled ("<A n=\"VAIV\xc3\x89N \xe2\x82\xac\"/>", random);
            const auto s = fromBytes (bytes.data(), bytes.size());
            // A failed assertion ends the whole test here, since the checks below rely on
            // well-formed output. The later expectations let the loop go on.
            ASSERT_TRUE (holdsWellFormedUtf8 (s)) << round;

            // What came out is kept as it is when read again, and well-formed input is never
            // touched (a leading byte order mark aside).
            const auto once = bytesOf (s);
            // Ties the two functions together: what the converter produces must satisfy the byte
            // check, which also means that zero bytes in the input have not come through as zeros.
            EXPECT_TRUE (isWellFormedUtf8 (once.data(), once.size()));
            EXPECT_EQ (bytesOf (fromBytes (once.data(), once.size())), once) << round;
            // A mark is consumed rather than kept, so such input can't be expected back byte for
            // byte. The three-byte comparison is also fine on two bytes, because compare clamps
            // its length to the string and the shorter piece simply differs.
            const bool startsWithMark = bytes.size() >= 2 && (bytes.compare (0, 2, "\xff\xfe") == 0 || bytes.compare (0, 2, "\xfe\xff") == 0 || bytes.compare (0, 3, "\xef\xbb\xbf") == 0);
            // Both parts are needed. Broken input is changed by replacement, and well-formed input
            // that opens with EF BB BF comes out three bytes shorter.
            if (isWellFormedUtf8 (bytes.data(), bytes.size()) && ! startsWithMark)
            {
                EXPECT_EQ (once, bytes) << round;
            }
        }
    }

    TEST (TextBytes, RandomCharactersSurviveTheirUtf8BytesUnchanged)
    {
        juce::Random random (11);
        for (int round = 0; round < 500; ++round)
        {
            juce::String s;
            // Gives lengths from 0 to 39, so the empty string is among the possible inputs.
            for (int i = random.nextInt (40); i > 0; --i)
            {
                // nextInt excludes its bound, so this gives 1 to 0x10FFFE. Zero has to stay out
                // because it would end the string and isn't accepted as well-formed text.
                auto c = (juce::juce_wchar) (1 + random.nextInt (0x10fffe));
                // Surrogates are not characters and have no valid UTF-8 form. U+FFFD takes their
                // place, which also shows that a genuine U+FFFD in the input passes through like
                // other characters.
                if (c >= 0xd800 && c <= 0xdfff)
                    c = 0xfffd;
                s += juce::String::charToString (c);
            }
            const auto bytes = bytesOf (s);
            // A string that happens to start with U+FEFF encodes to the same three bytes as a byte
            // order mark, and the converter would drop them. Such a round can't survive unchanged,
            // so it is skipped.
            if (bytes.compare (0, 3, "\xef\xbb\xbf") == 0)
                continue;
            // Compares strings rather than bytes, so the decoded characters themselves must match
            // the ones the loop appended.
            EXPECT_EQ (fromBytes (bytes.data(), bytes.size()), s);
            EXPECT_TRUE (isWellFormedUtf8 (bytes.data(), bytes.size()));
        }
    }

    TEST (TextBytes, WellFormedMeansNoZeroAndNoBrokenPiece)
    {
        // A zero byte is refused here although UTF-8 itself can encode U+0000 that way, which
        // agrees with the conversion table, where zeros become U+FFFD. The other false rows are a
        // four-byte sequence missing its last byte, an encoded surrogate (ED A0 80 would be
        // U+D800) and the overlong two-byte form of zero. Empty input counts as well formed.
        const std::pair<std::string, bool> cases[] = {
            { "", true },
            { "VAIV\xc3\x89N", true },
            { raw ("a\0", 2), false },
            { "\xf0\x9f\x8e", false },
            { "\xed\xa0\x80", false },
            { "\xc0\x80", false },
        };
        for (const auto& [bytes, wellFormed] : cases)
            EXPECT_EQ (isWellFormedUtf8 (bytes.data(), bytes.size()), wellFormed) << bytes;

        // The block overload must give the same result as pointer and size. C3 89 carries the bits
        // 00011 and 001001, which join to 0xC9.
        const juce::MemoryBlock block ("\xc3\x89", 2);
        EXPECT_EQ (fromBytes (block), juce::String::charToString (0xc9));
        // A null pointer gives an empty string even when the size is not zero, so the pointer has
        // to be checked before the size is relied on.
        EXPECT_EQ (fromBytes (nullptr, 10), juce::String());
    }

    // The bytes sit at the very end of their own allocation, so a read past them (JUCE's own
    // reader reads one byte past a lone UTF-8 byte order mark) is caught by the address
    // sanitizer build.
    TEST (TextBytes, ByteOrderMarksAreHonouredWithoutReadingPastTheBytes)
    {
        // Unlike the table above, the expected value is a juce::String, so this test compares
        // decoded text directly.
        struct Case
        {
            const char* what;
            std::string bytes;
            juce::String text;
        };
        // The rows with nothing after a mark matter most here: once the mark is consumed the read
        // position is already at the end, and the result must be empty without looking further.
        // The single byte E9 begins a three-byte sequence that never continues, so it becomes one
        // U+FFFD.
        const Case cases[] {
            { "plain", "16x4", "16x4" },
            { "lone UTF-8 mark", "\xef\xbb\xbf", "" },
            { "UTF-8 mark and text", "\xef\xbb\xbf"
                                     "ab",
              "ab" },
            { "UTF-8 text", "\xc3\xa9", juce::String::fromUTF8 ("\xc3\xa9") },
            { "a byte that is no UTF-8", "\xe9", juce::String::charToString ((juce::juce_wchar) 0xfffd) },
            { "lone UTF-16 mark", "\xff\xfe", "" },
            { "UTF-16 little-endian", std::string ("\xff\xfe"
                                                   "a\0b\0",
                                                   6),
              "ab" },
            { "empty", "", "" },
        };
        for (const auto& c : cases)
        {
            // A std::string keeps a terminator after its contents, which would hide a read one
            // byte too far, so the bytes are copied to an array of exactly their size. The minimum
            // of 1 affects just the empty row, which still gets a real, non-null pointer with a
            // size of 0 and so takes a different route from the null case tested above.
            const std::unique_ptr<char[]> exact (new char[std::max<size_t> (1, c.bytes.size())]);
            std::memcpy (exact.get(), c.bytes.data(), c.bytes.size());
            EXPECT_EQ (fromBytes (exact.get(), c.bytes.size()), c.text) << c.what;
        }
    }
}
