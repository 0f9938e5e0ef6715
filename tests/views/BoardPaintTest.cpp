/*
 * Paints the board into an offscreen image and checks single pixels against the colours wanted.
 * Each test fills a BoardRig with a pattern, control values, cords or a live view, calls paint()
 * and reads the picture back; a state changed later shows only in the next paint(). SkinPaint sets
 * the skin before the test body runs, so wanted and painted colours come from one palette. Sample
 * points are fixed pixels of the 1052 by 496 board or come from its lampX and rowTop, so a moved
 * element may need its points moved too.
 */
#include "BoardRig.h"

#include "PaintTesting.h"

using vorn::test::BoardRig;

using vorn::test::expectNear;
using vorn::test::paletteColour;

namespace
{
    // The centre pixel of a lamp of a row.
    juce::Point<int> lampCentre (int line, int lamp)
    {
        return { vorn::tembra::ui::board::lampX (lamp) + 7, vorn::tembra::ui::board::rowTop (line) + 17 };
    }
}

class BoardPaint : public vorn::test::SkinPaint
{
};

TEST_P (BoardPaint, lampsShowTrigsLockTrigsEmptyStepsAndThePlayingStep)
{
    BoardRig rig;
    rig.line = 4;
    rig.pattern.lines[2].steps[0].trig = true;
    rig.pattern.lines[2].steps[1].lockTrig = true;
    // The loop is steps 0 to 2, so lamps 0, 1 and 2 show a trig, a lock trig and an empty step,
    // while step 5 holds its trig outside the loop.
    rig.pattern.lines[2].length = 3;
    rig.pattern.lines[2].steps[5].trig = true; // beyond the loop
    rig.view.step[3] = 2;
    auto image = rig.paint();

    const auto lamp = [&] (int line, int j)
    { return image.getPixelAt (lampCentre (line, j).x, lampCentre (line, j).y); };
    expectNear (lamp (2, 0), vorn::tembra::lineColour (2), "a trig");
    expectNear (lamp (2, 1), paletteColour (5), "a lock trig");
    expectNear (lamp (2, 2), paletteColour (3), "an empty step");
    const auto faint = lamp (2, 5);
    EXPECT_NE (faint.getARGB(), lamp (2, 0).getARGB()) << "a trig beyond the loop is faint";
    EXPECT_NE (faint.getARGB(), lamp (2, 2).getARGB());

    // The playing step's halo lightens the well around an empty lamp.
    const auto haloAt = [&] (int line)
    { return image.getPixelAt (vorn::tembra::ui::board::lampX (2) - 3, vorn::tembra::ui::board::rowTop (line) + 17); };
    EXPECT_GT (haloAt (3).getBrightness(), haloAt (2).getBrightness());

    // Lamp 0 now stands for step 16, which is empty. The trig on step 0 would show here if the
    // page were ignored.
    rig.page = 1;
    image = rig.paint();
    expectNear (image.getPixelAt (lampCentre (2, 0).x, lampCentre (2, 0).y), paletteColour (3), "page 2 shows steps 17..32");
}

TEST_P (BoardPaint, anOperatorsKeyIsDarkWithItsLevelLampWhileTheLineIsOnAndLightWhenMuted)
{
    BoardRig rig;
    rig.line = 7;
    rig.values[1 * 50] = 1.0f;
    rig.values[2 * 50] = 1.0f;
    rig.values[3 * 50] = 0.0f; // line 4 muted
    rig.view.level[2] = 0.4f;  // a full lamp
    rig.view.level[3] = 0.4f;  // a muted line shows none
    const auto image = rig.paint();
    const auto key = [&] (int line)
    { return image.getPixelAt (18, vorn::tembra::ui::board::rowTop (line) + 17); };
    expectNear (key (1), paletteColour (3), "on, silent");
    expectNear (key (2), paletteColour (9), "on, at full level");
    expectNear (key (3), paletteColour (7), "muted");
}

TEST_P (BoardPaint, onOffDotsAndBoxFillsFollowTheSwitchesAndTheSelection)
{
    BoardRig rig;
    rig.line = 0;
    rig.section = 257;
    rig.values[2 * 50 + 6] = 1.0f;  // line 3 TIMBRE on
    rig.values[2 * 50 + 15] = 0.0f; // BOCINA off
    rig.values[403] = 1.0f;         // ECHO on
    rig.values[408] = 0.0f;         // SPACE off
    const auto image = rig.paint();

    // Slots are 100 pixels apart from x 64 and the dot sits 85 in: slot 1 gives 64 + 100 + 85 =
    // 249.
    const auto dot = [&] (int line, int slot)
    { return image.getPixelAt (64 + 100 * slot + 85, vorn::tembra::ui::board::rowTop (line) + 8); };
    expectNear (dot (2, 0), juce::Colour (0xffeb8c4b), "TIMBRE on");
    expectNear (dot (2, 1), paletteColour (3), "BOCINA off");
    expectNear (image.getPixelAt (64 + 123, 412), juce::Colour (0xff5ab0c4), "ECHO on");
    expectNear (image.getPixelAt (204 + 123, 412), paletteColour (3), "SPACE off");

    expectNear (image.getPixelAt (300, 435), paletteColour (4).brighter (0.15f), "the desk's section is selected");
    expectNear (image.getPixelAt (160, 435), paletteColour (1).brighter (0.03f), "a box not shown on the desk");
    expectNear (image.getPixelAt (114, 53), paletteColour (1).brighter (0.03f), "with a section on the desk no slot is selected");
}

TEST_P (BoardPaint, plugsTakeTheSourceClassColourOrTheNegativeOne)
{
    BoardRig rig;
    rig.addCord (1, 0, 1, 14, 0.5f);  // audio
    rig.addCord (3, 3, 3, 5, 0.5f);   // value
    rig.addCord (5, 5, 5, 11, -0.5f); // gate, but negative
    const auto image = rig.paint();

    const auto plugOver = [] (juce::Colour c)
    {
        // The cast picks the overload taking 0 to 255 and not the one taking 0 to 1. Two strokes
        // at 235 let (20 / 255) squared of the well through, about 0.6 percent.
        const auto stroke = c.withAlpha ((juce::uint8) 235);
        return paletteColour (3).overlaidWith (stroke).overlaidWith (stroke);
    };
    expectNear (image.getPixelAt (145, 96), plugOver (juce::Colour (0xff3f9c86)), "audio jack", 3);
    expectNear (image.getPixelAt (577, 96), plugOver (juce::Colour (0xff3f9c86)), "audio inlet", 3);
    expectNear (image.getPixelAt (445, 188), plugOver (juce::Colour (0xffdcc58e)), "value jack", 3);
    expectNear (image.getPixelAt (177, 188), plugOver (juce::Colour (0xffdcc58e)), "value inlet", 3);
    expectNear (image.getPixelAt (645, 280), plugOver (juce::Colour (0xffc46a45)), "negative jack", 3);
    expectNear (image.getPixelAt (377, 280), plugOver (juce::Colour (0xffc46a45)), "negative inlet", 3);
}

TEST_P (BoardPaint, aCordCruceMovedIsDrawnAtItsLiveInletOnlyWhilePlayingAndNeverWhenAnchored)
{
    BoardRig rig;
    rig.addCord (1, 0, 1, 5, 0.5f); // into BOCINA at (177, 96)
    rig.view.cruceOn = true;
    // Only the live view names this inlet; the stored cord keeps inlet 5 through all three paints.
    rig.view.cordDest[0] = 14; // CRUCE took it to CENTRAL at (577, 96)
    rig.view.cordAmount[0] = 0.5f;
    // The audio colour has red 63 and green 156, and 156 > 63 + 40. A ghost has to stay under that
    // margin to pass as faint.
    const auto teal = [] (juce::Colour c)
    { return c.getGreen() > c.getRed() + 40; };

    auto image = rig.paint();
    EXPECT_TRUE (teal (image.getPixelAt (177, 96))) << "stopped: the stored patch";
    EXPECT_FALSE (teal (image.getPixelAt (577, 96)));

    rig.view.viewPlaying = true;
    image = rig.paint();
    EXPECT_TRUE (teal (image.getPixelAt (577, 96))) << "playing: the live inlet";
    EXPECT_FALSE (teal (image.getPixelAt (177, 96))) << "a faint ghost at the stored one";

    rig.cords.cords[0].anchored = true;
    image = rig.paint();
    EXPECT_TRUE (teal (image.getPixelAt (177, 96))) << "an anchored cord stays";
    EXPECT_FALSE (teal (image.getPixelAt (577, 96)));
    // This point is 4 right and 5 up of the inlet's centre, about 6.4 pixels out, so it meets the
    // ring and not the plug.
    expectNear (image.getPixelAt (181, 91), juce::Colour (0xff9cc4d0), "its anchor ring", 40);
}

TEST_P (BoardPaint, aCableLockOnTheHeldStepBendsItsCordOnlyWhileCableIsLit)
{
    BoardRig rig;
    rig.addCord (1, 0, 1, 14, 0.0f);
    rig.holdWithCableLock (1, 3, 0, 1.0f);
    // The ends at x 145 and 577 put the middle at 361. The full amount hangs to about 160 and the
    // stored 0 only to 108, so this pixel tells the two curves apart.
    const juce::Point<int> lockBottom { 361, 160 }; // the lowest point at the lock's full amount

    const auto lit = rig.paint();
    rig.cable = false;
    const auto unlit = rig.paint();
    const auto teal = [] (juce::Colour c)
    { return c.getGreen() > c.getRed() + 40; };
    EXPECT_TRUE (teal (lit.getPixelAt (lockBottom.x, lockBottom.y)));
    EXPECT_FALSE (teal (unlit.getPixelAt (lockBottom.x, lockBottom.y)));
}

TEST_P (BoardPaint, aJackDragDrawsTheCordInTheHandAndItsTarget)
{
    BoardRig rig;
    // The press has to come first: it picks the jack, and with it the colour of the cord in the
    // hand.
    rig.press ({ 145.0f, 96.0f });
    rig.drag ({ 320.0f, 140.0f }); // line 3 COLGAR
    auto image = rig.paint();
    const auto audio = juce::Colour (0xff3f9c86);
    expectNear (image.getPixelAt (320, 140), audio.withAlpha ((juce::uint8) 0xe6), "the plug in the hand", 30);
    expectNear (image.getPixelAt (262, 120), audio, "the target's outline", 40);
    // 0x1f of 255 lays about 12 percent of the cord's colour over the plain slot.
    expectNear (image.getPixelAt (350, 116), paletteColour (1).brighter (0.03f).overlaidWith (audio.withAlpha ((juce::uint8) 0x1f)),
                "the target's fill");

    rig.drag ({ 500.0f, 420.0f }); // DIRECTORIO takes nothing: a thin outline, no fill
    image = rig.paint();
    expectNear (image.getPixelAt (500, 436), paletteColour (1).brighter (0.03f), "no fill over a refused box");
    // The earlier target has to lose its fill once the pointer has moved on.
    expectNear (image.getPixelAt (350, 116), paletteColour (1).brighter (0.03f), "the slot left behind");
}

// Runs each BoardPaint test twice. SetUp casts the number to Skin, so a value listed here has to
// be a valid one.
INSTANTIATE_TEST_SUITE_P (BothSkins, BoardPaint, testing::Values (0, 1));
