/*
 * Drives the pad panel with made-up mouse and wheel events and checks what reaches the processor's
 * parameters, the engine's flags, the undo history and the painted pixels. A test builds a
 * PanelRig, sends events straight to the panel and reads the pad values at once; the targets are
 * read after a tick, since the rig moves engine time by hand. Coordinates are panel pixels at 700
 * x 300, where the inner area runs from x 226 to 542 and from y 50 to 280, so a change of layout
 * shifts many of the expected numbers.
 */
#include "PanelRig.h"

#include "model/ParamTable.h"

namespace
{
    using namespace vorn::pad;
    using vorn::pad::test::GestureCount;
    using vorn::pad::test::kAlt;
    using vorn::pad::test::kRight;
    using vorn::pad::test::kShift;
    using vorn::pad::test::PanelRig;
    using P = juce::Point<float>;

    // A panel in CORNERS or AXES mode with Z and W at 0.2.
    std::unique_ptr<PanelRig> zAndWAtFifth (bool corners)
    {
        // The rig is handed over by pointer because its clock and panel callbacks hold its
        // address; a rig moved elsewhere would leave them pointing at the old place.
        auto rig = std::make_unique<PanelRig>();
        if (corners)
            rig->panel->toggleMode();
        // Z and W start away from both ends, so a drag or a wheel turn has room to move them up as
        // well as down.
        rig->pad (2).setValueNotifyingHost (0.2f);
        rig->pad (3).setValueNotifyingHost (0.2f);
        return rig;
    }

    // A press maps x as (px - 226) / 316 and y as (280 - py) / 230, turned over because screen y
    // grows downwards. The two margin points lie in the 8 px border between the surface and the
    // inner area, where a press takes hold but the value stops at 0 or 1.
    TEST (PadSurfacePointer, theInnerAreaMapsOntoZeroToOneWithYUpwardsAndTheMarginClamps)
    {
        struct Case
        {
            const char* what;
            P at;
            float x, y;
        };
        const Case cases[] {
            { "inner top-left", { 226.0f, 50.0f }, 0.0f, 1.0f },
            { "inner bottom-right", { 542.0f, 280.0f }, 1.0f, 0.0f },
            { "inner bottom-left", { 226.0f, 280.0f }, 0.0f, 0.0f },
            { "inner top-right", { 542.0f, 50.0f }, 1.0f, 1.0f },
            { "the middle", { 384.0f, 165.0f }, 0.5f, 0.5f },
            { "the margin at the top-left corner clamps", { 218.0f, 42.0f }, 0.0f, 1.0f },
            { "the margin at the bottom-right clamps", { 549.0f, 287.0f }, 1.0f, 0.0f },
        };
        for (const auto& c : cases)
        {
            // A new rig for each case starts the dot at 0.5 again, so a value left by the case
            // before cannot pass for a result.
            PanelRig rig;
            rig.press (c.at);
            EXPECT_TRUE (rig.engine.handHeld) << c.what;
            EXPECT_FLOAT_EQ (rig.padValue (0), c.x) << c.what;
            EXPECT_FLOAT_EQ (rig.padValue (1), c.y) << c.what;
            // (305 - 226) / 316 = 0.25 and (280 - 222.5) / 230 = 0.25, whichever point the press
            // began at: a plain drag follows the pointer's place, not the distance covered.
            rig.drag ({ 305.0f, 222.5f });
            EXPECT_NEAR (rig.padValue (0), 0.25f, 1e-6f) << c.what << ": the drag maps alike";
            EXPECT_NEAR (rig.padValue (1), 0.25f, 1e-6f) << c.what;
        }

        // Outside the surface (its right and bottom edges are out), nothing takes hold.
        for (const auto at : { P (217.0f, 100.0f), P (550.0f, 100.0f), P (300.0f, 288.0f), P (300.0f, 41.0f) })
        {
            PanelRig rig;
            rig.press (at);
            // The drag ends inside the surface, where X would become about 0.234 if it counted. X
            // staying at 0.5 shows that a drag needs a press that took hold first.
            rig.drag ({ 300.0f, 100.0f });
            EXPECT_FALSE (rig.engine.handHeld) << at.toString();
            EXPECT_FLOAT_EQ (rig.padValue (0), 0.5f) << at.toString();
        }
    }

    // With alt or shift the drag is relative: the axis starts from its value at the press and
    // gains the distance upwards as a share of the surface's height. In CORNERS the modifiers make
    // no difference and the pointer places the dot.
    TEST (PadSurfacePointer, altDragsZShiftDragsWAndInCornersModeBothStillMoveTheDot)
    {
        struct Case
        {
            const char* what;
            bool corners;
            juce::ModifierKeys mods;
            float dragUp; // in pad heights
            int moved;    // the axis whose value changes
            float value;
        };
        const Case cases[] {
            { "alt-drag half the height from 0.2", false, kAlt, 0.5f, 2, 0.7f },
            { "shift-drag half the height from 0.2", false, kShift, 0.5f, 3, 0.7f },
            { "alt and shift: alt wins", false, kAlt.withFlags (juce::ModifierKeys::shiftModifier), 0.5f, 2, 0.7f },
            { "dragging beyond stops at 1", false, kAlt, 2.0f, 2, 1.0f },
            { "dragging down beyond stops at 0", false, kShift, -1.0f, 3, 0.0f },
            { "CORNERS: an alt-drag moves the dot", true, kAlt, 2.0f, 1, 1.0f },
        };
        for (const auto& c : cases)
        {
            const auto made = zAndWAtFifth (c.corners);
            auto& rig = *made;
            const P start { 300.0f, 200.0f };
            rig.press (start, c.mods);
            // 246 is the surface's height with its margins, so 0.5 is 123 px up and 0.2 + 0.5 =
            // 0.7. A dragUp of 2.0 would reach 2.2 and stops at 1, one of -1.0 would reach -0.8
            // and stops at 0. In CORNERS the pointer ends at y -292, above the surface, and Y
            // clamps to 1.
            rig.drag (start - P (0.0f, c.dragUp * 246.0f), c.mods);
            EXPECT_NEAR (rig.padValue (c.moved), c.value, 1e-6f) << c.what;
            for (int axis = 0; axis < 4; ++axis)
            {
                // In CORNERS the press also takes X to (300 - 226) / 316, about 0.234, so X is
                // left out there. The axes still checked must keep their starting values, 0.5 for
                // X and Y and 0.2 for Z and W.
                if (axis == c.moved || (c.corners && axis == 0))
                    continue;
                EXPECT_NEAR (rig.padValue (axis), axis < 2 ? 0.5f : 0.2f, 1e-6f) << c.what << ": axis " << axis;
            }
        }
    }

    // The HOLD-off release puts every axis back, Z and W as well as X and Y, and the targets
    // they play with them; with HOLD on both stay.
    TEST (PadSurfacePointer, theReleaseSpringsAllFourAxesAndTheirTargetsBackUnlessHoldIsOn)
    {
        struct Case
        {
            const char* what;
            juce::ModifierKeys mods;
            bool hold;
        };
        const Case cases[] {
            { "a plain drag, HOLD off", juce::ModifierKeys::leftButtonModifier, false },
            { "an alt-drag of Z, HOLD off", kAlt, false },
            { "a shift-drag of W, HOLD off", kShift, false },
            { "a plain drag, HOLD on", juce::ModifierKeys::leftButtonModifier, true },
            { "an alt-drag of Z, HOLD on", kAlt, true },
            { "a shift-drag of W, HOLD on", kShift, true },
        };
        for (const auto& c : cases)
        {
            PanelRig rig;
            if (c.hold)
                rig.panel->toggleHold();
            // The state before the press is recorded rather than written as numbers, since the
            // targets' starting values belong to the parameters and not to this test.
            std::array<float, 4> padBefore {}, targetBefore {};
            for (int i = 0; i < 4; ++i)
            {
                padBefore[(size_t) i] = rig.padValue (i);
                targetBefore[(size_t) i] = rig.targetOf (i).getValue();
            }

            rig.press ({ 300.0f, 200.0f }, c.mods);
            // One path serves the three kinds of drag: a plain one takes X to 274 / 316, about
            // 0.867, and Y to 200 / 230, about 0.870, while alt or shift adds 120 / 246, about
            // 0.488, to Z or W.
            rig.drag ({ 500.0f, 80.0f }, c.mods);
            rig.tick();
            // Which slot moves depends on the drag, so one target moved by more than 0.05 is
            // enough. If none moved, the comparison after the release would pass without testing
            // anything.
            bool moved = false;
            for (int i = 0; i < 4; ++i)
                moved = moved || std::abs (rig.targetOf (i).getValue() - targetBefore[(size_t) i]) > 0.05f;
            ASSERT_TRUE (moved) << c.what << ": the drag played a target";
            std::array<float, 4> padDragged {}, targetDragged {};
            for (int i = 0; i < 4; ++i)
            {
                padDragged[(size_t) i] = rig.padValue (i);
                targetDragged[(size_t) i] = rig.targetOf (i).getValue();
            }

            rig.release ({ 500.0f, 80.0f });
            rig.tick();
            // The jump of 500 ms gives whatever waits for time to pass the chance to finish before
            // the values are compared and the touch is expected to be closed.
            rig.tick (500);
            for (int i = 0; i < 4; ++i)
            {
                // With HOLD on the yardstick is the end of the drag, with HOLD off the state
                // before the press. The slots the drag left alone are compared as well.
                EXPECT_FLOAT_EQ (rig.padValue (i), c.hold ? padDragged[(size_t) i] : padBefore[(size_t) i]) << c.what << ": axis " << axisLetter (i);
                EXPECT_FLOAT_EQ (rig.targetOf (i).getValue(), c.hold ? targetDragged[(size_t) i] : targetBefore[(size_t) i]) << c.what << ": target of " << axisLetter (i);
            }
            EXPECT_FALSE (rig.engine.touchOpen) << c.what;
            EXPECT_FALSE (rig.engine.handHeld) << c.what;
        }
    }

    // A drag inside the transaction the editor's press opens, with the parameter tree writing
    // into the history as its timer would. HOLD off, nothing is recorded; HOLD on, one step that
    // UNDO takes back to the pad and its targets as they were at the press, in every mode, without
    // the dot put back playing its targets again, and that REDO brings back.
    TEST (PadSurfacePointer, aDragThatHoldKeepsIsOneUndoStepThatPutsBackThePadAndItsTargetsInEveryMode)
    {
        struct Case
        {
            const char* what;
            juce::ModifierKeys mods;
            bool corners, hold;
        };
        const Case cases[] {
            { "a plain drag, HOLD off", juce::ModifierKeys::leftButtonModifier, false, false },
            { "a plain drag in CORNERS, HOLD off", juce::ModifierKeys::leftButtonModifier, true, false },
            { "a plain drag, HOLD on", juce::ModifierKeys::leftButtonModifier, false, true },
            { "an alt-drag of Z, HOLD on", kAlt, false, true },
            { "a plain drag in CORNERS, HOLD on", juce::ModifierKeys::leftButtonModifier, true, true },
        };
        for (const auto& c : cases)
        {
            PanelRig rig;
            auto& undo = rig.processor->undoManager;
            if (c.corners)
                rig.panel->toggleMode();
            if (c.hold)
                rig.panel->toggleHold();
            // Takes in the whole processor and not just the pad, so a stray write to an unrelated
            // parameter fails the test too.
            const auto values = [&rig]
            {
                std::vector<float> v;
                for (auto* p : rig.processor->getParameters())
                    v.push_back (p->getValue());
                return v;
            };
            const auto expectValues = [&] (std::vector<float> const& expected, const char* when)
            {
                const auto now = values();
                for (size_t i = 0; i < now.size(); ++i)
                    EXPECT_FLOAT_EQ (now[i], expected[i]) << c.what << ", " << when << ": parameter " << (int) i;
            };
            // Lets 600 ms of engine time pass in three ticks and copies the parameters into the
            // tree after each, so a late reaction to a release, an undo or a redo shows in the
            // values before they are compared.
            const auto settle = [&rig]
            {
                for (int tick = 0; tick < 3; ++tick)
                {
                    rig.tick (200);
                    rig.processor->parameters.syncToTree();
                }
            };
            const auto before = values();
            // Counted after the mode and HOLD toggles, so a step they may have recorded is not
            // taken for the drag's.
            const int steps = undo.getUndoDescriptions().size();

            // In JUCE a new transaction adds no step until an action is performed in it, which is
            // why the count can stay the same with HOLD off.
            undo.beginNewTransaction();
            rig.press ({ 300.0f, 200.0f }, c.mods);
            // Two moves with a sync after each write to the history more than once during the
            // drag; all of it still has to end up in a single step.
            for (const auto at : { P (400.0f, 150.0f), P (500.0f, 80.0f) })
            {
                rig.drag (at, c.mods);
                rig.tick();
                rig.processor->parameters.syncToTree();
            }
            rig.release ({ 500.0f, 80.0f });
            rig.processor->parameters.syncToTree();
            settle();
            if (! c.hold)
            {
                expectValues (before, "after the release");
                EXPECT_EQ (undo.getUndoDescriptions().size(), steps) << c.what << ": nothing recorded";
                // With no step recorded, an undo here would have nothing of this drag to take
                // back, so the rest applies to HOLD on.
                continue;
            }

            const auto dragged = values();
            // Had the drag changed nothing, the checks after undo and redo would compare equal
            // values and prove nothing.
            ASSERT_NE (dragged, before) << c.what;
            ASSERT_EQ (undo.getUndoDescriptions().size(), steps + 1) << c.what;
            ASSERT_TRUE (undo.undo());
            // The wait comes before the comparison so that the engine can react to the dot put
            // back; if it played the targets again, they would no longer match the values from
            // before the press.
            settle();
            expectValues (before, "undone");
            ASSERT_TRUE (undo.redo());
            settle();
            expectValues (dragged, "redone");
        }
    }

    // The drive waits while the hand holds the dot. The release does not spring back here but
    // hands its point to the drive as the new centre and restarts the phase.
    TEST (PadSurfacePointer, withTheDriveOnTheReleasePointBecomesTheCentreAndTheTargetsStay)
    {
        PanelRig rig;
        rig.panel->toggleDrive();
        // A phase other than 0 makes the reset at the release visible.
        rig.engine.drivePhase = 0.3;
        rig.press ({ 300.0f, 200.0f });
        rig.drag ({ 463.0f, 107.5f }); // (0.75, 0.75)
        rig.tick();
        EXPECT_NEAR (rig.padValue (0), 0.75f, 1e-6f) << "the hand holds the dot: the drive waits";
        const float played = rig.targetOf (0).getValue();
        // No tick follows, so the checks below show what the release does by itself, before the
        // drive moves the dot on.
        rig.release ({ 463.0f, 107.5f });
        EXPECT_NEAR (rig.engine.driveCentre.x, 0.75f, 1e-6f);
        EXPECT_NEAR (rig.engine.driveCentre.y, 0.75f, 1e-6f);
        EXPECT_EQ (rig.engine.drivePhase, 0.0);
        EXPECT_FALSE (rig.engine.touchOpen);
        EXPECT_FLOAT_EQ (rig.targetOf (0).getValue(), played);
    }

    // The delta larger in size counts, and half of it is added: 0.1 takes 0.2 to 0.25, while -0.3
    // sideways beats 0.1 up and gives 0.2 - 0.15 = 0.05. A delta of -1.0 would end at -0.3 and
    // stops at 0.
    TEST (PadSurfacePointer, theWheelMovesZOrWByHalfItsDeltaInAxesModeOnly)
    {
        struct Case
        {
            const char* what;
            bool corners;
            juce::ModifierKeys mods;
            float deltaX, deltaY;
            float z, w;
        };
        const Case cases[] {
            { "0.1 up moves Z by 0.05", false, {}, 0.0f, 0.1f, 0.25f, 0.2f },
            { "with shift it moves W", false, juce::ModifierKeys::shiftModifier, 0.0f, 0.1f, 0.2f, 0.25f },
            { "a larger sideways delta counts", false, {}, -0.3f, 0.1f, 0.05f, 0.2f },
            { "it clamps at 0", false, {}, 0.0f, -1.0f, 0.0f, 0.2f },
            { "CORNERS: nothing", true, {}, 0.0f, 0.1f, 0.2f, 0.2f },
        };
        for (const auto& c : cases)
        {
            const auto made = zAndWAtFifth (c.corners);
            auto& rig = *made;
            // The braces zero the fields that are not set below, so the event carries the two
            // deltas and nothing left over from memory.
            juce::MouseWheelDetails wheel {};
            wheel.deltaX = c.deltaX;
            wheel.deltaY = c.deltaY;
            rig.panel->mouseWheelMove (rig.mouse ({ 300.0f, 200.0f }, c.mods), wheel);
            EXPECT_NEAR (rig.padValue (2), c.z, 1e-6f) << c.what;
            EXPECT_NEAR (rig.padValue (3), c.w, 1e-6f) << c.what;
            EXPECT_FALSE (rig.engine.touchOpen) << c.what << ": no touch of its own";
        }
    }

    TEST (PadSurfacePointer, aPopupClickAsksForTheMidiMenuOfAllFourAxesAndAnOffPadSaysSo)
    {
        PanelRig rig;
        rig.press ({ 300.0f, 200.0f }, kRight);
        ASSERT_EQ (rig.midiMenus.size(), 1u);
        EXPECT_EQ (rig.midiMenus[0].axes, (std::vector<int> { 0, 1, 2, 3 }));
        EXPECT_EQ (rig.midiMenus[0].title, "THE PAD");
        EXPECT_EQ (rig.midiMenus[0].anchor, rig.panel.get());
        EXPECT_FALSE (rig.engine.handHeld);

        // A new rig has its pad on, so this one toggle switches it off.
        rig.panel->toggleOn();
        rig.press ({ 300.0f, 200.0f });
        rig.drag ({ 400.0f, 100.0f });
        // Comparing the whole list shows that the press and the drag give one notice between them,
        // and that the popup click and the toggle before them gave none.
        EXPECT_EQ (rig.notices, juce::StringArray ("PAD IS OFF  |  PRESS ON"));
        EXPECT_FALSE (rig.engine.handHeld);
        EXPECT_FLOAT_EQ (rig.padValue (0), 0.5f);
    }

    // Closing the panel while the pointer holds the pad lets go of it as the release would: every
    // gesture begun ends, the targets spring back, and the engine's drive and idle end run again.
    TEST (PadSurfacePointer, closingThePanelMidDragEndsEveryGestureItBegan)
    {
        for (const bool drive : { false, true })
        {
            PanelRig rig;
            // Declared after the rig and so destroyed before it, while the processor it has to
            // unsubscribe from still exists.
            GestureCount gestures (*rig.processor);
            if (drive)
                rig.panel->toggleDrive();
            const float before = rig.targetOf (0).getValue();
            rig.press ({ 300.0f, 200.0f });
            rig.drag ({ 500.0f, 80.0f });
            rig.tick();
            EXPECT_GT (gestures.totalBegun(), 4) << "the pad's own four and the touched targets";
            // Some gestures must still be open here, otherwise closing the panel would have
            // nothing to end.
            EXPECT_LT (gestures.totalEnded(), gestures.totalBegun());

            // Destroying the panel without a mouseUp is the close under test; the engine and the
            // processor live on in the rig.
            rig.panel.reset();
            // The maps are compared parameter by parameter, so a gesture ended twice cannot make
            // up for another one left open.
            EXPECT_EQ (gestures.begun, gestures.ended) << (drive ? "drive on" : "drive off");
            EXPECT_FALSE (rig.engine.handHeld);
            EXPECT_FALSE (rig.engine.touchOpen);
            if (drive)
            {
                // The drive carries on and plays the targets in a touch of its own, which ends
                // with the drive.
                const float x = rig.padValue (0);
                rig.tick();
                rig.tick();
                EXPECT_NE (rig.padValue (0), x) << "the drive carries on";
                rig.engine.setDrive (false);
                EXPECT_EQ (gestures.begun, gestures.ended);
            }
            else
                EXPECT_FLOAT_EQ (rig.targetOf (0).getValue(), before) << "HOLD off: the target springs back";
        }
    }

    // Without an inner width the map from x to 0..1 would divide by zero. X has to keep its value
    // while Y goes on mapping, so that no infinity or NaN gets into a parameter.
    TEST (PadSurfacePointer, aSurfaceWithoutRoomInOneDirectionWritesNothingForThatAxis)
    {
        PanelRig rig;
        rig.panel->setBounds (0, 0, 378, 300); // the surface 10 px wide: no inner width
        ASSERT_EQ (rig.panel->padArea.getWidth(), 10);
        // The margins of 8 px on either side take more than the 10 px there are, and the width
        // comes out as 0 rather than -6.
        ASSERT_EQ (rig.panel->innerArea().getWidth(), 0);
        rig.press (rig.panel->padArea.getCentre().toFloat());
        EXPECT_TRUE (rig.engine.handHeld);
        EXPECT_FLOAT_EQ (rig.padValue (0), 0.5f) << "X is left as it was";
        // The centre is taken in whole pixels and one pixel is 1 / 230, about 0.004, hence the
        // wider tolerance.
        EXPECT_NEAR (rig.padValue (1), 0.5f, 0.01f) << "Y still maps";
        rig.drag (rig.panel->padArea.getCentre().toFloat() + P (3.0f, -50.0f));
        EXPECT_FLOAT_EQ (rig.padValue (0), 0.5f);
        EXPECT_TRUE (std::isfinite (rig.padValue (1)));

        juce::Image image (juce::Image::ARGB, 378, 300, true);
        juce::Graphics g (image);
        rig.panel->paint (g); // no division by the empty width
        rig.release ({});
    }

    //==============================================================================================
    juce::Colour pixel (Panel& panel, int x, int y)
    {
        // The image starts out transparent, so the colour read comes from the panel's own paint
        // and not from anything behind it.
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        {
            // The inner scope ends the Graphics before the pixel is read, so a renderer that
            // finishes its drawing on destruction is done by then.
            juce::Graphics g (image);
            panel.paint (g);
        }
        return image.getPixelAt (x, y);
    }

    // Allows 3 levels of 255 per channel for rounding when translucent layers are blended. Alpha
    // is not compared.
    void expectColour (juce::Colour got, juce::Colour want, const char* what)
    {
        EXPECT_NEAR (got.getRed(), want.getRed(), 3) << what << " " << got.toDisplayString (true) << " / " << want.toDisplayString (true);
        EXPECT_NEAR (got.getGreen(), want.getGreen(), 3) << what;
        EXPECT_NEAR (got.getBlue(), want.getBlue(), 3) << what;
    }

    TEST (PadSurfacePaint, theDotTheCrosshairAndTheOffVeilShowWhereTheyShould)
    {
        PanelRig rig;
        auto& p = *rig.panel;
        const Style s;
        // The expected colours are stacked in the order of painting: the ground over nothing, the
        // surface over the ground, the veil over both. Overlaying them in another order would give
        // different colours.
        const auto ground = s.background.withAlpha ((juce::uint8) 0xf5);
        const auto surface = juce::Colours::transparentBlack.overlaidWith (ground).overlaidWith (s.surface);
        const auto veiled = surface.overlaidWith (s.background.withAlpha ((juce::uint8) 0xb2));

        // The dot at (0.3, 0.3): screen (320.8, 211).
        rig.pad (0).setValueNotifyingHost (0.3f);
        rig.pad (1).setValueNotifyingHost (0.3f);

        struct Probe
        {
            const char* what;
            int x, y;
            juce::Colour want;
        };
        // The crosshair is probed far from the dot, at y 100 and at x 470, because the dot covers
        // the lines where they cross. The ground is probed at y 295, below the surface's bottom
        // edge at 288.
        const Probe probes[] {
            { "the dot in ink", 321, 211, s.ink },
            { "the crosshair's vertical line", 320, 100, surface.overlaidWith (s.ink.withAlpha ((juce::uint8) 0x2e)) },
            { "the crosshair's horizontal line", 470, 211, surface.overlaidWith (s.ink.withAlpha ((juce::uint8) 0x2e)) },
            { "the bare surface", 300, 100, surface },
            { "the panel's ground", 400, 295, ground },
        };
        for (const auto& probe : probes)
            expectColour (pixel (p, probe.x, probe.y), probe.want, probe.what);

        // Pressing at the dot's own place leaves it where it is, so the probe sees the change of
        // colour alone.
        rig.press ({ 320.8f, 211.0f });
        expectColour (pixel (p, 321, 211), s.accent, "the held dot in accent");
        rig.release ({ 320.8f, 211.0f });

        p.toggleMode();
        expectColour (pixel (p, 320, 100), surface, "CORNERS: no crosshair");

        p.toggleOn();
        expectColour (pixel (p, 300, 100), veiled, "the OFF veil over the surface");
        expectColour (pixel (p, 400, 295), ground, "the veil covers the surface only");
    }

    // Paints the panel with the drive on and off and compares a patch of 4 x 4 pixels. What both
    // pictures share drops out, so neither the figure's colour nor its line width has to be known
    // here.
    TEST (PadSurfacePaint, theDriveFigureIsDrawnAroundTheDriveCentreAndDriftAsACircle)
    {
        PanelRig rig;
        auto& p = *rig.panel;
        rig.engine.set (props::shape(), 5); // DRIFT
        rig.engine.set (props::size(), 0.5);

        // The circle of radius 0.25 around (0.5, 0.5) passes at 150 degrees through screen
        // (315.6, 136.25); the pixels around it change only while the drive is on.
        const auto largestChange = [&p]
        {
            const auto paintWith = [&p] (bool drive)
            {
                if (p.padEngine.isDriveOn() != drive)
                    p.toggleDrive();
                // Set after the toggle, so both pictures have the same centre whatever toggling
                // does to it.
                p.padEngine.driveCentre = { 0.5f, 0.5f };
                juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
                juce::Graphics g (image);
                p.paint (g);
                return image;
            };
            const auto on = paintWith (true), off = paintWith (false);
            int largest = 0;
            for (int x = 314; x <= 317; ++x)
                for (int y = 135; y <= 138; ++y)
                {
                    const auto a = on.getPixelAt (x, y), b = off.getPixelAt (x, y);
                    largest = juce::jmax (largest, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
                }
            return largest;
        };
        EXPECT_GT (largestChange(), 4) << "the figure passes there";

        // The radius is half the size, so 0.1 gives 0.05 and the circle spans x 368.2 to 399.8,
        // far from the patch at 314 to 317.
        rig.engine.set (props::size(), 0.1);
        EXPECT_EQ (largestChange(), 0) << "a smaller figure does not";
    }
}
