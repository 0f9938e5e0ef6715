/*
 * Turns the MIDI map into a value tree and back, and keeps that tree as an XML file in the user's
 * music folder. toTree writes the links given by getLinks; fromTree clears both layers and refills
 * them through readLink, which clamps or defaults odd values and skips a link without a usable
 * target. saveDefault and loadDefault wrap these two with the file access. The audio callback
 * looks its links up in the same layers, so a load also has to refresh the state it keeps beside
 * them.
 */
#include "midi/MidiMap.h"
#include "model/PatternText.h"
#include "model/UserXml.h"

#include <cmath>

namespace vorn
{
    namespace
    {
        const juce::Identifier kMidiMapType ("MIDI_MAP");
        const juce::Identifier kLinkType ("LINK");
        const juce::Identifier kNotesType ("NOTES");
        const juce::Identifier kNrpnsType ("NRPNS");
        const juce::Identifier kControllerMapType ("CONTROLLER_MAP");

        const juce::Identifier kVersion ("version");
        const juce::Identifier kChannel ("channel");
        // Holds the number for each source, so a note or NRPN number is stored under cc as well.
        const juce::Identifier kNumber ("cc");
        const juce::Identifier kParam ("param");
        const juce::Identifier kAction ("action");
        const juce::Identifier kMode ("mode");
        const juce::Identifier kMin ("min");
        const juce::Identifier kMax ("max");
        const juce::Identifier kInvert ("invert");
        const juce::Identifier kPickup ("pickup");
        const juce::Identifier kSource ("source");
        const juce::Identifier kName ("name");

        constexpr int kTreeVersion = 2;
        constexpr juce::int64 kMaxFileBytes = 8 * 1024 * 1024;
        constexpr int kMaxXmlDepth = 16;

        // A property as a finite number; a missing, non-numeric or non-finite value gives the
        // fallback. Properties read from XML arrive as text, those of a tree built in memory as
        // numbers.
        double numberOf (const juce::var& v, double fallback)
        {
            double d = fallback;
            if (v.isString())
            {
                const auto text = v.toString().trim();
                const auto first = text[0];
                if (! (juce::CharacterFunctions::isDigit (first) || first == '-' || first == '+' || first == '.'))
                    return fallback;
                d = tembra::text::readNumber (text).value_or (fallback);
            }
            else if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
            {
                d = (double) v;
            }
            return std::isfinite (d) ? d : fallback;
        }

        // The clamp runs on the double, before the cast, so a huge value cannot overflow the int.
        // A fraction is cut off: for a channel, 20 gives 16, 2.9 gives 2 and a missing value gives
        // 1.
        int intOf (const juce::var& v, int fallback, int lo, int hi)
        {
            return (int) juce::jlimit ((double) lo, (double) hi, numberOf (v, (double) fallback));
        }

        // The numeric form, where anything but zero is true, is needed for saved files: a true
        // property is written to XML as 1.
        bool flagOf (const juce::var& v, bool fallback)
        {
            if (v.isBool())
                return (bool) v;
            if (v.isString())
            {
                const auto text = v.toString().trim();
                if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes"))
                    return true;
                if (text.equalsIgnoreCase ("false") || text.equalsIgnoreCase ("no"))
                    return false;
            }
            // NaN as the fallback tells "no number" apart from a real 0: 0 means false, while
            // unreadable text ends in the caller's fallback.
            const auto d = numberOf (v, std::nan (""));
            return std::isfinite (d) ? d != 0.0 : fallback;
        }
    }

    //==============================================================================
    std::map<juce::String, int> MidiMap::indexIds (const std::vector<juce::RangedAudioParameter*>& params)
    {
        std::map<juce::String, int> ids;
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i] != nullptr)
                ids.emplace (params[i]->getParameterID(), (int) i); // keeps the first of a repeated id
        return ids;
    }

    int MidiMap::targetOfId (const juce::String& id) const
    {
        const auto it = targetsById.find (id);
        return it != targetsById.end() ? it->second : -1;
    }

    juce::File MidiMap::controllersFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Karvolab").getChildFile ("Controllers");
    }

    juce::File MidiMap::defaultFile() const
    {
        return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
            .getChildFile ("Karvolab")
            .getChildFile (productName)
            .getChildFile ("MIDI Map.xml");
    }

    int MidiMap::parseMode (const juce::String& text)
    {
        const auto w = text.trim().toLowerCase();
        if (w == "relative" || w == "relative-twos" || w == "twos")
            return relativeTwos;
        if (w == "relative-offset" || w == "offset" || w == "binoffset")
            return relativeOffset;
        if (w == "relative-signbit" || w == "signbit" || w == "signed")
            return relativeSignBit;
        if (w == "14bit" || w == "14-bit" || w == "fine")
            return fourteenBit;
        return absolute;
    }

    // Each word must be one that parseMode maps back to the same mode, or a link would change mode
    // on reload. parseMode also turns empty or unknown text into absolute, which is why linkTree
    // can leave that mode out.
    juce::String MidiMap::modeWord (int mode)
    {
        switch (mode)
        {
            case relativeTwos: return "relative-twos";
            case relativeOffset: return "relative-offset";
            case relativeSignBit: return "relative-signbit";
            case fourteenBit: return "14bit";
            default: return "absolute";
        }
    }

    //==============================================================================
    juce::ValueTree MidiMap::linkTree (const Link& link) const
    {
        // Optional values are written only when they differ from what readLink assumes for a
        // missing property, so the defaults in both places must stay equal. A control change link
        // with min 0.25 and nothing else special gets channel, cc, its target and min.
        juce::ValueTree t (kLinkType);
        t.setProperty (kChannel, link.channel, nullptr);
        t.setProperty (kNumber, link.number, nullptr);

        // An action is saved by its index: target kActionBase + 3 becomes action 3, and readLink
        // adds the base again. A parameter is saved by id, not position, so its links survive a
        // reordered parameter list.
        if (link.target >= kActionBase)
            t.setProperty (kAction, link.target - kActionBase, nullptr);
        else if (isParameterTarget (link.target))
            t.setProperty (kParam, paramList[(size_t) link.target]->getParameterID(), nullptr);

        if (link.mode != absolute)
            t.setProperty (kMode, modeWord (link.mode), nullptr);
        if (link.min > 0.0f)
            t.setProperty (kMin, (double) link.min, nullptr);
        if (link.max < 1.0f)
            t.setProperty (kMax, (double) link.max, nullptr);
        if (link.invert)
            t.setProperty (kInvert, true, nullptr);
        if (link.pickup)
            t.setProperty (kPickup, true, nullptr);
        // The user's links get their source from the group they sit in, but a controller map's
        // links share one list and need the word on the link itself; without it readLink takes
        // them for control changes.
        if (link.fromMap && link.source != controlChange)
            t.setProperty (kSource, link.source == note ? "note" : "nrpn", nullptr);
        return t;
    }

    juce::ValueTree MidiMap::toTree() const
    {
        juce::ValueTree root (kMidiMapType);
        root.setProperty (kVersion, kTreeVersion, nullptr);
        juce::ValueTree notes (kNotesType);
        juce::ValueTree nrpns (kNrpnsType);

        const auto links = getLinks();
        for (const auto& l : links)
        {
            if (l.fromMap)
                continue;
            auto t = linkTree (l);
            if (l.source == note)
                notes.appendChild (t, nullptr);
            else if (l.source == nrpn)
                nrpns.appendChild (t, nullptr);
            else
                root.appendChild (t, nullptr);
        }

        if (notes.getNumChildren() > 0)
            root.appendChild (notes, nullptr);
        if (nrpns.getNumChildren() > 0)
            root.appendChild (nrpns, nullptr);

        if (controllerMapName.isNotEmpty())
        {
            juce::ValueTree cm (kControllerMapType);
            cm.setProperty (kName, controllerMapName, nullptr);
            for (const auto& l : links)
                if (l.fromMap)
                    cm.appendChild (linkTree (l), nullptr);
            root.appendChild (cm, nullptr);
        }

        return root;
    }

    //==============================================================================
    void MidiMap::readLink (const juce::ValueTree& tree, Layer& layer, Source groupSource)
    {
        if (! tree.hasType (kLinkType))
            return;

        Source source = groupSource;
        const auto sourceWord = tree[kSource].toString().trim();
        if (sourceWord.equalsIgnoreCase ("nrpn"))
            source = nrpn;
        else if (sourceWord.equalsIgnoreCase ("note"))
            source = note;

        const int channel = intOf (tree[kChannel], 1, 1, 16);
        // The source must be settled first because it decides the range: 300 becomes 127 for a
        // controller or note, while an NRPN may go up to kMaxNrpnNumber.
        const int number = intOf (tree[kNumber], 0, 0, source == nrpn ? kMaxNrpnNumber : 127);

        int target = -1;
        // An action property takes precedence: when its number is out of range, a param on the
        // same link is not tried and the link is dropped.
        if (tree.hasProperty (kAction))
        {
            // Only the nine actions are targets; any other number is skipped.
            const double a = numberOf (tree[kAction], -1.0);
            if (a >= 0.0 && a < (double) kNumActions)
                target = kActionBase + (int) a;
        }
        else if (tree.hasProperty (kParam))
        {
            target = targetOfId (tree[kParam].toString());
        }
        if (! isTarget (target))
            return;

        const int mode = parseMode (tree[kMode].toString());
        const auto min = (float) juce::jlimit (0.0, 1.0, numberOf (tree[kMin], 0.0));
        const auto max = (float) juce::jlimit (0.0, 1.0, numberOf (tree[kMax], 1.0));
        const auto flags = packFlags (mode, min, max, flagOf (tree[kInvert], false), flagOf (tree[kPickup], false));
        // Cells hold target + 1, so parameter 0 is stored as 1 and 0 can mean an empty cell.
        const auto t = (std::int32_t) target + 1;
        const int i = cellIndex (channel, number);

        // A note cell keeps the target alone, since handleNoteOn just fires an action or toggles a
        // parameter; mode, range, invert and pickup are not stored for it. An NRPN is stored by
        // channel and number, not by the cell index.
        switch (source)
        {
            case controlChange: layer.storeCc (i, t, flags); break;
            case note: layer.noteTarget[(size_t) i].exchange (t); break;
            case nrpn: layer.storeNrpn (channel, number, t, flags); break;
        }
    }

    // Replaces the whole map. A tree of another type is refused before anything is cleared, so the
    // current map survives. With save set, the result is that of saveDefault, so false can also
    // mean that the new map is in place but was not written.
    bool MidiMap::fromTree (const juce::ValueTree& tree, bool save)
    {
        if (! tree.hasType (kMidiMapType))
            return false;

        userLayer.clear();
        mapLayer.clear();
        controllerMapName = {};

        for (const auto child : tree)
        {
            if (child.hasType (kLinkType))
            {
                readLink (child, userLayer, controlChange);
            }
            else if (child.hasType (kNotesType))
            {
                for (const auto l : child)
                    readLink (l, userLayer, note);
            }
            else if (child.hasType (kNrpnsType))
            {
                for (const auto l : child)
                    readLink (l, userLayer, nrpn);
            }
            else if (child.hasType (kControllerMapType))
            {
                controllerMapName = child[kName].toString().substring (0, kMaxMapNameLength);
                for (const auto l : child)
                    readLink (l, mapLayer, controlChange);
            }
        }

        // A map whose links were all skipped leaves no name behind, so toTree does not write an
        // empty CONTROLLER_MAP group.
        if (! mapLayer.hasLinks())
            controllerMapName = {};

        // Both calls come after the layers are filled: handleControlChange looks for NRPN links
        // only while the count is above zero, and midiStage clears its pickup state on a new
        // generation, which should not happen against a half-read map.
        recountNrpnLinks();
        raiseGeneration();
        return save ? saveDefault() : true;
    }

    //==============================================================================
    bool MidiMap::saveDefault() const
    {
        if (! writesFiles)
            return false;

        const auto file = defaultFile();
        if (! file.getParentDirectory().createDirectory())
            return false;

        const auto xml = toTree().createXml();
        return xml != nullptr && xml->writeTo (file);
    }

    // When the parser returns nothing, the current map stays as it is. Passing false keeps a load
    // from writing the file straight back.
    bool MidiMap::loadDefault()
    {
        const auto xml = parseUserXml (defaultFile(), kMaxFileBytes, kMaxXmlDepth);
        if (xml == nullptr)
            return false;
        return fromTree (juce::ValueTree::fromXml (*xml), false);
    }
}
