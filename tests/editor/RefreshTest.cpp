#include "EditorRig.h"
#include "RepaintCounter.h"

#include "editor/EditorTimer.h"
#include "processor/ProcessorProbe.h"

#include "editor/style/Skin.h"
#include "pad/PadProperties.h"

#include <algorithm>

using vorn::test::EditorRig;
using vorn::test::startRecording;

namespace
{
    vorn::tembra::Step& stepOf (EditorRig& rig, int line, int step) { return rig.processor->held.pattern.lines[(size_t) line].steps[(size_t) step]; }

    // What the audio thread would have left in the engine's display record.
    void engineShows (VornTembraProcessor& p, int line, int step, bool playing)
    {
        auto& engine = VornTembraProcessorProbe::engine (p);
        const juce::SpinLock::ScopedLockType lock (engine.viewLock);
        engine.view.step[line] = step;
        engine.view.viewPlaying = playing;
    }
}

TEST (Refresh, recordsTimeIsWholeMinutesAndSeconds)
{
    const auto dot = juce::String::fromUTF8 ("\xe2\x97\x8f ");
    struct Case
    {
        juce::int64 samples;
        double rate;
        juce::String shown;
    };
    const Case cases[] = {
        { 3725 * 48000, 48000.0, dot + "62:05" },
        { 65 * 48000, 0.0, dot + "1:05" }, // before a device runs the rate counts as 48000
        { 65 * 44100 + 44099, 44100.0, dot + "1:05" },
        { 47999, -1.0, dot + "0:00" },
        { 600 * 96000, 96000.0, dot + "10:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vorn::tembra::recordKeyText (true, c.samples, c.rate), c.shown) << c.samples;
    EXPECT_EQ (vorn::tembra::recordKeyText (false, 3725 * 48000, 48000.0), "RECORD");
}

TEST (Refresh, recordShowsTheRunningRecording)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    e.timerCallback();
    EXPECT_EQ (e.recordKey.getButtonText(), "RECORD");
    EXPECT_FALSE (e.recordKey.getToggleState());

    startRecording (p);
    e.timerCallback();
    EXPECT_EQ (e.recordKey.getButtonText(), juce::String::fromUTF8 ("\xe2\x97\x8f 0:00"));
    EXPECT_TRUE (e.recordKey.getToggleState());
    EXPECT_EQ (e.recordKey.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffff5a3cu));

    // A second and a bit of audio, as the audio callback hands it over, at the rate 0 counts.
    std::vector<float> silence (480, 0.0f);
    for (int block = 0; block < 101; ++block)
        p.recorder.feed (silence.data(), silence.data(), (int) silence.size());
    ASSERT_EQ (p.recorder.samplesRecorded(), 48480);
    e.timerCallback();
    EXPECT_EQ (e.recordKey.getButtonText(), juce::String::fromUTF8 ("\xe2\x97\x8f 0:01"));

    e.toggleRecording();
    EXPECT_EQ (e.message, "RECORDED  |  TAKE.WAV  |  1.0 S  |  MUSIC / KARVOLAB / VORN TEMBRA / RECORDINGS");
    e.timerCallback();
    EXPECT_EQ (e.recordKey.getButtonText(), "RECORD");
    EXPECT_FALSE (e.recordKey.getToggleState());
}

TEST (Refresh, theTrigKeysShowTheirStepsOfTheShownPage)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;

    // Line 3, steps 17 .. 20 (indices 16 .. 19) of a line 18 steps long.
    e.selectLine (2);
    auto& line = p.held.pattern.lines[2];
    line.length = 18;
    line.steps[16].trig = true;
    line.steps[17].lockTrig = true;
    line.steps[18].locks[0] = { 17, 500.0f };
    line.steps[18].lockCount = 1;
    line.steps[19].cableLocks[0] = { 0, 0.5f };
    line.steps[19].cableLockCount = 1;
    e.stepPage = 1;
    e.heldStepIndex = 18;
    engineShows (p, 2, 17, true);
    e.timerCallback();

    struct Lamps
    {
        bool trig, lockTrig, hasLocks, hasCableLocks, stepHeld, stepPlaying, beyondLength;
    };
    const Lamps wanted[] = {
        { true, false, false, false, false, false, false },
        { false, true, false, false, false, true, false },
        { false, false, true, false, true, false, true },
        { false, false, false, true, false, false, true },
    };
    for (int i = 0; i < 4; ++i)
    {
        const auto& key = *e.trigKeys[(size_t) i];
        const auto& w = wanted[i];
        EXPECT_EQ (key.trig, w.trig) << i;
        EXPECT_EQ (key.lockTrig, w.lockTrig) << i;
        EXPECT_EQ (key.hasLocks, w.hasLocks) << i;
        EXPECT_EQ (key.hasCableLocks, w.hasCableLocks) << i;
        EXPECT_EQ (key.stepHeld, w.stepHeld) << i;
        EXPECT_EQ (key.stepPlaying, w.stepPlaying) << i;
        EXPECT_EQ (key.beyondLength, w.beyondLength) << i;
        EXPECT_EQ (key.stepColour, vorn::tembra::lineColour (2)) << i;
    }
    EXPECT_FALSE (e.trigKeys[4]->trig);
    EXPECT_TRUE (e.trigKeys[15]->beyondLength);

    // The desk's lamps: HOLD lit and amber with a held step, CABLE amber, page 2 of the steps.
    EXPECT_TRUE (e.editKeys[0]->lit && e.editKeys[0]->amber);
    EXPECT_TRUE (e.editKeys[1]->lit && e.editKeys[1]->amber);
    EXPECT_FALSE (e.editKeys[4]->lit);
    EXPECT_TRUE (e.editKeys[5]->lit);
    e.heldStepIndex = -1;
    e.holdMode = true;
    e.cableMode = false;
    p.recordOn().store (true);
    e.timerCallback();
    EXPECT_TRUE (e.editKeys[0]->lit);
    EXPECT_FALSE (e.editKeys[0]->amber);
    EXPECT_FALSE (e.editKeys[1]->lit);
    EXPECT_TRUE (e.recKey.lit);
    EXPECT_FALSE (e.playKey.lit);
}

TEST (Refresh, anUndoOfALockWhileTheStepIsHeldRebindsTheDesk)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    e.selectPage (2); // FLTR: encoder 1 is CUTOFF
    e.holdStep (4);
    ASSERT_EQ (e.encoderParam[1], 17);
    const double own = e.encoders[1]->getValue();

    p.changeStep (0, 4, "LOCK", [] (vorn::tembra::Step& s)
                  {
                      s.locks[0] = { 17, 1234.0f };
                      s.lockCount = 1; });
    e.timerCallback();
    EXPECT_NEAR (e.encoders[1]->getValue(), 1234.0, 0.5) << "a lock made elsewhere shows";
    EXPECT_TRUE ((bool) e.encoders[1]->getProperties()["locked"]);

    p.undoManager.undo();
    ASSERT_EQ (stepOf (rig, 0, 4).lockCount, 0);
    e.timerCallback();
    EXPECT_NEAR (e.encoders[1]->getValue(), own, 0.5) << "the line's own value again";
    EXPECT_FALSE ((bool) e.encoders[1]->getProperties()["locked"]);
    EXPECT_EQ (e.heldStepIndex, 4);
}

TEST (Refresh, aLineChangedElsewhereLetsGoOfTheHeldStep)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.holdStep (6);
    rig.processor->held.selectedLine = 5; // as the MIDI action NEXT LINE would
    e.timerCallback();
    EXPECT_EQ (e.heldStepIndex, -1);
    EXPECT_EQ (e.shownLine, 5);
}

TEST (Refresh, followMovesTheStepPageOnlyWhilePlaying)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    e.stepPage = 3;
    e.sequenceGrid.follow = true;

    engineShows (p, 0, -1, true);
    e.timerCallback();
    EXPECT_EQ (e.stepPage, 3) << "no step plays";
    engineShows (p, 0, 37, false);
    e.timerCallback();
    EXPECT_EQ (e.stepPage, 3) << "stopped";
    engineShows (p, 0, 37, true);
    e.timerCallback();
    EXPECT_EQ (e.stepPage, 2);
    e.sequenceGrid.follow = false;
    engineShows (p, 0, 5, true);
    e.timerCallback();
    EXPECT_EQ (e.stepPage, 2) << "FOLLOW off";
}

TEST (Refresh, theTopBarLampsFollowTheState)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    e.timerCallback();
    EXPECT_FALSE (e.midiKey.getToggleState() || e.kitKey.getToggleState() || e.seqKey.getToggleState() || e.outsKey.getToggleState()
                  || e.wxyzKey.getToggleState() || e.vaivenKey.getToggleState());
    const auto firstTip = e.presetKey.getTooltip();

    p.midiMap->armLearn (17);
    p.held.presetName = "NUEVO";
    p.held.kitName = "SECO";
    p.outsMask.store (4);
    p.padEngine->set (vorn::pad::props::on(), true);
    p.padEngine->setHold (true);
    rig.setPlain (415, 1.0f);
    e.timerCallback();
    EXPECT_TRUE (e.midiKey.getToggleState());
    EXPECT_EQ (e.presetKey.getButtonText(), "NUEVO");
    EXPECT_TRUE (e.kitKey.getToggleState());
    EXPECT_FALSE (e.seqKey.getToggleState());
    EXPECT_EQ (e.presetKey.getTooltip(), "PRESET  NUEVO  + KIT SECO. One undo step");
    EXPECT_TRUE (e.outsKey.getToggleState());
    EXPECT_TRUE (e.wxyzKey.getToggleState());
    EXPECT_TRUE (e.vaivenKey.getToggleState());

    // Another preset with the lamps as they were: the tooltip names it too.
    p.held.presetName = "OTRO";
    e.timerCallback();
    EXPECT_EQ (e.presetKey.getTooltip(), "PRESET  OTRO  + KIT SECO. One undo step");
    p.held.kitName.clear();
    p.held.sequenceName = "LENTO";
    e.timerCallback();
    EXPECT_EQ (e.presetKey.getTooltip(), "PRESET  OTRO  + SEQ LENTO. One undo step");
    EXPECT_NE (firstTip, e.presetKey.getTooltip());

    p.midiMap->cancelLearn();
    e.timerCallback();
    EXPECT_FALSE (e.midiKey.getToggleState());
}

TEST (Refresh, aRandomAskedForByMidiOpensTheDock)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& p = *rig.processor;
    // The MIDI action RANDOM as the audio thread posts it and the processor's timer takes it.
    const auto midiRandom = [&p]
    {
        p.midiMap->pendingAction.store (0);
        p.runMidi();
    };
    midiRandom();
    e.timerCallback();
    EXPECT_NE (e.randomDock, nullptr);
    e.toggleRandomDock();
    e.timerCallback();
    EXPECT_EQ (e.randomDock, nullptr) << "the request was taken";
    e.toggleRandomDock();
    midiRandom();
    e.timerCallback();
    EXPECT_NE (e.randomDock, nullptr) << "an open dock stays open";
}

// The sixteen trig keys and the desk's lamp keys are repainted when a lamp of theirs changes,
// not on every tick: a window at rest repaints none of them.
TEST (Refresh, aDeskKeyIsRepaintedOnlyWhenItsLampsChange)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.timerCallback();

    std::vector<std::unique_ptr<vorn::test::RepaintCounter>> trig, lamps;
    for (auto& key : e.trigKeys)
        trig.push_back (std::make_unique<vorn::test::RepaintCounter> (*key));
    for (auto* key : { &e.funcKey, &e.fillKey, &e.recKey, &e.playKey })
        lamps.push_back (std::make_unique<vorn::test::RepaintCounter> (*key));
    for (auto& key : e.editKeys)
        lamps.push_back (std::make_unique<vorn::test::RepaintCounter> (*key));
    const auto counts = [] (auto const& counters)
    {
        std::vector<int> n;
        for (const auto& c : counters)
            n.push_back (c->count);
        return n;
    };
    const auto none = [] (size_t size)
    { return std::vector<int> (size, 0); };

    for (int tick = 0; tick < 30; ++tick)
        e.timerCallback();
    EXPECT_EQ (counts (trig), none (16)) << "at rest";
    EXPECT_EQ (counts (lamps), none (12)) << "at rest";

    rig.processor->held.pattern.lines[0].steps[2].trig = true;
    e.funcMode = true;
    e.timerCallback();
    e.timerCallback();
    auto once = none (16);
    once[2] = 1;
    EXPECT_EQ (counts (trig), once) << "the key of the new trig, once";
    auto func = none (12);
    func[0] = 1;
    EXPECT_EQ (counts (lamps), func) << "FUNC lit, once";

    ASSERT_EQ (rig.processor->held.pattern.lines[0].length, 16);
    e.stepPage = 1;
    e.timerCallback();
    auto beyond = std::vector<int> (16, 1);
    beyond[2] = 2;
    EXPECT_EQ (counts (trig), beyond) << "the second page lies beyond the line's length, and the trig is not on it: each key once";
    e.timerCallback();
    EXPECT_EQ (counts (trig), beyond) << "and not again";
    EXPECT_EQ (lamps[8]->count, 1) << "the first step page key goes out";
    EXPECT_EQ (lamps[9]->count, 1) << "the second lights";
}

// A factory preset at rest in the standalone, its LFOs running on: the refresh repaints nothing
// of the canvas while nothing it shows moves; the desk's LFO page, whose dot follows the selected
// line's LFO, is repainted while it moves; a send turned elsewhere repaints the CENTRAL column.
TEST (Refresh, aWindowAtRestRepaintsNothingButWhatMoves)
{
    EditorRig rig (true);
    auto& p = *rig.processor;
    auto& e = *rig.editor;
    ASSERT_TRUE (vorn::test::loadFactoryPreset (p, "GRAVE DE MINA"));
    e.showSequence (false);
    e.selectPage (1);
    p.prepareToPlay (48000.0, 512);
    vorn::test::renderBlocks (p, 400); // what sounded as the preset came has died away
    e.timerCallback();

    // The board's and the desk's repaints are counted apart from the rest of the canvas. The
    // board repaints its line of the engine's CPU share whenever the whole percent changes, as
    // fast as the machine is: its whole repaints are counted.
    vorn::test::RepaintCounter canvas (e.content), board (e.boardView), screen (e.deskView);
    int boardRepaints = 0;
    float lfoLowest = 1.0f, lfoHighest = -1.0f;
    const auto ticks = [&] (int n)
    {
        for (int tick = 0; tick < n; ++tick)
        {
            vorn::test::renderBlocks (p, 3); // 33 ms of audio
            const auto* before = e.boardShown.get();
            e.timerCallback();
            boardRepaints += e.boardShown.get() != before ? 1 : 0;
            lfoLowest = std::min (lfoLowest, e.view.lfo[0]);
            lfoHighest = std::max (lfoHighest, e.view.lfo[0]);
        }
    };
    ticks (60);
    EXPECT_LT (lfoLowest, lfoHighest) << "the first line's LFO runs";
    EXPECT_EQ (canvas.count, 0) << "at rest on the SRC page";
    EXPECT_EQ (screen.count, 0) << "at rest on the SRC page";
    EXPECT_EQ (boardRepaints, 0) << "at rest on the SRC page";

    e.selectPage (5);
    canvas.count = screen.count = 0;
    ticks (10);
    EXPECT_GE (screen.count, 5) << "the LFO page's dot follows the LFO";

    e.selectPage (1);
    ticks (2);
    canvas.count = 0;
    rig.setPlain (2 * 50 + 3, 0.25f); // line 3's send to ECHO
    ticks (2);
    EXPECT_EQ (canvas.count, 1) << "the send's bar in the CENTRAL column";
    p.releaseResources();
}

// A host may open the window before it plays a single block: the display record the engine has
// then says the transport stands, so no trig key shows a playing step.
TEST (Refresh, beforeTheFirstBlockNoStepPlays)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.timerCallback();
    for (int line = 0; line < 8; ++line)
        EXPECT_EQ (e.view.step[line], -1) << "line " << line + 1;
    for (const auto& key : e.trigKeys)
        EXPECT_FALSE (key->stepPlaying);
}
