#pragma once

#include "engine/Transport.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vorn::tembra
{
    // The host's song position as each block reads it from the play head.
    //
    // VST3 hosts report the position with every block. LV2 hosts may report it only when the
    // transport changes and leave it to the plug-in to carry it on between reports, and JUCE's
    // LV2 wrapper reports no position at all for a block that brought none. A carrying clock
    // therefore keeps the last position the host reported and moves it on by each block's
    // samples at its tempo while the song plays; a new report replaces it at once.
    class HostClock
    {
    public:
        using Position = juce::AudioPlayHead::PositionInfo;

        // Fills playing, bpm, ppqPosition and timeSigNumerator of the transport of a block of
        // numSamples at rate from the position reported for it (empty: none). When carrying,
        // a block without a report reads the kept position, and the kept position then moves
        // on past the block. Without carrying, a block without a report reads as stopped at 0.
        void read (const juce::Optional<Position>& reported, bool carry, int numSamples, double rate,
                   Transport& transport) noexcept;

    private:
        juce::Optional<Position> kept;
    };
}
