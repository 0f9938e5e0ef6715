#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vorn
{
    // Reads an XML file a user may have edited or replaced: at most maxBytes are read, the text is
    // parsed from memory (so no external DTD or entity is ever resolved), and a document nested
    // deeper than maxDepth elements is refused before the recursive parser sees it. Null when the
    // file is missing, too large, too deep or not XML.
    std::unique_ptr<juce::XmlElement> parseUserXml (const juce::File& file, juce::int64 maxBytes, int maxDepth);

    // The deepest element nesting of an XML text, counted from its tags alone (comments and
    // declarations ignored); an upper bound is all the caller needs.
    int xmlElementDepth (const juce::String& text);
}
