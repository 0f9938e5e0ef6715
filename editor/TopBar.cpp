/*
 * Wires the top bar and carries out what some of its keys ask for. The editor's constructor calls
 * wireTopBar once the keys exist; from then on each click runs a small lambda that forwards to an
 * editor method. The OUTS and MIDI menus answer later, so their callbacks check that the window
 * still exists before they reach routeChosen or midiLinksChosen. Routing changes go into the
 * processor's undo history, the same one moveHistory steps through.
 */
#include "editor/VornTembraEditor.h"

#include "docks/ui/HistoryPanel.h"
#include "editor/DeviceSettings.h"
#include "editor/OutsMenu.h"
#include "midi/ui/MidiLinksMenu.h"
#include "processor/RouteStep.h"

// The keys across the top of the canvas: their tooltips, MIDI targets and clicks, and the
// answers of the OUTS and MIDI menus they open.

namespace
{
    // These ids go into the "midiTarget" property, where the editor's sliders put plain parameter
    // indices such as 414 for the tempo. They lie far above those indices, so an action can't be
    // mistaken for one of those parameters.
    constexpr int randomAction = 100000, nextPresetAction = 100001, previousPresetAction = 100002;

    const char* const previousTip = "The previous preset (one undo step)";
    const char* const presetTip = "PRESETS: a preset is the whole board: every line's patch, THE CORDS and THE SEQUENCE. One undo step: UNDO brings back what you had";
    const char* const nextTip = "The next preset (one undo step)";
    const char* const saveTip = "SAVE this board as one of MY PRESETS (Music / Karvolab / VORN TEMBRA / Presets)";
    const char* const kitTip = "KITS: the sound only (every line's patch, THE CORDS, LARGA DISTANCIA). Any preset's kit, or MY KITS; THE SEQUENCE stays. One undo step";
    const char* const seqTip = "SEQUENCES: the steps only (THE SEQUENCE: trigs, locks, cable locks, lengths, speeds, swing). Any preset's, or MY SEQUENCES; the kit stays. One undo step";
    const char* const vaivenTip = "VAIVÉN: cross between SHORES (presets you took; A is the knobs) by hand, by the TIDE, or on THE PAD. Lit while VAIVÉN is on. The shores live in the song";
    const char* const boardTip = "BOARD: the switchboard: the lines, the cords, the lamps (Tab switches)";
    const char* const sequenceTip = "SEQUENCE: the big view: PATTERNS (8 banks of 16), the 64-step MAP, every line's 64 steps to paint (Tab switches)";
    const char* const outsTip = "OUTS: each line on MAIN or on its own stereo out (OUT 2 .. OUT 9). On its own out a line leaves the main mix, dry (its echo and space stay on MAIN). The host opens the outs: Logic's MULTI OUTPUT version, Ableton's AUDIO FROM. Saved with the project";
    const char* const recordTip = "RECORD: what TEMBRA plays (MAIN, as you hear it) into a 24-bit WAV in Music / Karvolab / VORN TEMBRA / Recordings. Click again to stop: the file shows in the file manager. (The desk's REC writes the notes you play into the steps)";
    const char* const tempoTip = "TEMPO: the standalone's clock (in a DAW the sequencer follows the host)";
    const char* const randomTip = "RANDOM: pick what changes (the modules, LINE, STEPS, LOCKS, CORDS, FX; this line or every line) and how much, then ROLL. ORIGINAL takes you back";
    const char* const undoTip = "UNDO (ctrl-Z)";
    const char* const redoTip = "REDO (ctrl-shift-Z)";
    const char* const historyTip = "HISTORY: every change, newest at the top; click one to go back to it";
    const char* const resetTip = "RESET: choose what goes back to the start, part by part. Everything else stays; UNDO takes it back";
    const char* const wxyzTip = "WXYZ: the VORN PAD. X, Y, Z and W each move a control (or four corners blend), with TEMPLATES, HOLD, DRIVE and MIDI LEARN";
    const char* const midiTip = "MIDI: what your controller is linked to. Right-click any knob or key > MIDI LEARN; PROGRAM CHANGE picks a preset. Notes play the selected line (or line by channel: LINE page)";
    const char* const skinTip = "SKIN (NOCHE / VORN) and SIZE (50 to 175 %). You can also drag the bottom-right corner.";
}

void VornTembraEditor::wireTopBar()
{
    // The texts are UTF-8 bytes, and vaivenTip has an accented letter, so they must go through
    // fromUTF8: juce::String's plain char constructor expects ASCII. Taking the tooltip base class
    // lets buttons and the tempo slider share this helper.
    const auto tip = [] (juce::SettableTooltipClient& key, const char* text)
    { key.setTooltip (juce::String::fromUTF8 (text)); };

    tip (previousKey, previousTip);
    tip (presetKey, presetTip);
    tip (nextKey, nextTip);
    tip (saveKey, saveTip);
    tip (kitKey, kitTip);
    tip (seqKey, seqTip);
    tip (vaivenKey, vaivenTip);
    tip (boardTab, boardTip);
    tip (sequenceTab, sequenceTip);
    tip (outsKey, outsTip);
    tip (recordKey, recordTip);
    tip (tempoKnob, tempoTip);
    tip (skinKey, skinTip);
    skinKey.setName ("skin");
    // The icon keys carry their tooltips as their names; MIDI's name is short.
    for (const auto& [key, text] : { std::pair<juce::Button*, const char*> { &randomKey, randomTip }, { &undoKey, undoTip }, { &redoKey, redoTip }, { &historyKey, historyTip }, { &resetKey, resetTip }, { &wxyzKey, wxyzTip } })
    {
        // This conversion takes ASCII only, which holds for the six texts in this list. An
        // accented letter added to one of them would need fromUTF8 here too.
        key->setName (text);
        tip (*key, text);
    }
    midiKey.setName ("MIDI");
    tip (midiKey, midiTip);

    previousKey.getProperties().set ("midiTarget", previousPresetAction);
    nextKey.getProperties().set ("midiTarget", nextPresetAction);
    randomKey.getProperties().set ("midiTarget", randomAction);

    // The preset key shows the preset's name from the start; the refresh follows it.
    presetKey.setButtonText (processorRef.held.presetName);

    // The click lambdas may capture a bare this because the keys are members of the editor and
    // their callbacks go when it does. A callback handed to an asynchronous menu has no such bond.
    previousKey.onClick = [this]
    { stepPreset (-1); };
    presetKey.onClick = [this]
    { showPresetMenu(); };
    nextKey.onClick = [this]
    { stepPreset (1); };
    saveKey.onClick = [this]
    { savePreset(); };
    // One method serves both halves: false opens the KITS menu, true the SEQUENCES menu.
    kitKey.onClick = [this]
    { showKitMenu (false); };
    seqKey.onClick = [this]
    { showKitMenu (true); };
    vaivenKey.onClick = [this]
    { toggleVaiven(); };
    boardTab.onClick = [this]
    { showSequence (false); };
    sequenceTab.onClick = [this]
    { showSequence (true); };
    outsKey.onClick = [this]
    {
        // The menu can be answered after the window has closed; the SafePointer turns null when
        // the editor is deleted, and the answer is then dropped.
        juce::Component::SafePointer<VornTembraEditor> safe (this);
        // The mask passed here is a snapshot from the moment of opening. routeChosen reads the
        // live mask again, since it may have changed while the menu was up.
        vorn::multiout::showMenu (outsKey, processorRef, VornTembraProcessor::lineNames(), processorRef.outsMask.load(),
                                  [safe] (int mask, juce::String const& label)
                                  {
                                      if (safe != nullptr)
                                          safe->routeChosen (mask, label);
                                  });
    };
    recordKey.onClick = [this]
    { toggleRecording(); };
    randomKey.onClick = [this]
    { toggleRandomDock(); };
    undoKey.onClick = [this]
    { moveHistory (false); };
    redoKey.onClick = [this]
    { moveHistory (true); };
    historyKey.onClick = [this]
    { toggleHistory(); };
    resetKey.onClick = [this]
    { toggleResetPanel(); };
    wxyzKey.onClick = [this]
    { toggleWxyz(); };
    midiKey.onClick = [this]
    { showMidiLinks(); };
    skinKey.onClick = [this]
    { showViewMenu(); };

    // Kept in a member, not called directly, so it can be replaced: midiLinksChosen copies
    // whatever it holds when the menu answers.
    openDeviceSettings = []
    { return vorn::tembra::openStandaloneDeviceSettings(); };
}

void VornTembraEditor::moveHistory (bool redo)
{
    // A knob turned or an encoder stroke made just before is in the history before it moves.
    closeDeskStroke();
    processorRef.parameters.syncToTree();
    // With an empty history the undo manager does nothing and returns false, which is ignored
    // here, so the keys need no check of their own.
    if (redo)
        processorRef.undoManager.redo();
    else
        processorRef.undoManager.undo();
}

void VornTembraEditor::routeChosen (int mask, juce::String const& label)
{
    auto& outs = processorRef.outsMask;
    // Only the low eight bits count. With a live mask of 0x01 and a chosen mask of 0x105, after
    // becomes 0x05 and the step goes from 1 to 5.
    const int before = outs.load() & 0xff;
    const int after = mask & 0xff;
    if (after == before)
    {
        // The routing already was the chosen one (it changed after the menu opened): nothing
        // to undo, so no undo is promised.
        say (label);
        return;
    }
    // A new transaction keeps this change apart from whatever was done before it, so one UNDO
    // takes back the routing alone.
    processorRef.undoManager.beginNewTransaction (vorn::tembra::ui::HistoryPanel::name (label));
    // The undo manager takes ownership of the step and performs it at once. The step points at the
    // processor's mask, not at anything in the window, because the history can outlive this
    // editor.
    processorRef.undoManager.perform (new vorn::multiout::RouteStep (&outs, (std::uint8_t) before, (std::uint8_t) after, {}));
    say (label + "  |  UNDO TAKES IT BACK");
}

void VornTembraEditor::showMidiLinks()
{
    const auto tell = [this] (juce::String const& text)
    { say (text); };
    // While a learn is armed, the press only calls it off and no menu opens; it takes another
    // press to see the links.
    if (vorn::tembra::ui::cancelArmedLearn (processorRef, tell))
        return;

    const bool standalone = processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    juce::Component::SafePointer<VornTembraEditor> safe (this);
    // A menu dismissed without a choice answers 0, and that is passed on like any other id, so
    // handleMidiLinks gets it too.
    vorn::tembra::ui::buildMidiLinksMenu (processorRef, standalone)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&midiKey), [safe] (int result)
                        {
                            if (safe != nullptr)
                                safe->midiLinksChosen (result); });
}

void VornTembraEditor::midiLinksChosen (int result)
{
    // Filled afresh for each answer, so a replaced revealFile or openDeviceSettings takes effect
    // with the next choice.
    vorn::tembra::ui::MidiLinksActions actions;
    actions.say = [this] (juce::String const& text)
    { say (text); };
    actions.reveal = revealFile;
    actions.openDeviceSettings = openDeviceSettings;
    vorn::tembra::ui::handleMidiLinks (processorRef, result, actions);
}
