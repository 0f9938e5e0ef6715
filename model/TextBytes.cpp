/*
 * Turns bytes of unknown quality into strings that hold only well-formed UTF-8. fromBytes looks
 * for a byte order mark and passes the bytes after it to the UTF-8 or the UTF-16 reader. pieceAt
 * alone decides what is well formed: isWellFormedUtf8 walks the bytes with it, and fromUtf8 keeps
 * a text that passes this walk and otherwise repairs it piece by piece. Rebuilt text is gathered
 * in a std::string and becomes a JUCE string in stringOf.
 */
#include "model/TextBytes.h"

#include <string>

namespace vorn::tembra::text
{
    namespace
    {
        using Byte = unsigned char;

        // The well-formed piece at p (at most n bytes there): its length and true, or the length
        // of the longest start of a well-formed sequence there (at least 1) and false.
        struct Piece
        {
            size_t length;
            bool wellFormed;
        };

        // Needs n to be at least 1, as the lead byte is read before n is looked at; the callers'
        // loops run only while bytes are left.
        Piece pieceAt (const Byte* p, size_t n) noexcept
        {
            const Byte lead = p[0];
            if (lead >= 0x01 && lead <= 0x7f)
                return { 1, true };

            // The number of continuation bytes and the range of the first of them: the narrower
            // ranges rule out overlong forms, surrogates and values above U+10FFFF.
            size_t extra = 0;
            Byte lo = 0x80, hi = 0xbf;
            if (lead >= 0xc2 && lead <= 0xdf)
                extra = 1;
            else if (lead >= 0xe0 && lead <= 0xef)
            {
                extra = 2;
                if (lead == 0xe0)
                    lo = 0xa0;
                else if (lead == 0xed)
                    hi = 0x9f;
            }
            else if (lead >= 0xf0 && lead <= 0xf4)
            {
                extra = 3;
                if (lead == 0xf0)
                    lo = 0x90;
                else if (lead == 0xf4)
                    hi = 0x8f;
            }
            else
                return { 1, false }; // zero, a stray continuation byte, C0, C1, F5..FF

            for (size_t i = 1; i <= extra; ++i)
            {
                // For E2 82 41 the lead asks for two more bytes, 82 fits and 41 does not, so the
                // result is length 2 and false, and the caller goes on at 41.
                if (i >= n || p[i] < lo || p[i] > hi)
                    return { i, false };
                // Only the first continuation byte has a narrowed range; the later ones take the
                // full 80 to BF.
                lo = 0x80;
                hi = 0xbf;
            }
            return { extra + 1, true };
        }

        // Expects a character up to U+10FFFF that is no surrogate, which both callers see to.
        // U+FFFD takes the three-byte branch and gives EF BF BD.
        void appendUtf8 (std::string& out, juce::juce_wchar c)
        {
            const auto u = (juce::uint32) c;
            if (u < 0x80)
                out += (char) u;
            else if (u < 0x800)
            {
                out += (char) (0xc0 | (u >> 6));
                out += (char) (0x80 | (u & 0x3f));
            }
            else if (u < 0x10000)
            {
                out += (char) (0xe0 | (u >> 12));
                out += (char) (0x80 | ((u >> 6) & 0x3f));
                out += (char) (0x80 | (u & 0x3f));
            }
            else
            {
                out += (char) (0xf0 | (u >> 18));
                out += (char) (0x80 | ((u >> 12) & 0x3f));
                out += (char) (0x80 | ((u >> 6) & 0x3f));
                out += (char) (0x80 | (u & 0x3f));
            }
        }

        // JUCE's string from a range reads the first byte even of an empty range, so no bytes
        // never reach it.
        juce::String stringOf (const char* start, size_t numBytes)
        {
            if (numBytes == 0)
                return {};
            return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + numBytes));
        }

        juce::String fromUtf8 (const Byte* p, size_t n)
        {
            if (isWellFormedUtf8 (p, n))
                return stringOf (reinterpret_cast<const char*> (p), n);

            std::string out;
            // Only a first guess: a replacement takes three bytes and may stand for a single one,
            // so the string can still grow beyond this.
            out.reserve (n + 16);
            for (size_t i = 0; i < n;)
            {
                const auto piece = pieceAt (p + i, n - i);
                if (piece.wellFormed)
                    out.append (reinterpret_cast<const char*> (p + i), piece.length);
                else
                    appendUtf8 (out, kReplacementChar);
                // The length is at least 1 for ill-formed pieces too, so the loop moves on each
                // time.
                i += piece.length;
            }
            return stringOf (out.data(), out.size());
        }

        juce::String fromUtf16 (const Byte* p, size_t n, bool bigEndian)
        {
            const auto unitAt = [p, bigEndian] (size_t i) -> juce::uint32
            {
                return bigEndian ? (juce::uint32) ((p[i] << 8) | p[i + 1]) : (juce::uint32) ((p[i + 1] << 8) | p[i]);
            };

            std::string out;
            out.reserve (n + 16);
            size_t i = 0;
            for (; i + 1 < n; i += 2)
            {
                const auto unit = unitAt (i);
                juce::uint32 c = unit;
                // A pair needs four bytes, so i + 3 must still lie inside the data before the
                // second unit is read.
                if (unit >= 0xd800 && unit <= 0xdbff && i + 3 < n)
                {
                    const auto low = unitAt (i + 2);
                    if (low >= 0xdc00 && low <= 0xdfff)
                    {
                        // For D83D DE00 this is 10000 + (3D << 10) + 200 = 1F600, all in hex.
                        c = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                        // Steps over the second unit of the pair; the loop's own step covers the
                        // first.
                        i += 2;
                    }
                }
                // A surrogate still in c found no partner. Only that unit is replaced, and the one
                // after it is read on its own.
                const bool bad = c == 0 || (c >= 0xd800 && c <= 0xdfff);
                appendUtf8 (out, bad ? kReplacementChar : (juce::juce_wchar) c);
            }
            if (i < n)
                appendUtf8 (out, kReplacementChar);
            return stringOf (out.data(), out.size());
        }
    }

    bool isWellFormedUtf8 (const void* data, size_t numBytes) noexcept
    {
        const auto* p = static_cast<const Byte*> (data);
        for (size_t i = 0; i < numBytes;)
        {
            const auto piece = pieceAt (p + i, numBytes - i);
            if (! piece.wellFormed)
                return false;
            i += piece.length;
        }
        return true;
    }

    juce::String fromBytes (const void* data, size_t numBytes)
    {
        if (data == nullptr || numBytes == 0)
            return {};

        const auto* p = static_cast<const Byte*> (data);
        // FF and FE never occur in well-formed UTF-8, so testing for these two marks first cannot
        // misread such a text.
        if (numBytes >= 2 && p[0] == 0xff && p[1] == 0xfe)
            return fromUtf16 (p + 2, numBytes - 2, false);
        if (numBytes >= 2 && p[0] == 0xfe && p[1] == 0xff)
            return fromUtf16 (p + 2, numBytes - 2, true);
        // The mark is itself a well-formed character, U+FEFF, and would stay at the start of the
        // string if it were not skipped here.
        if (numBytes >= 3 && p[0] == 0xef && p[1] == 0xbb && p[2] == 0xbf)
            return fromUtf8 (p + 3, numBytes - 3);
        return fromUtf8 (p, numBytes);
    }

    juce::String fromBytes (const juce::MemoryBlock& bytes)
    {
        return fromBytes (bytes.getData(), bytes.getSize());
    }
}
