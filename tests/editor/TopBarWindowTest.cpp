/*
 * Checks that the top bar's menus open beside their keys, which needs real windows on a screen.
 * The first test starts a second process with an environment variable set, and the TopBarOnScreen
 * tests do their work only there; in an ordinary run they skip. On screen, each test puts the
 * editor up, triggers a key, and pumps messages until the menu window appears or enough time has
 * passed.
 */
#include "EditorRig.h"
#include "ScreenTesting.h"

#include <cstdlib>

using vorn::test::EditorRig;
using vorn::test::menuWindow;
using vorn::test::pumpFor;
using vorn::test::pumpUntil;

namespace
{
    // The tests on screen run in a process of their own, started by the first test below.
    constexpr const char* kOnScreen = "VORN_TOP_BAR_ON_SCREEN";

    // Only the variable's presence counts, so even an empty value means the process is the one on
    // screen.
    bool onScreen() { return std::getenv (kOnScreen) != nullptr; }

    void putOnScreen (EditorRig& rig) { vorn::test::putOnScreen (*rig.editor); }

    juce::MouseEvent rightClickOn (juce::Component& c)
    {
        const juce::Point<float> centre = c.getLocalBounds().getCentre().toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys::rightButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                 juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false };
    }

    // The open menu hangs from the key: its top at the key's bottom edge (or its bottom at the
    // key's top), its left edge near the key's.
    void expectMenuAt (juce::Component& editor, juce::Component& key)
    {
        // The menu's window is waited for by pumping messages. A failed assertion here leaves only
        // this helper, and the calling test goes on to its next key.
        ASSERT_TRUE (pumpUntil ([&editor]
                                { return menuWindow (&editor) != nullptr; }))
            << key.getName() << ": no menu opened";
        const auto menu = menuWindow (&editor)->getScreenBounds();
        const auto at = key.getScreenBounds();
        // Both placements are accepted, each within 4 pixels: with the key's bottom edge at 60, a
        // menu top from 56 to 64 passes.
        EXPECT_TRUE (std::abs (menu.getY() - at.getBottom()) <= 4 || std::abs (menu.getBottom() - at.getY()) <= 4)
            << key.getName() << ": menu " << menu.toString() << ", key " << at.toString();
        EXPECT_LE (std::abs (menu.getX() - at.getX()), 12) << key.getName() << ": menu " << menu.toString() << ", key " << at.toString();
        // The menu is dismissed and its window waited out, or the next key could be measured
        // against this one's menu.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (pumpUntil ([&editor]
                                { return menuWindow (&editor) == nullptr; }));
    }
}

TEST (TopBarWindow, theTopBarsMenusUnderAVirtualScreen)
{
    // Without this skip the second process could start another of its own.
    if (onScreen())
        GTEST_SKIP() << "the tests on screen run in their own process";
    // The filter picks the two TopBarOnScreen tests below, which is the number passed with it.
    vorn::test::runOnScreen (kOnScreen, "TopBarOnScreen.*", 2);
}

TEST (TopBarOnScreen, eachMenuOpensAtItsKey)
{
    if (! onScreen())
        GTEST_SKIP() << "run by TopBarWindow.theTopBarsMenusUnderAVirtualScreen";

    EditorRig rig;
    putOnScreen (rig);
    auto& e = *rig.editor;
    for (juce::Button* key : { (juce::Button*) &e.presetKey, (juce::Button*) &e.kitKey, (juce::Button*) &e.seqKey, (juce::Button*) &e.outsKey,
                               (juce::Button*) &e.midiKey, (juce::Button*) &e.skinKey })
    {
        // Calling an empty handler would throw, so a key without one is reported by name first.
        ASSERT_TRUE (key->onClick != nullptr) << key->getName();
        key->onClick();
        expectMenuAt (e, *key);
    }
}

TEST (TopBarOnScreen, aPopupClickOffersMidiLearnWhereTheKeyHasATarget)
{
    if (! onScreen())
        GTEST_SKIP() << "run by TopBarWindow.theTopBarsMenusUnderAVirtualScreen";

    EditorRig rig (true);
    putOnScreen (rig);
    auto& e = *rig.editor;
    for (juce::Component* key : { (juce::Component*) &e.previousKey, (juce::Component*) &e.nextKey, (juce::Component*) &e.randomKey, (juce::Component*) &e.tempoKnob })
    {
        const auto gestures = e.gestureCount;
        // The press goes to the editor, which listens to its children and decides between the
        // learn menu and a plain press. With a target the gesture count must not move.
        e.mouseDown (rightClickOn (*key));
        EXPECT_EQ (e.gestureCount, gestures) << key->getName();
        expectMenuAt (e, *key);
    }
    for (juce::Component* key : { (juce::Component*) &e.undoKey, (juce::Component*) &e.redoKey, (juce::Component*) &e.historyKey, (juce::Component*) &e.resetKey })
    {
        e.mouseDown (rightClickOn (*key));
        e.mouseUp (rightClickOn (*key));
        // There is no event to wait for when nothing should open, so messages are pumped for a
        // fixed time before the absence is checked.
        pumpFor (200);
        EXPECT_EQ (menuWindow (&e), nullptr) << key->getName() << ": no target, no menu";
    }
}
