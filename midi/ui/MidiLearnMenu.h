#pragma once

#include "processor/VornTembraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vorn::tembra::ui
{
    // The MIDI learn menus: arm a learn for a control, forget its links, or call off a learn that
    // waits. The capture itself happens on the audio thread and its follow-up in runMidi; these
    // menus only arm, forget and cancel. Message thread only.

    // Shows one notice in the status line; may be empty, then the menus act silently.
    using Say = std::function<void (juce::String const&)>;

    namespace midimenu
    {
        constexpr int learn = 1;      // the single-target menu
        constexpr int forget = 2;     // the single-target menu
        constexpr int cancel = 3;     // both menus
        constexpr int listBase = 100; // the list menu: 100 + 2i learns target i, 101 + 2i forgets it
    }

    // The single-target menu of target, headed by its name.
    juce::PopupMenu buildMidiMenu (VornTembraProcessor& processor, int target);
    // Acts on a result of that menu; name is the target's name as the menu showed it.
    void handleMidiMenu (VornTembraProcessor& processor, int target, juce::String const& name, int result, Say const& say);

    // The list menu of targets under title.
    juce::PopupMenu buildMidiMenuFor (VornTembraProcessor& processor, std::vector<int> const& targets, juce::String const& title);
    // Acts on a result of that menu, naming the target as it is named now.
    void handleMidiMenuFor (VornTembraProcessor& processor, std::vector<int> const& targets, int result, Say const& say);

    // The result callbacks the shown menus run: they keep what they need by value and do nothing
    // once the component the menu opened at is gone (with the window that held it), so a late
    // result never reaches a closed window's status line.
    std::function<void (int)> midiMenuResult (VornTembraProcessor& processor, int target, juce::Component& at, Say say);
    std::function<void (int)> midiMenuForResult (VornTembraProcessor& processor, std::vector<int> targets, juce::Component& at, Say say);

    // Builds and shows the menus at the component; both return at once.
    void showMidiMenu (VornTembraProcessor& processor, int target, juce::Component& at, Say say);
    void showMidiMenuFor (VornTembraProcessor& processor, std::vector<int> targets, juce::String const& title, juce::Component& at, Say say);
}
