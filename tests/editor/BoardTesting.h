/*
 * Helpers that let the board's tests read the undo history and popup menus as plain values, with
 * no menu on screen. walk copies a juce::PopupMenu into a tree of MenuEntry, and items and find
 * then search that tree. The copies hold ids, texts and flags, so a test can still compare them
 * once the menu itself is gone.
 */
#pragma once

#include "EditorRig.h"

#include "docks/ui/HistoryPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vorn::test
{
    inline int undoSteps (EditorRig& rig) { return rig.processor->undoManager.getUndoDescriptions().size(); }

    // The label of the newest undo step.
    inline juce::String lastLabel (EditorRig& rig)
    {
        return vorn::tembra::ui::HistoryPanel::labelOf (rig.processor->undoManager.getUndoDescription());
    }

    // One entry of a menu as a test reads it: headers and separators included, submenus walked.
    struct MenuEntry
    {
        int id = 0;
        juce::String text;
        bool ticked = false, enabled = false, header = false, separator = false;
        std::vector<MenuEntry> sub;
    };

    inline std::vector<MenuEntry> walk (juce::PopupMenu const& menu)
    {
        std::vector<MenuEntry> entries;
        // The iterator stays on one level, so submenus are walked by recursion and kept under
        // their own entry.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            MenuEntry e { item.itemID, item.text, item.isTicked, item.isEnabled, item.isSectionHeader, item.isSeparator, {} };
            if (item.subMenu != nullptr)
                e.sub = walk (*item.subMenu);
            entries.push_back (e);
        }
        return entries;
    }

    // The items that can be chosen (no headers, separators or submenus), depth first.
    inline std::vector<MenuEntry> items (std::vector<MenuEntry> const& entries)
    {
        std::vector<MenuEntry> out;
        for (const auto& e : entries)
        {
            if (! e.sub.empty())
                for (const auto& s : items (e.sub))
                    out.push_back (s);
            else if (! e.header && ! e.separator)
                out.push_back (e);
        }
        return out;
    }

    // The result points into the vector passed in, so keep that vector in a variable while using
    // it. Null when no entry matches; an entry with a submenu never matches itself, but its
    // children are searched.
    inline const MenuEntry* find (std::vector<MenuEntry> const& entries, int id)
    {
        for (const auto& e : entries)
        {
            if (e.id == id && e.sub.empty() && ! e.header)
                return &e;
            if (auto* s = find (e.sub, id))
                return s;
        }
        return nullptr;
    }
}
