#pragma once

#include "docks/ui/VaivenStrip.h"
#include "processor/VornTembraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vorn::tembra::ui
{
    // The VAIVÉN dock: the shore strip, the VAIVÉN, TIDE and PAD keys and the ROUTE, RATE, SHAPE
    // and CROSSING boxes bound to their parameters, and KEEP, which makes what the crossing plays
    // the knobs. It holds no state of its own: everything is the processor's, and VAIVÉN keeps
    // crossing while the dock is closed. The editor makes it when it opens and drops it when it
    // closes; the strip is repainted every 33 ms so the ferry moves with the sound.
    class VaivenDock : public juce::Component, public juce::Timer
    {
    public:
        explicit VaivenDock (VornTembraProcessor& processor);
        ~VaivenDock() override;

        void paint (juce::Graphics& g) override;
        bool keyPressed (juce::KeyPress const& key) override;
        void resized() override;
        void timerCallback() override;

        // KEEP: what the crossing plays becomes the knobs, as one undo step, and says so; while
        // VAIVÉN is off it keeps nothing and says that.
        void keep();

        static constexpr int repaintMs = 33;

        std::function<void()> onClose;
        std::function<void (juce::String const&)> onNotice;
        VornTembraProcessor& processor;
        VaivenStrip strip;
        juce::TextButton vaivenKey, tideKey, padKey, keepKey, closeKey;
        juce::ComboBox routeBox, tideRateBox, tideShapeBox, crossingBox;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> boxAttachments;

    private:
        void bindKey (juce::TextButton& key, int index, juce::String const& tooltip);
        void bindBox (juce::ComboBox& box, int index, juce::String const& tooltip);
        void notice (juce::String const& text) const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VaivenDock)
    };
}
