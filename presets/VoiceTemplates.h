#pragma once

#include "presets/Build.h"

// The nine fixed voices of the factory content. Each writes its value set into one line (every
// other value keeps what it had); kickVoice, vocalPad and noiseVoice then add their cord on that
// line.
namespace vorn::tembra::factory
{
    void kickVoice (Build& b, int line);
    void toneVoice (Build& b, int line, float shape);
    void hatVoice (Build& b, int line);
    void bassVoice (Build& b, int line);
    void pluckVoice (Build& b, int line);
    void bellVoice (Build& b, int line);
    void stringVoice (Build& b, int line);
    void vocalPad (Build& b, int line);
    void noiseVoice (Build& b, int line);
}
