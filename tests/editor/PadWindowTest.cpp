#include "EditorRig.h"
#include "ScreenTesting.h"
#include "WindowRig.h"
#include "pad/ui/PanelRig.h"

#include "editor/style/Legible.h"
#include "model/ParamTable.h"

#include <cstdlib>
#include <map>

using vorn::test::EditorRig;
using vorn::test::menuWindow;
using vorn::test::pumpFor;
using vorn::test::pumpUntil;
using vorn::test::xdotool;

namespace
{
    // The tests on screen run in a process of their own, started by the first test below.
    constexpr const char* kOnScreen = "VORN_PAD_ON_SCREEN";

    bool onScreen() { return std::getenv (kOnScreen) != nullptr; }

    // A point of the pad's values (0..1, y upwards) in screen pixels.
    juce::String screenAt (vorn::pad::Panel& panel, float x, float y)
    {
        const auto p = panel.localPointToGlobal (panel.screenOf (x, y).roundToInt());
        return juce::String (p.x) + " " + juce::String (p.y);
    }

    juce::RangedAudioParameter& targetOf (VornTembraProcessor& p, int axis)
    {
        return *p.padEngine->setup.targets[(size_t) p.padEngine->axisTarget (axis)];
    }

    juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false };
    }

    using Gestures = vorn::pad::test::GestureCount;

    // The editor on screen with the pad panel open.
    struct PadOnScreenRig
    {
        PadOnScreenRig()
        {
            vorn::test::putOnScreen (*rig.editor);
            rig.editor->toggleWxyz();
            pumpFor (200);
        }
        EditorRig rig;
        VornTembraEditor& e = *rig.editor;
    };
}

TEST (PadPanelEditor, theWxyzKeyOpensThePanelInTheSkinsColoursAndClosesItAgain)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.toggleWxyz();
    ASSERT_NE (e.padPanel, nullptr);
    const auto& palette = vorn::tembra::getPalette (vorn::tembra::currentSkin());
    const auto& style = e.padPanel->padStyle;
    EXPECT_EQ (style.title, "WXYZ");
    EXPECT_EQ (style.background, palette.background);
    EXPECT_EQ (style.surface, palette.well);
    EXPECT_EQ (style.ink, palette.text);
    EXPECT_EQ (style.muted, vorn::legible::reach (palette.textDim, palette.panel, 5.0f));
    EXPECT_EQ (style.accent, palette.accent);
    EXPECT_EQ (style.rule, palette.groove);
    EXPECT_TRUE (style.fontMaker != nullptr && style.painter != nullptr);
    EXPECT_EQ (e.padPanel->getParentComponent(), &e.content);
    EXPECT_EQ (e.content.getChildren().getLast(), e.padPanel.get()) << "the topmost child of the canvas";
    EXPECT_TRUE (e.wxyzKey.getToggleState());

    // The panel's own close request is posted, and closes it when it runs.
    e.padPanel->onClose();
    EXPECT_NE (e.padPanel, nullptr) << "not inside its own handler";
    ASSERT_TRUE (pumpUntil ([&e]
                            { return e.padPanel == nullptr; }));
    EXPECT_FALSE (e.wxyzKey.getToggleState());

    // The notices of the panel reach the status line.
    e.toggleWxyz();
    e.padPanel->resetPad();
    EXPECT_EQ (e.message, "PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
}

// Escape, the WXYZ key and a skin switch close the panel while the pointer may still hold the pad:
// the closing lets go of it as a release would and names the gesture.
TEST (PadPanelEditor, closingThePanelWhileThePadIsHeldEndsEveryGestureAndNamesTheStep)
{
    using Close = std::function<void (VornTembraEditor&)>;
    const std::pair<const char*, Close> closes[] {
        { "Escape", [] (VornTembraEditor& e)
          { e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "the WXYZ key", [] (VornTembraEditor& e)
          { e.toggleWxyz(); } },
        { "a skin switch", [] (VornTembraEditor& e)
          { e.applySkin (vorn::tembra::currentSkin() == vorn::tembra::Skin::noche ? vorn::tembra::Skin::vorn : vorn::tembra::Skin::noche); } },
    };
    for (const auto& [what, close] : closes)
    {
        EditorRig rig;
        auto& e = *rig.editor;
        auto& engine = *rig.processor->padEngine;
        e.toggleWxyz();
        Gestures gestures (*rig.processor);
        const float before = targetOf (*rig.processor, 0).getValue();

        auto& panel = *e.padPanel;
        e.mouseDown (mouseOn (panel, panel.screenOf (0.5f, 0.5f)));
        panel.mouseDown (mouseOn (panel, panel.screenOf (0.5f, 0.5f)));
        panel.mouseDrag (mouseOn (panel, panel.screenOf (0.9f, 0.9f)));
        engine.timerCallback();
        ASSERT_TRUE (engine.handHeld) << what;
        ASSERT_NE (targetOf (*rig.processor, 0).getValue(), before) << what;

        close (e);
        EXPECT_EQ (gestures.begun, gestures.ended) << what;
        EXPECT_FALSE (engine.handHeld) << what;
        EXPECT_FALSE (engine.touchOpen) << what;
        EXPECT_FLOAT_EQ (targetOf (*rig.processor, 0).getValue(), before) << what << ": HOLD off springs the target back";
        EXPECT_TRUE (rig.processor->undoManager.getCurrentTransactionName().isNotEmpty()
                     || rig.processor->undoManager.getNumActionsInCurrentTransaction() == 0)
            << what << ": no unnamed step is left open";
    }
}

namespace
{
    // Every host parameter's normalised value, the four pad parameters last.
    std::vector<float> hostValues (VornTembraProcessor& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            values.push_back (param->getValue());
        return values;
    }

    void expectValues (VornTembraProcessor& p, std::vector<float> const& expected, juce::String const& what)
    {
        const auto now = hostValues (p);
        ASSERT_EQ (now.size(), expected.size());
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_FLOAT_EQ (now[i], expected[i]) << what << ": parameter " << (int) i << " " << p.getParameters()[(int) i]->getName (40);
    }

    // The pad's tick and the parameter tree's sync, as their timers run them between two events.
    void runTimers (VornTembraProcessor& p)
    {
        p.padEngine->timerCallback();
        p.parameters.syncToTree();
    }

    // A drag on the pad as a click reaches the editor: the panel handles each event first, then
    // the editor, which listens to all its children. The timers run between the moves, but not
    // between the last move and the release.
    void dragOnThePad (VornTembraEditor& e, VornTembraProcessor& p)
    {
        auto& panel = *e.padPanel;
        const auto press = mouseOn (panel, panel.screenOf (0.5f, 0.5f));
        panel.mouseDown (press);
        e.mouseDown (press);
        for (const auto at : { juce::Point<float> (0.6f, 0.7f), juce::Point<float> (0.8f, 0.85f) })
        {
            panel.mouseDrag (mouseOn (panel, panel.screenOf (at.x, at.y)));
            runTimers (p);
        }
        panel.mouseDrag (mouseOn (panel, panel.screenOf (0.9f, 0.95f)));
        const auto release = mouseOn (panel, panel.screenOf (0.9f, 0.95f));
        panel.mouseUp (release);
        e.mouseUp (release);
        runTimers (p);
    }

    juce::String lastUndoLabel (VornTembraProcessor& p)
    {
        const auto names = p.undoManager.getUndoDescriptions();
        return names.isEmpty() ? juce::String() : vorn::tembra::ui::HistoryPanel::labelOf (names[0]);
    }
}

// HOLD off, the release springs the pad and its targets back: the drag changed nothing, so the
// history keeps no step of it and UNDO takes back the step before. HOLD on, the drag is one step
// named after the targets it moved, and UNDO gives back every parameter as it was at the press,
// the pad's own included, without the restored dot playing its targets again; REDO brings the
// drag back.
TEST (PadPanelEditor, aDragOnThePadIsNoUndoStepWithHoldOffAndOneThatUndoTakesBackWholeWithHoldOn)
{
    for (const bool hold : { false, true })
    {
        const juce::String what = hold ? "HOLD on" : "HOLD off";
        EditorRig rig;
        auto& p = *rig.processor;
        auto& e = *rig.editor;
        auto& engine = *p.padEngine;
        e.toggleWxyz();
        if (hold)
        {
            p.undoManager.beginNewTransaction (vorn::tembra::ui::HistoryPanel::name ("HOLD ON"));
            engine.setHold (true);
        }

        // The step before the drag: X's target, line 1's cutoff, set away from where the dot
        // would put it.
        const auto& cutoff = targetOf (p, 0);
        ASSERT_EQ (&cutoff, p.params[17]);
        const auto beforeStep = hostValues (p);
        VornTembraProcessor::Controls values {};
        for (int i = 0; i < VornTembraProcessor::numParams; ++i)
            values[(size_t) i] = rig.plain (i);
        values[17] = cutoff.convertFrom0to1 (0.3f);
        ASSERT_TRUE (p.setValues (values, vorn::tembra::ui::HistoryPanel::name ("CUTOFF SET")));

        const auto beforeDrag = hostValues (p);
        const int steps = p.undoManager.getUndoDescriptions().size();
        const auto message = e.message;

        dragOnThePad (e, p);
        ASSERT_FALSE (engine.handHeld) << what;
        EXPECT_EQ (e.message, message) << what << ": a drag says nothing";
        if (! hold)
        {
            expectValues (p, beforeDrag, what + ", after the release");
            EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps) << what << ": no step, not even an empty CHANGE";

            e.moveHistory (false);
            for (int tick = 0; tick < 3; ++tick)
                runTimers (p);
            expectValues (p, beforeStep, what + ", undone");
            EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps - 1) << what << ": the undo took back the cutoff's step";
            continue;
        }

        const auto afterDrag = hostValues (p);
        EXPECT_NEAR (cutoff.getValue(), 0.9f, 0.01f) << what << ": the cutoff stays where the dot left it";
        EXPECT_NEAR (afterDrag[VornTembraProcessor::numParams], 0.9f, 0.01f) << what << ": and so does the dot";
        ASSERT_EQ (p.undoManager.getUndoDescriptions().size(), steps + 1) << what << ": one step";
        EXPECT_TRUE (lastUndoLabel (p).startsWith (vorn::tembra::getParamSpec (17).name.toUpperCase())) << what << ": " << lastUndoLabel (p);

        e.moveHistory (false);
        for (int tick = 0; tick < 3; ++tick)
            runTimers (p);
        expectValues (p, beforeDrag, what + ", undone");
        EXPECT_EQ (lastUndoLabel (p), "CUTOFF SET") << what;

        e.moveHistory (true);
        for (int tick = 0; tick < 3; ++tick)
            runTimers (p);
        expectValues (p, afterDrag, what + ", redone");
    }
}

TEST (PadWindow, thePadUnderAVirtualScreen)
{
    if (onScreen())
        GTEST_SKIP() << "the tests on screen run in their own process";
    vorn::test::runOnScreen (kOnScreen, "PadOnScreen.*", 3);
}

TEST (PadOnScreen, aDragOnThePadMovesTheXAndYTargetsInTheProcessor)
{
    if (! onScreen())
        GTEST_SKIP() << "run by PadWindow.thePadUnderAVirtualScreen";

    PadOnScreenRig screen;
    auto& p = *screen.rig.processor;
    auto& panel = *screen.e.padPanel;

    // THE MOUTHPIECE: X plays line 1's cutoff, Y its resonance.
    auto& cutoff = *p.params[17];
    auto& resonance = *p.params[18];
    ASSERT_EQ (&targetOf (p, 0), &cutoff);
    ASSERT_EQ (&targetOf (p, 1), &resonance);
    const float cutoffBefore = cutoff.getValue(), resonanceBefore = resonance.getValue();
    const auto before = hostValues (p);
    const int steps = p.undoManager.getUndoDescriptions().size();

    ASSERT_TRUE (xdotool ("mousemove " + screenAt (panel, 0.5f, 0.5f) + " sleep 0.3 mousedown 1 sleep 0.2 mousemove " + screenAt (panel, 0.7f, 0.6f)
                          + " sleep 0.2 mousemove " + screenAt (panel, 0.9f, 0.8f) + " sleep 0.2"));
    EXPECT_TRUE (pumpUntil ([&]
                            { return std::abs (cutoff.getValue() - 0.9f) < 0.01f && std::abs (resonance.getValue() - 0.8f) < 0.01f; }))
        << "cutoff " << cutoff.getValue() << ", resonance " << resonance.getValue();
    EXPECT_TRUE (p.padEngine->handHeld);

    // HOLD is off: letting go springs both back.
    ASSERT_TRUE (xdotool ("mouseup 1"));
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! p.padEngine->handHeld; }));
    EXPECT_FLOAT_EQ (cutoff.getValue(), cutoffBefore);
    EXPECT_FLOAT_EQ (resonance.getValue(), resonanceBefore);
    expectValues (p, before, "after the release");
    EXPECT_EQ (p.undoManager.getUndoDescriptions().size(), steps) << "a drag that sprang back leaves no undo step";
}

TEST (PadOnScreen, aRightClickOnThePadOffersMidiLearnForItsFourAxes)
{
    if (! onScreen())
        GTEST_SKIP() << "run by PadWindow.thePadUnderAVirtualScreen";

    PadOnScreenRig screen;
    auto& rig = screen.rig;
    auto& e = screen.e;
    ASSERT_TRUE (xdotool ("mousemove " + screenAt (*e.padPanel, 0.3f, 0.3f) + " sleep 0.3 click 3"));
    ASSERT_TRUE (pumpUntil ([&e]
                            { return menuWindow (&e) != nullptr; },
                            10000));

    // The first item under the header learns pad X, MIDI target 440.
    EXPECT_TRUE (vorn::test::chooseFirstMenuItem (&e, [&rig]
                                                  { return rig.processor->midiMap->learnTarget.load() >= 0; }));
    EXPECT_EQ (rig.processor->midiMap->learnTarget.load(), 440);
    EXPECT_TRUE (e.message.startsWith ("MIDI LEARN")) << e.message;
}

TEST (PadOnScreen, theSaveDialogSavesTheTypedNameAsATemplateOfYours)
{
    if (! onScreen())
        GTEST_SKIP() << "run by PadWindow.thePadUnderAVirtualScreen";

    PadOnScreenRig screen;
    auto& rig = screen.rig;
    auto& e = screen.e;
    e.padPanel->askTemplateName();
    ASSERT_TRUE (pumpUntil ([]
                            { return vorn::test::openAlert() != nullptr; }));
    auto* alert = vorn::test::openAlert();
    EXPECT_EQ (alert->getName(), "SAVE THE PAD");
    auto* field = alert->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "MY PAD");
    field->setText ("  evening  ");

    // Its SAVE button, clicked. On a loaded machine the dialog's window may not take a click yet
    // when it is first given (the dialog blocks the editor, so a click that misses does nothing):
    // it is given again while the dialog stays open.
    juce::Button* save = nullptr;
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "SAVE")
            save = button;
    ASSERT_NE (save, nullptr);
    const auto saved = [&e]
    { return e.message == "PAD  |  SAVED AS EVENING"; };
    for (int attempt = 0; attempt < 5 && ! saved() && vorn::test::openAlert() == alert; ++attempt)
    {
        pumpUntil ([save]
                   { return save->isShowing(); });
        const auto at = save->getScreenBounds().getCentre();
        ASSERT_TRUE (xdotool ("mousemove " + juce::String (at.x) + " " + juce::String (at.y) + " sleep 0.3 click 1"));
        pumpUntil (saved, 3000);
    }
    ASSERT_TRUE (saved()) << e.message;

    const auto yours = rig.processor->padEngine->userTemplates();
    ASSERT_EQ (yours.size(), 1u);
    EXPECT_EQ (yours[0].name, "EVENING");
    EXPECT_EQ (rig.processor->padEngine->templateName(), "EVENING");
    EXPECT_EQ (vorn::tembra::ui::HistoryPanel::labelOf (rig.processor->undoManager.getUndoDescriptions()[0]), "WXYZ  SAVED AS  EVENING");

    // A dialog still open when the panel closes goes with it and saves nothing.
    e.padPanel->askTemplateName();
    ASSERT_TRUE (pumpUntil ([]
                            { return vorn::test::openAlert() != nullptr; }));
    e.toggleWxyz();
    EXPECT_TRUE (pumpUntil ([]
                            { return vorn::test::openAlert() == nullptr; }));
    EXPECT_EQ (rig.processor->padEngine->userTemplates().size(), 1u);
}
