#include "editor/VornTembraEditor.h"

// The docks open one at a time over the canvas. What the toggles share lives here: closing the
// others first, showing a dock with its key lit and the focus, giving the focus back when one
// closes, and the posted close a dock asks for. What each dock shows, its callbacks and its
// stored state come with its own toggle (docks/editor for RANDOM, RESET and HISTORY).

namespace
{
    constexpr int vaivenOnIndex = 415;
}

void VornTembraEditor::closeEveryDock()
{
    if (randomDock != nullptr)
        toggleRandomDock();
    if (resetPanel != nullptr)
        toggleResetPanel();
    if (padPanel != nullptr)
        toggleWxyz();
    if (vaivenDock != nullptr)
        toggleVaiven();
    if (historyPanel != nullptr)
        toggleHistory();
}

void VornTembraEditor::showDock (juce::Component& dock, juce::Button& key)
{
    content.addAndMakeVisible (dock);
    key.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    dock.grabKeyboardFocus();
}

void VornTembraEditor::dockClosed (juce::Button& key, bool lit)
{
    key.setToggleState (lit, juce::dontSendNotification);
    layoutContent();
    if (isShowing())
        grabKeyboardFocus();
}

std::function<void()> VornTembraEditor::postedClose (juce::Component& dock, void (VornTembraEditor::*toggle)())
{
    juce::Component::SafePointer<VornTembraEditor> editor (this);
    juce::Component::SafePointer<juce::Component> asking (&dock);
    return [editor, asking, toggle]
    {
        juce::MessageManager::callAsync ([editor, asking, toggle]
                                         {
            if (editor != nullptr && asking != nullptr)
                (editor.getComponent()->*toggle)(); });
    };
}

void VornTembraEditor::toggleVaiven()
{
    if (vaivenDock != nullptr)
    {
        vaivenDock.reset();
        dockClosed (vaivenKey, processorRef.rawValues[(size_t) vaivenOnIndex]->load() > 0.5f);
        return;
    }
    closeEveryDock();
    vaivenDock = std::make_unique<vorn::tembra::ui::VaivenDock>();
    showDock (*vaivenDock, vaivenKey);
}

void VornTembraEditor::toggleWxyz()
{
    if (padPanel != nullptr)
    {
        padPanel.reset();
        dockClosed (wxyzKey);
        return;
    }
    closeEveryDock();
    padPanel = std::make_unique<vorn::pad::Panel>();
    showDock (*padPanel, wxyzKey);
}
