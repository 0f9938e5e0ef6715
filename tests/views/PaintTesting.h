/*
 * Lets tests compare painted pixels under a chosen skin. The fixture writes the global skin before
 * each test, and paletteColour reads it when called, so both sides of a comparison use one
 * palette.
 */
#pragma once

#include "editor/style/Skin.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace vorn::test
{
    // Palette colour n of the current skin.
    inline juce::Colour paletteColour (int n)
    {
        const auto& p = vorn::tembra::getPalette (vorn::tembra::currentSkin());
        // This order is the numbering the tests use, 3 being the well. n has to be 0 to 11.
        const juce::Colour all[] = { p.background, p.panel, p.edge, p.well, p.raised, p.muted, p.groove, p.textDim, p.text, p.accent, p.accent2, p.accent3 };
        return all[n];
    }

    inline void expectNear (juce::Colour got, juce::Colour want, const char* what, int tolerance = 2)
    {
        // Alpha is not compared.
        EXPECT_NEAR (got.getRed(), want.getRed(), tolerance) << what;
        EXPECT_NEAR (got.getGreen(), want.getGreen(), tolerance) << what;
        EXPECT_NEAR (got.getBlue(), want.getBlue(), tolerance) << what;
    }

    // A view's painting under each skin: the parameter is the skin, put back afterwards.
    class SkinPaint : public testing::TestWithParam<int>
    {
    protected:
        void SetUp() override
        {
            saved = vorn::tembra::currentSkin();
            vorn::tembra::currentSkin() = (vorn::tembra::Skin) GetParam();
        }
        void TearDown() override { vorn::tembra::currentSkin() = saved; }
        vorn::tembra::Skin saved {};
    };
}
