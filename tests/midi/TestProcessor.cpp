#include "TestProcessor.h"

#include "model/ParamTable.h"

namespace vorn::test
{
    TestProcessor::TestProcessor()
    {
        for (int i = 0; i < tembra::kNumParams; ++i)
        {
            const auto& row = tembra::getParamSpec (i);
            const juce::ParameterID id (row.id, 1);
            std::unique_ptr<juce::RangedAudioParameter> p;
            if (row.isSwitch())
                p = std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue >= 0.5f);
            else if (row.isChoice())
                p = std::make_unique<juce::AudioParameterChoice> (id, row.name, row.choices, (int) row.defaultValue);
            else
                p = std::make_unique<juce::AudioParameterFloat> (id, row.name, juce::NormalisableRange<float> (row.min, row.max), row.defaultValue);
            params.push_back (p.get());
            addParameter (p.release());
        }

        for (const char* axis : { "X", "Y", "Z", "W" })
        {
            auto p = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID (juce::String ("pad") + axis, 1),
                                                                  juce::String ("WXYZ ") + axis, 0.0f, 1.0f, 0.0f);
            params.push_back (p.get());
            addParameter (p.release());
        }
    }

    juce::File karvolabFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Karvolab");
    }

    std::unique_ptr<MidiMap> TestProcessor::makeMap (bool writesFiles) const
    {
        karvolabFolder().deleteRecursively();
        return openMap (writesFiles);
    }

    std::unique_ptr<MidiMap> TestProcessor::openMap (bool writesFiles) const
    {
        auto map = std::make_unique<MidiMap> (targets(), "VORN TEMBRA", writesFiles);
        map->setJobs (MidiMap::buildJobTable());
        return map;
    }

    juce::MidiBuffer block (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer b;
        int position = 0;
        for (const auto& m : messages)
            b.addEvent (m, position++);
        return b;
    }
}
