#pragma once

#include <juce_core/juce_core.h>

namespace vorn
{
    // Reads a JSON file a user may have edited or replaced: at most maxBytes are read, and a text
    // whose objects and arrays nest deeper than maxDepth is refused before the recursive parser
    // sees it. Void when the file is missing, too large, too deep or not JSON.
    juce::var parseUserJson (const juce::File& file, juce::int64 maxBytes, int maxDepth);

    // The deepest nesting of objects and arrays in a JSON text; brackets inside strings (in
    // double or single quotes, with backslash escapes) do not count.
    int jsonNestingDepth (const juce::String& text);
}
