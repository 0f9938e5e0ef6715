#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Damaged bytes for the readers of outside data, and a check that a string holds only
// well-formed UTF-8 that does not lean on the code under test.
namespace vorn::test
{
    // The string's bytes.
    inline std::string bytesOf (const juce::String& s)
    {
        return std::string (s.toRawUTF8(), s.getNumBytesAsUTF8());
    }

    // True when the string's bytes are well-formed UTF-8: JUCE's own check passes, no character
    // is a surrogate, and decoding to UTF-32 and encoding again gives the same bytes (which an
    // overlong form, a hidden zero or a sequence cut short would not).
    inline bool holdsWellFormedUtf8 (const juce::String& s)
    {
        const auto bytes = bytesOf (s);
        if (! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
            return false;
        const auto wide = s.toUTF32();
        for (auto p = wide; *p != 0; ++p)
            if ((*p >= 0xd800 && *p <= 0xdfff) || *p > 0x10ffff)
                return false;
        return bytesOf (juce::String (wide)) == bytes;
    }

    // True when every tag name, attribute and text of the element and all inside it holds
    // well-formed UTF-8.
    inline bool holdsWellFormedUtf8 (const juce::XmlElement& element)
    {
        if (! holdsWellFormedUtf8 (element.isTextElement() ? element.getText() : element.getTagName()))
            return false;
        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (! holdsWellFormedUtf8 (element.getAttributeName (i)) || ! holdsWellFormedUtf8 (element.getAttributeValue (i)))
                return false;
        for (const auto* child : element.getChildIterator())
            if (! holdsWellFormedUtf8 (*child))
                return false;
        return true;
    }

    // JUCE's XML writer writes every character outside ASCII as a decimal reference ("&#201;");
    // a file edited by hand or written elsewhere holds the UTF-8 bytes instead. This gives the
    // text in that second form.
    inline std::string withRawCharacters (const std::string& xml)
    {
        std::string out;
        for (size_t i = 0; i < xml.size(); ++i)
        {
            const auto end = xml.find (';', i);
            if (xml.compare (i, 2, "&#") == 0 && end != std::string::npos && end > i + 2 && end - i < 12
                && xml.find_first_not_of ("0123456789", i + 2) == end)
            {
                const auto c = (juce::juce_wchar) std::stoul (xml.substr (i + 2, end - i - 2));
                if (c >= 0x80)
                {
                    out += bytesOf (juce::String::charToString (c));
                    i = end;
                    continue;
                }
            }
            out += xml[i];
        }
        return out;
    }

    // Random bytes of any value, length below maxLength.
    inline std::string randomBytes (juce::Random& random, int maxLength)
    {
        std::string bytes ((size_t) random.nextInt (maxLength), '\0');
        for (auto& b : bytes)
            b = (char) random.nextInt (256);
        return bytes;
    }

    // The bytes with a few of them replaced, inserted or cut away, favouring the bytes that break
    // UTF-8 (lead bytes, continuation bytes, zero).
    inline std::string mangled (std::string bytes, juce::Random& random)
    {
        static const unsigned char awkward[] = { 0x00, 0x80, 0xbf, 0xc0, 0xc3, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf8, 0xff };
        for (int edits = 1 + random.nextInt (8); edits > 0; --edits)
        {
            const auto at = (size_t) random.nextInt ((int) bytes.size() + 1);
            const char b = random.nextBool() ? (char) awkward[random.nextInt ((int) sizeof (awkward))]
                                             : (char) random.nextInt (256);
            switch (random.nextInt (3))
            {
                case 0:
                    if (at < bytes.size())
                        bytes[at] = b;
                    break;
                case 1:
                    bytes.insert (at, 1, b);
                    break;
                default:
                    bytes.erase (at, (size_t) random.nextInt (6));
                    break;
            }
        }
        return bytes;
    }
}
