/*
 * Checks that a text keeps to a strict subset of XML and measures how deep its elements nest,
 * before JUCE's parser gets it. plainXmlDepth skips what may stand before the root and hands the
 * root to readElement, which builds on the small readers for names, quoted values and references.
 * They share one character pointer, passed by reference and moved forward as text is accepted;
 * after a false its position is of no use. parsePlainXml compares the measured depth with its
 * limit and only then parses the same text.
 */
#include "model/PlainXml.h"

#include <cstring>
#include <limits>

namespace vorn
{
    namespace
    {
        using Chars = juce::String::CharPointerType;

        bool isSpace (juce::juce_wchar c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

        bool isNameChar (juce::juce_wchar c) noexcept
        {
            // Names are ASCII only, and a digit, '-' or '.' may also come first, since readName
            // treats the first character like the others.
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                   || c == '-' || c == ':' || c == '.';
        }

        bool startsWith (Chars p, const char* text) noexcept
        {
            // The text's ending zero differs from every character of the pattern, so the
            // comparison stops there and does not run past a short text.
            for (; *text != 0; ++text, ++p)
                if (*p != (juce::juce_wchar) (unsigned char) *text)
                    return false;
            return true;
        }

        void skipSpace (Chars& p) noexcept
        {
            while (isSpace (*p))
                ++p;
        }

        bool readName (Chars& p) noexcept
        {
            if (! isNameChar (*p))
                return false;
            while (isNameChar (*p))
                ++p;
            return true;
        }

        // One character reference after its "&": a named one or &#digits; / &#xhex;.
        bool readReference (Chars& p) noexcept
        {
            for (const auto* named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            {
                if (startsWith (p, named))
                {
                    p += (int) std::strlen (named);
                    return true;
                }
            }

            if (*p != '#')
                return false;
            ++p;

            const bool hex = *p == 'x';
            if (hex)
                ++p;

            // The character named must be one a string can hold: JUCE stores whatever number it
            // reads, and a zero, a surrogate or a number past U+10FFFF would make broken UTF-8.
            int digits = 0;
            juce::uint32 code = 0;
            for (; *p != ';'; ++p, ++digits)
            {
                const int value = hex ? juce::CharacterFunctions::getHexDigitValue (*p) : (*p >= '0' && *p <= '9' ? (int) (*p - '0') : -1);
                // A character that is no digit, the ending zero included, gives a negative value
                // and ends the scan. Eight digits at most keep code within 32 bits: the largest
                // hex value is ffffffff. For "&#x41;" code goes 4, then 4 * 16 + 1 = 65.
                if (value < 0 || digits >= 8)
                    return false;
                code = code * (hex ? 16u : 10u) + (juce::uint32) value;
            }
            ++p;
            return digits > 0 && code != 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);
        }

        bool readQuoted (Chars& p) noexcept
        {
            const auto quote = *p;
            if (quote != '"' && quote != '\'')
                return false;

            for (++p;;)
            {
                const auto c = p.getAndAdvance();
                if (c == quote)
                    return true;
                // At the end of the text getAndAdvance has already stepped past the ending zero,
                // so this has to return before anything reads p again.
                if (c == 0 || c == '<')
                    return false;
                if (c == '&' && ! readReference (p))
                    return false;
            }
        }

        // The element at p and everything inside it, without recursion: depth counts the open
        // elements, deepest the deepest level an element (empty ones too) reached. False for
        // anything outside the plain form or deeper than maxDepth.
        bool readElement (Chars& p, int maxDepth, int& deepest) noexcept
        {
            int depth = 0;

            for (;;)
            {
                // At the "<" of an element's start tag.
                ++p;
                // Comments, CDATA sections and a DOCTYPE are refused here, because the '!' after
                // their "<" is not a name character.
                if (! readName (p))
                    return false;

                bool empty = false;
                for (;;)
                {
                    const bool spaced = isSpace (*p);
                    skipSpace (p);
                    if (*p == '/' && p[1] == '>')
                    {
                        p += 2;
                        empty = true;
                        break;
                    }
                    if (*p == '>')
                    {
                        ++p;
                        break;
                    }
                    // Each attribute needs white space before it, so a="1"b="2" fails at b, where
                    // spaced is false.
                    if (! spaced || ! readName (p))
                        return false;
                    skipSpace (p);
                    if (*p != '=')
                        return false;
                    ++p;
                    skipSpace (p);
                    if (! readQuoted (p))
                        return false;
                }

                // An empty element counts for the depth reached but stays closed. In <a><b/></a>,
                // a sets depth to 1, b raises deepest to 2 while depth stays 1, and </a> brings
                // depth back to 0.
                const int level = depth + 1;
                if (level > maxDepth)
                    return false;
                deepest = juce::jmax (deepest, level);
                if (! empty)
                    depth = level;

                // Content up to the next start tag, or closing tags that end open elements.
                for (;;)
                {
                    // Reached at once for an empty root, otherwise after the closing tag that ends
                    // the root.
                    if (depth == 0)
                        return true;

                    const auto c = *p;
                    if (c == 0)
                        return false;

                    if (c == '&')
                    {
                        ++p;
                        if (! readReference (p))
                            return false;
                        continue;
                    }

                    if (c != '<')
                    {
                        ++p;
                        continue;
                    }

                    if (p[1] != '/')
                        break; // a child element

                    p += 2;
                    if (! readName (p))
                        return false;
                    skipSpace (p);
                    if (*p != '>')
                        return false;
                    ++p;
                    --depth;
                }
            }
        }
    }

    int plainXmlDepth (const juce::String& text)
    {
        auto p = text.getCharPointer();
        skipSpace (p);

        // The XML declaration and any processing instruction before the root.
        while (startsWith (p, "<?"))
        {
            while (*p != 0 && ! (*p == '?' && p[1] == '>'))
                ++p;
            // Without this check an unclosed "<?" would let the step of two below go past the end
            // of the text.
            if (*p == 0)
                return -1;
            p += 2;
            skipSpace (p);
        }

        // An empty text, or one of white space only, ends here too.
        if (*p != '<')
            return -1;

        int deepest = 0;
        // No limit applies during this scan; parsePlainXml compares the result with its own.
        if (! readElement (p, std::numeric_limits<int>::max(), deepest))
            return -1;
        return deepest;
    }

    std::unique_ptr<juce::XmlElement> parsePlainXml (const juce::String& text, int maxDepth)
    {
        const int depth = plainXmlDepth (text);
        // The root counts as level 1, so a maxDepth of 0 refuses every text.
        if (depth < 0 || depth > maxDepth)
            return {};
        return juce::parseXML (text);
    }
}
