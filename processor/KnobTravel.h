#pragma once

#include "model/ParamTable.h"

namespace vorn::tembra
{
    // A control's travel as its knob shows it: a plain value normalised by the row's range and
    // bent by the row's skew, the same mapping the parameter's own range uses. Blends and jitters
    // move evenly in this travel rather than in plain units.

    // -ln 2 / ln ((centre - min) / (max - min)) when the centre lies strictly inside the range,
    // else 1: the exponent that puts the centre at mid-travel.
    float knobSkew (const ParamSpec& row) noexcept;

    // Knob position 0..1 of a plain value; a non-finite value counts as the row's default.
    float knobPosition (const ParamSpec& row, float plain) noexcept;

    // Plain value at a knob position (clamped into 0..1).
    float plainAtKnob (const ParamSpec& row, float position) noexcept;

    // The value between a (t = 0) and b (t = 1) at t: a real row moves evenly in knob travel and
    // gives a and b exactly at the ends; any other row jumps to b once t passes switchAt.
    float blendPlain (const ParamSpec& row, float a, float b, float t, float switchAt) noexcept;
}
