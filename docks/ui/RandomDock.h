#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vorn::tembra::ui
{
    // The panel the RANDOM and RESET docks are made of: tickable parts (the chips), an optional
    // THIS LINE / EVERY LINE choice (the where keys), quick keys that tick a prepared set of chips,
    // an optional amount slider, a status line and the action, close and ORIGINAL keys. It knows
    // nothing of the processor: the editor's toggle gives it its chips and texts and fills its
    // callbacks. Its ticks, amount and where choice travel through a one-line state text
    // "amount|CHIPS|where" (getState, setState), which the toggles keep in the settings.
    class RandomDock : public juce::Component
    {
    public:
        struct Chip
        {
            juce::String name; // also what onRoll receives
            juce::String tip;
        };

        struct Quick
        {
            juce::String name;       // the key's caption
            juce::StringArray chips; // the chip names it ticks
        };

        struct Words
        {
            juce::String title, action, close, actionTip, closeTip, hint;
            bool showAmount = false;
            juce::StringArray where, whereTips;
        };

        // A text key that carries its chip's name; the dock reads the name here, never from the
        // caption.
        class ChipButton : public juce::TextButton
        {
        public:
            explicit ChipButton (Chip const& chip);
            juce::String chipName;
        };

        static constexpr int defaultAmount = 60;

        RandomDock (std::vector<Chip> const& chips, std::vector<Quick> const& quicks, juce::StringArray const& picked, Words const& words);
        ~RandomDock() override;

        void paint (juce::Graphics& g) override;
        bool keyPressed (juce::KeyPress const& key) override;
        void resized() override;

        // The ticked chips' names in chip order to onRoll with the amount / 100; nothing when
        // none is ticked.
        void roll();
        // Ticks exactly the chips named (exact names; others are ignored), without a callback.
        void pick (juce::StringArray const& names);
        // Shows (visible) or hides the ORIGINAL key, captioned BACK TO RANDOM while showing.
        void setOriginal (bool visible, bool showing);
        juce::String getState() const;
        void setState (juce::String const& text);

        // The names of the ticked chips, in chip order.
        juce::StringArray ticked() const;
        // "SUBTLE" below 0.25, "MILD" below 0.5, "BOLD" below 0.8, else "WILD".
        static juce::String amountWord (float amount);

        std::function<void (juce::StringArray const&, float)> onRoll;
        std::function<void()> onClose;
        std::function<void()> onOriginal;
        std::function<void()> onAmountStart;
        std::function<void (float)> onAmountLive;
        std::function<void (float)> onAmountEnd;

        std::vector<std::unique_ptr<ChipButton>> chipKeys;
        std::vector<std::pair<std::unique_ptr<juce::TextButton>, juce::StringArray>> quickKeys;
        juce::TextButton actionKey { "ROLL" }, closeKey { "CLOSE" }, originalKey { "ORIGINAL" };
        juce::Slider amountSlider;
        juce::String readout; // the status line once set; the owner repaints the dock
        Words words;
        bool wide = true;       // last laid out at least 540 wide
        int originalState = -1; // the last setOriginal: showing + 2 * visible
        std::vector<std::unique_ptr<juce::TextButton>> whereKeys;
        int whereChoice = 0; // 0 THIS LINE, 1 EVERY LINE
        bool dragging = false;

    private:
        void chooseWhere (int index);
        void amountChanged();
        void updateActionKey();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomDock)
    };

    // The tooltip of a chip by its name; empty for any other name.
    juce::String partTip (juce::String const& name);

    // A chip for each name, with its partTip.
    std::vector<RandomDock::Chip> chipsNamed (juce::StringArray const& names);

    // The words with the where keys THIS LINE (choice 0) and EVERY LINE (1) and their tips.
    RandomDock::Words withWhere (RandomDock::Words words);
}
