#pragma once

#include "model/Pattern.h"

#include <juce_core/juce_core.h>

namespace vorn::tembra
{
    // The text form of the cords: one token per used cord, in cord order, joined by one blank.
    // A token is fromLine "." fromSource ">" toLine "." toDest "=" amount with 3 decimals, and
    // "a" after it when the cord is anchored, e.g. 0.4>2.5=0.500a. No cords give an empty text.
    juce::String cordsToText (const Cords& cords);

    // Reads any text into cords: a piece becomes the next cord when its lines, source and
    // destination are inside their tables, no earlier cord has the same four indices and fewer
    // than 32 were read; other pieces are skipped. Missing parts read as 0, the amount is kept
    // within -1..1 and one that is not a number reads as the default cord's.
    Cords cordsFromText (const juce::String& text);
}
