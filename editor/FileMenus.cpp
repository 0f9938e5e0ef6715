/*
 * Fills the popup menus that list factory presets and user files, and supplies the wording and
 * file names that go with them. The builders return a menu without showing it or acting on it, so
 * the caller has to match the result against the same file array it passed in. Factory items and
 * file items get their ids from list positions, through two helpers that the preset menu and both
 * half menus share.
 */
#include "editor/FileMenus.h"

#include "presets/FactoryPresets.h"

namespace vorn::tembra::ui
{
    namespace
    {
        juce::String bankHeader (juce::String const& bank) { return bank == "INIT" ? juce::String ("A QUIET BOARD") : bank; }

        // The factory presets in list order, a header at each change of bank; ticked says which.
        template <typename Ticked>
        void addFactoryItems (juce::PopupMenu& menu, Ticked ticked)
        {
            const auto& presets = getFactoryPresets();
            juce::String bank;
            for (int i = 0; i < (int) presets.size(); ++i)
            {
                const auto& preset = presets[(size_t) i];
                // Compares with the preceding preset only, so a bank whose presets are not
                // adjacent in the list gets a header again for each run.
                if (preset.bank != bank)
                {
                    bank = preset.bank;
                    menu.addSectionHeader (bankHeader (bank));
                }
                // Ids start at 1 because a popup menu reports 0 when dismissed. They stay clear of
                // saveHalf (999) as long as the list has fewer than 999 presets.
                menu.addItem (i + 1, preset.name, true, ticked (i, preset.name));
            }
        }

        // The files from position first to end of files, as items firstFile + position.
        juce::PopupMenu fileItems (juce::Array<juce::File> const& files, int first, int end)
        {
            juce::PopupMenu sub;
            // j counts through the whole list, not the submenu: with 3 half files, the first
            // preset file gets id 1003, so the two submenus share no id.
            for (int j = first; j < end; ++j)
                sub.addItem (fileMenuId::firstFile + j, files[j].getFileNameWithoutExtension());
            return sub;
        }
    }

    juce::Array<juce::File> listUserFiles (juce::File const& folder, juce::String const& pattern)
    {
        if (! folder.isDirectory())
            return {};
        return folder.findChildFiles (juce::File::findFiles, false, pattern);
    }

    juce::PopupMenu presetMenu (int currentProgram, juce::String const& presetName, juce::Array<juce::File> const& files)
    {
        juce::PopupMenu menu;
        // Both tests are needed: saving the board under a new name leaves the program number as it
        // was, and a name alone could match more than one preset.
        addFactoryItems (menu, [&] (int i, juce::String const& name)
                         { return i == currentProgram && name == presetName; });
        if (! files.isEmpty())
            menu.addSubMenu ("MY PRESETS", fileItems (files, 0, files.size()));
        return menu;
    }

    juce::PopupMenu halfMenu (bool sequence, juce::String const& currentName, juce::Array<juce::File> const& files,
                              int numHalfFiles)
    {
        const auto& words = halfWords (sequence);
        // The count splits files into two ranges, so it must lie inside the array: 5 with 3 files
        // becomes 3, and the second submenu is left out.
        numHalfFiles = juce::jlimit (0, files.size(), numHalfFiles);

        juce::PopupMenu menu;
        menu.addSectionHeader (words.header);
        addFactoryItems (menu, [&] (int, juce::String const& name)
                         { return name == currentName; });
        if (numHalfFiles > 0)
            menu.addSubMenu (words.ownFiles, fileItems (files, 0, numHalfFiles));
        if (files.size() > numHalfFiles)
            menu.addSubMenu (words.fromPresets, fileItems (files, numHalfFiles, files.size()));
        menu.addSeparator();
        menu.addItem (fileMenuId::saveHalf, words.saveItem);
        return menu;
    }

    juce::String suggestedName (juce::StringArray const& names)
    {
        for (const auto& name : names)
        {
            const auto legal = juce::File::createLegalFileName (name.trim());
            if (legal.isNotEmpty() && ! legal.startsWithChar ('.'))
                return legal;
        }
        return "UNTITLED";
    }

    HalfWords const& halfWords (bool sequence)
    {
        // Static, so the returned reference stays valid after the call.
        static const HalfWords kit { "KITS  (THE PATCH, THE CORDS, LARGA DISTANCIA; THE SEQUENCE STAYS)",
                                     "MY KITS",
                                     "FROM MY PRESETS (THEIR KIT)",
                                     "SAVE THIS KIT ...",
                                     "Save this kit",
                                     "KIT",
                                     "THE SEQUENCE STAYS",
                                     "MY KITS" };
        static const HalfWords seq { "SEQUENCES  (THE STEPS, LOCKS, CABLE LOCKS; THE KIT STAYS)",
                                     "MY SEQUENCES",
                                     "FROM MY PRESETS (THEIR SEQUENCE)",
                                     "SAVE THIS SEQUENCE ...",
                                     "Save this sequence",
                                     "SEQUENCE",
                                     "THE KIT STAYS",
                                     "MY SEQUENCES" };
        return sequence ? seq : kit;
    }
}
