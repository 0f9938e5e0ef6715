#include "EditorRig.h"

#include <cstdlib>

// JUCE's own step of its Linux message loop; the build forbids the modal loops whose public
// form would pump messages for a test.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using vorn::test::EditorRig;

namespace
{
    // Delivers messages until done says so or the time is up.
    template <typename Done>
    bool pumpUntil (Done done, int ms = 4000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        return done();
    }

    void pumpFor (int ms)
    {
        pumpUntil ([]
                   { return false; },
                   ms);
    }

    // The editor as a window of its own at the screen's top-left corner, at the canvas's size.
    void putOnScreen (EditorRig& rig)
    {
        auto& e = *rig.editor;
        e.setSize (1240, 900);
        e.setTopLeftPosition (0, 0);
        e.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        e.setVisible (true);
        e.toFront (true);
        pumpFor (300);
    }

    // The popup menu's window: a window on the desktop that is not the editor's.
    juce::Component* menuWindow (juce::Component const* editor)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != editor && c->isShowing() && c->getNumChildComponents() > 0)
                return c;
        return nullptr;
    }

    bool xdotool (juce::String const& arguments)
    {
        juce::ChildProcess tool;
        if (! tool.start ("xdotool " + arguments))
            return false;
        pumpUntil ([&tool]
                   { return ! tool.isRunning(); },
                   10000);
        return tool.getExitCode() == 0;
    }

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

    // The tests on screen move the pointer and open windows: they get a virtual screen of their
    // own, so no other test's window is in their way. JUCE takes a window manager's atoms for
    // granted and reads them once when it opens the display; a bare server has none until a
    // client asks for them, and -noreset keeps them there for the next client.
    const juce::String script = "for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE "
                                "_NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE; do "
                                "xprop -root -f VORN_TEST_ATOM 32a -set VORN_TEST_ATOM $atom || exit 3; done; "
                                "exec \"$0\" --gtest_filter=BoardOnScreen.*";
    ::setenv (kOnScreen, "1", 1);
    juce::ChildProcess tests;
    const bool started = tests.start (juce::StringArray { "xvfb-run", "-a", "-s", "-screen 0 1600x1200x24 -noreset", "sh", "-c", script,
                                                          juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName() });
    ::unsetenv (kOnScreen);
    ASSERT_TRUE (started);
    const auto output = tests.readAllProcessOutput();
    EXPECT_EQ (tests.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 2 tests.")) << output;
}

TEST (BoardOnScreen, closingTheWindowWithABoardMenuOpenRunsNoHandler)
{
    if (! onScreen())
        GTEST_SKIP() << "run by BoardWindow.menusAndAMouseDragUnderAVirtualScreen";

    using Open = std::function<void (VornTembraEditor&)>;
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
        EditorRig rig;
        rig.processor->addCord ({ 0, 3, 0, 5, 0.5f, false });
        putOnScreen (rig);
        const auto* editor = rig.editor.get();
        open (*rig.editor);
        ASSERT_TRUE (pumpUntil ([editor]
                                { return menuWindow (editor) != nullptr; }))
            << name << ": the menu opened";

        const auto cords = rig.processor->held.cords;
        const int steps = rig.processor->undoManager.getUndoDescriptions().size();
        rig.close();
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
    const auto item = menu->getChildComponent (1)->getScreenBounds().getCentre();
    ASSERT_TRUE (xdotool ("mousemove " + juce::String (item.x) + " " + juce::String (item.y) + " sleep 0.3 click 1"));
    ASSERT_TRUE (pumpUntil ([&rig]
                            { return rig.processor->held.cords.count > 0; }));

    const auto& cords = rig.processor->held.cords;
    ASSERT_EQ (cords.count, 1);
    EXPECT_EQ (cords.cords[0].fromLine, 0);
    EXPECT_EQ (cords.cords[0].fromSource, 0);
    EXPECT_EQ (cords.cords[0].toLine, 1);
    EXPECT_EQ (cords.cords[0].toDest, 4);
    EXPECT_FLOAT_EQ (cords.cords[0].amount, 0.6f);
    EXPECT_EQ (rig.processor->undoManager.getUndoDescriptions().size(), steps + 1);
    EXPECT_EQ (e.message, "CORD  |  1 TIMBRE OUT > 2 AUDIO IN  |  DRAG ITS MIDDLE FOR THE AMOUNT  |  UNDO TAKES IT OUT");
}
