/*
 * Paints the editor off screen into an ARGB image and reads back single pixels, which are compared
 * with palette entries, line colours or fixed values. A test builds an EditorRig, puts the editor
 * in the wanted state, paints once and then samples, and since the image is a snapshot, state set
 * after painting would not show. Sample points near a control are offsets from its bounds, so they
 * follow it if the layout moves. Solid colours must match exactly, while translucent ones are
 * worked out by blending and compared with a small tolerance.
 */
#include "EditorRig.h"

#include "support/CanvasLandmarks.h"

using vorn::test::EditorRig;

namespace
{
    // Paints the content component with its children at its own coordinates, so a component's
    // bounds can be used directly as pixel positions. The image starts out transparent, and a spot
    // nobody painted therefore reads as alpha 0 and cannot pass for an opaque colour.
    juce::Image paintCanvas (VornTembraEditor& e)
    {
        juce::Image image (juce::Image::ARGB, 1240, 900, true);
        juce::Graphics g (image);
        e.content.paintEntireComponent (g, true);
        return image;
    }
}

TEST (CanvasPaint, theBackgroundIsTheSkinsOwn)
{
    struct Case
    {
        int skin;
        juce::uint32 background;
    };
    for (const auto& c : { Case { 1, 0xff151a21 }, Case { 0, 0xff1a1917 } })
    {
        // The skin goes into the settings before the rig is built, so that the new editor starts
        // with it.
        EditorRig::store ("skin", c.skin);
        EditorRig rig;
        const auto image = paintCanvas (*rig.editor);
        EXPECT_EQ (image.getPixelAt (600, 5).getARGB(), c.background) << "skin " << c.skin;
        EXPECT_EQ (image.getPixelAt (1236, 300).getARGB(), c.background) << "skin " << c.skin;
    }
}

TEST (CanvasPaint, thePresetBoxLiesBehindTheArrowsAndTheName)
{
    EditorRig rig;
    const auto image = paintCanvas (*rig.editor);
    const auto& p = vorn::tembra::getPalette (vorn::tembra::Skin::noche);
    const auto preset = rig.editor->presetKey.getBounds();
    EXPECT_EQ (image.getPixelAt (preset.getX() - 20, preset.getY() + 2).getARGB(), p.well.getARGB()) << "left of <";
    EXPECT_EQ (image.getPixelAt (preset.getX() - 26, preset.getY() + 10).getARGB(), p.edge.getARGB()) << "its outline";
    EXPECT_EQ (image.getPixelAt (preset.getRight() + 1, preset.getY() + 2).getARGB(), p.well.getARGB()) << "between the name and >";
}

TEST (CanvasPaint, theMetersFollowTheLevelsInTheLinesColours)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Levels are set straight on the view, with no audio running, and must be in place before the
    // paint below.
    e.view.level[2] = 0.5f;      // a full 50-unit bar
    rig.setPlain (5 * 50, 0.0f); // line 6 off
    e.view.level[5] = 0.5f;
    const auto image = paintCanvas (e);
    const auto f2 = e.lineFaders[2]->getBounds();
    const auto f5 = e.lineFaders[5]->getBounds();
    const auto& p = vorn::tembra::getPalette (vorn::tembra::Skin::noche);

    const auto meter = image.getPixelAt (f2.getX() + 7, f2.getBottom() + 30);
    // 0xd9 is 217 of 255, a bar about 85 % opaque over the panel. The blend may round differently
    // from the painter's, hence the tolerance of 2 on each channel.
    const auto expected = p.panel.overlaidWith (vorn::tembra::lineColour (2).withAlpha ((juce::uint8) 0xd9));
    EXPECT_NEAR (meter.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (meter.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (meter.getBlue(), expected.getBlue(), 2);

    const auto off = image.getPixelAt (f5.getX() + 7, f5.getBottom() + 30);
    // An off line with the same level still draws a bar, but in the dim text colour at 0x66, which
    // is 40 % opaque.
    const auto dim = p.panel.overlaidWith (p.textDim.withAlpha ((juce::uint8) 0x66));
    EXPECT_NEAR (off.getRed(), dim.getRed(), 2);
    EXPECT_NEAR (off.getBlue(), dim.getBlue(), 2);

    const auto quiet = image.getPixelAt (e.lineFaders[0]->getX() + 7, e.lineFaders[0]->getBottom() + 30);
    EXPECT_NE (quiet.getARGB(), meter.getARGB()) << "no level, no bar";
}

TEST (CanvasPaint, bandsAroundAWideCanvasShowTheBackground)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // A 1240 wide canvas in a 2000 wide window leaves 760 over, or 380 on each side when centred,
    // so x = 100 and x = 1900 both fall in the bands.
    e.setSize (2000, 900);
    juce::Image image (juce::Image::ARGB, 2000, 900, true);
    juce::Graphics g (image);
    e.paintEntireComponent (g, true);
    EXPECT_EQ (image.getPixelAt (100, 450).getARGB(), 0xff151a21u);
    EXPECT_EQ (image.getPixelAt (1900, 450).getARGB(), 0xff151a21u);
}

// The places where the host tests look at a picture of the window: each shows its colour of the
// skin and the desk, alone in a patch around it, in a plug-in and in the standalone application.
TEST (CanvasPaint, theHostTestsLandmarksShowTheirColoursWithNothingElseAround)
{
    const auto& p = vorn::tembra::getPalette (vorn::tembra::Skin::noche);
    const auto& d = vorn::tembra::desk();
    const juce::uint32 expected[] = { p.background.getARGB(), d.screen.getARGB(), d.lampOff.getARGB() };
    // The loop below indexes both arrays with one i, so a landmark added to one must be added to
    // the other in the same order.
    ASSERT_EQ (std::size (vorn::test::kCanvasLandmarks), std::size (expected));
    EditorRig::settingsFile().deleteFile(); // as in a fresh HOME

    for (const bool standalone : { false, true })
    {
        EditorRig rig (standalone);
        const auto image = paintCanvas (*rig.editor);
        for (size_t i = 0; i < std::size (expected); ++i)
        {
            const auto& landmark = vorn::test::kCanvasLandmarks[i];
            EXPECT_EQ (landmark.argb, expected[i]) << landmark.name;
            const auto margin = (int) std::ceil (vorn::test::kLandmarkMargin);
            for (int dy = -margin; dy <= margin; ++dy)
                for (int dx = -margin; dx <= margin; ++dx)
                {
                    const auto x = (int) std::floor (landmark.x) + dx, y = (int) std::floor (landmark.y) + dy;
                    // An assertion rather than an expectation: the first wrong pixel ends the test
                    // instead of reporting the whole patch.
                    ASSERT_EQ (image.getPixelAt (x, y).getARGB(), landmark.argb)
                        << landmark.name << " at " << x << ", " << y << (standalone ? " in the standalone" : " in a plug-in");
                }
        }
        EXPECT_TRUE (vorn::test::showsCanvas (image, image.getBounds()));
    }
}
