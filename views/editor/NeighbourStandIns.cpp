#include "docks/ui/HistoryPanel.h"
#include "editor/VornTembraEditor.h"
#include "model/ParamTable.h"

// Stand-ins for the editor functions the board calls that belong to the desk and to the MIDI
// menus; each does the least the board needs and gives way to the neighbour's own.

namespace
{
    constexpr int kSections[] = { vorn::tembra::kEchoOn, vorn::tembra::kSpaceOn, vorn::tembra::kEscOn, vorn::tembra::kDirOn, vorn::tembra::kCruOn };
}

void VornTembraEditor::togglePower (int line, int kind)
{
    int index = -1;
    juce::String name;
    if (kind >= 0 && kind <= 5 && line >= 0 && line < VornTembraProcessor::numLines)
    {
        index = line * vorn::tembra::kParamsPerLine + vorn::tembra::modulePower (kind);
        name = "LINE " + juce::String (line + 1) + " " + vorn::tembra::moduleName (kind);
    }
    else if (kind >= 256 && kind <= 260)
    {
        index = kSections[kind - 256];
        name = vorn::tembra::getParamSpec (index).name.toUpperCase();
    }
    if (index < 0)
        return;

    auto values = processorRef.currentValues();
    const bool on = values[(size_t) index] <= 0.5f;
    values[(size_t) index] = on ? 1.0f : 0.0f;
    const auto label = name + (on ? " ON" : " OFF");
    processorRef.setValues (values, vorn::tembra::ui::HistoryPanel::name (label));
    say (label + "  |  UNDO TAKES IT BACK");
    boardView.repaint();
}

void VornTembraEditor::selectPage (int page)
{
    deskPage = juce::jlimit (0, 7, page);
    if (deskPage >= 1 && deskPage <= 6)
        deskSection = deskPage - 1;
    else if (deskPage == 7 && deskSection < 256)
        deskSection = 256;
    for (int k = 0; k < (int) pageKeys.size(); ++k)
        pageKeys[(size_t) k]->setToggleState (k == deskPage, juce::dontSendNotification);
    bindDesk();
    boardView.repaint();
}

void VornTembraEditor::showStepMenu (int, int, juce::Point<int>)
{
}

void VornTembraEditor::showMidiLearnMenu (int, juce::String const&)
{
}
