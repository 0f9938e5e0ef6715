#include "editor/VornTembraEditor.h"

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
    const bool opening = vaivenDock == nullptr;
    toggleDock (vaivenDock, [this]
                {
                    auto dock = std::make_unique<vorn::tembra::ui::VaivenDock> (processorRef);
                    dock->onNotice = [this] (juce::String const& text)
                    { say (text); };
                    // Posted, so the dock is never destroyed inside its own key or click.
                    dock->onClose = [safe = juce::Component::SafePointer<VornTembraEditor> (this)]
                    {
                        juce::MessageManager::callAsync ([safe]
                                                         {
                                                             if (safe != nullptr && safe->vaivenDock != nullptr)
                                                                 safe->toggleVaiven(); });
                    };
                    return dock; });

    if (opening)
    {
        vaivenDock->grabKeyboardFocus();
        vaivenKey.setToggleState (true, juce::dontSendNotification);
        return;
    }
    vaivenKey.setToggleState (processorRef.rawValues[(size_t) vorn::tembra::kVaivenOn]->load() > 0.5f, juce::dontSendNotification);
    if (isShowing())
        grabKeyboardFocus();
}

void VornTembraEditor::toggleHistory()
{
    toggleDock (historyPanel, []
                { return std::make_unique<vorn::tembra::ui::HistoryPanel>(); });
}

void VornTembraEditor::toggleWxyz()
{
    const bool opening = padPanel == nullptr;
    toggleDock (padPanel, []
                { return std::make_unique<vorn::pad::Panel>(); });
    wxyzKey.setToggleState (opening, juce::dontSendNotification);
    if (opening)
        padPanel->grabKeyboardFocus();
}
