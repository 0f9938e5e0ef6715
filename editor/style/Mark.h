#pragma once

#include <juce_graphics/juce_graphics.h>

#include <set>

namespace vorn::mark
{
    // The wordmark's own lettering: capitals drawn as stroke centre-lines on a grid of glyph units
    // (x to the right, y down; caps from y = 6 to the baseline at y = 54, so 48 units high) and
    // stroked with a thick pen, the same at every size and on every system.

    struct Glyph
    {
        juce::Path path;       // stroke centre-lines, in glyph units
        float advance = 74.0f; // where the next letter starts
        float width = 61.0f;   // ink extent when the letter ends a word
    };

    struct Colours
    {
        juce::Colour ink;       // the letters
        juce::Colour accentInk; // accent marks and letters picked for the accent colour
    };

    struct Hand
    {
        juce::Colour colour; // the pen flourish
    };

    // The glyph of a capital A to Z; any other character is an empty glyph with advance 34.
    Glyph glyph (wchar_t c);

    // The accent mark drawn over the base letter of Á É Í Ñ Ó Ø Ú (as written); empty otherwise.
    juce::Path markOf (wchar_t c);

    // The letter a character is drawn as: Á É Í Ñ Ó Ú and Ø give their base letter, everything
    // else goes through the C library's upper-casing.
    wchar_t letterOf (wchar_t c);

    // Width of a text in glyph units: every advance but the last letter's, plus its width.
    float wordUnits (juce::String const& text);

    // Draws text with its left edge at x and its baseline at y, capitals capHeight pixels high.
    // The letters at the indexes in accentLetters, and the last one when accentLast is set and no
    // letter has a mark of its own, take the accent ink; flourish adds a pen stroke to the first
    // "E". Returns the drawn width in pixels.
    float word (juce::Graphics& g, juce::String const& text, float x, float y, float capHeight, Colours colours,
                Hand hand, bool accentLast = false, std::set<int> const& accentLetters = {}, bool flourish = false);

    // The brand symbol, fitted into area's width: a rounded frame, three half rings split by a
    // gap and a half disc. It draws with ink and accentInk only; the hand and the flag change
    // nothing.
    void symbol (juce::Graphics& g, juce::Rectangle<float> area, Colours colours, Hand hand, bool flag);
}
