#include "editor/FileMenus.h"
#include "editor/VornTembraEditor.h"

#include "presets/FactoryPresets.h"

// The preset menu with the factory presets and the user's preset files, stepping through the
// factory list, the KITS and SEQUENCES menus that apply one half of a preset or file, and the
// savers of the whole board and of each half.

namespace
{
    using FileKind = VornTembraProcessor::FileKind;
    namespace id = vorn::tembra::ui::fileMenuId;

    constexpr const char* undoBringsBack = "  |  UNDO BRINGS BACK WHAT YOU HAD";
    constexpr const char* presetPattern = "*.tembra";

    int numFactoryPresets() { return (int) vorn::tembra::getFactoryPresets().size(); }

    // "PRESET  |  NAME", with the undo clause when the load recorded an undo step.
    juce::String presetNotice (juce::String const& name, bool recorded)
    {
        return "PRESET  |  " + name.toUpperCase() + (recorded ? undoBringsBack : "");
    }

    juce::File folderOf (FileKind kind)
    {
        switch (kind)
        {
            case FileKind::kit: return VornTembraProcessor::getUserKitFolder();
            case FileKind::sequence: return VornTembraProcessor::getUserSequenceFolder();
            case FileKind::preset: break;
        }
        return VornTembraProcessor::getUserPresetFolder();
    }

    FileKind kindOf (bool sequence) { return sequence ? FileKind::sequence : FileKind::kit; }

    // The extension without its dot, as File::withFileExtension wants it.
    juce::String extensionOf (FileKind kind) { return VornTembraProcessor::fileExtension (kind).substring (1); }

    juce::String savedInto (FileKind kind)
    {
        return kind == FileKind::preset ? juce::String ("MY PRESETS") : juce::String (vorn::tembra::ui::halfWords (kind == FileKind::sequence).savedInto);
    }
}

//==============================================================================================
// The whole board

void VornTembraEditor::showPresetMenu()
{
    const auto files = vorn::tembra::ui::listUserFiles (VornTembraProcessor::getUserPresetFolder(), presetPattern);
    auto menu = vorn::tembra::ui::presetMenu (processorRef.getCurrentProgram(), processorRef.held.presetName, files);

    juce::Component::SafePointer<VornTembraEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetKey), [safe, files] (int result)
                        {
        if (auto* editor = safe.getComponent())
            editor->presetMenuChosen (result, files); });
}

void VornTembraEditor::presetMenuChosen (int result, juce::Array<juce::File> const& files)
{
    if (result >= id::firstFile)
    {
        const int j = result - id::firstFile;
        if (j < files.size() && processorRef.loadPresetFile (files[j]))
            say (presetNotice (processorRef.held.presetName, false));
    }
    else if (result >= 1 && result <= numFactoryPresets())
    {
        const bool recorded = processorRef.loadFactoryPreset (result - 1);
        say (presetNotice (processorRef.held.presetName, recorded));
    }

    // Whatever was chosen, also nothing, the held step is let go, after an encoder stroke still
    // open on it has become its own undo step.
    closeDeskStroke();
    heldStepIndex = -1;
    bindDesk();
    boardView.repaint();
}

void VornTembraEditor::stepPreset (int step)
{
    const int n = numFactoryPresets();
    if (n <= 0)
        return;

    const int index = ((processorRef.getCurrentProgram() + step) % n + n) % n;
    const bool recorded = processorRef.loadFactoryPreset (index);

    heldStepIndex = -1;
    bindDesk();
    boardView.repaint();
    say (presetNotice (processorRef.held.presetName, recorded));
}

//==============================================================================================
// The two halves

void VornTembraEditor::showKitMenu (bool sequence)
{
    const auto kind = kindOf (sequence);
    auto files = vorn::tembra::ui::listUserFiles (folderOf (kind), "*" + VornTembraProcessor::fileExtension (kind));
    const int numHalfFiles = files.size();
    files.addArray (vorn::tembra::ui::listUserFiles (VornTembraProcessor::getUserPresetFolder(), presetPattern));

    const auto& held = processorRef.held;
    auto menu = vorn::tembra::ui::halfMenu (sequence, sequence ? held.sequenceName : held.kitName, files, numHalfFiles);

    juce::Component::SafePointer<VornTembraEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (sequence ? &seqKey : &kitKey),
                        [safe, sequence, files] (int result)
                        {
        if (auto* editor = safe.getComponent())
            editor->halfMenuChosen (sequence, result, files); });
}

void VornTembraEditor::halfMenuChosen (bool sequence, int result, juce::Array<juce::File> const& files)
{
    if (result == id::saveHalf)
    {
        saveHalf (sequence);
        return;
    }

    bool recorded = false;
    if (result >= id::firstFile)
    {
        const int j = result - id::firstFile;
        VornTembraProcessor::Controls values {};
        VornTembraProcessor::Held scratch;
        if (j >= files.size() || ! processorRef.readPresetFile (files[j], values, scratch))
            return;

        const auto name = files[j].getFileNameWithoutExtension();
        recorded = sequence ? processorRef.applySequence (values, scratch.pattern, name)
                            : processorRef.applyKit (values, scratch.cords, name);
    }
    else if (result >= 1 && result <= numFactoryPresets())
    {
        const auto& preset = vorn::tembra::getFactoryPresets()[(size_t) result - 1];
        recorded = sequence ? processorRef.applySequence (preset.values, preset.pattern, preset.name)
                            : processorRef.applyKit (preset.values, preset.cords, preset.name);
    }
    else
        return; // dismissed: the held step stays held

    heldStepIndex = -1;
    bindDesk();
    boardView.repaint();

    const auto& words = vorn::tembra::ui::halfWords (sequence);
    const auto& name = sequence ? processorRef.held.sequenceName : processorRef.held.kitName;
    say ((juce::String (words.word) + "  |  " + name + "  |  " + words.otherStays).toUpperCase() + (recorded ? undoBringsBack : ""));
}

//==============================================================================================
// Saving

namespace
{
    // Creates the kind's folder when missing; a folder that cannot be made leaves the chooser to
    // start wherever it can.
    juce::File preparedFolder (FileKind kind)
    {
        const auto folder = folderOf (kind);
        folder.createDirectory();
        return folder;
    }
}

void VornTembraEditor::savePreset()
{
    const auto file = preparedFolder (FileKind::preset)
                          .getChildFile (vorn::tembra::ui::suggestedName ({ processorRef.held.presetName }) + VornTembraProcessor::fileExtension (FileKind::preset));
    openSaveChooser (FileKind::preset, "Save this board", file);
}

void VornTembraEditor::saveHalf (bool sequence)
{
    const auto kind = kindOf (sequence);
    const auto& held = processorRef.held;
    // An unnamed half is offered under the preset's name rather than as a bare dot-file.
    const auto name = vorn::tembra::ui::suggestedName ({ sequence ? held.sequenceName : held.kitName, held.presetName });
    openSaveChooser (kind, vorn::tembra::ui::halfWords (sequence).chooserTitle,
                     preparedFolder (kind).getChildFile (name + VornTembraProcessor::fileExtension (kind)));
}

void VornTembraEditor::openSaveChooser (FileKind kind, juce::String const& title, juce::File const& suggested)
{
    // JUCE's own dialog, which asks before it lets a save replace a file.
    chooser = std::make_unique<juce::FileChooser> (title, suggested, "*" + VornTembraProcessor::fileExtension (kind), false);
    constexpr int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::warnAboutOverwriting;

    juce::Component::SafePointer<VornTembraEditor> safe (this);
    chooser->launchAsync (flags, [safe, kind] (juce::FileChooser const& answered)
                          {
        if (auto* editor = safe.getComponent())
            editor->saveChosen (kind, answered.getResult()); });
}

void VornTembraEditor::saveChosen (FileKind kind, juce::File const& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    const auto file = chosen.withFileExtension (extensionOf (kind));
    if (file == chosen || ! file.exists())
    {
        writeUserFile (kind, file);
        return;
    }

    // The dialog asked about the name as typed; with the extension given it names a file that
    // exists, so ask again before replacing it.
    juce::Component::SafePointer<VornTembraEditor> safe (this);
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle ("File already exists")
                                      .withMessage ("There's already a file called: " + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?")
                                      .withButton ("Overwrite")
                                      .withButton ("Cancel")
                                      .withAssociatedComponent (this),
                                  [safe, kind, file] (int button)
                                  {
        if (auto* editor = safe.getComponent(); editor != nullptr && button == 1)
            editor->writeUserFile (kind, file); });
}

void VornTembraEditor::writeUserFile (FileKind kind, juce::File const& file)
{
    const auto name = file.getFileNameWithoutExtension();
    if (! processorRef.writePresetFile (file, kind))
    {
        say ("SAVE  |  COULD NOT WRITE " + name.toUpperCase() + "  |  NOTHING CHANGED");
        return;
    }

    // Saving the board renames the live preset after its file; a half's file leaves every name.
    if (kind == FileKind::preset)
        processorRef.held.presetName = name;
    say ("SAVED  |  " + name.toUpperCase() + "  |  " + savedInto (kind));
}
