/*
 * Shows an undo manager's history as a list and moves through it when a row is clicked. Two string
 * lists, done and undone, mirror the manager; reload refreshes them on a timer and around a jump,
 * and the row methods derive kind, text and time from them. A click goes through goTo, which finds
 * the row again after a refresh, then undoes or redoes step by step and returns a notice for
 * onNotice. The manager is held by reference and must outlive the panel.
 */
#include "docks/ui/HistoryPanel.h"

#include "editor/style/Legible.h"
#include "editor/style/LookAndFeel.h"
#include "editor/style/Skin.h"

#include <cstdlib>

namespace vorn::tembra::ui
{
    namespace
    {
        using vorn::tembra::LookAndFeel;

        juce::String steps (int n)
        {
            return juce::String (n) + (n == 1 ? " STEP" : " STEPS");
        }

        // What can be redone is drawn fainter, but still legible against the panel.
        juce::Colour futureColour (vorn::tembra::Palette const& p)
        {
            // Made opaque and faded 35 per cent towards the panel colour first, so the contrast is
            // measured on the colour as drawn; below 3.0 it goes through reach.
            const auto faded = p.textDim.withAlpha (1.0f).interpolatedWith (p.panel, 0.35f);
            return vorn::legible::contrastRatio (faded, p.panel) < 3.0f ? vorn::legible::reach (faded, p.panel, 3.0f) : faded;
        }
    }

    HistoryPanel::HistoryPanel (juce::UndoManager& undoManager) : undo (undoManager)
    {
        setWantsKeyboardFocus (true);

        list.setModel (this);
        list.setRowHeight (rowHeight);
        list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
        list.setWantsKeyboardFocus (false);
        addAndMakeVisible (list);

        closeKey.getProperties().set ("style", "pill");
        closeKey.setTooltip ("Close HISTORY (ESC)");
        closeKey.setWantsKeyboardFocus (false);
        closeKey.setMouseClickGrabsKeyboardFocus (false);
        closeKey.onClick = [this]
        {
            if (onClose)
                onClose();
        };
        addAndMakeVisible (closeKey);

        reload();
        startTimer (reloadMs);
    }

    HistoryPanel::~HistoryPanel()
    {
        // The list holds a plain pointer to this panel as its model, cleared before the panel's
        // members go.
        list.setModel (nullptr);
        stopTimer();
    }

    bool HistoryPanel::reload()
    {
        const auto nowDone = undo.getUndoDescriptions();
        const auto nowUndone = undo.getRedoDescriptions();
        // Unchanged names end the refresh here, so the timer doesn't scroll the list back to NOW
        // while the user is looking elsewhere.
        if (nowDone == done && nowUndone == undone)
            return false;

        done = nowDone;
        undone = nowUndone;
        list.updateContent();
        list.scrollToEnsureRowIsOnscreen (undone.size());
        list.repaint();
        return true;
    }

    // Redo rows come first, then the done ones, then OPENED, the state before the first listed
    // step. With 2 undone and 3 done that is 6 rows: 0 and 1 future, 2 NOW, 3 and 4 past, 5
    // OPENED.
    int HistoryPanel::getNumRows() { return undone.size() + done.size() + 1; }

    bool HistoryPanel::isOpened (int row) const { return row == undone.size() + done.size(); }

    juce::String HistoryPanel::nameOf (int row) const
    {
        const int r = undone.size();
        if (row < 0 || isOpened (row))
            return {};
        // The manager lists the nearest redo first, so that half is reversed to put it just above
        // NOW: with 2 undone, row 0 is undone[1], row 1 undone[0] and row 2 done[0].
        return row < r ? undone[r - 1 - row] : done[row - r];
    }

    HistoryPanel::Kind HistoryPanel::kindOf (int row) const
    {
        const int r = undone.size();
        if (row < r)
            return Kind::future;
        // With nothing done, row r is also OPENED, which then reads as NOW.
        return row == r ? Kind::now : Kind::past;
    }

    juce::String HistoryPanel::textOf (int row) const
    {
        const auto text = isOpened (row) ? juce::String ("OPENED") : labelOf (nameOf (row)).toUpperCase();
        return kindOf (row) == Kind::now ? "NOW   " + text : text;
    }

    juce::String HistoryPanel::timeOf (int row) const
    {
        // A name without a stamp gives 0 and leaves the time blank.
        const auto moment = isOpened (row) ? 0 : momentOf (nameOf (row));
        return moment > 0 ? juce::Time (moment).formatted ("%H:%M:%S") : juce::String();
    }

    void HistoryPanel::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool)
    {
        if (row < 0 || row >= getNumRows())
            return;

        const auto& p = getPalette (currentSkin());
        const auto kind = kindOf (row);
        const int innerHeight = juce::jmax (0, h - 2);

        if (kind == Kind::now)
        {
            g.setColour (p.accent.withAlpha ((juce::uint8) 0x38));
            g.fillRoundedRectangle (juce::Rectangle<int> (2, 1, juce::jmax (0, w - 4), innerHeight).toFloat(), 3.0f);
            g.setColour (p.accent);
            g.fillRect (2, 5, 2, juce::jmax (0, innerHeight - 8));
        }

        const auto textColour = kind == Kind::now ? p.text : kind == Kind::past ? p.text.withAlpha ((juce::uint8) 0xcc)
                                                                                : futureColour (p);
        g.setColour (textColour);
        g.setFont (LookAndFeel::font (13.5f));
        g.drawText (textOf (row), juce::Rectangle<int> (12, 1, juce::jmax (0, w - 88), innerHeight), juce::Justification::centredLeft, true);

        g.setColour (kind == Kind::future ? textColour : vorn::legible::reach (p.textDim, p.panel, 5.0f));
        g.setFont (LookAndFeel::font (12.0f));
        g.drawText (timeOf (row), juce::Rectangle<int> (10, 1, juce::jmax (0, w - 20), innerHeight), juce::Justification::centredRight, true);
    }

    void HistoryPanel::listBoxItemClicked (int row, juce::MouseEvent const&)
    {
        const auto notice = goTo (row);
        if (notice.isNotEmpty() && onNotice)
            onNotice (notice);
    }

    juce::String HistoryPanel::goTo (int row)
    {
        if (row < 0 || row >= getNumRows())
            return {};

        const bool opened = isOpened (row);
        // Taken before reload, which may shift the rows: with nothing undone and one new step
        // since the last tick, the name clicked at row 3 now sits at row 4.
        const auto clicked = nameOf (row);
        reload();

        // The row that still carries the clicked name, the nearest to where it was clicked
        // (two steps may carry the same name, as unnamed ones do); OPENED stays the last row.
        int target = opened ? getNumRows() - 1 : -1;
        // Of equal names at rows 2 and 6, a click on 5 takes 6; at equal distance the upper row
        // stays.
        for (int r = 0; ! opened && r < getNumRows() - 1; ++r)
            if (nameOf (r) == clicked && (target < 0 || std::abs (r - row) < std::abs (target - row)))
                target = r;
        if (target < 0)
            return {};

        const int now = undone.size();
        int moved = 0;
        juce::String notice;
        if (target < now)
        {
            // From NOW at row 2, row 0 takes two redos and row 5 three undos. A step the manager
            // refuses ends the loop, so moved counts the steps really taken; a click on NOW moves
            // nothing and gives no notice.
            while (moved < now - target && undo.redo())
                ++moved;
            if (moved > 0)
                notice = "REDO  |  FORWARD " + steps (moved);
        }
        else
        {
            while (moved < target - now && undo.undo())
                ++moved;
            if (moved > 0)
                notice = "UNDO  |  BACK " + steps (moved);
        }
        reload();
        return notice;
    }

    void HistoryPanel::paint (juce::Graphics& g)
    {
        const auto& p = getPalette (currentSkin());
        g.setColour (p.background.withAlpha ((juce::uint8) 0xf5));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
        LookAndFeel::drawPanel (g, getLocalBounds().toFloat(), "HISTORY");

        g.setColour (vorn::legible::reach (p.textDim, p.panel, 5.0f));
        g.setFont (LookAndFeel::font (12.0f));
        g.drawText ("CLICK A STEP TO GO THERE", juce::Rectangle<int> (16, getHeight() - 36, getWidth() - 120, 24), juce::Justification::centredLeft, true);
    }

    void HistoryPanel::resized()
    {
        const int w = getWidth(), h = getHeight();
        // Ends at h - 44, 8 pixels above the close key.
        list.setBounds (12, 40, juce::jmax (0, w - 24), juce::jmax (0, h - 84));
        closeKey.setBounds (w - 92, h - 36, 76, 24);
    }

    bool HistoryPanel::keyPressed (juce::KeyPress const& key)
    {
        if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown())
            return false;
        if (onClose)
            onClose();
        return true;
    }

    void HistoryPanel::timerCallback() { reload(); }
}
