#include "pad/PadTemplateFile.h"

#include "model/PlainFile.h"
#include "model/PlainXml.h"
#include "model/TextBytes.h"
#include "pad/PadEngine.h"
#include "pad/PadProperties.h"

namespace vorn::pad
{
    namespace
    {
        // A template file is two levels deep; anything much deeper is not one, and JUCE's XML
        // parser descends recursively, so the plain form and its depth are checked first.
        constexpr int kMaxNesting = 16;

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
        const auto root = vorn::parsePlainXml (text, kMaxNesting);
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
        juce::MemoryBlock bytes;
        if (! readPlainFile (file, kMaxTemplateFileBytes, bytes))
            return false;
        if (isBlank (bytes))
            return true;

        // Text is read as UTF-8 unless a UTF-16 byte order mark says otherwise; a zero byte in
        // UTF-8 text is no part of one, so such a file is not a template file.
        const auto* data = static_cast<const unsigned char*> (bytes.getData());
        const bool utf16 = bytes.getSize() >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff));
        if (! utf16 && std::memchr (data, 0, bytes.getSize()) != nullptr)
            return false;

        const auto text = tembra::text::fromBytes (data, bytes.getSize());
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
