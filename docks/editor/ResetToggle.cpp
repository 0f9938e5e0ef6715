/*
 * Opens or destroys the reset panel, with the resetPanel pointer itself as the open state.
 */
#include "editor/VornTembraEditor.h"

void VornTembraEditor::toggleResetPanel()
{
    if (resetPanel != nullptr)
    {
        resetPanel.reset();
        dockClosed (resetKey);
        return;
    }
    closeEveryDock();
    // Also a RandomDock, but held by its own pointer and key.
    resetPanel = std::make_unique<vorn::tembra::ui::RandomDock> (std::vector<vorn::tembra::ui::RandomDock::Chip> {}, std::vector<vorn::tembra::ui::RandomDock::Quick> {},
                                                                 juce::StringArray {}, vorn::tembra::ui::RandomDock::Words {});
    showDock (*resetPanel, resetKey);
}
