#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vorn::tembra
{
    // The editor's own settings file: "VORN TEMBRA.settings" in the maker's folder under the
    // user's configuration folder (~/.config/Karvolab), XML, saved 3 s after a change and when
    // the editor goes. Keys "skin", "scale", "sequenceView", "random" and "reset".
    juce::PropertiesFile::Options editorSettingsOptions();

    // The keys under which the RANDOM and RESET docks keep their state text.
    inline constexpr const char* randomSettingKey = "random";
    inline constexpr const char* resetSettingKey = "reset";

    // The stored values as the editor reads them: defaults for a missing file or key, any
    // non-zero "skin" selecting NOCHE, a "scale" that is not a positive number counting as 1.
    bool storedSkinIsNoche (juce::PropertiesFile const* settings);
    float storedScale (juce::PropertiesFile const* settings);
    bool storedSequenceView (juce::PropertiesFile const* settings);
}
