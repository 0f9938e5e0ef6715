#include "editor/VornTembraEditor.h"
#include "editor/style/Legible.h"
#include "midi/ui/MidiLearnMenu.h"
#include "model/ParamTable.h"

#include "editor/EditorSettings.h"

// The docks open one at a time over the canvas. What the toggles share lives here: closing the
// others first, showing a dock with its key lit and the focus, giving the focus back when one
// closes, and the posted close a dock asks for. What each dock shows, its callbacks and its
// stored state come with its own toggle (docks/editor for RANDOM, RESET, HISTORY and VAIVÉN).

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

void VornTembraEditor::storeDockState()
{
    if (settings == nullptr)
        return;
    if (randomDock != nullptr)
        settings->setValue (vorn::tembra::randomSettingKey, randomDock->getState());
    if (resetPanel != nullptr)
        settings->setValue (vorn::tembra::resetSettingKey, resetPanel->getState());
    settings->saveIfNeeded();
}

std::unique_ptr<vorn::pad::Panel> VornTembraEditor::makePadPanel()
{
    const auto& palette = vorn::tembra::getPalette (vorn::tembra::currentSkin());
    vorn::pad::Style style;
    style.title = "WXYZ";
    style.background = palette.background;
    style.surface = palette.well;
    style.ink = palette.text;
    style.muted = vorn::legible::reach (palette.textDim, palette.panel, 5.0f);
    style.accent = palette.accent;
    style.rule = palette.groove;
    style.fontMaker = [] (float h)
    { return vorn::tembra::LookAndFeel::font (h); };
    style.painter = [] (juce::Graphics& g, juce::Rectangle<float> area, juce::String const& title)
    { vorn::tembra::LookAndFeel::drawPanel (g, area, title); };

    auto notice = [this] (juce::String const& text)
    { this->say (text); };
    auto midiMenu = [this, notice] (std::vector<int> const& axes, juce::String const& title, juce::Component& anchor)
    {
        std::vector<int> targets;
        for (const int axis : axes)
            targets.push_back (vorn::tembra::kNumParams + axis);
        vorn::tembra::ui::showMidiMenuFor (processorRef, targets, title, anchor, notice);
    };
    auto panel = std::make_unique<vorn::pad::Panel> (*processorRef.padEngine, std::move (style), std::move (midiMenu), notice, nullptr);

    // The close is asked for from inside the panel: it runs later, so the panel is not destroyed
    // while it handles its own key.
    panel->onClose = postedClose (*panel, &VornTembraEditor::toggleWxyz);
    return panel;
}

void VornTembraEditor::toggleWxyz()
{
    if (padPanel != nullptr)
    {
        // A pad the pointer still holds is let go by the closing panel, as a release would; its
        // gesture is then named as the release would have named it.
        const bool holding = processorRef.padEngine != nullptr && processorRef.padEngine->handHeld;
        padPanel.reset();
        if (holding)
        {
            processorRef.parameters.syncToTree();
            nameGesture();
        }
        dockClosed (wxyzKey);
        return;
    }
    closeEveryDock();
    padPanel = makePadPanel();
    showDock (*padPanel, wxyzKey);
}
