/*
 * Pins down where the controls sit on the editor's canvas of 1240 by 900 and how that canvas is
 * fitted to a window and a screen. The first four tests open an editor through EditorRig and check
 * bounds in canvas coordinates, so moving a control on purpose means new numbers here. The next
 * two feed plain numbers to vorn::fit, then open a rig to see the editor arrive at the same
 * results. The last two need no editor and work on made-up displays and rectangles.
 */
#include "EditorRig.h"

#include "editor/WindowFit.h"

using vorn::test::EditorRig;

namespace
{
    using R = juce::Rectangle<int>;

    // One row of an expected layout. The component pointer owns nothing, so a table of these is
    // good only while its rig is alive; the text goes into the failure message.
    struct Placed
    {
        const char* what;
        juce::Component* component;
        R expected;
    };
}

TEST (Layout, theTopBarChainEndsBeforeTheIconKeys)
{
    // True opens the standalone form of the editor; without the argument the rig opens the plug-in
    // form.
    EditorRig rig (true);
    auto& e = *rig.editor;
    // The wordmark: (283 + 429) glyph units at 15/48, plus the gap, rounded up: 239.
    const Placed table[] = {
        { "wordmark spot", &e.thanksSpot, { 20, 12, 247, 32 } },
        { "<", &e.previousKey, { 277, 16, 24, 26 } },
        { "preset", &e.presetKey, { 327, 14, 150, 30 } },
        { ">", &e.nextKey, { 479, 16, 24, 26 } },
        { "SAVE", &e.saveKey, { 511, 17, 46, 24 } },
        { "KIT", &e.kitKey, { 563, 17, 38, 24 } },
        { "SEQ", &e.seqKey, { 605, 17, 38, 24 } },
        { "VAIVEN", &e.vaivenKey, { 649, 17, 62, 24 } },
        { "BOARD", &e.boardTab, { 725, 17, 56, 24 } },
        { "SEQUENCE", &e.sequenceTab, { 783, 17, 78, 24 } },
        { "OUTS", &e.outsKey, { 871, 17, 46, 24 } },
        { "RECORD", &e.recordKey, { 923, 17, 74, 24 } },
        { "RANDOM", &e.randomKey, { 1008, 16, 26, 26 } },
        { "UNDO", &e.undoKey, { 1034, 16, 26, 26 } },
        { "REDO", &e.redoKey, { 1060, 16, 26, 26 } },
        { "HISTORY", &e.historyKey, { 1086, 16, 26, 26 } },
        { "RESET", &e.resetKey, { 1112, 16, 26, 26 } },
        { "WXYZ", &e.wxyzKey, { 1138, 16, 26, 26 } },
        { "MIDI", &e.midiKey, { 1164, 16, 26, 26 } },
        { "skin", &e.skinKey, { 1191, 16, 26, 26 } },
        { "TEMPO on the desk", &e.tempoKnob, { 124, 694, 30, 30 } },
    };
    // EXPECT rather than ASSERT, so one shifted key does not hide the rest: a wider wordmark would
    // show up as a whole run of wrong rows.
    for (const auto& p : table)
        EXPECT_EQ (p.component->getBounds(), p.expected) << p.what;
    // RECORD ends at 923 + 74 = 997, which leaves 11 pixels before RANDOM at 1008.
    EXPECT_LT (e.recordKey.getRight(), e.randomKey.getX());
}

TEST (Layout, theMiddleTheFadersAndTheDeskSitInTheirAreas)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The areas keep 8 pixels from the canvas edges: the mixer and the desk both end at 1232 of
    // 1240, and the desk ends at 892 of 900.
    EXPECT_EQ (e.viewArea, R (8, 64, 1052, 496));
    EXPECT_EQ (e.mixerArea, R (1066, 64, 166, 496));
    EXPECT_EQ (e.deskArea, R (8, 568, 1224, 324));
    // The board and the sequence grid have the same rectangle, so only one of them can be shown at
    // a time.
    EXPECT_EQ (e.boardView.getBounds(), e.viewArea);
    EXPECT_EQ (e.sequenceGrid.getBounds(), e.viewArea);
    EXPECT_EQ (e.deskView.getBounds(), e.deskArea);
    // A pitch of 20 with a width of 16 leaves 4 pixels between faders. The last starts at 1072 +
    // 140 = 1212 and ends at 1228, inside the mixer's right edge of 1232.
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ (e.lineFaders[(size_t) n]->getBounds(), R (1072 + 20 * n, 128, 16, 330)) << "fader " << n;

    // Only the ends of each row are listed, as the pitch gives the rest. Encoders and edit keys
    // step by 70 (642 + 3 * 70 = 852), page keys by 49. Trig keys also step by 70, with 10 more
    // after each group of four: trig 8 is at 49 + 8 * 70 + 2 * 10 = 629.
    const Placed keys[] = {
        { "LEVEL", &e.levelKnob, { 38, 598, 64, 64 } },
        { "FUNC", &e.funcKey, { 116, 594, 48, 28 } },
        { "FILL", &e.fillKey, { 168, 594, 48, 28 } },
        { "REC", &e.recKey, { 116, 632, 48, 28 } },
        { "HEAR", &e.hearKey, { 168, 632, 48, 28 } },
        { "PLAY", &e.playKey, { 38, 696, 36, 28 } },
        { "STOP", &e.stopKey, { 78, 696, 36, 28 } },
        { "encoder 0", e.encoders[0].get(), { 642, 586, 60, 60 } },
        { "encoder 3", e.encoders[3].get(), { 852, 586, 60, 60 } },
        { "encoder 4", e.encoders[4].get(), { 642, 668, 60, 60 } },
        { "encoder 7", e.encoders[7].get(), { 852, 668, 60, 60 } },
        { "page key 0", e.pageKeys[0].get(), { 234, 758, 45, 26 } },
        { "page key 7", e.pageKeys[7].get(), { 577, 758, 45, 26 } },
        { "HOLD", e.editKeys[0].get(), { 942, 598, 64, 28 } },
        { "CLR", e.editKeys[3].get(), { 1152, 598, 64, 28 } },
        { "1-16", e.editKeys[4].get(), { 942, 664, 64, 22 } },
        { "49-64", e.editKeys[7].get(), { 1152, 664, 64, 22 } },
        { "trig 0", e.trigKeys[0].get(), { 49, 818, 62, 40 } },
        { "trig 3", e.trigKeys[3].get(), { 259, 818, 62, 40 } },
        { "trig 4", e.trigKeys[4].get(), { 339, 818, 62, 40 } },
        { "trig 8", e.trigKeys[8].get(), { 629, 818, 62, 40 } },
        { "trig 15", e.trigKeys[15].get(), { 1129, 818, 62, 40 } },
    };
    for (const auto& p : keys)
        EXPECT_EQ (p.component->getBounds(), p.expected) << p.what;
}

TEST (Layout, openDocksTakeTheirPlaces)
{
    EditorRig rig;
    auto& e = *rig.editor;
    using vorn::tembra::ui::RandomDock;

    // Builds a dock with the given number of chips, with or without the choice between one line
    // and every line, since both can change the height it needs.
    const auto dock = [] (int chips, bool where)
    {
        std::vector<RandomDock::Chip> list;
        for (int i = 0; i < chips; ++i)
            list.push_back ({ "CHIP" + juce::String (i), {} });
        RandomDock::Words words;
        // The comma joins both assignments into one statement, so the if governs the tips as well
        // as the words.
        if (where)
            words.where = { "THIS LINE", "EVERY LINE" }, words.whereTips = { "", "" };
        return std::make_unique<RandomDock> (list, std::vector<RandomDock::Quick> {}, juce::StringArray {}, words);
    };

    struct Case
    {
        int chips;
        bool where;
        R expected;
    };
    // The dock has two heights here, 146 and 206. It grows upwards: 730 + 146 and 670 + 206 both
    // give the bottom edge 876, which is 24 above the canvas's end.
    for (const auto& c : { Case { 9, true, { 24, 670, 720, 206 } }, Case { 8, false, { 24, 730, 720, 146 } },
                           Case { 11, true, { 24, 670, 720, 206 } }, Case { 1, false, { 24, 730, 720, 146 } },
                           Case { 17, false, { 24, 670, 720, 206 } } })
    {
        // The assignment destroys the dock of the case before, and a JUCE component leaves its
        // parent when it is destroyed, so docks do not pile up in the canvas.
        e.randomDock = dock (c.chips, c.where);
        e.content.addAndMakeVisible (*e.randomDock);
        // The dock was put in by hand, so the layout has to be run by hand before its bounds mean
        // anything.
        e.layoutContent();
        EXPECT_EQ (e.randomDock->getBounds(), c.expected) << c.chips << " chips";
        EXPECT_EQ (e.randomDock->getBottom(), 876);
    }

    // The reset panel is a RandomDock too, and with 6 chips it gets the same rectangle as the
    // 8-chip dock above. These four panels are never added to the canvas; the layout places them
    // through the editor's own pointers.
    e.resetPanel = dock (6, false);
    e.historyPanel = std::make_unique<vorn::tembra::ui::HistoryPanel> (e.processorRef.undoManager);
    e.vaivenDock = std::make_unique<vorn::tembra::ui::VaivenDock>();
    e.padPanel = std::make_unique<vorn::pad::Panel>();
    e.layoutContent();
    EXPECT_EQ (e.resetPanel->getBounds(), R (24, 730, 720, 146));
    EXPECT_EQ (e.historyPanel->getBounds(), R (896, 64, 320, 400));
    EXPECT_EQ (e.vaivenDock->getBounds(), R (232, 608, 688, 268));
    EXPECT_EQ (e.padPanel->getBounds(), R (232, 576, 700, 300));
}

TEST (Layout, noTwoVisibleChildrenOfTheCanvasOverlap)
{
    for (const bool standalone : { false, true })
    {
        EditorRig rig (standalone);
        auto& e = *rig.editor;
        std::vector<juce::Component*> shown;
        // The desk view is left out because the knobs and keys of the desk are its siblings and
        // lie on top of it, so they would overlap it by design.
        for (auto* child : e.content.getChildren())
            if (child->isVisible() && child != &e.deskView)
                shown.push_back (child);
        // Guards against an empty pass: with few or no children shown, the loops below would find
        // nothing to complain about.
        EXPECT_GE (shown.size(), 70u);
        // Starting b after a compares each pair once. Touching edges do not count as an overlap,
        // so icon keys that meet exactly, such as RANDOM ending at 1034 where UNDO begins, are
        // fine.
        for (size_t a = 0; a < shown.size(); ++a)
            for (size_t b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE (shown[a]->getBounds().intersects (shown[b]->getBounds()))
                    << (standalone ? "standalone: " : "plug-in: ") << shown[a]->getName() << " " << shown[a]->getBounds().toString()
                    << " and " << shown[b]->getName() << " " << shown[b]->getBounds().toString();
    }
}

TEST (Layout, theCanvasIsScaledIntoTheEditorAndCentred)
{
    struct Case
    {
        int w, h;
        float scale, x, y;
    };
    // The smaller of w / 1240 and h / 900 wins. For 1000 x 1000 that is 0.80645, the canvas
    // becomes 725.8 high, and half of the 274.2 left over gives y = 137 in whole pixels. A size of
    // 0 x 0 keeps scale 1 rather than 0, hence the negative offsets.
    for (const auto& c : { Case { 2480, 900, 1.0f, 620.0f, 0.0f }, Case { 1000, 1000, 0.806451f, 0.0f, 137.0f },
                           Case { 0, 0, 1.0f, -620.0f, -450.0f }, Case { 1240, 900, 1.0f, 0.0f, 0.0f },
                           Case { 620, 450, 0.5f, 0.0f, 0.0f } })
    {
        const auto p = vorn::fit::placeCanvas (c.w, c.h);
        EXPECT_NEAR (p.scale, c.scale, 1e-5) << c.w << " x " << c.h;
        EXPECT_EQ (p.x, c.x) << c.w << " x " << c.h;
        EXPECT_EQ (p.y, c.y) << c.w << " x " << c.h;
    }

    EditorRig rig;
    rig.editor->setSize (2480, 900);
    // The canvas keeps its own size whatever the window does; only its transform changes. That is
    // why the rectangles in the tests above hold at any scale.
    EXPECT_EQ (rig.editor->content.getBounds(), R (0, 0, 1240, 900));
    const auto t = rig.editor->content.getTransform();
    EXPECT_FLOAT_EQ (t.mat00, 1.0f);
    EXPECT_FLOAT_EQ (t.mat02, 620.0f);
    EXPECT_FLOAT_EQ (t.mat12, 0.0f);
}

TEST (Layout, theStoredScaleIsHeldWithinItsRangeAndFittedToTheScreen)
{
    const R big (0, 0, 4000, 3000), none;
    struct Case
    {
        float stored;
        R free;
        float scale;
        int w, h;
    };
    // Zero, negative and NaN values count as nothing stored and give 1; others are held between
    // 0.5 and 1.75. The screen then limits the result, with 64 pixels of its height kept back:
    // (700 - 64) / 900 = 0.7067. The lower limit beats the screen, so 500 x 400 still gets 620 x
    // 450, and an empty area sets no limit.
    for (const auto& c : { Case { 2.0f, big, 1.75f, 2170, 1575 }, Case { 0.2f, big, 0.5f, 620, 450 }, Case { 0.0f, big, 1.0f, 1240, 900 },
                           Case { -3.0f, big, 1.0f, 1240, 900 }, Case { std::nanf (""), big, 1.0f, 1240, 900 },
                           Case { 1.0f, R (0, 0, 1000, 700), 636.0f / 900.0f, 876, 636 },
                           Case { 1.75f, R (0, 0, 1000, 700), 636.0f / 900.0f, 876, 636 },
                           Case { 1.0f, R (0, 0, 500, 400), 0.5f, 620, 450 }, Case { 1.3f, none, 1.3f, 1612, 1170 } })
    {
        const float s = vorn::fit::fittedScale (c.stored, c.free);
        EXPECT_NEAR (s, c.scale, 1e-5) << c.stored << " in " << c.free.toString();
        EXPECT_EQ (vorn::fit::sizeAt (s), juce::Point<int> (c.w, c.h)) << c.stored << " in " << c.free.toString();
    }

    // Stored before the rig exists, because the editor takes its scale when it opens. As 0.5 is
    // the lowest scale, the screen the tests run on cannot make it smaller.
    EditorRig::store ("scale", 0.5);
    EditorRig rig;
    EXPECT_EQ (rig.editor->getWidth(), 620);
    EXPECT_EQ (rig.editor->getHeight(), 450);
}

TEST (Layout, theFreeAreaIsTheDisplayTheWindowOverlapsMostElseTheOneUnderTheMouse)
{
    // Two displays side by side. The user areas differ from the total areas, so the checks can
    // tell which of the two comes back.
    juce::Displays::Display left, right;
    left.totalArea = { 0, 0, 1000, 800 };
    left.userArea = { 0, 30, 1000, 770 };
    right.totalArea = { 1000, 0, 1600, 1200 };
    right.userArea = { 1000, 0, 1600, 1160 };
    juce::Array<juce::Displays::Display> both { left, right };

    // The window spans x 900 to 1200: 100 pixels on the left display and 200 on the right one, so
    // the right wins although the left is passed as the primary.
    EXPECT_EQ (vorn::fit::freeAreaAmong (both, &left, R (900, 100, 300, 300), {}), right.userArea);
    EXPECT_EQ (vorn::fit::freeAreaAmong (both, &left, R (700, 100, 300, 300), {}), left.userArea);
    EXPECT_EQ (vorn::fit::freeAreaAmong (both, &left, R (900, 100, 200, 300), {}), right.userArea) << "equal overlaps: the later";
    EXPECT_EQ (vorn::fit::freeAreaAmong (both, &left, R (5000, 5000, 10, 10), {}), right.userArea) << "no overlap: the later";
    // With no window the mouse decides, by total area: y = 10 lies above the left user area, which
    // starts at 30, and still picks that display.
    EXPECT_EQ (vorn::fit::freeAreaAmong (both, &left, std::nullopt, { 10, 10 }), left.userArea);
    EXPECT_EQ (vorn::fit::freeAreaAmong (both, &left, std::nullopt, { 1200, 10 }), right.userArea);
    EXPECT_EQ (vorn::fit::freeAreaAmong (both, &left, std::nullopt, { -500, 400 }), left.userArea) << "nearest centre";
    EXPECT_EQ (vorn::fit::freeAreaAmong ({}, &left, std::nullopt, { 10, 10 }), left.userArea) << "no displays: the primary";
    // With no primary either the result is empty, which fittedScale takes as no limit.
    EXPECT_EQ (vorn::fit::freeAreaAmong ({}, nullptr, std::nullopt, { 10, 10 }), R());
}

TEST (Layout, theDiagnosticLinesNameBothRectangles)
{
    // Rectangles are written as x, y, width, height. The editor's right edge is 10 + 876 = 886,
    // inside a window ending at 910 but outside the next one, which ends at 810.
    EXPECT_EQ (vorn::fit::fitLine (R (10, 20, 900, 700), R (10, 46, 876, 636)),
               "VORN FIT  window 10 20 900 700  editor 10 46 876 636  inside yes");
    EXPECT_EQ (vorn::fit::fitLine (R (10, 20, 800, 700), R (10, 46, 876, 636)),
               "VORN FIT  window 10 20 800 700  editor 10 46 876 636  inside NO");
    EXPECT_EQ (vorn::fit::windowLine (false, true, true, false, true, R (1, 2, 3, 4)),
               "VORN WINDOW  native no  close yes  minimise yes  zoom no  edges resize yes  bounds 1 2 3 4");
}
