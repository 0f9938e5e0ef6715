#pragma once

#include "pad/PadTemplates.h"

#include <juce_core/juce_core.h>

#include <vector>

// The user's template file: root PADTEMPLATES, one TEMPLATE element per template.
namespace vorn::pad
{
    // Largest template file read, in bytes, and most templates taken from it.
    inline constexpr juce::int64 kMaxTemplateFileBytes = 1 << 20;
    inline constexpr int kMaxUserTemplates = 1000;

    // Reads the templates from the text of a template file into out (replacing its contents).
    // Every child element of the root counts, whatever the tags; names are cleaned
    // (cleanTemplateName), absent texts read as empty and absent flags as false. Returns false
    // when the text cannot be read whole: it is not XML, holds a document type declaration or
    // nesting deeper than a template file has, or more than kMaxUserTemplates templates (out then
    // holds the first kMaxUserTemplates). Empty or blank text is an empty, readable file.
    bool templatesFromText (const juce::String& text, std::vector<Template>& out);

    // Reads a template file. A missing file gives no templates and counts as read. A file that is
    // a folder, larger than kMaxTemplateFileBytes or cannot be read (templatesFromText) gives no
    // or only part of its templates and returns false.
    bool readTemplateFile (const juce::File& file, std::vector<Template>& out);

    // The document of a template file for a list of templates.
    std::unique_ptr<juce::XmlElement> templatesToXml (const std::vector<Template>& templates);

    // Writes the file from the list, creating its folder when missing. Refuses (returns false,
    // the file untouched) when the list holds more than kMaxUserTemplates templates or when the
    // file exists and cannot be read whole, so a file the reader could not show is never
    // replaced. Returns false when the write fails.
    bool writeTemplateFile (const juce::File& file, const std::vector<Template>& templates);
}
