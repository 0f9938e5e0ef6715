#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// One of the desk's sixteen trig keys: it shows a step's state and acts on the press. Every press,
// of any button with any modifiers, goes to onPress; the key never takes the pressed state, never
// toggles and never sends a click. The editor's timer writes the state fields.
class TrigKey : public juce::Button
{
public:
    TrigKey();

    bool trig = false;
    bool lockTrig = false;
    bool hasLocks = false;
    bool hasCableLocks = false;
    bool stepHeld = false;
    bool stepPlaying = false;
    bool beyondLength = false;
    juce::Colour stepColour; // the selected line's colour; alpha 0 means the desk's lamp red
    std::function<void (juce::MouseEvent const&)> onPress;

    // The lamp bar's fill: the step colour with a trig, dimmed with a lock trig only, else the
    // unlit lamp; faint beyond the line's length.
    juce::Colour lampBarColour() const;

    void mouseDown (juce::MouseEvent const& e) override;
    void mouseDrag (juce::MouseEvent const& e) override;
    void mouseUp (juce::MouseEvent const& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
