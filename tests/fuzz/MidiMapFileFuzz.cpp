#include "FuzzTargets.h"
#include "XmlDepth.h"

#include "midi/MidiMap.h"
#include "midi/UserXml.h"
#include "midi/TestProcessor.h"

#include <cmath>
#include <memory>

namespace vorn::fuzz
{
    namespace
    {
        // The map over the instrument's 444 targets, built once per process; it writes no files.
        MidiMap& fuzzedMap()
        {
            static const test::TestProcessor processor;
            static const auto map = processor.openMap (false);
            return *map;
        }

        void writeFile (const juce::File& file, const void* data, std::size_t size)
        {
            expect (file.getParentDirectory().createDirectory().wasOk(), "the fuzz HOME takes the map's folder");
            expect (file.replaceWithData (data, size), "the fuzz HOME takes the map file");
        }

        bool within (float v, float lo, float hi) noexcept { return std::isfinite (v) && v >= lo && v <= hi; }

        void expectLinksInRange (const MidiMap& map)
        {
            for (const auto& link : map.getLinks())
            {
                expect (link.channel >= 1 && link.channel <= 16, "a link's channel is 1..16");
                const int top = link.source == MidiMap::nrpn ? MidiMap::kMaxNrpnNumber : 127;
                expect (link.number >= 0 && link.number <= top, "a link's number is within its source's range");
                expect (map.isTarget (link.target), "a link leads to a MIDI target");
                expect (link.mode >= MidiMap::absolute && link.mode <= MidiMap::fourteenBit, "a link's mode is a mode");
                expect (within (link.min, 0.0f, 1.0f) && within (link.max, 0.0f, 1.0f), "a link's range is within 0..1");
            }
        }
    }

    // Any bytes in "MIDI Map.xml" load without harm: the user XML reader refuses nesting deeper
    // than it allows, every link read is in range, and the map written back out reads back into
    // the same map, through the tree and through the file.
    int midiMapFile (const std::uint8_t* data, std::size_t size)
    {
        auto& map = fuzzedMap();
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
