/*
 * Checks the colour arithmetic that keeps text readable. contrastRatio and relativeLuminance are
 * held to known values; reach is then held to its promise: an opaque colour that meets the target,
 * moved in lightness towards white on a dark background or black on a light one, and no further
 * than needed.
 */
#include "editor/style/Legible.h"

#include <gtest/gtest.h>

namespace
{
    using juce::Colour;
    using vorn::legible::contrastRatio;
    using vorn::legible::reach;
    using vorn::legible::relativeLuminance;

    TEST (Legible, contrast_ratio_follows_the_wcag_formula)
    {
        // Black and white give (1 + 0.05) / (0 + 0.05) = 21, the highest ratio there is, in either
        // order.
        EXPECT_NEAR (contrastRatio (Colour (0xffffffff), Colour (0xff000000)), 21.0f, 1e-4f);
        EXPECT_NEAR (contrastRatio (Colour (0xff000000), Colour (0xffffffff)), 21.0f, 1e-4f);
        EXPECT_FLOAT_EQ (contrastRatio (Colour (0xff808080), Colour (0xff808080)), 1.0f);
        // Alpha is ignored.
        EXPECT_FLOAT_EQ (relativeLuminance (Colour (0x00ffffff)), relativeLuminance (Colour (0xffffffff)));
        // The brand skin's secondary text on its panel: about 3.6.
        EXPECT_NEAR (contrastRatio (Colour (0xff77756b), Colour (0xff1f1e1b)), 3.6f, 0.1f);
    }

    // Cases that need a search: the first step that reaches the target is returned, so the step
    // before it (one hundredth of the way less) is still below; the hue stays.
    TEST (Legible, a_colour_too_close_moves_just_far_enough_keeping_its_hue)
    {
        struct Case
        {
            juce::uint32 foreground, background;
            float target;
            bool lighter;
        };
        const Case cases[] = {
            { 0xff77756b, 0xff1f1e1b, 5.0f, true },  // brand textDim on panel
            { 0xff8794a2, 0xff1b2129, 7.0f, true },  // NOCHE textDim on panel, a higher target
            { 0xffc46a45, 0xffe4e2da, 4.5f, false }, // an accent on a light background darkens
        };
        for (auto const& c : cases)
        {
            const Colour fg (c.foreground), bg (c.background);
            // The start must miss the target, or reach would have nothing to search for.
            ASSERT_LT (contrastRatio (fg, bg), c.target);
            const auto result = reach (fg, bg, c.target);
            SCOPED_TRACE (result.toDisplayString (true));

            EXPECT_EQ (result.getAlpha(), 0xff);
            EXPECT_GE (contrastRatio (result, bg), c.target);
            // Some slack, since rounding to 8-bit channels shifts the hue slightly.
            EXPECT_NEAR (result.getHue(), fg.getHue(), 0.02f);
            if (c.lighter)
                EXPECT_GT (result.getLightness(), fg.getLightness());
            else
                EXPECT_LT (result.getLightness(), fg.getLightness());

            const float l0 = fg.getLightness();
            // One hundredth of the way to white or black. With l0 = 0.4 that is 0.006 when
            // lightening and -0.004 when darkening, so subtracting it goes back towards the start
            // in both cases.
            const float step = c.lighter ? (1.0f - l0) / 100.0f : -l0 / 100.0f;
            const auto before = Colour::fromHSL (fg.getHue(), fg.getSaturation(), result.getLightness() - step, 1.0f);
            EXPECT_LT (contrastRatio (before, bg), c.target) << "the step before already reached the target";
        }
    }

    TEST (Legible, a_target_no_colour_reaches_gives_white_on_dark_and_black_on_light)
    {
        // No pair of colours gets past 21, so a target of 30 runs the search to its end.
        EXPECT_EQ (reach (Colour (0xff77756b), Colour (0xff1f1e1b), 30.0f).getARGB(), 0xffffffffu);
        EXPECT_EQ (reach (Colour (0xff77756b), Colour (0xffe4e2da), 30.0f).getARGB(), 0xff000000u);
    }

    TEST (Legible, a_background_of_luminance_exactly_0_18_darkens)
    {
        const Colour background (0xff308712);
        // The equality is exact on purpose: a nearby luminance would not test the boundary.
        ASSERT_EQ (relativeLuminance (background), 0.18f);
        const Colour foreground (0xff40a020);
        const auto result = reach (foreground, background, 4.5f);
        // Black on this background gives 0.23 / 0.05 = 4.6 and white 1.05 / 0.23, about 4.57.
        // Either way could reach 4.5, so darkening is the rule's choice.
        EXPECT_GE (contrastRatio (result, background), 4.5f);
        EXPECT_LT (result.getLightness(), foreground.getLightness());
        EXPECT_LT (relativeLuminance (result), relativeLuminance (background));
    }

    TEST (Legible, a_translucent_colour_that_already_meets_the_target_comes_back_opaque)
    {
        // Only the alpha changes, from 0x80 to 0xff.
        const auto result = reach (Colour (0x80e4e2da), Colour (0xff131211), 5.0f);
        EXPECT_EQ (result.getARGB(), 0xffe4e2dau);
    }
}
