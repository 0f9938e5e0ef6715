/*
 * Shows the pad's settings as keys, menus and a slider, and writes what the user changes back to
 * the engine, which holds the state. The handlers change the engine and then have refresh() read
 * everything back into the controls; menus answer later and end the same way. A timer feeds the
 * dot's trail and notices changes made elsewhere by comparing the engine's revision counter. A
 * change that gets a named undo step opens it before writing its first value.
 */
#include "pad/ui/PadPanel.h"

#include "docks/HistoryNames.h"
#include "pad/PadNames.h"
#include "pad/PadProperties.h"
#include "processor/ParameterTree.h"

namespace vorn::pad
{
    namespace
    {
        // About 30 ticks a second. The trail ages by ticks, so this interval also sets how long it
        // stays: 25 ticks of 33 ms are about 0.8 seconds.
        constexpr int kRefreshMs = 33;
        constexpr int kMaxNameLength = 40;
        constexpr float kTrailFade = 0.04f; // a trail point fades out over 25 ticks
        constexpr int kSurfaceMargin = 4;   // what a tick repaints around the surface
        constexpr float kMinSize = 0.1f, kMaxSize = 1.0f;

        // The fixed layout, in the panel's pixels.
        constexpr int kBorder = 12, kHeaderHeight = 24, kCloseWidth = 64, kHeaderGap = 6;
        constexpr int kLeftWidth = 196, kRowHeight = 28, kCornerKeyWidth = 28, kModeGap = 8, kKeyRowHeight = 26;
        constexpr int kRightWidth = 128, kPadGap = 10;

        // Corner letters of the corners 0..3: W top left, X top right, Y bottom left, Z bottom right.
        juce::String cornerLetter (int corner)
        {
            // Corner slots start at W and axis slots at X, so one slot number has two letters:
            // slot 0 is W here and X in axisLetter().
            static const char* const letters[] { "W", "X", "Y", "Z" };
            return letters[juce::jlimit (0, kNumSlots - 1, corner)];
        }

        // Follows "What " and the slot's letter in refresh(), hence the blank at its start.
        const char* const kTargetTooltipEnd = " moves (click to choose; MIDI LEARN is in the same menu)";
    }

    juce::Font Style::makeFont (float h) const
    {
        // A style without a font maker still gives a font, the plain default one at the height
        // asked for.
        return fontMaker != nullptr ? fontMaker (h) : juce::Font (h, juce::Font::plain);
    }

    //==============================================================================================
    Panel::Panel (Engine& engine, Style style, MidiMenu midiMenu, Notice notices, std::function<void()> close)
        : onClose (std::move (close)), padEngine (engine), padStyle (std::move (style)), onMidiMenu (std::move (midiMenu)), onNotice (std::move (notices))
    {
        for (int i = 0; i < kNumSlots; ++i)
        {
            // The slot number is captured by value, as the loop variable is gone by the time of
            // the click.
            targetKeys[(size_t) i].onClick = [this, i]
            { showTargetMenu (i); };
            addAndMakeVisible (targetKeys[(size_t) i]);
            auto& corner = cornerKeys[(size_t) i];
            corner.onClick = [this, i]
            { toggleCornerDown (i); };
            corner.setTooltip ("+ pulls this corner's control up as the dot comes near, - pulls it down");
            // Added hidden; refresh() shows the corner keys while the pad is in CORNERS mode.
            addChildComponent (corner);
        }

        const std::pair<juce::TextButton*, const char*> tips[] {
            { &onKey, "The pad ON / OFF (OFF: moving it changes nothing; every setting stays)" },
            { &modeKey, "AXES: X, Y, Z and W each move one control.  CORNERS: W X Y Z are four corners; the dot blends them" },
            { &holdKey, "HOLD off: let go and the controls spring back.  On: they stay where you leave them" },
            { &resetKey, "RESET: the dot back to the middle, Z and W to 0, DRIVE off (the targets stay; UNDO takes it back)" },
            { &templatesKey, "TEMPLATES: ready-made pad setups, and yours (SAVE THIS PAD AS A TEMPLATE)" },
            { &randomKey, "RANDOM: four new targets for the pad (UNDO takes them back)" },
            { &closeKey, "Close the pad (ESC). It keeps working: MIDI and the DAW still move it" },
            { &driveKey, "DRIVE: the dot moves by itself in a shape, in time with the song. Touch the pad: your hand takes over; let go and the drive carries on from there" },
            { &shapeKey, "The shape the dot draws: CIRCLE, FIGURE 8, SWEEP, BOUNCE, SQUARE (corner to corner), DRIFT (wanders)" },
            { &rateKey, "How long one turn of the shape takes, in time with the tempo: 1/4 note .. 8 bars" },
        };
        for (const auto& [key, tip] : tips)
            key->setTooltip (tip);

        onKey.onClick = [this]
        { toggleOn(); };
        modeKey.onClick = [this]
        { toggleMode(); };
        holdKey.onClick = [this]
        { toggleHold(); };
        resetKey.onClick = [this]
        { resetPad(); };
        templatesKey.onClick = [this]
        { showTemplates(); };
        randomKey.onClick = [this]
        { randomTargets(); };
        closeKey.onClick = [this]
        {
            if (onClose != nullptr)
                onClose();
        };
        driveKey.onClick = [this]
        { toggleDrive(); };
        // The 6 has to match the name table behind driveShapeName() and the 0..5 clamp in
        // shapeChosen(); the rate key below depends on its own table and clamp in the same way.
        shapeKey.onClick = [this]
        { showChoice (shapeKey, "DRIVE SHAPE", padEngine.driveShape(), 6, driveShapeName, [this] (int k)
                      { shapeChosen (k); }); };
        rateKey.onClick = [this]
        { showChoice (rateKey, "ONE TURN TAKES", padEngine.driveRate(), 6, driveRateName, [this] (int k)
                      { rateChosen (k); }); };

        sizeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
        sizeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // An interval of 0 lets the slider take any value between the two ends instead of snapping
        // to steps.
        sizeSlider.setRange (kMinSize, kMaxSize, 0.0);
        sizeSlider.onValueChange = [this]
        { sizeMoved(); };
        sizeSlider.setTooltip ("DRIVE SIZE: how far the shape reaches from where the dot was");

        for (auto* key : { &onKey, &modeKey, &holdKey, &resetKey, &templatesKey, &closeKey, &driveKey, &shapeKey, &rateKey })
            addAndMakeVisible (*key);
        addChildComponent (randomKey);
        // resized() reads the same flag and gives the whole row to TEMPLATES when this key is
        // hidden.
        randomKey.setVisible (padEngine.setup.allowRandom);
        addAndMakeVisible (sizeSlider);

        // The keys leave the keyboard to the panel and the editor: Return and Space stay theirs.
        for (auto* child : getChildren())
            child->setWantsKeyboardFocus (false);
        // The panel takes the focus itself, so that ESC reaches keyPressed().
        setWantsKeyboardFocus (true);

        // Fills the keys before the first tick, so the first paint already shows the engine's
        // state.
        refresh();
        startTimer (kRefreshMs);
    }

    Panel::~Panel()
    {
        // Stopped first, so that no tick can reach a panel that is being taken apart.
        stopTimer();
        if (nameDialog != nullptr)
            nameDialog->exitModalState (0);
        // Closed while the pointer holds the pad: the release never comes, so it happens here.
        if (padEngine.handHeld)
            letGo();
    }

    //==============================================================================================
    void Panel::resized()
    {
        // Each removeFrom call returns a strip and shrinks the rectangle it is called on, so the
        // order of the cuts is the layout: header, left column, right column, and what remains is
        // the pad.
        auto area = getLocalBounds().reduced (kBorder);
        auto header = area.removeFromTop (kHeaderHeight);
        closeKey.setBounds (header.removeFromRight (kCloseWidth).reduced (0, 1));
        area.removeFromTop (kHeaderGap);

        auto left = area.removeFromLeft (kLeftWidth);
        const bool corners = padEngine.isCorners();
        for (int i = 0; i < kNumSlots; ++i)
        {
            auto row = left.removeFromTop (kRowHeight);
            // The corner key takes 28 pixels off the row, 3 of them as a gap, which leaves 168 of
            // the 196 for the target key. In AXES mode the target key gets the full row.
            if (corners)
                cornerKeys[(size_t) i].setBounds (row.removeFromRight (kCornerKeyWidth).withTrimmedLeft (3).reduced (0, 2));
            targetKeys[(size_t) i].setBounds (row.reduced (0, 2));
        }

        left.removeFromTop (kModeGap);
        auto modes = left.removeFromTop (kKeyRowHeight);
        // Only rows were cut from the left column, so it still has its full width: 196 / 4 gives
        // four keys of 49 pixels with nothing left over.
        const int quarter = left.getWidth() / 4;
        for (auto* key : { &onKey, &modeKey, &holdKey, &resetKey })
            key->setBounds (modes.removeFromLeft (quarter).reduced (1, 2));

        auto tools = left.removeFromTop (kKeyRowHeight).reduced (0, 2);
        if (padEngine.setup.allowRandom)
        {
            templatesKey.setBounds (tools.removeFromLeft (left.getWidth() / 2).reduced (1, 0));
            randomKey.setBounds (tools.reduced (1, 0));
        }
        else
            templatesKey.setBounds (tools.reduced (1, 0));

        auto right = area.removeFromRight (kRightWidth);
        driveKey.setBounds (right.removeFromTop (30));
        right.removeFromTop (6);
        shapeKey.setBounds (right.removeFromTop (24));
        right.removeFromTop (4);
        rateKey.setBounds (right.removeFromTop (24));
        right.removeFromTop (22);
        sizeSlider.setBounds (right.removeFromTop (22));

        padArea = area.withTrimmedLeft (kPadGap).withTrimmedRight (kPadGap);
    }

    juce::Rectangle<int> Panel::innerArea() const
    {
        // The pad less 8 pixels on each side. The size stops at 0, so a pad only 10 pixels wide
        // gives a width of 0 and not -6.
        return { padArea.getX() + 8, padArea.getY() + 8, juce::jmax (0, padArea.getWidth() - 16), juce::jmax (0, padArea.getHeight() - 16) };
    }

    juce::Point<float> Panel::screenOf (float x, float y) const
    {
        const auto inner = innerArea().toFloat();
        // Pad values grow upward and screen pixels downward, so y is taken off the bottom edge.
        // With the area's top at 50 and a height of 200, y = 0 lands at 250, y = 0.25 at 200 and y
        // = 1 at 50.
        return { inner.getX() + x * inner.getWidth(), inner.getY() + inner.getHeight() - y * inner.getHeight() };
    }

    //==============================================================================================
    juce::String Panel::targetName (int position) const
    {
        const auto& targets = padEngine.setup.targets;
        // An empty slot has a negative position and a list entry may be null; both read as "-", so
        // callers can pass any position.
        if (position < 0 || position >= (int) targets.size() || targets[(size_t) position] == nullptr)
            return "-";
        return targets[(size_t) position]->getName (kMaxNameLength).toUpperCase();
    }

    juce::String Panel::slotLetter (int slot) const
    {
        return padEngine.isCorners() ? cornerLetter (slot) : axisLetter (slot);
    }

    float Panel::axisValue (int axis) const
    {
        const auto* p = padEngine.padParams[(size_t) axis];
        // A missing parameter counts as 0, and the clamp keeps the dot within the pad's area.
        return p == nullptr ? 0.0f : juce::jlimit (0.0f, 1.0f, p->getValue());
    }

    void Panel::notice (juce::String const& text) const
    {
        if (onNotice != nullptr)
            onNotice (text);
    }

    // Opens a labelled undo step for what the caller changes next, so it has to run before the
    // first of those writes; anything written earlier would land in the step before.
    void Panel::beginNamedStep (juce::String const& label)
    {
        // What the pointer or the keys changed before goes into its own step first.
        if (auto* tree = dynamic_cast<vorn::tembra::ParameterTree*> (&padEngine.parameters))
            tree->syncToTree();
        // With no undo manager the caller's changes still happen, only without a step.
        if (auto* undo = padEngine.parameters.undoManager)
            undo->beginNewTransaction (vorn::tembra::ui::HistoryNames::name (label));
    }

    // Copies the engine's state into the controls and must write nothing back: a write that raised
    // the revision would make the timer call this again at every tick.
    void Panel::refresh()
    {
        auto& e = padEngine;
        const bool corners = e.isCorners();
        for (int i = 0; i < kNumSlots; ++i)
        {
            const auto letter = corners ? cornerLetter (i) : axisLetter (i);
            const auto text = letter + "   " + targetName (e.target (i));
            auto& key = targetKeys[(size_t) i];
            if (key.getButtonText() != text)
                key.setButtonText (text);
            key.setTooltip ("What " + letter + kTargetTooltipEnd);
            auto& corner = cornerKeys[(size_t) i];
            corner.setVisible (corners);
            const juce::String sign = e.cornerDown (i) ? "-" : "+";
            if (corner.getButtonText() != sign)
                corner.setButtonText (sign);
        }

        const auto setText = [] (juce::TextButton& key, juce::String const& text)
        {
            if (key.getButtonText() != text)
                key.setButtonText (text);
        };
        const bool on = e.isOn(), drive = e.isDriveOn();
        setText (onKey, on ? "ON" : "OFF");
        onKey.setToggleState (on, juce::dontSendNotification);
        setText (modeKey, corners ? "CORNERS" : "AXES");
        // Neither mode is an off state, so this key is never shown as toggled and its text alone
        // tells the mode.
        modeKey.setToggleState (false, juce::dontSendNotification);
        holdKey.setToggleState (e.isHold(), juce::dontSendNotification);
        setText (driveKey, drive ? "DRIVE ON" : "DRIVE");
        driveKey.setToggleState (drive, juce::dontSendNotification);
        setText (shapeKey, driveShapeName (e.driveShape()));
        setText (rateKey, driveRateName (e.driveRate()));
        // Set silently, as a notification would run sizeMoved() and write the size straight back
        // to the engine.
        sizeSlider.setValue (e.driveSize(), juce::dontSendNotification);

        // Only a change of mode alters the layout, since the corner keys take their width from the
        // target keys. The other changes need no more than a repaint.
        if (corners != cornersShown)
        {
            cornersShown = corners;
            resized();
        }
        repaint();
    }

    //==============================================================================================
    void Panel::toggleOn()
    {
        padEngine.endTouch();
        padEngine.set (props::on(), ! padEngine.isOn());
        refresh();
    }

    void Panel::toggleMode()
    {
        // The mode decides which targets the slots stand for, so the touch is ended while they
        // still stand for the old ones.
        padEngine.endTouch();
        padEngine.set (props::corners(), ! padEngine.isCorners());
        refresh();
    }

    void Panel::toggleHold()
    {
        padEngine.set (props::hold(), ! padEngine.isHold());
        refresh();
    }

    void Panel::toggleCornerDown (int corner)
    {
        padEngine.endTouch();
        padEngine.set (props::cornerDown (corner), ! padEngine.cornerDown (corner));
        // The setup no longer matches the template it came from, so the template's name is
        // cleared. Choosing a target does the same.
        padEngine.set (props::templateName(), juce::String());
        refresh();
    }

    void Panel::resetPad()
    {
        // The pad's values move inside gestures of their own, so the history keeps them and
        // UNDO takes the reset back, as the key promises.
        beginNamedStep ("WXYZ  RESET");
        // The drive goes off and the touch ends before the values are written, as either could
        // move the dot away from its rest position again.
        padEngine.setDrive (false);
        padEngine.endTouch();
        // In axis order X, Y, Z, W, one entry for each pad parameter.
        constexpr float rest[] { 0.5f, 0.5f, 0.0f, 0.0f };
        for (int axis = 0; axis < Engine::kNumAxes; ++axis)
            if (auto* p = padEngine.padParams[(size_t) axis])
            {
                p->beginChangeGesture();
                p->setValueNotifyingHost (rest[axis]);
                p->endChangeGesture();
            }
        // The values above were set the ordinary way and not through placeAxis(), so they can
        // count as moves; a touch begun by them is ended here.
        padEngine.endTouch();
        notice ("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
        refresh();
    }

    void Panel::toggleDrive()
    {
        padEngine.setDrive (! padEngine.isDriveOn());
        refresh();
    }

    void Panel::sizeMoved()
    {
        padEngine.set (props::size(), (double) juce::jlimit (kMinSize, kMaxSize, (float) sizeSlider.getValue()));
        repaint();
    }

    //==============================================================================================
    juce::PopupMenu Panel::choiceMenu (juce::String const& title, int current, int count, std::function<juce::String (int)> const& nameOf)
    {
        juce::PopupMenu menu;
        menu.addSectionHeader (title);
        // Item ids run from 1 because a menu reports 0 when it is dismissed. Value 2 becomes item
        // 3, and showChoice() takes the 1 off again.
        for (int j = 1; j <= count; ++j)
            menu.addItem (j, nameOf (j - 1), true, j - 1 == current);
        return menu;
    }

    void Panel::showChoice (juce::Button& key, juce::String const& title, int current, int count,
                            std::function<juce::String (int)> nameOf, std::function<void (int)> onChoose)
    {
        // The answer comes after this method has returned, when the panel may be gone. The
        // handlers passed in hold a plain pointer to the panel, so the check has to come before
        // onChoose runs.
        juce::Component::SafePointer<Panel> safe (this);
        choiceMenu (title, current, count, nameOf)
            .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&key), [safe, onChoose] (int r)
                            {
                                if (safe == nullptr || r <= 0)
                                    return;
                                onChoose (r - 1);
                                safe->refresh(); });
    }

    void Panel::shapeChosen (int shape)
    {
        const int k = juce::jlimit (0, 5, shape);
        // Named after the clamped value, so the history shows the shape that is stored.
        beginNamedStep ("WXYZ  DRIVE SHAPE  " + driveShapeName (k));
        padEngine.set (props::shape(), k);
        padEngine.driftQuarter = Engine::kNoDriftQuarter; // a new DRIFT leg is drawn
    }

    void Panel::rateChosen (int rate)
    {
        const int k = juce::jlimit (0, 5, rate);
        beginNamedStep ("WXYZ  ONE TURN TAKES  " + driveRateName (k));
        padEngine.set (props::rate(), k);
    }

    //==============================================================================================
    juce::PopupMenu Panel::targetMenu (int slot) const
    {
        const auto& e = padEngine;
        const bool corners = e.isCorners();
        const int current = e.target (slot);
        juce::PopupMenu menu;
        if (corners)
            menu.addSectionHeader ("CORNER " + cornerLetter (slot));
        else
        {
            static const char* const ways[] { " (left / right)", " (down / up)", " (scroll, Alt-drag)", " (Shift+scroll, Shift-drag)" };
            menu.addSectionHeader (axisLetter (slot) + ways[juce::jlimit (0, kNumSlots - 1, slot)]);
            // This id and kNothingItem share one number range with the targets, whose ids are
            // position + 1. Both must be above 0, where targetChosen() starts to listen, and
            // beyond the last target, or a target would be taken for a command.
            menu.addItem (kLearnItem, "MIDI LEARN " + axisLetter (slot) + "  -  right-click the pad for all four");
        }
        menu.addItem (kNothingItem, "NOTHING", true, current < 0);
        menu.addSeparator();

        // The targets by group, the groups in the order they first appear.
        juce::StringArray groups;
        // Grows in step with groups, so one index serves both. Targets of the groups A, B, A give
        // two menus: positions 0 and 2 go into the first, position 1 into the second.
        std::vector<juce::PopupMenu> groupMenus;
        const auto& targets = e.setup.targets;
        for (int p = 0; p < (int) targets.size(); ++p)
        {
            // Without a naming function every target falls into one group with an empty name.
            const auto group = e.setup.groupName != nullptr ? e.setup.groupName (p) : juce::String();
            int g = groups.indexOf (group);
            if (g < 0)
            {
                g = groups.size();
                groups.add (group);
                groupMenus.emplace_back();
            }
            groupMenus[(size_t) g].addItem (p + 1, targetName (p), true, p == current);
        }

        // A single nameless group would be one submenu called OTHER holding everything, so its
        // items go straight into the main menu. The size is tested first because front() needs at
        // least one menu; with no targets the loop below adds nothing.
        if (groups.size() == 1 && groups[0].isEmpty())
        {
            for (juce::PopupMenu::MenuItemIterator it (groupMenus.front()); it.next();)
                menu.addItem (it.getItem());
        }
        else
            for (int g = 0; g < groups.size(); ++g)
                menu.addSubMenu (groups[g].isEmpty() ? juce::String ("OTHER") : groups[g], groupMenus[(size_t) g]);
        return menu;
    }

    // Takes the raw menu result: 0 for a dismissed menu, one of the two command ids, or a target's
    // position + 1, so 5 means position 4.
    void Panel::targetChosen (int slot, int result)
    {
        if (result <= 0)
            return;
        // Learning changes no setting of the pad, so this leaves before an undo step is opened.
        if (result == kLearnItem)
        {
            if (onMidiMenu != nullptr)
                onMidiMenu ({ slot }, "PAD " + axisLetter (slot), targetKeys[(size_t) juce::jlimit (0, kNumSlots - 1, slot)]);
            return;
        }

        const auto& targets = padEngine.setup.targets;
        const int chosen = result == kNothingItem ? -1 : result - 1;
        // A null entry is listed as "-" in the menu; choosing it, like a position outside the
        // list, counts as NOTHING.
        const bool inList = chosen >= 0 && chosen < (int) targets.size() && targets[(size_t) chosen] != nullptr;
        // The id is stored and not the position, which could mean another parameter once the list
        // changes.
        const juce::String id = inList ? targets[(size_t) chosen]->getParameterID() : juce::String();
        const bool corners = padEngine.isCorners();

        // Reads for example "WXYZ  CORNER W  NOTHING" when the first corner is emptied.
        beginNamedStep ("WXYZ  " + (corners ? "CORNER " + cornerLetter (slot) : axisLetter (slot)) + "  " + (inList ? targetName (chosen) : juce::String ("NOTHING")));
        // Ended before the new id is set, while the slot still has the target the touch was
        // moving.
        padEngine.endTouch();
        padEngine.set (corners ? props::cornerTarget (slot) : props::axisTarget (slot), id);
        padEngine.set (props::templateName(), juce::String());
        refresh();
    }

    void Panel::showTargetMenu (int slot)
    {
        // Clamped before the menu is built, as the slot also indexes targetKeys below and is kept
        // for the answer.
        slot = juce::jlimit (0, kNumSlots - 1, slot);
        juce::Component::SafePointer<Panel> safe (this);
        targetMenu (slot).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&targetKeys[(size_t) slot]), [safe, slot] (int r)
                                         {
                                             if (safe != nullptr)
                                                 safe->targetChosen (slot, r); });
    }

    //==============================================================================================
    void Panel::timerCallback()
    {
        const float x = axisValue (0), y = axisValue (1);
        // An exact comparison, so the smallest move leaves a point, while a dot at rest adds none
        // and its trail fades away.
        if (x != lastDot.x || y != lastDot.y)
        {
            lastDot = { x, y };
            // The trail is a ring: the new point replaces the oldest one, and the index wraps to 0
            // after kTrailLength points.
            trail[(size_t) trailNext] = { x, y, 0.0f };
            trailNext = (trailNext + 1) % kTrailLength;
        }
        // The point just added ages in the same tick, so it starts at 0.04; faded points stay at
        // 1.
        for (auto& point : trail)
            point.age = juce::jmin (1.0f, point.age + kTrailFade);

        // Read once and kept, so a change that arrives between the comparison and the store still
        // differs from seenRevision at the next tick.
        const int revision = padEngine.revision.load();
        if (revision != seenRevision)
        {
            seenRevision = revision;
            refresh();
            // refresh() has already asked for a repaint of the whole panel, which includes the
            // pad.
            return;
        }
        repaint (padArea.expanded (kSurfaceMargin));
    }

    bool Panel::keyPressed (juce::KeyPress const& key)
    {
        const auto mods = key.getModifiers();
        // ESC together with a modifier is not taken; returning false lets JUCE offer the key to
        // the parent components.
        const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
        if (key.getKeyCode() == juce::KeyPress::escapeKey && plain && onClose != nullptr)
        {
            // The owner may remove the panel in this call, so no member is touched after it.
            onClose();
            return true;
        }
        return false;
    }
}
