#pragma once

#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Small readers that turn a preset into the facts the tests compare: where a line's trigs are,
// which notes they play, which preset carries a name.
namespace vorn::tembra::testing
{
    // Scans all 64 steps whatever the line's length, so a trig stored past the end is reported
    // too. The result is ascending.
    inline std::vector<int> trigSteps (const Preset& p, int line)
    {
        std::vector<int> result;
        for (int s = 0; s < 64; ++s)
            if (p.pattern.lines[(size_t) line].steps[(size_t) s].trig)
                result.push_back (s);
        return result;
    }

    // Same order as trigSteps, so equal positions belong together: steps 1, 4, 8 with notes 62,
    // 54, 59 mean that step 4 plays 54.
    inline std::vector<int> trigNotes (const Preset& p, int line)
    {
        std::vector<int> result;
        for (int s = 0; s < 64; ++s)
        {
            const Step& step = p.pattern.lines[(size_t) line].steps[(size_t) s];
            if (step.trig)
                result.push_back (step.note);
        }
        return result;
    }

    inline std::vector<int> lockTrigSteps (const Preset& p, int line)
    {
        std::vector<int> result;
        for (int s = 0; s < 64; ++s)
            if (p.pattern.lines[(size_t) line].steps[(size_t) s].lockTrig)
                result.push_back (s);
        return result;
    }

    // Returns a reference into the preset, which must outlive its use.
    inline const Step& stepOf (const Preset& p, int line, int s)
    {
        return p.pattern.lines[(size_t) line].steps[(size_t) s];
    }

    inline int lineLength (const Preset& p, int line)
    {
        return p.pattern.lines[(size_t) line].length;
    }

    inline float value (const Preset& p, int line, int k)
    {
        return p.values[(size_t) (line * 50 + k)];
    }

    // Takes the flat index, for values outside the line blocks, such as 409.
    inline float value (const Preset& p, int index)
    {
        return p.values[(size_t) index];
    }

    inline bool isOn (const Preset& p, int line)
    {
        return value (p, line, 0) != 0.0f;
    }

    // The factory preset at a program number.
    inline const Preset& program (int index)
    {
        return getFactoryPresets()[(size_t) index];
    }

    // The lines that are switched off, ascending.
    inline std::vector<int> offLines (const Preset& p)
    {
        std::vector<int> result;
        for (int line = 0; line < 8; ++line)
            if (! isOn (p, line))
                result.push_back (line);
        return result;
    }

    // A comparable copy of a cord. Equality is exact, amount included, so an expected 0.35f must
    // be the same float the preset holds.
    struct CordEnds
    {
        int fromLine, fromSource, toLine, toDest;
        float amount;
        bool anchored;

        bool operator== (const CordEnds&) const = default;
    };

    // GoogleTest uses this to print cords in failure messages; it finds it because it shares the
    // struct's namespace.
    inline std::ostream& operator<< (std::ostream& out, const CordEnds& c)
    {
        return out << "{line " << c.fromLine << " source " << c.fromSource << " -> line " << c.toLine
                   << " dest " << c.toDest << ", " << c.amount << (c.anchored ? ", anchored}" : "}");
    }

    // Reads only the first count slots, in stored order, so unused slots never appear.
    inline std::vector<CordEnds> cordList (const Preset& p)
    {
        std::vector<CordEnds> result;
        for (int i = 0; i < p.cords.count; ++i)
        {
            const Cord& c = p.cords.cords[(size_t) i];
            result.push_back ({ c.fromLine, c.fromSource, c.toLine, c.toDest, c.amount, c.anchored });
        }
        return result;
    }

    inline bool hasCord (const Preset& p, const CordEnds& wanted)
    {
        for (const auto& c : cordList (p))
            if (c == wanted)
                return true;
        return false;
    }

    // Each trig step of the line holds exactly one lock, a CUTOFF lock inside [lo, hi).
    inline void expectCutoffLockOnEveryTrig (const Preset& p, int line, float lo, float hi)
    {
        for (int s : trigSteps (p, line))
        {
            const Step& step = stepOf (p, line, s);
            // Fatal, so locks[0] is read only when a lock exists. GoogleTest allows this only in a
            // function returning void.
            ASSERT_EQ (step.lockCount, 1) << p.name << " line " << line << " step " << s;
            EXPECT_EQ (step.locks[0].param, 17);
            EXPECT_GE (step.locks[0].value, lo);
            EXPECT_LT (step.locks[0].value, hi);
        }
    }
}
