/*
 * Parses a user's JSON file in three steps, each a condition for the next: a size-limited read, a
 * flat scan that counts bracket nesting, then JUCE's parser. Failure at any step gives a void var.
 */
#include "midi/UserJson.h"
#include "midi/UserFiles.h"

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
                    // The escaped character is consumed here, so an escaped quote does not end the
                    // string. If it was the terminator, reading on would leave the buffer.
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
                // Held at 0 so that stray closers cannot hide later openers: "]][[" gives 2, not
                // 0.
                depth = juce::jmax (0, depth - 1);
            }
        }

        return deepest;
    }

    juce::var parseUserJson (const juce::File& file, juce::int64 maxBytes, int maxDepth)
    {
        juce::String text;
        if (! readUserText (file, maxBytes, text) || jsonNestingDepth (text) > maxDepth)
            return {};

        juce::var result;
        if (juce::JSON::parse (text, result).failed())
            return {};
        return result;
    }
}
