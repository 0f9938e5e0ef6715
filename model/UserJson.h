#pragma once

#include <juce_core/juce_core.h>

namespace vorn
{
    // Reads a JSON file a user may have edited or replaced: at most maxBytes are read, and a text
    // whose objects and arrays nest deeper than maxDepth is refused before the recursive parser
    // sees it, as is one with numbers JUCE's parser cannot read safely (jsonNumbersFit). Void when
    // the file is missing, too large, too deep, holds such numbers or is not JSON.
    juce::var parseUserJson (const juce::File& file, juce::int64 maxBytes, int maxDepth);

    // False when a number outside the strings of a JSON text has more integer digits (18) or
    // exponent digits (9, after leading zeros) than JUCE's parser reads without overflowing an
    // integer (undefined behaviour); parseUserJson refuses such a text.
    bool jsonNumbersFit (const juce::String& text);

    // The deepest nesting of objects and arrays in a JSON text; brackets inside strings (in
    // double or single quotes, with backslash escapes) do not count.
    int jsonNestingDepth (const juce::String& text);
}
