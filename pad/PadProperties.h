#pragma once

#include <juce_core/juce_core.h>

// Names of the pad's settings: the properties of the state child "PAD", which the template file
// also uses for its attributes.
namespace vorn::pad::props
{
    inline const juce::Identifier& pad()
    {
        static const juce::Identifier id ("PAD");
        return id;
    }
    inline const juce::Identifier& on()
    {
        static const juce::Identifier id ("on");
        return id;
    }
    inline const juce::Identifier& drive()
    {
        static const juce::Identifier id ("drive");
        return id;
    }
    inline const juce::Identifier& rate()
    {
        static const juce::Identifier id ("rate");
        return id;
    }
    inline const juce::Identifier& shape()
    {
        static const juce::Identifier id ("shape");
        return id;
    }
    inline const juce::Identifier& size()
    {
        static const juce::Identifier id ("size");
        return id;
    }
    inline const juce::Identifier& corners()
    {
        static const juce::Identifier id ("corners");
        return id;
    }
    inline const juce::Identifier& hold()
    {
        static const juce::Identifier id ("hold");
        return id;
    }
    inline const juce::Identifier& templateName()
    {
        static const juce::Identifier id ("template");
        return id;
    }

    // "t0".."t3": the axis targets of X, Y, Z, W; slot clamped into 0..3.
    const juce::Identifier& axisTarget (int slot);
    // "c0".."c3": the corner targets of W, X, Y, Z; slot clamped into 0..3.
    const juce::Identifier& cornerTarget (int slot);
    // "d0".."d3": the corner pulls its target down; slot clamped into 0..3.
    const juce::Identifier& cornerDown (int slot);
}
