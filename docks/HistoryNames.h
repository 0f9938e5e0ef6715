#pragma once

#include <juce_core/juce_core.h>

namespace vorn::tembra::ui
{
    // The naming of undo transactions. A name is the label the HISTORY panel shows, the unit
    // separator U+001F, then the wall-clock milliseconds since 1970 at which it was made. Every
    // undoable action of the program names its transaction with name(); the panel reads the label
    // back with labelOf().
    //
    // The panel (docks/ui) derives from this class, so HistoryPanel::name and
    // HistoryPanel::labelOf are these functions; the headless core names its transactions
    // through HistoryNames and so needs no window header.
    class HistoryNames
    {
    public:
        static constexpr juce::juce_wchar separator = 0x1f;

        // label + U+001F + the current milliseconds since 1970-01-01 UTC (the time of day:
        // seconds * 1000 + microseconds / 1000, truncated).
        static juce::String name (juce::String const& label);

        // The text before the first U+001F (the whole text when there is none); "CHANGE" when
        // that is empty.
        static juce::String labelOf (juce::String const& name);

        // The moment a name was made, in milliseconds since 1970: the text after the first
        // U+001F read as a leading whole number (0 when there is none). Only a moment above 0
        // is a time to show.
        static juce::int64 momentOf (juce::String const& name);
    };
}
