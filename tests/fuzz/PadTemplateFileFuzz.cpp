#include "FuzzTargets.h"
#include "XmlDepth.h"

#include "pad/PadTemplateFile.h"

#include <vector>

namespace vorn::fuzz
{
    namespace
    {
        juce::File fuzzFolder()
        {
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("pad-template-fuzz");
        }
    }

    // Any bytes in a template file read without harm: nesting deeper than a template file has is
    // refused before JUCE's recursive parser sees it, every name read is clean, and the templates
    // written back out read back the same.
    int padTemplateFile (const std::uint8_t* data, std::size_t size)
    {
        const auto folder = fuzzFolder();
        const auto input = folder.getChildFile ("Pad Templates.xml");
        const auto output = folder.getChildFile ("Pad Templates written.xml");
        expect (folder.createDirectory().wasOk(), "the fuzz HOME takes the template folder");
        expect (input.replaceWithData (data, size), "the fuzz HOME takes the template file");

        std::vector<pad::Template> templates;
        const bool whole = pad::readTemplateFile (input, templates);
        expect ((int) templates.size() <= pad::kMaxUserTemplates, "at most kMaxUserTemplates templates are read");
        for (const auto& t : templates)
            expect (pad::cleanTemplateName (t.name) == t.name, "a template name read is a clean name");

        if (! whole)
            return 0;

        const auto text = input.loadFileAsString();
        if (const auto xml = juce::parseXML (text))
            expect (elementDepth (*xml) <= 16, "a template file read whole is nested no deeper than a template file may be");

        output.deleteFile();
        expect (pad::writeTemplateFile (output, templates), "the templates read are written");
        std::vector<pad::Template> reread;
        expect (pad::readTemplateFile (output, reread), "the written template file reads whole");
        expect (reread == templates, "the written template file reads back into the same templates");
        return 0;
    }
}
