/*
 * Fills the editor's one status strip and names finished knob gestures for the undo history. Three
 * texts compete for the strip: a timed message wins over a hint, and a hint wins over the reason
 * why the selected line is silent. Each setter stores its text and repaints just the strip. For
 * undo, the current parameter values are compared with those saved in gestureStart, and the
 * difference becomes the transaction's name.
 */
#include "editor/StatusLine.h"

#include "docks/ui/HistoryPanel.h"
#include "editor/GestureWatch.h"
#include "editor/VornTembraEditor.h"
#include "model/ParamTable.h"

#include <cmath>

namespace vorn::tembra
{
    namespace
    {
        // Parameters lie in blocks of 50 per line, and the constants ending in K are offsets
        // inside a block. For line index 2 the block starts at 100, so its level is 101 and its
        // colgar switch 124. The sequencer and output level are absolute indices.
        constexpr int perLine = 50;
        constexpr int lineOnK = 0, lineLevelK = 1, timbreOnK = 6, colgarOnK = 24;
        constexpr int sequencerIndex = 400, outputLevelIndex = 413;
    }

    // The order of the tests sets which reason is shown when several hold. A muted line with its
    // level down reports only the mute.
    juce::String silenceHintFor (int line, std::function<float (int)> const& value, bool anyCord, LineSeq const& steps)
    {
        const auto name = "LINE " + juce::String (line + 1);
        const int base = line * perLine;
        if (value (base + lineOnK) < 0.5f)
            return name + " IS MUTED (ITS KEY)  |  IT PLAYS NOTHING";
        if (value (base + lineLevelK) < 0.01f)
            return name + " LEVEL ALL THE WAY DOWN (CENTRAL)";
        // A cord anywhere in the patch silences this rule, even if it does not feed this line,
        // since only its existence is passed in.
        if (value (base + timbreOnK) < 0.5f && ! anyCord)
            return "TIMBRE OFF  |  NOTHING GOES INTO THE LINE";
        if (value (base + colgarOnK) < 0.5f)
            return "COLGAR OFF  |  A PLAIN VCA: NO VACTROL, NO TONE";

        bool anyTrig = false;
        for (const auto& step : steps.steps)
            anyTrig = anyTrig || step.trig;
        // A line without a single trig skips this hint, as starting the sequencer would not make
        // it play.
        if (anyTrig && value (sequencerIndex) < 0.5f)
            return "THE SEQUENCER IS OFF (RESET > PLAY TURNS IT ON)  |  THE STEPS WAIT";
        if (value (outputLevelIndex) < -23.0f)
            return "LEVEL ALL THE WAY DOWN";
        return {};
    }

    // A count of 1 shows both values; a count of 3 gives the first name and "+ 2 MORE". Zero or
    // less needs none of the other fields.
    juce::String gestureLabel (GestureChange const& change)
    {
        if (change.count <= 0)
            return "CHANGE";
        if (change.count == 1)
            return change.name + "  " + change.oldText + " > " + change.newText;
        return change.name + " + " + juce::String (change.count - 1) + " MORE";
    }
}

namespace
{
    constexpr std::uint32_t messageLifeMs = 5000;
    // Differences up to this size, in the parameter's own units, count as float rounding and not
    // as a change.
    constexpr float unchanged = 0.000001f;

    float plainValue (juce::RangedAudioParameter const& p) { return p.convertFrom0to1 (p.getValue()); }
}

juce::Rectangle<int> VornTembraEditor::statusStrip() { return { 200, 48, 840, 15 }; }

juce::String VornTembraEditor::statusText() const
{
    if (message.isNotEmpty())
        return message;
    if (hint.isNotEmpty())
        return hint;
    return silenceHint;
}

// Replaces the running message and restarts its life, so a second message gets its full five
// seconds. An empty text uncovers the hint beneath.
void VornTembraEditor::say (juce::String const& text)
{
    message = text;
    messageTime = juce::Time::getMillisecondCounter();
    content.repaint (statusStrip().getIntersection (content.getLocalBounds()));
}

void VornTembraEditor::expireMessage()
{
    // While a learn target is set (zero or above) the message stays, however old it is.
    if (message.isEmpty() || processorRef.midiMap->learnTarget.load() >= 0)
        return;
    // The counter is an unsigned 32-bit millisecond count, so the subtraction stays right when it
    // wraps. It is above 5000, not at it, that the text goes.
    if (juce::Time::getMillisecondCounter() - messageTime > messageLifeMs)
    {
        message.clear();
        content.repaint (statusStrip().getIntersection (content.getLocalBounds()));
    }
}

void VornTembraEditor::setHint (juce::String const& text)
{
    // An unchanged text costs no repaint, so this may be called often.
    if (text == hint)
        return;
    hint = text;
    content.repaint (statusStrip().getIntersection (content.getLocalBounds()));
}

void VornTembraEditor::updateSilenceHint()
{
    const auto& held = processorRef.held;
    // The line is clamped because it indexes both the parameter blocks and the pattern's lines.
    const int line = juce::jlimit (0, VornTembraProcessor::numLines - 1, (int) held.selectedLine);
    const auto& raw = processorRef.rawValues;
    const auto text = vorn::tembra::silenceHintFor (
        line, [&raw] (int index)
        { return raw[(size_t) index]->load(); },
        held.cords.count > 0, held.pattern.lines[(size_t) line]);
    if (text == silenceHint)
        return;
    silenceHint = text;
    content.repaint (statusStrip().getIntersection (content.getLocalBounds()));
}

// Picks out components by identity, by enclosing dock or by type. Null is never a match.
bool VornTembraEditor::isOwnGesture (juce::Component* c) const
{
    if (c == nullptr)
        return false;
    if (c == &boardView || c == &deskView || c == &sequenceGrid)
        return true;
    // The walk starts at the parent, so the controls inside a RandomDock match but the dock itself
    // does not.
    for (auto* parent = c->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (dynamic_cast<vorn::tembra::ui::RandomDock*> (parent) != nullptr)
            return true;
    if (dynamic_cast<vorn::tembra::ui::VaivenStrip*> (c) != nullptr || dynamic_cast<TrigKey*> (c) != nullptr)
        return true;
    // An encoder matches only while a step is held or desk page 0 is showing.
    for (const auto& encoder : encoders)
        if (encoder.get() == c && (heldStepIndex >= 0 || deskPage == 0))
            return true;
    return false;
}

// Names the current undo transaction after what moved since gestureStart was saved, so it has to
// run before the next transaction begins.
void VornTembraEditor::nameGesture()
{
    auto& undo = processorRef.undoManager;
    // Nothing recorded since the transaction began, or no transaction at all.
    if (undo.getNumActionsInCurrentTransaction() == 0)
        return;
    // A name given earlier is kept, as it says more than a comparison of values can.
    if (undo.getCurrentTransactionName().isNotEmpty())
        return;

    vorn::tembra::GestureChange change;
    float oldValue = 0.0f, newValue = 0.0f;
    int first = -1;
    for (int i = 0; i < VornTembraProcessor::numParams; ++i)
    {
        const float now = plainValue (*processorRef.params[(size_t) i]);
        if (std::abs (now - gestureStart[(size_t) i]) > unchanged)
        {
            // The lowest changed index supplies the name and the texts; later ones only raise the
            // count.
            if (first < 0)
            {
                first = i;
                oldValue = gestureStart[(size_t) i];
                newValue = now;
            }
            ++change.count;
        }
    }

    if (first >= 0)
    {
        const auto& p = *processorRef.params[(size_t) first];
        change.name = vorn::tembra::getParamSpec (first).name.toUpperCase();
        // getText expects a normalised 0 to 1 value, so the plain values are converted back first.
        // Each text is asked for at no more than 24 characters.
        change.oldText = p.getText (p.convertTo0to1 (oldValue), 24).trim();
        change.newText = p.getText (p.convertTo0to1 (newValue), 24).trim();
    }
    // With no parameter changed, the recorded actions still get the plain "CHANGE" label.
    undo.setCurrentTransactionName (vorn::tembra::ui::HistoryPanel::name (vorn::tembra::gestureLabel (change)));
}
