/*
 * Paints a step key from flags and colours set on it, and hands mouse presses to a callback. The
 * paint order is body, outline, inner light, lock rings, lamp bar and glow, so the lamp stays on
 * top.
 */
#include "editor/style/TrigKey.h"

#include "editor/style/Skin.h"

namespace
{
    constexpr juce::uint32 kLockRing = 0xffc7a25e;
    constexpr juce::uint32 kCableLockRing = 0xff3f9c86;
}

TrigKey::TrigKey() : juce::Button ({})
{
    setWantsKeyboardFocus (false);
}

juce::Colour TrigKey::lampBarColour() const
{
    // A trig shows the full colour, a lock trig half its brightness, anything else the unlit lamp;
    // trig wins when both are set. Past the length, the chosen colour drops to about 30 percent
    // alpha.
    const auto& d = vorn::tembra::desk();
    const auto c = stepColour.getAlpha() != 0 ? stepColour : d.lampOn;
    const auto fill = trig ? c : lockTrig ? c.withMultipliedBrightness (0.5f)
                                          : d.lampOff;
    return beyondLength ? fill.withAlpha ((juce::uint8) 0x4c) : fill;
}

// The base class handler is not called, so a mouse press neither toggles the button nor triggers
// its click; only onPress hears of it, if set.
void TrigKey::mouseDown (juce::MouseEvent const& e)
{
    if (onPress)
        onPress (e);
}

// A drag or release neither presses nor clicks the key: what a press means is onPress's business.
void TrigKey::mouseDrag (juce::MouseEvent const&) {}

void TrigKey::mouseUp (juce::MouseEvent const&) {}

void TrigKey::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& d = vorn::tembra::desk();
    const float W = (float) getWidth() - 2.0f;
    const float H = (float) getHeight() - 2.0f;
    const juce::Rectangle<float> r (1.0f, 1.0f, W, H);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b3b3b), 0.0f, 1.0f, juce::Colour (0xff242424),
                                             0.0f, H + 1.0f, false));
    g.fillRoundedRectangle (r, 5.0f);

    if (stepPlaying)
    {
        g.setColour (d.screenText);
        g.drawRoundedRectangle (r, 5.0f, 1.4f);
    }
    else
    {
        g.setColour (d.keyEdge);
        g.drawRoundedRectangle (r, 5.0f, 1.0f);
    }

    // The held step's key stays lit from inside, brighter than a hovered one.
    if (highlighted || stepHeld)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (stepHeld ? 0x1f : 0x0d)));
        g.fillRoundedRectangle (r, 5.0f);
    }

    if (hasLocks)
    {
        g.setColour (juce::Colour (kLockRing));
        g.drawRoundedRectangle (3.0f, 3.0f, W - 4.0f, H - 4.0f, 4.0f, 1.8f);
    }
    if (hasCableLocks)
    {
        // Alone, the cable ring takes the same place as the lock ring. With both, it moves 2.5
        // pixels further in so that each stays visible.
        const float inset = hasLocks ? 4.5f : 2.0f;
        g.setColour (juce::Colour (kCableLockRing));
        g.drawRoundedRectangle (inset + 1.0f, inset + 1.0f, W - 2.0f * inset, H - 2.0f * inset, 3.5f, 1.8f);
    }

    g.setColour (lampBarColour());
    g.fillRoundedRectangle (11.0f, 8.0f, W - 20.0f, 5.0f, 2.0f);

    // The glow reaches 2.5 pixels beyond the bar on each side. Lock trigs and steps past the
    // length get none.
    if (trig && ! beyondLength)
    {
        const auto c = stepColour.getAlpha() != 0 ? stepColour : d.lampOn;
        g.setColour (c.withAlpha ((juce::uint8) 0x59));
        g.fillRoundedRectangle (8.5f, 5.5f, W - 15.0f, 10.0f, 3.0f);
    }
}
