/*
 * Pins the exact ARGB values of the two skins' palettes, the eight line colours and the desk
 * colours, and how skin and line numbers out of range are resolved. The palette tests flatten a
 * Palette into an array with argbOf, so one comparison covers twelve colours. The active skin is
 * process-wide state reached through currentSkin(), and the test that changes it puts noche back.
 */
#include "editor/style/Skin.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace
{
    using vorn::tembra::Palette;
    using vorn::tembra::Skin;

    // The order here is the order of kVorn and kNoche below: the sixth entry, for example, is
    // muted, 0xff504f49 in kVorn. Reordering one side without the other breaks the comparison.
    std::array<juce::uint32, 12> argbOf (Palette const& p)
    {
        return { p.background.getARGB(), p.panel.getARGB(), p.edge.getARGB(), p.well.getARGB(),
                 p.raised.getARGB(), p.muted.getARGB(), p.groove.getARGB(), p.textDim.getARGB(),
                 p.text.getARGB(), p.accent.getARGB(), p.accent2.getARGB(), p.accent3.getARGB() };
    }

    constexpr std::array<juce::uint32, 12> kVorn { 0xff1a1917, 0xff1f1e1b, 0xff35342f, 0xff131211, 0xff242320, 0xff504f49,
                                                   0xff2e2d29, 0xff77756b, 0xffe4e2da, 0xff9aa88c, 0xffc46a45, 0xffc9a35a };
    constexpr std::array<juce::uint32, 12> kNoche { 0xff151a21, 0xff1b2129, 0xff2f3946, 0xff10141a, 0xff222a34, 0xff4b5868,
                                                    0xff2a3340, 0xff8794a2, 0xffdfe4e8, 0xffdcc58e, 0xff3f9c86, 0xffc46a45 };

    TEST (Skins, both_palettes_hold_their_twelve_colours_in_table_order)
    {
        EXPECT_EQ (argbOf (vorn::tembra::getPalette (Skin::vorn)), kVorn);
        EXPECT_EQ (argbOf (vorn::tembra::getPalette (Skin::noche)), kNoche);
    }

    TEST (Skins, a_skin_value_other_than_zero_or_one_paints_with_the_brand_palette)
    {
        // Values on both sides of the valid pair are tried, with INT_MAX as the far extreme; all
        // of them must give the same colours as Skin::vorn.
        for (int value : { -1, 2, 7, INT_MAX })
            EXPECT_EQ (argbOf (vorn::tembra::getPalette ((Skin) value)), kVorn) << value;
    }

    TEST (Skins, the_process_starts_in_noche_and_keeps_the_skin_it_is_given)
    {
        // Holds as long as nothing earlier in the same process has left another skin active.
        EXPECT_EQ (vorn::tembra::currentSkin(), Skin::noche);
        vorn::tembra::currentSkin() = Skin::vorn;
        EXPECT_EQ (vorn::tembra::currentSkin(), Skin::vorn);
        // currentSkin() returns a reference to shared state, so noche is restored for whatever
        // runs next in this process. EXPECT_EQ does not abort the test, so this line is reached
        // even after a mismatch.
        vorn::tembra::currentSkin() = Skin::noche;
    }

    TEST (Skins, line_colours_are_fixed_and_clamp_their_index)
    {
        constexpr std::array<juce::uint32, 8> kLines { 0xffe9b45c, 0xffea8a5e, 0xffe2758f, 0xffb58ce6,
                                                       0xff7aa6ec, 0xff58bfd1, 0xff5fcb93, 0xffb9d36a };
        for (int line = 0; line < 8; ++line)
            EXPECT_EQ (vorn::tembra::lineColour (line).getARGB(), kLines[(size_t) line]) << line;

        // Below 0 the first colour is expected, above 7 the last: -3 gives 0xffe9b45c and 12 gives
        // 0xffb9d36a. INT_MIN and INT_MAX check that the clamp survives the ends of the int range.
        const std::pair<int, juce::uint32> outside[] = { { -3, 0xffe9b45c }, { -1, 0xffe9b45c }, { INT_MIN, 0xffe9b45c }, { 8, 0xffb9d36a }, { 12, 0xffb9d36a }, { INT_MAX, 0xffb9d36a } };
        for (auto [line, argb] : outside)
            EXPECT_EQ (vorn::tembra::lineColour (line).getARGB(), argb) << line;
    }

    TEST (Skins, the_eleven_desk_colours_do_not_follow_the_skin)
    {
        const auto& d = vorn::tembra::desk();
        // Listed in the same order as kDesk, since the arrays are compared position by position.
        const std::array<juce::uint32, 11> actual { d.face.getARGB(), d.faceEdge.getARGB(), d.legend.getARGB(),
                                                    d.legendDim.getARGB(), d.seam.getARGB(), d.keyEdge.getARGB(),
                                                    d.lampOn.getARGB(), d.lampOff.getARGB(), d.screen.getARGB(),
                                                    d.screenText.getARGB(), d.screenDim.getARGB() };
        constexpr std::array<juce::uint32, 11> kDesk { 0xff181818, 0xff2c2c2c, 0xffdadada, 0xff9a9a9a, 0xff313131, 0xff0c0c0c,
                                                       0xffff4d2e, 0xff3a1a16, 0xff030405, 0xffeef3f5, 0xff8e9ba6 };
        EXPECT_EQ (actual, kDesk);
    }
}
