#include "editor/VornTembraEditor.h"

void VornTembraEditor::showThanks()
{
    // The page covers the canvas: whatever dock is open closes first.
    randomDock.reset();
    resetPanel.reset();
    historyPanel.reset();
    vaivenDock.reset();
    padPanel.reset();
    wxyzKey.setToggleState (false, juce::dontSendNotification);
    layoutContent();

    thanksPage.showOver (content);
}
