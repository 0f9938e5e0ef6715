#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vorn
{
    // The nesting depth of the root element of text in the plain form JUCE's XML writer makes:
    // elements with quoted attributes, the five named and numeric character references, an
    // optional XML declaration, no comments, no CDATA, no document type. -1 when the text is not
    // in that form. Checked without recursion, so that a damaged or crafted text can never send
    // the recursive parser deep (markup hidden in quotes or text counts as what it is) or make it
    // expand entities.
    int plainXmlDepth (const juce::String& text);

    // The text parsed when it is in the plain form and nests at most maxDepth elements deep;
    // null otherwise.
    std::unique_ptr<juce::XmlElement> parsePlainXml (const juce::String& text, int maxDepth);

    // Reads an XML file a user may have edited or replaced: a plain file of at most maxBytes,
    // parsed from memory (so no external DTD or entity is ever resolved) through parsePlainXml.
    // Null when the file is missing, too large, not in the plain form or too deep.
    std::unique_ptr<juce::XmlElement> parseUserXml (const juce::File& file, juce::int64 maxBytes, int maxDepth);
}
