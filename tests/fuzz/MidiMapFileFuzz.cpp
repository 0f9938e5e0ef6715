#include "FuzzTargets.h"
#include "MapChecks.h"
#include "XmlDepth.h"

#include "midi/MidiMap.h"
#include "model/UserXml.h"

#include <memory>

namespace vorn::fuzz
{
    namespace
    {
        void writeFile (const juce::File& file, const void* data, std::size_t size)
        {
            expect (file.getParentDirectory().createDirectory().wasOk(), "the fuzz HOME takes the map's folder");
            expect (file.replaceWithData (data, size), "the fuzz HOME takes the map file");
        }
    }

    // Any bytes in "MIDI Map.xml" load without harm: the user XML reader refuses nesting deeper
    // than it allows, every link read is in range, and the map written back out reads back into
    // the same map, through the tree and through the file.
    int midiMapFile (const std::uint8_t* data, std::size_t size)
    {
        auto& map = fuzzedMap (MapUser::midiMapFile);
        const auto file = map.defaultFile();
        writeFile (file, data, size);

        constexpr int kAllowedDepth = 16;
        if (const auto xml = parseUserXml (file, 8 * 1024 * 1024, kAllowedDepth))
            expect (elementDepth (*xml) <= kAllowedDepth, "the user XML reader refuses deeper nesting than it allows");

        if (! map.loadDefault())
            return 0;
        expectLinksInRange (map);

        const auto tree = map.toTree();
        expect (map.fromTree (tree, false), "the map takes its own tree");
        expect (map.toTree().isEquivalentTo (tree), "the map's tree reads back into the same map");

        const auto xml = tree.createXml();
        expect (xml != nullptr, "the map's tree makes XML");
        const auto text = xml->toString();
        writeFile (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
        expect (map.loadDefault(), "the map file written from the map loads");
        expect (map.toTree().isEquivalentTo (tree), "the map file written from the map reads back into the same map");
        return 0;
    }
}
