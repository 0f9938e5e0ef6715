#pragma once

#include "model/UserXml.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vorn::tembra
{
    // The deepest element nesting the state reader accepts; the instrument's own states nest a
    // few levels.
    inline constexpr int kMaxStateDepth = 32;

    // The XML of a state block as JUCE's processor wraps it: the magic "VC2!", a 32-bit
    // little-endian text length of at least 1 (cut to the bytes there are), the UTF-8 text.
    // Only text in the plain form JUCE's XML writer produces is parsed: elements with quoted
    // attributes, the five named and numeric character references, an optional XML declaration,
    // no comments, no CDATA, no document type, nesting at most maxDepth deep. Anything else, a
    // block that is too short or carries the wrong magic gives null, so a damaged or crafted
    // block can never send the recursive parser deep or expand entities.
    std::unique_ptr<juce::XmlElement> xmlFromStateBlock (const void* data, int sizeInBytes,
                                                         int maxDepth = kMaxStateDepth);

    // The nesting depth of the root element of a text in that plain form, -1 when the text is
    // not in it; every reader of the instrument's XML shares it.
    using vorn::plainXmlDepth;
}
