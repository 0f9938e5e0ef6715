/*
 * Points the desk's encoders at whatever the page, the selected line and the held step call for,
 * and carries their moves back. bindDesk either ties an encoder to a parameter through an
 * attachment or loads it by hand from a step; encoderMoved handles the second kind, writing to the
 * template for new trigs or to the held step. Moves on a held step gather in one stroke, opened by
 * the first move and ended by encoderLetGo or closeDeskStroke, which makes them one undo step.
 * Code that changes the page, the line or the held step has to call bindDesk afterwards, or the
 * encoders go on showing the old target.
 */
#include "desk/DeskTables.h"
#include "desk/StepWord.h"
#include "editor/VornTembraEditor.h"
#include "model/ParamTable.h"

namespace
{
    using namespace vorn::tembra::ui;

    constexpr int lastLine = VornTembraProcessor::numLines - 1;
    constexpr int lastStep = vorn::tembra::kStepsPerLine - 1;
    constexpr int glideK = 5;
    // A move made without the mouse (wheel, keys, MIDI) closes its stroke this long after.
    constexpr int strokeCloseMs = 400;

    // The pages between TRIG and FX. Page n uses row n - 1 of kPageControls and section n - 1.
    bool isSoundPage (int page) noexcept { return page >= 1 && page < kFxPage; }

    juce::String fxTip (int p)
    {
        auto tip = vorn::tembra::getParamSpec (p).name;
        if (p == vorn::tembra::kDirRoot || p == vorn::tembra::kDirScale || p == vorn::tembra::kDirFollow)
            tip << "  |  FOR A CORD INTO PITCH (STEPS AND KEYS PLAY AS WRITTEN)";
        else if (p == vorn::tembra::kEscGain)
            tip << "  |  THROUGH PLAYS THE SIDE CHAIN AFTER THIS GAIN";
        return tip;
    }

    // The undo label of a held-step stroke: the lock's knob on a sound page, the field on TRIG.
    juce::String strokeName (int page, int encoderParam, int index, int line, int step)
    {
        const bool soundPage = isSoundPage (page);
        const auto name = soundPage ? vorn::tembra::knobLabel (encoderParam) : juce::String (kTrigFields[(size_t) index]);
        return (soundPage ? "LOCK  " : "STEP  ") + name + "  LINE " + juce::String (line + 1) + " " + vorn::tembra::stepWord (step);
    }

    juce::NormalisableRange<double> toDouble (juce::NormalisableRange<float> const& r)
    {
        // Copies the five plain fields, since a Slider works in double. Conversion functions,
        // which a JUCE range may also hold, are not among them.
        return { (double) r.start, (double) r.end, (double) r.interval, (double) r.skew, r.symmetricSkew };
    }

    // The first used lock of the step on control k, or null.
    vorn::tembra::Step::Lock* lockOn (vorn::tembra::Step& s, int k) noexcept
    {
        // The pointer leads into the step itself, so writing through it edits the step. Removing
        // or moving locks makes it point at something else.
        for (int i = 0; i < juce::jlimit (0, vorn::tembra::kMaxLocks, s.lockCount); ++i)
            if (s.locks[(size_t) i].param == k)
                return &s.locks[(size_t) i];
        return nullptr;
    }
}

void VornTembraEditor::selectPage (int page)
{
    deskPage = juce::jlimit (0, kFxPage, page);
    // The section follows the page. Going to FX keeps a section already beyond the module slots
    // and otherwise falls back to the echo; TRIG leaves the section as it was.
    if (isSoundPage (page))
        deskSection = page - 1;
    else if (page >= kFxPage && deskSection <= kMaxModuleSlot)
        deskSection = kEchoSection;

    for (int i = 0; i < (int) pageKeys.size(); ++i)
        if (pageKeys[(size_t) i] != nullptr)
            pageKeys[(size_t) i]->setToggleState (i == deskPage, juce::dontSendNotification);

    bindDesk();
    boardView.repaint();
}

// Points the encoders at what the page, the selected line and the held step call for.
void VornTembraEditor::bindDesk()
{
    // The encoders are about to point elsewhere: a stroke they were making ends now, as its own
    // undo step.
    closeDeskStroke();

    // Setting ranges and making attachments can fire onValueChange. While this flag is up
    // encoderMoved ignores those calls; without it, binding alone would write values into the held
    // step or the template.
    bindingDesk = true;
    // The old attachments go before any range or value changes, since one still listening would
    // pass the new page's settings on to the old page's parameter.
    while (! deskAttachments.empty())
        deskAttachments.pop_back();

    auto& held = processorRef.held;
    shownLine = held.selectedLine;
    const int line = juce::jlimit (0, lastLine, (int) held.selectedLine);
    // Null when no step is held, and the branches below choose by that. It points into the held
    // pattern and is not kept after this call.
    vorn::tembra::Step* step = heldStepIndex >= 0 ? &held.pattern.lines[(size_t) line].steps[(size_t) juce::jlimit (0, lastStep, (int) heldStepIndex)]
                                                  : nullptr;
    const auto tint = (juce::int64) pageTint (deskPage, deskSection).getARGB();

    for (int j = 0; j < (int) encoders.size(); ++j)
    {
        auto& encoder = *encoders[(size_t) j];
        auto& properties = encoder.getProperties();
        // Each encoder starts from a clean state, because the page before may have left it
        // disabled, marked as locked or open to MIDI learn.
        properties.set ("locked", false);
        properties.set ("tint", tint);
        properties.set ("bipolar", false);
        properties.remove ("midiTarget");
        encoder.setEnabled (true);
        encoderParam[(size_t) j] = -1;

        if (deskPage == kTrigPage)
        {
            // The range comes before the value: a slider clips what it is given to its current
            // range, which may still be another page's.
            encoder.setNormalisableRange (trigRange (j));
            encoder.setValue (trigFieldValue (step != nullptr ? *step : newTrigStep, j), juce::dontSendNotification);
            properties.set ("bipolar", trigBipolar (j));
            encoder.setTooltip (juce::String (kTrigFields[(size_t) j]) + (step != nullptr ? "  (" + vorn::tembra::stepWord (heldStepIndex) + ")" : juce::String ("  (WHAT A NEW TRIG TAKES)")));
            encoderParam[(size_t) j] = j;
            continue;
        }

        if (deskPage == kFxPage)
        {
            const int p = fxParams (deskSection)[(size_t) j];
            // A negative entry is an unused place: the encoder is disabled and its parameter stays
            // -1.
            if (p < 0)
            {
                encoder.setEnabled (false);
                continue;
            }
            encoderParam[(size_t) j] = p;
            properties.set ("midiTarget", p);
            encoder.setTooltip (fxTip (p));
            // The attachment sets the slider's range and value from the parameter and carries
            // moves both ways, so FX encoders act on the parameter even while a step is held.
            deskAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                processorRef.parameters, processorRef.params[(size_t) p]->paramID, encoder));
            continue;
        }

        const int k = kPageControls[(size_t) deskPage - 1][(size_t) j];
        if (k < 0)
        {
            encoder.setEnabled (false);
            continue;
        }
        encoderParam[(size_t) j] = k;
        properties.set ("bipolar", vorn::tembra::getLineSpec (k).min < 0.0f);
        // Index over all lines: the third line's control 5 is 2 * kParamsPerLine + 5.
        const int g = line * vorn::tembra::kParamsPerLine + k;
        const auto& name = vorn::tembra::getParamSpec (g).name;

        if (step != nullptr)
        {
            const auto* lock = lockOn (*step, k);
            encoder.setTooltip (name + "  |  LOCK ON " + vorn::tembra::stepWord (heldStepIndex) + " (RIGHT-CLICK: REMOVE THE LOCK)");
            // No attachment here, so turning the encoder edits the lock and leaves the line's
            // parameter alone. The range is the parameter's own because a lock stores a plain
            // value on the same scale.
            encoder.setNormalisableRange (toDouble (processorRef.params[(size_t) g]->getNormalisableRange()));
            // Without a lock the encoder shows the parameter's present value, and a first turn
            // starts from there.
            encoder.setValue (lock != nullptr ? (double) lock->value : (double) processorRef.rawValues[(size_t) g]->load(), juce::dontSendNotification);
            properties.set ("locked", lock != nullptr);
        }
        else
        {
            encoder.setTooltip (name + (k == glideK ? juce::String ("  |  A SLIDE STEP GLIDES OVER ITS OWN LENGTH") : juce::String()));
            properties.set ("midiTarget", g);
            deskAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                processorRef.parameters, processorRef.params[(size_t) g]->paramID, encoder));
        }
    }

    for (auto& encoder : encoders)
        encoder->repaint();
    // Lowered only after the last attachment exists, as making one can also move its slider.
    bindingDesk = false;
    deskView.repaint();
}

// An encoder's value changed: the template for new trigs, or a stroke on the held step. The
// parameter pages without a held step need nothing here: the attachment moved the parameter.
void VornTembraEditor::encoderMoved (int index)
{
    if (bindingDesk || index < 0 || index >= (int) encoders.size())
        return;

    auto& encoder = *encoders[(size_t) index];
    const auto v = (float) encoder.getValue();
    auto& held = processorRef.held;
    const int line = held.selectedLine;
    const int step = heldStepIndex;

    if (step < 0)
    {
        if (deskPage == kTrigPage)
        {
            // The template belongs to the editor and not to the pattern, so this needs neither an
            // undo stroke nor publishing.
            setTrigField (newTrigStep, index, v);
            deskView.repaint();
        }
        return;
    }
    if (deskPage == kFxPage)
        return;

    // The stroke is named now, after the step it begins on, in case something else ends it.
    if (! processorRef.strokeSnapshot.has_value())
        processorRef.beginStroke (strokeName (deskPage, encoderParam[(size_t) index], index, line, step));

    const bool soundPage = isSoundPage (deskPage);

    // The snapshot is checked again after beginStroke: without one the step stays untouched, so no
    // change escapes undo.
    if (step <= lastStep && line >= 0 && line <= lastLine && processorRef.strokeSnapshot.has_value())
    {
        auto& s = held.pattern.lines[(size_t) line].steps[(size_t) step];
        if (soundPage)
        {
            const int k = encoderParam[(size_t) index];
            auto* lock = lockOn (s, k);
            if (lock == nullptr && s.lockCount < vorn::tembra::kMaxLocks)
            {
                // The new lock goes in the first free slot. A negative count is taken as 0, as
                // lockOn takes it, so the lookup after this finds the new entry.
                s.locks[(size_t) juce::jmax (0, s.lockCount)] = { k, v };
                s.lockCount = juce::jmax (0, s.lockCount) + 1;
                lock = lockOn (s, k);
            }
            if (lock != nullptr)
            {
                lock->value = v;
                // On an empty step the first lock brings a lock trig, which applies locks without
                // playing a note.
                if (! s.trig && ! s.lockTrig)
                    s.lockTrig = true;
            }
            else if (processorRef.onStatus)
            {
                processorRef.onStatus ("LOCKS  |  A STEP HOLDS " + juce::String (vorn::tembra::kMaxLocks) + " LOCKS AT MOST");
            }
            // Only a lock the step holds shows as one.
            encoder.getProperties().set ("locked", lock != nullptr);
            encoder.repaint();
        }
        else
        {
            setTrigField (s, index, v);
        }
        // Published at each move and not at the end of the stroke, so the change goes out while
        // the knob still turns.
        processorRef.publishPattern (held.pattern, held.currentPattern);
    }

    deskView.repaint();
    boardView.repaint();

    if (encoder.isMouseButtonDown())
        return; // the drag's end lets go
    // The editor may be closed before the delay runs out; the safe pointer is then null and the
    // call does nothing.
    juce::Component::SafePointer<VornTembraEditor> safe (this);
    juce::Timer::callAfterDelay (strokeCloseMs, [safe, index]
                                 {
                                     if (safe == nullptr)
                                         return;
                                     auto* knob = safe->encoders[(size_t) index].get();
                                     // If the mouse has taken hold of this knob in the meantime,
                                     // the stroke is left for onDragEnd to close.
                                     for (auto& source : juce::Desktop::getInstance().getMouseSources())
                                         if (source.isDragging() && source.getComponentUnderMouse() == knob)
                                             return;
                                     safe->encoderLetGo (index); });
}

// Closes the held step's stroke as one undo step named after the encoder and the step.
void VornTembraEditor::encoderLetGo (int index)
{
    // A delayed call often arrives after the stroke was closed elsewhere. The missing snapshot
    // then makes it do nothing.
    if (! processorRef.strokeSnapshot.has_value() || heldStepIndex < 0 || index < 0 || index >= (int) encoders.size())
        return;
    const auto label = processorRef.strokeLabel;
    processorRef.endStroke (label.isNotEmpty() ? label : strokeName (deskPage, encoderParam[(size_t) index], index, processorRef.held.selectedLine, heldStepIndex));
}

// Unlike encoderLetGo this needs no encoder and no held step, so it can be called from any place
// that is about to change either.
void VornTembraEditor::closeDeskStroke()
{
    if (processorRef.strokeSnapshot.has_value())
        processorRef.closeStroke();
}
