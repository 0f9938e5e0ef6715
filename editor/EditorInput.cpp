/*
 * Turns presses, releases and keys into undoable gestures, lock removals and mode changes. A press
 * outside the controls that handle their own gestures records the parameter values and opens a new
 * undo transaction, and its release names that transaction. Right clicks branch off earlier, to
 * remove a held step's lock or to open a MIDI menu. Keys pass through a fixed order of tests, in
 * which command shortcuts come before plain characters, and Escape takes back one piece of state
 * per press.
 */
#include "desk/StepWord.h"
#include "docks/ui/HistoryPanel.h"
#include "editor/GestureWatch.h"
#include "editor/VornTembraEditor.h"
#include "midi/ui/MidiLearnMenu.h"
#include "model/ParamTable.h"

namespace
{
    constexpr int renameDelayMs = 300;
    constexpr int lastLine = VornTembraProcessor::numLines - 1;
    constexpr int lastStep = vorn::tembra::kStepsPerLine - 1;
    constexpr int firstSoundPage = 1, lastSoundPage = 6;
    constexpr int stepsPerPage = 16;

    // The sixteen trig keys on the keyboard: the top row the first eight steps of the shown
    // page, the middle row the next eight.
    const juce::String stepLetters ("qwertyuiasdfghjk");

    // The modifiers the key table tells apart; on Linux command is ctrl.
    int tableModifiers (juce::ModifierKeys const& mods)
    {
        // Dropping the other flags, mouse buttons among them, lets keyPressed compare the result
        // for equality: a key typed while a button is down still counts as unmodified.
        return mods.getRawFlags()
               & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                  | juce::ModifierKeys::commandModifier);
    }

    // The key code in either case.
    bool isLetterKey (int code, char upper)
    {
        // For 'Z' the second test looks for 'Z' - 'A' + 'a', which is 'z'. Codes above 255 are not
        // characters of this range and skip the lower-casing.
        return code == upper || (code <= 255 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) == (juce::juce_wchar) (upper - 'A' + 'a'));
    }

    // Removes the first lock on control k: the later ones move down, the freed last slot is
    // empty again.
    void removeFirstLock (vorn::tembra::Step& s, int k)
    {
        const int count = juce::jlimit (0, vorn::tembra::kMaxLocks, s.lockCount);
        for (int i = 0; i < count; ++i)
            if (s.locks[(size_t) i].param == k)
            {
                // With four locks and the match at index 1, slot 2 moves to 1 and slot 3 to 2,
                // then slot 3 is cleared and the count becomes 3. The remaining locks keep their
                // order.
                for (int j = i; j + 1 < count; ++j)
                    s.locks[(size_t) j] = s.locks[(size_t) j + 1];
                s.locks[(size_t) count - 1] = {};
                s.lockCount = count - 1;
                return;
            }
    }

    // Clamps the count as removeFirstLock does, so both search the same slots and a lock found
    // here is one that can be removed there.
    bool hasLock (vorn::tembra::Step const& s, int k)
    {
        const int count = juce::jlimit (0, vorn::tembra::kMaxLocks, s.lockCount);
        for (int i = 0; i < count; ++i)
            if (s.locks[(size_t) i].param == k)
                return true;
        return false;
    }
}

void VornTembraEditor::mouseDown (juce::MouseEvent const& e)
{
    auto* c = e.eventComponent;
    const bool popup = e.mods.isPopupMenu();
    if (isOwnGesture (c))
    {
        gestureWatch->forget();
        if (popup)
            for (size_t i = 0; i < encoders.size(); ++i)
                if (encoders[i].get() == c)
                    removeHeldLock ((int) i);
        return;
    }

    // The nearest ancestor that carries the property decides. A negative target ends the search
    // there, so a target further out is not used and the press goes on as an ordinary gesture.
    if (popup)
        for (auto* carrier = c; carrier != nullptr; carrier = carrier->getParentComponent())
            if (carrier->getProperties().contains ("midiTarget"))
            {
                const int target = carrier->getProperties()["midiTarget"];
                if (target >= 0)
                {
                    gestureWatch->forget();
                    // The menu opens at the pressed control, not at the one that carried the target.
                    vorn::tembra::ui::showMidiMenu (processorRef, target, *c, [this] (juce::String const& text)
                                                    { say (text); });
                    return;
                }
                break;
            }

    // getValue is normalised to 0..1, so it is converted to the parameter's own range before it is
    // kept as the gesture's starting value.
    for (int i = 0; i < VornTembraProcessor::numParams; ++i)
    {
        const auto& p = *processorRef.params[(size_t) i];
        gestureStart[(size_t) i] = p.convertFrom0to1 (p.getValue());
    }
    gestureWatch->takeInto (gestureStart);
    // The number identifies this gesture to the delayed naming in mouseUp, which gives up once a
    // newer press has raised it.
    ++gestureCount;
    processorRef.undoManager.beginNewTransaction();
}

void VornTembraEditor::mouseUp (juce::MouseEvent const& e)
{
    gestureWatch->forget();
    if (isOwnGesture (e.eventComponent))
        return;

    // The tree writes parameter changes into the history on its own timer; write them now, so
    // that even a quick gesture has its changes in its transaction when it is named.
    processorRef.parameters.syncToTree();
    nameGesture();

    // Naming runs a second time to take in changes that arrive just after the release. The editor
    // may be gone by then, hence the safe pointer. If another press came within the 300 ms, the
    // count differs and nothing is done, as the name would otherwise land on the newer
    // transaction.
    juce::Component::SafePointer<VornTembraEditor> safe (this);
    const auto count = gestureCount;
    juce::Timer::callAfterDelay (renameDelayMs, [safe, count]
                                 {
                                     if (safe != nullptr && safe->gestureCount == count)
                                     {
                                         safe->processorRef.parameters.syncToTree();
                                         safe->nameGesture();
                                     } });
}

// The index is the encoder's position, which encoderParam translates into a control number.
// Without a held step, a sound page, a bound control or a lock on it, the result is false and the
// pattern stays untouched.
bool VornTembraEditor::removeHeldLock (int index)
{
    if (index < 0 || index >= (int) encoders.size() || heldStepIndex < 0 || deskPage < firstSoundPage || deskPage > lastSoundPage)
        return false;
    const int k = encoderParam[(size_t) index];
    if (k < 0)
        return false;

    const int line = processorRef.held.selectedLine;
    const int step = heldStepIndex;
    const auto& shown = processorRef.held.pattern.lines[(size_t) juce::jlimit (0, lastLine, line)].steps[(size_t) juce::jlimit (0, lastStep, step)];
    if (! hasLock (shown, k))
        return false;

    const auto caption = vorn::tembra::knobLabel (k);
    closeDeskStroke();
    // The result only decides whether the message offers undo; the method returns true either way.
    // bindDesk has to follow the change, so that the encoder no longer shows the removed lock.
    const bool recorded = processorRef.changeStep (line, step, "LOCK REMOVED  " + caption, [k] (vorn::tembra::Step& s)
                                                   { removeFirstLock (s, k); });
    bindDesk();
    say ("LOCK  |  " + caption + " OFF " + vorn::tembra::stepWord (step) + (recorded ? "  |  UNDO TAKES IT BACK" : ""));
    return true;
}

// False leaves the key unconsumed, so that JUCE can offer it elsewhere. The modifiers must match
// exactly: with Alt added, the undo shortcut does not fire.
bool VornTembraEditor::keyPressed (juce::KeyPress const& key)
{
    const int code = key.getKeyCode();
    const int mods = tableModifiers (key.getModifiers());
    const bool command = (mods & juce::ModifierKeys::commandModifier) != 0;
    constexpr int commandOnly = juce::ModifierKeys::commandModifier;
    constexpr int commandShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;

    if (isLetterKey (code, 'Z') && (mods == commandOnly || mods == commandShift))
    {
        moveHistory (mods == commandShift);
        return true;
    }
    if (isLetterKey (code, 'Y') && mods == commandOnly)
    {
        moveHistory (true);
        return true;
    }
    if (code == juce::KeyPress::tabKey && mods == 0)
    {
        showSequence (! sequenceShown);
        return true;
    }
    // Inside a host, space falls through to the final false, since it is neither a digit nor a
    // step letter.
    if (code == juce::KeyPress::spaceKey && mods == 0 && processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        auto& play = processorRef.standalonePlay();
        play.store (! play.load());
        return true;
    }
    if (code == juce::KeyPress::escapeKey && mods == 0)
    {
        escapeChain();
        return true;
    }
    // This has to precede the character tests: 's' is also a step letter, so Ctrl+S would
    // otherwise reach a step.
    if (command)
        return false;

    const auto text = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    if (text >= '1' && text <= '8')
    {
        selectLine ((int) (text - '1'));
        return true;
    }
    // The position in stepLetters is the offset within the page: 's' is at 9, so on stepPage 2 it
    // means step 9 + 32 = 41, counted from zero. Keys without a character give 0 and are not
    // looked up.
    const int letter = text > 0 ? stepLetters.indexOfChar (text) : -1;
    if (letter >= 0)
    {
        stepClicked (processorRef.held.selectedLine, letter + stepsPerPage * stepPage, key.getModifiers());
        return true;
    }
    return false;
}

// Only the first branch that applies runs, so the order is the order in which repeated presses
// take things back. If none applies nothing changes, yet keyPressed still consumes the key.
void VornTembraEditor::escapeChain()
{
    auto& p = processorRef;
    auto* pad = processorRef.padEngine.get();

    if (processorRef.midiMap->learnTarget.load() >= 0)
    {
        processorRef.midiMap->cancelLearn();
        say ("MIDI LEARN CANCELLED");
    }
    else if (randomDock != nullptr)
        toggleRandomDock();
    else if (resetPanel != nullptr)
        toggleResetPanel();
    else if (padPanel != nullptr)
        toggleWxyz();
    else if (vaivenDock != nullptr)
        toggleVaiven();
    else if (historyPanel != nullptr)
        toggleHistory();
    else if (thanksPage.isVisible())
        thanksPage.close();
    else if (heldStepIndex >= 0)
    {
        // Hold mode stays on here, and its own branch comes later: the first press lets go of the
        // step, the next one leaves the mode.
        holdStep (-1);
        say (holdMode ? "HOLD  |  LET GO  |  ESC AGAIN: HOLD OFF" : "HOLD  |  LET GO");
    }
    else if (holdMode)
    {
        holdMode = false;
        say ("HOLD  |  OFF");
    }
    else if (funcMode)
        funcMode = false;
    else if (p.recorder.isRecording())
        toggleRecording();
    else if (p.recordOn().load())
    {
        p.recordOn().store (false);
        say ("REC  |  OFF");
    }
    else if (p.standalonePlay().load())
        p.standalonePlay().store (false);
    else if (p.fillOn().load())
    {
        p.fillOn().store (false);
        say ("FILL  |  OFF");
    }
    else if (cableMode)
    {
        cableMode = false;
        say ("CABLE  |  CORDS ARE THE CORDS");
    }
    else if (pad != nullptr && pad->isOn() && (pad->isDriveOn() || pad->isHold()))
    {
        // The pad's settings are undoable: this is a step of its own, not part of the last one.
        processorRef.undoManager.beginNewTransaction (vorn::tembra::ui::HistoryPanel::name ("WXYZ  DRIVE AND HOLD OFF"));
        pad->setDrive (false);
        pad->setHold (false);
        say ("WXYZ  |  DRIVE AND HOLD OFF");
    }
}
