#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// The OUTS menu: each line on MAIN or on an output of its own. It knows nothing of the editor:
// it reads the processor's buses and hands the chosen mask and its label to its caller.
namespace vorn::multiout
{
    constexpr int allOnMain = 1, eachItsOwn = 2;
    constexpr int lineBase = 100; // 100 + 2i: line i on MAIN; 101 + 2i: line i on its own out

    // Whether the host opened line's own output bus (bus line + 1, enabled, with a channel).
    bool busOpen (juce::AudioProcessor const& processor, int line);

    // The menu for the mask as it is now.
    juce::PopupMenu buildMenu (juce::AudioProcessor const& processor, juce::StringArray const& names, int mask);

    // What a result makes of the mask captured as the menu opened: the new mask and its label,
    // or nothing when the result changes nothing.
    struct Choice
    {
        int mask = 0;
        juce::String label;
    };
    std::optional<Choice> choose (int result, int mask, juce::StringArray const& names);

    using OnChosen = std::function<void (int mask, juce::String const& label)>;

    // Shows the menu at target; a result that changes the routing reaches onChosen once, on the
    // message thread, unless target is gone by then.
    void showMenu (juce::Component& target, juce::AudioProcessor const& processor, juce::StringArray const& names, int mask, OnChosen onChosen);
}
