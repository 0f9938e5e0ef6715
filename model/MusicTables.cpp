/*
 * Serves the scale, source and destination tables by index. getScale clamps a bad index, so a
 * caller still gets notes to work with, while the name functions answer one with an empty string.
 * An entry inserted in the middle shifts the index of those after it.
 */
#include "model/MusicTables.h"

namespace vorn::tembra
{
    const std::vector<int>& getScale (int i)
    {
        // Semitones above the root, ascending within one octave; lengths differ, from 2 for FIFTHS
        // to 12 for CHROMATIC. The table is static, so the returned reference stays valid after
        // the call. kNumScales must not exceed the rows, or the clamp would let an index past the
        // end.
        static const std::vector<std::vector<int>> scales {
            { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, // CHROMATIC
            { 0, 2, 4, 5, 7, 9, 11 },                 // MAJOR
            { 0, 2, 3, 5, 7, 8, 10 },                 // MINOR
            { 0, 2, 3, 5, 7, 9, 10 },                 // DORIAN
            { 0, 1, 3, 5, 7, 8, 10 },                 // PHRYGIAN
            { 0, 2, 4, 6, 7, 9, 11 },                 // LYDIAN
            { 0, 2, 4, 5, 7, 9, 10 },                 // MIXOLYDIAN
            { 0, 2, 3, 5, 7, 8, 11 },                 // HARMONIC MINOR
            { 0, 2, 4, 7, 9 },                        // PENTATONIC MAJOR
            { 0, 3, 5, 7, 10 },                       // PENTATONIC MINOR
            { 0, 2, 4, 6, 8, 10 },                    // WHOLE TONE
            { 0, 7 },                                 // FIFTHS
        };
        return scales[(size_t) juce::jlimit (0, kNumScales - 1, i)];
    }

    juce::String sourceName (int i)
    {
        // Sized by kNumSources: a surplus name fails to compile, but a forgotten one leaves a null
        // pointer.
        static const char* const names[kNumSources] = {
            "TIMBRE OUT",
            "BOCINA OUT",
            "COLGAR OUT",
            "LLAMADA ENV",
            "ESPERA LFO",
            "GATE",
            "ESCUCHA ENVELOPE",
            "ESCUCHA HIT",
            "ESCUCHA PITCH",
            "AUDIO IN",
            "VELOCITY",
            "NOTE",
            "AZAR",
            "DERIVA",
        };
        return i >= 0 && i < kNumSources ? juce::String (names[i]) : juce::String();
    }

    juce::String destName (int i)
    {
        // DECAY stands at both 16 and 17, so a name does not identify a destination; the index
        // does.
        static const char* const names[kNumDests] = {
            "PITCH",
            "COLOR",
            "SHAPE",
            "MORPH",
            "AUDIO IN",
            "CUTOFF",
            "RESONANCE",
            "VOWEL",
            "DRIVE",
            "STRIKE",
            "LEVEL",
            "GATE",
            "RATE",
            "RESET",
            "LINE LEVEL",
            "LINE PAN",
            "DECAY",
            "DECAY",
            "ECHO SEND",
            "SPACE SEND",
        };
        return i >= 0 && i < kNumDests ? juce::String (names[i]) : juce::String();
    }
}
