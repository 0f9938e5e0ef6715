/*
 * Opens the board's menus in a real window and drags a cord there with xdotool as the mouse. An
 * outer test launches the BoardOnScreen tests through runOnScreen, and an environment variable
 * decides which side runs: with it set the outer test skips, without it the on-screen tests do. A
 * menu does not appear at once, so the tests poll for its window before acting on it, then check
 * the processor's cords and undo history.
 */
#include "EditorRig.h"
#include "ScreenTesting.h"

#include <cstdlib>

using vorn::test::EditorRig;
using vorn::test::menuWindow;
using vorn::test::pumpFor;
using vorn::test::pumpUntil;
using vorn::test::xdotool;

namespace
{
    void putOnScreen (EditorRig& rig) { vorn::test::putOnScreen (*rig.editor); }

    // The two tests below need a window of their own, which JUCE makes only on a server that knows
    // a window manager's atoms; a bare virtual screen has none until someone asks for them.
    constexpr const char* kOnScreen = "VORN_BOARD_ON_SCREEN";

    bool onScreen() { return std::getenv (kOnScreen) != nullptr; }

    // A board point in screen pixels, the editor being at the origin at scale 1.
    juce::String at (VornTembraEditor& e, juce::Point<int> boardPoint)
    {
        const auto p = e.boardView.localPointToGlobal (boardPoint);
        return juce::String (p.x) + " " + juce::String (p.y);
    }
}

TEST (BoardWindow, menusAndAMouseDragUnderAVirtualScreen)
{
    if (onScreen())
        GTEST_SKIP() << "the tests on screen run in their own process";

    // The filter matches both BoardOnScreen tests below, and 2 equals their number.
    vorn::test::runOnScreen (kOnScreen, "BoardOnScreen.*", 2);
}

TEST (BoardOnScreen, closingTheWindowWithABoardMenuOpenRunsNoHandler)
{
    if (! onScreen())
        GTEST_SKIP() << "run by BoardWindow.menusAndAMouseDragUnderAVirtualScreen";

    using Open = std::function<void (VornTembraEditor&)>;
    // The board view's handlers are called directly with indices and a board point, so no mouse is
    // needed to open these menus. The name only labels a failure.
    const std::pair<const char*, Open> menus[] = {
        { "length", [] (VornTembraEditor& e)
          { e.boardView.onLengthMenu (2, { 1030, 130 }); } },
        { "slot", [] (VornTembraEditor& e)
          { e.boardView.onSlotMenu (1, 2, { 300, 80 }); } },
        { "connect", [] (VornTembraEditor& e)
          { e.boardView.onConnect (0, 0, 1, 1, { 200, 80 }); } },
        { "cord", [] (VornTembraEditor& e)
          { e.boardView.onCordMenu (0, { 300, 120 }); } },
        { "step", [] (VornTembraEditor& e)
          { e.boardView.onStepMenu (0, 3, { 746, 40 }); } },
    };
    for (const auto& [name, open] : menus)
    {
        // Each menu gets a rig of its own, because the pass ends by closing the window. The one
        // cord added here is what the cord menu's index 0 refers to.
        EditorRig rig;
        rig.processor->addCord ({ 0, 3, 0, 5, 0.5f, false });
        putOnScreen (rig);
        const auto* editor = rig.editor.get();
        open (*rig.editor);
        ASSERT_TRUE (pumpUntil ([editor]
                                { return menuWindow (editor) != nullptr; }))
            << name << ": the menu opened";

        // Copied by value once the menu is open, so the checks after closing compare against the
        // state just before it.
        const auto cords = rig.processor->held.cords;
        const int steps = rig.processor->undoManager.getUndoDescriptions().size();
        rig.close();
        // Messages still queued at the close get time to run here; a menu handler called late
        // would then show up in the cords or the undo count.
        pumpFor (400);
        EXPECT_EQ (menuWindow (nullptr), nullptr) << name << ": the menu went with the window";
        EXPECT_TRUE (VornTembraProcessor::sameCords (rig.processor->held.cords, cords)) << name;
        EXPECT_EQ (rig.processor->undoManager.getUndoDescriptions().size(), steps) << name;
    }
}

TEST (BoardOnScreen, aCordDraggedFromAJackToASlotWithTheMouseIsOneNewCordAndOneUndoStep)
{
    if (! onScreen())
        GTEST_SKIP() << "run by BoardWindow.menusAndAMouseDragUnderAVirtualScreen";

    EditorRig rig;
    putOnScreen (rig);
    auto& e = *rig.editor;
    const int steps = rig.processor->undoManager.getUndoDescriptions().size();

    // From line 1's TIMBRE out jack onto line 2's BOCINA.
    ASSERT_TRUE (xdotool ("mousemove " + at (e, { 145, 50 }) + " sleep 0.3 mousedown 1 sleep 0.2 mousemove " + at (e, { 180, 70 })
                          + " sleep 0.2 mousemove " + at (e, { 210, 80 }) + " sleep 0.3 mouseup 1"));
    // Null if the wait runs out, which the assertion below reports before the pointer is used.
    auto* menu = [&]
    {
        pumpUntil ([&e]
                   { return menuWindow (&e) != nullptr; });
        return menuWindow (&e);
    }();
    ASSERT_NE (menu, nullptr) << "the connect menu opened";
    EXPECT_EQ (rig.processor->held.cords.count, 0) << "nothing before a choice";

    // Its first item, under the header: AUDIO IN.
    ASSERT_GE (menu->getNumChildComponents(), 2);
    // A click the loaded virtual screen lost leaves the menu open: click the item again then.
    for (int click = 0; click < 3 && rig.processor->held.cords.count == 0 && (menu = menuWindow (&e)) != nullptr; ++click)
    {
        // Child 0 is the header, so child 1 is the first item. The loop condition fetches the menu
        // again before each click, since the window may have closed in the meantime.
        const auto item = menu->getChildComponent (1)->getScreenBounds().getCentre();
        ASSERT_TRUE (xdotool ("mousemove " + juce::String (item.x) + " " + juce::String (item.y) + " sleep 0.3 click 1"));
        pumpUntil ([&rig]
                   { return rig.processor->held.cords.count > 0; });
    }
    ASSERT_GT (rig.processor->held.cords.count, 0);

    const auto& cords = rig.processor->held.cords;
    ASSERT_EQ (cords.count, 1);
    // Lines count from 0 in the cord and from 1 in the message: fromLine 0 and toLine 1 read as 1
    // TIMBRE OUT > 2 AUDIO IN.
    EXPECT_EQ (cords.cords[0].fromLine, 0);
    EXPECT_EQ (cords.cords[0].fromSource, 0);
    EXPECT_EQ (cords.cords[0].toLine, 1);
    EXPECT_EQ (cords.cords[0].toDest, 4);
    EXPECT_FLOAT_EQ (cords.cords[0].amount, 0.6f);
    EXPECT_EQ (rig.processor->undoManager.getUndoDescriptions().size(), steps + 1);
    EXPECT_EQ (e.message, "CORD  |  1 TIMBRE OUT > 2 AUDIO IN  |  DRAG ITS MIDDLE FOR THE AMOUNT  |  UNDO TAKES IT OUT");
}
