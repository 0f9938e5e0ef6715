#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace vorn::tembra::ui
{
    // A popup click: the right button (on Linux ctrl stays an ordinary modifier, JUCE's command).
    inline bool isPopupClick (juce::MouseEvent const& e) noexcept { return e.mods.isPopupMenu(); }

    // A control that leaves popup clicks to the editor's MIDI learn menu: its own press, drag and
    // release handling ignore them, so a right-click never moves a learnable knob or presses a
    // learnable key. The event still reaches the component's other mouse listeners (the editor).
    // The control never takes the keyboard focus from the editor.
    template <typename T>
    class Learnable : public T
    {
    public:
        template <typename... Args>
        explicit Learnable (Args&&... args) : T (std::forward<Args> (args)...)
        {
            this->setWantsKeyboardFocus (false);
        }

        void mouseDown (juce::MouseEvent const& e) override
        {
            if (! isPopupClick (e))
                T::mouseDown (e);
        }

        void mouseDrag (juce::MouseEvent const& e) override
        {
            if (! isPopupClick (e))
                T::mouseDrag (e);
        }

        void mouseUp (juce::MouseEvent const& e) override
        {
            if (! isPopupClick (e))
                T::mouseUp (e);
        }
    };
}
