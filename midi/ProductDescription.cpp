/*
 * Builds a JSON description of the product, its parameters and its front-panel jobs, and stores it
 * under the controllers folder. writeProductDescription makes the text from paramList and jobs,
 * compares it with the file on disk and replaces the file only when the bytes differ. Jobs that
 * drive a parameter name it by the same id as the parameter list, so the two lists can be matched.
 */
#include "midi/MidiMap.h"

namespace vorn
{
    namespace
    {
        constexpr int kDescriptionVersion = 1;
        constexpr int kMaxNameLength = 64;

        // "switch" for on/off parameters, "steps" for other discrete ones, "knob" for the rest.
        const char* kindWord (const juce::RangedAudioParameter& p)
        {
            // This test comes first because a two-step parameter may also be discrete and would
            // then be reported as steps.
            if (p.isBoolean() || p.getNumSteps() == 2)
                return "switch";
            if (p.isDiscrete())
                return "steps";
            return "knob";
        }

        // True when the file already holds exactly these bytes.
        bool holdsText (const juce::File& file, const juce::String& text)
        {
            if (! file.existsAsFile())
                return false;
            const auto size = (size_t) text.getNumBytesAsUTF8();
            // Comparing sizes first avoids reading a file that cannot match.
            if (file.getSize() != (juce::int64) size)
                return false;
            juce::MemoryBlock data;
            if (! file.loadFileAsData (data) || data.getSize() != size)
                return false;
            return std::memcmp (data.getData(), text.toRawUTF8(), size) == 0;
        }
    }

    juce::File MidiMap::productDescriptionFile() const
    {
        return controllersFolder().getChildFile ("Products").getChildFile (productName + ".json");
    }

    juce::String MidiMap::productDescriptionText() const
    {
        juce::Array<juce::var> params;
        for (const auto* p : paramList)
        {
            if (p == nullptr)
                continue;
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("id", p->getParameterID());
            entry->setProperty ("name", p->getName (kMaxNameLength));
            entry->setProperty ("kind", kindWord (*p));
            // The var holds a counted reference to the new object and frees it with the last one,
            // so nothing is deleted here.
            params.add (juce::var (entry));
        }

        juce::Array<juce::var> frontPanel;
        for (const auto& job : jobs)
        {
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("job", job.name);
            // A job whose target is neither an action nor a parameter is listed with its name
            // alone.
            if (job.target >= kActionBase)
                entry->setProperty ("action", job.target - kActionBase);
            else if (isParameterTarget (job.target))
                entry->setProperty ("param", paramList[(size_t) job.target]->getParameterID());
            frontPanel.add (juce::var (entry));
        }

        auto* root = new juce::DynamicObject();
        root->setProperty ("vornproduct", kDescriptionVersion);
        root->setProperty ("product", productName);
        root->setProperty ("params", params);
        root->setProperty ("frontPanel", frontPanel);
        return juce::JSON::toString (juce::var (root), false);
    }

    bool MidiMap::writeProductDescription() const
    {
        if (! writesFiles)
            return false;

        const auto file = productDescriptionFile();
        const auto text = productDescriptionText();
        if (holdsText (file, text))
            return true;

        if (! file.getParentDirectory().createDirectory())
            return false;
        // Written as UTF-8 without header bytes; holdsText compares raw bytes, so a header would
        // make each call rewrite the file.
        return file.replaceWithText (text, false, false, "\r\n");
    }
}
