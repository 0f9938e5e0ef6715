#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::test
{
    // Counts the repaints asked of a component, its children's included, without a screen: JUCE
    // tells a component's cached image of every repaint before it passes the repaint on. While
    // counted, the component paints nothing and its repaints go no further.
    class RepaintCounter
    {
    public:
        // Installing the counter repaints the component once; that one is not counted.
        explicit RepaintCounter (juce::Component& c) : component (c)
        {
            component.setCachedComponentImage (new Counting (count));
            count = 0;
        }
        ~RepaintCounter() { component.setCachedComponentImage (nullptr); }

        int count = 0;

    private:
        struct Counting : juce::CachedComponentImage
        {
            explicit Counting (int& n) : repaints (n) {}
            void paint (juce::Graphics&) override {}
            bool invalidateAll() override { return invalidate ({}); }
            bool invalidate (const juce::Rectangle<int>&) override
            {
                ++repaints;
                return false;
            }
            void releaseResources() override {}
            int& repaints;
        };

        juce::Component& component;
        JUCE_DECLARE_NON_COPYABLE (RepaintCounter)
    };
}
