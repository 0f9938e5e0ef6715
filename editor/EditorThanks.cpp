#include "editor/VornTembraEditor.h"

void VornTembraEditor::showThanks()
{
    // The page covers the canvas: whatever dock is open closes first, through its own toggle.
    closeEveryDock();
    thanksPage.showOver (content);
}
