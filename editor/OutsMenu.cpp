/*
 * Turns an eight-bit routing mask into a popup menu and the chosen item back into a new mask with
 * its label. A set bit i puts line i on its own out, a clear one on MAIN. The menu is shown
 * asynchronously, and its result is decoded against the mask copied at opening; the state of the
 * host's buses affects the titles, not the mask.
 */
#include "editor/OutsMenu.h"

namespace vorn::multiout
{
    namespace
    {
        constexpr int lines = 8;
        // Bits 0 to 7 set, one for each line, so it has to change together with lines.
        constexpr int everyLine = 255;

        juce::String outName (int line) { return "OUT " + juce::String (line + 2); }
    }

    bool busOpen (juce::AudioProcessor const& processor, int line)
    {
        const int index = line + 1;
        if (index >= processor.getBusCount (false))
            return false;
        const auto* bus = processor.getBus (false, index);
        return bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0;
    }

    juce::PopupMenu buildMenu (juce::AudioProcessor const& processor, juce::StringArray const& names, int mask)
    {
        juce::PopupMenu menu;
        menu.addSectionHeader ("OUTS: each drum on MAIN or on its own out");
        for (int i = 0; i < lines; ++i)
        {
            const bool own = (mask >> i & 1) != 0;
            juce::PopupMenu line;
            line.addItem (lineBase + 2 * i, "MAIN  (1-2)", true, ! own);
            line.addItem (lineBase + 2 * i + 1, outName (i) + "  (" + juce::String (2 * i + 3) + "-" + juce::String (2 * i + 4) + ")  - leaves the main mix", true, own);
            auto title = names[i] + "   >   " + (own ? outName (i) : juce::String ("MAIN"));
            if (own && ! busOpen (processor, i))
                title << "   (not open in the host: on MAIN)";
            menu.addSubMenu (title, line);
        }
        menu.addSeparator();
        // Each of these two items is greyed out when the mask already has its value; choose does
        // not compare them with the mask itself.
        menu.addItem (allOnMain, "ALL ON MAIN", mask != 0);
        menu.addItem (eachItsOwn, "EACH ITS OWN OUT", mask != everyLine);
        menu.addSeparator();
        for (const auto* help : { "The host opens the outs: Logic, the MULTI OUTPUT version + the mixer's +;",
                                  "Ableton, another track's AUDIO FROM; Bitwig / Reaper, the plug-in's outputs",
                                  "An out the host has not opened plays on MAIN. Saved with the project, never with a preset" })
            menu.addItem (-1, help, false);
        return menu;
    }

    std::optional<Choice> choose (int result, int mask, juce::StringArray const& names)
    {
        if (result <= 0)
            return std::nullopt;
        if (result == allOnMain)
            return Choice { 0, "OUTS  ALL ON MAIN" };
        if (result == eachItsOwn)
            return Choice { everyLine, "OUTS  EACH ITS OWN" };

        // Both items of a line halve to the same index: 106 and 107 give 3.
        const int i = (result - lineBase) / 2;
        if (result < lineBase || i >= lines)
            return std::nullopt;
        // Parity tells the two items apart only because lineBase is even.
        const bool own = (result & 1) != 0;
        const int next = own ? (mask | 1 << i) : (mask & ~(1 << i));
        if (next == mask)
            return std::nullopt;
        return Choice { next, "OUTS  " + names[i] + " > " + (own ? outName (i) : juce::String ("MAIN")) };
    }

    void showMenu (juce::Component& target, juce::AudioProcessor const& processor, juce::StringArray const& names, int mask, OnChosen onChosen)
    {
        juce::Component::SafePointer<juce::Component> safe (&target);
        // The lambda holds copies because it runs after showMenu has returned, when the caller's
        // names may be gone.
        buildMenu (processor, names, mask).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), [safe, names, mask, onChosen] (int result)
                                                          {
                                                              if (safe == nullptr || ! onChosen)
                                                                  return;
                                                              if (const auto choice = choose (result, mask, names))
                                                                  onChosen (choice->mask, choice->label); });
    }
}
