#include "PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using vorn::hosting::PluginHost;

namespace
{
    using Position = juce::AudioPlayHead::PositionInfo;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double tempo = 120.0;
    constexpr double beatsPerSample = tempo / 60.0 / rate;
    constexpr int totalBlocks = 375;                       // 4 seconds
    constexpr int jumpBlock = 180;                         // a little under 2 seconds in
    constexpr juce::int64 jumpFrame = 5 * 48000 + 3 * 512; // to a little over 5 seconds

    // The host's song: it rolls from the start at a fixed tempo and jumps once. The host reports
    // it with every block, or only when the transport starts and jumps, as LV2 hosts may; with
    // the position in beats, or as jalv and Ardour do, as a frame and a tempo without beats.
    struct HostSong : juce::AudioPlayHead
    {
        bool everyBlock = true;
        bool inBeats = true;

        juce::int64 frame = 0;
        double beats = 0.0;
        bool changed = true; // started or jumped since the last block

        juce::Optional<Position> getPosition() const override
        {
            if (! everyBlock && ! changed)
                return {};
            Position info;
            info.setIsPlaying (true);
            info.setBpm (tempo);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setTimeInSamples (frame);
            info.setTimeInSeconds ((double) frame / rate);
            if (inBeats)
                info.setPpqPosition (beats);
            return info;
        }

        // The host counts its song on block by block.
        void advance (int samples)
        {
            frame += samples;
            beats += samples * beatsPerSample;
            changed = false;
        }

        void jumpTo (juce::int64 newFrame)
        {
            frame = newFrame;
            beats = (double) newFrame * beatsPerSample;
            changed = true;
        }
    };

    int programNamed (juce::AudioPluginInstance& plugin, const char* name)
    {
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            if (plugin.getProgramName (i) == juce::String::fromUTF8 (name))
                return i;
        return -1;
    }

    // The left main output of a play of a factory preset without MIDI, the transport rolling
    // from the start with the jump.
    std::vector<float> play (juce::AudioPluginInstance& plugin, HostSong& song, int program)
    {
        plugin.setPlayHead (&song);
        plugin.setCurrentProgram (program);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        plugin.releaseResources();
        plugin.setRateAndBufferSizeDetails (rate, blockSize);
        plugin.prepareToPlay (rate, blockSize);

        const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), 1);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> out;
        for (int b = 0; b < totalBlocks; ++b)
        {
            if (b == jumpBlock)
                song.jumpTo (jumpFrame);
            buffer.clear();
            midi.clear();
            plugin.processBlock (buffer, midi);
            song.advance (blockSize);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
        return out;
    }

    // The samples where a strike starts: where the signal's bend (its second difference) leaps
    // far above its largest bend over the samples just before.
    std::vector<int> onsets (const std::vector<float>& x)
    {
        constexpr int look = 64, apart = 240;
        constexpr float leap = 8.0f, least = 1.0e-4f;
        std::vector<float> bend (x.size(), 0.0f);
        for (size_t i = 2; i < x.size(); ++i)
            bend[i] = std::abs (x[i] - 2.0f * x[i - 1] + x[i - 2]);
        std::vector<int> found;
        for (int i = look; i < (int) x.size(); ++i)
        {
            const float before = *std::max_element (bend.begin() + i - look, bend.begin() + i);
            if (bend[(size_t) i] > least && bend[(size_t) i] > leap * before && (found.empty() || i - found.back() > apart))
                found.push_back (i);
        }
        return found;
    }

    // The onsets of one list with none in the other within a sample.
    std::vector<int> unmatched (const std::vector<int>& a, const std::vector<int>& b)
    {
        std::vector<int> missing;
        for (int t : a)
            if (std::none_of (b.begin(), b.end(), [t] (int u)
                              { return std::abs (u - t) <= 1; }))
                missing.push_back (t);
        return missing;
    }

    std::string text (const std::vector<int>& samples)
    {
        std::string s;
        for (int t : samples)
            s += " " + std::to_string (t);
        return s;
    }

    std::unique_ptr<juce::AudioPluginInstance> make (const char* format)
    {
        auto& host = PluginHost::of (format);
        EXPECT_TRUE (host.problem().isEmpty()) << host.problem();
        juce::String whyNot;
        auto plugin = host.create (rate, blockSize, whyNot);
        EXPECT_NE (plugin, nullptr) << whyNot;
        return plugin;
    }
}

// A factory preset's pattern plays in an LV2 host that reports the song position only at the
// start of rolling and at a jump, in beats or only in frames, with its onsets on the same samples
// as when the position comes with every block. The host counts its song on block by block, so
// both ways give the plug-in the same positions to the last bit.
TEST (HostTransport, the_lv2_plays_a_pattern_in_time_when_the_host_reports_the_position_only_at_changes)
{
    auto lv2 = make ("LV2");
    ASSERT_NE (lv2, nullptr);

    // The presets, and the song frames apart of the steps every onset lies on (0: not checked).
    const std::pair<const char*, int> presets[] { { "LA CENTRAL", 0 }, { "GRAVE DE MINA", 6000 } };
    for (const auto& [preset, stepFrames] : presets)
    {
        const int lv2Program = programNamed (*lv2, preset);
        ASSERT_GE (lv2Program, 0) << preset;

        HostSong everyBlock;
        const auto expected = onsets (play (*lv2, everyBlock, lv2Program));
        // The pattern plays before the jump (beyond the first block) and after it.
        const auto jumpSample = jumpBlock * blockSize;
        EXPECT_GE (std::count_if (expected.begin(), expected.end(), [=] (int t)
                                  { return t >= blockSize && t < jumpSample; }),
                   3)
            << preset << ":" << text (expected);
        EXPECT_GE (std::count_if (expected.begin(), expected.end(), [=] (int t)
                                  { return t >= jumpSample; }),
                   3)
            << preset << ":" << text (expected);

        // Every onset of a straight pattern lies on a step of the song, within a sample (the
        // detector looks back further than the strike of the first step).
        if (stepFrames > 0)
            for (int t : expected)
            {
                if (t < blockSize)
                    continue;
                const auto songFrame = t < jumpSample ? (juce::int64) t : jumpFrame + t - jumpSample;
                const auto offStep = songFrame % stepFrames;
                EXPECT_TRUE (offStep <= 1 || offStep >= stepFrames - 1) << preset << ": onset at " << t << " is off the steps";
            }

        struct Case
        {
            const char* what;
            bool inBeats;
        };
        const Case cases[] {
            { "reported at the start and the jump, in beats", true },
            { "reported at the start and the jump, in frames", false },
        };
        for (const auto& c : cases)
        {
            HostSong song;
            song.everyBlock = false;
            song.inBeats = c.inBeats;
            const auto found = onsets (play (*lv2, song, lv2Program));
            EXPECT_EQ (text (unmatched (expected, found)), "") << preset << ", " << c.what << ": missing onsets";
            EXPECT_EQ (text (unmatched (found, expected)), "") << preset << ", " << c.what << ": onsets not in the pattern";
        }
    }
}
