#pragma once

#include "docks/HistoryNames.h"
#include "processor/VornTembraProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorn::test::edits
{
    using Held = VornTembraProcessor::Held;
    using vorn::tembra::Cord;
    using vorn::tembra::Pattern;
    using vorn::tembra::Step;

    // A fresh processor per test, stopped, with its status texts collected.
    class EditsFixture : public ::testing::Test
    {
    public:
        void SetUp() override
        {
            statuses.clear();
            processor = std::make_unique<VornTembraProcessor>();
            processor->onStatus = [this] (const juce::String& text)
            { statuses.add (text); };
        }

        void TearDown() override { processor.reset(); }

        VornTembraProcessor& p() { return *processor; }
        Held& held() { return processor->held; }
        Step& step (int line, int s) { return processor->held.pattern.lines[(size_t) line].steps[(size_t) s]; }

        int undoSteps() const { return processor->undoManager.getUndoDescriptions().size(); }

        // The label the history shows for the newest undo step; empty when there is none.
        juce::String lastLabel() const
        {
            if (! processor->undoManager.canUndo())
                return {};
            return vorn::tembra::ui::HistoryNames::labelOf (processor->undoManager.getUndoDescription());
        }

        // Appends a used cord to the live Held without recording anything.
        int plug (int fromLine, int fromSource, int toLine, int toDest, float amount = 0.5f, bool anchored = false)
        {
            auto& cords = processor->held.cords;
            cords.cords[(size_t) cords.count] = { fromLine, fromSource, toLine, toDest, amount, anchored };
            return cords.count++;
        }

        static void addCableLock (Step& s, int cord, float amount)
        {
            s.cableLocks[(size_t) s.cableLockCount++] = { cord, amount };
        }

        std::unique_ptr<VornTembraProcessor> processor;
        juce::StringArray statuses;
    };

    // Seed n of a test's run of seeds. juce::Random's first draws after a small seed are small
    // too, so the seeds are spread over the generator's 48 bits.
    inline juce::int64 spreadSeed (int n) { return (juce::int64) ((juce::uint64) (n + 1) * 0x9E3779B97F4A7C15ull >> 16); }

    // Every field of two steps, the slots past the counts included.
    inline bool sameBits (const Step& a, const Step& b)
    {
        if (! (a == b))
            return false;
        for (size_t i = 0; i < a.locks.size(); ++i)
            if (a.locks[i].param != b.locks[i].param || a.locks[i].value != b.locks[i].value)
                return false;
        for (size_t i = 0; i < a.cableLocks.size(); ++i)
            if (a.cableLocks[i].cord != b.cableLocks[i].cord || a.cableLocks[i].amount != b.cableLocks[i].amount)
                return false;
        return true;
    }

    inline bool sameBits (const vorn::tembra::LineSeq& a, const vorn::tembra::LineSeq& b)
    {
        if (a.length != b.length || a.speed != b.speed)
            return false;
        for (size_t s = 0; s < a.steps.size(); ++s)
            if (! sameBits (a.steps[s], b.steps[s]))
                return false;
        return true;
    }
}
