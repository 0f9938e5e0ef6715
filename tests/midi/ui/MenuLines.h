#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::test
{
    // A menu as lines: "# header", "id text" with " [off]" and " [tick]" marks, "-" for a
    // separator, "> title" before a submenu's own lines (indented by two blanks).
    inline void menuLines (juce::PopupMenu const& menu, juce::StringArray& lines, juce::String const& indent = {})
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                lines.add (indent + "-");
            else if (item.isSectionHeader)
                lines.add (indent + "# " + item.text);
            else if (item.subMenu != nullptr)
            {
                lines.add (indent + "> " + item.text);
                menuLines (*item.subMenu, lines, indent + "  ");
            }
            else
                lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " [off]") + (item.isTicked ? " [tick]" : ""));
        }
    }

    inline juce::StringArray menuLines (juce::PopupMenu const& menu)
    {
        juce::StringArray lines;
        menuLines (menu, lines);
        return lines;
    }
}
