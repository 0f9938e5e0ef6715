#pragma once

#include "model/PlainFile.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vorn
{
    // Reads a text file a user may have edited or replaced, refusing one larger than maxBytes
    // without reading more than maxBytes + 1 of it, and anything that is not a plain file (a pipe
    // would block the reader). The text holds well-formed UTF-8 whatever the bytes were (see
    // tembra::text::fromBytes). False when the file is missing, unreadable or too large; text is
    // then left alone.
    bool readUserText (const juce::File& file, juce::int64 maxBytes, juce::String& text);

    // Every file matching the wildcard pattern in folder and all its sub-folders. Symbolic links
    // are followed, but each folder on disk is entered once, however many links lead to it, so
    // links that loop back, or two folders that link to each other, end the walk.
    std::vector<juce::File> findUserFiles (const juce::File& folder, const juce::String& pattern);
}
