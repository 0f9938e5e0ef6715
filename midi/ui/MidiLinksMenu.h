#pragma once

#include "midi/ui/MidiLearnMenu.h"
#include "processor/VornTembraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vorn::tembra::ui
{
    // The MIDI links menu: every link of both layers, the controller maps that fit, how notes
    // are routed, forgetting all, the MIDI settings kept with the project and, in the standalone,
    // the audio and MIDI devices. Message thread only.
    namespace midilinks
    {
        constexpr int forgetAll = 1;
        constexpr int selectedLine = 10, lineByChannel = 11;
        constexpr int channelBase = 1000; // 1000 omni, 1000 + n channel n
        constexpr int programChange = 1020;
        constexpr int ports = 1041;     // the standalone's device settings
        constexpr int hostPorts = 1063; // inside a host: a hint, never enabled
        constexpr int unloadMap = 2000;
        constexpr int undoMap = 2001;
        constexpr int showFolder = 2002;
        constexpr int mapBase = 2010; // 2010 + j: found controller map j
        constexpr int maxLinkLines = 48;
        constexpr int maxMapItems = 280;
    }

    // What the menu's answers reach outside the processor.
    struct MidiLinksActions
    {
        Say say;
        // Opens a folder in the file manager.
        std::function<void (juce::File const&)> reveal;
        // Opens the standalone's audio and MIDI device dialog; false when it cannot be opened.
        std::function<bool()> openDeviceSettings;
    };

    // Calls off an armed learn with its notice; false when none was armed.
    bool cancelArmedLearn (VornTembraProcessor& processor, Say const& say);

    // The menu as it stands now. Lists the fitting controller maps into the map's
    // controllerMapFiles, by whose positions the answer is read. standalone: the device item
    // instead of the host's hint.
    juce::PopupMenu buildMidiLinksMenu (VornTembraProcessor& processor, bool standalone);

    // Acts on a result of that menu; 0 (dismissed) and unknown ids do nothing.
    void handleMidiLinks (VornTembraProcessor& processor, int result, MidiLinksActions const& actions);
}
