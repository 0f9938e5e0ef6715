#include "editor/VornTembraEditor.h"

// Stand-ins for the editor functions the board calls that belong to the desk's step menu and to
// the MIDI menus; each gives way to the neighbour's own.

void VornTembraEditor::showStepMenu (int, int, juce::Point<int>)
{
}

void VornTembraEditor::showMidiLearnMenu (int, juce::String const&)
{
}
