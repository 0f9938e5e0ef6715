#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::tembra::ui
{
    // Item ids of the preset, kit and sequence menus: a factory preset at list position i is
    // i + 1, a listed file at position j of the menu's captured list firstFile + j, the save item
    // of a half saveHalf; 0 or less is a dismissal.
    namespace fileMenuId
    {
        constexpr int firstFile = 1000;
        constexpr int saveHalf = 999;
    }

    // The files of folder matching pattern ("*.tembra"), files only, not in sub-folders, in the
    // order the listing gives them. A missing folder lists nothing and is not created.
    juce::Array<juce::File> listUserFiles (juce::File const& folder, juce::String const& pattern);

    // The preset menu: the factory presets under a header per bank ("A QUIET BOARD" for INIT),
    // the one ticked that is the current program under its own name, then "MY PRESETS" with the
    // files, when there are any.
    juce::PopupMenu presetMenu (int currentProgram, juce::String const& presetName, juce::Array<juce::File> const& files);

    // The KITS (sequence false) or SEQUENCES menu: its header, the factory presets ticked by the
    // half's current name, the half's own files (the first numHalfFiles of files) and the preset
    // files after them, each in its submenu when it has any, and the save item.
    juce::PopupMenu halfMenu (bool sequence, juce::String const& currentName, juce::Array<juce::File> const& files,
                              int numHalfFiles);

    // A file name to offer in a save chooser: the first of the names that is neither empty nor
    // starts with a dot, made legal as a file name, else "UNTITLED".
    juce::String suggestedName (juce::StringArray const& names);

    // The words a half's menu, chooser and notices use.
    struct HalfWords
    {
        const char* header;
        const char* ownFiles;
        const char* fromPresets;
        const char* saveItem;
        const char* chooserTitle;
        const char* word;       // "KIT" or "SEQUENCE"
        const char* otherStays; // "THE SEQUENCE STAYS" or "THE KIT STAYS"
        const char* savedInto;  // "MY KITS" or "MY SEQUENCES"
    };

    HalfWords const& halfWords (bool sequence);
}
