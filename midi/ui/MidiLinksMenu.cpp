/*
 * Builds the menu that lists MIDI links, controller maps, note routing and MIDI settings, and
 * carries out its answers. buildMidiLinksMenu also stores the controller maps it finds in the
 * processor's map, and handleMidiLinks turns a chosen id back into a position in that stored list,
 * so the list must not change between building and answering. The handler acts first and composes
 * the notice afterwards, so settings are reported with their new values. Items with id -1 are
 * disabled lines that only inform.
 */
#include "midi/ui/MidiLinksMenu.h"

#include "docks/HistoryNames.h"

namespace vorn::tembra::ui
{
    namespace
    {
        // Position in p.params of the note routing choice: 0 plays the selected line, 1 the line
        // by channel. Reordering the parameters would point midiMode and setMidiMode at another
        // control.
        constexpr int midiModeIndex = 402;
        constexpr int channels = 16;

        void tell (Say const& say, juce::String const& text)
        {
            if (say)
                say (text);
        }

        // A controller map's item text: its "name", else the file name without extension.
        juce::String mapTitle (juce::File const& file)
        {
            // Reads the file on each call; a map without a "name" yields an empty string here.
            const auto name = vorn::MidiMap::readControllerMapFile (file).getProperty ("name", {}).toString();
            return name.isNotEmpty() ? name : file.getFileNameWithoutExtension();
        }

        juce::String settingsNotice (VornTembraProcessor const& p)
        {
            const int channel = p.channel.load();
            return "MIDI  |  CHANNEL " + (channel == 0 ? juce::String ("OMNI") : juce::String (channel)) + "  |  PROGRAM CHANGE "
                   + (p.programChange.load() ? "ON" : "OFF");
        }

        int midiMode (VornTembraProcessor const& p)
        {
            // getValue is normalised to 0..1, so it is converted back to the parameter's own range
            // and rounded to the mode number.
            auto* param = p.params[(size_t) midiModeIndex];
            return juce::roundToInt (param->convertFrom0to1 (param->getValue()));
        }

        // The note routing as one named undo step and one host gesture.
        void setMidiMode (VornTembraProcessor& p, int mode, juce::String const& label)
        {
            // The transaction opens before the value changes, which keeps this step apart from
            // earlier edits, and syncToTree runs while it is still the current one. Begin and end
            // of the gesture must stay paired for the host.
            p.undoManager.beginNewTransaction (HistoryNames::name (label));
            auto* param = p.params[(size_t) midiModeIndex];
            param->beginChangeGesture();
            param->setValueNotifyingHost (param->convertTo0to1 ((float) mode));
            param->endChangeGesture();
            p.parameters.syncToTree();
        }

        void loadMap (VornTembraProcessor& p, juce::File const& file, Say const& say)
        {
            juce::var json;
            const auto parsed = juce::JSON::parse (file.loadFileAsString(), json);
            // A parse failure shows the parser's error; otherwise loadControllerMap supplies the
            // message, whatever its outcome.
            const auto text = parsed.failed() ? "NOT A VORN MAP: " + parsed.getErrorMessage()
                                              : p.midiMap->loadControllerMap (json, file.getFileNameWithoutExtension()).message;
            tell (say, "CONTROLLER  |  " + text);
        }
    }

    bool cancelArmedLearn (VornTembraProcessor& processor, Say const& say)
    {
        // Reads and clears in one atomic step, so a learn finishing on the audio thread cannot
        // fall between test and reset. A negative previous value means none was armed: no notice,
        // and false.
        if (processor.midiMap->learnTarget.exchange (-1) < 0)
            return false;
        tell (say, "MIDI LEARN  |  CANCELLED");
        return true;
    }

    juce::PopupMenu buildMidiLinksMenu (VornTembraProcessor& processor, bool standalone)
    {
        using namespace midilinks;
        auto& map = *processor.midiMap;
        juce::PopupMenu menu;

        menu.addSectionHeader ("Right-click any knob or key > MIDI LEARN");
        // Copied once, so the count and the lines describe the same links.
        const auto links = map.getLinks();
        for (int i = 0; i < (int) links.size(); ++i)
        {
            // With 50 links, 48 are listed and the next line says "... and 2 more".
            if (i == maxLinkLines)
            {
                menu.addItem (-1, "... and " + juce::String ((int) links.size() - maxLinkLines) + " more", false);
                break;
            }
            const auto& link = links[(size_t) i];
            menu.addItem (-1, vorn::MidiMap::describeControl (link) + "   >   " + processor.describeMidiTarget (link.target) + (link.fromMap ? "   (MAP)" : ""), false);
        }
        if (links.empty())
            menu.addItem (-1, "Nothing learned yet", false);

        menu.addSectionHeader (map.controllerMapName.isEmpty() ? juce::String ("CONTROLLER") : "CONTROLLER  |  " + map.controllerMapName.toUpperCase());
        // Searched again on each build and stored before the items are added, since the item for
        // map j answers with 2010 + j.
        map.controllerMapFiles = map.findControllerMaps();
        // At most 280 maps are offered, so their ids end at 2289.
        const int shown = juce::jmin ((int) map.controllerMapFiles.size(), maxMapItems);
        for (int j = 0; j < shown; ++j)
        {
            const auto title = mapTitle (map.controllerMapFiles[(size_t) j]);
            menu.addItem (mapBase + j, title, true, title == map.controllerMapName);
        }
        if (map.controllerMapFiles.empty())
            menu.addItem (-1, "No controller maps yet (Music / Karvolab / Controllers)", false);
        menu.addItem (unloadMap, "NONE  -  unload the controller map", map.controllerMapName.isNotEmpty());
        menu.addItem (undoMap, "UNDO the last MIDI map change", map.undoTree.isValid());
        menu.addItem (showFolder, "Show the Controllers folder");
        menu.addSeparator();

        // Any mode but 1 ticks the selected line.
        const bool byChannel = midiMode (processor) == 1;
        menu.addItem (selectedLine, "NOTES PLAY THE SELECTED LINE", true, ! byChannel);
        menu.addItem (lineByChannel, "NOTES PLAY LINE BY CHANNEL  (1 .. 8)", true, byChannel);
        menu.addItem (-1, "PROGRAM CHANGE picks a factory preset", false);
        menu.addItem (forgetAll, "Forget all MIDI learn", ! links.empty());
        menu.addSeparator();

        menu.addSectionHeader ("MIDI SETTINGS  (kept with the project)");
        const int channel = processor.channel.load();
        juce::PopupMenu listen;
        listen.addItem (channelBase, "OMNI  (every channel)", true, channel == 0);
        for (int n = 1; n <= channels; ++n)
            listen.addItem (channelBase + n, "CHANNEL " + juce::String (n), true, channel == n);
        menu.addSubMenu ("LISTENS ON:  " + (channel == 0 ? juce::String ("OMNI") : juce::String (channel)), listen);
        menu.addItem (programChange, "PROGRAM CHANGE PICKS PRESETS", true, processor.programChange.load());
        if (standalone)
            menu.addItem (ports, "PORTS ...  (the standalone's audio and MIDI devices)");
        else
            menu.addItem (hostPorts, "PORTS: the host's (in a DAW or any host, the host routes MIDI)", false);
        return menu;
    }

    // Ids that encode a number are matched as ranges: 1005 is channel 5, 2012 is stored map 2. The
    // upper bounds matter, because programChange and ports lie above the channel ids, and a map id
    // past the end of the stored list must not index it.
    void handleMidiLinks (VornTembraProcessor& processor, int result, MidiLinksActions const& actions)
    {
        using namespace midilinks;
        auto& map = *processor.midiMap;
        const auto& say = actions.say;

        if (result == forgetAll)
        {
            map.forgetAll();
            tell (say, "MIDI LEARN  |  ALL LINKS FORGOTTEN  |  UNDO IS IN THIS MENU");
        }
        else if (result >= channelBase && result <= channelBase + channels)
        {
            processor.channel.exchange (result - channelBase);
            tell (say, settingsNotice (processor));
        }
        else if (result == programChange)
        {
            processor.programChange.exchange (! processor.programChange.load());
            tell (say, settingsNotice (processor));
        }
        else if (result == ports)
        {
            // A missing callback and one that returns false end in the same notice.
            if (actions.openDeviceSettings && actions.openDeviceSettings())
                tell (say, "MIDI  |  PORTS");
            else
                tell (say, "MIDI  |  PORTS  |  THE DEVICE SETTINGS CANNOT OPEN: NO STANDALONE WINDOW HOLDS THE DEVICES");
        }
        else if (result >= mapBase && result - mapBase < (int) map.controllerMapFiles.size())
            loadMap (processor, map.controllerMapFiles[(size_t) (result - mapBase)], say);
        else if (result == showFolder)
        {
            // Created first, so there is a folder to reveal on a first visit; an existing one is
            // left as it is.
            const auto folder = vorn::MidiMap::controllersFolder();
            folder.createDirectory();
            if (actions.reveal)
                actions.reveal (folder);
            tell (say, "CONTROLLER  |  THE CONTROLLERS FOLDER");
        }
        else if (result == undoMap)
        {
            map.undoLastChange();
            // The name is read after the undo, so the notice shows the map that is in force now.
            tell (say, "MIDI  |  UNDONE  |  " + (map.controllerMapName.isNotEmpty() ? map.controllerMapName.toUpperCase() : juce::String ("NO CONTROLLER MAP")));
        }
        else if (result == unloadMap)
        {
            map.unloadControllerMap();
            tell (say, "CONTROLLER  |  NONE  |  YOUR OWN LINKS STAY  |  UNDO IS IN THE MIDI MENU");
        }
        else if (result == selectedLine || result == lineByChannel)
            setMidiMode (processor, result == lineByChannel ? 1 : 0, result == lineByChannel ? "MIDI IN  LINE BY CHANNEL" : "MIDI IN  SELECTED LINE");
    }
}
