#pragma once

#include "processor/VornTembraProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorn::test
{
    using Processor = VornTembraProcessor;
    using Shores = std::array<std::optional<Processor::Shore>, 8>;

    // Starts every processor from an empty Music folder, so no MIDI map file of an earlier test
    // is read at construction.
    class StateTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        // Leaves the Music folder empty again for the tests of other fixtures that follow.
        void TearDown() override;

        static juce::File musicFolder();

        // A new processor, its undo history empty.
        static std::unique_ptr<Processor> newProcessor();
    };

    // Sets parameter `index` (0..443, processor order) to a plain value as a host would.
    void setPlain (Processor& p, int index, float plain);
    float plainOf (Processor& p, int index);

    juce::MemoryBlock saveState (Processor& p);
    void loadState (Processor& p, const juce::MemoryBlock& block);

    // A state block around a text: magic, the given length word (the text's own when none), the
    // text and the zero byte.
    juce::MemoryBlock blockOf (const juce::String& text, const char* magic = "VC2!",
                               std::optional<juce::uint32> length = {});

    // A state block around raw text bytes, as a damaged or crafted host state may hold them:
    // magic, their length, the bytes and the zero byte.
    juce::MemoryBlock blockOfBytes (const std::string& bytes);

    // The XML text inside a state block.
    juce::String textOf (const juce::MemoryBlock& block);

    // Every plain value 0..439 a shore could hold, drawn inside each row's range (whole numbers
    // for the rows that are not real).
    std::array<float, Processor::numParams> drawnShoreValues (juce::Random& random);

    // A pattern with trigs, locks, cable locks and every step field away from its default.
    tembra::Pattern richPattern (int seed);

    // Every field of a rich state: parameters, Held, several bank slots, shores, MIDI links and
    // settings, line outputs.
    void fillRichState (Processor& p);

    // What a test compares of a processor, area by area.
    struct Snapshot
    {
        Snapshot() noexcept {}

        std::vector<float> params;
        Processor::Held held;
        std::vector<tembra::Pattern> bank;
        Shores shores;
        std::vector<std::vector<float>> ferryInbox; // normalised values handed over, empty when absent
        int channel = 0, outChannel = 1;
        bool programChange = true, thru = false;
        int outsMask = 0;
        std::vector<juce::String> links;
        juce::StringArray undo;
        bool canUndo = false, canRedo = false;
        std::map<juce::String, juce::String> files; // path under HOME -> content digest

        static Snapshot of (Processor& p);
    };

    // The names of the areas in which two snapshots differ: "params", "held", "bank", "shores",
    // "ferry", "midiSettings", "outs", "links", "undo", "files".
    std::set<juce::String> changedAreas (const Snapshot& a, const Snapshot& b);

    bool sameHeld (const Processor::Held& a, const Processor::Held& b);
    bool sameShores (const Shores& a, const Shores& b);
}
