/*
 * Checks the drawing on the desk's screen, as geometry and as pixels. The geometry tests call
 * cutoffColumn, filterPath and lfoPath and compare the results with worked-out positions, without
 * rendering. The pixel tests let painted() draw a ScreenRig's reading into an image, then probe
 * chosen pixels or compare two whole images. All of them share one area, x 242 to 364 and y 48 to
 * 134, and the literal coordinates depend on it. The last test sets pixel changes against what
 * shownView keeps.
 */
#include "ScreenRig.h"

#include "desk/ScreenPicture.h"
#include "editor/style/Skin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using vorn::test::ScreenRig;

namespace
{
    const juce::Rectangle<float> area { 242.0f, 48.0f, 122.0f, 86.0f };
    const juce::Colour marker { 0xffdcc58e };

    // The image is filled with the screen colour first, so translucent drawing blends over a known
    // background; the expected jack colours count on that.
    juce::Image painted (ScreenRig& rig)
    {
        juce::Image image (juce::Image::ARGB, 400, 200, true);
        juce::Graphics g (image);
        g.fillAll (vorn::tembra::desk().screen);
        vorn::tembra::ui::drawScreenPicture (g, area, rig.reading());
        return image;
    }

    // Takes one point from each path element. For straight lines these are the vertices; for a
    // curve x1, y1 would be a control point.
    std::vector<juce::Point<float>> pointsOf (juce::Path const& path)
    {
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it (path); it.next();)
            points.push_back ({ it.x1, it.y1 });
        return points;
    }

    // Compares red, green and blue and leaves alpha out. The tolerance leaves room for rounding in
    // blended colours.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

TEST (ScreenPicture, theCutoffMarkerSpansTheRangeEdgeToEdge)
{
    struct Case
    {
        float hz;
        int column;
    };
    // The two ends of the range map to the edges of the area: 30 Hz to 242 and 16000 Hz to 242 +
    // 122 = 364.
    for (const auto& c : { Case { 30.0f, 242 }, Case { 16000.0f, 364 } })
    {
        EXPECT_EQ (vorn::tembra::ui::cutoffColumn (area, c.hz), c.column) << c.hz;

        ScreenRig rig;
        rig.page = 2;
        rig.values[17] = c.hz;
        const auto image = painted (rig);
        EXPECT_EQ (image.getPixelAt (c.column, 120).getARGB(), marker.getARGB()) << c.hz << " Hz: the marker's column";
        // Probes the same row eight pixels inside the area: 250 for the left edge, 356 for the
        // right.
        EXPECT_NE (image.getPixelAt (c.column == 242 ? 250 : 356, 120).getARGB(), marker.getARGB()) << "only one column";
    }
}

// 9.058893 is log2 (16000 / 30), the range in octaves. Half of it above 30 Hz is about 693 Hz,
// which lies halfway across a logarithmic axis.
TEST (ScreenPicture, aLowPassWithoutResonanceIsFlatThenFallsStraight)
{
    // Cutoff in the middle of the range.
    const float middle = 30.0f * std::pow (2.0f, 0.5f * 9.058893f);
    struct Case
    {
        int type;
        float reachesBottomAt; // share of the width after the cutoff
    };
    // Type 1 falls twice as steeply as type 0, reaching the bottom after an eighth of the width
    // and not a quarter.
    for (const auto& c : { Case { 0, 0.25f }, Case { 1, 0.125f } })
    {
        const auto points = pointsOf (vorn::tembra::ui::filterPath (area, c.type, middle, 0.0f));
        // 101 points make 100 steps across the width, so point 50 is the middle one; the notch
        // test uses that too.
        ASSERT_EQ (points.size(), 101u);
        // The flat part lies 55 percent of the height above the bottom: 134 - 47.3 = 86.7.
        const float flat = area.getBottom() - 0.55f * area.getHeight();
        for (const auto& p : points)
        {
            const float t = (p.x - area.getX()) / area.getWidth();
            // Nothing is checked between 0.499 and 0.501, because rounding can put the corner
            // point on either side of the cutoff.
            if (t <= 0.499f)
            {
                EXPECT_NEAR (p.y, flat, 0.01f) << "type " << c.type << " at " << t;
            }
            else if (t >= 0.5f + c.reachesBottomAt + 0.001f)
            {
                EXPECT_NEAR (p.y, area.getBottom(), 0.01f) << "type " << c.type << " at " << t;
            }
            else if (t > 0.501f)
            {
                // For type 0 at t = 0.625 half the fall is done, so y is 134 - 47.3 * 0.5 =
                // 110.35.
                EXPECT_NEAR (p.y, area.getBottom() - area.getHeight() * 0.55f * (1.0f - (t - 0.5f) / c.reachesBottomAt), 0.05f)
                    << "a straight fall, type " << c.type << " at " << t;
            }
        }
    }
}

TEST (ScreenPicture, aNotchDipsUnderTheMarker)
{
    const float middle = 30.0f * std::pow (2.0f, 0.5f * 9.058893f);
    const auto points = pointsOf (vorn::tembra::ui::filterPath (area, 4, middle, 0.5f));
    // At its centre the notch keeps 0.4 of the flat level: 134 - 47.3 * 0.4 = 115.08.
    EXPECT_NEAR (points[50].y, area.getBottom() - area.getHeight() * 0.55f * 0.4f, 0.01f);
}

TEST (ScreenPicture, theSteppedWavesDrawTheSameStaircaseEveryTime)
{
    for (const int wave : { 4, 5 })
    {
        const auto first = pointsOf (vorn::tembra::ui::lfoPath (area, wave, 0.5f, 1.0f));
        const auto second = pointsOf (vorn::tembra::ui::lfoPath (area, wave, 0.5f, 1.0f));
        ASSERT_EQ (first.size(), 121u);
        // Exact equality: stair heights taken from a fresh random draw at each call would fail
        // here.
        EXPECT_EQ (first, second) << "wave " << wave;

        int changes = 0;
        for (size_t i = 1; i < first.size(); ++i)
        {
            if (i % 15 != 0)
                EXPECT_EQ (first[i].y, first[i - 1].y) << "a stair holds for fifteen points";
            else if (first[i].y != first[i - 1].y)
                ++changes;
        }
        // 121 points give eight boundaries, at 15, 30 and so on up to 120. Neighbouring stairs may
        // happen to share a height, so more than four changes are enough.
        EXPECT_GT (changes, 4) << "a staircase, not a line";
    }

    ScreenRig rig;
    rig.page = 5;
    rig.values[42] = 4.0f; // RANDOM
    rig.values[49] = 1.0f;
    const auto one = painted (rig), two = painted (rig);
    // ASSERT stops at the first differing pixel, where EXPECT could report up to 86 * 122 = 10492
    // of them.
    for (int y = 48; y < 134; ++y)
        for (int x = 242; x < 364; ++x)
            ASSERT_EQ (one.getPixelAt (x, y).getARGB(), two.getPixelAt (x, y).getARGB()) << x << ", " << y;
}

TEST (ScreenPicture, theSquareAndTheSkewLimits)
{
    const auto square = pointsOf (vorn::tembra::ui::lfoPath (area, 3, 0.5f, 1.0f));
    // The centre is 91 and the swing 38.7. Since y grows downwards, the high half of the square
    // lies at 52.3 and the low half at 129.7.
    const float mid = area.getCentreY(), swing = 0.45f * area.getHeight();
    EXPECT_NEAR (square[10].y, mid - swing, 0.01f);
    EXPECT_NEAR (square[40].y, mid + swing, 0.01f);
    // The skew is limited to the range 0.02 to 0.98, so 0 and 1 draw the same paths as those
    // limits.
    EXPECT_EQ (pointsOf (vorn::tembra::ui::lfoPath (area, 2, 0.0f, 1.0f)), pointsOf (vorn::tembra::ui::lfoPath (area, 2, 0.02f, 1.0f)));
    EXPECT_EQ (pointsOf (vorn::tembra::ui::lfoPath (area, 2, 1.0f, 1.0f)), pointsOf (vorn::tembra::ui::lfoPath (area, 2, 0.98f, 1.0f)));
}

TEST (ScreenPicture, anEmptyBoardShowsItsSixteenJacksAndSaysSo)
{
    ScreenRig rig;
    rig.page = 7;
    rig.section = 260;
    EXPECT_EQ (vorn::tembra::ui::pictureWords (rig.reading()).notice, "NO CORDS YET");

    const auto image = painted (rig);
    const auto screen = vorn::tembra::desk().screen;
    for (int i = 0; i < 8; ++i)
    {
        // The first jack lies 4 below the top and the last 4 above the bottom, with seven equal
        // gaps between: line index 0 gives row 52, 1 gives 63 and 7 gives 130.
        const int y = (int) std::floor (area.getY() + 4.0f + (float) i * (area.getHeight() - 8.0f) / 7.0f);
        // The jack is the line's colour at alpha 0xcc, four fifths, laid over the screen colour.
        const auto jack = screen.overlaidWith (vorn::tembra::lineColour (i).withAlpha ((juce::uint8) 0xcc));
        EXPECT_TRUE (near (image.getPixelAt (245, y), jack)) << "left jack of line " << i + 1;
        EXPECT_TRUE (near (image.getPixelAt (361, y), jack)) << "right jack of line " << i + 1;
    }

    // Raising the count is enough to clear the notice; the cord's own fields keep their defaults.
    rig.cords.count = 1;
    EXPECT_EQ (vorn::tembra::ui::pictureWords (rig.reading()).notice, "");
}

TEST (ScreenPicture, theOtherPagesShowALargeWord)
{
    struct Case
    {
        int page, section;
        const char* word;
        const char* caption;
    };
    // With no step held the NOTE word comes from newTrig. Sections 258 and 259 share a word,
    // section 3 on page 7 gets the same one as 256, and page 2 has none.
    const Case cases[] = {
        { 0, 0, "C2", "NOTE" },
        { 1, 0, "CUERDA", "MODEL" },
        { 3, 2, "VCA", "GATE MODE" },
        { 6, 5, "LINE 3", "CENTRAL" },
        { 7, 258, "EAR", "ESCUCHA + DIRECTORIO" },
        { 7, 259, "EAR", "ESCUCHA + DIRECTORIO" },
        { 7, 256, "A + B", "ECHO + SPACE" },
        { 7, 3, "A + B", "ECHO + SPACE" },
        { 2, 1, "", "" },
    };
    for (const auto& c : cases)
    {
        ScreenRig rig;
        rig.line = 2;
        rig.page = c.page;
        rig.section = c.section;
        // Line index 2 starts at 100, so these are parameters 107 and 125; each holds a choice
        // number as a float.
        rig.values[2 * 50 + 7] = 2.0f;  // CUERDA
        rig.values[2 * 50 + 25] = 1.0f; // VCA
        const auto words = vorn::tembra::ui::pictureWords (rig.reading());
        EXPECT_EQ (words.word, c.word) << c.page << "/" << c.section;
        EXPECT_EQ (words.caption, c.caption) << c.page << "/" << c.section;
    }

    ScreenRig rig;
    rig.heldStep = 9;
    rig.step (9).note = 38;
    EXPECT_EQ (vorn::tembra::ui::pictureWords (rig.reading()).word, "D1") << "the held step's note";
}

// The refresh repaints the screen when the part of the display record shownView keeps changed:
// whatever it leaves out, the picture does not draw, on any page; what it keeps on the ENV, LFO
// and CRUCE pages, the picture does draw.
TEST (ScreenPicture, theShownViewKeepsWhatThePictureDrawsOfTheDisplayRecord)
{
    using vorn::tembra::View;
    // Compares field by field, so padding in the struct cannot count as a change. The reference
    // parameters of the inner lambda keep arrays as arrays, so sizeof covers all their elements.
    const auto sameShown = [] (View const& a, View const& b)
    {
        const auto same = [] (auto const& x, auto const& y)
        { return std::memcmp (&x, &y, sizeof (x)) == 0; };
        return same (a.step, b.step) && same (a.level, b.level) && same (a.sourceLevel, b.sourceLevel) && same (a.strike, b.strike)
               && same (a.lfo, b.lfo) && same (a.envelope, b.envelope) && same (a.deriva, b.deriva) && same (a.cordAmount, b.cordAmount)
               && same (a.cordDest, b.cordDest) && same (a.hopFlash, b.hopFlash) && a.cruceOn == b.cruceOn && a.viewPlaying == b.viewPlaying
               && a.viewFill == b.viewFill && same (a.cpuLoad, b.cpuLoad);
    };
    struct Change
    {
        const char* what;
        void (*apply) (View&);
    };
    // Each cord change differs from what setUp stores, such as 0.5 to -0.5 or destination 5 to 6;
    // an equal value would change nothing to draw or keep.
    const Change changes[] = {
        { "the line's LFO", [] (View& v)
          { v.lfo[0] = 0.7f; } },
        { "another line's LFO", [] (View& v)
          { v.lfo[3] = -0.6f; } },
        { "the line's envelope", [] (View& v)
          { v.envelope[0] = 0.8f; } },
        { "a cord's live amount", [] (View& v)
          { v.cordAmount[0] = -0.5f; } },
        { "a cord's live destination", [] (View& v)
          { v.cordDest[0] = 6; } },
        { "the hop lamp", [] (View& v)
          { v.hopFlash = 1.0f; } },
        { "the levels", [] (View& v)
          { v.level[0] = 0.9f; v.sourceLevel[0][0] = 0.5f; v.strike[0] = 1.0f; } },
        { "the CPU share", [] (View& v)
          { v.cpuLoad = 0.5f; } },
    };
    const auto setUp = [] (ScreenRig& rig, int page, int section)
    {
        rig.page = page;
        rig.section = section;
        rig.cords.count = 1;
        // The live destination and amount set below repeat this cord's own 5 and 0.5, so the base
        // picture shows it unmoved.
        rig.cords.cords[0] = { 0, 3, 1, 5, 0.5f, false };
        rig.values[(size_t) vorn::tembra::kCruOn] = 1.0f;
        rig.view.viewPlaying = true;
        rig.view.cordDest[0] = 5;
        rig.view.cordAmount[0] = 0.5f;
    };

    int drawn = 0;
    for (int page = 0; page < 8; ++page)
        for (const int section : { 0, 260 })
        {
            ScreenRig base;
            setUp (base, page, section);
            const auto before = painted (base);
            const auto shownBefore = vorn::tembra::ui::shownView (base.reading());
            for (const auto& change : changes)
            {
                // A new rig for each change keeps the changes from adding up, so a difference from
                // the base picture belongs to this one alone.
                ScreenRig rig;
                setUp (rig, page, section);
                change.apply (rig.view);
                const auto after = painted (rig);
                bool drawsIt = false;
                for (int y = 0; y < after.getHeight() && ! drawsIt; ++y)
                    for (int x = 0; x < after.getWidth() && ! drawsIt; ++x)
                        drawsIt = after.getPixelAt (x, y) != before.getPixelAt (x, y);
                const bool kept = ! sameShown (vorn::tembra::ui::shownView (rig.reading()), shownBefore);
                drawn += drawsIt ? 1 : 0;
                // Both directions matter: something drawn but not kept would leave an old picture
                // standing, and something kept but not drawn would repaint for nothing.
                EXPECT_EQ (kept, drawsIt) << change.what << " on page " << page << " section " << section << (drawsIt ? " is drawn" : " is not drawn");
            }
        }
    // Without this floor, a picture that drew none of the changes and a shownView that kept none
    // would agree everywhere and pass.
    EXPECT_GE (drawn, 6) << "the LFO on LFO, the envelope on ENV, the cords on FX with CRUCE";
}
