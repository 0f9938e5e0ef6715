#include "editor/VornTembraEditor.h"
#include "editor/style/Legible.h"
#include "midi/ui/MidiLearnMenu.h"
#include "model/ParamTable.h"

// The docks open one at a time over the editor. What each dock shows, its keys and its stored
// state come with the dock itself; here they are opened, closed and laid out.

namespace
{
    using vorn::tembra::ui::RandomDock;

    std::unique_ptr<RandomDock> makeToolDock()
    {
        return std::make_unique<RandomDock> (std::vector<RandomDock::Chip> {}, std::vector<RandomDock::Quick> {}, juce::StringArray {}, RandomDock::Words {});
    }
}

// Opens the dock held by slot with make, after closing every other open dock, or closes it.
template <typename Dock, typename Make>
void VornTembraEditor::toggleDock (std::unique_ptr<Dock>& slot, Make make)
{
    if (slot != nullptr)
        slot.reset();
    else
    {
        // The slot opened is empty, so closing every dock closes the others.
        if (padPanel != nullptr)
            toggleWxyz();
        randomDock.reset();
        resetPanel.reset();
        vaivenDock.reset();
        historyPanel.reset();
        slot = make();
        content.addAndMakeVisible (*slot);
    }
    layoutContent();
}

void VornTembraEditor::toggleRandomDock() { toggleDock (randomDock, makeToolDock); }

void VornTembraEditor::toggleResetPanel() { toggleDock (resetPanel, makeToolDock); }

void VornTembraEditor::toggleVaiven()
{
    toggleDock (vaivenDock, []
                { return std::make_unique<vorn::tembra::ui::VaivenDock>(); });
}

void VornTembraEditor::toggleHistory()
{
    toggleDock (historyPanel, []
                { return std::make_unique<vorn::tembra::ui::HistoryPanel>(); });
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
    juce::Component::SafePointer<VornTembraEditor> safe (this);
    panel->onClose = [safe]
    {
        juce::MessageManager::callAsync ([safe]
                                         {
                                             if (safe != nullptr && safe->padPanel != nullptr)
                                                 safe->toggleWxyz(); });
    };
    return panel;
}

void VornTembraEditor::toggleWxyz()
{
    const bool opening = padPanel == nullptr;
    // A pad the pointer still holds is let go by the closing panel, as a release would; its
    // gesture is then named as the release would have named it.
    const bool holding = ! opening && processorRef.padEngine != nullptr && processorRef.padEngine->handHeld;
    toggleDock (padPanel, [this]
                { return makePadPanel(); });
    wxyzKey.setToggleState (opening, juce::dontSendNotification);
    if (opening)
        padPanel->grabKeyboardFocus();
    else
    {
        if (holding)
        {
            processorRef.parameters.syncToTree();
            nameGesture();
        }
        if (isShowing())
            grabKeyboardFocus();
    }
}
