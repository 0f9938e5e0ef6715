#include "pad/PadTemplateFile.h"

#include "pad/PadEngine.h"
#include "pad/PadProperties.h"

#include "model/PatternText.h"

#include <cstring>

namespace vorn::pad
{
    namespace
    {
        // A template file is two levels deep; anything much deeper is not one, and JUCE's XML
        // parser descends recursively, so the depth is checked before parsing.
        constexpr int kMaxNesting = 16;

        // True when the element nesting of the text stays within maxDepth. Counts start tags
        // that are not closed in themselves, skipping comments, CDATA sections, declarations and
        // quoted attribute values; it over-counts rather than under-counts.
        bool nestingWithin (const juce::String& text, int maxDepth)
        {
            auto p = text.getCharPointer();
            int depth = 0;

            const auto skipPast = [&p] (const char* end) {
                const int at = p.indexOf (juce::CharPointer_ASCII (end));
                if (at < 0)
                    return false;
                p += at + (int) std::strlen (end);
                return true;
            };

            while (! p.isEmpty())
            {
                if (*p != '<')
                {
                    ++p;
                    continue;
                }

                if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
                {
                    if (! skipPast ("-->"))
                        return true;
                    continue;
                }
                if (p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
                {
                    if (! skipPast ("]]>"))
                        return true;
                    continue;
                }

                ++p;
                const auto kind = *p;
                bool selfClosing = false;
                juce::juce_wchar quote = 0;
                juce::juce_wchar last = 0;

                for (; ! p.isEmpty(); ++p)
                {
                    const auto ch = *p;
                    if (quote != 0)
                    {
                        if (ch == quote)
                            quote = 0;
                        continue;
                    }
                    if (ch == '"' || ch == '\'')
                        quote = ch;
                    else if (ch == '>')
                    {
                        selfClosing = last == '/';
                        ++p;
                        break;
                    }
                    if (! juce::CharacterFunctions::isWhitespace (ch))
                        last = ch;
                }

                if (kind == '/')
                    depth = juce::jmax (0, depth - 1);
                else if (kind != '?' && kind != '!' && ! selfClosing && ++depth > maxDepth)
                    return false;
            }
            return true;
        }

        // True when a "<?" follows the start of the first element. JUCE's parser skips a
        // processing instruction met between elements, finds text after it, steps back to before
        // it and starts again, for ever; a template file has none past its XML declaration.
        bool hasInstructionInside (const juce::String& text)
        {
            auto p = text.getCharPointer();
            for (;;)
            {
                const int at = p.indexOf ((juce::juce_wchar) '<');
                if (at < 0)
                    return false;
                p += at + 1;
                if (*p != '?' && *p != '!')
                    return p.indexOf (juce::CharPointer_ASCII ("<?")) >= 0;
            }
        }

        // True when the bytes hold nothing but blanks and line ends.
        bool isBlank (const juce::MemoryBlock& bytes)
        {
            const auto* data = static_cast<const char*> (bytes.getData());
            for (size_t i = 0; i < bytes.getSize(); ++i)
                if (data[i] != ' ' && data[i] != '\t' && data[i] != '\r' && data[i] != '\n')
                    return false;
            return true;
        }

        // A flag attribute is true when, after leading white space, it starts with 1, T, t, Y or y.
        bool flagValue (const juce::String& text)
        {
            const auto first = text.trimStart()[0];
            return first == '1' || first == 'T' || first == 't' || first == 'Y' || first == 'y';
        }

        Template templateFrom (const juce::XmlElement& element)
        {
            Template result;
            result.name = cleanTemplateName (element.getStringAttribute ("name"));
            result.corners = flagValue (element.getStringAttribute (props::corners()));
            for (int i = 0; i < kNumSlots; ++i)
            {
                result.t[(size_t) i] = element.getStringAttribute (props::axisTarget (i));
                result.c[(size_t) i] = element.getStringAttribute (props::cornerTarget (i));
                result.d[(size_t) i] = flagValue (element.getStringAttribute (props::cornerDown (i)));
            }
            return result;
        }
    }

    bool templatesFromText (const juce::String& text, std::vector<Template>& out)
    {
        out.clear();
        if (text.trim().isEmpty())
            return true;
        if (text.containsIgnoreCase ("<!DOCTYPE") || hasInstructionInside (text) || ! nestingWithin (text, kMaxNesting))
            return false;

        const auto root = juce::parseXML (text);
        if (root == nullptr)
            return false;

        for (const auto* element : root->getChildIterator())
        {
            if (element->isTextElement())
                continue;
            if ((int) out.size() == kMaxUserTemplates)
                return false;
            out.push_back (templateFrom (*element));
        }
        return true;
    }

    bool readTemplateFile (const juce::File& file, std::vector<Template>& out)
    {
        out.clear();
        if (! file.exists())
            return true;
        if (file.isDirectory() || file.getSize() > kMaxTemplateFileBytes)
            return false;

        // At most one byte past the cap is read, whatever the path names (a device, a pipe).
        juce::FileInputStream in (file);
        if (! in.openedOk())
            return false;
        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes, (::ssize_t) kMaxTemplateFileBytes + 1);
        if (bytes.getSize() > (size_t) kMaxTemplateFileBytes)
            return false;
        if (isBlank (bytes))
            return true;

        // Text is read as UTF-8 unless a UTF-16 byte order mark says otherwise; a zero byte in
        // UTF-8 would cut the text short, so such a file is not a template file.
        const auto* data = static_cast<const unsigned char*> (bytes.getData());
        const bool utf16 = bytes.getSize() >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff));
        if (! utf16 && std::memchr (data, 0, bytes.getSize()) != nullptr)
            return false;

        const auto text = vorn::tembra::text::fromBytes (data, bytes.getSize());
        if (text.trim().isEmpty())
            return false;
        return templatesFromText (text, out);
    }

    std::unique_ptr<juce::XmlElement> templatesToXml (const std::vector<Template>& templates)
    {
        auto root = std::make_unique<juce::XmlElement> ("PADTEMPLATES");
        for (const auto& entry : templates)
        {
            auto* element = root->createNewChildElement ("TEMPLATE");
            element->setAttribute ("name", entry.name);
            element->setAttribute (props::corners(), entry.corners ? "1" : "0");
            for (int i = 0; i < kNumSlots; ++i)
            {
                element->setAttribute (props::axisTarget (i), entry.t[(size_t) i]);
                element->setAttribute (props::cornerTarget (i), entry.c[(size_t) i]);
                element->setAttribute (props::cornerDown (i), entry.d[(size_t) i] ? "1" : "0");
            }
        }
        return root;
    }

    bool writeTemplateFile (const juce::File& file, const std::vector<Template>& templates)
    {
        if ((int) templates.size() > kMaxUserTemplates)
            return false;

        std::vector<Template> existing;
        if (! readTemplateFile (file, existing))
            return false;

        if (! file.getParentDirectory().createDirectory().wasOk())
            return false;
        return templatesToXml (templates)->writeTo (file, juce::XmlElement::TextFormat());
    }

    std::vector<Template> Engine::userTemplates() const
    {
        std::vector<Template> templates;
        readTemplateFile (setup.userFile, templates);
        return templates;
    }

    bool Engine::writeUserTemplates (const std::vector<Template>& templates) const
    {
        return writeTemplateFile (setup.userFile, templates);
    }
}
