/*
 * Checks how presets, kits and sequences are listed, applied, stepped through and saved. The menus
 * are built as plain data and their results go straight into the editor's chosen-item handlers, so
 * most tests need no window; those that open real windows skip without a display. A result alone
 * carries the choice: factory items are numbered one above their list position, files start at
 * firstFile plus their position in the array, and 0 is a dismissal. Effects are read from the
 * processor's held state, its parameter values, the undo history and the status text.
 */
#include "EditorRig.h"

#include "docks/ui/HistoryPanel.h"
#include "editor/FileMenus.h"
#include "model/ParamTable.h"
#include "presets/FactoryPresets.h"

#include "WindowRig.h"

using vorn::test::EditorRig;
using FileKind = VornTembraProcessor::FileKind;
using vorn::test::haveDisplay;
using vorn::test::openAlert;
using vorn::test::pumpMessages;

namespace
{
    namespace id = vorn::tembra::ui::fileMenuId;

    // One item of a menu as a tester reads it.
    struct Row
    {
        juce::String text;
        int itemId;
        bool header, ticked, hasSub;
    };

    // Reads one level only and drops separators, so indices into the result count just headers and
    // items. A submenu shows up as hasSub and is opened with subRows.
    std::vector<Row> rowsOf (juce::PopupMenu const& menu)
    {
        std::vector<Row> rows;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                continue;
            rows.push_back ({ item.text, item.itemID, item.isSectionHeader, item.isTicked, item.subMenu != nullptr });
        }
        return rows;
    }

    // A missing submenu gives an empty list, so callers check the size before indexing.
    std::vector<Row> subRows (juce::PopupMenu const& menu, juce::String const& title)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == title && it.getItem().subMenu != nullptr)
                return rowsOf (*it.getItem().subMenu);
        return {};
    }

    // The folder is created here because listing user files does not create it. The default text
    // is a bare root element, enough for tests that only list names.
    juce::File makeFile (juce::File const& folder, juce::String const& name, juce::String const& text = "<VORN_TEMBRA/>")
    {
        folder.createDirectory();
        auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    juce::String lastLabel (VornTembraProcessor& p) { return vorn::tembra::ui::HistoryPanel::labelOf (p.undoManager.getUndoDescription()); }

    // Tests compare this before and after an action to show that one choice adds exactly one undo
    // step, or none.
    int undoSteps (VornTembraProcessor& p) { return p.undoManager.getUndoDescriptions().size(); }

    // Tries each top-level component itself, then the content of a resizable window, and returns
    // the first match. The desktop or its owner keeps the object, so callers must not delete it.
    template <typename Type>
    Type* findOnDesktop()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            if (auto* c = dynamic_cast<Type*> (desktop.getComponent (i)))
                return c;
            if (auto* window = dynamic_cast<juce::ResizableWindow*> (desktop.getComponent (i)))
                if (auto* inner = dynamic_cast<Type*> (window->getContentComponent()))
                    return inner;
        }
        return nullptr;
    }

    // Ending the modal state only queues the result; the callback runs when messages are pumped.
    // Without an open alert this just pumps, which lets it be used after the editor has closed.
    void answerAlert (int button)
    {
        if (auto* alert = openAlert())
            alert->exitModalState (button);
        pumpMessages();
    }
}

TEST (PresetMenu, factoryBanksInListOrderWithTheCurrentPresetTickedAndNoOwnPresetsWithoutFiles)
{
    const auto& presets = vorn::tembra::getFactoryPresets();
    // Later tests rely on this count: item 123 is the last factory item and program 122 the last
    // program.
    ASSERT_EQ (presets.size(), 123u);

    const auto rows = rowsOf (vorn::tembra::ui::presetMenu (5, presets[5].name, {}));
    ASSERT_FALSE (rows.empty());
    EXPECT_TRUE (rows[0].header);
    EXPECT_EQ (rows[0].text, "A QUIET BOARD");

    juce::StringArray headers;
    juce::String bank;
    int next = 0, ticked = 0;
    for (const auto& row : rows)
    {
        ASSERT_FALSE (row.hasSub) << "no MY PRESETS without files";
        // Headers are collected apart and do not advance next, so next stays the position in the
        // factory list and the expected id is always next + 1.
        if (row.header)
        {
            headers.add (row.text);
            continue;
        }
        ASSERT_LT (next, 123);
        EXPECT_EQ (row.itemId, next + 1);
        EXPECT_EQ (row.text, presets[(size_t) next].name);
        // When the bank changes, the last header seen must already be that bank's, which proves
        // the header comes before its first preset. The INIT bank is shown under another title.
        if (presets[(size_t) next].bank != bank)
        {
            bank = presets[(size_t) next].bank;
            EXPECT_EQ (headers[headers.size() - 1], bank == "INIT" ? juce::String ("A QUIET BOARD") : bank) << "a header opens each bank";
        }
        ticked += row.ticked ? 1 : 0;
        EXPECT_EQ (row.ticked, next == 5);
        ++next;
    }
    EXPECT_EQ (next, 123);
    EXPECT_EQ (ticked, 1);

    // Each bank once, in the order of the list.
    juce::StringArray banks;
    // This keeps each bank at its first appearance. Equality therefore also fails if a bank came
    // back later in the menu under a second header.
    for (const auto& preset : presets)
        banks.addIfNotAlreadyThere (preset.bank == "INIT" ? juce::String ("A QUIET BOARD") : preset.bank);
    EXPECT_EQ (headers, banks);

    // The program alone, or the name alone, ticks nothing.
    for (const auto& row : rowsOf (vorn::tembra::ui::presetMenu (5, "MY OWN", {})))
        EXPECT_FALSE (row.ticked);
    for (const auto& row : rowsOf (vorn::tembra::ui::presetMenu (0, presets[5].name, {})))
        EXPECT_FALSE (row.ticked);
}

TEST (PresetMenu, ownFilesGoUnderMyPresetsByPositionAndOpeningDoesNotMakeTheFolder)
{
    EditorRig rig;
    const auto folder = VornTembraProcessor::getUserPresetFolder();
    // Listing a folder that does not exist gives an empty list and must not create it.
    EXPECT_TRUE (vorn::tembra::ui::listUserFiles (folder, "*.tembra").isEmpty());
    EXPECT_FALSE (folder.exists());

    makeFile (folder, "Dark.tembra");
    makeFile (folder, "Light.tembra");
    makeFile (folder, "Kit.tembrakit");
    // A directory whose name matches the pattern must be left out, as must the kit file with its
    // other extension, so two files remain.
    folder.getChildFile ("Sub.tembra").createDirectory();
    const auto files = vorn::tembra::ui::listUserFiles (folder, "*.tembra");
    ASSERT_EQ (files.size(), 2);

    const auto sub = subRows (vorn::tembra::ui::presetMenu (0, "INIT", files), "MY PRESETS");
    ASSERT_EQ (sub.size(), 2u);
    for (int j = 0; j < 2; ++j)
    {
        // The id is tied to the position in the same array that later goes to the chosen-item
        // handler. Passing a differently ordered array there would open the wrong file.
        EXPECT_EQ (sub[(size_t) j].itemId, id::firstFile + j);
        EXPECT_EQ (sub[(size_t) j].text, files[j].getFileNameWithoutExtension());
        EXPECT_FALSE (sub[(size_t) j].ticked);
    }
}

TEST (PresetMenu, aUserFileKeepsTheKeptControlsClearsTheHalvesNamesAndOneUndoBringsAllBack)
{
    EditorRig rig;
    auto& p = *rig.processor;
    const auto file = VornTembraProcessor::getUserPresetFolder().getChildFile ("Night Shift.tembra");

    // The file: factory preset 7 as it stands.
    rig.editor->presetMenuChosen (8, {});
    // Item 8 is program 7, since ids are one above the program number.
    ASSERT_TRUE (p.writePresetFile (file, FileKind::preset));
    const auto fileValues = p.currentValues();
    const auto filePattern = p.held.pattern;

    // A board that differs everywhere the file reaches and where it must not.
    rig.editor->stepPreset (50 - 7);
    // The step of 43 goes from program 7 to 50.
    ASSERT_EQ (p.getCurrentProgram(), 50);
    // These controls belong to the player's setup and must survive loading a file, so they get
    // values of their own before the snapshot.
    const std::pair<int, float> kept[] = { { vorn::tembra::kMidiMode, 1.0f }, { vorn::tembra::kTempo, 97.0f }, { 416, 0.3f }, { vorn::tembra::kPatChange, 1.0f } };
    for (const auto& [index, value] : kept)
        rig.setPlain (index, value);
    p.held.kitName = "SOME KIT";
    p.held.sequenceName = "SOME SEQUENCE";
    p.held.selectedLine = 3;
    p.parameters.syncToTree();
    // Both snapshots are taken after all edits: they are the reference for the controls that stay
    // and for the undo further down.
    const auto beforeValues = p.currentValues();
    const auto beforeHeld = p.held;

    rig.editor->holdStep (4);
    const int steps = undoSteps (p);
    rig.editor->presetMenuChosen (id::firstFile, { file });

    EXPECT_EQ (undoSteps (p), steps + 1);
    EXPECT_EQ (lastLabel (p), "PRESET  Night Shift");
    EXPECT_EQ (rig.editor->statusText(), "PRESET  |  NIGHT SHIFT");
    EXPECT_EQ (rig.editor->heldStepIndex, -1);
    EXPECT_EQ (p.held.presetName, "Night Shift");
    // A user file reports program 0 but factory -1. Program 0 is also the first factory preset, so
    // the program number alone cannot tell the two apart.
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.held.factory, -1);
    EXPECT_TRUE (p.held.kitName.isEmpty());
    EXPECT_TRUE (p.held.sequenceName.isEmpty());
    EXPECT_EQ (p.held.selectedLine, 3);
    EXPECT_TRUE (p.held.pattern == filePattern);

    const auto now = p.currentValues();
    for (int i = 0; i < VornTembraProcessor::numParams; ++i)
    {
        // The kept controls are the MIDI mode and the unbroken run from kTempo to kPatChange.
        // Every other parameter must match the file, so a new parameter placed inside that run
        // changes what this test expects.
        const bool isKept = i == vorn::tembra::kMidiMode || (i >= vorn::tembra::kTempo && i <= vorn::tembra::kPatChange);
        EXPECT_NEAR (now[(size_t) i], isKept ? beforeValues[(size_t) i] : fileValues[(size_t) i], 1.0e-4f) << i;
    }

    // No factory item is ticked after a user file.
    for (const auto& row : rowsOf (vorn::tembra::ui::presetMenu (p.getCurrentProgram(), p.held.presetName, {})))
        EXPECT_FALSE (row.ticked);

    ASSERT_TRUE (p.undoManager.undo());
    const auto back = p.currentValues();
    for (int i = 0; i < VornTembraProcessor::numParams; ++i)
        EXPECT_NEAR (back[(size_t) i], beforeValues[(size_t) i], 1.0e-4f) << i;
    EXPECT_EQ (p.held.presetName, beforeHeld.presetName);
    EXPECT_EQ (p.held.kitName, "SOME KIT");
    EXPECT_EQ (p.held.sequenceName, "SOME SEQUENCE");
    EXPECT_EQ (p.getCurrentProgram(), 50);
    EXPECT_TRUE (p.held.pattern == beforeHeld.pattern);
}

TEST (PresetMenu, anUnreadableFileOrADismissalChangesNothingButLetsTheHeldStepGo)
{
    EditorRig rig;
    auto& p = *rig.processor;
    const auto junk = makeFile (VornTembraProcessor::getUserPresetFolder(), "Junk.tembra", "not xml");
    const auto steps = undoSteps (p);

    // The cases are a file that does not parse, a position past the end of a one-file array, a
    // dismissal, and 500, which lies between the last factory id, 123, and the first file id,
    // 1000.
    for (const auto& [result, files] : { std::pair<int, juce::Array<juce::File>> { id::firstFile, { junk } },
                                         { id::firstFile + 3, { junk } },
                                         { 0, {} },
                                         { 500, {} } })
    {
        // Each pass takes hold of a step again, because even a failed choice lets it go.
        rig.editor->holdStep (2);
        rig.editor->presetMenuChosen (result, files);
        EXPECT_EQ (rig.editor->heldStepIndex, -1) << result;
        EXPECT_EQ (undoSteps (p), steps) << result;
        EXPECT_EQ (p.held.presetName, "INIT");
        // Other status text may show, but no line may claim that a preset was loaded.
        EXPECT_TRUE (rig.editor->statusText().isEmpty() || ! rig.editor->statusText().startsWith ("PRESET")) << result;
    }

    rig.editor->presetMenuChosen (3, {});
    EXPECT_EQ (p.held.presetName, vorn::tembra::getFactoryPresets()[2].name);
    EXPECT_EQ (rig.editor->statusText(), "PRESET  |  " + p.held.presetName.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
    // One step above the count taken at the start also confirms that the failed choices added
    // nothing.
    EXPECT_EQ (undoSteps (p), steps + 1);
}

TEST (PresetStepping, wrapsRoundTheFactoryListAndGoesOnFromOneAfterAUserFile)
{
    EditorRig rig;
    auto& p = *rig.processor;
    const auto& presets = vorn::tembra::getFactoryPresets();

    // Item 123 selects program 122, the last one, so one step forward must wrap to 0 and one step
    // back must return to 122.
    rig.editor->presetMenuChosen (123, {});
    ASSERT_EQ (p.getCurrentProgram(), 122);
    rig.editor->holdStep (1);
    rig.editor->stepPreset (1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.held.presetName, presets[0].name);
    EXPECT_EQ (rig.editor->heldStepIndex, -1);
    EXPECT_EQ (rig.editor->statusText(), "PRESET  |  " + presets[0].name.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");

    rig.editor->stepPreset (-1);
    EXPECT_EQ (p.getCurrentProgram(), 122);
    EXPECT_EQ (lastLabel (p), "PRESET  " + presets[122].name);

    const auto file = VornTembraProcessor::getUserPresetFolder().getChildFile ("Mine.tembra");
    ASSERT_TRUE (p.writePresetFile (file, FileKind::preset));
    rig.editor->presetMenuChosen (id::firstFile, { file });
    // Loading a user file sets the program to 0, so the next step lands on 1 even though the board
    // came from program 122.
    ASSERT_EQ (p.getCurrentProgram(), 0);
    rig.editor->stepPreset (1);
    EXPECT_EQ (p.getCurrentProgram(), 1);

    // 123 steps come back to where they began.
    for (int i = 0; i < 123; ++i)
        rig.editor->stepPreset (1);
    EXPECT_EQ (p.getCurrentProgram(), 1);
}

TEST (PresetSave, aSavedBoardIsJucesXmlTextNamedAfterItsFileAndReadsBackEqual)
{
    EditorRig rig;
    auto& p = *rig.processor;
    rig.editor->presetMenuChosen (20, {});
    p.held.kitName = "A KIT";
    const auto values = p.currentValues();
    const auto pattern = p.held.pattern;

    // The extension is wrong on purpose: the save must swap it for tembra, write nothing under the
    // name as typed, and take the preset name from the part before the dot.
    const auto chosen = VornTembraProcessor::getUserPresetFolder().getChildFile ("Late Take.txt");
    rig.editor->saveChosen (FileKind::preset, chosen);
    const auto file = chosen.withFileExtension ("tembra");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (chosen.exists());
    EXPECT_EQ (p.held.presetName, "Late Take");
    EXPECT_EQ (rig.editor->statusText(), "SAVED  |  LATE TAKE  |  MY PRESETS");

    // The file is read as raw bytes so that the line ends are seen as stored. JUCE writes XML with
    // CR LF by default, and the loop checks each LF for its CR.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 60);
    int lines = 0;
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == '\n')
        {
            ++lines;
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "a bare LF at " << i;
        }
    // Without a minimum number of lines, a document written on one line would pass the line-end
    // check with almost nothing tested.
    EXPECT_GT (lines, 10);

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Late Take");
    // A whole board carries no holds attribute; kit and sequence files use it to say which half
    // they contain.
    EXPECT_FALSE (xml->hasAttribute ("holds"));

    // The file is read into separate variables, so the comparison does not depend on the live
    // board.
    VornTembraProcessor::Controls read {};
    VornTembraProcessor::Held held;
    ASSERT_TRUE (p.readPresetFile (file, read, held));
    for (int i = 0; i < VornTembraProcessor::numParams; ++i)
        EXPECT_NEAR (read[(size_t) i], values[(size_t) i], 1.0e-5f) << i;
    EXPECT_TRUE (held.pattern == pattern);
    EXPECT_EQ (held.kitName, "A KIT");
}

TEST (PresetSave, aSaveThatCannotBeWrittenSaysSoAndChangesNothing)
{
    EditorRig rig;
    auto& p = *rig.processor;
    // A plain file where the folder should be: no user, root included, can write under it.
    const auto blocker = makeFile (juce::File::getSpecialLocation (juce::File::userHomeDirectory), "blocker");

    // The names are set again in each pass, so a change made by one failed save cannot hide in the
    // next.
    for (const auto kind : { FileKind::preset, FileKind::kit, FileKind::sequence })
    {
        p.held.kitName = "K";
        p.held.sequenceName = "S";
        rig.editor->saveChosen (kind, blocker.getChildFile ("Gone.txt"));
        // The message shows the chosen name without its extension and in capitals: Gone.txt
        // becomes GONE.
        EXPECT_EQ (rig.editor->statusText(), "SAVE  |  COULD NOT WRITE GONE  |  NOTHING CHANGED");
        EXPECT_EQ (p.held.presetName, "INIT");
        EXPECT_EQ (p.held.kitName, "K");
        EXPECT_EQ (p.held.sequenceName, "S");
        EXPECT_TRUE (blocker.existsAsFile());
    }

    // A cancelled chooser gives an empty file: nothing at all.
    rig.editor->say ({});
    // The message was cleared just before, so an empty one here means the cancelled save said
    // nothing.
    rig.editor->saveChosen (FileKind::preset, {});
    EXPECT_TRUE (rig.editor->message.isEmpty());
}

TEST (PresetSave, aNameThatBecomesAnExistingFileAsksBeforeReplacingIt)
{
    if (! haveDisplay())
        GTEST_SKIP() << "the question is a window (make test runs under Xvfb)";
    vorn::test::tolerateXErrors();

    EditorRig rig;
    const auto folder = VornTembraProcessor::getUserPresetFolder();
    const auto existing = makeFile (folder, "Keep.tembra", "mine");

    // Typed without its extension the dialog saw no such file; the save asks on its own.
    rig.editor->saveChosen (FileKind::preset, folder.getChildFile ("Keep"));
    ASSERT_NE (openAlert(), nullptr);
    EXPECT_EQ (existing.loadFileAsString(), "mine");
    // Result 0 cancels and result 1 replaces; the second round below gives the other answer to the
    // same question.
    answerAlert (0);
    EXPECT_EQ (existing.loadFileAsString(), "mine") << "cancel keeps the file";
    EXPECT_EQ (rig.processor->held.presetName, "INIT");

    rig.editor->saveChosen (FileKind::preset, folder.getChildFile ("Keep"));
    answerAlert (1);
    EXPECT_NE (existing.loadFileAsString(), "mine");
    EXPECT_EQ (rig.processor->held.presetName, "Keep");

    // An answer after the editor is gone does nothing.
    existing.replaceWithText ("mine");
    rig.editor->saveChosen (FileKind::preset, folder.getChildFile ("Keep"));
    // The editor closes while the question is still open, so the answer comes with no editor left
    // to save from. The write must depend on the editor still being there.
    rig.close();
    answerAlert (1);
    EXPECT_EQ (existing.loadFileAsString(), "mine");
}

TEST (PresetSave, theChooserIsJucesOwnAndAsksBeforeItReplacesAFile)
{
    if (! haveDisplay())
        GTEST_SKIP() << "the chooser is a window (make test runs under Xvfb)";
    vorn::test::tolerateXErrors();

    EditorRig rig;
    // A fresh board is called INIT, so this file already has the name that the chooser will
    // suggest.
    const auto existing = makeFile (VornTembraProcessor::getUserPresetFolder(), "INIT.tembra", "mine");

    rig.editor->savePreset();
    pumpMessages();
    auto* box = findOnDesktop<juce::FileChooserDialogBox>();
    ASSERT_NE (box, nullptr) << "JUCE's own dialog";

    // Its save key on the suggested name, which exists: a question, not a write.
    juce::TextButton* save = nullptr;
    // A lambda cannot call itself by name, so a std::function holds it for the recursive walk. The
    // button is nested somewhere inside the dialog and is found by its text.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Save")
                save = button;
            find (*child);
        }
    };
    find (*box);
    ASSERT_NE (save, nullptr);
    // triggerClick posts the click as a message, so nothing happens until the pump below.
    save->triggerClick();
    pumpMessages();
    EXPECT_NE (openAlert(), nullptr) << "the dialog asks first";
    EXPECT_EQ (existing.loadFileAsString(), "mine");

    // The editor going takes the chooser with it; nothing is written afterwards.
    answerAlert (0);
    // The question is answered with cancel first, so the chooser is still open when the editor
    // closes.
    rig.close();
    pumpMessages();
    EXPECT_EQ (existing.loadFileAsString(), "mine");
    EXPECT_EQ (findOnDesktop<juce::FileChooserDialogBox>(), nullptr);
}

TEST (HalfMenus, headerFactoryItemsOwnFilesByPositionThenPresetFilesThenTheSaveItem)
{
    // One array holds both kinds: the half's own files first, then preset files. The 2 passed to
    // halfMenu marks where the second group begins. The paths need not exist, because only their
    // names are shown.
    juce::Array<juce::File> files { juce::File ("/k/One.tembrakit"), juce::File ("/k/Two.tembrakit"), juce::File ("/p/Board.tembra") };
    for (const bool sequence : { false, true })
    {
        const auto& words = vorn::tembra::ui::halfWords (sequence);
        const auto menu = vorn::tembra::ui::halfMenu (sequence, vorn::tembra::getFactoryPresets()[9].name, files, 2);
        const auto rows = rowsOf (menu);
        ASSERT_GT (rows.size(), 3u);
        EXPECT_TRUE (rows[0].header);
        EXPECT_EQ (rows[0].text, words.header);
        EXPECT_EQ (rows[1].text, "A QUIET BOARD");
        EXPECT_EQ (rows.back().itemId, id::saveHalf);
        EXPECT_EQ (rows.back().text, words.saveItem);

        int ticked = 0;
        for (const auto& row : rows)
            if (row.ticked)
            {
                ++ticked;
                // The tick follows the name alone, unlike the preset menu, which also needs the
                // program: presets[9] gives item 10.
                EXPECT_EQ (row.itemId, 10);
            }
        EXPECT_EQ (ticked, 1);

        const auto own = subRows (menu, words.ownFiles);
        ASSERT_EQ (own.size(), 2u);
        EXPECT_EQ (own[0].itemId, 1000);
        EXPECT_EQ (own[1].itemId, 1001);
        EXPECT_EQ (own[1].text, "Two");
        const auto fromPresets = subRows (menu, words.fromPresets);
        ASSERT_EQ (fromPresets.size(), 1u);
        // Ids run on across both submenus, so Board at array position 2 gets 1002, not 1000. The
        // handler can then use id minus firstFile for either group.
        EXPECT_EQ (fromPresets[0].itemId, 1000 + 2);
        EXPECT_EQ (fromPresets[0].text, "Board");

        // Without files: the header, the banks, the separator and the save item only.
        for (const auto& row : rowsOf (vorn::tembra::ui::halfMenu (sequence, {}, {}, 0)))
            EXPECT_FALSE (row.hasSub);
    }
    EXPECT_EQ (juce::String (vorn::tembra::ui::halfWords (false).header), "KITS  (THE PATCH, THE CORDS, LARGA DISTANCIA; THE SEQUENCE STAYS)");
}

TEST (HalfMenus, applyingAHalfIsOneUndoStepThatSaysWhatStays)
{
    EditorRig rig;
    auto& p = *rig.processor;
    const auto& presets = vorn::tembra::getFactoryPresets();
    rig.editor->presetMenuChosen (31, {});
    const auto patternBefore = p.held.pattern;
    const auto valuesBefore = p.currentValues();

    const int steps = undoSteps (p);
    rig.editor->holdStep (2);
    // The first argument is false for a kit and true for a sequence; item 12 is presets[11].
    rig.editor->halfMenuChosen (false, 12, {});
    EXPECT_EQ (undoSteps (p), steps + 1);
    EXPECT_EQ (rig.editor->heldStepIndex, -1);
    EXPECT_EQ (p.held.kitName, presets[11].name);
    EXPECT_EQ (rig.editor->statusText(), "KIT  |  " + presets[11].name.toUpperCase() + "  |  THE SEQUENCE STAYS  |  UNDO BRINGS BACK WHAT YOU HAD");
    EXPECT_TRUE (p.held.pattern == patternBefore) << "the sequence stays";
    // The cords belong to the kit half and come from the chosen preset, while the pattern is left
    // as it was.
    EXPECT_TRUE (VornTembraProcessor::sameCords (p.held.cords, presets[11].cords));
    for (const auto& row : rowsOf (vorn::tembra::ui::halfMenu (false, p.held.kitName, {}, 0)))
        EXPECT_EQ (row.ticked, row.itemId == 12);

    ASSERT_TRUE (p.undoManager.undo());
    // Loading a whole preset leaves the kit name empty, so undoing the kit must bring back an
    // empty name, not an earlier kit.
    EXPECT_TRUE (p.held.kitName.isEmpty());
    const auto back = p.currentValues();
    for (int i = 0; i < VornTembraProcessor::numParams; ++i)
        EXPECT_NEAR (back[(size_t) i], valuesBefore[(size_t) i], 1.0e-4f) << i;

    // A sequence from one of the user's preset files, named after the file.
    const auto file = VornTembraProcessor::getUserPresetFolder().getChildFile ("Groove.tembra");
    rig.editor->presetMenuChosen (41, {});
    const auto groove = p.held.pattern;
    // A whole board is written here, and the half is later taken from it. The board moves to item
    // 31 in between, so the groove can only have come from the file.
    ASSERT_TRUE (p.writePresetFile (file, FileKind::preset));
    rig.editor->presetMenuChosen (31, {});
    rig.editor->halfMenuChosen (true, id::firstFile, { file });
    EXPECT_EQ (p.held.sequenceName, "Groove");
    EXPECT_TRUE (p.held.pattern == groove);
    EXPECT_EQ (rig.editor->statusText(), "SEQUENCE  |  GROOVE  |  THE KIT STAYS  |  UNDO BRINGS BACK WHAT YOU HAD");
    EXPECT_EQ (lastLabel (p), "SEQUENCE  Groove");
}

TEST (HalfMenus, aDismissalOrAnUnreadableFileDoesNothingAndKeepsTheHeldStep)
{
    EditorRig rig;
    auto& p = *rig.processor;
    const auto junk = makeFile (VornTembraProcessor::getUserKitFolder(), "Junk.tembrakit", "<NOT_OURS/>");
    const int steps = undoSteps (p);
    // As with presets, results outside the factory and file ranges or past the end of the array
    // are ignored. Here the held step must also survive, whereas the preset menu lets it go.
    for (const auto& [result, files] : { std::pair<int, juce::Array<juce::File>> { 0, {} }, { -1, {} }, { id::firstFile, { junk } }, { id::firstFile + 1, { junk } }, { 400, {} } })
    {
        rig.editor->holdStep (5);
        // The message is read after holding the step, so any text from holding counts as the
        // starting point.
        const auto said = rig.editor->message;
        rig.editor->halfMenuChosen (false, result, files);
        EXPECT_EQ (rig.editor->heldStepIndex, 5) << result;
        EXPECT_EQ (undoSteps (p), steps) << result;
        EXPECT_EQ (rig.editor->message, said) << result;
    }
}

TEST (HalfSave, aSavedKitHoldsKitAndItsOwnNameWhileTheLiveNamesStay)
{
    EditorRig rig;
    auto& p = *rig.processor;
    // Three different names make it visible if a save writes one of them into another's place.
    p.held.presetName = "A";
    p.held.kitName = "OLD KIT";
    p.held.sequenceName = "OLD SEQ";

    const auto folder = VornTembraProcessor::getUserKitFolder();
    rig.editor->saveChosen (FileKind::kit, folder.getChildFile ("B"));
    const auto file = folder.getChildFile ("B.tembrakit");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (rig.editor->statusText(), "SAVED  |  B  |  MY KITS");
    const auto xml = juce::parseXML (file.loadFileAsString());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "B");
    EXPECT_EQ (xml->getStringAttribute ("holds"), "KIT");
    // Saving a half names only the file. Saving a whole board, by contrast, also renames the live
    // preset.
    EXPECT_EQ (p.held.presetName, "A");
    EXPECT_EQ (p.held.kitName, "OLD KIT");
    EXPECT_EQ (p.held.sequenceName, "OLD SEQ");

    // Listed among the kits only.
    EXPECT_TRUE (vorn::tembra::ui::listUserFiles (folder, "*.tembrakit").contains (file));
    // The pattern must match the whole extension: tembrakit begins with tembra but must not appear
    // among the presets.
    EXPECT_FALSE (vorn::tembra::ui::listUserFiles (folder, "*.tembra").contains (file));
    EXPECT_FALSE (vorn::tembra::ui::listUserFiles (folder, "*.tembraseq").contains (file));

    rig.editor->saveChosen (FileKind::sequence, VornTembraProcessor::getUserSequenceFolder().getChildFile ("C.tembraseq"));
    EXPECT_EQ (rig.editor->statusText(), "SAVED  |  C  |  MY SEQUENCES");
    const auto seq = juce::parseXML (VornTembraProcessor::getUserSequenceFolder().getChildFile ("C.tembraseq").loadFileAsString());
    ASSERT_NE (seq, nullptr);
    EXPECT_EQ (seq->getStringAttribute ("holds"), "SEQUENCE");
    EXPECT_EQ (p.held.sequenceName, "OLD SEQ");
}

TEST (HalfSave, aSuggestedNameIsNeverEmptyNorADotFile)
{
    // The first usable name wins. Blank names are skipped, so two spaces fall through to A/B,
    // which loses its slash and becomes AB. A name starting with a dot would make a hidden file on
    // Unix systems, so it is passed over, and UNTITLED remains when nothing else does.
    const std::pair<juce::StringArray, const char*> cases[] = {
        { { "MY KIT", "BOARD" }, "MY KIT" },
        { { "", "BOARD" }, "BOARD" },
        { { "", "" }, "UNTITLED" },
        { { ".hidden", "" }, "UNTITLED" },
        { { "  ", "A/B" }, "AB" },
        { {}, "UNTITLED" },
    };
    for (const auto& [names, expected] : cases)
        EXPECT_EQ (vorn::tembra::ui::suggestedName (names), expected) << names.joinIntoString ("|");
}

TEST (FileMenus, aMenuOrChooserAnsweredAfterTheEditorIsGoneDoesNothing)
{
    if (! haveDisplay())
        GTEST_SKIP() << "menus and choosers are windows (make test runs under Xvfb)";
    vorn::test::tolerateXErrors();

    EditorRig rig;
    auto& p = *rig.processor;
    const int steps = undoSteps (p);
    // Nothing is pumped between opening these and closing the editor, so their callbacks are still
    // pending and arrive only afterwards.
    rig.editor->showPresetMenu();
    rig.editor->showKitMenu (true);
    rig.editor->saveHalf (false);
    rig.close();
    pumpMessages();
    EXPECT_EQ (undoSteps (p), steps);
    EXPECT_EQ (p.held.presetName, "INIT");
    EXPECT_EQ (findOnDesktop<juce::FileChooserDialogBox>(), nullptr);
}

TEST (HalfSave, anUnnamedHalfIsOfferedUnderThePresetsNameNotAsADotFile)
{
    if (! haveDisplay())
        GTEST_SKIP() << "the chooser is a window (make test runs under Xvfb)";
    vorn::test::tolerateXErrors();

    EditorRig rig;
    auto& p = *rig.processor;
    // Opens the save dialog and returns the file name it suggests. Failures come back as text, so
    // the comparison prints them instead of meeting a null pointer. The search takes the first
    // dialog on the desktop, so each call relies on the one before being gone.
    const auto offered = [&] (bool sequence)
    {
        rig.editor->saveHalf (sequence);
        pumpMessages();
        auto* box = findOnDesktop<juce::FileChooserDialogBox>();
        if (box == nullptr)
            return juce::String ("no dialog");
        juce::FileBrowserComponent* browser = nullptr;
        std::function<void (juce::Component&)> find = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::FileBrowserComponent*> (child))
                    browser = b;
                find (*child);
            }
        };
        find (*box);
        return browser != nullptr ? browser->getSelectedFile (0).getFileName() : juce::String ("no browser");
    };

    // An empty kit name falls back to the preset name, giving NIGHT. The sequence below has its
    // own name and uses that, and with both names empty the kit is offered as UNTITLED.
    p.held.kitName = {};
    p.held.presetName = "NIGHT";
    EXPECT_EQ (offered (false), "NIGHT.tembrakit");
    p.held.sequenceName = "GROOVE";
    EXPECT_EQ (offered (true), "GROOVE.tembraseq");
    p.held.presetName = {};
    EXPECT_EQ (offered (false), "UNTITLED.tembrakit");
    // The last dialog is still open here; closing the editor and pumping clears it away before the
    // next test searches the desktop.
    rig.close();
    pumpMessages();
}
