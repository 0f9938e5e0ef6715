#pragma once

#include "desk/DeskReading.h"

#include <juce_graphics/juce_graphics.h>

namespace vorn::tembra::ui
{
    // The live picture in the desk screen's left part: the filter's response on FLTR, the
    // envelope on ENV, the LFO's wave on LFO, the cords on FX with CRUCE, a large word elsewhere.
    void drawScreenPicture (juce::Graphics& g, juce::Rectangle<float> area, DeskReading const& reading);

    // The filter response of FILTER TYPE type at cutoffHz and resonance, 101 points across area.
    juce::Path filterPath (juce::Rectangle<float> area, int type, float cutoffHz, float resonance);
    // The column of the cutoff marker: 30 Hz at the left edge, 16 kHz at the right.
    int cutoffColumn (juce::Rectangle<float> area, float cutoffHz);

    // Two cycles of LFO WAVE wave at skew and depth, 121 points; the stepped waves draw the same
    // staircase every time.
    juce::Path lfoPath (juce::Rectangle<float> area, int wave, float skew, float depth);

    // What the screen draws of the engine's display record for a reading, all else cleared: the
    // selected line's playing step, its envelope on ENV, its LFO on LFO, the live cords on FX with
    // CRUCE. Two readings that agree in all else and in this paint the same screen.
    View shownView (DeskReading const& reading) noexcept;

    // The texts of the picture: the large word and its caption, or the notice of an empty board.
    struct PictureWords
    {
        juce::String word, caption, notice;
    };
    PictureWords pictureWords (DeskReading const& reading);
}
