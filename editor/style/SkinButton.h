#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The top bar's skin key: a half-filled square. Its owner opens the VIEW menu on a click.
class SkinButton : public juce::Button
{
public:
    SkinButton();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
