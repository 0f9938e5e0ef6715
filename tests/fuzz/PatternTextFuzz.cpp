/*
 * Reads arbitrary bytes as pattern text, checks each line and step of the resulting pattern, then
 * writes the pattern and reads it again. The checks go through expect, which does not return on
 * failure, so a later check can build on an earlier one. Input that makes no sense as a pattern is
 * no failure in itself; the reader has to turn it into a pattern within the limits.
 */
#include "FuzzTargets.h"

#include "model/Conditions.h"
#include "model/ParamTable.h"
#include "model/PatternText.h"
#include "model/TextBytes.h"

#include <cmath>

namespace vorn::fuzz
{
    namespace
    {
        using namespace vorn::tembra;

        // Both ends are allowed, and NaN or infinity is out of range.
        bool within (float v, float lo, float hi) noexcept { return std::isfinite (v) && v >= lo && v <= hi; }
        bool within (int v, int lo, int hi) noexcept { return v >= lo && v <= hi; }

        void expectStepInRange (const Step& s)
        {
            expect (within (s.note, 0, 127), "a step's note is 0..127");
            expect (within (s.velocity, 0.0f, 1.0f), "a step's velocity is 0..1");
            expect (within (s.length, 0.0625f, 64.0f), "a step's length is 0.0625..64");
            expect (within (s.micro, -0.5f, 0.5f), "a step's micro timing is -0.5..0.5");
            expect (within (s.retrigCount, 0, 16), "a step's retrig count is 0..16");
            expect (within (s.retrigRate, 0, 5), "a step's retrig rate is 0..5");
            expect (within (s.retrigSlope, -1.0f, 1.0f), "a step's retrig slope is -1..1");
            expect (within (s.condition, 0, kNumConditions - 1), "a step's condition is a condition");
            expect (within (s.probability, 0.0f, 1.0f), "a step's probability is 0..1");
            expect (! (s.trig && s.lockTrig), "a step is a trig or a lock trig, not both");

            // The count is checked before the loop, which uses it to index the locks.
            expect (within (s.lockCount, 0, kMaxLocks), "a step holds at most kMaxLocks locks");
            for (int i = 0; i < s.lockCount; ++i)
            {
                const auto& lock = s.locks[(size_t) i];
                // Must come before getLineSpec, which takes this number to find the range for the
                // value.
                expect (within (lock.param, 0, kParamsPerLine - 1), "a lock names a per-line parameter");
                const auto& spec = getLineSpec (lock.param);
                expect (within (lock.value, spec.min, spec.max), "a lock's value is within its parameter's range");
                // Comparing with the earlier locks alone meets each pair once: the third lock is
                // held against the first and the second.
                for (int j = 0; j < i; ++j)
                    expect (s.locks[(size_t) j].param != lock.param, "a parameter is locked once per step");
            }

            expect (within (s.cableLockCount, 0, kMaxCableLocks), "a step holds at most kMaxCableLocks cable locks");
            for (int i = 0; i < s.cableLockCount; ++i)
            {
                const auto& lock = s.cableLocks[(size_t) i];
                expect (within (lock.cord, 0, kMaxCords - 1), "a cable lock names a cord");
                expect (within (lock.amount, -1.0f, 1.0f), "a cable lock's amount is -1..1");
                for (int j = 0; j < i; ++j)
                    expect (s.cableLocks[(size_t) j].cord != lock.cord, "a cord is locked once per step");
            }
        }
    }

    // Any text reads into a pattern whose every field is in range, and the text written from it
    // reads back into the same text: nothing the reader kept is lost on the next save.
    int patternText (const std::uint8_t* data, std::size_t size)
    {
        const auto text = text::fromBytes (data, size);
        const auto pattern = patternFromText (text);

        // Steps past the line's length are checked too, since the loop runs over all of
        // line.steps.
        for (const auto& line : pattern.lines)
        {
            expect (within (line.length, 1, kStepsPerLine), "a line's length is 1..64");
            expect (within (line.speed, 0, 6), "a line's speed is 0..6");
            for (const auto& step : line.steps)
                expectStepInRange (step);
        }

        // The comparison starts from the written text, not the input, because arbitrary bytes need
        // not be in the form the writer uses. Once written, a second read and write must change
        // nothing.
        const auto written = patternToText (pattern);
        const auto reread = patternFromText (written);
        expect (patternToText (reread) == written, "the written text reads back into the same text");
        return 0;
    }
}
