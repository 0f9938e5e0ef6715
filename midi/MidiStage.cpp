#include "midi/MidiMap.h"

#include "model/ControlValues.h"

#include <cmath>

// The MIDI stage of the audio callback: it filters the block's MIDI by the listen channel and
// the program-change switch, then reads every event through the map. It runs on the audio
// thread. Its own code takes no lock and allocates nothing once the two buffers have grown to the
// largest block seen. A mapped move reaches its parameter through JUCE's setValueNotifyingHost,
// though, which enters two mutexes (the parameter's listener lock and the parameter tree's
// listener list), and with the window's parameter attachments listening each woken attachment
// also posts a message: three more mutexes and, when the message queue was empty, an allocation
// (measured by the processor's attachment traffic tests). Those mutexes are held only briefly by
// the message thread, but they are JUCE's, not try-locks.
namespace vorn
{
    namespace
    {
        constexpr float kScale7 = 127.0f;
        constexpr float kScale14 = 16383.0f;
        constexpr float kRelativeSteps = 128.0f; // a relative tick moves 1/128 of the range
        constexpr float kPickupWindow = 0.03f;
        constexpr int kEdge7 = 64;
        constexpr float kEdgeNrpn = 0.5f;

        constexpr int kNrpnLsb = 98, kNrpnMsb = 99, kRpnLsb = 100, kRpnMsb = 101;
        constexpr int kDataEntryMsb = 6, kDataEntryLsb = 38;
        constexpr int kNrpnNull = 16383; // CC 99 = 127 and CC 98 = 127 deselect

        constexpr int kMapSlotOffset = MidiMap::kNrpnSlots; // pickup cells of the map layer's slots

        // Step count of a relative value.
        int relativeSteps (int mode, int v) noexcept
        {
            switch (mode)
            {
                case MidiMap::relativeTwos: return v < 64 ? v : v - 128;
                case MidiMap::relativeOffset: return v - 64;
                case MidiMap::relativeSignBit: return (v & 64) != 0 ? -(v & 63) : (v & 63);
                default: return 0;
            }
        }

        bool isRelative (int mode) noexcept
        {
            return mode >= MidiMap::relativeTwos && mode <= MidiMap::relativeSignBit;
        }

        // The link at a cell: the user layer's when there is one, else the controller map's.
        struct CellLink
        {
            std::int32_t target = 0; // target + 1; 0 = none
            std::uint32_t flags = 0;
        };

        CellLink linkAt (const MidiMap::Layer& user, const MidiMap::Layer& map, int cell) noexcept
        {
            const auto i = (size_t) cell;
            if (const auto t = user.ccTarget[i].load(); t > 0)
                return { t, user.ccFlags[i].load() };
            if (const auto t = map.ccTarget[i].load(); t > 0)
                return { t, map.ccFlags[i].load() };
            return {};
        }
    }

    //==============================================================================
    void MidiMap::midiStage (juce::MidiBuffer& midi, juce::MidiBuffer& scratch, int listenChannel, bool programChangeOn) noexcept
    {
        listenChannel = juce::jlimit (0, 16, listenChannel);
        if (listenChannel != 0 || ! programChangeOn)
            filterBlock (midi, scratch, listenChannel, programChangeOn);

        resetPickupIfNeeded();

        if (midi.isEmpty())
            return;

        midiBlocks.fetch_add (1);

        for (const auto event : midi)
        {
            const auto* d = event.data;
            const int size = event.numBytes;
            if (size <= 0)
                continue;

            const int status = d[0];
            const int type = status & 0xF0;
            const int channel = (status & 15) + 1;

            // Data bytes are masked to 7 bits, and a message too short for its kind is skipped.
            if (type == 0xC0)
            {
                if (size >= 2)
                    pendingProgram.exchange (d[1] & 0x7F);
            }
            else if (type == 0x90)
            {
                if (size >= 3 && (d[2] & 0x7F) > 0)
                    handleNoteOn (channel, d[1] & 0x7F);
            }
            else if (type == 0xB0)
            {
                if (size >= 3)
                    handleControlChange (channel, d[1] & 0x7F, d[2] & 0x7F);
            }
        }
    }

    void MidiMap::filterBlock (juce::MidiBuffer& midi, juce::MidiBuffer& scratch, int listenChannel, bool programChangeOn) noexcept
    {
        scratch.clear();

        for (const auto event : midi)
        {
            if (event.numBytes <= 0)
                continue;

            const int status = event.data[0];
            if (status < 0xF0)
            {
                if (listenChannel != 0 && (status & 15) + 1 != listenChannel)
                    continue;
                if (! programChangeOn && (status & 0xF0) == 0xC0)
                    continue;
            }

            scratch.addEvent (event.data, event.numBytes, event.samplePosition);
        }

        midi.swapWith (scratch);
    }

    void MidiMap::resetPickupIfNeeded() noexcept
    {
        const auto g = generation.load();
        if (g == seenGeneration)
            return;

        seenGeneration = g;
        caught.fill (0);
        nrpnCaught.fill (0);
        lastOut.fill (-1.0f);
        nrpnLast.fill (-1.0f);
    }

    //==============================================================================
    void MidiMap::captureLearn (Source source, int channel, int number, std::int32_t armed) noexcept
    {
        linkUser (source, channel, number, armed);

        const int cell = cellIndex (channel, number);
        learnResult.exchange ((cell + 1) | (source << 16));
        // Only the learn that was captured ends: a re-arm or a cancel made meanwhile stays.
        learnTarget.compare_exchange_strong (armed, -1);
    }

    void MidiMap::fire (int target) noexcept
    {
        pendingAction.exchange (target - kActionBase);
    }

    void MidiMap::toggle (juce::RangedAudioParameter& p) noexcept
    {
        p.setValueNotifyingHost (tembra::isOnFromHalf (p.getValue()) ? 0.0f : 1.0f);
    }

    void MidiMap::handleNoteOn (int channel, int noteNumber) noexcept
    {
        const int cell = cellIndex (channel, noteNumber);
        const auto armed = learnTarget.load();

        if (isAction (armed) || isOnOffTarget (armed))
        {
            captureLearn (note, channel, noteNumber, armed);
            return; // the note drives nothing in the map this time
        }
        if (isParameterTarget (armed))
            learnKeys.fetch_add (1); // a target that takes no note: the note plays on

        auto t = userLayer.noteTarget[(size_t) cell].load();
        if (t <= 0)
            t = mapLayer.noteTarget[(size_t) cell].load();
        if (t <= 0)
            return;

        const int target = t - 1;
        if (isAction (target))
            fire (target);
        else if (isParameterTarget (target))
            toggle (*paramList[(size_t) target]);
    }

    void MidiMap::handleControlChange (int channel, int controller, int value) noexcept
    {
        const int cell = cellIndex (channel, controller);
        const auto ch = (size_t) (channel - 1);

        const int prev = lastCc[(size_t) cell];
        lastCc[(size_t) cell] = (std::uint8_t) value;

        // Parameter-number selection: NRPN by CC 99/98, RPN by CC 101/100. Data entry drives an
        // NRPN link only while an NRPN other than the null number is selected.
        if (controller == kNrpnLsb)
        {
            nrpnNumber[ch] = (nrpnNumber[ch] & 0x3F80) | value;
            rpnSelected[ch] = 0;
        }
        else if (controller == kNrpnMsb)
        {
            nrpnNumber[ch] = (nrpnNumber[ch] & 0x7F) | (value << 7);
            rpnSelected[ch] = 0;
        }
        else if (controller == kRpnLsb || controller == kRpnMsb)
        {
            rpnSelected[ch] = 1;
        }
        else if ((controller == kDataEntryMsb || controller == kDataEntryLsb) && nrpnLinkCount.load() > 0
                 && rpnSelected[ch] == 0 && nrpnNumber[ch] != kNrpnNull)
        {
            int w;
            if (controller == kDataEntryMsb)
            {
                dataMsb[ch] = (std::uint8_t) value;
                w = value << 7;
            }
            else
            {
                w = (dataMsb[ch] << 7) | value;
            }

            const auto key = nrpnKey (channel, nrpnNumber[ch]);
            if (const int slot = userLayer.findNrpn (key); slot >= 0)
            {
                applyNrpn (userLayer.nrpnSlots[(size_t) slot], w, slot);
                return;
            }
            if (const int slot = mapLayer.findNrpn (key); slot >= 0)
            {
                applyNrpn (mapLayer.nrpnSlots[(size_t) slot], w, slot + kMapSlotOffset);
                return;
            }
        }

        // A waiting learn takes any CC, whatever the target; learn never makes an NRPN link.
        if (const auto armed = learnTarget.load(); isTarget (armed))
        {
            captureLearn (controlChange, channel, controller, armed);
            return;
        }

        // The low half of a 14-bit pair refines the link of CC - 32 and is no link of its own.
        if (controller >= 32 && controller <= 63)
        {
            const int partner = cell - 32;
            const auto link = linkAt (userLayer, mapLayer, partner);
            if (link.target > 0 && (link.flags & 4u) != 0)
            {
                const int target = link.target - 1;
                // On/off targets and actions took their edge from the high half; the low half
                // must not undo a toggle.
                if (kindOf (target) == Kind::continuous || kindOf (target) == Kind::stepped)
                {
                    const float x = (float) ((lastCc[(size_t) partner] << 7) | value) / kScale14;
                    applyContinuous (*paramList[(size_t) target], x, link.flags, caught[(size_t) partner], lastOut[(size_t) partner]);
                }
                return;
            }
        }

        const auto link = linkAt (userLayer, mapLayer, cell);
        if (link.target <= 0)
            return;

        const int target = link.target - 1;
        Link decoded;
        unpackFlags (link.flags, decoded);

        if (isRelative (decoded.mode))
        {
            applyRelative (target, relativeSteps (decoded.mode, value), link.flags);
            return;
        }

        const bool rising = value >= kEdge7 && prev < kEdge7;
        if (isAction (target))
        {
            if (rising)
                fire (target);
        }
        else if (isOnOffTarget (target))
        {
            if (rising)
                toggle (*paramList[(size_t) target]);
        }
        else if (isParameterTarget (target))
        {
            const float x = decoded.mode == fourteenBit ? (float) (value << 7) / kScale14 : (float) value / kScale7;
            applyContinuous (*paramList[(size_t) target], x, link.flags, caught[(size_t) cell], lastOut[(size_t) cell]);
        }
    }

    //==============================================================================
    void MidiMap::applyRelative (int target, int steps, std::uint32_t flagWord) noexcept
    {
        if (steps == 0)
            return;

        if (isAction (target))
        {
            fire (target);
            return;
        }

        const auto kind = kindOf (target);
        if (kind == Kind::none)
            return;

        auto& p = *paramList[(size_t) target];
        if (kind == Kind::onOff)
        {
            toggle (p);
            return;
        }

        Link l;
        unpackFlags (flagWord, l);
        const float lo = juce::jmin (l.min, l.max);
        const float hi = juce::jmax (l.min, l.max);
        const float direction = l.invert ? -1.0f : 1.0f;

        float next;
        if (kind == Kind::stepped)
        {
            // A choice moves one entry per tick; 1/128 of its range would round back to where
            // it was and never move.
            const float entry = 1.0f / (float) (p.getNumSteps() - 1);
            next = p.getValue() + direction * (steps > 0 ? entry : -entry);
        }
        else
        {
            next = p.getValue() + direction * (float) steps * (hi - lo) / kRelativeSteps;
        }
        p.setValueNotifyingHost (juce::jlimit (lo, hi, next));
    }

    void MidiMap::applyContinuous (juce::RangedAudioParameter& p, float x, std::uint32_t flagWord,
                                   std::uint8_t& caughtCell, float& lastCell) noexcept
    {
        Link l;
        unpackFlags (flagWord, l);

        if (l.invert)
            x = 1.0f - x;
        const float out = l.min + (l.max - l.min) * x;

        if (l.pickup && caughtCell == 0)
        {
            const float cur = p.getValue();
            const float last = lastCell;
            lastCell = out;
            // Takes over within the window, or when two successive values lie on both sides.
            const bool crossed = last >= 0.0f && (last - cur) * (out - cur) <= 0.0f;
            if (std::abs (out - cur) > kPickupWindow && ! crossed)
                return;
            caughtCell = 1;
        }

        lastCell = out;
        p.setValueNotifyingHost (out);
    }

    void MidiMap::applyNrpn (const Layer::NrpnSlot& slot, int value14, int pickupIndex) noexcept
    {
        const int target = slot.target.load() - 1;
        const auto flags = slot.flags.load();
        const float x = (float) value14 / kScale14;
        const auto k = (size_t) pickupIndex;

        if (isAction (target) || isOnOffTarget (target))
        {
            if (x >= kEdgeNrpn && nrpnLast[k] < kEdgeNrpn)
            {
                if (isAction (target))
                    fire (target);
                else
                    toggle (*paramList[(size_t) target]);
            }
            nrpnLast[k] = x;
            return;
        }

        if (isParameterTarget (target))
            applyContinuous (*paramList[(size_t) target], x, flags, nrpnCaught[k], nrpnLast[k]);
    }
}
