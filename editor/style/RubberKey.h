#pragma once

#include "editor/style/Learnable.h"

// A rubber key of the desk: a dark key with its lamp on the left and its caption beside it. The
// lamp is lit while `lit` is set or the toggle state is on.
class RubberKey : public vorn::tembra::ui::Learnable<juce::Button>
{
public:
    explicit RubberKey (juce::String const& name = {});

    bool lit = false;
    bool amber = false;      // lit in amber instead of the key's own colour
    juce::Colour lampColour; // the key's own lamp colour; alpha 0 means none

    // The lamp colour when lit: amber, the key's own colour, else the desk's lamp red.
    juce::Colour litLampColour() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
