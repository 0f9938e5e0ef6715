/*
 * Runs every factory preset through one checker that gathers problems as text, then tries the
 * checker on a damaged copy. The checker walks the values, the cords and the steps of each line,
 * and a fault does not end the walk, so one run reports them all. Slots past a count must be empty
 * too, which makes leftover data a fault.
 */
#include "PresetProbe.h"

#include "model/ParamTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn::tembra::testing
{
    namespace
    {
        // Both limits count as inside. NaN and infinity never do.
        bool within (float v, float lo, float hi)
        {
            return std::isfinite (v) && v >= lo && v <= hi;
        }

        // Meant for finite values: floor leaves infinity unchanged, so it would pass as whole. The
        // caller checks the range first.
        bool whole (float v)
        {
            return std::floor (v) == v;
        }

        // Every problem of one preset, one text each; empty when the preset is sound.
        std::vector<std::string> problemsOf (const Preset& p)
        {
            std::vector<std::string> problems;
            auto fail = [&] (const juce::String& text)
            { problems.push_back (text.toStdString()); };

            if (p.name.isEmpty() || p.bank.isEmpty())
                fail ("empty name or bank");

            for (int i = 0; i < kNumParams; ++i)
            {
                const ParamSpec& spec = getParamSpec (i);
                const float v = p.values[(size_t) i];
                // The branches form one chain, so a value gives one problem at most. The range
                // comes first, which means the cast to int below sees only finite numbers. With
                // five choices, 4 passes, while 5 and 2.5 fail.
                if (! within (v, spec.min, spec.max))
                    fail ("value " + juce::String (i) + " " + spec.id + " = " + juce::String (v) + " out of range");
                else if (spec.kind == 2 && v != 0.0f && v != 1.0f)
                    fail ("switch " + spec.id + " is " + juce::String (v));
                else if (spec.kind == 3 && (! whole (v) || (int) v >= spec.choices.size()))
                    fail ("choice " + spec.id + " is " + juce::String (v));
            }

            const Cords& cords = p.cords;
            if (cords.count < 0 || cords.count > 32)
                fail ("cord count " + juce::String (cords.count));
            // A count outside 0 to 32 has been reported by now; the clamp keeps such a count from
            // driving the loop past 32.
            for (int c = 0; c < juce::jlimit (0, 32, cords.count); ++c)
            {
                const Cord& cord = cords.cords[(size_t) c];
                if (cord.fromLine < 0 || cord.fromLine > 7 || cord.toLine < 0 || cord.toLine > 7 || cord.fromSource < 0 || cord.fromSource > 13 || cord.toDest < 0 || cord.toDest > 19 || ! within (cord.amount, -1.0f, 1.0f))
                    fail ("cord " + juce::String (c) + " out of range");
                // Looking only at earlier cords reports each pair once, at the later one. The
                // amount plays no part, so two cords with the same ends clash even when their
                // amounts differ.
                for (int other = 0; other < c; ++other)
                {
                    const Cord& o = cords.cords[(size_t) other];
                    if (o.fromLine == cord.fromLine && o.fromSource == cord.fromSource && o.toLine == cord.toLine && o.toDest == cord.toDest)
                        fail ("cords " + juce::String (other) + " and " + juce::String (c) + " have the same ends");
                }
            }

            for (int line = 0; line < 8; ++line)
            {
                const LineSeq& seq = p.pattern.lines[(size_t) line];
                if (seq.length < 1 || seq.length > 64)
                    fail ("line " + juce::String (line) + " length " + juce::String (seq.length));
                if (seq.speed < 0 || seq.speed > 6)
                    fail ("line " + juce::String (line) + " speed " + juce::String (seq.speed));

                // All 64 steps are checked, also those past the line's length and those without a
                // trig.
                for (int s = 0; s < 64; ++s)
                {
                    const Step& step = seq.steps[(size_t) s];
                    const juce::String where =
                        "line " + juce::String (line) + " step " + juce::String (s) + ": ";
                    if (step.note < 0 || step.note > 127 || ! within (step.velocity, 0.0f, 1.0f) || ! within (step.length, 0.0625f, 64.0f) || ! within (step.micro, -0.5f, 0.5f) || step.retrigCount < 0 || step.retrigCount > 16 || step.retrigRate < 0 || step.retrigRate > 5 || ! within (step.retrigSlope, -1.0f, 1.0f) || step.condition < 0 || step.condition > 25 || ! within (step.probability, 0.0f, 1.0f))
                        fail (where + "a field is out of range");

                    if (step.lockCount < 0 || step.lockCount > 12)
                        fail (where + "lock count " + juce::String (step.lockCount));
                    for (int l = 0; l < juce::jlimit (0, 12, step.lockCount); ++l)
                    {
                        const Step::Lock& lock = step.locks[(size_t) l];
                        // The parameter is checked first because its number picks the spec that
                        // gives the limits for the value. Locks reach only the 50 parameters of a
                        // line.
                        if (lock.param < 0 || lock.param > 49)
                            fail (where + "lock of parameter " + juce::String (lock.param));
                        else if (! within (lock.value, getLineSpec (lock.param).min,
                                           getLineSpec (lock.param).max))
                            fail (where + "lock value " + juce::String (lock.value) + " out of range");
                        for (int o = 0; o < l; ++o)
                            if (step.locks[(size_t) o].param == lock.param)
                                fail (where + "two locks of one parameter");
                    }
                    // A step with 2 locks has 10 slots left over, and each must be -1 with value
                    // 0.
                    for (int l = juce::jlimit (0, 12, step.lockCount); l < 12; ++l)
                        if (step.locks[(size_t) l].param != -1 || step.locks[(size_t) l].value != 0.0f)
                            fail (where + "an unused lock slot is not empty");

                    if (step.cableLockCount < 0 || step.cableLockCount > 4)
                        fail (where + "cable lock count " + juce::String (step.cableLockCount));
                    for (int l = 0; l < juce::jlimit (0, 4, step.cableLockCount); ++l)
                    {
                        const Step::CableLock& lock = step.cableLocks[(size_t) l];
                        // A cable lock names its cord by index, so removing or reordering cords
                        // can break it. The index is checked before the cord is read, and the cord
                        // must end on the line that holds the step.
                        if (lock.cord < 0 || lock.cord >= cords.count)
                            fail (where + "cable lock of missing cord " + juce::String (lock.cord));
                        else if (cords.cords[(size_t) lock.cord].toLine != line)
                            fail (where + "cable lock of cord " + juce::String (lock.cord) + " into another line");
                        if (! within (lock.amount, -1.0f, 1.0f))
                            fail (where + "cable lock amount out of range");
                        for (int o = 0; o < l; ++o)
                            if (step.cableLocks[(size_t) o].cord == lock.cord)
                                fail (where + "two cable locks of one cord");
                    }
                    for (int l = juce::jlimit (0, 4, step.cableLockCount); l < 4; ++l)
                        if (step.cableLocks[(size_t) l].cord != -1 || step.cableLocks[(size_t) l].amount != 0.0f)
                            fail (where + "an unused cable lock slot is not empty");
                }
            }
            return problems;
        }
    }

    TEST (FactoryPresetValidity, everyPresetKeepsEveryFieldInItsRange)
    {
        // ADD_FAILURE does not stop the test, so a single run lists the problems of every preset.
        for (const auto& preset : getFactoryPresets())
            for (const auto& problem : problemsOf (preset))
                ADD_FAILURE() << preset.name << ": " << problem;
    }

    TEST (FactoryPresetValidity, theCheckFindsBrokenPresets)
    {
        // The check itself must see the faults it is there for.
        Preset broken = program (21);
        broken.values[17] = std::nanf ("");
        broken.values[7] = 2.5f;
        broken.pattern.lines[1].length = 0;
        // One problem whether or not the slot is in use: a used one points at a cord into another
        // line, an unused one is not empty.
        broken.pattern.lines[1].steps[3].cableLocks[0].cord = 0; // cord 0 goes into line 0
        broken.pattern.lines[2].steps[0].cableLockCount = 1;
        // The count above puts slot 0 in use, and 0.5 is a legal amount, so only the cord number
        // can be at fault.
        broken.pattern.lines[2].steps[0].cableLocks[0] = { 9, 0.5f };
        EXPECT_EQ (problemsOf (broken).size(), 5u);
        // The untouched preset has no problems, so the five come from the edits alone.
        EXPECT_TRUE (problemsOf (program (21)).empty());
    }
}
