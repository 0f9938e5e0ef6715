/*
 * Turns controller map files, JSON that pairs hardware controls with parameters or jobs, into the
 * links of the live map layer. The search keeps the user files with a template that fits the
 * product; a chosen one is parsed again by its reader and handed to the loader. Loading first
 * gathers the controls by id, then resolves the assignments of fitting templates against that
 * table and stores each link by its MIDI channel and number. Refusals come before the present map
 * is touched; after that point the old links are gone, kept only in the undo tree.
 */
#include "midi/MidiMap.h"
#include "model/UserFiles.h"
#include "model/UserJson.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace vorn
{
    namespace
    {
        // The loader refuses a higher "vornmap" number, but fitsProduct does not test for it, so a
        // newer map is still listed and explains itself when loaded.
        constexpr int kReadVersion = 1;
        constexpr juce::int64 kMaxMapFileBytes = 1024 * 1024;
        constexpr int kMaxMapDepth = 32;
        constexpr const char* kMapPattern = "*.vornmap";
        // The name of a map that has neither a name of its own nor a file name: without a name
        // the map file would not keep its links.
        constexpr const char* kUnnamedMap = "CONTROLLER MAP";

        // One hardware control while a map loads.
        struct Control
        {
            int source = MidiMap::controlChange;
            int channel = 1; // 1..16
            int number = 0;
            // Holds for an assignment that names no mode of its own.
            int mode = MidiMap::absolute;
        };

        // Null for anything but an object, which is how the callers test a value before reading
        // its properties.
        const juce::DynamicObject* objectOf (const juce::var& v)
        {
            return v.getDynamicObject();
        }

        // A key written with a null value counts as present: "note": null makes the entry a note,
        // which then fails for want of a number.
        bool has (const juce::var& object, const char* key)
        {
            const auto* o = objectOf (object);
            return o != nullptr && o->hasProperty (key);
        }

        // A JSON number as a whole number (a fraction is cut off); anything else, a non-finite
        // number included, gives nothing.
        std::optional<juce::int64> wholeNumberOf (const juce::var& v)
        {
            if (v.isInt() || v.isInt64())
                return (juce::int64) v;
            if (v.isDouble())
            {
                const double d = v;
                if (! std::isfinite (d))
                    return std::nullopt;
                // Held in range before the cast, because converting a double beyond the integer's
                // range is undefined. 7.9 gives 7, and 1e300 gives 1e15, which the range checks
                // then refuse.
                return (juce::int64) juce::jlimit (-1.0e15, 1.0e15, d);
            }
            return std::nullopt;
        }

        int intOf (const juce::var& v, int fallback)
        {
            const auto n = wholeNumberOf (v);
            // Held at the ends of int instead of wrapping: 5000000000 gives 2147483647, so a huge
            // version still reads as newer.
            return n ? (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), *n) : fallback;
        }

        float realOf (const juce::var& v, float fallback)
        {
            if (v.isInt() || v.isInt64() || v.isDouble())
            {
                const double d = v;
                // Numbers outside 0..1 are held at the nearer end; a number in quotes gives the
                // fallback.
                if (std::isfinite (d))
                    return (float) juce::jlimit (0.0, 1.0, d);
            }
            return fallback;
        }

        bool flagOf (const juce::var& v, bool fallback)
        {
            if (v.isBool())
                return (bool) v;
            if (v.isInt() || v.isInt64() || v.isDouble())
            {
                // Any finite number but 0 counts as true; text such as "true" gives the fallback.
                const double d = v;
                return std::isfinite (d) ? d != 0.0 : fallback;
            }
            return fallback;
        }

        // A text field; numbers written without quotes count as their text, anything else as
        // empty.
        juce::String textOf (const juce::var& v)
        {
            return v.isString() || v.isInt() || v.isInt64() ? v.toString() : juce::String();
        }

        const juce::Array<juce::var>* arrayOf (const juce::var& object, const char* key)
        {
            // The pointer leads into the JSON itself, so that must outlive its use. Null when the
            // key is missing or holds no array.
            return object[key].getArray();
        }

        // A template's products; a template without "product" serves every product.
        juce::var productOf (const juce::var& templ)
        {
            return has (templ, "product") ? templ["product"] : juce::var ("*");
        }

        int versionOf (const juce::var& json)
        {
            // A missing or unreadable version becomes 0, which the callers take as no map at all.
            return intOf (json["vornmap"], 0);
        }

        // The controls of the map's "controller", by id; a later control replaces an earlier one.
        std::map<juce::String, Control> readControls (const juce::var& controller)
        {
            std::map<juce::String, Control> controls;
            if (objectOf (controller) == nullptr)
                return controls;

            // The channel for controls that name none themselves.
            const int defaultChannel = juce::jlimit (1, 16, intOf (controller["channel"], 1));
            const auto* list = arrayOf (controller, "controls");
            if (list == nullptr)
                return controls;

            // A faulty entry is dropped alone; assignments that name its id are later counted as
            // skipped.
            for (const auto& c : *list)
            {
                if (objectOf (c) == nullptr)
                    continue;
                const auto id = textOf (c["id"]);
                if (id.isEmpty())
                    continue;

                Control control;
                const char* key = "cc";
                int highest = 127;
                // An entry with several kinds of number is read as a note first, then as an NRPN,
                // then as a CC.
                if (has (c, "note"))
                {
                    control.source = MidiMap::note;
                    key = "note";
                }
                else if (has (c, "nrpn"))
                {
                    control.source = MidiMap::nrpn;
                    key = "nrpn";
                    highest = MidiMap::kMaxNrpnNumber;
                }
                else if (! has (c, "cc"))
                {
                    continue;
                }

                // The range is tested before narrowing to int, where 4294967296 could turn into 0.
                // A number out of range drops the control, whereas a channel out of range is moved
                // to 1 or 16.
                const auto number = wholeNumberOf (c[key]);
                if (! number || *number < 0 || *number > highest)
                    continue;

                control.number = (int) *number;
                control.channel = juce::jlimit (1, 16, intOf (c["channel"], defaultChannel));
                control.mode = has (c, "mode") ? MidiMap::parseMode (textOf (c["mode"])) : (int) MidiMap::absolute;
                controls[id] = control;
            }

            return controls;
        }

        // A cell above 0 is a link, because targets are stored plus one.
        int countLinks (const MidiMap::Layer& layer)
        {
            int n = layer.countNrpnLinks();
            for (int i = 0; i < MidiMap::kCells; ++i)
            {
                if (layer.ccTarget[(size_t) i].load() > 0)
                    ++n;
                if (layer.noteTarget[(size_t) i].load() > 0)
                    ++n;
            }
            return n;
        }
    }

    //==============================================================================
    int MidiMap::matchesProduct (const juce::var& product) const
    {
        // Scores 2 for a product named outright, 1 for a wildcard and 0 for no match. A list takes
        // its best element, so an empty list fits nothing.
        if (const auto* list = product.getArray())
        {
            int best = 0;
            for (const auto& element : *list)
                best = juce::jmax (best, matchesProduct (element));
            return best;
        }

        // An object is no product: its text ("Object 0x...") names none.
        const auto s = product.toString().trim().toUpperCase();
        if (s.isEmpty() || s == "*" || s == "ALL" || s == "VORN ALL")
            return 1;

        // Matches with or without the prefix, in any case: for a product called "Vorn Tembra",
        // both "tembra" and "VORN TEMBRA" score 2.
        const auto full = productName.trim().toUpperCase();
        const auto bare = full.startsWith ("VORN ") ? full.substring (5) : full;
        return s == full || s == bare || s == "VORN " + bare ? 2 : 0;
    }

    bool MidiMap::fitsProduct (const juce::var& json) const
    {
        if (objectOf (json) == nullptr || versionOf (json) <= 0)
            return false;

        const auto* templates = arrayOf (json, "templates");
        if (templates == nullptr)
            return false;

        for (const auto& t : *templates)
            if (objectOf (t) != nullptr && matchesProduct (productOf (t)) > 0)
                return true;
        return false;
    }

    juce::var MidiMap::readControllerMapFile (const juce::File& file)
    {
        return parseUserJson (file, kMaxMapFileBytes, kMaxMapDepth);
    }

    std::vector<juce::File> MidiMap::findControllerMaps() const
    {
        std::vector<juce::File> found;
        // Every candidate is parsed just for this test and its JSON is dropped, so loading one
        // reads the file again.
        for (const auto& file : findUserFiles (controllersFolder(), kMapPattern))
            if (fitsProduct (readControllerMapFile (file)))
                found.push_back (file);

        // Natural order puts "Map 2" before "Map 10" and ignores case; files of equal name keep
        // the order they were found in.
        std::stable_sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b)
                          { return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension(), false) < 0; });
        return found;
    }

    //==============================================================================
    MidiMap::LoadResult MidiMap::loadControllerMap (const juce::var& json, const juce::String& name)
    {
        // The undo tree, the layer and the map name are rewritten below with no lock taken here,
        // so the caller must be on the message thread or hold its lock.
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        const auto product = productName.toUpperCase();
        const auto nothingHere = "NOTHING IN THIS MAP FOR " + product;

        LoadResult result;
        if (objectOf (json) == nullptr || versionOf (json) <= 0)
        {
            result.message = "NOT A VORN MAP";
            return result;
        }
        if (versionOf (json) > kReadVersion)
        {
            result.message = "MADE FOR A NEWER VORN: UPDATE THIS PRODUCT";
            return result;
        }
        // Also proves that "templates" is an array, which the loop below dereferences without a
        // test.
        if (! fitsProduct (json))
        {
            result.message = nothingHere;
            return result;
        }

        const auto controls = readControls (json["controller"]);

        // Taken before the layer is cleared; afterwards it would hold an empty map.
        undoTree = toTree();
        mapLayer.clear();

        // Wildcard templates first, then those made for this product, so the latter win.
        const auto* templates = arrayOf (json, "templates");
        // The pass number is the score from matchesProduct. Within a pass, a later assignment to
        // the same CC or note replaces the earlier one.
        for (const int pass : { 1, 2 })
        {
            for (const auto& t : *templates)
            {
                if (objectOf (t) == nullptr || matchesProduct (productOf (t)) != pass)
                    continue;
                const auto* assignments = arrayOf (t, "assign");
                if (assignments == nullptr)
                    continue;

                for (const auto& a : *assignments)
                {
                    // A missing or non-text "control" gives an empty id, which readControls never
                    // stores, so the lookup fails.
                    const auto control = objectOf (a) != nullptr ? controls.find (textOf (a["control"])) : controls.end();

                    int target = -1;
                    bool named = true;
                    if (has (a, "param"))
                    {
                        target = targetOfId (textOf (a["param"]));
                    }
                    else if (has (a, "job") || has (a, "action"))
                    {
                        // The text is put in upper case but the job's name is compared as it
                        // stands, so only names held in upper case can match.
                        const auto job = textOf (a[has (a, "job") ? "job" : "action"]).trim().toUpperCase();
                        const auto it = std::find_if (jobs.begin(), jobs.end(), [&] (const Job& j)
                                                      { return j.name == job; });
                        if (it != jobs.end())
                            target = it->target;
                    }
                    else
                    {
                        named = false;
                    }

                    if (! named || control == controls.end() || ! isTarget (target))
                    {
                        ++result.skipped;
                        continue;
                    }

                    const auto& c = control->second;
                    // The assignment's own mode goes before the control's.
                    const int mode = has (a, "mode") ? parseMode (textOf (a["mode"])) : c.mode;
                    const auto flags = packFlags (mode, realOf (a["min"], 0.0f), realOf (a["max"], 1.0f),
                                                  flagOf (a["invert"], false), flagOf (a["pickup"], false));
                    // Plus one, so that target 0 is stored as 1 and differs from a free cell's 0.
                    const auto t1 = (std::int32_t) target + 1;
                    const int cell = cellIndex (c.channel, c.number);

                    switch (c.source)
                    {
                        case controlChange: mapLayer.storeCc (cell, t1, flags); break;
                        // A note link stores its target alone; mode, range, invert and pickup are
                        // not passed on.
                        case note: mapLayer.noteTarget[(size_t) cell].exchange (t1); break;
                        default: mapLayer.storeNrpn (c.channel, c.number, t1, flags); break; // dropped when full
                    }
                }
            }
        }

        // Counted from the finished layer, not tallied in the loop: two templates linking CC 20 on
        // channel 1 make one link, and an NRPN dropped for lack of room makes none.
        result.linked = countLinks (mapLayer);

        // A map without a name of its own is named after its file.
        result.name = has (json, "name") ? textOf (json["name"]) : juce::String();
        if (result.name.trim().isEmpty())
            result.name = name;
        if (result.name.trim().isEmpty())
            result.name = kUnnamedMap;
        result.name = result.name.substring (0, kMaxMapNameLength);

        // The old links are gone by now, so the name is emptied with them.
        if (result.linked == 0)
        {
            mapLayer.clear();
            controllerMapName = {};
            result.message = nothingHere;
        }
        else
        {
            controllerMapName = result.name;
            result.message = result.name.toUpperCase() + "  |  " + juce::String (result.linked) + " CONTROLS";
            if (result.skipped > 0)
                result.message << "  (" << result.skipped << " NOT IN " << product << ")";
        }

        // These steps follow the last change to the layer and also run when nothing was linked,
        // since the old map was cleared then too.
        recountNrpnLinks();
        raiseGeneration();
        result.saved = saveDefault();
        // Independent of saved: links can be in place although storing them failed.
        result.ok = result.linked > 0;
        return result;
    }
}
