/*
 * Drives the board's mouse handlers with made-up events and checks what they find, hint and
 * report. A press picks a jack to drag from, a cord to pull or an element; drags and the release
 * then work on what the press stored, so the order press, drag, release matters. The board tells
 * its owner of an action through callbacks, which the rig logs as text for the tests to compare in
 * order. Points on cords are worked out from the curve, other elements are met at fixed pixels.
 */
#include "BoardRig.h"

using vorn::test::BoardRig;
namespace board = vorn::tembra::ui::board;

namespace
{
    // A cord of line 2 from TIMBRE OUT to LINE LEVEL: both ends at y 96, so its lowest point,
    // at x 361, has a level tangent and lies at 108 + 52.5 a for amount a.
    constexpr float kMidX = 361.0f;
    // Amount 0.5 gives 134.25, 0.6 gives 139.5 and the full amount 160.5. At the lowest point a
    // small shift in y is the distance to the curve, which lets the tests work in plain pixels.
    float bottomOf (float amount) { return 108.0f + 52.5f * amount; }

    juce::Point<float> alongFromJack (float amount, float distance)
    {
        return board::cordCurve (board::jackPoint (0, 1), board::inletPoint (14, 1), amount, 0.0f).getPointAlongPath (distance);
    }
}

TEST (BoardPointer, aCordIsFoundWithin7PixelsTheNearerFirstTheLowerIndexOnATie)
{
    BoardRig rig;
    rig.addCord (1, 0, 1, 14, 0.5f);
    EXPECT_EQ (rig.board.cordAt ({ kMidX, bottomOf (0.5f) + 6.0f }), 0);
    EXPECT_EQ (rig.board.cordAt ({ kMidX, bottomOf (0.5f) + 8.0f }), -1);

    rig.addCord (1, 0, 1, 14, 0.5f); // the same curve again
    EXPECT_EQ (rig.board.cordAt ({ kMidX, bottomOf (0.5f) + 3.0f }), 0) << "a tie goes to the lower index";

    // At 138.25 cord 0 is 4 pixels off and cord 1, now at 139.5, only 1.25. At 135.25 they are 1
    // and 4.25 off, so the choice turns round.
    rig.cords.cords[1].amount = 0.6f; // 5.25 px lower
    EXPECT_EQ (rig.board.cordAt ({ kMidX, bottomOf (0.5f) + 4.0f }), 1) << "the nearer one wins";
    EXPECT_EQ (rig.board.cordAt ({ kMidX, bottomOf (0.5f) + 1.0f }), 0);
}

TEST (BoardPointer, theEightPixelsAtEitherEndOfACordLeaveTheJackToTheJackDrag)
{
    BoardRig rig;
    rig.addCord (1, 0, 1, 14, 0.5f);
    // 5 pixels along is inside the 8 kept for the jack, 13 is past them. Without that margin a
    // press meant to start a new cord would take hold of the old one.
    EXPECT_EQ (rig.board.cordAt (alongFromJack (0.5f, 5.0f)), -1);
    EXPECT_EQ (rig.board.cordAt (alongFromJack (0.5f, 13.0f)), 0);
    EXPECT_EQ (rig.board.cordAt ({ 577.0f, 97.0f }), -1) << "at the inlet";

    rig.press ({ 145.0f, 96.0f });
    EXPECT_TRUE (rig.board.dragging) << "a press on a jack a cord leaves from starts a jack drag";
    EXPECT_EQ (rig.board.dragSource, 0);
    EXPECT_EQ (rig.board.pressedCord, -1);
}

TEST (BoardPointer, aHeldStepsCableLockBendsTheCordItIsFoundOnOnlyWhileCableIsLit)
{
    BoardRig rig;
    rig.addCord (1, 0, 1, 14, 0.5f);
    rig.holdWithCableLock (1, 3, 0, 1.0f);

    // Each point lies 3 pixels under its curve, at 163.5 and 137.25, and so outside the other
    // curve's 7 pixels.
    const juce::Point<float> onLock { kMidX, bottomOf (1.0f) + 3.0f }, onStored { kMidX, bottomOf (0.5f) + 3.0f };
    EXPECT_EQ (rig.board.cordAt (onLock), 0);
    EXPECT_EQ (rig.board.cordAt (onStored), -1);
    rig.press (onLock);
    EXPECT_EQ (rig.board.pressAmount, 1.0f) << "the drag starts from the amount drawn";
    rig.release (onLock);

    rig.cable = false;
    EXPECT_EQ (rig.board.cordAt (onLock), -1);
    EXPECT_EQ (rig.board.cordAt (onStored), 0);
    rig.press (onStored);
    EXPECT_EQ (rig.board.pressAmount, 0.5f);
    rig.release (onStored);

    rig.cable = true;
    rig.line = 0; // the lock lives on line 2, not the selected line
    EXPECT_EQ (rig.board.cordAt (onStored), 0);
}

TEST (BoardPointer, aJackDragConnectsOverASlotOrABoxAndHintsOnTheWay)
{
    BoardRig rig;
    rig.press ({ 145.0f, 96.0f });
    rig.drag ({ 250.0f, 90.0f });
    EXPECT_EQ (rig.hints.strings.getLast(), "INTO LINE 2 BOCINA");
    EXPECT_EQ (rig.board.dropTarget, (board::Target { 1, 1 }));
    rig.drag ({ 650.0f, 420.0f });
    EXPECT_EQ (rig.hints.strings.getLast(), "NOTHING PLUGS INTO CRUCE (IT MOVES THE CORDS)");
    rig.drag ({ 100.0f, 430.0f });
    EXPECT_EQ (rig.hints.strings.getLast(), "INTO AN ECHO SEND");
    rig.drag ({ 800.0f, 300.0f });
    EXPECT_EQ (rig.hints.strings.getLast(), "LET GO OVER A SLOT, ECHO OR SPACE");
    rig.drag ({ 250.0f, 90.0f });
    rig.release ({ 250.0f, 90.0f });
    EXPECT_EQ (rig.calls, juce::StringArray ({ "connect 1 0 1 1" }));
    EXPECT_FALSE (rig.board.dragging);
    EXPECT_EQ (rig.board.dropTarget, board::Target {});

    rig.calls.clear();
    rig.press ({ 463.0f, 432.0f }); // ESCUCHA's jack
    EXPECT_EQ (rig.board.dragSource, 6);
    // No drag comes in between: the release finds its target from its own position.
    rig.release ({ 100.0f, 160.0f });
    rig.press ({ 545.0f, 50.0f });    // ESPERA's jack
    rig.release ({ 650.0f, 420.0f }); // within CRUCE: refused by the owner, not the board
    // A box belongs to no line, so its target line is -1.
    EXPECT_EQ (rig.calls, juce::StringArray ({ "connect 0 6 3 0", "connect 0 4 -1 260" }));

    rig.calls.clear();
    rig.press ({ 645.0f, 188.0f });
    rig.release ({ 800.0f, 300.0f });
    EXPECT_TRUE (rig.calls.isEmpty());
    EXPECT_EQ (rig.hints.strings.getLast(), "NO CORD: LET GO OVER A SLOT (ANYWHERE ON ITS LINE), ECHO OR SPACE");
}

TEST (BoardPointer, aCordPressDraggedThreePixelsIsOneAmountStrokeAndLessIsAClick)
{
    BoardRig rig;
    rig.addCord (1, 0, 1, 14, 0.5f);
    const juce::Point<float> on { kMidX, bottomOf (0.5f) + 4.0f };

    rig.press (on);
    rig.drag (on + juce::Point<float> (0.0f, 2.0f));
    EXPECT_TRUE (rig.calls.isEmpty()) << "2 px is no drag yet";
    // 90 pixels stand for 1.0, measured from the press and not from the last drag: 9 down gives
    // 0.5 + 0.1, 18 down gives 0.7 and 27 up gives 0.2. The stroke begins once, with the first
    // drag past the limit.
    rig.drag (on + juce::Point<float> (0.0f, 9.0f));
    rig.drag (on + juce::Point<float> (0.0f, 18.0f));
    rig.drag (on + juce::Point<float> (0.0f, -27.0f));
    rig.release (on + juce::Point<float> (0.0f, -27.0f));
    EXPECT_EQ (rig.calls, juce::StringArray ({ "begin", "amount 0 0.600", "amount 0 0.700", "amount 0 0.200", "done 0" }));
    EXPECT_EQ (rig.board.pressedCord, -1);

    rig.calls.clear();
    // The rig logs amounts without writing them to the cord, so it still hangs at 0.5 and the same
    // point hits it.
    rig.press (on);
    rig.drag (on + juce::Point<float> (2.0f, 0.0f));
    rig.release (on + juce::Point<float> (2.0f, 0.0f));
    EXPECT_EQ (rig.calls, juce::StringArray ({ "cordClick 0" }));

    rig.calls.clear();
    rig.press (on, juce::ModifierKeys::rightButtonModifier);
    rig.release (on);
    EXPECT_EQ (rig.calls, juce::StringArray ({ "cordMenu 0" })) << "a popup click opens the menu and holds nothing";
}

TEST (BoardPointer, pressesOnTheElementsCallTheirMembers)
{
    BoardRig rig;
    rig.page = 2;
    rig.section = 3;
    rig.line = 4;
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    rig.press ({ 18.0f, 80.0f });  // operator's key of line 2
    rig.press ({ 40.0f, 80.0f });  // line number of line 2
    rig.press ({ 110.0f, 75.0f }); // TIMBRE of line 2
    rig.press ({ 110.0f, 75.0f }, right);
    rig.press ({ 349.0f, 75.0f }); // COLGAR's dot
    rig.press ({ 746.0f, 84.0f }); // lamp 3 on page 3
    rig.press ({ 746.0f, 84.0f }, juce::ModifierKeys::shiftModifier);
    rig.press ({ 1030.0f, 84.0f }, right); // length box
    rig.press ({ 300.0f, 430.0f });        // SPACE
    rig.press ({ 466.0f, 410.0f });        // ESCUCHA's dot
    EXPECT_EQ (rig.calls, juce::StringArray ({ "mute 1", "select 1 3", "select 1 0", "slotMenu 1 0 110 75", "power 1 2",
                                               "stepClick 1 35 0", "stepClick 1 35 1", "lengthMenu 1", "select 4 257",
                                               "power -1 258" }));

    rig.calls.clear();
    rig.board.onStepMenu = nullptr;
    rig.press ({ 746.0f, 84.0f }, right);
    EXPECT_TRUE (rig.calls.isEmpty()) << "no step menu: a popup click on a lamp is no click";
    // Without a slot menu the right click falls back to a plain select, unlike the lamp above,
    // which ignores it.
    rig.board.onSlotMenu = nullptr;
    rig.press ({ 110.0f, 75.0f }, right);
    EXPECT_EQ (rig.calls, juce::StringArray ({ "select 1 0" }));
}

TEST (BoardPointer, hoverHintsNameWhatIsUnderThePointer)
{
    BoardRig rig;
    rig.page = 1;
    rig.addCord (1, 3, 1, 14, -0.25f);
    struct Case
    {
        juce::Point<float> p;
        const char* hint;
    };
    const Case cases[] = {
        { { 40, 80 }, "" },
        { { 187, 410 }, "" },
        { { 18, 80 }, "LINE 2  |  THE OPERATOR'S KEY: MUTE (EVERY SETTING STAYS)" },
        { { 110, 75 }, "LINE 2  TIMBRE  |  CLICK: ON THE DESK" },
        { { 549, 75 }, "ESPERA ON / OFF  (OFF KEEPS EVERY SETTING)" },
        { { 645, 50 }, "CENTRAL OUT (GATE, VELOCITY, NOTE, AZAR)  |  DRAG ONTO A SLOT, ECHO OR SPACE: A CORD" },
        { { 463, 432 }, "ESCUCHA OUT (ENVELOPE, HIT, PITCH, AUDIO IN)  |  DRAG ONTO A SLOT, ECHO OR SPACE: A CORD" },
        { { 687, 39 }, "STEP 17  |  CLICK: TRIG  |  SHIFT: LOCK TRIG  |  ALT: HOLD IT (LOCKS)  |  RIGHT-CLICK: THE STEP" },
        { { 1030, 39 }, "LINE 1  LENGTH AND SPEED" },
        { { 100, 430 }, "LARGA DISTANCIA  |  CLICK: ON THE DESK (FX)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rig.board.hintAt (c.p), c.hint) << c.p.x << ", " << c.p.y;

    // The sag follows the size of the amount and not its sign, so -0.25 is sought near bottomOf
    // (0.25), 121.125. The middle is (445 + 577) / 2 = 511.
    const juce::Point<float> onCord { 511.0f, bottomOf (0.25f) + 2.0f };
    ASSERT_EQ (rig.board.cordAt (onCord), 0);
    const juce::String cordHint = "CORD  2 LLAMADA ENV  >  2 CENTRAL LINE LEVEL  -25  |  DRAG ITS MIDDLE: AMOUNT  |  RIGHT-CLICK: PULL IT OUT";
    EXPECT_EQ (rig.board.hintAt (onCord), cordHint);
    // The offer of a lock needs both a held step and CABLE lit; with either missing the plain hint
    // returns.
    rig.held = 5;
    EXPECT_EQ (rig.board.hintAt (onCord), cordHint + "  |  CLICK: CABLE LOCK ON THE HELD STEP");
    rig.cable = false;
    EXPECT_EQ (rig.board.hintAt (onCord), cordHint);

    rig.move ({ 40, 80 });
    rig.move (onCord);
    // hintAt only returns its text, so the log holds just the two moves. The empty text is
    // reported too, which lets an owner clear the hint before it.
    EXPECT_EQ (rig.hints, juce::StringArray (juce::String(), cordHint));
    EXPECT_EQ (rig.board.hoverCord, 0);
}

TEST (BoardPointer, theOwnerIsToldWhichMembersAreStillEmpty)
{
    vorn::tembra::ui::BoardView bare;
    bare.setSize (1052, 496);
    EXPECT_EQ (bare.unsetRequiredMembers(), juce::StringArray ({ "getPattern", "getCords", "getValue", "getValueAt" }));
    // 12 getters and 14 actions. A new member counted here changes the number and has to be wired
    // in BoardRig as well, or the check for an empty list below fails.
    EXPECT_EQ (bare.unsetMembers().size(), 26);
    // With no getter for the cords the search has to answer -1 before it calls one.
    EXPECT_EQ (bare.cordAt ({ 300, 100 }), -1);

    juce::Image image (juce::Image::ARGB, 1052, 496, true);
    juce::Graphics g (image);
    bare.paint (g); // the bare panel, nothing read

    BoardRig rig;
    EXPECT_TRUE (rig.board.unsetMembers().isEmpty()) << rig.board.unsetMembers().joinIntoString (", ");
    rig.board.getCords = nullptr;
    EXPECT_EQ (rig.board.unsetRequiredMembers(), juce::StringArray ({ "getCords" }));
}
