/*
 * Drives the VAIVÉN dock inside an editor built by EditorRig. The first tests call the editor and
 * the dock directly and pump messages where a close is posted. The last one sends real mouse input
 * through xdotool, so it needs a virtual screen: VaivenDockWindow starts a process for it with an
 * environment variable set, and both read that variable through onScreen(), so each skips where
 * the other should run. Results are read from the parameters, the editor's message and the undo
 * history.
 */
#include "EditorRig.h"
#include "ScreenTesting.h"
#include "WindowRig.h"

#include "docks/ui/HistoryPanel.h"

#include <cstdlib>

using vorn::test::EditorRig;
using vorn::test::menuWindow;
using vorn::test::pumpUntil;
using vorn::test::xdotool;

namespace
{
    // Only the presence of this variable counts; its value is not looked at.
    constexpr const char* kOnScreen = "VORN_VAIVEN_ON_SCREEN";

    bool onScreen() { return std::getenv (kOnScreen) != nullptr; }

    float plain (EditorRig& rig, int index) { return rig.plain (index); }

    // xdotool takes absolute screen coordinates as two words, so the local point is made global
    // and rounded to whole pixels: a global (30.4, 42.6) gives "30 43".
    juce::String screenPoint (juce::Component& c, juce::Point<float> local)
    {
        const auto p = c.localPointToGlobal (local).roundToInt();
        return juce::String (p.x) + " " + juce::String (p.y);
    }
}

TEST (VaivenDock, opensOverTheCanvasFromItsToggleAndClosesWithItsKeyLitAsVaivenIs)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The random dock is opened first so that opening VAIVÉN has another dock to close.
    e.toggleRandomDock();
    ASSERT_NE (e.randomDock, nullptr);

    e.toggleVaiven();
    ASSERT_NE (e.vaivenDock, nullptr);
    EXPECT_EQ (e.randomDock, nullptr) << "opening it closes the other dock";
    // Good only until the next toggleVaiven, which takes the dock away.
    auto& dock = *e.vaivenDock;
    EXPECT_EQ (dock.getParentComponent(), &e.content);
    // JUCE paints children in index order, so the last one lies in front.
    EXPECT_EQ (e.content.getChildComponent (e.content.getNumChildComponents() - 1), &dock) << "over the content";
    EXPECT_EQ (dock.getBounds(), juce::Rectangle<int> (232, 608, 688, 268));
    EXPECT_TRUE (e.vaivenKey.getToggleState());

    // Its notices reach the status line.
    ASSERT_NE (dock.onNotice, nullptr);
    dock.onNotice ("SHORE B  |  EMPTY");
    EXPECT_EQ (e.message, "SHORE B  |  EMPTY");

    // Closed with VAIVÉN off its key goes dark; with VAIVÉN on it stays lit.
    e.toggleVaiven();
    EXPECT_EQ (e.vaivenDock, nullptr);
    EXPECT_FALSE (e.vaivenKey.getToggleState());
    e.toggleVaiven();
    // Set while the dock is still open, so the toggle below closes it and the key's light can come
    // only from the parameter.
    rig.setPlain (vorn::tembra::kVaivenOn, 1.0f);
    e.toggleVaiven();
    EXPECT_EQ (e.vaivenDock, nullptr);
    EXPECT_TRUE (e.vaivenKey.getToggleState());
}

TEST (VaivenDock, itsCloseRequestIsPostedAndDoesNothingOnceTheDockIsGone)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.toggleVaiven();
    ASSERT_NE (e.vaivenDock, nullptr);

    // Escape in the dock: closed after the key is handled, not inside it.
    EXPECT_TRUE (e.vaivenDock->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Closing inside keyPressed would destroy the dock while its own method is still running, so
    // the dock must outlive the call.
    EXPECT_NE (e.vaivenDock, nullptr);
    EXPECT_TRUE (pumpUntil ([&e]
                            { return e.vaivenDock == nullptr; }));

    // A close request that arrives after the dock was closed otherwise opens nothing again.
    e.toggleVaiven();
    // A copy of the callback, because the toggle below takes away the dock that holds it.
    const auto close = e.vaivenDock->onClose;
    e.toggleVaiven();
    close();
    // The request is posted, so without this pump the check would run before the request had a
    // chance to reopen the dock.
    vorn::test::pumpMessages (100);
    EXPECT_EQ (e.vaivenDock, nullptr);

    // Nor once the editor is gone.
    e.toggleVaiven();
    // Nothing is expected in words here: the test passes when neither the call nor the delivered
    // message touches the closed editor. The reference e must not be used after close().
    const auto late = e.vaivenDock->onClose;
    rig.close();
    late();
    vorn::test::pumpMessages (100);
}

TEST (VaivenDock, aPressOnItsKeysIsAnOrdinaryGestureAndOnTheStripNone)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.toggleVaiven();
    auto& dock = *e.vaivenDock;
    // Builds a left press at (5, 5) with c as both event component and originator, the one thing
    // that differs between the presses below.
    const auto press = [] (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> at (5.0f, 5.0f);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, at, now, 1, false);
    };
    // Compared as a difference, so gestures counted before this point do not matter.
    const auto count = e.gestureCount;
    e.mouseDown (press (dock.strip));
    EXPECT_EQ (e.gestureCount, count) << "the strip names its own steps";
    e.mouseDown (press (dock.tideKey));
    EXPECT_EQ (e.gestureCount, count + 1) << "a key's change is named as a knob's";
    e.mouseUp (press (dock.tideKey));
}

//==============================================================================================
// On screen

TEST (VaivenDockWindow, theDockFromItsKeyAndAFerryDragUnderAVirtualScreen)
{
    if (onScreen())
        GTEST_SKIP() << "the tests on screen run in their own process";
    // Read as a googletest filter, the pattern matches VaivenOnScreen and not this suite, so the
    // process it starts does not start another.
    vorn::test::runOnScreen (kOnScreen, "VaivenOnScreen.*", 1);
}

TEST (VaivenOnScreen, theVaivenKeyOpensTheDockAFerryDragMovesPositionAShoreTakesTheKnobsAndThePadOffersMidiLearn)
{
    if (! onScreen())
        GTEST_SKIP() << "run by VaivenDockWindow.theDockFromItsKeyAndAFerryDragUnderAVirtualScreen";

    EditorRig rig;
    vorn::test::putOnScreen (*rig.editor);
    auto& e = *rig.editor;

    ASSERT_TRUE (xdotool ("mousemove " + screenPoint (e.vaivenKey, e.vaivenKey.getLocalBounds().getCentre().toFloat()) + " sleep 0.2 click 1"));
    ASSERT_TRUE (pumpUntil ([&e]
                            { return e.vaivenDock != nullptr && e.vaivenDock->isShowing(); }))
        << "the VAIVÉN key opened the dock";
    auto& strip = e.vaivenDock->strip;
    vorn::test::pumpFor (200);

    // Along the ferry's line from A to B: with ROUTE at 2 SHORES, B is position 1.
    const auto steps = rig.processor->undoManager.getUndoDescriptions().size();
    // The pauses let the press, each move and the release arrive as separate events, as in a drag
    // by hand.
    ASSERT_TRUE (xdotool ("mousemove " + screenPoint (strip, { 30.0f, 43.0f }) + " sleep 0.2 mousedown 1 sleep 0.2 mousemove "
                          + screenPoint (strip, { 60.0f, 45.0f }) + " sleep 0.2 mousemove " + screenPoint (strip, { 95.0f, 45.0f }) + " sleep 0.2 mouseup 1"));
    ASSERT_TRUE (pumpUntil ([&rig]
                            { return rig.plain (vorn::tembra::kVaivenPos) == 1.0f; }))
        << "POSITION is " << plain (rig, vorn::tembra::kVaivenPos);
    // Time for a stray second undo step to appear before the steps are counted.
    vorn::test::pumpFor (200);
    const auto names = rig.processor->undoManager.getUndoDescriptions();
    ASSERT_EQ (names.size(), steps + 1);
    // JUCE lists undo descriptions newest first, so index 0 is the drag.
    EXPECT_EQ (vorn::tembra::ui::HistoryPanel::labelOf (names[0]), juce::String::fromUTF8 ("VAIVÉN  THE FERRY"));
    EXPECT_EQ (e.message, juce::String::fromUTF8 ("VAIVÉN IS OFF  |  TURN IT ON TO HEAR THE CROSSING"));

    // Cell B's shore menu hangs from the cell; its first item takes the knobs as shore B.
    const auto cellB = strip.localAreaToGlobal (vorn::tembra::ui::strip::menuArea (1, (float) strip.getWidth()));
    ASSERT_TRUE (xdotool ("mousemove " + screenPoint (strip, vorn::tembra::ui::strip::cell (1, (float) strip.getWidth()).getCentre()) + " sleep 0.2 click 1"));
    ASSERT_TRUE (pumpUntil ([&e]
                            { return menuWindow (&e) != nullptr; }))
        << "the shore menu opened";
    auto* menu = menuWindow (&e);
    const auto menuArea = menu->getScreenBounds();
    // The menu may open below the cell or above it, so either edge may meet, within 4 px.
    EXPECT_TRUE (std::abs (menuArea.getY() - cellB.getBottom()) <= 4 || std::abs (menuArea.getBottom() - cellB.getY()) <= 4)
        << "menu " << menuArea.toString() << ", cell " << cellB.toString();
    // The item to click is child 1, and getChildComponent gives null past the end.
    ASSERT_GE (menu->getNumChildComponents(), 2);
    const auto item = menu->getChildComponent (1)->getScreenBounds().getCentre();
    ASSERT_TRUE (xdotool ("mousemove " + juce::String (item.x) + " " + juce::String (item.y) + " sleep 0.3 click 1"));
    ASSERT_TRUE (pumpUntil ([&rig]
                            { return rig.processor->shores[1].has_value(); }))
        << "shore B took the knobs";
    EXPECT_EQ (rig.processor->shores[1]->name, "INIT");
    EXPECT_EQ (e.message, "SHORE B  |  INIT  |  UNDO TAKES IT BACK");
    EXPECT_EQ (vorn::tembra::ui::HistoryPanel::labelOf (rig.processor->undoManager.getUndoDescriptions()[0]), "SHORE B  INIT (THE KNOBS)");

    // On the pad face, a right click on the square opens the MIDI learn menu of PAD X and PAD Y.
    e.vaivenDock->padKey.triggerClick();
    ASSERT_TRUE (pumpUntil ([&rig]
                            { return rig.plain (vorn::tembra::kVaivenPad) > 0.5f; }));
    strip.repaint();
    ASSERT_TRUE (xdotool ("mousemove " + screenPoint (strip, { 60.0f, 60.0f }) + " sleep 0.2 click 3"));
    ASSERT_TRUE (pumpUntil ([&e]
                            { return menuWindow (&e) != nullptr; }))
        << "the MIDI learn menu opened";
    EXPECT_EQ (rig.plain (vorn::tembra::kVaivenPadX), 0.0f) << "the right click moved no puck";
    // Closes the menu before the rig and its editor go out of scope.
    juce::PopupMenu::dismissAllActiveMenus();
}
