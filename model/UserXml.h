#pragma once

#include "model/PlainXml.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vorn
{
    // Reads an XML file a user may have edited or replaced: a plain file of at most maxBytes,
    // parsed from memory (so no external DTD or entity is ever resolved) through parsePlainXml.
    // Null when the file is missing, too large, not in the plain form or too deep.
    std::unique_ptr<juce::XmlElement> parseUserXml (const juce::File& file, juce::int64 maxBytes, int maxDepth);
}
