/*
 * Checks the step and condition menus and the edits their results stand for. stepMenu and
 * conditionMenu build a popup menu, itemsOf() lists one level of it, and find() and submenu() pick
 * entries out by id or by text. In the other direction stepChange and conditionChange turn a
 * chosen id into a word and an edit, which the tests run on a Step. Both halves share the ids:
 * most are a base for the field plus its value, such as 1000 plus the note.
 */
#include "desk/StepMenus.h"
#include "model/Conditions.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using vorn::tembra::Step;

    // One item of a menu walk: its id (0 for a header or a submenu), text, tick and whether it
    // opens a submenu.
    struct Item
    {
        int id;
        juce::String text;
        bool ticked, header, submenu;
        // Points into the menu that was walked, so it can be followed only while that menu is
        // alive.
        juce::PopupMenu const* sub;
    };

    std::vector<Item> itemsOf (juce::PopupMenu const& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({ item.itemID, item.text, item.isTicked, item.isSectionHeader, item.subMenu != nullptr, item.subMenu.get() });
        }
        return items;
    }

    // Returns null when no plain item has the id, otherwise a pointer into the given list, which
    // must outlive it.
    Item const* find (std::vector<Item> const& items, int id)
    {
        for (const auto& item : items)
            if (item.id == id && ! item.header && ! item.submenu)
                return &item;
        return nullptr;
    }

    // The first match wins. RETRIG is also the start of RETRIG RATE, so looking up RETRIG relies
    // on the hit counts coming before the rates in the menu.
    std::vector<Item> submenu (std::vector<Item> const& items, juce::String const& startsWith)
    {
        for (const auto& item : items)
            if (item.submenu && item.text.startsWith (startsWith))
                return itemsOf (*item.sub);
        return {};
    }

    // Spells out its arguments, so an expected text also proves which index, value and length
    // limit the menu passed: 117=2000.0/16.
    juce::String lockText (int index, float plain, int maxChars)
    {
        return juce::String (index) + "=" + juce::String (plain, 1) + "/" + juce::String (maxChars);
    }

    vorn::tembra::Cords threeCords()
    {
        // In the menu texts the first field is the source line counted from zero, the second the
        // source and the fourth the destination, so { 2, 3, 1, 0 } reads 3 LLAMADA ENV > PITCH.
        vorn::tembra::Cords cords;
        cords.count = 3;
        cords.cords[0] = { 0, 4, 1, 5, 0.5f, false };
        cords.cords[1] = { 2, 3, 1, 0, -0.3f, false };
        cords.cords[2] = { 1, 12, 1, 10, 0.25f, false };
        return cords;
    }

    Step withLocks()
    {
        Step s;
        s.lockCount = 2;
        s.locks[0] = { 17, 2000.0f };
        s.locks[1] = { 18, 0.5f };
        // A cable lock holds a cord's index and an amount. Slot 0 points at cord index 2, so
        // taking the slot for the cord would name the wrong one.
        s.cableLockCount = 3;
        s.cableLocks[0] = { 2, 0.5f };
        s.cableLocks[1] = { 1, -0.304f };
        s.cableLocks[2] = { 7, 0.1f }; // a cord that is not there
        return s;
    }
}

TEST (StepMenu, theHeaderNamesTheLineTheStepAndTheNoteOfATrig)
{
    Step s;
    s.note = 60;
    EXPECT_EQ (itemsOf (vorn::tembra::ui::stepMenu (1, 4, s, false, {}, lockText)).front().text, "LINE 2  STEP 05");
    // Without a trig the header left the note out; with one it is added, and the first item turns
    // into TRIG OFF.
    s.trig = true;
    const auto items = itemsOf (vorn::tembra::ui::stepMenu (1, 4, s, false, {}, lockText));
    EXPECT_TRUE (items.front().header);
    EXPECT_EQ (items.front().text, "LINE 2  STEP 05  |  C3");
    EXPECT_EQ (find (items, 1)->text, "TRIG OFF");
    EXPECT_TRUE (find (items, 1)->ticked);
}

TEST (StepMenu, itemsAndSubmenusShowTheStep)
{
    Step s;
    s.retrigCount = 1;
    s.micro = 4.0f / 24.0f;
    s.length = 0.5f;
    s.velocity = 0.6f;
    s.probability = 0.33f;
    s.retrigRate = 2;
    s.condition = 19;
    // The menu stays in a local because the submenu lookups below follow pointers into it.
    const auto menu = vorn::tembra::ui::stepMenu (0, 0, s, true, {}, lockText);
    const auto items = itemsOf (menu);

    EXPECT_EQ (find (items, 1)->text, "TRIG ON");
    EXPECT_EQ (find (items, 3)->text, "LET IT GO");
    EXPECT_TRUE (find (items, 3)->ticked);
    EXPECT_EQ (find (items, 7)->text, "CONDITION  (" + vorn::tembra::conditionName (19) + ") ...");

    const auto notes = submenu (items, "NOTE  (C2)");
    // Notes 24 to 96, both included, make 73.
    ASSERT_EQ (notes.size(), 73u);
    EXPECT_EQ (find (notes, 1038)->text, "D1") << "note 38 with middle C written C3";
    EXPECT_EQ (find (notes, 1024)->text, "C0");
    EXPECT_EQ (find (notes, 1096)->text, "C6");
    EXPECT_TRUE (find (notes, 1048)->ticked);

    const auto retrig = submenu (items, "RETRIG");
    EXPECT_EQ (find (retrig, 3000)->text, "NONE");
    EXPECT_TRUE (find (retrig, 3000)->ticked) << "one hit is no retrig";
    EXPECT_EQ (find (retrig, 3016)->text, "16 HITS");

    const auto micro = submenu (items, "MICRO TIMING");
    // 5012 stands for no offset, so 4 twenty-fourths late is 5016 and the earliest, 12 early, is
    // 5000.
    EXPECT_EQ (find (micro, 5016)->text, "+4/24");
    EXPECT_TRUE (find (micro, 5016)->ticked);
    EXPECT_EQ (find (micro, 5000)->text, "-12/24");
    EXPECT_EQ (find (micro, 5012)->text, "0/24");

    const auto length = submenu (items, "LENGTH");
    // The id counts quarter steps, 2000 plus four times the length: 0.25 gives 2001 and 64 gives
    // 2256.
    const std::pair<int, const char*> lengths[] = { { 2001, "0.25 STEPS" }, { 2002, "0.50 STEPS" }, { 2004, "1 STEPS" }, { 2128, "32 STEPS" }, { 2256, "64 STEPS" } };
    for (const auto& [id, text] : lengths)
        EXPECT_EQ (find (length, id)->text, text);
    EXPECT_TRUE (find (length, 2002)->ticked);

    EXPECT_TRUE (find (submenu (items, "VELOCITY"), 6060)->ticked);
    EXPECT_EQ (find (submenu (items, "VELOCITY"), 6060)->text, "60 %");
    EXPECT_TRUE (find (submenu (items, "CHANCE"), 4033)->ticked);
    EXPECT_EQ (find (submenu (items, "RETRIG RATE"), 3102)->text, "1/16T");
    EXPECT_TRUE (find (submenu (items, "RETRIG RATE"), 3102)->ticked);

    for (const auto& item : items)
    {
        EXPECT_NE (item.text, "LOCKS") << "no locks, no LOCKS header";
        EXPECT_NE (item.id, 5) << "nor CLEAR EVERY LOCK";
    }
}

TEST (StepMenu, theLockItemsNameWhatTheStepLocks)
{
    const auto items = itemsOf (vorn::tembra::ui::stepMenu (2, 0, withLocks(), false, threeCords(), lockText));
    // The lock holds offset 17, and the text is asked for with the table index on line index 2: 2
    // * 50 + 17 = 117.
    EXPECT_EQ (find (items, 7000)->text, "REMOVE  CUTOFF  " + lockText (117, 2000.0f, 16));
    EXPECT_EQ (find (items, 7001)->text, "REMOVE  RESONANCE  " + lockText (118, 0.5f, 16));
    EXPECT_EQ (find (items, 8000)->text, "REMOVE CABLE LOCK  2 AZAR > LEVEL  50");
    // The amount is shown as a whole percentage, so -0.304 reads -30. It is the lock's amount, not
    // the cord's.
    EXPECT_EQ (find (items, 8001)->text, "REMOVE CABLE LOCK  3 LLAMADA ENV > PITCH  -30");
    EXPECT_EQ (find (items, 8002), nullptr) << "a lock on a cord that is not there has no item";
    EXPECT_EQ (find (items, 5)->text, "CLEAR EVERY LOCK ON THIS STEP");
    EXPECT_EQ (items.back().id, 5);
}

TEST (StepMenu, theConditionMenuPutsItsRatiosLast)
{
    Step s;
    s.condition = 3;
    const auto menu = vorn::tembra::ui::conditionMenu (0, 9, s);
    const auto items = itemsOf (menu);
    EXPECT_TRUE (items.front().header);
    EXPECT_EQ (items.front().text, "LINE 1  STEP 10  |  CONDITION");

    ASSERT_GE (items.size(), 11u);
    // The header is item 0, conditions 18 to 25 are items 1 to 8, NONE is item 9 and the ratio
    // submenu item 10, which makes eleven.
    for (int c = 18; c <= 25; ++c)
        EXPECT_EQ (items[(size_t) c - 17].id, 100 + c);
    EXPECT_EQ (items[9].id, 100);
    EXPECT_EQ (items[9].text, "NONE  (ALWAYS)");
    ASSERT_EQ (items.size(), 11u);
    EXPECT_TRUE (items.back().submenu);
    EXPECT_EQ (items.back().text, "A:B  (loop A of every B)");

    const auto ratios = itemsOf (*items.back().sub);
    ASSERT_EQ (ratios.size(), 17u);
    for (int c = 1; c <= 17; ++c)
    {
        EXPECT_EQ (ratios[(size_t) c - 1].id, 100 + c);
        EXPECT_EQ (ratios[(size_t) c - 1].text, vorn::tembra::conditionName (c));
        EXPECT_EQ (ratios[(size_t) c - 1].ticked, c == 3);
    }
}

TEST (StepMenu, eachResultChangesItsFieldWithItsWord)
{
    struct Case
    {
        int result;
        const char* word;
        bool (*check) (Step const&);
    };
    // A note or a slide also sets the trig of an empty step, while a length or a velocity leaves
    // it off. 5016 means 16 - 12 = 4 twenty-fourths, or 1/6, which no float holds exactly, hence
    // the tolerance.
    const Case cases[] = {
        { 1038, "NOTE D1", [] (Step const& s)
          { return s.note == 38 && s.trig; } },
        { 2001, "LENGTH", [] (Step const& s)
          { return s.length == 0.25f && ! s.trig; } },
        { 2256, "LENGTH", [] (Step const& s)
          { return s.length == 64.0f; } },
        { 3004, "RETRIG", [] (Step const& s)
          { return s.retrigCount == 4; } },
        { 3105, "RETRIG RATE 1/64", [] (Step const& s)
          { return s.retrigRate == 5; } },
        { 4050, "CHANCE 50%", [] (Step const& s)
          { return s.probability == 0.5f; } },
        { 5016, "MICRO", [] (Step const& s)
          { return std::abs (s.micro - 1.0f / 6.0f) < 1e-6f; } },
        { 5000, "MICRO", [] (Step const& s)
          { return s.micro == -0.5f; } },
        { 6040, "VELOCITY", [] (Step const& s)
          { return s.velocity == 0.4f && ! s.trig; } },
        { 4, "SLIDE", [] (Step const& s)
          { return s.slide && s.trig; } },
    };
    for (const auto& c : cases)
    {
        const auto change = vorn::tembra::ui::stepChange (c.result, Step(), {}, {});
        // ASSERT, because the edit is called below and a result that changes nothing has none.
        ASSERT_NE (change.edit, nullptr) << c.result;
        EXPECT_EQ (change.word, c.word) << c.result;
        Step s;
        change.edit (s);
        EXPECT_TRUE (c.check (s)) << c.result;
    }

    Step lockTrig;
    lockTrig.lockTrig = true;
    auto s = lockTrig;
    vorn::tembra::ui::stepChange (1040, lockTrig, {}, {}).edit (s);
    EXPECT_FALSE (s.trig) << "a lock trig keeps playing no note";

    Step sliding;
    // The word follows the step passed in: the same id 4 reads SLIDE on a step that does not
    // slide.
    sliding.slide = true;
    EXPECT_EQ (vorn::tembra::ui::stepChange (4, sliding, {}, {}).word, "SLIDE OFF");

    // A JUCE popup menu gives 0 when it is closed without a choice.
    for (const int nothing : { 0, -1, 6, 8, 999, 9000 })
        EXPECT_EQ (vorn::tembra::ui::stepChange (nothing, Step(), {}, {}).edit, nullptr) << nothing;

    // The id is 100 plus the condition, so 100 is condition 0 and 99 lies below the range.
    const auto condition = vorn::tembra::ui::conditionChange (100);
    ASSERT_NE (condition.edit, nullptr);
    EXPECT_EQ (condition.word, "CONDITION " + vorn::tembra::conditionName (0));
    Step empty;
    condition.edit (empty);
    EXPECT_TRUE (empty.trig) << "NONE on an empty step is still a condition edit";
    EXPECT_EQ (vorn::tembra::ui::conditionChange (99).edit, nullptr);
}

TEST (StepMenu, removeItemsRemoveWhatTheMenuNamed)
{
    // These are the step and the cords as the menu saw them; live and pulled are their state when
    // the choice is carried out.
    const auto copy = withLocks();
    const auto atOpening = threeCords();

    // The live step's locks in another order: the lock of the copy's control goes.
    auto live = copy;
    std::swap (live.locks[0], live.locks[1]);
    // Item 7000 is slot 0 of the copy, parameter 17. That lock now sits in slot 1 of the live
    // step, so the edit must go by parameter and not by slot.
    vorn::tembra::ui::stepChange (7000, copy, atOpening, atOpening).edit (live);
    ASSERT_EQ (live.lockCount, 1);
    EXPECT_EQ (live.locks[0].param, 18);
    // The remaining lock moves to the front, and the freed slot is reset to -1.
    EXPECT_EQ (live.locks[1].param, -1);

    // Cord 2 (index 1) pulled out before the choice: the cords after it moved down, and so did
    // the live step's cable locks on them.
    auto pulled = atOpening;
    pulled.cords[1] = pulled.cords[2];
    pulled.cords[2] = {};
    pulled.count = 2;
    auto renumbered = copy;
    renumbered.cableLockCount = 1;
    renumbered.cableLocks[0] = { 1, 0.5f }; // the lock on the third cord, now at index 1
    renumbered.cableLocks[1] = {};
    renumbered.cableLocks[2] = {};

    auto s = renumbered;
    // Slot 0 of the copy meant cord index 2 at opening. The same cord is now at index 1, so the
    // live lock on index 1 goes.
    vorn::tembra::ui::stepChange (8000, copy, atOpening, pulled).edit (s);
    EXPECT_EQ (s.cableLockCount, 0) << "the lock on the cord the item named";

    // Slot 1 of the copy meant the cord that was pulled out. Index 1 now belongs to another cord,
    // whose lock must stay.
    EXPECT_EQ (vorn::tembra::ui::stepChange (8001, copy, atOpening, pulled).edit, nullptr) << "its cord is gone: nothing";
    EXPECT_EQ (vorn::tembra::ui::stepChange (8002, copy, atOpening, pulled).edit, nullptr) << "a cord that was never there";
    EXPECT_EQ (vorn::tembra::ui::stepChange (7002, copy, atOpening, pulled).edit, nullptr) << "past the copy's locks";
}
