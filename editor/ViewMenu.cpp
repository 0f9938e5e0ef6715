#include "editor/VornTembraEditor.h"

#include "editor/WindowFit.h"

#include <cmath>

// The VIEW menu under the skin key: the two skins and the nine window sizes, and the skin switch.

namespace
{
    constexpr int nocheId = 1, vornId = 2;
    constexpr int firstSizeId = 10;
    constexpr std::array<float, 9> sizes { 0.5f, 0.6f, 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f };
    constexpr float sizeSlack = 0.001f; // a size this much above the fit still counts as fitting
    constexpr float tickSlack = 0.02f;  // the window's scale this near a size ticks it
}

juce::PopupMenu VornTembraEditor::viewMenu (juce::Rectangle<int> freeArea) const
{
    using vorn::tembra::Skin;
    juce::PopupMenu menu;
    const auto skin = vorn::tembra::currentSkin();
    menu.addSectionHeader ("SKIN");
    menu.addItem (nocheId, "NOCHE", true, skin == Skin::noche);
    menu.addItem (vornId, "VORN", true, skin == Skin::vorn);

    menu.addSectionHeader ("SIZE  (or drag the bottom-right corner)");
    const float fit = vorn::fit::largestScale (freeArea);
    const float scale = (float) getWidth() / (float) vorn::fit::canvasWidth;
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        const float size = sizes[i];
        const bool fits = size <= fit + sizeSlack;
        menu.addItem (firstSizeId + (int) i, juce::String (juce::roundToInt (size * 100.0f)) + " %" + (fits ? "" : "  (BIGGER THAN THIS SCREEN)"),
                      fits, std::abs (scale - size) <= tickSlack);
    }
    return menu;
}

void VornTembraEditor::showViewMenu()
{
    juce::Component::SafePointer<VornTembraEditor> safe (this);
    viewMenu (vorn::fit::freeArea (this)).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&skinKey), [safe] (int result)
                                                         {
                                                             if (safe != nullptr)
                                                                 safe->viewMenuChosen (result); });
}

void VornTembraEditor::viewMenuChosen (int result)
{
    using vorn::tembra::Skin;
    if (result == nocheId || result == vornId)
    {
        applySkin (result == nocheId ? Skin::noche : Skin::vorn);
        return;
    }
    const int index = result - firstSizeId;
    if (index < 0 || index >= (int) sizes.size())
        return;

    // The size fitted to the screen as it is now; the chosen size is what is kept.
    const float chosen = juce::jlimit (vorn::fit::minScale, vorn::fit::maxScale, sizes[(size_t) index]);
    const auto size = vorn::fit::sizeAt (vorn::fit::fittedScale (chosen, vorn::fit::freeArea (this)));
    setBounds (getX(), getY(), size.x, size.y);
    if (settings != nullptr)
    {
        settings->setValue ("scale", (double) chosen);
        settings->saveIfNeeded();
    }
}

void VornTembraEditor::applySkin (vorn::tembra::Skin skin)
{
    vorn::tembra::currentSkin() = skin;
    lookAndFeel.applyColours();
    // The pad panel takes its colours when it is made: make it again.
    if (padPanel != nullptr)
    {
        toggleWxyz();
        toggleWxyz();
    }
    if (vaivenDock != nullptr)
        vaivenDock->repaint();
    content.sendLookAndFeelChange();
    if (settings != nullptr)
    {
        settings->setValue ("skin", skin == vorn::tembra::Skin::noche ? 1 : 0);
        settings->saveIfNeeded();
    }

    std::function<void (juce::Component&)> repaintAll = [&repaintAll] (juce::Component& c)
    {
        c.repaint();
        for (auto* child : c.getChildren())
            repaintAll (*child);
    };
    repaintAll (content);
    repaint();
}
