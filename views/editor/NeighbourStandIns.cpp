#include "editor/VornTembraEditor.h"

// A stand-in for the editor function the slot menu calls that belongs to the MIDI menus; it gives
// way to the MIDI menus' own.

void VornTembraEditor::showMidiLearnMenu (int, juce::String const&)
{
}
