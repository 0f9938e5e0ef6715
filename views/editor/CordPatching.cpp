/*
 * Makes, changes and pulls cords, and sets cable locks, which give a cord another amount on one
 * step. A new cord goes through connectOffer, which either refuses or builds a menu, and
 * connectChosen, which decodes the picked id back into a source and an input. The cord menu keeps
 * a copy of the cord it opened on, because the cords may change before the choice arrives. Clicks
 * and drags depend on the held step, cable mode and the selected line: together they decide
 * whether a drag writes a cable lock or the cord's own amount.
 */
#include "desk/StepWord.h"
#include "editor/VornTembraEditor.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"
#include "processor/CordWiring.h"
#include "views/editor/BoardMenus.h"

#include <cmath>

namespace
{
    using vorn::tembra::boardwiring::showOverBoard;
    namespace board = vorn::tembra::ui::board;
    namespace vt = vorn::tembra;

    // A connect id is source * 64 + input + 1, which keeps 0 free for no choice. Source 3 with
    // input 2 gives 195, and 194 / 64 = 3 with 194 % 64 = 2 gives them back. A source can
    // therefore offer at most 64 inputs.
    constexpr int kIdsPerSource = 64;
    // Cord menu ids: 1000 + percent for the amounts, and the three actions.
    constexpr int kPullId = 1, kInvertId = 2, kAnclaId = 3, kAmountBase = 1000, kAmountLow = 900, kAmountHigh = 1100;
    // Added to kAmountBase these give ids 900 to 1100, clear of the three action ids: -50 is 950.
    const int kAmountPresets[] = { 100, 75, 50, 25, 10, 0, -25, -50, -100 };
    constexpr int kLastLine = VornTembraProcessor::numLines - 1;

    const char* const kFullBoard = "CORDS  |  THE BOARD HOLDS 32 CORDS  |  RIGHT-CLICK ONE TO PULL IT OUT";

    juce::String sourceHint (int s)
    {
        switch (s)
        {
            case vt::kSrcGate: return "  (the trig itself)";
            case vt::kSrcVelocity: return "  (how hard the trig)";
            case vt::kSrcNote: return "  (the note, in octaves)";
            case vt::kSrcAzar: return "  (a new value each trig)";
            case vt::kSrcDeriva: return "  (a slow drift, at ESPERA's rate)";
            default: return {};
        }
    }

    juce::String destHint (int d)
    {
        if (d == vt::kDstPitch)
            return "  (no FM: smoothed below 200 Hz)";
        if (d == vt::kDstStrike || d == vt::kDstGate || d == vt::kDstReset)
            return "  (a gate: it strikes)";
        return {};
    }

    bool isAudioSource (int s) noexcept
    {
        return s == vt::kSrcTimbreOut || s == vt::kSrcBocinaOut || s == vt::kSrcColgarOut || s == vt::kSrcAudioIn;
    }

    // The amount a new cord gets.
    float newAmount (int source, int dest) noexcept
    {
        // A pitch source into a pitch input starts at full amount, while another source into the
        // same input, such as the ESPERA LFO, starts at 0.4.
        if ((source == vt::kSrcEscuchaPitch || source == vt::kSrcNote) && dest == vt::kDstPitch)
            return 1.0f;
        if (dest == vt::kDstStrike || dest == vt::kDstGate || dest == vt::kDstReset)
            return 0.8f;
        if (dest == vt::kDstAudioIn)
            return 0.6f;
        return 0.4f;
    }

    // The stored count is clamped so that loops and index tests built on it cannot leave the
    // array.
    int usedCords (vt::Cords const& cords) noexcept { return juce::jlimit (0, vt::kMaxCords, cords.count); }

    // "1 ESPERA LFO" / "ESCUCHA PITCH": a cord's source end as the notices name it.
    juce::String sourceEnd (int line, int source)
    {
        return (vt::isGlobalSource (source) ? juce::String() : juce::String (line + 1) + " ") + vt::sourceName (source);
    }

    // Where the cord a menu opened on stands now: its place when it is still there, else the place
    // of the cord with the same ends, -1 when it is gone.
    int liveIndex (vt::Cords const& cords, int index, vt::Cord const& opened) noexcept
    {
        if (index >= 0 && index < usedCords (cords))
        {
            // Only the ends are compared, so a cord whose amount or anchor changed meanwhile still
            // matches. If it moved from place 5 to place 4, the search below finds it there.
            const auto& c = cords.cords[(size_t) index];
            if (c.fromLine == opened.fromLine && c.fromSource == opened.fromSource && c.toLine == opened.toLine && c.toDest == opened.toDest)
                return index;
        }
        return vt::findCord (cords, opened);
    }
}

// Connect --------------------------------------------------------------------------------------

VornTembraEditor::ConnectOffer VornTembraEditor::connectOffer (int fromLine, int source, int toLine, int element) const
{
    ConnectOffer offer;
    offer.sources = board::jackSources (source);
    const bool escucha = vt::isGlobalSource (source);
    offer.sourceLine = escucha ? 0 : fromLine;

    // The full board is tested last, so a target that takes no cord gets its own explanation even
    // when there is no room left.
    if (element == board::kEscucha)
        offer.refusal = "NOTHING PLUGS INTO ESCUCHA  |  IT HEARS THE SIDE CHAIN: SEND AUDIO TO TEMBRA'S SIDE CHAIN INPUT IN YOUR DAW";
    else if (element == board::kDirectorio)
        offer.refusal = "NOTHING PLUGS INTO DIRECTORIO  |  IT IS THE SCALE: A CORD INTO A LINE'S PITCH LANDS ON IT";
    else if (element >= board::kCruce)
        offer.refusal = "NOTHING PLUGS INTO CRUCE  |  IT MOVES THE CORDS: CLICK IT, TURN IT ON, THEN ITS KNOBS ON THE DESK";
    else if (usedCords (processorRef.held.cords) >= vt::kMaxCords)
        offer.refusal = kFullBoard;
    // An element that takes no cords but has no refusal text returns with empty inputs, and
    // showConnectMenu then opens nothing.
    if (offer.refusal.isNotEmpty() || ! board::takesCords (element))
        return offer;

    juce::String destPart;
    if (element < board::kSlots)
    {
        destPart = "LINE " + juce::String (toLine + 1) + " " + vt::moduleName (element);
        for (int d = 0; d < vt::kNumDests; ++d)
            if (vt::destModule (d) == element)
                offer.inputs.push_back ({ toLine, d, vt::destName (d) + destHint (d) });
    }
    else
    {
        // ECHO and SPACE are reached through a send on each line, so the choice offered is whose
        // send the cord goes into.
        const int d = element == board::kEcho ? vt::kDstEchoSend : vt::kDstSpaceSend;
        destPart = element == board::kEcho ? "THE ECHO" : "THE SPACE";
        // The likeliest line leads the list: the source's own, or the selected one for a global
        // source. The loop below skips it so that it is not listed twice.
        const int first = escucha ? (int) processorRef.held.selectedLine : fromLine;
        auto input = [d] (int line)
        { return ConnectInput { line, d, "LINE " + juce::String (line + 1) + " " + vt::destName (d) }; };
        offer.inputs.push_back (input (first));
        for (int line = 0; line <= kLastLine; ++line)
            if (line != first)
                offer.inputs.push_back (input (line));
    }

    juce::String sourcePart;
    if (escucha)
        sourcePart = "ESCUCHA";
    else if (offer.sources.size() == 1)
        sourcePart = juce::String (fromLine + 1) + " " + vt::sourceName (source);
    else
        sourcePart = juce::String (fromLine + 1) + " " + vt::moduleName (source == vt::kSrcEsperaLfo || source == vt::kSrcDeriva ? 4 : 5);
    offer.menu.addSectionHeader (sourcePart + "  >  " + destPart);

    const auto& cords = processorRef.held.cords;
    auto itemsOf = [&] (int s)
    {
        juce::PopupMenu items;
        for (size_t i = 0; i < offer.inputs.size(); ++i)
        {
            const auto& in = offer.inputs[i];
            // A note in the label only: an audio source into a control input is still allowed.
            const bool shakes = isAudioSource (s) && in.dest != vt::kDstPitch && in.dest != vt::kDstAudioIn;
            vt::Cord probe;
            probe.fromLine = offer.sourceLine, probe.fromSource = s, probe.toLine = in.line, probe.toDest = in.dest;
            const bool there = vt::findCord (cords, probe) >= 0;
            // The id holds the place in offer.inputs, so connectChosen must get that same list in
            // the same order. A cord that already exists is shown ticked and cannot be picked.
            items.addItem (s * kIdsPerSource + (int) i + 1, in.label + (shakes ? "  (audio: it shakes it)" : ""), ! there, there);
        }
        return items;
    };

    // One source needs no submenu. The ids already contain the source, so both menu shapes decode
    // alike.
    if (offer.sources.size() == 1)
    {
        auto items = itemsOf (offer.sources.front());
        for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
            offer.menu.addItem (it.getItem());
    }
    else
        for (int s : offer.sources)
            offer.menu.addSubMenu (vt::sourceName (s).replace ("ESCUCHA ", "") + sourceHint (s), itemsOf (s));
    return offer;
}

void VornTembraEditor::connectChosen (int sourceLine, std::vector<ConnectInput> const& inputs, int id)
{
    // Rejects 0 and any id whose input part lies beyond the list, which also covers an empty list.
    if (id <= 0 || (id - 1) % kIdsPerSource >= (int) inputs.size())
        return;
    const int s = (id - 1) / kIdsPerSource;
    if (s >= vt::kNumSources)
        return;
    const auto& in = inputs[(size_t) ((id - 1) % kIdsPerSource)];

    vt::Cord cord;
    cord.fromLine = sourceLine;
    cord.fromSource = s;
    cord.toLine = in.line;
    cord.toDest = in.dest;
    cord.amount = newAmount (s, in.dest);
    cord.anchored = false;

    const auto& cords = processorRef.held.cords;
    bool recorded = false;
    // The cords may have changed while the menu was open, so duplicates and room are checked
    // again. If the cord is already there, nothing is added and the notice leaves UNDO out.
    if (vt::findCord (cords, cord) < 0)
    {
        if (usedCords (cords) >= vt::kMaxCords)
        {
            boardView.repaint();
            return;
        }
        if (processorRef.addCord (cord, &recorded) < 0)
        {
            boardView.repaint();
            return;
        }
    }

    say ("CORD  |  " + sourceEnd (sourceLine, s) + " > " + juce::String (in.line + 1) + " " + vt::destName (in.dest)
         + "  |  DRAG ITS MIDDLE FOR THE AMOUNT" + (recorded ? "  |  UNDO TAKES IT OUT" : ""));
    boardView.repaint();
}

void VornTembraEditor::showConnectMenu (int fromLine, int source, int toLine, int element, juce::Point<int> point)
{
    auto offer = connectOffer (fromLine, source, toLine, element);
    if (offer.refusal.isNotEmpty())
    {
        say (offer.refusal);
        return;
    }
    if (offer.inputs.empty())
        return;
    // The source line and inputs are copied into the handler because offer is gone when this
    // function returns.
    showOverBoard (*this, offer.menu, point, [sourceLine = offer.sourceLine, inputs = offer.inputs] (VornTembraEditor& e, int id)
                   { e.connectChosen (sourceLine, inputs, id); });
}

// Cord menu ------------------------------------------------------------------------------------

juce::PopupMenu VornTembraEditor::cordMenu (int cord) const
{
    juce::PopupMenu menu;
    const auto& cords = processorRef.held.cords;
    if (cord < 0 || cord >= usedCords (cords))
        return menu;

    const auto& c = cords.cords[(size_t) cord];
    // The tick goes by the rounded percent: 0.504 reads 50 and ticks +50, while 0.62 ticks no
    // preset.
    const int pct = board::roundHalfEven (100.0 * c.amount);
    menu.addSectionHeader ("CORD  " + juce::String (c.fromLine + 1) + " " + vt::sourceName (c.fromSource) + "  >  "
                           + juce::String (c.toLine + 1) + " " + vt::moduleName (vt::destModule (c.toDest)) + " "
                           + vt::destName (c.toDest) + "  |  " + juce::String (pct));
    for (int preset : kAmountPresets)
    {
        juce::String text;
        if (preset > 0)
            text = "+" + juce::String (preset);
        else if (preset == 0)
            text = "0  (PULLED: plug it in on steps with cable locks)";
        else
            text = juce::String (preset);
        menu.addItem (kAmountBase + preset, text, true, pct == preset);
    }
    menu.addItem (kInvertId, "INVERT");
    menu.addItem (kAnclaId, c.anchored ? "LIFT THE ANCLA  (CRUCE MAY MOVE IT AGAIN)" : "ANCLA  (CRUCE LEAVES THIS CORD WHERE IT IS)", true, c.anchored);
    menu.addSeparator();
    menu.addItem (kPullId, "PULL IT OUT  (its cable locks go with it)");
    return menu;
}

void VornTembraEditor::cordChosen (int cord, vorn::tembra::Cord opened, int id)
{
    // The place given at opening may now belong to another cord, so the actions below use the live
    // index. At -1 no cord is changed.
    const int index = liveIndex (processorRef.held.cords, cord, opened);
    if (id == kAnclaId)
    {
        if (index < 0)
            say ("ANCLA  |  NO CHANGE: THE CORD IS GONE");
        else
        {
            // The anchor is flipped from the opened copy, so the result is what the menu text
            // offered, even if it changed meanwhile. INVERT likewise negates the amount the menu
            // was opened with.
            processorRef.setCordAnchor (index, ! opened.anchored);
            say (opened.anchored ? "ANCLA LIFTED" : "ANCLA  |  CRUCE LEAVES THIS CORD WHERE IT IS");
        }
    }
    else if (id == kInvertId && index >= 0)
        processorRef.setCordAmount (index, -opened.amount);
    else if (id >= kAmountLow && id <= kAmountHigh && index >= 0)
        processorRef.setCordAmount (index, (float) (id - kAmountBase) / 100.0f);
    else if (id == kPullId)
    {
        // The index test comes first so that removeCord is not called with -1.
        const bool recorded = index >= 0 && processorRef.removeCord (index);
        say (juce::String ("CORD PULLED OUT") + (recorded ? "  |  UNDO PUTS IT BACK" : ""));
    }
    boardView.repaint();
}

void VornTembraEditor::showCordMenu (int cord, juce::Point<int> point)
{
    const auto& cords = processorRef.held.cords;
    if (cord < 0 || cord >= usedCords (cords))
        return;
    // The cord is captured by value: a reference into the array could show a different cord by the
    // time an id is picked.
    showOverBoard (*this, cordMenu (cord), point, [cord, opened = cords.cords[(size_t) cord]] (VornTembraEditor& e, int id)
                   { e.cordChosen (cord, opened, id); });
}

// Cable locks ----------------------------------------------------------------------------------

bool VornTembraEditor::isCableMove (int cord) const
{
    const auto& cords = processorRef.held.cords;
    // The held step belongs to the selected line, so only a cord going into that line can be
    // locked on it.
    return heldStepIndex >= 0 && heldStepIndex < vt::kStepsPerLine && cableMode && cord >= 0 && cord < usedCords (cords)
           && cords.cords[(size_t) cord].toLine == processorRef.held.selectedLine;
}

juce::String VornTembraEditor::cableLockRefusal (int cord) const
{
    // An empty text means the lock may be written. isCableMove is tested first because the step
    // lookup below relies on a valid held step.
    const int line = processorRef.held.selectedLine;
    if (! isCableMove (cord) || line < 0 || line > kLastLine)
        return "CABLE LOCK  |  HOLD A STEP OF THE LINE THE CORD GOES INTO";
    const auto& step = processorRef.held.pattern.lines[(size_t) line].steps[(size_t) heldStepIndex];
    const int used = juce::jlimit (0, vt::kMaxCableLocks, step.cableLockCount);
    // A lock this cord already has may be changed even on a full step, since it takes no new
    // place.
    for (int n = 0; n < used; ++n)
        if (step.cableLocks[(size_t) n].cord == cord)
            return {};
    if (used >= vt::kMaxCableLocks)
        return "CABLE LOCKS  |  A STEP HOLDS " + juce::String (vt::kMaxCableLocks) + " AT MOST";
    return {};
}

void VornTembraEditor::cordClicked (int cord)
{
    const auto& cords = processorRef.held.cords;
    if (heldStepIndex < 0 || ! cableMode)
    {
        say ("CORD  |  DRAG ITS MIDDLE: AMOUNT  |  RIGHT-CLICK: PULL IT OUT  |  HOLD A STEP, THEN CLICK IT: A CABLE LOCK");
        return;
    }
    if (cord < 0 || cord >= usedCords (cords))
        return;
    const auto c = cords.cords[(size_t) cord];
    const int line = processorRef.held.selectedLine;
    if (c.toLine != line)
    {
        say ("CABLE LOCK  |  A CORD'S CABLE LOCKS LIVE ON THE LINE IT GOES INTO (LINE " + juce::String (c.toLine + 1) + ")");
        return;
    }

    const int step = heldStepIndex;
    const auto& held = processorRef.held.pattern.lines[(size_t) line].steps[(size_t) step];
    bool found = false;
    for (int n = 0; n < juce::jlimit (0, vt::kMaxCableLocks, held.cableLockCount); ++n)
        found = found || held.cableLocks[(size_t) n].cord == cord;

    if (found)
    {
        processorRef.changeStep (line, step, "CABLE LOCK REMOVED", [cord] (vt::Step& s)
                                 {
            const int used = juce::jlimit (0, vt::kMaxCableLocks, s.cableLockCount);
            for (int n = 0; n < used; ++n)
                if (s.cableLocks[(size_t) n].cord == cord)
                {
                    // The later locks move down to close the gap, since the first cableLockCount
                    // entries are the ones in use: A B C without B becomes A C, and the freed last
                    // entry is cleared.
                    for (int m = n; m + 1 < used; ++m)
                        s.cableLocks[(size_t) m] = s.cableLocks[(size_t) m + 1];
                    s.cableLocks[(size_t) used - 1] = { -1, 0.0f };
                    s.cableLockCount = used - 1;
                    return;
                } });
        say ("CABLE LOCK  |  OFF ON " + vt::stepWord (step));
    }
    else if (const auto refusal = cableLockRefusal (cord); refusal.isNotEmpty())
        say (refusal);
    else
    {
        // A click does the opposite of the cord's resting state: a cord at 0.4 is locked to 0, one
        // at 0.005 counts as pulled and is plugged in at 0.6.
        const float value = std::abs (c.amount) < 0.01f ? 0.6f : 0.0f;
        const bool plugged = value != 0.0f;
        // The click is wrapped as a complete stroke, so it is written by the same strokeCable call
        // as a drag and gets one name at the end.
        processorRef.beginStroke();
        processorRef.strokeCable (line, step, cord, value);
        processorRef.endStroke ("CABLE LOCK  LINE " + juce::String (line + 1) + " " + vt::stepWord (step) + (plugged ? " PLUGGED IN" : " PULLED"));
        say ("CABLE LOCK  |  " + vt::stepWord (step) + (plugged ? ": PLUGGED IN" : ": PULLED OUT") + "  |  DRAG IT FOR ANOTHER AMOUNT");
    }
    boardView.repaint();
}

// Amount drags ---------------------------------------------------------------------------------

void VornTembraEditor::cordAmountMoved (int cord, float amount)
{
    amount = juce::jlimit (-1.0f, 1.0f, amount);
    const bool cable = isCableMove (cord);
    if (cable)
    {
        // A refused lock ends the move here, so the drag does not fall back to changing the cord's
        // own amount.
        if (const auto refusal = cableLockRefusal (cord); refusal.isNotEmpty())
        {
            say (refusal);
            return;
        }
        processorRef.strokeCable (processorRef.held.cords.cords[(size_t) cord].toLine, heldStepIndex, cord, amount);
    }
    else if (processorRef.strokeSnapshot.has_value() && cord >= 0 && cord < usedCords (processorRef.held.cords))
    {
        // The cord's own amount is written only inside a stroke, so cordAmountBegun has to come
        // first. Each move is published at once.
        processorRef.held.cords.cords[(size_t) cord].amount = amount;
        processorRef.publishCords();
    }
    say ("CORD  |  " + juce::String (board::roundHalfEven (100.0 * amount))
         + (cable ? "  ON " + vt::stepWord (heldStepIndex) + " (CABLE LOCK)" : juce::String()));
}

juce::String VornTembraEditor::cordStrokeLabel (int cord) const
{
    const auto& cords = processorRef.held.cords;
    if (isCableMove (cord))
        return "CABLE LOCK  LINE " + juce::String (cords.cords[(size_t) cord].toLine + 1) + " " + vt::stepWord (heldStepIndex);
    // Built from the amount at the time of the call: for a drag from 0.4 to 0.62 the stroke begins
    // named 40 and ends named 62.
    return "CORD AMOUNT  " + juce::String (cord >= 0 && cord < usedCords (cords) ? board::roundHalfEven (100.0 * cords.cords[(size_t) cord].amount) : 0);
}

void VornTembraEditor::cordAmountBegun (int cord)
{
    // Named now for whatever ends the stroke before the release does (a preset load).
    processorRef.beginStroke (cordStrokeLabel (cord));
}

void VornTembraEditor::cordAmountDone (int cord)
{
    // The label is built anew here so that the recorded name carries the final amount.
    processorRef.endStroke (cordStrokeLabel (cord));
}
