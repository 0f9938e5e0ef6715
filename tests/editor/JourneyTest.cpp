#include "Journey.h"

#include "presets/FactoryPresets.h"
#include "views/BoardGeometry.h"
#include "views/SequenceGeometry.h"

// A musician's journeys through the built standalone application on a virtual screen of their
// own: each one starts the application with a fresh home folder, works it with the mouse and the
// keys, and checks what the application kept when its window was closed (the state it saved,
// the files it wrote) and what the screen showed on the way.

using vorn::test::Journey;

namespace
{
    // Factory preset list position of a name; -1 when there is none.
    int factoryIndex (juce::String const& name)
    {
        const auto& presets = vorn::tembra::getFactoryPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            if (presets[i].name == name)
                return (int) i;
        return -1;
    }

    // Opens a menu with a click and chooses the item at position index (0 the first) with the
    // keys, as a user walks a long menu; waits for the menu to show first.
    void chooseFromMenu (Journey& j, juce::Point<float> key, int index)
    {
        const auto before = j.picture();
        const int windows = j.visibleWindows();
        j.click (key);
        // The menu's own window shows over the editor: the screen changes below the key.
        EXPECT_TRUE (j.awaitMenu (windows, before, key + juce::Point<float> (0, 50))) << "the menu opens";
        juce::StringArray keys;
        for (int i = 0; i <= index; ++i)
            keys.add ("Down");
        keys.add ("Return");
        j.key (keys);
    }

    // The PLAY key's lamp, and the lamp of trig key j.
    const juce::Point<float> playLamp { 46.0f, 709.0f };
    juce::Point<float> trigLamp (int j) { return { Journey::trigKey (j).x, 828.0f }; }

    // Chooses a factory preset by name from the preset menu.
    void chooseFactoryPreset (Journey& j, juce::String const& name)
    {
        const int index = factoryIndex (name);
        ASSERT_GE (index, 0) << name;
        chooseFromMenu (j, Journey::presetKey(), index);
    }

    // Starts the clock with Space and waits for PLAY to light.
    void play (Journey& j)
    {
        const auto still = j.at (j.picture(), playLamp);
        j.key ({ "space" });
        EXPECT_TRUE (j.awaitChange (playLamp, still)) << "PLAY lights";
    }

    // How many parameter locks each of the first steps of a line holds.
    std::vector<int> lockCounts (vorn::tembra::Pattern const& pattern, int line, int steps)
    {
        std::vector<int> counts;
        for (int s = 0; s < steps; ++s)
            counts.push_back (pattern.lines[(size_t) line].steps[(size_t) s].lockCount);
        return counts;
    }

    // Whether each of the first steps of a line has a trig.
    std::vector<bool> trigs (vorn::tembra::Pattern const& pattern, int line, int steps)
    {
        std::vector<bool> on;
        for (int s = 0; s < steps; ++s)
            on.push_back (pattern.lines[(size_t) line].steps[(size_t) s].trig);
        return on;
    }

#define START_JOURNEY(j, jack)                 \
    Journey j (jack);                          \
    if (j.skipped.isNotEmpty())                \
        GTEST_SKIP() << j.skipped.toRawUTF8(); \
    if (jack)                                  \
    {                                          \
        j.chooseJack();                        \
    }                                          \
    const bool j##Opened = j.open();           \
    if (! j##Opened && j.skipped.isNotEmpty()) \
        GTEST_SKIP() << j.skipped.toRawUTF8(); \
    ASSERT_TRUE (j##Opened) << j.log();
}

// Choose a factory preset from the preset menu, start the clock with Space: the output recorded
// from JACK has sound; Space stops it.
TEST (Journey, aFactoryPresetFromTheMenuPlaysThroughJack)
{
    START_JOURNEY (j, true);
    const auto still = j.at (j.picture(), playLamp);
    chooseFactoryPreset (j, "TEMBRADO");
    play (j);

    const auto output = j.recordOutput (2);
    ASSERT_GT (output.getNumSamples(), 48000) << j.log();
    EXPECT_GT (Journey::peak (output), 1e-3f) << "the preset's pattern sounds";
    EXPECT_LE (Journey::peak (output), 1.0f);

    const auto playing = j.at (j.picture(), playLamp);
    j.key ({ "space" });
    EXPECT_TRUE (j.awaitChange (playLamp, playing)) << "PLAY goes out";
    EXPECT_EQ (j.at (j.picture(), playLamp), still);

    ASSERT_TRUE (j.quit()) << j.log();
    const auto saved = j.savedProcessor();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->held.presetName, "TEMBRADO");
    EXPECT_EQ (saved->held.factory, factoryIndex ("TEMBRADO"));
}

// Open a menu and close the window while it is open: the application ends by itself, keeping
// its state.
TEST (Journey, closingTheWindowWhileAMenuIsOpenEndsCleanly)
{
    START_JOURNEY (j, false);
    const auto before = j.picture();
    const int windows = j.visibleWindows();
    j.click (Journey::presetKey());
    ASSERT_TRUE (j.awaitMenu (windows, before, Journey::presetKey() + juce::Point<float> (0, 60))) << "the preset menu opened";
    ASSERT_TRUE (j.closeByWindowManager()) << j.log();
    const auto saved = j.savedProcessor();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->held.presetName, "INIT");
}

// Click steps on the desk, hold each and turn an encoder (a lock on each), undo twice and redo
// once with the keys: the first lock is back, the second gone.
TEST (Journey, deskStepsLocksAndUndoRedoByKeys)
{
    START_JOURNEY (j, false);
    for (int step : { 0, 4 })
    {
        const auto before = j.at (j.picture(), trigLamp (step));
        j.click (Journey::trigKey (step));
        EXPECT_TRUE (j.awaitChange (trigLamp (step), before)) << "trig " << step << " lights";
    }
    const auto tune = Journey::encoder (1);
    for (int step : { 0, 4 })
    {
        const auto before = j.picture();
        j.click (Journey::trigKey (step), 1, "alt"); // held
        EXPECT_TRUE (j.awaitChange (Journey::trigKey (step) + juce::Point<float> (-30, 0), j.at (before, Journey::trigKey (step) + juce::Point<float> (-30, 0)))) << "the step shows it is held";
        const auto knob = j.picture();
        j.drag (tune, tune - juce::Point<float> (0, 50));
        // The knob's arc moves: somewhere on the encoder the screen changes.
        EXPECT_TRUE (j.awaitChangeNear (tune, knob)) << "encoder B turns on step " << step;
        j.click (Journey::trigKey (step), 1, "alt"); // let go
    }
    j.key ({ "ctrl+z", "ctrl+z", "ctrl+shift+z" });

    ASSERT_TRUE (j.quit()) << j.log();
    const auto saved = j.savedProcessor();
    ASSERT_NE (saved, nullptr);
    const auto& pattern = saved->held.pattern;
    EXPECT_EQ (trigs (pattern, 0, 8), (std::vector<bool> { true, false, false, false, true, false, false, false }));
    EXPECT_EQ (lockCounts (pattern, 0, 8), (std::vector<int> { 1, 0, 0, 0, 0, 0, 0, 0 })) << "the first lock redone, the second undone";
    EXPECT_TRUE (saved->patternBank[0] == pattern) << "the bank holds the pattern";
}

// Patch a cord on the BOARD by dragging from a jack to a slot and choosing an input; then pull it
// out from its menu.
TEST (Journey, aCordPatchedOnTheBoardAndPulledOut)
{
    namespace board = vorn::tembra::ui::board;
    START_JOURNEY (j, false);
    const auto jack = Journey::inView (board::jackPoint (3, 0));                      // line 1's LLAMADA
    const auto slot = Journey::inView (board::slotRect (0, 1).getCentre().toFloat()); // line 1's BOCINA
    const auto before = j.picture();
    int windows = j.visibleWindows();
    j.drag (jack, slot, 12);
    // The connect menu opens at the slot.
    ASSERT_TRUE (j.awaitMenu (windows, before, slot + juce::Point<float> (40, 40))) << "the connect menu opens";
    j.key ({ "Down", "Return" });
    ASSERT_TRUE (j.quit()) << j.log();
    auto saved = j.savedProcessor();
    ASSERT_NE (saved, nullptr);
    ASSERT_EQ (saved->held.cords.count, 1);
    const auto cord = saved->held.cords.cords[0];
    EXPECT_EQ (cord.fromLine, 0);
    EXPECT_EQ (cord.fromSource, 3);
    EXPECT_EQ (cord.toLine, 0);
    EXPECT_EQ (vorn::tembra::destModule (cord.toDest), 1) << "into BOCINA";

    // Back in the window, the cord hangs between the jack and the slot's inlet: a right-click on
    // its middle opens its menu, whose last item pulls it out.
    ASSERT_TRUE (j.open()) << j.log();
    const auto curve = board::cordCurve (board::jackPoint (cord.fromSource, cord.fromLine), board::inletPoint (cord.toDest, cord.toLine), cord.amount, 0.0f);
    const auto middle = Journey::inView (curve.getPointAlongPath (curve.getLength() / 2));
    const auto withCord = j.picture();
    windows = j.visibleWindows();
    j.click (middle, 3);
    ASSERT_TRUE (j.awaitMenu (windows, withCord, middle + juce::Point<float> (40, 40))) << "the cord menu opens";
    j.key ({ "Up", "Return" });
    // The cord is gone from the board.
    EXPECT_TRUE (j.awaitChange (middle, j.at (withCord, middle))) << "the cord no longer crosses its middle";
    ASSERT_TRUE (j.quit()) << j.log();
    saved = j.savedProcessor();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->held.cords.count, 0);
}

// Paint trigs across a line in the SEQUENCE view, copy the pattern into another slot and play it.
TEST (Journey, trigsPaintedInTheSequenceCopiedToAnotherPatternPlay)
{
    namespace seq = vorn::tembra::ui::sequence;
    START_JOURNEY (j, true);
    const auto bankTab = Journey::inView (seq::bankTab (0).getCentre().toFloat());
    const auto board = j.picture();
    j.click (Journey::sequenceTab());
    ASSERT_TRUE (j.awaitChange (bankTab, j.at (board, bankTab))) << "the SEQUENCE view shows";

    const float row = (float) seq::rowTop (0) + 20.0f;
    const auto first = Journey::inView ({ (float) seq::stepLeft (0) + 7.0f, row });
    const auto last = Journey::inView ({ (float) seq::stepLeft (7) + 7.0f, row });
    const auto empty = j.picture();
    j.drag (first, last, 14);
    EXPECT_TRUE (j.awaitChange (last, j.at (empty, last))) << "the last painted step shows its trig";

    // COPY IT from the first pattern's menu, choose the second pattern, PASTE into it.
    const auto cellA1 = Journey::inView (seq::patternCell (0).getCentre().toFloat());
    const auto cellA2 = Journey::inView (seq::patternCell (1).getCentre().toFloat());
    const auto menuOpens = [&] (juce::Point<float> at)
    {
        const auto before = j.picture();
        const int windows = j.visibleWindows();
        j.click (at, 3);
        EXPECT_TRUE (j.awaitMenu (windows, before, at + juce::Point<float> (40, 40))) << "the pattern menu opens";
    };
    menuOpens (cellA1);
    j.key ({ "Down", "Return" });
    const auto beforeSwitch = j.picture();
    j.click (cellA2);
    EXPECT_TRUE (j.awaitChange (last, j.at (beforeSwitch, last))) << "the second pattern shows, empty";
    menuOpens (cellA2);
    j.key ({ "Down", "Down", "Return" });
    EXPECT_TRUE (j.awaitPicture ([&] (juce::Image const& now)
                                 { return j.at (now, last) == j.at (beforeSwitch, last); })
                     .isValid())
        << "the pasted trigs show";

    play (j);
    const auto output = j.recordOutput (2);
    ASSERT_GT (output.getNumSamples(), 48000) << j.log();
    EXPECT_GT (Journey::peak (output), 1e-3f) << "the copied pattern sounds";

    ASSERT_TRUE (j.quit()) << j.log();
    const auto saved = j.savedProcessor();
    ASSERT_NE (saved, nullptr);
    const std::vector<bool> painted { true, true, true, true, true, true, true, true, false, false, false, false, false, false, false, false };
    EXPECT_EQ (saved->held.currentPattern, 1);
    EXPECT_EQ (trigs (saved->held.pattern, 0, 16), painted);
    EXPECT_EQ (trigs (saved->patternBank[0], 0, 16), painted);
    EXPECT_TRUE (saved->patternBank[0] == saved->patternBank[1]) << "the copy";
}

// RECORD for three seconds while a preset plays: a WAV file with sound lands in the Recordings
// folder.
TEST (Journey, recordingThreeSecondsWritesAWavWithSound)
{
    START_JOURNEY (j, true);
    chooseFactoryPreset (j, "TEMBRADO");
    play (j);
    const auto folder = j.musicFolder ("Recordings");
    const auto idle = j.at (j.picture(), Journey::recordKey());
    j.click (Journey::recordKey());
    EXPECT_TRUE (j.awaitChange (Journey::recordKey(), idle)) << "RECORD shows the recording";
    ASSERT_TRUE (vorn::test::awaitCondition ([&]
                                             { return folder.getNumberOfChildFiles (juce::File::findFiles, "*.wav") == 1; },
                                             Journey::timeoutMs));
    // The take's length is the journey's own: three seconds of the clock, then RECORD again.
    juce::Thread::sleep (3000);
    j.click (Journey::recordKey());
    j.xdotool (j.moveTo ({ 600, 56 })); // off the key, which lights under the pointer
    EXPECT_TRUE (j.awaitPicture ([&] (juce::Image const& now)
                                 { return j.at (now, Journey::recordKey()) == idle; })
                     .isValid())
        << "RECORD goes back";

    const auto take = folder.findChildFiles (juce::File::findFiles, false, "*.wav")[0];
    EXPECT_TRUE (take.getFileName().startsWith ("TEMBRA")) << take.getFileName();
    juce::AudioBuffer<float> sound;
    vorn::test::awaitCondition ([&]
                                { sound = Journey::readWav (take);
                                  return sound.getNumSamples() >= 2 * 44100; },
                                Journey::timeoutMs);
    EXPECT_EQ (sound.getNumChannels(), 2);
    EXPECT_GE (sound.getNumSamples(), 2 * 44100) << "about three seconds";
    EXPECT_GT (Journey::peak (sound), 1e-3f) << "the take has sound";
    ASSERT_TRUE (j.quit()) << j.log();
}

// Save the board as a user preset through the dialog, load INIT, load the saved preset back: the
// sound, the pattern bank and the cords are those saved (but for the parameters a preset load
// keeps).
TEST (Journey, aUserPresetSavedThroughTheDialogLoadsBack)
{
    START_JOURNEY (j, false);
    chooseFactoryPreset (j, "TEMBRADO");
    j.click (Journey::saveKey());
    const auto dialog = j.awaitWindow ("Save this board");
    ASSERT_FALSE (dialog.isEmpty()) << "the save dialog opens";
    // The file name box, above the dialog's keys.
    j.clickScreen ({ dialog.getCentreX(), dialog.getBottom() - 63 });
    j.key ({ "ctrl+a" });
    j.type ("MY BOARD");
    j.key ({ "Return" });
    const auto file = j.musicFolder ("Presets").getChildFile ("MY BOARD.tembra");
    ASSERT_TRUE (vorn::test::awaitCondition ([&]
                                             { return file.existsAsFile(); },
                                             Journey::timeoutMs));
    ASSERT_TRUE (j.quit()) << j.log();
    const auto saved = j.savedProcessor();
    ASSERT_NE (saved, nullptr);
    ASSERT_GT (saved->held.cords.count, 0) << "the preset has cords";

    ASSERT_TRUE (j.open()) << j.log();
    chooseFromMenu (j, Journey::presetKey(), 0); // INIT
    ASSERT_TRUE (j.quit()) << j.log();
    const auto init = j.savedProcessor();
    ASSERT_NE (init, nullptr);
    EXPECT_EQ (init->held.presetName, "INIT");
    EXPECT_EQ (init->held.cords.count, 0);
    EXPECT_FALSE (init->patternBank == saved->patternBank) << "INIT's pattern bank";

    // MY PRESETS, the preset menu's last item, holds the file.
    ASSERT_TRUE (j.open()) << j.log();
    const auto before = j.picture();
    const int windows = j.visibleWindows();
    j.click (Journey::presetKey());
    EXPECT_TRUE (j.awaitMenu (windows, before, Journey::presetKey() + juce::Point<float> (0, 60))) << "the preset menu opened";
    // The submenu opens in a window of its own, to the right.
    const int withMenu = j.visibleWindows();
    j.key ({ "Up", "Right" });
    EXPECT_TRUE (vorn::test::awaitCondition ([&]
                                             { return j.visibleWindows() > withMenu; },
                                             Journey::timeoutMs))
        << "MY PRESETS opens";
    j.key ({ "Return" });
    ASSERT_TRUE (j.quit()) << j.log();
    const auto loaded = j.savedProcessor();
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->held.presetName, "MY BOARD");
    EXPECT_TRUE (loaded->held.cords == saved->held.cords) << "the cords";
    EXPECT_TRUE (loaded->held.pattern == saved->held.pattern) << "the pattern";
    EXPECT_TRUE (loaded->patternBank == saved->patternBank) << "the pattern bank";
    const auto values = loaded->currentValues(), wanted = saved->currentValues();
    for (int i = 0; i < VornTembraProcessor::numParams; ++i)
    {
        if (i != 402 && (i < 414 || i > 425))
        {
            EXPECT_EQ (values[(size_t) i], wanted[(size_t) i]) << "parameter " << i;
        }
    }
}

// Switch the skin and the size from the skin key's menu, then resize the window by its edge: the
// editor keeps the skin and the last size in its settings.
TEST (Journey, skinsAndSizesFromTheSkinKeyAndTheWindowsEdge)
{
    START_JOURNEY (j, false);
    const juce::Point<float> background { 600.0f, 5.0f };
    const auto noche = j.at (j.picture(), background);
    chooseFromMenu (j, Journey::skinKey(), 1); // VORN
    EXPECT_TRUE (j.awaitChange (background, noche)) << "the skin changes";
    EXPECT_EQ (j.at (j.picture(), background).getARGB(), 0xff1a1917u);

    int fits = j.fits;
    chooseFromMenu (j, Journey::skinKey(), 4); // 70 %
    ASSERT_TRUE (j.awaitFit (fits)) << j.log();
    // The window follows the size in one or more steps: the last fit is the one that stays.
    ASSERT_TRUE (vorn::test::awaitCondition ([&]
                                             { j.awaitFit (j.fits - 1);
                                               return j.editor.getWidth() == 868; },
                                             Journey::timeoutMs))
        << j.log();
    EXPECT_EQ (j.editor.getHeight(), 630);

    // The right edge, dragged 200 pixels further.
    fits = j.fits;
    const auto edge = juce::Point<int> (j.editor.getRight() + 2, j.editor.getCentreY());
    j.xdotool ({ "mousemove", juce::String (edge.x), juce::String (edge.y), "mousedown", "1", "sleep", "0.1", "mousemove", juce::String (edge.x + 50),
                 juce::String (edge.y), "sleep", "0.1", "mousemove", juce::String (edge.x + 120), juce::String (edge.y), "sleep", "0.1", "mousemove",
                 juce::String (edge.x + 200), juce::String (edge.y), "sleep", "0.2", "mouseup", "1" });
    ASSERT_TRUE (vorn::test::awaitCondition ([&]
                                             { j.awaitFit (j.fits - 1);
                                               return j.editor.getWidth() == 1068; },
                                             Journey::timeoutMs))
        << j.log();
    EXPECT_EQ (j.editor.getHeight(), 630) << "the edge moves only the width";
    const auto wide = j.picture();
    EXPECT_EQ (j.at (wide, background).getARGB(), 0xff1a1917u) << "the canvas, centred in the wider window, keeps the skin";

    ASSERT_TRUE (j.quit()) << j.log();
    EXPECT_EQ (Journey::setting (j.editorSettings(), "skin"), "0");
    EXPECT_NEAR (Journey::setting (j.editorSettings(), "scale").getDoubleValue(), 0.7, 0.01);
}

// History: click four steps on the desk, open HISTORY and go back three steps from its list: the
// first trig is left.
TEST (Journey, backThreeStepsFromHistory)
{
    START_JOURNEY (j, false);
    for (int step : { 0, 4, 8, 12 })
    {
        const auto before = j.at (j.picture(), trigLamp (step));
        j.click (Journey::trigKey (step));
        EXPECT_TRUE (j.awaitChange (trigLamp (step), before)) << "trig " << step << " lights";
    }
    // The panel's list: NOW on the first row (there is nothing to redo), the steps before it below.
    const auto row = [] (int r)
    { return juce::Point<float> (896.0f + 12.0f + 148.0f, 64.0f + 40.0f + 24.0f * (float) r + 12.0f); };
    const auto closed = j.picture();
    j.click (Journey::iconKey (3));
    ASSERT_TRUE (j.awaitChangeNear (row (1), closed)) << "HISTORY opens";
    const auto open = j.picture();
    j.click (row (3));
    for (int step : { 4, 8, 12 })
        EXPECT_TRUE (j.awaitChange (trigLamp (step), j.at (open, trigLamp (step)))) << "trig " << step << " goes out";
    EXPECT_EQ (j.at (j.picture(), trigLamp (0)), j.at (open, trigLamp (0))) << "trig 1 stays";

    ASSERT_TRUE (j.quit()) << j.log();
    const auto saved = j.savedProcessor();
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (trigs (saved->held.pattern, 0, 16),
               (std::vector<bool> { true, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false }));
}
