#include "processor/HostClock.h"

#include "model/ControlValues.h"

#include <algorithm>
#include <cmath>

namespace vorn::tembra
{
    namespace
    {
        void fill (const HostClock::Position& position, Transport& transport) noexcept
        {
            if (const auto bpm = position.getBpm())
                transport.bpm = finiteOr (*bpm, transport.bpm);
            if (const auto ppq = position.getPpqPosition())
                transport.ppqPosition = finiteOr (*ppq, transport.ppqPosition);
            if (const auto signature = position.getTimeSignature())
                transport.timeSigNumerator = std::max (1, signature->numerator);
            transport.playing = position.getIsPlaying();
        }

        double beatsPerSample (double bpm, double rate) noexcept
        {
            return bpm > 0.0 ? bpm / 60.0 / rate : 0.0;
        }
    }

    void HostClock::read (const juce::Optional<Position>& reported, bool carry, int numSamples, double rate,
                          Transport& transport) noexcept
    {
        if (! carry)
        {
            if (reported.hasValue())
                fill (*reported, transport);
            return;
        }

        if (reported.hasValue())
        {
            kept = reported;

            // LV2 hosts give the song position in frames and as bar and beat within the bar,
            // and JUCE's wrapper reads no beat within the bar: without a position in beats,
            // the song's beat is its frame at the host's tempo (the default tempo when the
            // host gives none).
            const auto ppq = kept->getPpqPosition();
            if (! ppq.hasValue() || ! std::isfinite (*ppq))
            {
                Transport tempo;
                fill (*kept, tempo);
                const auto frame = kept->getTimeInSamples();
                kept->setPpqPosition (frame.hasValue() ? (double) *frame * beatsPerSample (tempo.bpm, rate) : 0.0);
            }
        }

        if (! kept.hasValue())
            return;

        fill (*kept, transport);

        if (! kept->getIsPlaying())
            return;

        // The kept position moves on past this block.
        kept->setPpqPosition (transport.ppqPosition + numSamples * beatsPerSample (transport.bpm, rate));
        if (const auto frame = kept->getTimeInSamples())
        {
            kept->setTimeInSamples (*frame + numSamples);
            kept->setTimeInSeconds ((double) (*frame + numSamples) / rate);
        }
    }
}
