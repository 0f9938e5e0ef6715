#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The host side of the hosting tests: finds the built plug-in in one format through JUCE's own
// plug-in hosting and makes instances of it, and plays an instance the way a host's audio thread
// does, checking every block it renders.
namespace vorn::hosting
{
    // JUCE 7.0.5's Linux loop hands the display's events on only when its connection has new
    // bytes to read, so the events a round trip read into the display's queue wait there until
    // the next byte comes. The host's own windows need them: the window that embeds an LV2
    // editor takes the editor's size from that news, and without it stays 1 x 1, the editor
    // cut away behind black. While this lives, the host's loop hands such events on as often
    // as the plug-in's editor does its own.
    class WaitingWindowEvents : private juce::Timer
    {
    public:
        WaitingWindowEvents();
        ~WaitingWindowEvents() override;

    private:
        void timerCallback() override;
    };

    // "VST3" or "LV2": the bundle of this build in that format, found and described once.
    class PluginHost
    {
    public:
        explicit PluginHost (const juce::String& formatName);

        // Empty when the plug-in was found; why not otherwise.
        const juce::String& problem() const noexcept { return error; }

        // A fresh instance, or nullptr with the reason in whyNot.
        std::unique_ptr<juce::AudioPluginInstance> create (double rate, int block, juce::String& whyNot);

        // The host of a format, made on first use and kept until the test program ends.
        static PluginHost& of (const juce::String& formatName);
        static void releaseAll();

    private:
        WaitingWindowEvents windowEvents;
        juce::AudioPluginFormatManager formats;
        juce::PluginDescription description;
        juce::String error;
    };

    // What the blocks played so far held.
    struct PlayReport
    {
        long blocks = 0;
        long nonFinite = 0;          // NaN or infinite samples
        long denormals = 0;          // non-zero samples smaller than the smallest normal float
        long countedAllocations = 0; // heap allocations inside processBlock after the warm-up
        long countedBlocks = 0;
        float peak = 0.0f; // largest magnitude of the main output
    };

    // Plays an instance block by block with random MIDI on channel 1.
    class Player
    {
    public:
        explicit Player (juce::AudioPluginInstance& plugin, juce::uint32 seed = 1);

        // Releases, sets the rate and block size and prepares again; the buffers are sized here.
        void prepare (double rate, int block);

        // Plays the given length in blocks of the prepared size (or blockSize when given, which
        // may be larger than prepared). With notes, random notes start and stop; allocations are
        // counted once warmUpBlocks blocks have passed since the last prepare.
        PlayReport play (double seconds, bool notes, int blockSize = 0);

        // One block of blockSize samples; the report of the block only.
        PlayReport block (int blockSize, bool notes);

        // Note offs for every note held and an all-notes-off, in the next block.
        void releaseNotes();

        // The main output's peak over the last block played.
        float lastPeak() const noexcept { return lastBlockPeak; }

        static constexpr int warmUpBlocks = 16;

    private:
        void addRandomNotes (int numSamples);

        juce::AudioPluginInstance& plugin;
        juce::Random random;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        std::array<bool, 128> held {};
        bool releasePending = false;
        double rate = 48000.0;
        int preparedBlock = 512;
        long blocksSincePrepare = 0;
        float lastBlockPeak = 0.0f;
    };

    // Adds one report to another.
    void add (PlayReport& total, const PlayReport& more);
}
