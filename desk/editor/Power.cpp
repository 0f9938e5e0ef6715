#include "docks/ui/HistoryPanel.h"
#include "editor/VornTembraEditor.h"
#include "model/ParamTable.h"

namespace
{
    constexpr int lineKind = 5;
    constexpr int firstSection = 256;
    // ECHO, SPACE, ESCUCHA, DIRECTORIO and CRUCE: their on switches and names.
    constexpr int sectionPower[] = { vorn::tembra::kEchoOn, vorn::tembra::kSpaceOn, vorn::tembra::kEscOn, vorn::tembra::kDirOn, vorn::tembra::kCruOn };
    const char* const sectionNames[] = { "ECHO", "SPACE", "ESCUCHA", "DIRECTORIO", "CRUCE" };
}

void VornTembraEditor::togglePower (int line, int kind)
{
    int p = 0;
    juce::String name;
    if (kind >= firstSection && kind < firstSection + (int) std::size (sectionPower))
    {
        p = sectionPower[kind - firstSection];
        name = sectionNames[kind - firstSection];
    }
    else
    {
        const int l = juce::jlimit (0, VornTembraProcessor::numLines - 1, line);
        const int module = juce::jlimit (0, lineKind, kind);
        p = l * vorn::tembra::kParamsPerLine + vorn::tembra::modulePower (module);
        // A kind outside the table switches its clamp, with no module word in its name.
        const auto word = module == kind ? vorn::tembra::moduleName (module) : juce::String();
        name = kind == lineKind ? "LINE " + juce::String (l + 1) : juce::String (l + 1) + " " + word;
    }

    auto* parameter = processorRef.params[(size_t) p];
    const bool on = processorRef.rawValues[(size_t) p]->load() > 0.5f;
    const auto label = name + (! on ? " ON" : kind == lineKind ? " MUTED"
                                                               : " OFF");

    processorRef.undoManager.beginNewTransaction (vorn::tembra::ui::HistoryPanel::name (label));
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (on ? 0.0f : 1.0f));
    parameter->endChangeGesture();
    // The tree records the change on its own timer: write it into this transaction now.
    processorRef.parameters.syncToTree();

    say (name + (! on ? "  ON" : kind == lineKind ? "  MUTED  (EVERY SETTING STAYS)"
                                                  : "  OFF  (EVERY SETTING STAYS)"));
    boardView.repaint();
}
