/*
 * Connects the board view to the editor and processor, runs its length and slot menus, and decides
 * when the board needs repainting. buildBoard fills the view's function members; from then on the
 * board pulls what it paints through the getters, and the pointer's actions arrive in editor
 * methods. A menu takes two steps: a show method builds and opens it, and the matching chosen
 * method decodes the picked id and changes the processor. refreshBoard gathers what the board
 * draws into one record, compares it with boardShown, and repaints on a difference or while cords
 * bounce.
 */
#include "desk/StepWord.h"
#include "docks/ui/HistoryPanel.h"
#include "editor/VornTembraEditor.h"
#include "editor/style/Skin.h"
#include "midi/ui/MidiLearnMenu.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"
#include "views/editor/BoardMenus.h"

#include <cmath>
#include <cstring>

namespace
{
    using vorn::tembra::boardwiring::showOverBoard;
    using vorn::tembra::viewwiring::menuLengths;
    using vorn::tembra::viewwiring::speedName;
    namespace board = vorn::tembra::ui::board;

    constexpr int kFxPage = 7;
    constexpr int kPages = 8;
    constexpr int kLastLine = VornTembraProcessor::numLines - 1;

    // Length menu ids: 100 + length, 200 + speed, and CLEAR.
    constexpr int kLengthBase = 100, kSpeedBase = 200, kClearId = 1;
    // Slot menu ids.
    constexpr int kPowerId = 1, kResetId = 2, kCopyId = 3, kLearnId = 4;

    const char* const kNoteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // The module slot a per-line control belongs to: 0..5 CENTRAL, then TIMBRE .. ESPERA.
    int moduleOf (int k) noexcept
    {
        using namespace vorn::tembra;
        // Each test sees only what the ones above let through, so their order must follow the
        // order of the controls within a line. A control added to a module has to lie between that
        // module's bound and the next.
        if (k < kTimOn)
            return 5;
        if (k < kBocOn)
            return 0;
        if (k < kColOn)
            return 1;
        if (k < kLlaOn)
            return 2;
        if (k < kEspOn)
            return 3;
        return 4;
    }

    juce::String lineWord (int line) { return "LINE " + juce::String (line + 1); }
}

// The captures of p refer to the processor itself, not to the local name, so they stay valid after
// this function returns. The processor and the editor must outlive the board's use of them.
void VornTembraEditor::buildBoard()
{
    auto& b = boardView;
    auto& p = processorRef;
    b.getPattern = [&p]() -> vorn::tembra::Pattern const&
    { return p.held.pattern; };
    b.getCords = [&p]() -> vorn::tembra::Cords const&
    { return p.held.cords; };
    b.getValue = [&p] (int line, int k)
    { return p.rawValues[(size_t) (line * vorn::tembra::kParamsPerLine + k)]->load(); };
    b.getValueAt = [&p] (int index)
    { return p.rawValues[(size_t) index]->load(); };
    b.getOutText = [this] (int line)
    { return getOutText (line); };
    b.getEscuchaText = [this]
    { return getEscuchaText(); };
    b.getView = [this] (vorn::tembra::View& v)
    { v = view; };
    b.getLine = [&p]
    { return (int) p.held.selectedLine; };
    b.getDeskSection = [this]
    { return (int) deskSection; };
    b.getStepPage = [this]
    { return (int) stepPage; };
    b.getHeldStep = [this]
    { return (int) heldStepIndex; };
    b.getCableLit = [this]
    { return cableMode; };
    b.onSelect = [this] (int line, int element)
    { boardSelect (line, element); };
    b.onTogglePower = [this] (int line, int element)
    { togglePower (line, element); };
    b.onSlotMenu = [this] (int line, int slot, juce::Point<int> point)
    { showSlotMenu (line, slot, point); };
    // Slot 5 is CENTRAL, whose power is the line's mute.
    b.onMuteLine = [this] (int line)
    { togglePower (line, 5); };
    b.onStepClick = [this] (int line, int step, juce::ModifierKeys mods)
    {
        // The held step is read together with the selected line (see isCableMove), so the line is
        // switched before the click is handled.
        if (line != processorRef.held.selectedLine)
            selectLine (line);
        stepClicked (line, step, mods);
    };
    b.onStepMenu = [this] (int line, int step, juce::Point<int> point)
    { showStepMenu (line, step, boardView.localPointToGlobal (point)); };
    b.onLengthMenu = [this] (int line, juce::Point<int> point)
    { showLengthMenu (line, point); };
    b.onConnect = [this] (int fromLine, int source, int toLine, int element, juce::Point<int> point)
    { showConnectMenu (fromLine, source, toLine, element, point); };
    b.onCordMenu = [this] (int cord, juce::Point<int> point)
    { showCordMenu (cord, point); };
    b.onCordClick = [this] (int cord)
    { cordClicked (cord); };
    // The stroke callback carries no cord, so the board must have set pressedCord before it calls
    // this.
    b.onBeginStroke = [this]
    { cordAmountBegun (boardView.pressedCord); };
    b.onCordAmount = [this] (int cord, float amount)
    { cordAmountMoved (cord, amount); };
    b.onCordAmountDone = [this] (int cord)
    { cordAmountDone (cord); };
    b.onHint = [this] (juce::String const& text)
    { setHint (text); };

    // The board paints from its required getters unchecked; an empty one is a wiring fault.
    jassert (b.unsetRequiredMembers().isEmpty());
}

juce::String VornTembraEditor::getEscuchaText() const
{
    const float f = processorRef.heardFrequency();
    const int key = processorRef.heardRoot();
    // The negated test also catches NaN, which would otherwise reach the logarithm.
    if (! (f > 0.0f))
        return "HEARS  -";

    // The MIDI note of the frequency: 440 Hz gives 69, and 69 % 12 = 9 with 69 / 12 - 2 = 3 reads
    // A3. A note outside 0..127 is left out of the text.
    const int note = board::roundHalfEven (12.0 * std::log2 ((double) f / 440.0) + 69.0);
    juce::String text = "HEARS ";
    if (note >= 0 && note <= 127)
        text << kNoteNames[note % 12] << juce::String (note / 12 - 2);
    if (key >= 0)
        text << "  KEY " << (key < 12 ? juce::String (kNoteNames[key]) : juce::String());
    return text;
}

juce::String VornTembraEditor::getOutText (int line) const
{
    // The range test comes first because a negative line must not reach the shift. An empty text
    // means the line has no separate output.
    if (line < 0 || line > kLastLine || (processorRef.outsMask.load() & (1 << line)) == 0)
        return {};

    const auto n = juce::String (line + 2);
    auto* bus = processorRef.getBus (false, line + 1);
    const bool open = bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0;
    return "OUT " + n + (open ? "" : "?");
}

void VornTembraEditor::boardSelect (int line, int element)
{
    selectLine (line);
    // Elements below kFirstSection have a desk page of their own, one above their number: element
    // 0 opens page 1. The sections share kFxPage and are told apart by deskSection.
    if (element < board::kFirstSection)
    {
        selectPage (element + 1);
        return;
    }
    deskSection = element;
    deskPage = kFxPage;
    // The keys are set without notification, so lighting them does not act like a press.
    for (int k = 0; k < kPages; ++k)
        pageKeys[(size_t) k]->setToggleState (k == kFxPage, juce::dontSendNotification);
    bindDesk();
    boardView.repaint();
}

// Length menu ----------------------------------------------------------------------------------

juce::PopupMenu VornTembraEditor::lengthMenu (int line) const
{
    const auto& seq = processorRef.held.pattern.lines[(size_t) juce::jlimit (0, kLastLine, line)];
    juce::PopupMenu menu;
    menu.addSectionHeader (lineWord (line) + "  |  " + juce::String (seq.length) + " STEPS AT " + speedName (seq.speed));

    juce::PopupMenu lengths;
    for (int i : menuLengths())
        lengths.addItem (kLengthBase + i, juce::String (i) + " STEPS", true, i == seq.length);
    menu.addSubMenu ("LENGTH  (lines of different lengths drift against each other)", lengths);

    juce::PopupMenu speeds;
    for (int i = 0; i < 7; ++i)
        speeds.addItem (kSpeedBase + i, speedName (i), true, i == seq.speed);
    menu.addSubMenu ("SPEED", speeds);

    menu.addItem (kClearId, "CLEAR THE LINE  (every step, its locks)");
    return menu;
}

void VornTembraEditor::lengthChosen (int line, int id)
{
    // Ids decode by range: 116 is a length of 16, 203 is speed 3. The ranges stay apart only while
    // kStepsPerLine is below 100. An id of 0 matches no branch and changes nothing.
    if (id > kLengthBase && id <= kLengthBase + vorn::tembra::kStepsPerLine)
        processorRef.setLineLength (line, id - kLengthBase);
    else if (id >= kSpeedBase && id < kSpeedBase + 7)
        processorRef.setLineSpeed (line, id - kSpeedBase);
    else if (id == kClearId)
    {
        const bool recorded = processorRef.clearLine (line);
        // No step stays held after a clear, and bindDesk follows so that the desk is bound without
        // one.
        heldStepIndex = -1;
        bindDesk();
        boardView.repaint();
        say (lineWord (line) + " CLEARED" + (recorded ? "  |  UNDO TAKES IT BACK" : ""));
    }
    boardView.repaint();
}

void VornTembraEditor::showLengthMenu (int line, juce::Point<int> point)
{
    // The handler receives the editor as an argument and captures the line by value, so it keeps
    // no pointer to the editor while the menu is open.
    showOverBoard (*this, lengthMenu (line), point, [line] (VornTembraEditor& e, int id)
                   { e.lengthChosen (line, id); });
}

// Slot menu ------------------------------------------------------------------------------------

juce::PopupMenu VornTembraEditor::slotMenu (int line, int slot) const
{
    const int k = line * vorn::tembra::kParamsPerLine + vorn::tembra::modulePower (slot);
    const bool on = processorRef.rawValues[(size_t) juce::jlimit (0, VornTembraProcessor::numParams - 1, k)]->load() > 0.5f;
    const auto name = vorn::tembra::moduleName (slot);
    const bool central = slot == 5;

    juce::PopupMenu menu;
    menu.addSectionHeader (lineWord (line) + "  " + name);
    // The text names what the click will do, not the present state. For CENTRAL, on means
    // sounding, so the offer is MUTE.
    menu.addItem (kPowerId, on ? (central ? "MUTE  (EVERY SETTING STAYS)" : "TURN OFF  (EVERY SETTING STAYS)")
                               : (central ? "UNMUTE" : "TURN ON"));
    menu.addItem (kResetId, "RESET " + name + "  (back to the start; UNDO takes it back)");
    menu.addItem (kCopyId, "COPY " + name + " ONTO EVERY LINE");
    menu.addSeparator();
    menu.addItem (kLearnId, "MIDI LEARN ...  (its ON key)");
    return menu;
}

void VornTembraEditor::slotChosen (int line, int slot, int id)
{
    const auto name = vorn::tembra::moduleName (slot);
    if (id == kPowerId)
        togglePower (line, slot);
    else if (id == kLearnId)
        vorn::tembra::ui::showMidiMenu (processorRef, line * vorn::tembra::kParamsPerLine + vorn::tembra::modulePower (slot), boardView,
                                        [this] (juce::String const& text)
                                        { say (text); });
    else if ((id == kResetId || id == kCopyId) && line >= 0 && line <= kLastLine && slot >= 0 && slot < board::kSlots)
    {
        // Reset and copy index the array directly, hence the bounds in the condition above. The
        // edit is made on a copy, and before keeps the reads apart from the writes.
        auto values = processorRef.currentValues();
        const auto before = values;
        for (int k = 0; k < vorn::tembra::kParamsPerLine; ++k)
        {
            // moduleOf and slot share one numbering. kTimOn itself counts as slot 0, so a reset or
            // copy of that module takes its power along with its settings.
            if (moduleOf (k) != slot)
                continue;
            if (id == kResetId)
                values[(size_t) (line * vorn::tembra::kParamsPerLine + k)] = vorn::tembra::getLineSpec (k).defaultValue;
            else
                for (int other = 0; other <= kLastLine; ++other)
                    values[(size_t) (other * vorn::tembra::kParamsPerLine + k)] = before[(size_t) (line * vorn::tembra::kParamsPerLine + k)];
        }

        const auto label = (id == kResetId ? juce::String ("RESET  ") : juce::String ("COPY ONTO EVERY LINE  "))
                           + juce::String (line + 1) + " " + name;
        // All values go over in one call under one history name. The notice mentions UNDO only
        // when the call reports a change.
        const bool changes = processorRef.setValues (values, vorn::tembra::ui::HistoryPanel::name (label));
        say ((id == kResetId ? "RESET  |  " : "COPIED  |  ") + name + (changes ? "  |  UNDO TAKES IT BACK" : ""));
    }
    bindDesk();
}

void VornTembraEditor::showSlotMenu (int line, int slot, juce::Point<int> point)
{
    showOverBoard (*this, slotMenu (line, slot), point, [line, slot] (VornTembraEditor& e, int id)
                   { e.slotChosen (line, slot, id); });
}

// The refresh's repaint --------------------------------------------------------------------------

namespace
{
    template <typename T>
    bool sameBytes (T const& a, T const& b) noexcept
    {
        // T is deduced as the whole array, so sizeof covers all of it. Comparing bits means a NaN
        // equals itself and cannot force a repaint each time; types with padding bytes do not
        // belong here.
        return std::memcmp (&a, &b, sizeof (T)) == 0;
    }

    bool sameView (vorn::tembra::View const& a, vorn::tembra::View const& b) noexcept
    {
        // cpuLoad is left out on purpose: refreshBoard compares it separately to repaint a single
        // line.
        return sameBytes (a.step, b.step) && sameBytes (a.level, b.level) && sameBytes (a.sourceLevel, b.sourceLevel)
               && sameBytes (a.cordAmount, b.cordAmount) && sameBytes (a.cordDest, b.cordDest) && sameBytes (a.hopFlash, b.hopFlash)
               && a.cruceOn == b.cruceOn && a.viewPlaying == b.viewPlaying;
    }

    // What the board draws of a display record, all else cleared: the levels of the sources
    // the cords come from (their bounce), a line's level where its lamp lights, and the CPU share
    // as the whole percent it reads. A source no cord comes from, a lamp too dim to light and a
    // change of the CPU share within one percent draw nothing new.
    vorn::tembra::View drawnOnBoard (vorn::tembra::View const& v, vorn::tembra::Cords const& cords) noexcept
    {
        vorn::tembra::View drawn;
        std::memcpy (drawn.step, v.step, sizeof (v.step));
        // A lamp lights above a level of 0.004: 0.003 becomes 0.0075 and is cleared, 0.005 becomes
        // 0.0125 and is kept.
        for (int i = 0; i < 8; ++i)
            drawn.level[i] = juce::jlimit (0.0f, 1.0f, 2.5f * v.level[i]) > 0.01f ? v.level[i] : 0.0f;
        for (int c = 0; c < juce::jlimit (0, vorn::tembra::kMaxCords, cords.count); ++c)
        {
            const auto& cord = cords.cords[(size_t) c];
            const int fl = juce::jlimit (0, 7, cord.fromLine), fs = juce::jlimit (0, vorn::tembra::kNumSources - 1, cord.fromSource);
            // Clamped because a level moving above 1 makes no visible difference. Several cords
            // from one source write the same entry.
            drawn.sourceLevel[fl][fs] = juce::jlimit (0.0f, 1.0f, v.sourceLevel[fl][fs]);
        }
        std::memcpy (drawn.cordAmount, v.cordAmount, sizeof (v.cordAmount));
        std::memcpy (drawn.cordDest, v.cordDest, sizeof (v.cordDest));
        drawn.hopFlash = v.hopFlash;
        drawn.cruceOn = v.cruceOn;
        drawn.viewPlaying = v.viewPlaying;
        // From here cpuLoad holds a whole percent instead of a share: 0.1234 becomes 12.
        drawn.cpuLoad = (float) vorn::tembra::ui::board::roundHalfEven (100.0 * v.cpuLoad);
        return drawn;
    }

    // A cord bounces with its source's level: while the source of a cord sounds, the cords move
    // every paint. Of a record drawnOnBoard made, whose only source levels are the cords' own.
    bool cordsMove (vorn::tembra::View const& drawn, vorn::tembra::Cords const& cords) noexcept
    {
        if (cords.count <= 0)
            return false;
        for (const auto& line : drawn.sourceLevel)
            for (float level : line)
                if (level != 0.0f)
                    return true;
        return false;
    }
}

void VornTembraEditor::refreshBoard()
{
    if (sequenceShown)
        return;

    auto now = std::make_unique<BoardShown>();
    now->view = drawnOnBoard (view, processorRef.held.cords);
    now->pattern = processorRef.held.pattern;
    now->cords = processorRef.held.cords;
    for (size_t i = 0; i < now->values.size(); ++i)
        now->values[i] = processorRef.rawValues[i]->load();
    // Bit n says that the bus of line n is open, by the same test as getOutText, so its question
    // mark is redrawn when a bus opens or closes.
    int buses = 0;
    for (int line = 0; line <= kLastLine; ++line)
        if (auto* bus = processorRef.getBus (false, line + 1); bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0)
            buses |= 1 << line;
    // The heard frequency is compared in thousandths of a hertz: 440.0 becomes 440000, and smaller
    // wobbles count as no change.
    now->state = { processorRef.held.selectedLine, deskSection, stepPage, heldStepIndex, cableMode ? 1 : 0, processorRef.outsMask.load(), buses,
                   (int) vorn::tembra::currentSkin(), processorRef.heardRoot(), juce::roundToInt (processorRef.heardFrequency() * 1000.0f), 0, 0 };

    // A null boardShown counts as different, so the first refresh repaints the whole board.
    const bool same = boardShown != nullptr && sameView (boardShown->view, now->view) && boardShown->pattern == now->pattern
                      && VornTembraProcessor::sameCords (boardShown->cords, now->cords) && sameBytes (boardShown->values, now->values)
                      && boardShown->state == now->state;
    if (same && ! cordsMove (now->view, now->cords))
    {
        // The CPU share it reads alone changed: its line alone is repainted.
        if (boardShown->view.cpuLoad != now->view.cpuLoad)
        {
            // Stored at once, or the next refresh would find the same difference and repaint the
            // line again.
            boardShown->view.cpuLoad = now->view.cpuLoad;
            boardView.repaint (vorn::tembra::ui::board::kSendsLine);
        }
        return;
    }
    boardShown = std::move (now);
    boardView.repaint();
}
