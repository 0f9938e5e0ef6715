/*
 * Builds the menus of a sequencer step and turns the id a menu gives back into an edit of that
 * step. The two halves meet only in the id ranges of stepMenuId: the menu builders add a value's
 * code to a base, and stepChange and conditionChange subtract the base again, so an offset or
 * scale changed on one side must change on the other. A menu is drawn from a copy of the step
 * taken at opening, while the returned edit runs later on the live step. For that reason the edits
 * capture plain values and hold no reference to the copy or the cords.
 */
#include "desk/StepMenus.h"

#include "desk/DeskTables.h"
#include "desk/StepWord.h"
#include "model/Conditions.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"
#include "processor/CordWiring.h"

#include <cmath>

namespace vorn::tembra::ui
{
    namespace
    {
        namespace id = stepMenuId;

        // The notes offered, both ends included: 73 items. stepChange accepts the wider range 0 to
        // 127.
        constexpr int kLowestNote = 24, kHighestNote = 96;
        constexpr int kLockTextChars = 16;
        constexpr int kVelocities[] = { 100, 80, 60, 40, 20 };
        // Lengths counted in quarters of a step, so that they fit whole-number ids: 1 is 0.25
        // steps, 16 is 4 steps, 256 is 64 steps.
        constexpr int kLengthQuarters[] = { 1, 2, 4, 8, 16, 32, 64, 128, 256 };
        // Offsets in 24ths, from -12 (-0.5) to 12 (+0.5). The menu adds 12 so that no id falls
        // below its base.
        constexpr int kMicros[] = { -12, -8, -4, 0, 4, 8, 12 };
        constexpr int kRetrigs[] = { 2, 3, 4, 6, 8, 12, 16 };
        constexpr int kChances[] = { 100, 90, 75, 50, 33, 25, 10 };

        // Rounds instead of truncating, so a stored fraction whose product lands just under 33
        // still ticks the 33 item.
        int nearest (float product) { return (int) std::lrint (product); }

        juce::String stepHeader (int line, int step)
        {
            return "LINE " + juce::String (line + 1) + "  " + stepWord (step);
        }

        // The edits that make an empty step play: a step with neither trig nor lock trig gets its trig.
        void playIfEmpty (Step& s)
        {
            // A step that has a lock trig alone keeps it: picking a note there stores the note
            // without turning the trig on.
            if (! s.trig && ! s.lockTrig)
                s.trig = true;
        }

        // Removes entry `at` of the first `count` entries: the later ones move down, the freed
        // last slot takes the empty value.
        template <typename Entries>
        void removeEntry (Entries& entries, int& count, int at)
        {
            // Needs at least one used entry and `at` below the used count, or the last-slot index
            // below would be -1. Both callers meet this by taking `at` from a loop under the same
            // clamped count. With 3 entries and `at` 0, entries 1 and 2 move to 0 and 1, slot 2 is
            // emptied and the count becomes 2.
            const int used = juce::jlimit (0, (int) entries.size(), count);
            for (int n = at; n + 1 < used; ++n)
                entries[(size_t) n] = entries[(size_t) n + 1];
            entries[(size_t) used - 1] = {};
            count = used - 1;
        }

        // Ids run from 1024 to 1096. A step whose note lies outside the offered range shows no
        // tick.
        juce::PopupMenu noteMenu (Step const& s)
        {
            juce::PopupMenu m;
            for (int j = kLowestNote; j <= kHighestNote; ++j)
                m.addItem (id::note + j, noteName (j), true, s.note == j);
            return m;
        }

        // VELOCITY and CHANCE: whole percentages, the one the field rounds to ticked.
        template <size_t N>
        juce::PopupMenu percentMenu (int base, int const (&percents)[N], float field)
        {
            juce::PopupMenu m;
            // The id carries the percentage itself, so 75 under the CHANCE base is 4075. A field
            // between the offered values, such as 0.77, ticks nothing.
            for (const int v : percents)
                m.addItem (base + v, juce::String (v) + " %", true, nearest (field * 100.0f) == v);
            return m;
        }

        juce::PopupMenu lengthMenu (Step const& s)
        {
            juce::PopupMenu m;
            for (const int q : kLengthQuarters)
            {
                const float steps = (float) q * 0.25f;
                // The tick allows a difference of 0.01, far less than the 0.25 between the closest
                // lengths, so at most one item is ticked.
                m.addItem (id::length + q, juce::String (steps, q < 4 ? 2 : 0) + " STEPS", true, std::abs (s.length - steps) < 0.01f);
            }
            return m;
        }

        // Offset -12 gets id 5000, 0 gets 5012 and +12 gets 5024.
        juce::PopupMenu microMenu (Step const& s)
        {
            juce::PopupMenu m;
            for (const int n : kMicros)
                m.addItem (id::micro + 12 + n, (n > 0 ? "+" : "") + juce::String (n) + "/24", true, nearest (s.micro * 24.0f) == n);
            return m;
        }

        juce::PopupMenu retrigMenu (Step const& s)
        {
            juce::PopupMenu m;
            // NONE is count 0, but it is ticked for 1 as well, since a single hit repeats nothing.
            m.addItem (id::retrig, "NONE", true, s.retrigCount < 2);
            for (const int n : kRetrigs)
                m.addItem (id::retrig + n, juce::String (n) + " HITS", true, s.retrigCount == n);
            return m;
        }

        // The id is the row in the rate table, so reordering the table changes what a stored rate
        // is called.
        juce::PopupMenu rateMenu (Step const& s)
        {
            juce::PopupMenu m;
            for (int r = 0; r < (int) std::size (kRetrigRateNames); ++r)
                m.addItem (id::retrigRate + r, kRetrigRateNames[r], true, s.retrigRate == r);
            return m;
        }

        void addLockItems (juce::PopupMenu& menu, int line, Step const& s, Cords const& cords, ValueText const& valueText)
        {
            // The counts are held to the array sizes before they bound a loop, so a count out of
            // range cannot read past the locks.
            const int locks = juce::jlimit (0, kMaxLocks, s.lockCount);
            const int cables = juce::jlimit (0, kMaxCableLocks, s.cableLockCount);
            if (locks == 0 && cables == 0)
                return;

            menu.addSectionHeader ("LOCKS");
            const int shownLine = juce::jlimit (0, kNumLines - 1, line);
            for (int i = 0; i < locks; ++i)
            {
                const auto& lock = s.locks[(size_t) i];
                // The lock stores the control's number within its line, while valueText wants the
                // index over all lines: for the third line and control 5 that is 2 *
                // kParamsPerLine + 5. An empty function gives blank text, because calling one
                // would throw.
                const auto text = valueText != nullptr ? valueText (shownLine * kParamsPerLine + lock.param, lock.value, kLockTextChars) : juce::String();
                // The id holds the slot in the copy, not the control. stepChange must therefore be
                // given the same copy to find out which control was meant.
                menu.addItem (id::removeLock + i, "REMOVE  " + getLineSpec (lock.param).name + "  " + text);
            }
            const int cordCount = juce::jlimit (0, kMaxCords, cords.count);
            for (int j = 0; j < cables; ++j)
            {
                const auto& lock = s.cableLocks[(size_t) j];
                // A lock whose cord is not in the table has no ends to name and gets no item. j
                // still counts it, so the ids after it keep matching the copy's slots.
                if (lock.cord < 0 || lock.cord >= cordCount)
                    continue;
                const auto& cord = cords.cords[(size_t) lock.cord];
                menu.addItem (id::removeCableLock + j, "REMOVE CABLE LOCK  " + juce::String (cord.fromLine + 1) + " " + sourceName (cord.fromSource)
                                                           + " > " + destName (cord.toDest) + "  " + juce::String (juce::roundToInt (lock.amount * 100.0f)));
            }
            menu.addItem (id::clearLocks, "CLEAR EVERY LOCK ON THIS STEP");
        }

        bool within (int result, int first, int last) { return result >= first && result <= last; }
    }

    juce::PopupMenu stepMenu (int line, int step, Step const& s, bool isHeld, Cords const& cords, ValueText const& valueText)
    {
        juce::PopupMenu menu;
        menu.addSectionHeader (stepHeader (line, step) + (s.trig ? "  |  " + noteName (s.note) : juce::String()));
        menu.addItem (id::trig, s.trig ? "TRIG OFF" : "TRIG ON", true, s.trig);
        menu.addItem (id::lockTrig, "LOCK TRIG  (locks, no note)", true, s.lockTrig);
        menu.addItem (id::hold, isHeld ? "LET IT GO" : "HOLD IT  (its locks on the encoders)", true, isHeld);
        menu.addItem (id::slide, "SLIDE  (pitch and locks glide in, over the step's length)", true, s.slide);
        menu.addSubMenu ("NOTE  (" + noteName (s.note) + ")", noteMenu (s));
        menu.addSubMenu ("VELOCITY", percentMenu (id::velocity, kVelocities, s.velocity));
        menu.addSubMenu ("LENGTH", lengthMenu (s));
        menu.addSubMenu ("MICRO TIMING", microMenu (s));
        menu.addSubMenu ("RETRIG", retrigMenu (s));
        menu.addSubMenu ("RETRIG RATE", rateMenu (s));
        menu.addSubMenu ("CHANCE", percentMenu (id::chance, kChances, s.probability));
        // This item opens no submenu. Its own id comes back, and stepChange answers it with no
        // edit.
        menu.addItem (id::condition, "CONDITION  (" + conditionName (s.condition) + ") ...");
        addLockItems (menu, line, s, cords, valueText);
        return menu;
    }

    juce::PopupMenu conditionMenu (int line, int step, Step const& s)
    {
        juce::PopupMenu menu, ratios;
        menu.addSectionHeader (stepHeader (line, step) + "  |  CONDITION");
        // Starts at 1 because condition 0 is the NONE item added below.
        for (int c = 1; c < kNumConditions; ++c)
        {
            // Both menus use the same id scheme, so conditionChange need not know which of the two
            // an item came from.
            auto& into = getCondition (c).kind == Condition::ratio ? ratios : menu;
            into.addItem (id::conditionBase + c, conditionName (c), true, s.condition == c);
        }
        menu.addItem (id::conditionBase, "NONE  (ALWAYS)", true, s.condition == 0);
        // The submenu is handed over after the loop, once it holds its items.
        menu.addSubMenu ("A:B  (loop A of every B)", ratios);
        return menu;
    }

    // Tests the id ranges one after another; they do not overlap. Velocity, length, micro timing,
    // chance and the retrig fields are stored without making an empty step play, whereas SLIDE and
    // NOTE do make it play.
    StepChange stepChange (int result, Step const& copy, Cords const& cordsAtOpening, Cords const& liveCords)
    {
        if (result == id::slide)
            return { copy.slide ? "SLIDE OFF" : "SLIDE", [] (Step& s)
                     {
                         s.slide = ! s.slide;
                         playIfEmpty (s);
                     } };

        if (within (result, id::note, id::note + 127))
        {
            const int note = result - id::note;
            return { "NOTE " + noteName (note), [note] (Step& s)
                     {
                         s.note = note;
                         playIfEmpty (s);
                     } };
        }

        if (within (result, id::length, id::retrig - 1))
        {
            // Undoes the quarter scale: 2016 gives 16 * 0.25, or 4 steps.
            const float length = (float) (result - id::length) * 0.25f;
            return { "LENGTH", [length] (Step& s)
                     { s.length = length; } };
        }

        // Must stop just below the RATE base, since 3100 is already rate 0. Id 3000 stores count
        // 0, which is NONE.
        if (within (result, id::retrig, id::retrigRate - 1))
        {
            const int count = result - id::retrig;
            return { "RETRIG", [count] (Step& s)
                     { s.retrigCount = count; } };
        }

        if (within (result, id::retrigRate, id::retrigRate + 99))
        {
            const int rate = result - id::retrigRate;
            const auto name = rate < (int) std::size (kRetrigRateNames) ? juce::String (kRetrigRateNames[rate]) : juce::String();
            return { "RETRIG RATE " + name, [rate] (Step& s)
                     { s.retrigRate = rate; } };
        }

        if (within (result, id::chance, id::chance + 199))
        {
            const int percent = result - id::chance;
            return { "CHANCE " + juce::String (percent) + "%", [percent] (Step& s)
                     { s.probability = (float) percent / 100.0f; } };
        }

        if (within (result, id::micro, id::micro + 99))
        {
            // Takes the 12 off again before scaling: 5004 gives (4 - 12) / 24, about -0.33.
            const float micro = (float) (result - id::micro - 12) / 24.0f;
            return { "MICRO", [micro] (Step& s)
                     { s.micro = micro; } };
        }

        if (within (result, id::velocity, id::velocity + 199))
        {
            const float velocity = (float) (result - id::velocity) / 100.0f;
            return { "VELOCITY", [velocity] (Step& s)
                     { s.velocity = velocity; } };
        }

        if (within (result, id::removeLock, id::removeLock + 99))
        {
            const int i = result - id::removeLock;
            if (i >= juce::jlimit (0, kMaxLocks, copy.lockCount))
                return {};
            // The lock is remembered by its control, not its slot, because the live step's locks
            // may have moved since the menu opened. If the control has no lock by then, the edit
            // changes nothing.
            const int param = copy.locks[(size_t) i].param;
            return { "LOCK REMOVED", [param] (Step& s)
                     {
                         for (int n = 0; n < juce::jlimit (0, kMaxLocks, s.lockCount); ++n)
                             if (s.locks[(size_t) n].param == param)
                             {
                                 removeEntry (s.locks, s.lockCount, n);
                                 return;
                             }
                     } };
        }

        if (within (result, id::removeCableLock, id::removeCableLock + 99))
        {
            const int j = result - id::removeCableLock;
            if (j >= juce::jlimit (0, kMaxCableLocks, copy.cableLockCount))
                return {};
            // The cord the item named, where it stands now among the live cords.
            const int named = copy.cableLocks[(size_t) j].cord;
            // The cord number is checked before it indexes the map below.
            if (named < 0 || named >= juce::jlimit (0, kMaxCords, cordsAtOpening.count))
                return {};
            // Cords may have been added or removed while the menu was open, so the old number is
            // translated into the live one. A negative entry means that the cord is gone.
            const int cord = cordMapBetween (cordsAtOpening, liveCords)[(size_t) named];
            if (cord < 0)
                return {};
            return { "CABLE LOCK REMOVED", [cord] (Step& s)
                     {
                         for (int n = 0; n < juce::jlimit (0, kMaxCableLocks, s.cableLockCount); ++n)
                             if (s.cableLocks[(size_t) n].cord == cord)
                             {
                                 // Removal shifts the entries that the loop is walking, so the
                                 // edit returns right after it.
                                 removeEntry (s.cableLocks, s.cableLockCount, n);
                                 return;
                             }
                     } };
        }

        return {};
    }

    StepChange conditionChange (int result)
    {
        // A dismissed menu gives 0, which lies below the base of 100 and so yields no edit. Id 100
        // itself is valid and sets condition 0.
        if (! within (result, id::conditionBase, id::conditionBase + kNumConditions - 1))
            return {};
        const int condition = result - id::conditionBase;
        return { "CONDITION " + conditionName (condition), [condition] (Step& s)
                 {
                     s.condition = condition;
                     playIfEmpty (s);
                 } };
    }
}
