/*
 * Builds a dock of tickable chips, quick keys, an optional choice of where, an amount slider and
 * the action keys, and reports to its owner through callbacks. Clicks and restored state both end
 * in the chips' toggle states, which ticked() reads back for rolling and saving, so the buttons
 * themselves hold the selection. Every change of ticks also refreshes whether the action key is
 * enabled. Layout records the wide flag and the key positions that painting then uses for its
 * labels, so resized() has to run before paint() can place them. The free functions at the end
 * prepare the chips and texts for the constructor.
 */
#include "docks/ui/RandomDock.h"

#include "docks/LeadingNumber.h"
#include "editor/style/Legible.h"
#include "editor/style/LookAndFeel.h"
#include "editor/style/Skin.h"

#include <algorithm>

namespace vorn::tembra::ui
{
    namespace
    {
        using vorn::tembra::LookAndFeel;

        constexpr int margin = 16;     // left and right inner margin
        constexpr int titleRoom = 38;  // above the chips
        constexpr int rowHeight = 24;  // chips, where keys, quick keys, the bottom keys
        constexpr int gap = 6;         // between keys and rows
        // This is 72 for the narrowest chip plus the gap of 6, so a change to gap has to be
        // carried over here for the column count in resized() to stay right.
        constexpr int chipPitch = 78;  // a chip column with its gap
        constexpr int whereLabel = 64; // room for "WHERE"
        constexpr int wideFrom = 540;  // from this width the AMOUNT label shows
        constexpr int bottomRoom = 36; // the bottom row's top, from the bottom
        constexpr float captionSize = 12.5f;

        const char* const amountTip = "AMOUNT: subtle (a nudge from where it is) .. wild (anything goes). After a roll it is live: drag it and the roll fades in / out from what you had (all the way left: yours back). Double-click = 60%";

        // A key of the dock: pill-shaped, never taking the focus from the dock.
        void pill (juce::Button& key)
        {
            key.getProperties().set ("style", "pill");
            // The dock handles Escape and Return in keyPressed(), so a click on one of its keys
            // must not move the keyboard focus away from it.
            key.setWantsKeyboardFocus (false);
            key.setMouseClickGrabsKeyboardFocus (false);
        }

        int captionWidth (juce::Button const& key)
        {
            return (int) LookAndFeel::font (captionSize).getStringWidthFloat (key.getButtonText());
        }

        // The skin is looked up on each call, so a repaint after a change of skin picks up the new
        // colours.
        juce::Colour dimText()
        {
            const auto& p = getPalette (currentSkin());
            return vorn::legible::reach (p.textDim, p.panel, 5.0f);
        }

        // The integer that starts a piece of the state text, clamped into lo..hi.
        int readNumber (juce::String const& text, int lo, int hi)
        {
            // The clamp runs in 64 bits and the cast to int comes after it, so a number too large
            // for an int is brought into range before it is narrowed. With 0..100, a leading 250
            // becomes 100.
            return (int) juce::jlimit ((juce::int64) lo, (juce::int64) hi, leadingNumber (text));
        }
    }

    RandomDock::ChipButton::ChipButton (Chip const& chip) : juce::TextButton (chip.name), chipName (chip.name)
    {
        setTooltip (chip.tip);
    }

    // The order matters: the chips come first, because the quick keys' tips compare against their
    // count and pick() walks them. The where keys must exist before chooseWhere (0) can light the
    // first one, and setOriginal() and pick() come last to bring the finished keys into their
    // starting state.
    RandomDock::RandomDock (std::vector<Chip> const& chips, std::vector<Quick> const& quicks, juce::StringArray const& picked, Words const& w)
        : words (w)
    {
        setWantsKeyboardFocus (true);

        for (const auto& chip : chips)
        {
            auto key = std::make_unique<ChipButton> (chip);
            pill (*key);
            key->setClickingTogglesState (true);
            key->onClick = [this]
            {
                // The click has already flipped the toggle when this runs, so updateActionKey()
                // sees the new tick.
                updateActionKey();
                repaint();
            };
            addAndMakeVisible (*key);
            chipKeys.push_back (std::move (key));
        }

        for (const auto& quick : quicks)
        {
            auto key = std::make_unique<juce::TextButton> (quick.name);
            pill (*key);
            // Only the counts are compared: a quick key naming as many chips as the dock has reads
            // "Tick everything", otherwise its tip lists the names. This needs the chip loop above
            // to be finished.
            key->setTooltip ("Tick " + (quick.chips.size() == (int) chipKeys.size() ? juce::String ("everything") : quick.chips.joinIntoString (", ")));
            // The lambda keeps its own copy, since the quicks passed in need not outlive the
            // constructor.
            const auto names = quick.chips;
            key->onClick = [this, names]
            { pick (names); };
            addAndMakeVisible (*key);
            quickKeys.emplace_back (std::move (key), quick.chips);
        }

        amountSlider.setSliderStyle (juce::Slider::LinearBar);
        amountSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        amountSlider.setRange (0.0, 100.0, 1.0);
        amountSlider.setValue (defaultAmount, juce::dontSendNotification);
        amountSlider.setDoubleClickReturnValue (true, defaultAmount);
        amountSlider.setTooltip (amountTip);
        amountSlider.setWantsKeyboardFocus (false);
        amountSlider.setMouseClickGrabsKeyboardFocus (false);
        amountSlider.onDragStart = [this]
        {
            // The flag tells amountChanged() that value changes now belong to an open gesture. It
            // is set before the owner hears of the start and cleared before it hears of the end,
            // so a drag gives one start, any number of live values and one end.
            dragging = true;
            if (onAmountStart)
                onAmountStart();
        };
        amountSlider.onDragEnd = [this]
        {
            dragging = false;
            if (onAmountEnd)
                onAmountEnd ((float) (amountSlider.getValue() / 100.0));
        };
        amountSlider.onValueChange = [this]
        { amountChanged(); };
        // The slider is added hidden and shown only if the words ask for it. It keeps its value
        // either way, so a dock without a visible amount still passes 0.6 to onRoll by default and
        // writes 60 in its state.
        addChildComponent (amountSlider);
        amountSlider.setVisible (words.showAmount);

        for (int i = 0; i < words.where.size(); ++i)
        {
            auto key = std::make_unique<juce::TextButton> (words.where[i]);
            pill (*key);
            // Tips are matched to the keys by index, so whereTips has to be in the same order as
            // where.
            key->setTooltip (words.whereTips[i]);
            key->onClick = [this, i]
            { chooseWhere (i); };
            addAndMakeVisible (*key);
            whereKeys.push_back (std::move (key));
        }
        chooseWhere (0);

        pill (actionKey);
        actionKey.setToggleState (true, juce::dontSendNotification);
        actionKey.setButtonText (words.action);
        actionKey.setTooltip (words.actionTip);
        actionKey.onClick = [this]
        { roll(); };

        pill (closeKey);
        closeKey.setButtonText (words.close);
        closeKey.setTooltip (words.closeTip);
        closeKey.onClick = [this]
        {
            if (onClose)
                onClose();
        };
        addAndMakeVisible (actionKey);
        addAndMakeVisible (closeKey);

        pill (originalKey);
        originalKey.onClick = [this]
        {
            if (onOriginal)
                onOriginal();
        };
        addChildComponent (originalKey);

        // originalState starts at -1, which no real state equals, so this first call passes the
        // early return and sets up the hidden key.
        setOriginal (false, false);
        pick (picked);
    }

    RandomDock::~RandomDock() = default;

    juce::StringArray RandomDock::ticked() const
    {
        juce::StringArray names;
        for (const auto& key : chipKeys)
            if (key->getToggleState())
                names.add (key->chipName);
        return names;
    }

    void RandomDock::roll()
    {
        // The action key is disabled while nothing is ticked, but Return calls roll() directly, so
        // the empty case has to be checked here as well.
        const auto names = ticked();
        if (! names.isEmpty() && onRoll)
            onRoll (names, (float) (amountSlider.getValue() / 100.0));
    }

    void RandomDock::pick (juce::StringArray const& names)
    {
        // Setting the ticks without notification keeps the chips' onClick from running, which is
        // why the action key and the repaint are handled once after the loop. An empty list
        // unticks every chip and disables the action key.
        for (auto& key : chipKeys)
            key->setToggleState (names.contains (key->chipName), juce::dontSendNotification);
        updateActionKey();
        repaint();
    }

    void RandomDock::updateActionKey()
    {
        actionKey.setEnabled (std::any_of (chipKeys.begin(), chipKeys.end(), [] (auto const& key)
                                           { return key->getToggleState(); }));
    }

    // Makes the where keys act as a radio group: one index is chosen and every key's toggle is set
    // from it. The index is clamped to the keys there are, so 5 with two keys gives 1, and without
    // keys the choice is 0. No callback fires; the choice is read from whereChoice or getState().
    void RandomDock::chooseWhere (int index)
    {
        whereChoice = whereKeys.empty() ? 0 : juce::jlimit (0, (int) whereKeys.size() - 1, index);
        for (size_t i = 0; i < whereKeys.size(); ++i)
            whereKeys[i]->setToggleState ((int) i == whereChoice, juce::dontSendNotification);
        repaint();
    }

    // A change inside a drag is one more step of it; one outside a drag (a value set from
    // outside) is a whole gesture by itself.
    void RandomDock::amountChanged()
    {
        repaint();
        // The slider works in whole percent while the callbacks take a fraction, so 60 is sent as
        // 0.6.
        const auto a = (float) (amountSlider.getValue() / 100.0);
        if (dragging)
        {
            if (onAmountLive)
                onAmountLive (a);
            return;
        }
        if (onAmountStart)
            onAmountStart();
        if (onAmountLive)
            onAmountLive (a);
        if (onAmountEnd)
            onAmountEnd (a);
    }

    void RandomDock::setOriginal (bool visible, bool showing)
    {
        // Packs both flags into 0..3, for example 2 for visible and 3 for visible and showing. A
        // repeated call with the same flags returns early and so costs no layout or repaint.
        const int state = (showing ? 1 : 0) + (visible ? 2 : 0);
        if (state == originalState)
            return;
        originalState = state;
        originalKey.setVisible (visible);
        originalKey.setButtonText (showing ? "BACK TO RANDOM" : "ORIGINAL");
        originalKey.setToggleState (showing, juce::dontSendNotification);
        originalKey.setTooltip (showing ? "BACK TO RANDOM: the last roll again (one undo step)"
                                        : "ORIGINAL: the sound you had before you rolled (one undo step). Click again: back to the roll");
        // The key is wider with its longer caption, 128 instead of 92, and resized() picks the
        // width from the toggle state, so the toggle has to be set before this call.
        resized();
        repaint();
    }

    // With the amount at 60, two chips ticked and the first where key chosen, this gives
    // "60|TIMBRE LINE|0". The names are joined with spaces and split at spaces again in
    // setState(), so a chip name must not contain a space.
    juce::String RandomDock::getState() const
    {
        return juce::String ((int) amountSlider.getValue()) + "|" + ticked().joinIntoString (" ") + "|" + juce::String (whereChoice);
    }

    // Restores what getState() wrote without firing the amount callbacks or a roll. A text with no
    // '|' at all, such as an empty one, leaves the dock as it is.
    void RandomDock::setState (juce::String const& text)
    {
        if (! text.containsChar ('|'))
            return;

        amountSlider.setValue (readNumber (text.upToFirstOccurrenceOf ("|", false, false), 0, 100), juce::dontSendNotification);

        const auto rest = text.fromFirstOccurrenceOf ("|", false, false);
        pick (juce::StringArray::fromTokens (rest.upToFirstOccurrenceOf ("|", false, false), " ", ""));

        // The third part may be absent: "60|TIMBRE" ticks the chip and falls back to the first
        // where key. A number past the last key is clamped to it.
        const int where = rest.containsChar ('|') ? readNumber (rest.fromFirstOccurrenceOf ("|", false, false), 0, juce::jmax (0, (int) whereKeys.size() - 1)) : 0;
        chooseWhere (where);
    }

    // Each limit belongs to the stronger word: 25% is MILD, 50% is BOLD and 80% is WILD. The
    // default of 60% reads BOLD.
    juce::String RandomDock::amountWord (float amount)
    {
        if (amount < 0.25f)
            return "SUBTLE";
        if (amount < 0.5f)
            return "MILD";
        if (amount < 0.8f)
            return "BOLD";
        return "WILD";
    }

    bool RandomDock::keyPressed (juce::KeyPress const& key)
    {
        // With a modifier held the key is left for others to handle. Plain Escape and Return count
        // as used even when there is no onClose or nothing is ticked.
        if (key.getModifiers().isAnyModifierKeyDown())
            return false;
        if (key.getKeyCode() == juce::KeyPress::escapeKey)
        {
            if (onClose)
                onClose();
            return true;
        }
        if (key.getKeyCode() == juce::KeyPress::returnKey)
        {
            roll();
            return true;
        }
        return false;
    }

    void RandomDock::resized()
    {
        const int W = getWidth(), H = getHeight();
        auto area = juce::Rectangle<int> (margin, 0, W - 2 * margin, H);
        area.removeFromTop (titleRoom);

        // The chips, in as many columns of at least 72 as fit, row after row.
        const int n = (int) chipKeys.size();
        const int w = W - 2 * margin;
        // Adding one gap to the width makes up for the last column having none after it. At W =
        // 600, w is 568 and 574 / 78 gives 7 columns, each (568 - 36) / 7 = 76 wide; 13 chips then
        // take 2 rows. There are never more columns than chips, and at least one, so the divisions
        // below are defined even without chips.
        const int columns = juce::jlimit (1, juce::jmax (1, n), (w + gap) / chipPitch);
        const int rows = (n + columns - 1) / columns;
        const int chipWidth = (w - gap * (columns - 1)) / columns;
        int next = 0;
        for (int r = 0; r < rows; ++r)
        {
            auto row = area.removeFromTop (rowHeight);
            for (int c = 0; c < columns; ++c)
            {
                if (next < n)
                    chipKeys[(size_t) next++]->setBounds (row.removeFromLeft (chipWidth));
                row.removeFromLeft (gap);
            }
            area.removeFromTop (gap);
        }

        if (! whereKeys.empty())
        {
            auto row = area.removeFromTop (rowHeight);
            row.removeFromLeft (whereLabel);
            for (auto& key : whereKeys)
            {
                key->setBounds (row.removeFromLeft (juce::jmax (56, captionWidth (*key)) + 22));
                row.removeFromLeft (gap);
            }
            area.removeFromTop (gap);
        }

        area.removeFromTop (4);
        auto quickRow = area.removeFromTop (rowHeight);
        // Kept in a member because paint() needs the same answer to decide whether the AMOUNT
        // label has room.
        wide = W >= wideFrom;
        for (auto& [key, names] : quickKeys)
        {
            key->setBounds (quickRow.removeFromLeft (juce::jmax (wide ? 66 : 56, captionWidth (*key) + 22)));
            quickRow.removeFromLeft (gap);
        }

        // The slider follows the last quick key on the same row. When wide, the 70 leaves space
        // for the label that paint() draws from 64 left of the slider.
        const int x = quickRow.getX() + (wide ? 70 : 4);
        // The slider is at most 160 wide and gives way first, since 96 is held back on its right
        // for the word and percentage. At W = 500 and x = 380 it gets 24, and with no room left it
        // gets 0.
        amountSlider.setBounds (x, quickRow.getY(), juce::jmax (0, juce::jmin (160, W - x - 96)), rowHeight);

        // The keys are cut from the right, so the action key stays in the corner and the status
        // line takes what remains on the left. ORIGINAL has its place set even while hidden.
        auto bottom = juce::Rectangle<int> (margin, H - bottomRoom, juce::jmax (0, W - 2 * margin), rowHeight);
        actionKey.setBounds (bottom.removeFromRight (88));
        bottom.removeFromRight (gap);
        closeKey.setBounds (bottom.removeFromRight (76));
        bottom.removeFromRight (gap);
        originalKey.setBounds (bottom.removeFromRight (originalKey.getToggleState() ? 128 : 92));
    }

    void RandomDock::paint (juce::Graphics& g)
    {
        const auto& p = getPalette (currentSkin());
        const auto dim = dimText();
        const int H = getHeight();

        g.setColour (p.background.withAlpha ((juce::uint8) 0xf0));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
        LookAndFeel::drawPanel (g, getLocalBounds().toFloat(), words.title);

        g.setFont (LookAndFeel::font (captionSize));
        if (! whereKeys.empty())
        {
            const auto& first = *whereKeys.front();
            g.setColour (dim);
            g.drawText ("WHERE", juce::Rectangle<int> (margin, first.getY(), 58, first.getHeight()), juce::Justification::centredLeft, true);
        }

        if (words.showAmount)
        {
            const auto slider = amountSlider.getBounds();
            if (wide)
            {
                g.setColour (dim);
                g.drawText ("AMOUNT", juce::Rectangle<int> (slider.getX() - 64, slider.getY(), 58, slider.getHeight()), juce::Justification::centredRight, true);
            }
            const double v = amountSlider.getValue();
            g.setColour (p.text);
            g.drawText (amountWord ((float) (v / 100.0)) + "  " + juce::String ((int) v) + "%",
                        juce::Rectangle<int> (slider.getRight() + 8, slider.getY(), 90, slider.getHeight()), juce::Justification::centredLeft, true);
        }

        // The status line may run on to the close key while ORIGINAL is hidden. It starts at 16
        // and is right - 28 wide, so it ends 12 before the key: with ORIGINAL at 316 it ends at
        // 304.
        const int right = originalKey.isVisible() ? originalKey.getX() : closeKey.getX();
        g.setFont (LookAndFeel::font (13.0f));
        g.setColour (readout.isNotEmpty() ? p.text.withAlpha ((juce::uint8) 0xcc) : dim);
        g.drawText (readout.isNotEmpty() ? readout : words.hint, juce::Rectangle<int> (margin, H - bottomRoom, juce::jmax (0, right - 28), rowHeight),
                    juce::Justification::centredLeft, true);
    }

    juce::String partTip (juce::String const& name)
    {
        static const std::pair<const char*, const char*> tips[] = {
            { "TIMBRE", "TIMBRE: model, tune, color, shape, morph, sub" },
            { "BOCINA", "BOCINA: filter type, cutoff, resonance, drive, vowel, keytrack, envelope" },
            { "COLGAR", "COLGAR: the gate's mode, decay, response, open, tone, drive, velocity" },
            { "LLAMADA", "LLAMADA: the envelope's mode, attack, decay, sustain, release, curve" },
            { "ESPERA", "ESPERA: the LFO's wave, rate, sync, phase, fade, mode, skew, depth" },
            { "LINE", "LINE: pan and glide (RESET: level and sends too)" },
            { "STEPS", "STEPS: a new row of trigs on the line (notes near its own, some conditions, a few retrigs)" },
            { "LOCKS", "LOCKS: knobs held at other values on some trigs (the filter, the ring, the gate)" },
            { "CORDS", "CORDS: one or two new cords into the line. RESET: every cord into it pulled out" },
            // RANDOM leaves the levels and the on switches alone; RESET puts them back too.
            { "FX", "FX: LARGA DISTANCIA, the echo and the space: types, time, feedback, size, decay (their levels stay; RESET: levels and on switches too)" },
            { "PLAY", "PLAY: the sequencer on, swing, MIDI IN" },
            { "VAIVEN", "VAIVEN: new shores from the factory presets and a route (wilder: the tide too); VAIV\xc3\x89N turns on" },
            { "SHORES", "SHORES: VAIV\xc3\x89N's shores B .. H empty (A is always the knobs)" },
        };
        // The match is exact and case-sensitive. The tips hold raw UTF-8 bytes, so they must go
        // through fromUTF8. A hex escape runs on over any hex digit after it; the N behind \x89
        // ends it, but a letter from A to F there would be swallowed.
        for (const auto& [chip, tip] : tips)
            if (name == chip)
                return juce::String::fromUTF8 (tip);
        return {};
    }

    std::vector<RandomDock::Chip> chipsNamed (juce::StringArray const& names)
    {
        std::vector<RandomDock::Chip> chips;
        for (const auto& name : names)
            chips.push_back ({ name, partTip (name) });
        return chips;
    }

    RandomDock::Words withWhere (RandomDock::Words words)
    {
        // The position in this list is the where choice that getState() saves, so reordering the
        // captions would change the meaning of stored states.
        words.where = { "THIS LINE", "EVERY LINE" };
        words.whereTips = { "THIS LINE: only the selected line (its patch, its steps, the cords into it)", "EVERY LINE: all eight lines" };
        return words;
    }
}
