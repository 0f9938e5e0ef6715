/*
 * Checks the header of a state block, cuts out its text and hands that to the plain XML parser;
 * each failed check gives null.
 */
#include "processor/StateXml.h"

#include "model/TextBytes.h"
#include "model/UserXml.h"

namespace vorn::tembra
{
    namespace
    {
        // "VC2!" read as a little-endian 32-bit word.
        constexpr juce::uint32 stateMagic = 0x21324356u;
        constexpr int headerBytes = 8;
    }

    std::unique_ptr<juce::XmlElement> xmlFromStateBlock (const void* data, int sizeInBytes, int maxDepth)
    {
        // The size is tested before the magic is read, so a short block is never read past its
        // end.
        if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != stateMagic)
            return {};

        // A length of 0x80000000 or more turns negative here and is refused like 0.
        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (length < 1)
            return {};

        const auto text = text::fromBytes (static_cast<const char*> (data) + headerBytes,
                                           (size_t) juce::jmin (sizeInBytes - headerBytes, length));

        return vorn::parsePlainXml (text, maxDepth);
    }
}
