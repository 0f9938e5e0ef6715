/*
 * Reads a user's JSON file and hands its text to JUCE's parser only after two scans have passed
 * it, one for nesting depth and one for the length of numbers. Both scans skip strings in either
 * kind of quote and leave the grammar to the parser. parseUserJson gives an empty var as soon as a
 * step fails.
 */
#include "model/UserJson.h"
#include "model/UserFiles.h"

namespace vorn
{
    int jsonNestingDepth (const juce::String& text)
    {
        int depth = 0;
        int deepest = 0;
        juce::juce_wchar quote = 0; // the quote of the string being skipped, 0 outside strings
        auto p = text.getCharPointer();

        for (;;)
        {
            const auto c = p.getAndAdvance();
            if (c == 0)
                break;

            if (quote != 0)
            {
                if (c == '\\')
                {
                    // Taking the escaped character here keeps \" from ending the string. A zero
                    // must end the loop at once, since p is already past the end of the text.
                    if (p.getAndAdvance() == 0)
                        break;
                }
                else if (c == quote)
                {
                    quote = 0;
                }
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '{' || c == '[')
            {
                deepest = juce::jmax (deepest, ++depth);
            }
            else if (c == '}' || c == ']')
            {
                // Stopping at 0 keeps stray closing brackets from hiding later nesting: "]][["
                // gives 2, where a negative count would end at 0.
                depth = juce::jmax (0, depth - 1);
            }
        }

        return deepest;
    }

    bool jsonNumbersFit (const juce::String& text)
    {
        constexpr int maxIntegerDigits = 18; // JUCE gathers them in a 64-bit integer
        constexpr int maxExponentDigits = 9; // and an exponent in a 32-bit one
        juce::juce_wchar quote = 0;
        juce::juce_wchar previous = 0;
        auto p = text.getCharPointer();
        const auto isDigit = [] (juce::juce_wchar c)
        { return c >= '0' && c <= '9'; };

        for (auto c = *p; c != 0; c = *p)
        {
            if (quote != 0)
            {
                ++p;
                if (c == '\\')
                {
                    if (*p == 0)
                        break;
                    ++p;
                }
                else if (c == quote)
                {
                    quote = 0;
                }
                previous = c;
                continue;
            }
            if (c == '"' || c == '\'')
            {
                quote = c;
                previous = *p++;
                continue;
            }
            if (! isDigit (c) || isDigit (previous))
            {
                previous = *p++;
                continue;
            }

            int digits = 0;
            for (; isDigit (*p); ++p)
                ++digits;
            // Eighteen digits stay below the 64-bit limit of about 9.2e18 whatever they are.
            // Digits after the point are skipped without a limit.
            if (digits > maxIntegerDigits)
                return false;
            if (*p == '.')
                for (++p; isDigit (*p); ++p) {}
            if (*p == 'e' || *p == 'E')
            {
                ++p;
                if (*p == '-' || *p == '+')
                    ++p;
                // Leading zeros add nothing to the exponent's value, so 1e+007 counts as one
                // exponent digit.
                while (*p == '0')
                    ++p;
                int exponentDigits = 0;
                for (; isDigit (*p); ++p)
                    ++exponentDigits;
                if (exponentDigits > maxExponentDigits)
                    return false;
            }
            previous = '0';
        }
        return true;
    }

    juce::var parseUserJson (const juce::File& file, juce::int64 maxBytes, int maxDepth)
    {
        juce::String text;
        // The order matters: text is filled only when the read succeeds, and both scans must pass
        // before the parser runs.
        if (! readUserText (file, maxBytes, text) || jsonNestingDepth (text) > maxDepth || ! jsonNumbersFit (text))
            return {};

        juce::var result;
        if (juce::JSON::parse (text, result).failed())
            return {};
        return result;
    }
}
