/*
 * Creates the desk's keys and knobs, hands them their texts and ties them to the editor's actions.
 * A trig key press goes through trigKeyPressed, which sends it to deskFunction while FUNC is lit
 * and otherwise to the step menu or the step click; stepPage decides which sixteen steps the keys
 * stand for. Encoder moves go to encoderMoved and encoderLetGo. Actions that clear steps or drop
 * the held one first close any open knob stroke, so that it stays a separate undo step, and then
 * call bindDesk to refresh the encoders. HEAR keeps its own small state, so that a note's release
 * is not lost when the queue is full.
 */
#include "desk/DeskTables.h"
#include "desk/StepWord.h"
#include "editor/VornTembraEditor.h"
#include "processor/CordWiring.h"

namespace
{
    using namespace vorn::tembra::ui;

    // A position in the processor's params array, used both for the attachment and as the MIDI
    // target. It has to move along if parameters are inserted before it.
    constexpr int outputLevelIndex = 413;
    constexpr int encoderDragPixels = 220;
    constexpr int stepsPerPage = 16;
    constexpr int lastLine = VornTembraProcessor::numLines - 1;
    // MIDI targets for keys that are no parameters. They share the midiTarget property with
    // parameter indices, so they must stay clear of that range.
    constexpr int fillTarget = 100006, playTarget = 100004;
    constexpr int lineKind = 5;

    // Read by page number, so the order must match kPageNames and the page keys.
    const char* const kPageTips[] = {
        "TRIG: the held step's NOTE, VELOCITY, LENGTH, MICRO, RETRIG, RATE, CONDITION, CHANCE (no step held: what a new trig takes)",
        "SRC: TIMBRE, the ring",
        "FLTR: BOCINA, the mouthpiece",
        "AMP: COLGAR, hang up (the low-pass gate)",
        "ENV: LLAMADA, the call (the envelope)",
        "LFO: ESPERA, hold music",
        "LINE: CENTRAL, the line's strip (level, pan, sends, glide)",
        "FX: LARGA DISTANCIA, the echo (A) and the space (B)",
    };
    // These four fill editKeys 0 to 3 in this order. buildDesk attaches the actions by the same
    // numbers, so a swap here would put a name on the wrong action.
    const char* const kSubKeyNames[] = { "HOLD", "CABLE", "COND", "CLR" };
    const char* const kSubKeyTips[] = {
        "HOLD: while lit, clicking a step holds it (its locks on the encoders) instead of turning it on. Alt-click a step does the same",
        "CABLE: while a step is held, a cord you click or drag is a CABLE LOCK on that step (lit), or the cord itself (dark)",
        "COND: the held step's trig condition (1:2 .. 8:8, FILL, PRE, NEI, 1ST and their NOTs)",
        "CLR: the held step's locks and cable locks, all off (one undo step)",
    };
    const char* const levelTip = "LEVEL: TEMBRA's output";
    const char* const trigTip = "A STEP: click a trig on / off. SHIFT: a lock trig. ALT (or HOLD lit): hold it, its locks on the encoders. RIGHT-CLICK: the step. FUNC + key: the legend under it";
    const char* const funcTip = "FUNC: lit, the trig keys do what is printed under them (LINE 1 .. 8, PAGE 1 .. 4, COPY CLEAR PASTE MUTE)";
    const char* const fillTip = "FILL: the FILL conditions play while it is lit (MIDI LEARN it to a pad to hold it)";
    const char* const recTip = "REC (NOTES): while the sequence plays, the notes you play go onto the selected line's nearest step (each note one undo step)";
    const char* const hearTip = "HEAR: press to play the selected line (the TRIG page's note), let go to stop";
    const char* const playTip = "PLAY: the standalone's clock (in a DAW the sequence follows the transport)";
    const char* const stopTip = "STOP: the standalone's clock stops (and goes back to the start)";
    const char* const undoClause = "  |  UNDO TAKES IT BACK";

    // A knob of the desk: rotary, no text box, its value shown while dragged and on hover.
    void encoderLook (juce::Slider& knob)
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setPopupDisplayEnabled (true, true, nullptr, 2000);
        knob.getProperties().set ("style", "encoder");
    }

    juce::String lineWord (int line) { return "LINE " + juce::String (line + 1); }
}

// Builds the desk's controls on the canvas, with their captions, tooltips, looks and actions.
void VornTembraEditor::buildDesk()
{
    // Added first, so the controls added after it lie in front and receive the mouse.
    content.addAndMakeVisible (deskView);
    installDeskScreen();

    encoderLook (levelKnob);
    levelKnob.setTooltip (levelTip);
    levelKnob.getProperties().set ("midiTarget", outputLevelIndex);
    // Kept in sliderAttachments and not in deskAttachments, which bindDesk empties at each rebind:
    // the level knob stays tied to its parameter on all pages.
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.parameters, processorRef.params[(size_t) outputLevelIndex]->paramID, levelKnob));
    content.addAndMakeVisible (levelKnob);

    for (int i = 0; i < (int) encoders.size(); ++i)
    {
        auto& encoder = encoders[(size_t) i];
        encoder = std::make_unique<vorn::tembra::ui::Learnable<juce::Slider>>();
        encoderLook (*encoder);
        // Dragging this many pixels covers the whole range, so 110 pixels move a linear knob by
        // half of it.
        encoder->setMouseDragSensitivity (encoderDragPixels);
        // The callbacks capture the position and not a parameter, because what an encoder controls
        // changes with the page.
        encoder->onValueChange = [this, i]
        { encoderMoved (i); };
        encoder->onDragEnd = [this, i]
        { encoderLetGo (i); };
        content.addAndMakeVisible (*encoder);
    }

    for (int i = 0; i < (int) pageKeys.size(); ++i)
    {
        auto& key = pageKeys[(size_t) i];
        key = std::make_unique<RubberKey> (kPageNames[i]);
        key->setButtonText (kPageNames[i]);
        key->setTooltip (kPageTips[i]);
        key->onClick = [this, i]
        {
            if (i >= 1 && i < kFxPage)
                deskSection = i - 1;
            else if (i == kFxPage && deskSection <= kMaxModuleSlot)
                deskSection = kEchoSection;
            selectPage (i);
        };
        content.addAndMakeVisible (*key);
    }
    // Starts at 1, so the TRIG key keeps its own lamp colour. The FX key takes the echo's tint.
    for (int i = 1; i < (int) pageKeys.size(); ++i)
        pageKeys[(size_t) i]->lampColour = pageTint (i, kEchoSection);

    for (int i = 0; i < (int) editKeys.size(); ++i)
    {
        // Keys from 4 on choose a step page: key 5 gives n = 1 and the caption "17-32".
        const bool stepPageKey = i >= 4;
        const int n = i - 4;
        const auto caption = stepPageKey ? juce::String (stepsPerPage * n + 1) + "-" + juce::String (stepsPerPage * n + stepsPerPage)
                                         : juce::String (kSubKeyNames[i]);
        auto& key = editKeys[(size_t) i];
        key = std::make_unique<RubberKey> (caption);
        key->setButtonText (caption);
        if (stepPageKey)
        {
            key->setTooltip ("PAGE " + juce::String (n + 1) + ": steps " + juce::String (stepsPerPage * n + 1) + " .. "
                             + juce::String (stepsPerPage * n + stepsPerPage) + " on the lamps and the trig keys");
            // Changes which steps the trig keys and lamps show. The held step stays held even when
            // it lies on another page.
            key->onClick = [this, n]
            {
                stepPage = n;
                boardView.repaint();
            };
        }
        else
        {
            key->setTooltip (kSubKeyTips[i]);
        }
        content.addAndMakeVisible (*key);
    }

    editKeys[0]->onClick = [this]
    {
        // Lighting HOLD holds nothing yet, it changes what a click on a step does. Putting it out
        // also drops the step that is held.
        holdMode = ! holdMode;
        editKeys[0]->setToggleState (holdMode, juce::dontSendNotification);
        if (holdMode)
        {
            say ("HOLD  |  CLICK A STEP TO HOLD IT");
            return;
        }
        // The stroke ends while its step is still held. After that bindDesk sees -1 and returns
        // the encoders to the parameters or to the template for new trigs.
        closeDeskStroke();
        heldStepIndex = -1;
        bindDesk();
        boardView.repaint();
        say ("HOLD  |  OFF");
    };
    // The lamp takes its first state from the member, so the two agree before the first click.
    editKeys[1]->setToggleState (cableMode, juce::dontSendNotification);
    editKeys[1]->onClick = [this]
    {
        cableMode = ! cableMode;
        editKeys[1]->setToggleState (cableMode, juce::dontSendNotification);
        say (cableMode ? "CABLE  |  WHILE A STEP IS HELD, CORDS ARE CABLE LOCKS" : "CABLE  |  CORDS ARE THE CORDS");
    };
    editKeys[2]->onClick = [this]
    {
        if (heldStepIndex >= 0)
            showConditionMenu (processorRef.held.selectedLine, heldStepIndex, editKeys[2].get());
        else
            say ("COND  |  HOLD A STEP FIRST (ALT-CLICK IT)");
    };
    editKeys[3]->onClick = [this]
    {
        if (heldStepIndex < 0)
        {
            say ("CLR  |  HOLD A STEP FIRST (ALT-CLICK IT)");
            return;
        }
        // Knob moves still open become an undo step of their own, apart from the clearing that
        // follows.
        closeDeskStroke();
        const int step = heldStepIndex;
        const bool changed = processorRef.clearLocks (processorRef.held.selectedLine, step);
        // The encoders may still show the removed locks' values and marks, so they are bound
        // again.
        bindDesk();
        say ("LOCKS  |  " + vorn::tembra::stepWord (step) + " CLEARED" + (changed ? undoClause : ""));
    };

    for (int i = 0; i < (int) trigKeys.size(); ++i)
    {
        auto& key = trigKeys[(size_t) i];
        key = std::make_unique<TrigKey>();
        key->setName ("step");
        key->setTooltip (trigTip);
        // Passes the key's place, not a step: the step is worked out at the press, from the page
        // shown then.
        key->onPress = [this, i] (juce::MouseEvent const& e)
        { trigKeyPressed (i, e.mods, e.getScreenPosition()); };
        content.addAndMakeVisible (*key);
    }

    const std::pair<RubberKey*, const char*> tips[] = { { &funcKey, funcTip }, { &fillKey, fillTip }, { &recKey, recTip }, { &hearKey, hearTip }, { &playKey, playTip }, { &stopKey, stopTip } };
    for (const auto& [key, tip] : tips)
    {
        key->setButtonText (key->getName());
        key->setTooltip (tip);
    }
    funcKey.onClick = [this]
    {
        funcMode = ! funcMode;
        funcKey.setToggleState (funcMode, juce::dontSendNotification);
    };
    fillKey.onClick = [this]
    { processorRef.fillOn().store (! processorRef.fillOn().load()); };
    recKey.onClick = [this]
    {
        const bool on = ! processorRef.recordOn().load();
        processorRef.recordOn().store (on);
        say (on ? "REC  |  PLAY NOTES INTO LINE " + juce::String (processorRef.held.selectedLine + 1) : juce::String ("REC  |  OFF"));
    };
    // Uses onStateChange because onClick reports a finished click, while HEAR needs the press and
    // the release separately. Hovering also changes the state, and hearChanged filters that out.
    hearKey.onStateChange = [this]
    { hearChanged (hearKey.getState() == juce::Button::buttonDown); };
    playKey.onClick = [this]
    { processorRef.standalonePlay().store (true); };
    stopKey.onClick = [this]
    { processorRef.standalonePlay().store (false); };
    fillKey.getProperties().set ("midiTarget", fillTarget);
    playKey.getProperties().set ("midiTarget", playTarget);

    for (auto* key : { &funcKey, &fillKey, &recKey, &hearKey })
        content.addAndMakeVisible (key);
    for (auto* key : { &playKey, &stopKey })
    {
        // Added without being shown, then made visible only when the desk runs standalone, since
        // these keys drive the standalone's clock.
        content.addChildComponent (key);
        key->setVisible (deskView.standalone);
    }
}

void VornTembraEditor::trigKeyPressed (int key, juce::ModifierKeys const& modifiers, juce::Point<int> where)
{
    if (key < 0 || key >= (int) trigKeys.size())
        return;
    // FUNC is looked at first, so while it is lit a right-click also does the printed function and
    // opens no menu.
    if (funcMode)
    {
        deskFunction (key);
        return;
    }
    // Key 3 with stepPage 1 is 3 + 16 * 1 = 19, shown as STEP 20.
    const int step = key + stepsPerPage * stepPage;
    if (modifiers.isPopupMenu())
        showStepMenu (processorRef.held.selectedLine, step, where);
    else
        stepClicked (processorRef.held.selectedLine, step, modifiers);
}

// What trig key key does with FUNC lit: the legend printed under it. FUNC then goes dark.
void VornTembraEditor::deskFunction (int key)
{
    auto& held = processorRef.held;
    // The line is clamped because it indexes the pattern below.
    const int line = juce::jlimit (0, lastLine, (int) held.selectedLine);
    const int first = stepsPerPage * stepPage;
    const auto pageLabel = lineWord (line) + " PAGE " + juce::String (stepPage + 1);

    // Done before any of the functions, so that a knob stroke on the held step does not run into a
    // paste, a clear or a change of line.
    closeDeskStroke();
    // Keys 0 to 7 choose a line, 8 to 11 a page, 12 copies, 13 clears, 14 pastes and the last
    // mutes.
    if (key < 8)
    {
        selectLine (key);
        say (lineWord (key) + " ON THE DESK");
    }
    else if (key < 12)
    {
        // Key 10 gives stepPage 2, which shows steps 33 to 48.
        stepPage = key - 8;
        boardView.repaint();
    }
    else if (key == 12)
    {
        const auto& steps = held.pattern.lines[(size_t) line].steps;
        // Copies the sixteen steps by value, so later edits of the line leave the clipboard as it
        // was.
        pageClipboard.assign (steps.begin() + first, steps.begin() + first + stepsPerPage);
        say ("COPY  |  " + lineWord (line) + " STEPS " + juce::String (first + 1) + " .. " + juce::String (first + stepsPerPage));
    }
    else if (key == 13)
    {
        // Clearing is a paste of sixteen default steps, so it takes the same path and has the same
        // kind of undo label as PASTE.
        const bool changed = processorRef.pasteSteps (line, first, std::vector<vorn::tembra::Step> ((size_t) stepsPerPage), pageLabel + " CLEARED");
        // The held step is dropped even when it lies on another page, and the encoders are then
        // bound without one.
        heldStepIndex = -1;
        bindDesk();
        boardView.repaint();
        say ("CLEAR  |  THIS PAGE OF " + lineWord (line) + (changed ? undoClause : ""));
    }
    else if (key == 14)
    {
        if (pageClipboard.empty())
        {
            say ("PASTE  |  COPY A PAGE FIRST (FUNC + 13)");
        }
        else
        {
            // A cable lock pasted into another line keeps only cords that go into that line.
            vorn::tembra::CordMap kept;
            for (int c = 0; c < vorn::tembra::kMaxCords; ++c)
                kept[(size_t) c] = c < held.cords.count && held.cords.cords[(size_t) c].toLine == line ? c : -1;
            // Works on a second copy, so the clipboard keeps its cable locks for a later paste
            // into another line.
            auto copy = pageClipboard;
            for (auto& step : copy)
                vorn::tembra::renumberCableLocks (step, kept);

            const bool changed = processorRef.pasteSteps (line, first, copy, pageLabel + " PASTED");
            say ("PASTE  |  " + lineWord (line) + (changed ? undoClause : ""));
        }
    }
    else
    {
        togglePower (held.selectedLine, lineKind);
    }

    funcMode = false;
    funcKey.setToggleState (false, juce::dontSendNotification);
    boardView.repaint();
}

void VornTembraEditor::hearChanged (bool down)
{
    // Runs at each change of the button's state, including the mouse passing over it. Only a real
    // change between down and up goes on.
    if (down == hearNote.down)
        return;
    hearNote.down = down;
    if (down)
    {
        // A release still waiting goes first, so the engine hears the notes in their order; while
        // it cannot go, the queue is full and this press is lost, which leaves nothing sounding.
        if (hearNote.releaseWaiting)
            sendHearRelease();
        // The press has already been noted as down, so letting go still comes through below and
        // tries the waiting release again.
        if (hearNote.releaseWaiting)
            return;
        // Line and note are stored at the press. The release then names the same note even if the
        // selected line or the template changes while the key is down.
        hearNote.line = juce::jlimit (0, lastLine, (int) processorRef.held.selectedLine);
        hearNote.note = newTrigStep.note;
        processorRef.pushUiNote (hearNote.line, hearNote.note, newTrigStep.velocity, true);
        return;
    }

    // Marked as waiting before it is sent, so a refused release stays on record until a later
    // attempt gets through.
    hearNote.releaseWaiting = true;
    sendHearRelease();
}

void VornTembraEditor::sendHearRelease()
{
    // The mark is taken off only when the queue accepts the release. Otherwise the next press or
    // release of HEAR tries again.
    if (processorRef.pushUiNote (hearNote.line, hearNote.note, 0.0f, false))
        hearNote.releaseWaiting = false;
}
