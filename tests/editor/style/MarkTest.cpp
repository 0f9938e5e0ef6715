#include "Picture.h"

#include "editor/style/Mark.h"

#include <gtest/gtest.h>

namespace
{
    using juce::Colour;
    using vorn::test::looksLike;
    using vorn::test::Picture;

    const Colour kBlack (0xff000000);
    const Colour kInk (0xffffffff);
    const Colour kAccent (0xffff0000);
    const Colour kHand (0xff00ff00);
    const vorn::mark::Colours kColours { kInk, kAccent };

    juce::String utf8 (char const* text) { return juce::String::fromUTF8 (text); }

    TEST (Lettering, word_units_add_every_advance_and_the_last_letters_width)
    {
        const std::pair<juce::String, float> cases[] = {
            { "", 0.0f },
            { "I", 11.0f },
            { "IA", 85.0f },
            { "VORN", 283.0f },
            { "TEMBRA", 429.0f },
            { utf8 ("VAIV\xc3\x89N"), 381.0f },
            { "vorn", 283.0f },
            { "I ", 85.0f },
            { "I A", 119.0f },
            { "VORN ", 357.0f },
            { "WQ", 139.0f },
            { utf8 ("\xc3\x91"), 61.0f },
            { utf8 ("\xc3\x98"), 61.0f },
        };
        for (auto const& [text, units] : cases)
            EXPECT_FLOAT_EQ (vorn::mark::wordUnits (text), units) << text;
    }

    TEST (Lettering, only_the_marked_capitals_map_to_a_base_letter_and_a_mark)
    {
        const std::pair<wchar_t, wchar_t> marked[] = { { 0xc1, L'A' }, { 0xc9, L'E' }, { 0xcd, L'I' }, { 0xd1, L'N' }, { 0xd3, L'O' }, { 0xd8, L'O' }, { 0xda, L'U' } };
        for (auto [c, base] : marked)
        {
            EXPECT_EQ (vorn::mark::letterOf (c), base) << (int) c;
            EXPECT_FALSE (vorn::mark::markOf (c).isEmpty()) << (int) c;
        }
        for (wchar_t c : { L'N', L'E', L'a', (wchar_t) 0xe9, (wchar_t) 0xf1, L' ' })
            EXPECT_TRUE (vorn::mark::markOf (c).isEmpty()) << (int) c;
        EXPECT_EQ (vorn::mark::letterOf (L'q'), L'Q');
        EXPECT_TRUE (vorn::mark::glyph (L'?').path.isEmpty());
        EXPECT_EQ (vorn::mark::glyph (L'?').advance, 34.0f);
        // The acute of Í sits over its narrow stem, the others right of centre.
        EXPECT_LT (vorn::mark::markOf (0xcd).getBounds().getRight(), 15.0f);
        EXPECT_GT (vorn::mark::markOf (0xc9).getBounds().getX(), 25.0f);
    }

    // Capitals 48 px high (one pixel per unit), the baseline at y = 80, the word starting at x = 10.
    Picture render (juce::String const& text, bool accentLast, std::set<int> const& accents, bool flourish, float* width = nullptr)
    {
        return Picture (480, 110, 4.0f, kBlack, [&] (juce::Graphics& g)
                        {
            const float w = vorn::mark::word (g, text, 10.0f, 80.0f, 48.0f, kColours, { kHand }, accentLast, accents, flourish);
            if (width != nullptr)
                *width = w; });
    }

    TEST (Lettering, a_marked_capital_draws_its_base_letter_in_ink_and_its_mark_in_the_accent)
    {
        float width = 0.0f;
        const auto picture = render (utf8 ("VAIV\xc3\x89N"), true, {}, false, &width);
        EXPECT_FLOAT_EQ (width, 381.0f);
        EXPECT_TRUE (looksLike (picture.at (289.0f, 19.0f), kAccent)); // the acute over É
        EXPECT_TRUE (looksLike (picture.at (262.0f, 56.0f), kInk));    // É's stem
        EXPECT_TRUE (looksLike (picture.at (336.0f, 56.0f), kInk));    // a word with a mark adds no accent letter
        EXPECT_TRUE (looksLike (picture.at (25.5f, 56.0f), kInk));     // the first V
    }

    TEST (Lettering, accent_last_and_chosen_letters_take_the_accent_ink)
    {
        const auto last = render ("VORN", true, {}, false);
        EXPECT_TRUE (looksLike (last.at (238.0f, 56.0f), kAccent)); // N's stem
        EXPECT_TRUE (looksLike (last.at (90.0f, 56.0f), kInk));     // O's left side
        const auto chosen = render ("VORN", false, { 1 }, false);
        EXPECT_TRUE (looksLike (chosen.at (90.0f, 56.0f), kAccent));
        EXPECT_TRUE (looksLike (chosen.at (238.0f, 56.0f), kInk));
    }

    TEST (Lettering, the_flourish_marks_the_first_capital_E_with_the_hand_pen)
    {
        const auto flourished = render ("TEMBRA", false, {}, true);
        const auto pen = kBlack.overlaidWith (kHand.withAlpha ((juce::uint8) 0xd9));
        EXPECT_TRUE (looksLike (flourished.at (88.0f, 90.0f), pen, 8)); // the tail under E's stem
        EXPECT_TRUE (looksLike (flourished.at (81.0f, 56.0f), pen, 8)); // the tick left of it
        EXPECT_TRUE (looksLike (flourished.at (88.0f, 97.0f), kBlack)); // the tail ends at 68 units
        EXPECT_TRUE (looksLike (render ("TEMBRA", false, {}, false).at (81.0f, 56.0f), kBlack));
        EXPECT_TRUE (looksLike (render ("TeMBRA", false, {}, true).at (81.0f, 56.0f), kBlack));
        EXPECT_TRUE (looksLike (render (utf8 ("VAIV\xc3\x89N"), false, {}, true).at (254.0f, 56.0f), kBlack));
    }

    TEST (Lettering, the_hand_pen_is_thin)
    {
        // 0.7 units at one pixel per unit: under a pixel, where a letter's stroke is 6.4.
        const auto picture = render ("TEMBRA", false, {}, true);
        EXPECT_TRUE (looksLike (picture.at (89.5f, 90.0f), kBlack));
        EXPECT_TRUE (looksLike (picture.at (86.5f, 90.0f), kBlack));
        EXPECT_TRUE (looksLike (picture.at (85.5f, 40.0f), kInk)); // E's stem, 6.4 wide around x = 88
    }

    TEST (Lettering, tiny_capitals_still_stroke_letters_a_pixel_wide)
    {
        // Capitals 3 px high: the stem of "I" at x = 10.5 stays one whole pixel wide.
        const Picture picture (30, 30, 1.0f, kBlack, [&] (juce::Graphics& g)
                               { vorn::mark::word (g, "I", 10.5f - 6.0f * 3.0f / 48.0f, 20.0f, 3.0f, kColours, { kHand }); });
        EXPECT_GT (picture.at (10.0f, 18.0f).getBrightness(), 0.8f);
    }

    TEST (Lettering, the_symbol_splits_its_rings_and_disc_down_the_middle)
    {
        const Picture picture (100, 100, 4.0f, kBlack, [&] (juce::Graphics& g)
                               { vorn::mark::symbol (g, { 0.0f, 0.0f, 100.0f, 100.0f }, kColours, { kHand }, false); });
        EXPECT_TRUE (looksLike (picture.at (15.0f, 50.0f), kInk));    // the frame's left side
        EXPECT_TRUE (looksLike (picture.at (55.0f, 49.0f), kAccent)); // the half disc, right of the gap
        EXPECT_TRUE (looksLike (picture.at (45.0f, 49.0f), kAccent)); // and left of it
        EXPECT_TRUE (looksLike (picture.at (50.0f, 47.0f), kBlack));  // the gap
        EXPECT_TRUE (looksLike (picture.at (50.0f, 58.0f), kBlack));  // no lower half
        EXPECT_TRUE (looksLike (picture.at (27.5f, 51.0f), kInk));    // the thick ring, radius 23
    }
}
