#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vorn::thanks
{
    // The clickable spot over the wordmark that opens the thanks page.
    class NameSpot : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        NameSpot()
        {
            setMouseCursor (juce::MouseCursor::PointingHandCursor);
            setTooltip ("THANK YOU: the people behind this");
        }

        void mouseUp (juce::MouseEvent const& e) override
        {
            if (onClick && ! e.mods.isPopupMenu() && e.mouseWasClicked())
                onClick();
        }

        std::function<void()> onClick;
    };

    // The thanks page: the product's credits over the canvas, shown from the wordmark spot.
    class Page : public juce::Component
    {
    public:
        explicit Page (juce::String const& product) : productName (product) {}
        juce::String productName;
    };
}
