/*
 * Draws lettering and a symbol as stroked vector paths, using constant tables and no stored state.
 * The text functions share one chain: codePoints splits the text, letterOf reduces each character
 * to a base letter, and glyph supplies that letter's path and spacing. The drawing function adds
 * markOf's stroke on top and scales everything from glyph units to pixels, while wordUnits walks
 * the same spacing to measure without drawing. The symbol has its own grid, 100 units wide, and
 * uses none of the lettering. Paths are parsed from their text again on each call.
 */
#include "editor/style/Mark.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <vector>

namespace vorn::mark
{
    namespace
    {
        // Paths as M (move), L (line), C (cubic: two control points and the end) and Z (close),
        // coordinates "x,y" in glyph units.
        juce::Path parse (char const* text)
        {
            juce::Path p;
            // JUCE's path reader expects lower-case commands and whitespace between numbers, so
            // the text is converted first. Unlike in SVG, lower case does not make the coordinates
            // relative here.
            p.restoreFromString (juce::String (text).toLowerCase().replaceCharacter (',', ' '));
            return p;
        }

        // Shared by O and Q, so the two letters keep the same body.
        constexpr char const* kO = "M 20,6 L 42,6 C 51,6 56,11 56,20 L 56,40 C 56,49 51,54 42,54 L 20,54 "
                                   "C 11,54 6,49 6,40 L 6,20 C 6,11 11,6 20,6 Z";

        // One table row. A null path marks a letter that glyph() assembles itself and must never
        // reach parse().
        struct Letter
        {
            char const* path;
            float advance;
            float width;
        };

        // The capitals A to Z.
        Letter const kLetters[26] = {
            { "M 6,54 L 6,20 C 6,11 11,6 20,6 L 42,6 C 51,6 56,11 56,20 L 56,54 M 6,32 L 56,32", 74, 61 },
            { "M 6,54 L 6,6 L 40,6 C 48,6 52,10 52,18 C 52,26 48,30 40,30 L 6,30 "
              "M 40,30 L 44,30 C 52,30 56,34 56,42 C 56,50 52,54 44,54 L 6,54",
              74, 61 },
            { "M 56,6 L 20,6 C 11,6 6,11 6,20 L 6,40 C 6,49 11,54 20,54 L 56,54", 74, 61 },
            { "M 6,6 L 40,6 C 50,6 56,12 56,22 L 56,38 C 56,48 50,54 40,54 L 6,54 Z", 74, 61 },
            { "M 56,6 L 6,6 L 6,54 L 56,54 M 6,30 L 48,30", 74, 61 },
            { "M 56,6 L 6,6 L 6,54 M 6,30 L 48,30", 72, 61 },
            { "M 56,6 L 20,6 C 11,6 6,11 6,20 L 6,40 C 6,49 11,54 20,54 L 56,54 L 56,32 L 34,32", 74, 61 },
            { "M 6,6 L 6,54 M 56,6 L 56,54 M 6,30 L 56,30", 74, 61 },
            { "M 6,6 L 6,54", 24, 11 },
            { "M 56,6 L 56,40 C 56,49 51,54 42,54 L 6,54", 74, 61 },
            { "M 6,6 L 6,54 M 6,30 L 24,30 L 52,6 M 24,30 L 54,54", 72, 61 },
            { "M 6,6 L 6,54 L 56,54", 74, 61 },
            { "M 6,54 L 6,6 L 18,6 L 31,38 L 44,6 L 56,6 L 56,54", 74, 61 },
            { "M 6,54 L 6,6 L 20,6 L 42,54 L 56,54 L 56,6", 74, 61 },
            { kO, 74, 61 },
            { "M 6,54 L 6,6 L 42,6 C 51,6 56,11 56,19 C 56,27 51,32 42,32 L 6,32", 74, 61 },
            { nullptr, 74, 63 }, // Q: the O and its tail
            { "M 6,54 L 6,6 L 42,6 C 51,6 56,11 56,19 C 56,27 51,32 42,32 L 6,32 M 36,32 L 56,54", 74, 61 },
            { "M 56,6 L 18,6 C 10,6 6,10 6,18 C 6,26 10,30 18,30 L 44,30 C 52,30 56,34 56,42 "
              "C 56,50 52,54 44,54 L 4,54",
              74, 61 },
            { "M 2,6 L 58,6 M 30,6 L 30,54", 72, 63 },
            { "M 6,6 L 6,40 C 6,49 11,54 20,54 L 42,54 C 51,54 56,49 56,40 L 56,6", 74, 61 },
            { "M 4,6 L 27,54 L 35,54 L 58,6", 74, 61 },
            { "M 2,6 L 14,54 L 20,54 L 31,20 L 42,54 L 48,54 L 60,6", 76, 65 },
            { "M 4,6 L 58,54 M 58,6 L 4,54", 74, 61 },
            { "M 4,6 L 31,30 L 58,6 M 31,30 L 31,54", 74, 61 },
            { "M 6,6 L 56,6 L 6,54 L 56,54", 74, 61 },
        };

        constexpr float kOtherAdvance = 34.0f;
        // Counts only when such a character ends the text: "A" followed by a space measures 74 +
        // 61 = 135 units.
        constexpr float kOtherWidth = 61.0f;
        constexpr float kBaseline = 54.0f;
        constexpr float kCapUnits = 48.0f;

        // The "Ø" slash is drawn with a thinner pen than the other marks.
        constexpr wchar_t kSlashedO = 0x00d8;

        // Splits the text into whole characters, so an index into the result is a character index.
        // The accent set and the flourish position in word() both count this way.
        std::vector<juce::juce_wchar> codePoints (juce::String const& text)
        {
            std::vector<juce::juce_wchar> out;
            for (auto t = text.getCharPointer(); ! t.isEmpty();)
                out.push_back (t.getAndAdvance());
            return out;
        }
    }

    Glyph glyph (wchar_t c)
    {
        // Keeps the table index within 0 to 25; digits, spaces and punctuation leave here as
        // blanks that still take up room.
        if (c < L'A' || c > L'Z')
            return { {}, kOtherAdvance, kOtherWidth };
        const auto& letter = kLetters[c - L'A'];
        Glyph g;
        g.advance = letter.advance;
        g.width = letter.width;
        // Q has no path text in the table: its tail is added as a second sub-path to the shared O.
        if (c == L'Q')
        {
            g.path = parse (kO);
            g.path.addPath (parse ("M 38,40 L 58,60"));
        }
        else
            g.path = parse (letter.path);
        return g;
    }

    // The marks use the same units as the letters, so one transform places both. Accents lie above
    // the cap line at negative y; the slash runs across the whole letter instead.
    juce::Path markOf (wchar_t c)
    {
        switch (c)
        {
            case 0x00c1: // Á
            case 0x00c9: // É
            case 0x00d3: // Ó
            case 0x00da: // Ú
                return parse ("M 26,-2 L 40,-12");
            case 0x00cd: // Í
                return parse ("M 2,-2 L 14,-12");
            case 0x00d1: // Ñ
                return parse ("M 12,-5 C 20,-13 28,-1 36,-7 C 42,-11 46,-11 50,-6");
            case kSlashedO:
                return parse ("M 5,59 L 57,1");
            default:
                return {};
        }
    }

    // Picks the glyph for a character, while markOf is asked about the original one. "É" therefore
    // yields an E here and its accent there, and "a" becomes "A".
    wchar_t letterOf (wchar_t c)
    {
        switch (c)
        {
            case 0x00c1: return L'A';
            case 0x00c9: return L'E';
            case 0x00cd: return L'I';
            case 0x00d1: return L'N';
            case 0x00d3: return L'O';
            case 0x00da: return L'U';
            case kSlashedO: return L'O';
            default: return (wchar_t) std::towupper ((wint_t) c);
        }
    }

    float wordUnits (juce::String const& text)
    {
        const auto chars = codePoints (text);
        float units = 0.0f;
        for (size_t i = 0; i < chars.size(); ++i)
        {
            const auto g = glyph (letterOf ((wchar_t) chars[i]));
            // The last letter counts its ink width instead of its advance, leaving out the
            // trailing gap: "IN" is 24 + 61 = 85 units. Empty text gives 0.
            units += i + 1 < chars.size() ? g.advance : g.width;
        }
        return units;
    }

    // Draws letter by letter from left to right, each one as letter, then mark, then flourish, so
    // later strokes lie on top. The accent set is copied because accentLast may add to it.
    float word (juce::Graphics& g, juce::String const& text, float x, float y, float capHeight, Colours colours,
                Hand hand, bool accentLast, std::set<int> const& accentLetters, bool flourish)
    {
        // Pixels per glyph unit: a cap height of 24 gives 0.5.
        const float s = capHeight / kCapUnits;
        const auto chars = codePoints (text);

        auto accents = accentLetters;
        // One marked letter anywhere in the text already carries the accent ink, so the last
        // letter then stays plain. Otherwise the last index is added, 3 for a word of four
        // letters.
        if (accentLast && ! chars.empty()
            && std::none_of (chars.begin(), chars.end(), [] (juce::juce_wchar c)
                             { return ! markOf ((wchar_t) c).isEmpty(); }))
            accents.insert ((int) chars.size() - 1);

        // Searches the text as written, so neither "e" nor "É" counts. Without a match the -1
        // equals no index and nothing is added.
        const int flourishAt = flourish ? text.indexOfChar ('E') : -1;

        // The transform is applied to a path before it is stroked, so pen widths are in pixels and
        // have to be scaled here. The lower limits keep small text visible: the letter pen stops
        // thinning below a cap height of 7.5.
        const juce::PathStrokeType letterPen (std::max (6.4f * s, 1.0f), juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::square);
        const juce::PathStrokeType markPen (std::max (6.0f * s, 0.8f), juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded);
        const juce::PathStrokeType slashPen (std::max (3.4f * s, 0.8f), juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded);
        const juce::PathStrokeType flourishPen (std::max (0.7f * s, 0.6f), juce::PathStrokeType::mitered,
                                                juce::PathStrokeType::butt);
        // Fits the E only: it extends the stem below the baseline and the middle bar out to the
        // left.
        const auto flourishPath = parse ("M 6,54 L 6,68 M -4,30 L 6,30");

        float pen = 0.0f;
        for (size_t i = 0; i < chars.size(); ++i)
        {
            const auto c = (wchar_t) chars[i];
            const auto letter = glyph (letterOf (c));
            // The order matters: shift in glyph units so the baseline is at zero, scale, then move
            // to the pixel position. With s = 0.5, pen = 74, x = 10 and y = 40, the point 6,54
            // goes to 80,0, then 40,0, then 50,40.
            const auto t = juce::AffineTransform::translation (pen, -kBaseline).scaled (s).translated (x, y);

            if (! letter.path.isEmpty())
            {
                g.setColour (accents.count ((int) i) != 0 ? colours.accentInk : colours.ink);
                g.strokePath (letter.path, letterPen, t);
            }
            const auto mark = markOf (c);
            if (! mark.isEmpty())
            {
                g.setColour (colours.accentInk);
                g.strokePath (mark, c == kSlashedO ? slashPen : markPen, t);
            }
            if ((int) i == flourishAt)
            {
                // Replaces the colour's own alpha with about 85 percent.
                g.setColour (hand.colour.withAlpha ((juce::uint8) 0xd9));
                g.strokePath (flourishPath, flourishPen, t);
            }
            pen += letter.advance;
        }
        // The pen has gone past the last letter's full advance, so the width is measured again:
        // for "IN" the pen ends at 98 units, the ink at 85.
        return wordUnits (text) * s;
    }

    void symbol (juce::Graphics& g, juce::Rectangle<float> area, Colours colours, Hand, bool)
    {
        // Only the width sets the scale; the area's height is not consulted, and the drawing
        // starts at its top left corner.
        const float k = area.getWidth() / 100.0f;
        const auto t = juce::AffineTransform::scale (k).translated (area.getX(), area.getY());
        const auto at = [&] (float u, float v)
        { return juce::Point<float> (u, v).transformedBy (t); };

        const auto corner = at (15.0f, 14.0f);
        g.setColour (colours.ink);
        g.drawRoundedRectangle (corner.x, corner.y, 70.0f * k, 72.0f * k, 20.0f * k, std::max (5.0f * k, 1.0f));

        {
            // Limits drawing to two columns, leaving a vertical gap from 48.8 to 51.2 units
            // through the rings and disc. The saved state ends with this block, so the line drawn
            // afterwards crosses the gap unbroken.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRectangle (juce::Rectangle<float> (0.0f, 0.0f, 48.8f, 100.0f).transformedBy (t));
            clip.addRectangle (juce::Rectangle<float> (51.2f, 0.0f, 48.8f, 100.0f).transformedBy (t));
            g.reduceClipRegion (clip);

            const auto centre = at (50.0f, 53.0f);
            const auto halfRing = [&] (float radius)
            {
                juce::Path arc;
                // JUCE measures arc angles clockwise from the top, so minus to plus a quarter turn
                // is the upper half.
                arc.addCentredArc (centre.x, centre.y, radius * k, radius * k, 0.0f,
                                   -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
                return arc;
            };
            const auto solid = [&] (float width)
            {
                return juce::PathStrokeType (std::max (width * k, 0.6f), juce::PathStrokeType::mitered,
                                             juce::PathStrokeType::butt);
            };

            g.setColour (colours.ink);
            // From 120 pixels wide the outer ring is dashed, with dashes of about 0.96 pixels at
            // that size. Smaller symbols get a plain line instead.
            if (k >= 1.2f)
            {
                const float dashes[] = { 0.8f * k, 2.2f * k };
                juce::Path dashed;
                juce::PathStrokeType (std::max (0.6f * k, 0.6f)).createDashedStroke (dashed, halfRing (30.0f), dashes, 2);
                g.fillPath (dashed);
            }
            else
                g.strokePath (halfRing (30.0f), solid (0.6f));
            g.strokePath (halfRing (23.0f), solid (3.4f));
            // Below 60 pixels wide the inner ring is left out, as is the horizontal line further
            // down.
            if (k >= 0.6f)
                g.strokePath (halfRing (15.0f), solid (0.6f));

            juce::Path disc;
            disc.addPieSegment (centre.x - 9.0f * k, centre.y - 9.0f * k, 18.0f * k, 18.0f * k,
                                -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, 0.0f);
            g.setColour (colours.accentInk);
            g.fillPath (disc);
        }

        if (k >= 0.6f)
        {
            // Takes 70 percent of the ink's own alpha, so a translucent ink stays in proportion:
            // 200 becomes 140.
            const auto alpha = (juce::uint8) std::min (255, (int) std::lround (colours.ink.getAlpha() * 0.7f));
            g.setColour (colours.ink.withAlpha (alpha));
            g.drawLine (juce::Line<float> (at (26.0f, 50.0f), at (76.0f, 50.0f)), std::max (0.6f * k, 0.6f));
        }
    }
}
