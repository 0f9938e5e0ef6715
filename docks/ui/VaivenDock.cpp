/*
 * Lays out and runs a panel whose keys and boxes are bound to the processor's parameters through
 * attachments, so a user's change goes straight to the parameter and a change made elsewhere comes
 * back to the control. The strip gets the processor directly and is repainted by a timer, while
 * its notices pass through the dock to the owner's onNotice. KEEP is the one action that calls the
 * processor itself, and closing is left to the owner through onClose.
 */
#include "docks/ui/VaivenDock.h"

#include "editor/style/Legible.h"
#include "editor/style/LookAndFeel.h"
#include "editor/style/Skin.h"
#include "model/ControlValues.h"

namespace vorn::tembra::ui
{
    namespace
    {
        using vorn::tembra::paletteColour;

        // A juce::String made straight from a char pointer expects plain ASCII, so any text with É
        // in it has to come through here.
        juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

        constexpr int kColumn = 176;   // the right column of keys and boxes
        constexpr int kRow = 24;       // a key's or box's height
        // The label drawn by labelOver() has to fit in this gap: it starts 16 above the box, 6
        // below the row before it, and ends 2 above the box.
        constexpr int kLabelRow = 22;  // the gap a box's label sits in
        constexpr int kBottomRow = 36; // the hint, KEEP and CLOSE
        constexpr int kTitleRow = 36;

        // The control bound to row index's parameter; empty when the tree lacks it.
        template <typename Attachment, typename Control>
        std::unique_ptr<Attachment> attach (VornTembraProcessor& processor, int index, Control& control)
        {
            const auto& id = getParamSpec (index).id;
            // Checked first because an attachment needs an existing parameter. The null result is
            // still stored by the caller, and the control is shown but moves nothing.
            if (processor.parameters.getParameter (id) == nullptr)
                return {};
            return std::make_unique<Attachment> (processor.parameters, id, control);
        }

        // The box's label rectangle: 16 above it, 14 high.
        juce::Rectangle<int> labelOver (juce::Component const& box) { return { box.getX(), box.getY() - 16, box.getWidth(), 14 }; }
    }

    VaivenDock::VaivenDock (VornTembraProcessor& p) : processor (p), strip (p)
    {
        strip.setTooltip ("THE SHORES. A is always the knobs. Click B .. H to take a preset (or the knobs as they are now) as a shore. "
                          "Drag along the line to send the ferry between them: the sound crosses, the knobs never move. "
                          "Shores live in the song, not in presets");

        vaivenKey.setButtonText (utf8 ("VAIVÉN"));
        tideKey.setButtonText ("TIDE");
        padKey.setButtonText ("PAD");
        keepKey.setButtonText ("KEEP");
        closeKey.setButtonText ("CLOSE");

        setWantsKeyboardFocus (true);

        // One index per control drives its attachment and its midiTarget property, so both always
        // refer to the same parameter.
        bindKey (vaivenKey, kVaivenOn,
                 utf8 ("VAIVÉN ON: the sound crosses between the SHORES (A is the knobs now, B .. H are presets you took). "
                       "The knobs never move; OFF goes straight back to them"));
        bindKey (tideKey, kVaivenTide, "TIDE: the ferry goes out and back on its own, locked to the song (RATE: one full tide; SHAPE: how it moves)");
        bindKey (padKey, kVaivenPad, "PAD: the shores as four corners of a square (W = the knobs, X, Y, Z = B, C, D); drag the puck between them");

        bindBox (routeBox, kVaivenRoute, "ROUTE: how many shores the ferry passes (A and the next ones)");
        bindBox (tideRateBox, kVaivenTideRate, "TIDE RATE: one full tide, in bars or beats of the song");
        bindBox (tideShapeBox, kVaivenTideShape, "TIDE SHAPE: how the ferry moves (a smooth swell, a ramp, steps, a held stay)");
        bindBox (crossingBox, kVaivenCrossing, "CROSSING: how long a crossing takes when you send the ferry (CUT: at once)");

        keepKey.getProperties().set ("style", "pill");
        keepKey.setTooltip (utf8 ("KEEP: the blend you hear becomes the knobs, VAIVÉN turns off and rests at A (one undo step)"));
        keepKey.onClick = [this]
        { keep(); };

        closeKey.getProperties().set ("style", "pill");
        closeKey.setTooltip (utf8 ("Close VAIVÉN (ESC); it keeps crossing. The VAIVÉN key opens it again"));
        closeKey.onClick = [this]
        {
            if (onClose != nullptr)
                onClose();
        };

        for (auto* key : { &keepKey, &closeKey })
        {
            // The focus stays with the dock, which needs it to receive Escape in keyPressed().
            // bindKey() and bindBox() do the same for their controls.
            key->setWantsKeyboardFocus (false);
            addAndMakeVisible (*key);
        }

        strip.onNotice = [this] (juce::String const& text)
        { notice (text); };
        addAndMakeVisible (strip);

        startTimer (repaintMs);
    }

    VaivenDock::~VaivenDock()
    {
        // The timer base is destroyed only after the members, so it is stopped here, while the
        // strip its callback repaints still exists.
        stopTimer();
    }

    void VaivenDock::notice (juce::String const& text) const
    {
        if (onNotice != nullptr)
            onNotice (text);
    }

    void VaivenDock::bindKey (juce::TextButton& key, int index, juce::String const& tooltip)
    {
        // The button attachment passes on the toggle state, so a click has to flip it for the
        // parameter to change.
        key.setClickingTogglesState (true);
        key.getProperties().set ("style", "pill");
        key.setTooltip (tooltip);
        key.getProperties().set ("midiTarget", index);
        key.setWantsKeyboardFocus (false);

        buttonAttachments.push_back (attach<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor, index, key));
        addAndMakeVisible (key);
    }

    void VaivenDock::bindBox (juce::ComboBox& box, int index, juce::String const& tooltip)
    {
        // The items must be in place before the attachment is made, since that selects the
        // parameter's current choice at once. Ids start at 1 because a ComboBox uses 0 for nothing
        // selected.
        box.addItemList (getParamSpec (index).choices, 1);
        box.setTooltip (tooltip);
        box.getProperties().set ("midiTarget", index);
        box.setWantsKeyboardFocus (false);
        boxAttachments.push_back (attach<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor, index, box));
        addAndMakeVisible (box);
    }

    // Cuts the right column from the top down and gives the strip the rest. At a width of 600 the
    // column spans 408 to 584 and the strip 16 to 396, with 12 between them. The column ends at
    // 232 whatever the height, so the dock has to be at least 268 high for CROSSING to stay clear
    // of the bottom row.
    void VaivenDock::resized()
    {
        const int w = getWidth(), h = getHeight();
        auto work = juce::Rectangle<int> (16, 0, std::max (0, w - 32), h);
        work.removeFromTop (kTitleRow);

        auto column = work.removeFromRight (kColumn);
        column.removeFromTop (2);
        auto top = column.removeFromTop (kRow);
        vaivenKey.setBounds (top.removeFromLeft (84));
        top.removeFromLeft (6);
        padKey.setBounds (top);
        column.removeFromTop (kLabelRow);
        routeBox.setBounds (column.removeFromTop (kRow));
        column.removeFromTop (8);
        tideKey.setBounds (column.removeFromTop (kRow));
        column.removeFromTop (kLabelRow);
        auto tide = column.removeFromTop (kRow);
        // Half the column less 3 on each side of a gap of 6: 176 gives two boxes of 85.
        tideRateBox.setBounds (tide.removeFromLeft (std::min (tide.getWidth(), tide.getWidth() / 2 - 3)));
        tide.removeFromLeft (6);
        tideShapeBox.setBounds (tide);
        column.removeFromTop (kLabelRow);
        crossingBox.setBounds (column.removeFromTop (kRow));

        // The 86 is the title row of 36, the bottom row of 36 and 14 of space between the strip
        // and the keys.
        strip.setBounds (16, kTitleRow, std::max (0, w - 32 - kColumn - 12), std::max (0, h - 86));

        const int bottomY = h - kBottomRow;
        closeKey.setBounds (w - 92, bottomY, 76, kRow);
        keepKey.setBounds (w - 174, bottomY, 76, kRow);
    }

    void VaivenDock::paint (juce::Graphics& g)
    {
        const auto area = getLocalBounds().toFloat();
        g.setColour (paletteColour (0).withAlpha ((juce::uint8) 0xf5));
        g.fillRoundedRectangle (area, 3.0f);
        LookAndFeel::drawPanel (g, area, utf8 ("VAIVÉN"));

        // This colour also serves the hint further down, so a colour set in between would change
        // the hint too.
        g.setColour (vorn::legible::reach (paletteColour (7), paletteColour (1), 5.0f));
        g.setFont (LookAndFeel::font (12.0f));
        const std::pair<juce::Component*, const char*> labels[] = { { &routeBox, "ROUTE" }, { &tideRateBox, "RATE" }, { &tideShapeBox, "SHAPE" }, { &crossingBox, "CROSSING" } };
        for (const auto& [box, text] : labels)
            g.drawText (text, labelOver (*box), juce::Justification::centredLeft, true);

        g.setFont (LookAndFeel::font (12.5f));
        // The hint starts at 16 and ends 12 before KEEP. Its width comes from the key's position,
        // so it follows whatever resized() last set.
        g.drawText ("A IS THE KNOBS. CLICK A SHORE TO FILL IT. THE PATTERN STAYS YOURS.",
                    juce::Rectangle<int> (16, getHeight() - kBottomRow, std::max (0, keepKey.getX() - 28), kRow), juce::Justification::centredLeft, true);
    }

    // Only the strip is repainted on each tick; the dock's own background and labels stay as they
    // were drawn.
    void VaivenDock::timerCallback() { strip.repaint(); }

    bool VaivenDock::keyPressed (juce::KeyPress const& key)
    {
        const auto mods = key.getModifiers();
        // Only a bare Escape closes. Any other key, or Escape with a modifier, returns false and
        // so can still be handled elsewhere.
        if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;
        if (onClose != nullptr)
            onClose();
        return true;
    }

    // The on state is read from the processor's raw value and not from the key. When it is off,
    // the user gets a notice and the processor is left untouched.
    void VaivenDock::keep()
    {
        if (! isOnFromHalf (processor.rawValues[(size_t) kVaivenOn]->load()))
        {
            notice (utf8 ("VAIVÉN IS OFF  |  NOTHING TO KEEP: THE KNOBS ARE WHAT YOU HEAR"));
            return;
        }
        // The result only decides whether the notice offers undo; the first part of the text is
        // the same either way.
        const bool recorded = processor.keepCrossing();
        notice (utf8 ("VAIVÉN  |  KEPT: THE KNOBS ARE THE BLEND NOW") + (recorded ? "  |  UNDO TAKES IT BACK" : ""));
    }
}
