#include "editor/EditorTimer.h"
#include "desk/ScreenPicture.h"
#include "editor/VornTembraEditor.h"
#include "editor/WindowEvents.h"
#include "editor/WindowFit.h"
#include "editor/style/Skin.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace
{
    constexpr int perLine = 50;
    constexpr int vaivenOnIndex = 415;
    constexpr int stepsPerPage = 16;
    constexpr int firstSoundPage = 1, lastSoundPage = 6;
    constexpr double fallbackRate = 48000.0;
    constexpr double encoderTolerance = 0.0001;
    constexpr juce::uint32 recordingText = 0xffff5a3c;

    // The desk screen's moving part, in the desk view's coordinates.
    const juce::Rectangle<int> screenArea { 226, 14, 392, 164 };

    // Whether two records made by shownView agree in all the screen draws of them.
    bool sameOnScreen (vorn::tembra::View const& a, vorn::tembra::View const& b) noexcept
    {
        const auto same = [] (auto const& x, auto const& y)
        { return std::memcmp (&x, &y, sizeof (x)) == 0; };
        return same (a.step, b.step) && same (a.envelope, b.envelope) && same (a.lfo, b.lfo) && same (a.cordAmount, b.cordAmount)
               && same (a.cordDest, b.cordDest) && same (a.hopFlash, b.hopFlash) && a.viewPlaying == b.viewPlaying;
    }

    // Sets a lamp field of a desk key; true when that changed it, so the key needs a repaint.
    template <typename T>
    bool update (T& field, T value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }

    void setLamp (juce::Button& key, bool lit)
    {
        if (key.getToggleState() != lit)
            key.setToggleState (lit, juce::dontSendNotification);
    }

    // The value a held step shows on control k: its lock there, else the line's own value.
    std::optional<float> lockOn (vorn::tembra::Step const& step, int k)
    {
        const int count = juce::jlimit (0, vorn::tembra::kMaxLocks, step.lockCount);
        for (int i = 0; i < count; ++i)
            if (step.locks[(size_t) i].param == k)
                return step.locks[(size_t) i].value;
        return std::nullopt;
    }
}

namespace vorn::tembra
{
    juce::String recordKeyText (bool recording, juce::int64 samples, double sampleRate)
    {
        if (! recording)
            return "RECORD";
        const auto seconds = (juce::int64) ((double) samples / (sampleRate > 0.0 ? sampleRate : fallbackRate));
        return juce::String::fromUTF8 ("\xe2\x97\x8f ") + juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
    }
}

void VornTembraEditor::timerCallback()
{
    // A click or a key the display's queue holds unseen is answered now, not at the next move;
    // what it does may close the window.
    const juce::Component::SafePointer<VornTembraEditor> alive (this);
    vorn::window::deliverWaitingEvents();
    if (alive == nullptr)
        return;
    vorn::fit::freeShape (*this);

    // The keys work as soon as the window is active: while the window has the focus and nothing
    // inside the editor holds it (the window itself may), the editor takes it.
    if (auto* peer = getPeer(); peer != nullptr && peer->isFocused() && isShowing())
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused == nullptr || (focused != this && focused->isParentOf (this)))
            grabKeyboardFocus();

    auto& p = processorRef;
    auto& held = p.held;
    auto* pad = p.padEngine.get();

    // 1. WXYZ: the panel is open, or the pad drives or holds.
    setLamp (wxyzKey, padPanel != nullptr || (pad != nullptr && pad->isOn() && (pad->isDriveOn() || pad->isHold())));

    // 2. One copy of the engine's display record for everything below and for the views.
    view = p.readView();

    // 3.-5. The preset key, VAIVÉN, KIT and SEQ. Once the preset or a lamp changes, the preset
    // key's tooltip names what is loaded now.
    const bool presetChanged = presetKey.getButtonText() != held.presetName;
    if (presetChanged)
        presetKey.setButtonText (held.presetName);
    setLamp (vaivenKey, vaivenDock != nullptr || p.rawValues[(size_t) vaivenOnIndex]->load() > 0.5f);
    const bool kitLit = held.kitName.isNotEmpty(), seqLit = held.sequenceName.isNotEmpty();
    const bool lampsChanged = kitKey.getToggleState() != kitLit || seqKey.getToggleState() != seqLit;
    if (lampsChanged)
    {
        kitKey.setToggleState (kitLit, juce::dontSendNotification);
        seqKey.setToggleState (seqLit, juce::dontSendNotification);
    }
    if (lampsChanged || presetChanged)
        presetKey.setTooltip ("PRESET  " + held.presetName + (kitLit ? "  + KIT " + held.kitName : juce::String())
                              + (seqLit ? "  + SEQ " + held.sequenceName : juce::String()) + ". One undo step");

    // 6.-7. The RANDOM dock's ORIGINAL key, and a roll MIDI asked for.
    refreshRandomDock();

    // 8. The line changed where the desk was not rebound (MIDI, a restored state).
    if (held.selectedLine != shownLine)
    {
        heldStepIndex = -1;
        bindDesk();
    }

    // 9.-11. MIDI learn, RECORD and OUTS.
    midiKey.setToggleState (p.midiMap->learnTarget.load() >= 0, juce::dontSendNotification);
    const bool recording = p.recorder.isRecording();
    const auto recordText = vorn::tembra::recordKeyText (recording, p.recorder.samplesRecorded(), p.getSampleRate());
    if (recordKey.getButtonText() != recordText)
        recordKey.setButtonText (recordText);
    setLamp (recordKey, recording);
    recordKey.setColour (juce::TextButton::textColourOnId, juce::Colour (recordingText));
    setLamp (outsKey, p.outsMask.load() != 0);

    // 12. The desk's keys and the sixteen steps of the shown page.
    const int line = juce::jlimit (0, VornTembraProcessor::numLines - 1, (int) held.selectedLine);
    const auto& steps = held.pattern.lines[(size_t) line];
    // A key is repainted when one of its lamp fields changed: a key at rest stays as painted.
    const auto repaintIf = [] (juce::Component& key, bool changed)
    {
        if (changed)
            key.repaint();
    };
    repaintIf (funcKey, update (funcKey.lit, funcMode));
    repaintIf (fillKey, update (fillKey.lit, view.viewFill));
    repaintIf (recKey, update (recKey.lit, p.recordOn().load()));
    repaintIf (playKey, update (playKey.lit, p.standalonePlay().load()));
    if (editKeys[0] != nullptr)
        repaintIf (*editKeys[0], update (editKeys[0]->lit, holdMode || heldStepIndex >= 0) | update (editKeys[0]->amber, heldStepIndex >= 0));
    if (editKeys[1] != nullptr)
        repaintIf (*editKeys[1], update (editKeys[1]->lit, cableMode) | update (editKeys[1]->amber, true));
    for (int i = 0; i < 4; ++i)
        if (editKeys[(size_t) (4 + i)] != nullptr)
            repaintIf (*editKeys[(size_t) (4 + i)], update (editKeys[(size_t) (4 + i)]->lit, stepPage == i));
    const auto colour = vorn::tembra::lineColour (line);
    for (int i = 0; i < (int) trigKeys.size(); ++i)
    {
        auto* key = trigKeys[(size_t) i].get();
        if (key == nullptr)
            continue;
        const int s = stepsPerPage * stepPage + i;
        const auto& step = steps.steps[(size_t) juce::jlimit (0, vorn::tembra::kStepsPerLine - 1, s)];
        repaintIf (*key, update (key->trig, step.trig) | update (key->lockTrig, step.lockTrig) | update (key->hasLocks, step.lockCount > 0)
                             | update (key->hasCableLocks, step.cableLockCount > 0) | update (key->stepHeld, s == heldStepIndex)
                             | update (key->stepPlaying, s == view.step[line]) | update (key->beyondLength, s >= steps.length)
                             | update (key->stepColour, colour));
    }

    // 13. Encoders showing a held step follow changes made elsewhere (undo, MIDI, the menus).
    if (heldStepIndex >= 0 && ! p.strokeSnapshot.has_value() && deskPage >= firstSoundPage && deskPage <= lastSoundPage)
    {
        const auto& step = steps.steps[(size_t) juce::jlimit (0, vorn::tembra::kStepsPerLine - 1, (int) heldStepIndex)];
        bool stale = false;
        for (size_t i = 0; i < encoders.size() && ! stale; ++i)
        {
            const int k = encoderParam[i];
            if (k < 0 || encoders[i] == nullptr || encoders[i]->isMouseButtonDown())
                continue;
            const float wanted = lockOn (step, k).value_or (p.rawValues[(size_t) (line * perLine + k)]->load());
            stale = std::abs (encoders[i]->getValue() - (double) wanted) > encoderTolerance;
        }
        if (stale)
            bindDesk();
    }

    // 14. FOLLOW moves the step page with the playing step.
    if (sequenceGrid.follow && view.viewPlaying && view.step[line] >= 0 && stepPage != view.step[line] / stepsPerPage)
        stepPage = view.step[line] / stepsPerPage;

    // 15.-17. What moves: the shown view, the desk screen and the CENTRAL column.
    // The board only when something it draws from changed or its cords move (it costs most).
    if (sequenceShown)
        sequenceGrid.repaint();
    else
        refreshBoard();
    refreshScreen();
    refreshMixer();

    // A HEAR release the full queue refused goes again.
    if (hearNote.releaseWaiting)
        sendHearRelease();

    // 18.-19. The status line.
    updateSilenceHint();
    expireMessage();
}

// The screen's texts and picture are pure functions of the desk's reading (DeskReading): it is
// repainted when the reading, with the part of the display record it draws, differs from the one
// it was last repainted for.
void VornTembraEditor::refreshScreen()
{
    const auto reading = deskReading();
    auto now = std::make_unique<ScreenShown>();
    now->view = vorn::tembra::ui::shownView (reading);
    now->pattern = reading.pattern;
    now->cords = reading.cords;
    for (size_t i = 0; i < now->values.size(); ++i)
        now->values[i] = processorRef.rawValues[i]->load();
    now->state = { reading.page, reading.section, reading.heldStep, reading.holdLit ? 1 : 0, reading.line, reading.standalone ? 1 : 0 };
    std::copy (reading.encoderParam.begin(), reading.encoderParam.end(), now->state.begin() + 6);
    now->newTrig = reading.newTrig;
    now->presetName = reading.presetName;

    if (screenShown != nullptr && sameOnScreen (screenShown->view, now->view) && screenShown->pattern == now->pattern
        && VornTembraProcessor::sameCords (screenShown->cords, now->cords)
        && std::memcmp (screenShown->values.data(), now->values.data(), sizeof (now->values)) == 0 && screenShown->state == now->state
        && screenShown->newTrig == now->newTrig && screenShown->presetName == now->presetName)
        return;
    screenShown = std::move (now);
    deskView.repaint (screenArea.getIntersection (deskView.getLocalBounds()));
}

void VornTembraEditor::refreshMixer()
{
    MixerShown now;
    for (int n = 0; n < VornTembraProcessor::numLines; ++n)
    {
        now.meters[(size_t) n] = juce::roundToInt (256.0f * juce::jlimit (0.0f, 50.0f, 100.0f * view.level[n]));
        for (int k = 0; k < 3; ++k)
            now.values[(size_t) (3 * n + k)] = processorRef.rawValues[(size_t) (n * perLine + (k == 0 ? 0 : 2 + k))]->load();
    }
    now.selected = processorRef.held.selectedLine;
    now.skin = (std::int32_t) vorn::tembra::currentSkin();

    if (mixerShown.has_value() && mixerShown->meters == now.meters && mixerShown->values == now.values && mixerShown->selected == now.selected
        && mixerShown->skin == now.skin)
        return;
    mixerShown = now;
    content.repaint (mixerArea.getIntersection (content.getLocalBounds()));
}
