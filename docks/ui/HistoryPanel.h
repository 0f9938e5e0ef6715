#pragma once

#include "docks/HistoryNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vorn::tembra::ui
{
    // The HISTORY panel: the one undo history as rows, what can be redone on top, the NOW row
    // (the last step made), what can be undone below it, and OPENED, the state before the oldest
    // step the history holds. A click undoes or redoes to the row clicked. It reads the undo
    // manager every 200 ms, so steps made anywhere show. It names the program's transactions
    // through its base, so HistoryPanel::name and labelOf are the core's naming.
    class HistoryPanel : public juce::Component, public juce::ListBoxModel, private juce::Timer, public HistoryNames
    {
    public:
        enum class Kind
        {
            future,
            now,
            past
        };

        static constexpr int rowHeight = 24;
        static constexpr int reloadMs = 200;

        explicit HistoryPanel (juce::UndoManager& undoManager);
        ~HistoryPanel() override;

        void paint (juce::Graphics& g) override;
        bool keyPressed (juce::KeyPress const& key) override;
        void resized() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, juce::MouseEvent const&) override;

        // Reads the undo manager again; true when the lists changed (the list is then updated,
        // scrolled to show NOW and repainted), false when they did not (nothing is repainted).
        bool reload();

        // Undoes or redoes to the row clicked, found again by its name in the history as it is
        // now, so a step made since the last reload cannot shift the click onto another row. The
        // notice it gave ("UNDO  |  BACK n STEPS", ...), empty when nothing moved.
        juce::String goTo (int row);

        // What a row shows: its kind, its text ("NOW   " first on the NOW row) and its time.
        Kind kindOf (int row) const;
        juce::String textOf (int row) const;
        juce::String timeOf (int row) const;

        std::function<void()> onClose;
        std::function<void (juce::String const&)> onNotice;

        juce::ListBox list;
        juce::TextButton closeKey { "CLOSE" };
        juce::StringArray done;   // what can be undone, most recent first
        juce::StringArray undone; // what can be redone, nearest first

    private:
        void timerCallback() override;
        // The transaction name behind a row; empty for OPENED.
        juce::String nameOf (int row) const;
        bool isOpened (int row) const;

        juce::UndoManager& undo;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPanel)
    };
}
