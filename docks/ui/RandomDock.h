#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vorn::tembra::ui
{
    // The panel the RANDOM and RESET docks are made of: tickable parts (the chips), an optional
    // THIS LINE / EVERY LINE choice (the where keys) and the dock's keys. The editor's toggles
    // make it with its chips and texts; the layout sizes it by its chips and where keys.
    class RandomDock : public juce::Component
    {
    public:
        struct Chip
        {
            juce::String name;
            juce::String tip;
        };

        struct Quick
        {
            juce::String name;
            juce::StringArray chips;
        };

        struct Words
        {
            juce::String title, action, close, actionTip, closeTip, hint;
            bool showAmount = false;
            juce::StringArray where, whereTips;
        };

        // A text key that carries its chip's name.
        class ChipButton : public juce::TextButton
        {
        public:
            ChipButton (Chip const& chip) : juce::TextButton (chip.name), chipName (chip.name) { setTooltip (chip.tip); }
            juce::String chipName;
        };

        RandomDock (std::vector<Chip> const& chips, std::vector<Quick> const& quicks, juce::StringArray const& picked, Words const& words);

        std::vector<std::unique_ptr<ChipButton>> chipKeys;
        std::vector<std::unique_ptr<juce::TextButton>> whereKeys;
        Words words;
    };
}
