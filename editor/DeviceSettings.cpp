#include "editor/DeviceSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The wrapper's holder lives in the standalone application's window; its header finds it among
// the desktop's windows when the process runs as the standalone.
#ifndef JucePlugin_Build_Standalone
#define JucePlugin_Build_Standalone 1
#endif
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace vorn::tembra
{
    bool openStandaloneDeviceSettings()
    {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        if (holder == nullptr)
            return false;
        holder->showAudioSettingsDialog();
        return true;
    }
}
