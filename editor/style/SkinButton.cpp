/*
 * Paints a 13-pixel square outline centred in the button, with its left half filled, and brightens
 * it while the pointer is over it.
 */
#include "editor/style/SkinButton.h"

#include "editor/style/Skin.h"

SkinButton::SkinButton() : juce::Button ({})
{
    setWantsKeyboardFocus (false);
}

void SkinButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& p = vorn::tembra::getPalette (vorn::tembra::currentSkin());
    const juce::Rectangle<float> square (((float) getWidth() - 13.0f) / 2.0f, ((float) getHeight() - 13.0f) / 2.0f, 13.0f, 13.0f);
    g.setColour (highlighted ? p.text : p.textDim);
    g.drawRect (square, 1.2f);
    g.fillRect (square.withWidth (6.5f));
}
