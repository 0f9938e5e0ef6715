/*
 * Opens the random dock or, when it is already there, destroys it and reports its key closed; a
 * null pointer means closed.
 */
#include "editor/VornTembraEditor.h"

void VornTembraEditor::toggleRandomDock()
{
    if (randomDock != nullptr)
    {
        randomDock.reset();
        dockClosed (randomKey);
        return;
    }
    if (thanksPage.isVisible())
        thanksPage.close();
    closeEveryDock();
    // Chips, quicks, strings and words all start empty.
    randomDock = std::make_unique<vorn::tembra::ui::RandomDock> (std::vector<vorn::tembra::ui::RandomDock::Chip> {}, std::vector<vorn::tembra::ui::RandomDock::Quick> {},
                                                                 juce::StringArray {}, vorn::tembra::ui::RandomDock::Words {});
    showDock (*randomDock, randomKey);
}
