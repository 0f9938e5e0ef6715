/*
 * Finds the built plug-in through JUCE's hosting, once per format, and renders instances of it
 * block by block while measuring the output. A host is looked up by format name in a shared map;
 * its constructor leaves either a plug-in description or an error text, so the error is read
 * before an instance is made. A player must be prepared before it plays: that sets the rate, the
 * buffers and the start of the warm-up. Each block then builds its MIDI, runs the plug-in under an
 * allocation counter and scans the samples, and the block reports are summed into one.
 */
#include "PluginHost.h"

#include "editor/WindowEvents.h"
#include "support/AllocationCounter.h"

#include <cfloat>
#include <cmath>
#include <map>

namespace vorn::hosting
{
    namespace
    {
        constexpr auto lv2Uri = "urn:karvolab:vorn-tembra";

        // The build's bundles; the build passes the folder of each format's binary.
        juce::File vst3Bundle() { return juce::File (VORN_VST3_BINARY_FOLDER).getParentDirectory().getParentDirectory(); }
        // This folder is the bundle itself, with manifest.ttl directly inside, whereas the VST3
        // binary lies two levels below its bundle's root.
        juce::File lv2Bundle() { return juce::File (VORN_LV2_BUNDLE_FOLDER); }

        // Made on first use, and not locked against use from several threads.
        std::map<juce::String, std::unique_ptr<PluginHost>>& hosts()
        {
            static std::map<juce::String, std::unique_ptr<PluginHost>> made;
            return made;
        }
    }

    // About 30 times a second, but JUCE timers fire only while the message loop runs.
    WaitingWindowEvents::WaitingWindowEvents() { startTimer (33); }

    WaitingWindowEvents::~WaitingWindowEvents() { stopTimer(); }

    void WaitingWindowEvents::timerCallback() { vorn::window::deliverWaitingEvents(); }

    // A failure does not throw: it fills the error, returns early and leaves the description
    // empty.
    PluginHost::PluginHost (const juce::String& formatName)
    {
        formats.addDefaultFormats();

        juce::AudioPluginFormat* format = nullptr;
        for (auto* f : formats.getFormats())
            if (f->getName() == formatName)
                format = f;
        if (format == nullptr)
        {
            error = "the host has no " + formatName + " format";
            return;
        }

        juce::String identifier;
        if (formatName == "VST3")
        {
            identifier = vst3Bundle().getFullPathName();
            if (! vst3Bundle().isDirectory())
            {
                error = "no VST3 bundle at " + identifier;
                return;
            }
        }
        else
        {
            if (! lv2Bundle().getChildFile ("manifest.ttl").existsAsFile())
            {
                error = "no LV2 bundle at " + lv2Bundle().getFullPathName();
                return;
            }
            // Only the build's bundle folder is searched, so an installed copy is never the one
            // tested.
            format->searchPathsForPlugins (juce::FileSearchPath (lv2Bundle().getParentDirectory().getFullPathName()), false);
            // An LV2 plug-in is looked up by URI, not by path, so the search above must have run
            // before this identifier can be resolved.
            identifier = lv2Uri;
        }

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, identifier);
        // Finding none and finding several are both refused, so the description is never a pick
        // among candidates.
        if (found.size() != 1)
        {
            error = "the " + formatName + " format found " + juce::String (found.size()) + " plug-ins in " + identifier;
            return;
        }
        // Copied, because the array deletes its descriptions when the constructor ends.
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> PluginHost::create (double rate, int block, juce::String& whyNot)
    {
        whyNot.clear();
        auto instance = formats.createPluginInstance (description, rate, block, whyNot);
        if (instance == nullptr && whyNot.isEmpty())
            whyNot = "no instance and no reason";
        return instance;
    }

    PluginHost& PluginHost::of (const juce::String& formatName)
    {
        // A new format gets an empty slot here. A host that failed stays in its slot too, so later
        // calls return the same error without searching again.
        auto& slot = hosts()[formatName];
        if (slot == nullptr)
            slot = std::make_unique<PluginHost> (formatName);
        return *slot;
    }

    // References handed out earlier dangle after this; the next lookup builds a new host.
    void PluginHost::releaseAll() { hosts().clear(); }

    void add (PlayReport& total, const PlayReport& more)
    {
        total.blocks += more.blocks;
        total.nonFinite += more.nonFinite;
        total.denormals += more.denormals;
        total.countedAllocations += more.countedAllocations;
        total.countedBlocks += more.countedBlocks;
        total.peak = juce::jmax (total.peak, more.peak);
    }

    Player::Player (juce::AudioPluginInstance& p, juce::uint32 seed)
        : plugin (p), random ((juce::int64) seed)
    {
    }

    void Player::prepare (double newRate, int block)
    {
        rate = newRate;
        preparedBlock = block;
        blocksSincePrepare = 0;
        plugin.releaseResources();
        plugin.setRateAndBufferSizeDetails (rate, block);
        plugin.prepareToPlay (rate, block);
        const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), 1);
        // Room for 8192 samples is taken now, so a later block up to that size reuses the memory
        // even when it is larger than the prepared one.
        buffer.setSize (channels, juce::jmax (block, 8192));
        midi.ensureSize (8192);
    }

    void Player::releaseNotes() { releasePending = true; }

    void Player::addRandomNotes (int numSamples)
    {
        // About four note starts a second, each held for a quarter of a second on average.
        const double startChance = 4.0 * numSamples / rate;
        // The chance is per block: 512 samples at 48000 Hz give about 0.043, so a note lasts some
        // 23 blocks, or 0.25 seconds, on average.
        const double stopChance = 4.0 * numSamples / rate;
        if (random.nextDouble() < startChance)
        {
            const int note = 36 + random.nextInt (48);
            // Velocity starts at 1, since a note on with velocity 0 counts as a note off.
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))), random.nextInt (numSamples));
            held[(size_t) note] = true;
        }
        for (int note = 0; note < 128; ++note)
            if (held[(size_t) note] && random.nextDouble() < stopChance)
            {
                // On the last sample, so a note started in this same block never ends before it
                // begins.
                midi.addEvent (juce::MidiMessage::noteOff (1, note), numSamples - 1);
                held[(size_t) note] = false;
            }
    }

    PlayReport Player::block (int blockSize, bool notes)
    {
        PlayReport report;
        midi.clear();
        if (blocksSincePrepare == 0)
        {
            // The first block after a prepare carries a note off for every note: the host's and
            // the wrapper's event lists grow to a full block's worth during the warm-up.
            for (int note = 0; note < 128; ++note)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            held.fill (false);
        }
        else if (releasePending)
        {
            for (int note = 0; note < 128; ++note)
                if (std::exchange (held[(size_t) note], false))
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            // Sent even when no note is held. A release requested before the first block after a
            // prepare waits for the second.
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            releasePending = false;
        }
        else if (notes)
        {
            addRandomNotes (blockSize);
        }

        buffer.setSize (buffer.getNumChannels(), blockSize, false, false, true);
        buffer.clear();

        const bool counted = blocksSincePrepare >= warmUpBlocks;
        {
            // The scope holds little but the plug-in's call, so filling the MIDI and resizing the
            // buffer stay out of the count.
            const test::AllocationCounter counter;
            plugin.processBlock (buffer, midi);
            if (counted)
                report.countedAllocations = counter.count();
        }
        ++blocksSincePrepare;
        report.blocks = 1;
        report.countedBlocks = counted ? 1 : 0;

        const int mainChannels = juce::jmin (2, buffer.getNumChannels());
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const float* samples = buffer.getReadPointer (ch);
            for (int i = 0; i < blockSize; ++i)
            {
                // The cases exclude each other, so a NaN, infinite or denormal sample never
                // reaches the peak. Channels past the first two are checked but add nothing to it.
                const float x = samples[i];
                if (! std::isfinite (x))
                    ++report.nonFinite;
                else if (x != 0.0f && std::abs (x) < FLT_MIN)
                    ++report.denormals;
                else if (ch < mainChannels)
                    report.peak = juce::jmax (report.peak, std::abs (x));
            }
        }
        lastBlockPeak = report.peak;
        return report;
    }

    PlayReport Player::play (double seconds, bool notes, int blockSize)
    {
        const int size = blockSize > 0 ? blockSize : preparedBlock;
        // Rounded up to whole blocks: 0.1 seconds at 48000 Hz in blocks of 512 is 9.375, so 10 are
        // played.
        const auto total = (long) std::ceil (seconds * rate / size);
        PlayReport report;
        for (long b = 0; b < total; ++b)
            add (report, block (size, notes));
        return report;
    }
}
