#include "editor/VornTembraEditor.h"

// The HISTORY dock: the panel on the processor's one undo history, closing itself through a
// posted close and telling its jumps in the status line.
void VornTembraEditor::toggleHistory()
{
    if (historyPanel != nullptr)
    {
        historyPanel.reset();
        dockClosed (historyKey);
        return;
    }

    closeEveryDock();
    historyPanel = std::make_unique<vorn::tembra::ui::HistoryPanel> (processorRef.undoManager);
    historyPanel->onClose = postedClose (*historyPanel, &VornTembraEditor::toggleHistory);
    historyPanel->onNotice = [this] (juce::String const& text)
    { say (text); };
    showDock (*historyPanel, historyKey);
}
