/*
 * Collects the table processor's parameters as MIDI targets and builds maps over them, either on
 * an emptied folder or on the files already there.
 */
#include "TestProcessor.h"

namespace vorn::test
{
    TestProcessor::TestProcessor()
        : TableProcessor (tableLayout())
    {
        // The order of getParameters() becomes the target number used by param() and by the map's
        // jobs.
        for (auto* p : getParameters())
            params.push_back (dynamic_cast<juce::RangedAudioParameter*> (p));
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
        // Gives each message its own sample position, 0, 1, 2 and so on, in the order listed.
        int position = 0;
        for (const auto& m : messages)
            b.addEvent (m, position++);
        return b;
    }
}
