/*
 * Builds the MIDI links menu as text lines, picks items by their result number, and checks what
 * follows in the processor, the MIDI map, the undo history and the notices. Every test works
 * through a Rig, which empties the Karvolab folder and then makes its own processor. Rig::choose
 * passes a number to handleMidiLinks with actions that record notices, shown folders and opened
 * dialogs instead of touching the desktop. Controller maps are real files in one folder shared by
 * all the tests, so these count on running one after another.
 */
#include "midi/ui/MidiLinksMenu.h"
#include "MenuLines.h"

#include "docks/HistoryNames.h"
#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vorn::tembra::ui;
using vorn::MidiMap;

namespace
{
    constexpr int cutoff = 17;    // line 1's CUTOFF
    constexpr int midiMode = 402; // MIDI IN
    // A link target far above any parameter index; the menu lists it as RANDOM rather than under a
    // parameter's name.
    constexpr int randomAction = 100000;

    // In the expected lines a number leads an item and is its result, # marks a heading, > a
    // submenu whose items are indented, and [tick] or [off] the item's state.
    juce::StringArray snapshot (juce::PopupMenu const& menu) { return vorn::test::menuLines (menu); }

    // Comparing one long string makes a failure print both lists whole, so a missing or moved line
    // can be seen in its place.
    juce::String joined (juce::StringArray const& lines) { return lines.joinIntoString ("\n"); }

    // The id comes from the table, so the map text below still fits if the parameter's id changes.
    juce::String idOf (int target) { return vorn::tembra::getParamSpec (target).id; }

    // A controller map for this product: CC 20 drives line 1's CUTOFF; name empty leaves it out.
    juce::String mapText (juce::String const& name, int cc = 20, juce::String const& product = "TEMBRA")
    {
        // The JSON is glued together without escaping, so a name or product passed in must hold no
        // quote or backslash. An empty name drops the whole entry instead of writing an empty one,
        // which is how the tests get a map that has to be listed by its file name.
        return R"({ "vornmap": 1, )" + (name.isEmpty() ? juce::String() : R"("name": ")" + name + R"(", )")
               + R"("controller": { "channel": 1, "controls": [ { "id": "K1", "cc": )" + juce::String (cc) + R"( } ] }, "templates": [ { "product": ")"
               + product + R"(", "assign": [ { "control": "K1", "param": ")" + idOf (cutoff) + R"(" } ] } ] })";
    }

    juce::File writeMap (juce::String const& fileName, juce::String const& text)
    {
        const auto file = MidiMap::controllersFolder().getChildFile (fileName);
        // The name may carry a subfolder, as in "sub/deeper.vornmap", and Rig has removed the
        // whole tree, so the parent folder is made before the text is written.
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // The processor under test together with a record of what the menu's actions were asked to do.
    // The actions capture this, so a copy of them must not outlive its Rig.
    struct Rig
    {
        // Each test starts without the files an earlier one left: no MIDI map, no controller maps.
        Rig()
        {
            // This has to come before the processor is made, so that nothing its constructor may
            // read is left over; that is why processor is filled in the body and not in an
            // initialiser.
            juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Karvolab").deleteRecursively();
            processor = std::make_unique<VornTembraProcessor>();
        }

        MidiMap& map() { return *processor->midiMap; }
        MidiLinksActions actions()
        {
            MidiLinksActions a;
            a.say = [this] (juce::String const& text)
            { said.add (text); };
            a.reveal = [this] (juce::File const& f)
            { revealed.add (f.getFullPathName()); };
            // Counts the request and answers with devicesThere, so one test can play both a dialog
            // that opens and one that cannot.
            a.openDeviceSettings = [this]
            {
                ++dialogs;
                return devicesThere;
            };
            return a;
        }
        // Goes to the handler without opening a menu. A number from the list of controller maps,
        // 2010 and up, therefore needs a buildMidiLinksMenu call before it.
        void choose (int result) { handleMidiLinks (*processor, result, actions()); }
        juce::String lastSaid() const { return said.isEmpty() ? juce::String() : said[said.size() - 1]; }
        int mode() const
        {
            // getValue gives the normalised 0 to 1 value; converting and rounding turns it back
            // into the choice index, 0 for the selected line and 1 for line by channel.
            auto* p = processor->params[(size_t) midiMode];
            return juce::roundToInt (p->convertFrom0to1 (p->getValue()));
        }

        std::unique_ptr<VornTembraProcessor> processor;
        juce::StringArray said, revealed;
        int dialogs = 0;
        bool devicesThere = true;
    };

    // The settings part for a fresh processor, the same in a host and in the standalone. Results
    // 1000 to 1016 are midilinks::channelBase plus the channel, where 0 stands for OMNI.
    const juce::StringArray settingsTail {
        "# MIDI SETTINGS  (kept with the project)",
        "> LISTENS ON:  OMNI",
        "  1000 OMNI  (every channel) [tick]",
        "  1001 CHANNEL 1",
        "  1002 CHANNEL 2",
        "  1003 CHANNEL 3",
        "  1004 CHANNEL 4",
        "  1005 CHANNEL 5",
        "  1006 CHANNEL 6",
        "  1007 CHANNEL 7",
        "  1008 CHANNEL 8",
        "  1009 CHANNEL 9",
        "  1010 CHANNEL 10",
        "  1011 CHANNEL 11",
        "  1012 CHANNEL 12",
        "  1013 CHANNEL 13",
        "  1014 CHANNEL 14",
        "  1015 CHANNEL 15",
        "  1016 CHANNEL 16",
        "1020 PROGRAM CHANGE PICKS PRESETS [tick]",
    };
}

TEST (MidiLinksMenu, withNothingLinkedInAHostAndInTheStandalone)
{
    Rig rig;
    // With no link, no map and no earlier change there is nothing to forget, unload or undo, so
    // those three items are off while the folder can still be shown.
    juce::StringArray wanted { "# Right-click any knob or key > MIDI LEARN",
                               "-1 Nothing learned yet [off]",
                               "# CONTROLLER",
                               "-1 No controller maps yet (Music / Karvolab / Controllers) [off]",
                               "2000 NONE  -  unload the controller map [off]",
                               "2001 UNDO the last MIDI map change [off]",
                               "2002 Show the Controllers folder",
                               "-",
                               "10 NOTES PLAY THE SELECTED LINE [tick]",
                               "11 NOTES PLAY LINE BY CHANNEL  (1 .. 8)",
                               "-1 PROGRAM CHANGE picks a factory preset [off]",
                               "1 Forget all MIDI learn [off]",
                               "-" };
    wanted.addArray (settingsTail);
    // The two menus differ in the last line alone. The flag passed to buildMidiLinksMenu is false
    // for a host, where PORTS is off, and true for the standalone, where it can be chosen.
    auto host = wanted, standalone = wanted;
    host.add ("1063 PORTS: the host's (in a DAW or any host, the host routes MIDI) [off]");
    standalone.add ("1041 PORTS ...  (the standalone's audio and MIDI devices)");
    EXPECT_EQ (joined (snapshot (buildMidiLinksMenu (*rig.processor, false))), joined (host));
    EXPECT_EQ (joined (snapshot (buildMidiLinksMenu (*rig.processor, true))), joined (standalone));
}

TEST (MidiLinksMenu, listsLearnedAndControllerMapLinksAndTheLoadedMap)
{
    Rig rig;
    auto& map = rig.map();
    // The arguments are the kind of message, the channel, the controller or note number, and the
    // target.
    map.linkUser (MidiMap::controlChange, 1, 21, cutoff);
    map.linkUser (MidiMap::note, 2, 60, randomAction);
    juce::var json;
    ASSERT_TRUE (juce::JSON::parse (mapText ("Desk Box", 30), json).wasOk());
    // The map is loaded from memory, and a file with the same name inside is written afterwards.
    // The tick on 2010 below therefore comes from matching the name and not from having loaded
    // that file.
    ASSERT_TRUE (map.loadControllerMap (json, "file").ok);
    writeMap ("desk.vornmap", mapText ("Desk Box", 30));
    writeMap ("other.vornmap", mapText ("desk box", 31));

    const auto lines = snapshot (buildMidiLinksMenu (*rig.processor, false));
    const auto cutoffName = rig.processor->describeMidiTarget (cutoff);
    juce::StringArray top;
    // Nine lines: the hint, three links, the heading, two maps, NONE and UNDO.
    for (int i = 0; i < 9; ++i)
        top.add (lines[i]);
    EXPECT_EQ (joined (top), joined ({ "# Right-click any knob or key > MIDI LEARN",
                                       "-1 CC 21  ch 1   >   " + cutoffName + " [off]",
                                       "-1 " + MidiMap::describeControl (map.getLinks()[1]) + "   >   RANDOM [off]",
                                       "-1 CC 30  ch 1   >   " + cutoffName + "   (MAP) [off]",
                                       "# CONTROLLER  |  DESK BOX",
                                       "2010 Desk Box [tick]",
                                       "2011 desk box", // a name that differs in case is not the one loaded
                                       "2000 NONE  -  unload the controller map",
                                       "2001 UNDO the last MIDI map change" }));
    EXPECT_TRUE (lines.contains ("1 Forget all MIDI learn"));
    // Confirms that index 1, used for the wording above, really is the note link: learned links
    // keep their order and stand before the one that came from the map.
    EXPECT_TRUE (map.getLinks()[1].source == MidiMap::note);
}

TEST (MidiLinksMenu, listsTheFittingMapsOnDiskInNaturalOrder)
{
    Rig rig;
    // No name inside, so the menu shows the file name without its extension.
    writeMap ("map 10.vornmap", mapText ("", 22));
    writeMap ("map 2.vornmap", mapText ("", 23));
    writeMap ("Named.vornmap", mapText ("THE BOX", 24));
    // Two files that must stay out of the list: this one serves another product, and the next is
    // not JSON. The third, in a subfolder, must be found.
    writeMap ("elsewhere.vornmap", mapText ("NOT OURS", 25, "SOMETHING ELSE"));
    writeMap ("broken.vornmap", "{ not json");
    writeMap ("sub/deeper.vornmap", mapText ("DEEP", 26));

    const auto lines = snapshot (buildMidiLinksMenu (*rig.processor, false));
    // With no map loaded the heading has no name behind it, so the whole line can be searched for;
    // indexOf gives -1 when it is absent.
    const int at = lines.indexOf ("# CONTROLLER");
    ASSERT_GE (at, 0);
    juce::StringArray maps;
    for (int i = at + 1; i < at + 5; ++i)
        maps.add (lines[i]);
    // Digits sort by their value, so 2 stands before 10, and case is ignored, since by plain
    // character codes the capital T of THE BOX would come before the small m.
    EXPECT_EQ (joined (maps), joined ({ "2010 DEEP", "2011 map 2", "2012 map 10", "2013 THE BOX" }));
    EXPECT_EQ (lines[at + 5], "2000 NONE  -  unload the controller map [off]");
    EXPECT_EQ (rig.map().controllerMapFiles.size(), (size_t) 4);

    // Choosing one loads it by its place in the list as it opened.
    rig.choose (2012);
    // 2012 is the third entry counted from 2010, which is "map 10" with its CC 22.
    EXPECT_EQ (rig.map().controllerMapName, "map 10");
    EXPECT_TRUE (rig.lastSaid().startsWith ("CONTROLLER  |  MAP 10")) << rig.lastSaid();
    // The cell holds the target plus one, so CUTOFF, 17, is stored as 18 and the test takes one
    // off again.
    EXPECT_EQ (rig.map().mapLayer.ccTarget[(size_t) MidiMap::cellIndex (1, 22)].load() - 1, cutoff);

    // A listed file that no longer parses leaves the map as it was.
    MidiMap::controllersFolder().getChildFile ("map 2.vornmap").replaceWithText ("[ 1, ");
    rig.choose (2011);
    // 2011 still points at "map 2", whose text was broken after the menu was built; the failed
    // load must leave the earlier map in force and say why.
    EXPECT_EQ (rig.map().controllerMapName, "map 10");
    EXPECT_TRUE (rig.lastSaid().startsWith ("CONTROLLER  |  NOT A VORN MAP: ")) << rig.lastSaid();
    // Beyond the list: nothing.
    const auto count = rig.said.size();
    rig.choose (2014);
    // Four maps take 2010 to 2013, so 2014 is the first number past them and must not even give a
    // notice.
    EXPECT_EQ (rig.said.size(), count);
}

TEST (MidiLinksMenu, fortyEightLinkLinesAtMost)
{
    // One count at the limit and one just above it.
    for (const int links : { 48, 49 })
    {
        Rig rig;
        // With fewer than 100 links i / 100 is 0, so all sit on channel 1 with controllers 0 to
        // 48, each with its own target; no link replaces another and the count is exact.
        for (int i = 0; i < links; ++i)
            rig.map().linkUser (MidiMap::controlChange, 1 + i / 100, i % 100, i);
        const auto lines = snapshot (buildMidiLinksMenu (*rig.processor, false));
        const int header = lines.indexOf ("# CONTROLLER");
        // The heading follows the hint and the 48 link lines, at index 49; with 49 links the line
        // that counts the rest pushes it to 50.
        EXPECT_EQ (header, 1 + 48 + (links == 49 ? 1 : 0)) << links;
        EXPECT_EQ (lines[header - 1].startsWith ("-1 ... and 1 more"), links == 49) << lines[header - 1];
    }
}

TEST (MidiLinksMenu, forgetAllUnloadAndUndoOneLevelDeep)
{
    Rig rig;
    auto& map = rig.map();
    map.linkUser (MidiMap::controlChange, 1, 21, cutoff);
    juce::var json;
    ASSERT_TRUE (juce::JSON::parse (mapText ("Box", 30), json).wasOk());
    ASSERT_TRUE (map.loadControllerMap (json, "file").ok);
    // The file the map keeps itself in; reading it back shows that each change also reaches the
    // disk.
    const auto file = map.defaultFile();

    rig.choose (midilinks::forgetAll);
    EXPECT_TRUE (map.getLinks().empty());
    EXPECT_TRUE (map.controllerMapName.isEmpty());
    EXPECT_EQ (rig.lastSaid(), "MIDI LEARN  |  ALL LINKS FORGOTTEN  |  UNDO IS IN THIS MENU");
    EXPECT_FALSE (file.loadFileAsString().contains ("Box"));

    rig.choose (midilinks::undoMap);
    // Both come back in one step: the learned CC 21 and the map's CC 30.
    EXPECT_EQ (map.getLinks().size(), (size_t) 2);
    EXPECT_EQ (map.controllerMapName, "Box");
    EXPECT_EQ (rig.lastSaid(), "MIDI  |  UNDONE  |  BOX");
    EXPECT_TRUE (file.loadFileAsString().contains ("Box"));
    // One level deep: the item is off now, and a second UNDO changes nothing.
    EXPECT_TRUE (snapshot (buildMidiLinksMenu (*rig.processor, false)).contains ("2001 UNDO the last MIDI map change [off]"));
    rig.choose (midilinks::undoMap);
    // Still two links: the second UNDO neither redoes the forgetting nor goes further back.
    EXPECT_EQ (map.getLinks().size(), (size_t) 2);

    // NONE drops only the controller map; UNDO brings it back.
    rig.choose (midilinks::unloadMap);
    ASSERT_EQ (map.getLinks().size(), (size_t) 1);
    EXPECT_FALSE (map.getLinks()[0].fromMap);
    EXPECT_TRUE (map.controllerMapName.isEmpty());
    EXPECT_EQ (rig.lastSaid(), "CONTROLLER  |  NONE  |  YOUR OWN LINKS STAY  |  UNDO IS IN THE MIDI MENU");
    rig.choose (midilinks::undoMap);
    // Unloading was a new change and filled the one undo level again, so this UNDO works where the
    // repeated one above had no effect.
    EXPECT_EQ (map.getLinks().size(), (size_t) 2);
    EXPECT_EQ (map.controllerMapName, "Box");

    // Undone to a map without a controller map: the notice says so.
    Rig own;
    // Making this second Rig emptied the folder the first one used, so from here on the test looks
    // at own alone.
    own.map().linkUser (MidiMap::controlChange, 1, 21, cutoff);
    own.choose (midilinks::forgetAll);
    own.choose (midilinks::undoMap);
    EXPECT_EQ (own.map().getLinks().size(), (size_t) 1);
    EXPECT_EQ (own.lastSaid(), "MIDI  |  UNDONE  |  NO CONTROLLER MAP");
}

TEST (MidiLinksMenu, channelAndProgramChangeAreKeptInTheHostState)
{
    Rig rig;
    rig.choose (midilinks::channelBase + 16);
    EXPECT_EQ (rig.processor->channel.load(), 16);
    EXPECT_EQ (rig.lastSaid(), "MIDI  |  CHANNEL 16  |  PROGRAM CHANGE ON");
    // Choosing the item flips the switch, which starts on; the channel set before must stay as it
    // is.
    rig.choose (midilinks::programChange);
    EXPECT_FALSE (rig.processor->programChange.load());
    EXPECT_EQ (rig.lastSaid(), "MIDI  |  CHANNEL 16  |  PROGRAM CHANGE OFF");
    const auto lines = snapshot (buildMidiLinksMenu (*rig.processor, false));
    EXPECT_TRUE (lines.contains ("> LISTENS ON:  16"));
    EXPECT_TRUE (lines.contains ("  1016 CHANNEL 16 [tick]"));
    EXPECT_TRUE (lines.contains ("1020 PROGRAM CHANGE PICKS PRESETS"));

    juce::MemoryBlock state;
    rig.processor->getStateInformation (state);
    // A fresh processor listens to OMNI with program change on, so 16 and off can come from
    // nowhere but the state block.
    auto again = std::make_unique<VornTembraProcessor>();
    again->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (again->channel.load(), 16);
    EXPECT_FALSE (again->programChange.load());

    // The base itself is channel 0, OMNI, and picking it leaves program change off.
    rig.choose (midilinks::channelBase);
    EXPECT_EQ (rig.lastSaid(), "MIDI  |  CHANNEL OMNI  |  PROGRAM CHANGE OFF");
}

TEST (MidiLinksMenu, noteRoutingIsOneNamedUndoStep)
{
    Rig rig;
    rig.choose (midilinks::lineByChannel);
    EXPECT_EQ (rig.mode(), 1);
    // Note routing is a parameter, so it gives no notice; the change shows in the name of its undo
    // step, from which labelOf takes the readable part.
    EXPECT_TRUE (rig.said.isEmpty());
    EXPECT_EQ (vorn::tembra::ui::HistoryNames::labelOf (rig.processor->undoManager.getCurrentTransactionName()), "MIDI IN  LINE BY CHANNEL");
    EXPECT_TRUE (snapshot (buildMidiLinksMenu (*rig.processor, false)).contains ("11 NOTES PLAY LINE BY CHANNEL  (1 .. 8) [tick]"));
    // One undo is enough to go back, so the choice must not be split over several transactions.
    rig.processor->undoManager.undo();
    EXPECT_EQ (rig.mode(), 0);
    rig.processor->undoManager.redo();
    EXPECT_EQ (rig.mode(), 1);
    rig.choose (midilinks::selectedLine);
    EXPECT_EQ (rig.mode(), 0);
    EXPECT_EQ (vorn::tembra::ui::HistoryNames::labelOf (rig.processor->undoManager.getCurrentTransactionName()), "MIDI IN  SELECTED LINE");
}

TEST (MidiLinksMenu, theFolderTheDevicesAndWhatDoesNothing)
{
    Rig rig;
    const auto folder = MidiMap::controllersFolder();
    // The folder is removed first, so that the handler has to make it.
    ASSERT_TRUE (folder.deleteRecursively());
    rig.choose (midilinks::showFolder);
    EXPECT_TRUE (folder.isDirectory()) << "made before it is shown";
    EXPECT_EQ (rig.revealed, juce::StringArray { folder.getFullPathName() });
    EXPECT_EQ (rig.lastSaid(), "CONTROLLER  |  THE CONTROLLERS FOLDER");

    rig.choose (midilinks::ports);
    EXPECT_EQ (rig.dialogs, 1);
    EXPECT_EQ (rig.lastSaid(), "MIDI  |  PORTS");
    rig.devicesThere = false;
    rig.choose (midilinks::ports);
    // The dialog is still asked for; its false answer is what changes the notice.
    EXPECT_EQ (rig.dialogs, 2);
    EXPECT_NE (rig.lastSaid(), "MIDI  |  PORTS");
    EXPECT_TRUE (rig.lastSaid().startsWith ("MIDI  |  PORTS  |  THE DEVICE SETTINGS CANNOT OPEN")) << rig.lastSaid();

    const auto count = rig.said.size();
    rig.map().linkUser (MidiMap::controlChange, 1, 21, cutoff);
    // 0 is what JUCE returns for a dismissed menu and -1 is the number of the plain text lines.
    // The others lie beside real items, such as 2 after 1, 12 after 11 and 1017 after channel 16,
    // or belong to the host's PORTS line, which is off.
    for (const int nothing : { 0, -1, 2, 12, 999, 1017, 1063, 2003, 2009 })
        rig.choose (nothing);
    EXPECT_EQ (rig.said.size(), count);
    // The link made just before the loop is still there, so none of these numbers ran the item
    // that forgets all.
    EXPECT_EQ (rig.map().getLinks().size(), (size_t) 1);
    EXPECT_EQ (rig.processor->channel.load(), 0);
}

TEST (MidiLinksMenu, anArmedLearnIsCalledOff)
{
    Rig rig;
    const auto say = rig.actions().say;
    // With nothing armed the call returns false and stays silent, so a caller can tell whether it
    // stopped anything.
    EXPECT_FALSE (cancelArmedLearn (*rig.processor, say));
    EXPECT_TRUE (rig.said.isEmpty());
    ASSERT_TRUE (rig.map().armLearn (cutoff));
    EXPECT_TRUE (cancelArmedLearn (*rig.processor, say));
    // -1 means that no target waits for a message.
    EXPECT_EQ (rig.map().learnTarget.load(), -1);
    EXPECT_EQ (rig.lastSaid(), "MIDI LEARN  |  CANCELLED");
}
