#pragma once

#include <juce_core/juce_core.h>

namespace vorn::fuzz
{
    // The element nesting of a parsed document: 1 for a root without child elements.
    inline int elementDepth (const juce::XmlElement& element)
    {
        int deepest = 0;
        for (const auto* child : element.getChildIterator())
            if (! child->isTextElement())
                deepest = juce::jmax (deepest, elementDepth (*child));
        return deepest + 1;
    }
}
