/*
 * Describes where and how the editor's settings are stored, and reads single values back with a
 * fallback for a missing file or key.
 */
#include "editor/EditorSettings.h"

#include <cmath>

namespace vorn::tembra
{
    juce::PropertiesFile::Options editorSettingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "VORN TEMBRA";
        options.filenameSuffix = "settings";
        // On Linux JUCE takes this path from the home folder, so it has to contain .config itself.
        options.folderName = ".config/Karvolab";
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        options.millisecondsBeforeSaving = 3000;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.processLock = nullptr;
        return options;
    }

    bool storedSkinIsNoche (juce::PropertiesFile const* settings)
    {
        return settings == nullptr || settings->getIntValue ("skin", 1) != 0;
    }

    float storedScale (juce::PropertiesFile const* settings)
    {
        if (settings == nullptr)
            return 1.0f;
        // The default of 0 is deliberately not a valid scale: a missing key fails the same test as
        // a stored 0, -2 or infinity, and all of them give 1.
        const auto scale = (float) settings->getDoubleValue ("scale", 0.0);
        return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
    }

    bool storedSequenceView (juce::PropertiesFile const* settings)
    {
        return settings != nullptr && settings->getBoolValue ("sequenceView", false);
    }
}
