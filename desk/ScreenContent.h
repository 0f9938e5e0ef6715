#pragma once

#include "desk/DeskReading.h"
#include "desk/DeskView.h"

namespace vorn::tembra::ui
{
    // The desk screen's texts, eight cells and colour for what the desk shows now. Fields no rule
    // gives a value keep what the caller put there.
    void fillScreen (DeskView::Screen& screen, DeskReading const& reading);

    // The TRIG page's text of field 0..7 (NOTE, VEL, LEN, MICRO, RETRIG, RATE, COND, CHANCE) of a step.
    juce::String trigFieldText (Step const& s, int field);
}
