/*
 * Drives the pad's panel through a rig that joins it to an engine, a processor with undo, and
 * records of notices, close requests and MIDI menus. The tests mostly call the panel's handlers
 * directly, in place of a click or a menu choice, then read back the engine, the key texts and the
 * undo labels. Menus are flattened to lines of text so that items, ids and ticks can be compared
 * as strings. Where time matters, a test steps it by calling the timer callback by hand.
 */
#include "PanelRig.h"

#include "midi/ui/MenuLines.h"
#include "model/ParamTable.h"

#include <set>

namespace
{
    using namespace vorn::pad;
    using vorn::pad::test::PanelRig;
    using R = juce::Rectangle<int>;

    // Lets the tests name a parameter by table row. positionOf then turns the id into a place in
    // the rig's target list, which is numbered differently.
    juce::String idOf (int tableIndex) { return vorn::tembra::getParamSpec (tableIndex).id; }

    TEST (PadPanelLayout, theKeysAndTheSurfaceStandWhereTheFixedLayoutPutsThem)
    {
        struct Case
        {
            const char* what;
            bool corners, random;
        };
        for (const auto& c : { Case { "AXES", false, true }, Case { "CORNERS", true, true }, Case { "AXES without RANDOM", false, false } })
        {
            // A fresh rig for each case starts in AXES, so a single toggle is enough to reach
            // CORNERS.
            PanelRig rig (c.random);
            if (c.corners)
                rig.panel->toggleMode();
            auto& p = *rig.panel;

            // Base class pointers let the buttons and the slider share one table. Without RANDOM
            // the templates key widens from 96 to 194 and ends at x = 207, the same right edge
            // that RANDOM has at 111 + 96.
            const std::pair<juce::Component*, R> fixed[] {
                { &p.closeKey, R (624, 13, 64, 22) },
                { &p.onKey, R (13, 164, 47, 22) },
                { &p.modeKey, R (62, 164, 47, 22) },
                { &p.holdKey, R (111, 164, 47, 22) },
                { &p.resetKey, R (160, 164, 47, 22) },
                { &p.templatesKey, c.random ? R (13, 190, 96, 22) : R (13, 190, 194, 22) },
                { &p.driveKey, R (560, 42, 128, 30) },
                { &p.shapeKey, R (560, 78, 128, 24) },
                { &p.rateKey, R (560, 106, 128, 24) },
                { &p.sizeSlider, R (560, 152, 128, 22) },
            };
            for (const auto& [key, bounds] : fixed)
                EXPECT_EQ (key->getBounds(), bounds) << c.what << ": " << key->getName() << " " << key->getBounds().toString();
            EXPECT_EQ (p.padArea, R (218, 42, 332, 246)) << c.what;
            // The inner area is the pad area less 8 pixels on each side: 218 + 8 = 226 and 332 -
            // 16 = 316.
            EXPECT_EQ (p.innerArea(), R (226, 50, 316, 230)) << c.what;
            EXPECT_EQ (p.randomKey.isVisible(), c.random) << c.what;
            if (c.random)
            {
                EXPECT_EQ (p.randomKey.getBounds(), R (111, 190, 96, 22)) << c.what;
            }

            for (int i = 0; i < kNumSlots; ++i)
            {
                // Rows are 28 apart, so slot 3 starts at 44 + 84 = 128. In CORNERS the target key
                // ends at 180 and the corner key runs from 183 to 208, which is where the wider
                // AXES key ends.
                EXPECT_EQ (p.targetKeys[(size_t) i].getBounds(), R (12, 44 + 28 * i, c.corners ? 168 : 196, 24)) << c.what << " slot " << i;
                EXPECT_EQ (p.cornerKeys[(size_t) i].isVisible(), c.corners) << c.what << " slot " << i;
                if (c.corners)
                {
                    EXPECT_EQ (p.cornerKeys[(size_t) i].getBounds(), R (183, 44 + 28 * i, 25, 24)) << c.what << " slot " << i;
                }
            }
            // A slot's letter depends on the mode: slot 0 is X on the axes but W in the corners.
            const auto letters = c.corners ? "WXYZ" : "XYZW";
            for (int i = 0; i < kNumSlots; ++i)
                EXPECT_TRUE (p.targetKeys[(size_t) i].getButtonText().startsWith (juce::String::charToString (letters[i]) + "   ")) << c.what;
        }
    }

    TEST (PadPanelKeys, eachKeyChangesThePadSettingItNamesAndTheKeysShowIt)
    {
        // act makes one change through the panel and done checks the result in the engine and on
        // the keys. endsTouch tells whether that change must also close the touch that was open
        // before it.
        struct Case
        {
            const char* what;
            std::function<void (Panel&)> act;
            std::function<bool (PanelRig&)> done;
            bool endsTouch;
        };
        // Switching the pad, its mode or a corner ends the touch, and so does RESET; hold and the
        // drive settings leave it open. Shape 9 is past the end of the list and lands on 5, DRIFT.
        // driftQuarter is set to 3 first, so that its return to kNoDriftQuarter can be seen.
        const Case cases[] {
            { "ON switches the pad off", [] (Panel& p)
              { p.toggleOn(); },
              [] (PanelRig& r)
              { return ! r.engine.isOn() && r.panel->onKey.getButtonText() == "OFF" && ! r.panel->onKey.getToggleState(); },
              true },
            { "AXES / CORNERS switches the mode", [] (Panel& p)
              { p.toggleMode(); },
              [] (PanelRig& r)
              { return r.engine.isCorners() && r.panel->modeKey.getButtonText() == "CORNERS" && ! r.panel->modeKey.getToggleState(); },
              true },
            { "HOLD switches hold on and lights", [] (Panel& p)
              { p.toggleHold(); },
              [] (PanelRig& r)
              { return r.engine.isHold() && r.panel->holdKey.getToggleState() && r.panel->holdKey.getButtonText() == "HOLD"; },
              false },
            { "a corner key flips its corner and leaves the template", [] (Panel& p)
              { p.toggleCornerDown (2); },
              [] (PanelRig& r)
              { return r.engine.cornerDown (2) && ! r.engine.cornerDown (1) && r.engine.templateName().isEmpty()
                       && r.panel->cornerKeys[2].getButtonText() == "-" && r.panel->cornerKeys[1].getButtonText() == "+"; },
              true },
            { "DRIVE switches the drive on", [] (Panel& p)
              { p.toggleDrive(); },
              [] (PanelRig& r)
              { return r.engine.isDriveOn() && r.panel->driveKey.getButtonText() == "DRIVE ON" && r.panel->driveKey.getToggleState(); },
              false },
            { "a shape chosen is stored, clamped, and a new DRIFT leg drawn", [] (Panel& p)
              { p.padEngine.driftQuarter = 3; p.shapeChosen (9); p.refresh(); },
              [] (PanelRig& r)
              { return r.engine.driveShape() == 5 && r.panel->shapeKey.getButtonText() == "DRIFT" && r.engine.driftQuarter == Engine::kNoDriftQuarter; },
              false },
            { "a rate chosen is stored", [] (Panel& p)
              { p.rateChosen (4); p.refresh(); },
              [] (PanelRig& r)
              { return r.engine.driveRate() == 4 && r.panel->rateKey.getButtonText() == "4 BARS"; },
              false },
            { "the size slider never stores below 0.1", [] (Panel& p)
              { p.sizeSlider.setValue (0.0, juce::sendNotificationSync); },
              [] (PanelRig& r)
              { return std::abs (r.engine.driveSize() - 0.1f) < 1e-6f; },
              false },
            { "RESET puts the dot in the middle, Z and W at 0 and the drive off", [] (Panel& p)
              { p.padEngine.setDrive (true); p.resetPad(); },
              [] (PanelRig& r)
              { return ! r.engine.isDriveOn() && r.padValue (0) == 0.5f && r.padValue (1) == 0.5f && r.padValue (2) == 0.0f && r.padValue (3) == 0.0f
                       && r.notices.contains ("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF"); },
              true },
        };

        for (const auto& c : cases)
        {
            PanelRig rig;
            // Moves Z and X away from where RESET puts them, so the RESET case has real values to
            // change.
            rig.pad (2).setValueNotifyingHost (0.6f);
            rig.pad (0).setValueNotifyingHost (0.2f);
            rig.tick();
            // Without an open touch here, the endsTouch check below would prove nothing.
            ASSERT_TRUE (rig.engine.touchOpen) << c.what << ": a move opened a touch";
            c.act (*rig.panel);
            EXPECT_TRUE (c.done (rig)) << c.what;
            EXPECT_EQ (! rig.engine.touchOpen, c.endsTouch) << c.what;
        }
    }

    TEST (PadPanelKeys, resetIsOneUndoStepThatUndoTakesBack)
    {
        PanelRig rig;
        rig.pad (0).setValueNotifyingHost (0.9f);
        rig.pad (2).setValueNotifyingHost (0.4f);
        rig.tick();
        rig.engine.setDrive (true);
        // Counted after the moves and the drive change, so that the difference below belongs to
        // the reset alone.
        const int steps = rig.processor->undoManager.getUndoDescriptions().size();
        rig.panel->resetPad();
        EXPECT_EQ (rig.processor->undoManager.getUndoDescriptions().size(), steps + 1);
        EXPECT_EQ (rig.lastUndoLabel(), "WXYZ  RESET");

        // One undo has to bring back both the parameter values and the drive switch, although the
        // two are set in different ways.
        rig.processor->undoManager.undo();
        EXPECT_FLOAT_EQ (rig.padValue (0), 0.9f);
        EXPECT_FLOAT_EQ (rig.padValue (2), 0.4f);
        EXPECT_TRUE (rig.engine.isDriveOn());

        // At rest already: nothing to take back.
        rig.panel->resetPad();
        // The undo above left the pad moved, so the first of these two resets still has work to
        // do. The count is taken after it, and the second must add no step.
        const int atRest = rig.processor->undoManager.getUndoDescriptions().size();
        rig.panel->resetPad();
        EXPECT_EQ (rig.processor->undoManager.getUndoDescriptions().size(), atRest);
    }

    TEST (PadPanelKeys, escapeWithoutModifiersAsksToCloseAndEveryOtherKeyIsLeftToTheEditor)
    {
        using juce::KeyPress;
        PanelRig rig;
        auto& p = *rig.panel;
        // Returning false lets JUCE offer the key to the parent component, so a modified escape is
        // still free for other uses.
        EXPECT_FALSE (p.keyPressed (KeyPress (KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_FALSE (p.keyPressed (KeyPress (KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
        EXPECT_FALSE (p.keyPressed (KeyPress (KeyPress::returnKey)));
        EXPECT_EQ (rig.closes, 0);
        EXPECT_TRUE (p.keyPressed (KeyPress (KeyPress::escapeKey)));
        EXPECT_EQ (rig.closes, 1);
        p.closeKey.onClick();
        EXPECT_EQ (rig.closes, 2) << "CLOSE asks too";
        EXPECT_TRUE (p.getWantsKeyboardFocus());
        for (auto* child : p.getChildren())
            EXPECT_FALSE (child->getWantsKeyboardFocus()) << "keys leave the keyboard to the editor";

        p.onClose = nullptr;
        // With no handler set, escape must be reported as unused and not swallowed.
        EXPECT_FALSE (p.keyPressed (KeyPress (KeyPress::escapeKey))) << "nothing to close with";
    }

    TEST (PadPanelMenus, theTargetMenuGroupsTheTargetsAndTicksTheOneChosen)
    {
        PanelRig rig;
        const auto lines = vorn::test::menuLines (rig.panel->targetMenu (0));
        // Four fixed lines come first, which is why the loop below starts at 4. A fifth must exist
        // for there to be any targets to check.
        ASSERT_GE (lines.size(), 5);
        EXPECT_EQ (lines[0], "# X (left / right)");
        EXPECT_EQ (lines[1], "90000 MIDI LEARN X  -  right-click the pad for all four");
        EXPECT_EQ (lines[2], "90001 NOTHING");
        EXPECT_EQ (lines[3], "-");

        // Every target once, under its group, the groups in the order they first appear.
        const auto& targets = rig.engine.setup.targets;
        juce::StringArray groups;
        juce::String group;
        int items = 0, ticked = -1;
        std::set<int> seen;
        for (int i = 4; i < lines.size(); ++i)
        {
            // Such a line opens a submenu; its text names the group for the items that follow, up
            // to the next one.
            if (lines[i].startsWith ("> "))
            {
                group = lines[i].substring (2);
                EXPECT_FALSE (groups.contains (group)) << "one submenu per group";
                groups.add (group);
                continue;
            }
            // Item ids are target positions plus one, since a JUCE popup menu reports 0 when it is
            // dismissed. Trimming drops any indent before the digits are read.
            const int id = lines[i].trim().getIntValue();
            ASSERT_GE (id, 1);
            ASSERT_LE (id, (int) targets.size());
            EXPECT_TRUE (seen.insert (id).second) << "each target once: " << lines[i];
            EXPECT_EQ (rig.engine.setup.groupName (id - 1), group) << lines[i];
            // Only the start is compared, because a tick mark may follow the name.
            EXPECT_TRUE (lines[i].trim().fromFirstOccurrenceOf (" ", false, false).startsWith (targets[(size_t) id - 1]->getName (40).toUpperCase())) << lines[i];
            if (lines[i].endsWith (" [tick]"))
                ticked = id - 1;
            ++items;
        }
        // The ids are distinct and lie between 1 and the list's size, so an equal count means that
        // no target is left out.
        EXPECT_EQ (items, (int) targets.size());
        // SWING (401) stands before ECHO, so PLAY comes before LARGA DISTANCIA.
        EXPECT_EQ (groups, juce::StringArray ({ "LINE 1", "LINE 2", "LINE 3", "LINE 4", "LINE 5", "LINE 6", "LINE 7", "LINE 8", "PLAY", "LARGA DISTANCIA", "OUTPUT" }));
        EXPECT_EQ (ticked, rig.positionOf (idOf (17))) << "THE MOUTHPIECE plays line 1's cutoff on X";

        const juce::String headers[] { "# Y (down / up)", "# Z (scroll, Alt-drag)", "# W (Shift+scroll, Shift-drag)" };
        for (int slot = 1; slot < kNumSlots; ++slot)
            EXPECT_EQ (vorn::test::menuLines (rig.panel->targetMenu (slot))[0], headers[slot - 1]);

        // CORNERS: no MIDI LEARN; an empty corner ticks NOTHING; one group without a name
        // puts the targets in the menu itself.
        rig.panel->toggleMode();
        rig.engine.set (props::cornerTarget (1), juce::String());
        // Replaces the rig's grouping, so this has to come after the group checks above.
        rig.engine.setup.groupName = [] (int)
        { return juce::String(); };
        const auto corners = vorn::test::menuLines (rig.panel->targetMenu (1));
        EXPECT_EQ (corners[0], "# CORNER X");
        EXPECT_EQ (corners[1], "90001 NOTHING [tick]");
        EXPECT_EQ (corners[2], "-");
        EXPECT_EQ (corners[3], "1 " + targets[0]->getName (40).toUpperCase());
        // The 3 stands for the header, NOTHING and the separator.
        EXPECT_EQ (corners.size(), 3 + (int) targets.size());
    }

    TEST (PadPanelMenus, aTargetChosenIsStoredAsItsOwnNamedUndoStepAndLeavesTheTemplate)
    {
        PanelRig rig;
        auto& e = rig.engine;
        const int level = rig.positionOf (idOf (1));
        ASSERT_GE (level, 0);

        // Something the user did before, still in an open unnamed step.
        rig.processor->undoManager.beginNewTransaction();
        // Goes into the step opened just above. If targetChosen added to that step, the undo below
        // would switch hold off again.
        e.set (props::hold(), true);

        // Menu ids run one above the positions, so level + 1 picks the target at level.
        rig.panel->targetChosen (1, level + 1);
        EXPECT_EQ (e.axisTarget (1), level);
        EXPECT_TRUE (e.templateName().isEmpty());
        EXPECT_EQ (rig.lastUndoLabel(), "WXYZ  Y  " + e.setup.targets[(size_t) level]->getName (40).toUpperCase());
        EXPECT_TRUE (rig.panel->targetKeys[1].getButtonText().endsWith (e.setup.targets[(size_t) level]->getName (40).toUpperCase()));
        rig.processor->undoManager.undo();
        // Row 18 is what THE MOUTHPIECE has on Y, so the undo has put the starting target back.
        EXPECT_EQ (e.axisTarget (1), rig.positionOf (idOf (18)));
        EXPECT_TRUE (e.isHold()) << "the step before is a step of its own";

        // Choosing NOTHING clears the axis, which then reads back as -1 and shows a dash on its
        // key.
        rig.panel->targetChosen (0, Panel::kNothingItem);
        EXPECT_EQ (e.axisTarget (0), -1);
        EXPECT_EQ (rig.panel->targetKeys[0].getButtonText(), "X   -");
        EXPECT_EQ (rig.lastUndoLabel(), "WXYZ  X  NOTHING");

        const auto before = e.axisTarget (2);
        rig.panel->targetChosen (2, 0);
        EXPECT_EQ (e.axisTarget (2), before) << "a dismissed menu changes nothing";

        // MIDI LEARN sits in the same menu as the targets, but it must ask for the MIDI menu of
        // this one axis, anchored at its key, and leave the axis target alone.
        rig.panel->targetChosen (2, Panel::kLearnItem);
        ASSERT_EQ (rig.midiMenus.size(), 1u);
        EXPECT_EQ (rig.midiMenus[0].axes, std::vector<int> { 2 });
        EXPECT_EQ (rig.midiMenus[0].title, "PAD Z");
        EXPECT_EQ (rig.midiMenus[0].anchor, &rig.panel->targetKeys[2]);
        EXPECT_EQ (e.axisTarget (2), before);
    }

    TEST (PadPanelMenus, aChooserListsItsNamesAndTicksTheCurrentOne)
    {
        // The current value counts from 0 and the item ids from 1, so value 3 puts the tick on
        // item 4.
        const auto lines = vorn::test::menuLines (Panel::choiceMenu ("DRIVE SHAPE", 3, 6, driveShapeName));
        EXPECT_EQ (lines, juce::StringArray ({ "# DRIVE SHAPE", "1 CIRCLE", "2 FIGURE 8", "3 SWEEP", "4 BOUNCE [tick]", "5 SQUARE", "6 DRIFT" }));

        PanelRig rig;
        // The handler takes the value and not the item id: 2 is SWEEP, which the menu lists as
        // item 3.
        rig.panel->shapeChosen (2);
        EXPECT_EQ (rig.lastUndoLabel(), "WXYZ  DRIVE SHAPE  SWEEP");
        rig.panel->rateChosen (0);
        EXPECT_EQ (rig.lastUndoLabel(), "WXYZ  ONE TURN TAKES  1/4");
    }

    TEST (PadPanelRefresh, theTrailTakesMovedDotsOnlyAndFadesOverTwentyFiveTicks)
    {
        PanelRig rig;
        auto& p = *rig.panel;
        p.timerCallback();
        // Read after the first tick, which may itself record the resting dot. This is the slot the
        // next new point will take.
        const auto slot = p.trailNext;
        p.timerCallback();
        EXPECT_EQ (p.trailNext, slot) << "a still dot adds no point";

        rig.pad (0).setValueNotifyingHost (0.8f);
        p.timerCallback();
        // Held by reference, so the ageing done by later ticks shows here. The dot stays still
        // from now on, so no newer point takes the slot.
        const auto& point = p.trail[(size_t) slot];
        EXPECT_FLOAT_EQ (point.x, 0.8f);
        // The tick that adds a point also ages it once, by 1/25 = 0.04.
        EXPECT_NEAR (point.age, 0.04f, 1e-6f);
        // With the tick above these make 24, for an age of about 0.96.
        for (int i = 0; i < 23; ++i)
            p.timerCallback();
        EXPECT_LT (point.age, 1.0f) << "visible for 24 ticks";
        p.timerCallback();
        // Compared exactly, so the age has to end at 1 itself and not at a rounded sum of 25 small
        // steps.
        EXPECT_EQ (point.age, 1.0f) << "gone after 25";
    }

    TEST (PadPanelRefresh, aChangedEngineIsShownAtTheNextTick)
    {
        PanelRig rig;
        rig.panel->timerCallback();
        // Changes the engine directly and not through the panel's handlers, so the keys have to
        // catch up at the tick.
        rig.engine.applyTemplate (padTemplates()[7], false); // FOUR LINES DOWN
        rig.panel->timerCallback();
        // Equal numbers mean that the panel has taken in the engine's latest change.
        EXPECT_EQ (rig.panel->seenRevision, rig.engine.revision.load());
        EXPECT_TRUE (rig.panel->cornerKeys[0].isVisible());
        EXPECT_EQ (rig.panel->cornerKeys[0].getButtonText(), "-");
        EXPECT_EQ (rig.panel->targetKeys[0].getButtonText(), "W   " + rig.processor->parameters.getParameter (idOf (1))->getName (40).toUpperCase());
        // The key was 196 wide in AXES, so the tick must redo the layout as well as the texts.
        EXPECT_EQ (rig.panel->targetKeys[0].getWidth(), 168);
    }
}
