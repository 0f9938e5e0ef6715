#include "editor/VornTembraEditor.h"

// The VAIVÉN dock: the shores, the crossing's keys and boxes and KEEP, closing itself through a
// posted close and telling what it did in the status line. Closed, its key stays lit while
// VAIVÉN is on: the crossing goes on without the dock.
void VornTembraEditor::toggleVaiven()
{
    if (vaivenDock != nullptr)
    {
        vaivenDock.reset();
        dockClosed (vaivenKey, processorRef.rawValues[(size_t) vorn::tembra::kVaivenOn]->load() > 0.5f);
        return;
    }

    closeEveryDock();
    vaivenDock = std::make_unique<vorn::tembra::ui::VaivenDock> (processorRef);
    vaivenDock->onNotice = [this] (juce::String const& text)
    { say (text); };
    vaivenDock->onClose = postedClose (*vaivenDock, &VornTembraEditor::toggleVaiven);
    showDock (*vaivenDock, vaivenKey);
}
