/*
 * Paints a key in layers: body, edge, top highlight, lamp, glow and caption. The public fields and
 * the button's toggle state are read at paint time, and litLampColour settles which colour a lit
 * lamp takes. Code that writes a field has to ask for a repaint itself, as the fields are plain
 * data.
 */
#include "editor/style/RubberKey.h"

#include "editor/style/LookAndFeel.h"
#include "editor/style/Skin.h"

#include <algorithm>

namespace
{
    constexpr juce::uint32 kAmberLamp = 0xffdcc58e;
}

RubberKey::RubberKey (juce::String const& name) : Learnable<juce::Button> (name) {}

juce::Colour RubberKey::litLampColour() const
{
    if (amber)
        return juce::Colour (kAmberLamp);
    return lampColour.getAlpha() != 0 ? lampColour : vorn::tembra::desk().lampOn;
}

void RubberKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& d = vorn::tembra::desk();
    // The half-pixel inset puts the one-pixel outline on whole pixels.
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    const float W = r.getWidth();
    const float H = r.getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (down ? 0xff2a2a2a : 0xff3a3a3a), 0.0f, 0.5f,
                                             juce::Colour (0xff262626), 0.0f, 0.5f + H, false));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (d.keyEdge);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (highlighted ? 0x1f : 0x12)));
    if (r.getRight() - 3.0f > 3.5f)
        g.fillRect (3.5f, 1.0f, r.getRight() - 3.0f - 3.5f, 1.0f);

    const bool on = lit || getToggleState();
    const auto c = litLampColour();
    const float lampY = 0.5f + H / 2.0f - 3.0f;
    if (on)
        g.setColour (c);
    else
        g.setColour (lampColour.getAlpha() != 0 ? lampColour.withMultipliedBrightness (0.3f) : d.lampOff);
    g.fillEllipse (6.5f, lampY, 6.0f, 6.0f);
    if (on)
    {
        // The glow shares the lamp's centre at x = 9.5 and is painted over it at about 35 percent.
        g.setColour (c.withAlpha ((juce::uint8) 0x59));
        g.fillEllipse (4.0f, 0.5f + H / 2.0f - 5.5f, 11.0f, 11.0f);
    }

    g.setColour (isEnabled() ? d.legend : d.legendDim.withAlpha ((juce::uint8) 0x80));
    // A caption wider than the space beside the lamp (PLAY and STOP on their narrow keys) is
    // squeezed to fit rather than cut to its first letters.
    const auto font = vorn::tembra::LookAndFeel::font (10.5f).withExtraKerningFactor (0.1f);
    // Starts to the right of the glow, which ends at 15. A key 48 wide leaves 28 for the caption;
    // one under 20 leaves zero, never a negative width.
    const juce::Rectangle<float> caption (18.5f, 0.5f, std::max (0.0f, W - 20.0f), H);
    g.setFont (font);
    if (font.getStringWidthFloat (getButtonText()) <= caption.getWidth())
        g.drawText (getButtonText(), caption, juce::Justification::centred, true);
    else
        g.drawFittedText (getButtonText(), caption.getSmallestIntegerContainer(), juce::Justification::centred, 1, 0.5f);
}
