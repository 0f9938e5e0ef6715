/*
 * Reads a user's XML file within a byte limit, counts element nesting with a flat scan over the
 * tags, and hands the text to JUCE's parser only when that count is within maxDepth. Failure at
 * any step gives a null pointer.
 */
#include "midi/UserXml.h"
#include "midi/UserFiles.h"

namespace vorn
{
    int xmlElementDepth (const juce::String& text)
    {
        int depth = 0;
        int deepest = 0;
        auto p = text.getCharPointer();
        juce::juce_wchar previous = 0;

        for (;;)
        {
            const auto c = p.getAndAdvance();
            if (c == 0)
                break;

            if (c == '<')
            {
                // Peeked, not consumed, so a '/' here becomes previous in the next pass. For a
                // root holding one empty child, depth goes 1, 2, back to 1 at the child's end,
                // then 0, and the result is 2.
                const auto next = *p;
                if (next == '/')
                    depth = juce::jmax (0, depth - 1);
                else if (next != '?' && next != '!')
                    deepest = juce::jmax (deepest, ++depth);
            }
            else if (c == '>' && previous == '/')
            {
                depth = juce::jmax (0, depth - 1); // an empty element closes itself
            }

            previous = c;
        }

        return deepest;
    }

    std::unique_ptr<juce::XmlElement> parseUserXml (const juce::File& file, juce::int64 maxBytes, int maxDepth)
    {
        juce::String text;
        if (! readUserText (file, maxBytes, text))
            return {};

        if (xmlElementDepth (text) > maxDepth)
            return {};

        return juce::parseXML (text);
    }
}
