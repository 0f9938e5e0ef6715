#pragma once

#include "FuzzTargets.h"

#include "midi/MidiMap.h"
#include "midi/TestProcessor.h"

#include <cmath>
#include <memory>

namespace vorn::fuzz
{
    // A map over the instrument's 444 targets, built once per process for each target that
    // asks (so targets sharing a process never see each other's links); it writes no files.
    enum class MapUser : int
    {
        midiMapFile = 0,
        controllerMap,
        count
    };
    inline MidiMap& fuzzedMap (MapUser user)
    {
        static const test::TestProcessor processor;
        static std::unique_ptr<MidiMap> maps[(int) MapUser::count];
        auto& map = maps[(int) user];
        if (map == nullptr)
            map = processor.openMap (false);
        return *map;
    }

    // Every link of the map, in whichever layer getLinks shows, in range: channel, number for its
    // source, a MIDI target, a mode, a range within 0..1.
    inline void expectLinksInRange (const MidiMap& map)
    {
        const auto within = [] (float v)
        { return std::isfinite (v) && v >= 0.0f && v <= 1.0f; };
        for (const auto& link : map.getLinks())
        {
            expect (link.channel >= 1 && link.channel <= 16, "a link's channel is 1..16");
            const int top = link.source == MidiMap::nrpn ? MidiMap::kMaxNrpnNumber : 127;
            expect (link.number >= 0 && link.number <= top, "a link's number is within its source's range");
            expect (map.isTarget (link.target), "a link leads to a MIDI target");
            expect (link.mode >= MidiMap::absolute && link.mode <= MidiMap::fourteenBit, "a link's mode is a mode");
            expect (within (link.min) && within (link.max), "a link's range is within 0..1");
        }
    }
}
