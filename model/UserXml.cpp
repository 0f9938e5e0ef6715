/*
 * Parses a user's XML from text read under a byte limit; a failed read gives null.
 */
#include "model/UserXml.h"
#include "model/UserFiles.h"

namespace vorn
{
    std::unique_ptr<juce::XmlElement> parseUserXml (const juce::File& file, juce::int64 maxBytes, int maxDepth)
    {
        juce::String text;
        if (! readUserText (file, maxBytes, text))
            return {};
        return parsePlainXml (text, maxDepth);
    }
}
