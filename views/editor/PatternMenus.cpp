/*
 * Builds the sequencer view's menus for a pattern slot, for the timing of pattern changes and for
 * a line's row, and carries out the item picked. Each menu takes the same path: a show method
 * builds it from the state of the moment, showOverView opens it, and a chosen method gets the id
 * later, so ids and clipboards are checked again there. The live pattern is held.pattern, while
 * other slots are read from the bank. Edits close an open encoder stroke first, so that it stays
 * an undo step of its own.
 */
#include "docks/ui/HistoryPanel.h"
#include "editor/VornTembraEditor.h"
#include "model/ParamTable.h"
#include "processor/CordWiring.h"
#include "views/editor/ViewMenus.h"

#include <algorithm>
#include <iterator>

namespace
{
    using vorn::tembra::viewwiring::menuLengths;
    using vorn::tembra::viewwiring::showOverView;
    using vorn::tembra::viewwiring::speedName;
    using RowOp = VornTembraProcessor::RowOp;

    constexpr int kLastLine = VornTembraProcessor::numLines - 1;
    constexpr int kSteps = vorn::tembra::kStepsPerLine;
    // Speeds run 0..6, the range speedName has names for. The SPEED menu, its id range and the
    // clamp on a pasted speed all follow this count.
    constexpr int kSpeeds = 7;

    // Pattern menu ids.
    constexpr int kCopyId = 1, kPasteId = 2, kClearId = 3;
    // Row menu ids: the plain items, then EUCLID 100 + k, LENGTH 200 + n and SPEED 300 + s.
    constexpr int kRowCopy = 1, kRowPaste = 2, kRowClear = 3, kRowDouble = 4, kRowLeft = 5, kRowRight = 6, kRowReverse = 7,
                  kRowRandom = 8;
    // The ranges must not meet: kSteps has to stay below 100, or the longest LENGTH id would reach
    // the first SPEED id at 300. Zero stays free because JUCE returns it for a dismissed menu.
    constexpr int kEuclidBase = 100, kLengthBase = 200, kSpeedBase = 300;
    // A doubled row still has to fit into kSteps, so it may start with at most half of them.
    constexpr int kLongestDoubled = kSteps / 2;

    juce::String lineWord (int line) { return "LINE " + juce::String (line + 1); }

    // The raw value is the choice's index, not a 0..1 position.
    int changeChoice (VornTembraProcessor const& p) { return (int) p.rawValues[(size_t) vorn::tembra::kPatChange]->load(); }

    juce::StringArray const& changeChoices() { return vorn::tembra::getParamSpec (vorn::tembra::kPatChange).choices; }

    // The row menu's plain operations.
    struct RowItem
    {
        int id;
        RowOp op;
    };
    // Copy, paste and clear are absent because rowChosen handles them itself; it searches this
    // table last.
    constexpr RowItem kRowOps[] = { { kRowDouble, RowOp::doubled },
                                    { kRowLeft, RowOp::shiftedLeft },
                                    { kRowRight, RowOp::shiftedRight },
                                    { kRowReverse, RowOp::reversed },
                                    { kRowRandom, RowOp::random } };
}

// Returns a reference, so a caller that wants to keep the pattern must copy it. The playing slot
// is read live, with edits made since it was loaded; a slot out of range gives the nearest bank
// entry.
vorn::tembra::Pattern const& VornTembraEditor::patternOfSlot (int slot) const
{
    const auto& held = processorRef.held;
    if (slot == held.currentPattern)
        return held.pattern;
    return processorRef.patternBank[(size_t) juce::jlimit (0, VornTembraProcessor::numSlots - 1, slot)];
}

// Lock trigs count as content too, and the whole step array is searched, so a step beyond the
// line's present length still marks the slot as used.
bool VornTembraEditor::patternHasSteps (int slot) const
{
    for (const auto& line : patternOfSlot (slot).lines)
        for (const auto& step : line.steps)
            if (step.trig || step.lockTrig)
                return true;
    return false;
}

juce::String VornTembraEditor::getChangeText() const
{
    const int i = changeChoice (processorRef);
    const auto& choices = changeChoices();
    return "CHANGE " + (i >= 0 && i < choices.size() ? choices[i] : juce::String());
}

// Pattern menu ---------------------------------------------------------------------------------

juce::PopupMenu VornTembraEditor::patternMenu (int slot) const
{
    // Paste and clear act on the playing pattern whichever slot was clicked, which is why their
    // texts name it. Copy is the one item that follows the clicked slot.
    const int current = processorRef.held.currentPattern;
    const auto playing = VornTembraProcessor::patternName (current);
    juce::PopupMenu menu;
    menu.addSectionHeader ("PATTERN " + VornTembraProcessor::patternName (slot) + (slot == current ? "  (PLAYING)" : ""));
    menu.addItem (kCopyId, slot == current ? "COPY IT" : "PLAY IT, THEN COPY");
    menu.addItem (kPasteId, "PASTE INTO " + playing + " (THE ONE PLAYING)", processorRef.patternClipboard.has_value());
    menu.addItem (kClearId, "CLEAR " + playing + " (THE ONE PLAYING)");
    return menu;
}

// wasCurrent is the state when the menu opened, so the item does what its text said even if
// another pattern has come in since.
void VornTembraEditor::patternChosen (int slot, bool wasCurrent, int id)
{
    auto& p = processorRef;
    if (id == kCopyId)
    {
        if (! wasCurrent)
            chooseSequencePattern (slot);
        // The pattern the item names: slot's own, live or stored, whether or not the switch has
        // happened yet.
        p.patternClipboard = patternOfSlot (slot);
        // Clamped as in patternOfSlot, so the message names the pattern that was really copied.
        say ("PATTERN  |  " + VornTembraProcessor::patternName (juce::jlimit (0, VornTembraProcessor::numSlots - 1, slot))
             + " COPIED  |  CHOOSE ANOTHER, RIGHT-CLICK > PASTE");
        return;
    }
    if (id != kPasteId && id != kClearId)
        return;
    if (id == kPasteId && ! p.patternClipboard.has_value())
        return;

    closeDeskStroke();
    const bool recorded = id == kPasteId ? p.pastePattern() : p.clearPattern();
    // The pattern's content may just have been replaced, so the held step is let go before the
    // desk is bound again.
    heldStepIndex = -1;
    bindDesk();
    say (juce::String (id == kPasteId ? "PATTERN  |  PASTED" : "PATTERN  |  CLEARED") + (recorded ? "  |  UNDO TAKES IT BACK" : ""));
}

void VornTembraEditor::showPatternMenu (int slot, juce::Point<int> point)
{
    const bool wasCurrent = slot == processorRef.held.currentPattern;
    showOverView (*this, sequenceGrid, patternMenu (slot), point, [slot, wasCurrent] (VornTembraEditor& e, int id)
                  { e.patternChosen (slot, wasCurrent, id); });
}

// PATTERN CHANGE menu --------------------------------------------------------------------------

juce::PopupMenu VornTembraEditor::changeMenu() const
{
    const int current = changeChoice (processorRef);
    const auto& choices = changeChoices();
    juce::PopupMenu menu;
    menu.addSectionHeader ("PATTERN CHANGE  (when the next pattern comes in)");
    // Ids are one above the choice index, since 0 means dismissed: choice 2 has id 3, and
    // changeChosen subtracts the one again.
    for (int i = 0; i < choices.size(); ++i)
        menu.addItem (i + 1, choices[i], true, i == current);
    return menu;
}

// Picking the choice already set returns early, so it leaves no empty undo step.
void VornTembraEditor::changeChosen (int id)
{
    const auto& choices = changeChoices();
    if (id < 1 || id > choices.size() || id - 1 == changeChoice (processorRef))
        return;

    auto& p = processorRef;
    auto* parameter = p.params[(size_t) vorn::tembra::kPatChange];
    // Whatever moved before goes into its own step first; the choice is its own named step.
    p.parameters.syncToTree();
    p.undoManager.beginNewTransaction (vorn::tembra::ui::HistoryPanel::name ("PATTERN CHANGE  " + choices[id - 1]));
    parameter->beginChangeGesture();
    // The host takes a 0..1 value, so the index is converted first. The gesture calls around it
    // mark one complete change for automation.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) (id - 1)));
    parameter->endChangeGesture();
    // Brings the new value into the tree while the transaction just named is still the current
    // one.
    p.parameters.syncToTree();
}

void VornTembraEditor::showChangeMenu (juce::Point<int> point)
{
    showOverView (*this, sequenceGrid, changeMenu(), point, [] (VornTembraEditor& e, int id)
                  { e.changeChosen (id); });
}

// Row menu -------------------------------------------------------------------------------------

juce::PopupMenu VornTembraEditor::rowMenu (int line) const
{
    const auto& seq = processorRef.held.pattern.lines[(size_t) juce::jlimit (0, kLastLine, line)];
    const int n = seq.length;
    juce::PopupMenu menu;
    menu.addSectionHeader (lineWord (line) + "  |  " + juce::String (n) + " STEPS AT " + speedName (seq.speed));
    menu.addItem (kRowCopy, "COPY THE ROW");
    menu.addItem (kRowPaste, "PASTE THE ROW", rowClipboard.has_value());
    menu.addItem (kRowClear, "CLEAR THE ROW");
    menu.addSeparator();
    menu.addItem (kRowDouble, "DOUBLE  (the steps again, twice as long)", n <= kLongestDoubled);
    menu.addItem (kRowLeft, "SHIFT LEFT");
    menu.addItem (kRowRight, "SHIFT RIGHT");
    menu.addItem (kRowReverse, "REVERSE");
    juce::PopupMenu euclid;
    // The list follows the line's length: 5 steps give 1 IN 5 to 5 IN 5, with ids 101 to 105.
    for (int k = 1; k <= n; ++k)
        euclid.addItem (kEuclidBase + k, juce::String (k) + " IN " + juce::String (n));
    menu.addSubMenu ("EUCLID  (hits spread evenly)", euclid);
    menu.addItem (kRowRandom, "RANDOM STEPS");
    menu.addSeparator();
    juce::PopupMenu lengths;
    // A dragged length such as 18 lies between the offered 16 and 20, so then no item is ticked.
    for (int i : menuLengths())
        lengths.addItem (kLengthBase + i, juce::String (i) + " STEPS", true, i == n);
    menu.addSubMenu ("LENGTH", lengths);
    juce::PopupMenu speeds;
    for (int i = 0; i < kSpeeds; ++i)
        speeds.addItem (kSpeedBase + i, speedName (i), true, i == seq.speed);
    menu.addSubMenu ("SPEED", speeds);
    return menu;
}

void VornTembraEditor::rowChosen (int line, int id)
{
    auto& p = processorRef;
    if (line < 0 || line > kLastLine || id <= 0)
        return;

    if (id == kRowCopy)
    {
        // Copying changes no pattern, so it returns before the encoder stroke is closed.
        rowClipboard = p.held.pattern.lines[(size_t) line];
        say ("ROW  |  " + lineWord (line) + " COPIED");
        return;
    }

    // An encoder stroke still open is its own undo step, before the row's.
    closeDeskStroke();
    // Submenu ids carry their number: 105 asks for 5 hits, 216 for a length of 16. Speeds count
    // from 0, so 300 itself is valid, while 100 and 200 are not.
    bool recorded = false;
    if (id == kRowPaste)
    {
        if (! rowClipboard.has_value())
            return;
        // Cable locks keep only the cords that exist and lead into this line.
        vorn::tembra::CordMap keep;
        // Maps each cord index to its new one, with -1 dropping the lock. If cords 0 and 2 of
        // three lead into this line, the map starts 0, -1, 2 and the rest stays -1.
        keep.fill (-1);
        const auto& cords = p.held.cords;
        for (int c = 0; c < juce::jlimit (0, vorn::tembra::kMaxCords, cords.count); ++c)
            if (cords.cords[(size_t) c].toLine == line)
                keep[(size_t) c] = c;
        // The locks are thinned out in a copy, so the clipboard keeps them all for a later paste
        // into another line.
        auto pasted = *rowClipboard;
        for (auto& step : pasted.steps)
            vorn::tembra::renumberCableLocks (step, keep);
        // Steps, length and speed together: one undo step.
        recorded = p.heldStep (lineWord (line) + " ROW PASTED", [line, &pasted] (VornTembraProcessor::Held& h)
                               {
            // pasted is captured by reference, so this has to run before the block ends. Fields of
            // the line other than these three keep their values.
            auto& target = h.pattern.lines[(size_t) line];
            target.steps = pasted.steps;
            target.length = juce::jlimit (1, kSteps, pasted.length);
            target.speed = juce::jlimit (0, kSpeeds - 1, pasted.speed); });
    }
    else if (id == kRowClear)
    {
        recorded = p.clearLine (line);
        heldStepIndex = -1;
        bindDesk();
    }
    else if (id > kEuclidBase && id <= kEuclidBase + kSteps)
        recorded = p.rowOp (line, RowOp::euclid, id - kEuclidBase);
    else if (id > kLengthBase && id <= kLengthBase + kSteps)
        recorded = p.setLineLength (line, id - kLengthBase);
    else if (id >= kSpeedBase && id < kSpeedBase + kSpeeds)
        recorded = p.setLineSpeed (line, id - kSpeedBase);
    else
    {
        // What is left must be a plain operation; an unknown id ends here without a message.
        const auto* item = std::find_if (std::begin (kRowOps), std::end (kRowOps), [id] (RowItem const& r)
                                         { return r.id == id; });
        if (item == std::end (kRowOps))
            return;
        recorded = p.rowOp (line, item->op, 0);
    }
    // The undo hint appears only when the edit reported a recorded step.
    say (lineWord (line) + (recorded ? "  |  UNDO TAKES IT BACK" : ""));
}

void VornTembraEditor::showRowMenu (int line, juce::Point<int> point)
{
    showOverView (*this, sequenceGrid, rowMenu (line), point, [line] (VornTembraEditor& e, int id)
                  { e.rowChosen (line, id); });
}
