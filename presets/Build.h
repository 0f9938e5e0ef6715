#pragma once

#include "model/MusicTables.h"
#include "model/ParamTable.h"
#include "presets/Preset.h"

#include <initializer_list>
#include <string_view>

// The factory preset under construction and the names of the choice and step-field indices the
// factory content uses.
// Private to the factory list: only the preset builders and their tests include this header.
namespace vorn::tembra::factory
{
    // Choice indices of the choice parameters the factory content sets.
    namespace timbre
    {
        constexpr float par = 0, doblado = 1, cuerda = 2, golpe = 3, vocal = 4, banda = 5, pliegue = 6;
    }
    namespace filter
    {
        constexpr float lp12 = 0, lp24 = 1, bp = 2, hp = 3;
    }
    namespace gate
    {
        constexpr float lpg = 0, vca = 1;
    }
    namespace envelope
    {
        constexpr float ad = 0, adsr = 1;
    }
    namespace lfoWave
    {
        constexpr float tri = 1, square = 3, random = 4, drift = 5;
    }
    namespace lfoSync
    {
        constexpr float oneBar = 3, half = 4, eighth = 6, sixteenth = 7;
    }
    namespace echoTime
    {
        constexpr float eighth = 3, quarterTriplet = 4, dottedEighth = 5, quarter = 6, dottedQuarter = 7;
    }
    namespace spaceType
    {
        constexpr float hall = 0, room = 1, plate = 2, shimmer = 4, cloud = 5;
    }
    namespace scale
    {
        constexpr float minor = 2, dorian = 3, phrygian = 4, pentatonicMinor = 9;
    }
    namespace cruceEvery
    {
        constexpr float oneBeat = 2, oneBar = 3;
    }

    // Step fields: trig condition and retrig rate indices, line speed.
    namespace condition
    {
        constexpr int oneOfTwo = 1, twoOfTwo = 2, twoOfThree = 4, pre = 20;
    }
    namespace retrigRate
    {
        constexpr int sixteenthTriplet = 2, thirtySecond = 3, thirtySecondTriplet = 4;
    }
    namespace speed
    {
        constexpr int half = 2;
    }

    // A factory preset under construction: the parameter defaults, a default pattern and no cords,
    // changed only through the operations below.
    struct Build : Preset
    {
        // Name and bank are read as UTF-8; a null text gives an empty one.
        Build (const char* name, const char* bank);

        // Per-line parameter k of a line, or a global parameter by its index 400..439.
        void set (int line, int k, float value);
        void set (int index, float value);
        float get (int line, int k) const;

        Step& step (int line, int index);
        LineSeq& line (int line);

        // One character per step from step 0: '.' leaves the step alone, 'l' makes a lock-only
        // step, anything else a trig ('o' soft, '!' accented, others at 0.8). The line's length
        // becomes the number of characters used (at most 64).
        void steps (int line, std::string_view text, int note);

        // The k-th trig step of the line (steps 0..63, lock-only steps skipped) gets notes[k].
        void notes (int line, std::initializer_list<int> notes);

        // A parameter lock (at most 12 per step) and a cable lock (at most 4 per step); an existing
        // lock of the same parameter or cord takes the new value.
        void lock (int line, int index, int k, float value);
        void cableLock (int line, int index, int cord, float amount);

        // Adds a cord unless one with the same four ends exists; returns its index, or -1 when all
        // 32 cords are in use.
        int cord (int fromLine, int fromSource, int toLine, int toDest, float amount);

        // Switches the line off.
        void off (int line);
    };
}
