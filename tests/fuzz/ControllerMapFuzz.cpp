#include "FuzzTargets.h"
#include "MapChecks.h"

#include "midi/MidiMap.h"

#include <algorithm>
#include <vector>

namespace vorn::fuzz
{
    namespace
    {
        bool sameLinks (const std::vector<MidiMap::Link>& a, const std::vector<MidiMap::Link>& b)
        {
            return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const auto& x, const auto& y)
                               { return x.channel == y.channel && x.number == y.number && x.target == y.target && x.source == y.source
                                        && x.mode == y.mode && x.min == y.min && x.max == y.max && x.invert == y.invert
                                        && x.pickup == y.pickup && x.fromMap == y.fromMap; });
        }
    }

    // Any bytes in a "*.vornmap" controller map read without harm: the JSON reader takes or
    // refuses them, a map that fits this product loads into links in range, and loading the same
    // map again gives the same links.
    int controllerMap (const std::uint8_t* data, std::size_t size)
    {
        auto& map = fuzzedMap (MapUser::controllerMap);
        const auto folder = MidiMap::controllersFolder();
        expect (folder.createDirectory().wasOk(), "the fuzz HOME takes the controllers folder");
        const auto file = folder.getChildFile ("Fuzzed.vornmap");
        expect (file.replaceWithData (data, size), "the fuzz HOME takes the map file");

        const auto json = MidiMap::readControllerMapFile (file);
        if (json.isVoid() || ! map.fitsProduct (json))
            return 0;

        const auto first = map.loadControllerMap (json, "Fuzzed");
        expect (first.linked >= 0 && first.skipped >= 0, "the counts of a load are counts");
        expectLinksInRange (map);
        const auto links = map.getLinks();

        const auto second = map.loadControllerMap (json, "Fuzzed");
        expect (second.linked == first.linked && second.skipped == first.skipped, "a map loads the same way twice");
        expect (sameLinks (map.getLinks(), links), "a map loads into the same links twice");
        return 0;
    }
}
