/*
 * Draws the shores on one of two faces, a line of cells or a square pad beside four rows, and
 * turns presses into parameter changes and stored shores. The functions in the strip namespace
 * hold the layout, and both painting and hit testing use them, so what is drawn and what is
 * grabbed agree. A press on the ferry or the puck starts a drag: mouseDown opens the gesture,
 * mouseDrag follows a flag, and mouseUp closes the gesture and clears the flag. A press on a cell
 * or row opens a menu that answers later through shoreChosen, which edits a copy of the shores and
 * hands it to the processor only if something differs.
 */
#include "docks/ui/VaivenStrip.h"

#include "docks/ui/HistoryPanel.h"
#include "editor/style/Legible.h"
#include "editor/style/LookAndFeel.h"
#include "editor/style/Skin.h"
#include "midi/ui/MidiLearnMenu.h"
#include "presets/FactoryPresets.h"
#include "processor/Ferry.h"

#include <cmath>

namespace vorn::tembra::ui
{
    namespace
    {
        using vorn::tembra::LookAndFeel;
        using vorn::tembra::paletteColour;

        // The cells are looped over with this count while cellWidth divides by a fixed 8, so the
        // two have to agree.
        constexpr int kPlaces = vorn::vaiven::kPlaces;
        // Indexed by shore slot: index 2 is Y here and C in letterOf.
        constexpr const char* kCornerLetters[4] = { "W", "X", "Y", "Z" };
        // onPad reaches 4.5 px past the side, so even the largest pad stops taking presses at
        // 135.5, clear of the corner rows at 160.
        constexpr float kMaxPadSide = 131.0f;

        // Slot 2 gives C; a slot out of range gives the letter of the nearest end, so the result
        // is a real shore letter for any int.
        juce::String letterOf (int slot) { return juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, kPlaces - 1, slot))); }

        // The É is outside ASCII, so the literal must go through fromUTF8; the plain const char*
        // constructor of juce::String expects ASCII.
        juce::String vaiven() { return juce::String::fromUTF8 ("VAIVÉN"); }

        // Palette colour 7 made opaque and mixed 35 % towards the panel, then made to read 3:1.
        juce::Colour faded()
        {
            const auto panel = paletteColour (1);
            return vorn::legible::reach (paletteColour (7).withAlpha (1.0f).interpolatedWith (panel, 0.35f), panel, 3.0f);
        }

        // Starts from the same palette colour as faded() but unmixed and with a higher contrast
        // target, 5 against 3, for the corner letters of empty slots.
        juce::Colour dimText() { return vorn::legible::reach (paletteColour (7), paletteColour (1), 5.0f); }

        // Takes the centre, while fillEllipse wants the top left corner, hence the half diameter
        // taken off. The colour is whatever g holds.
        void fillDot (juce::Graphics& g, juce::Point<float> centre, float diameter)
        {
            g.fillEllipse (centre.x - 0.5f * diameter, centre.y - 0.5f * diameter, diameter, diameter);
        }

        void ring (juce::Graphics& g, juce::Point<float> centre, float diameter)
        {
            g.drawEllipse (centre.x - 0.5f * diameter, centre.y - 0.5f * diameter, diameter, diameter, 1.0f);
        }

        // A cell's or row's well: palette colour 3, framed in palette colour 2.
        void well (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setColour (paletteColour (3));
            g.fillRect (r);
            // This colour stays set on g afterwards, so callers pick their own before drawing on
            // the well.
            g.setColour (paletteColour (2));
            g.drawRect (r, 1.0f);
        }
    }

    //==============================================================================================
    // Geometry

    namespace strip
    {
        float cellWidth (float width) noexcept { return width / 8.0f; }

        // The 2 px inset on both sides leaves a 4 px gap between neighbours. At width 640, cell 0
        // spans 2 to 78 and cell 1 spans 82 to 158.
        juce::Rectangle<float> cell (int k, float width) noexcept
        {
            const float m = cellWidth (width);
            return { (float) k * m + 2.0f, 0.0f, m - 4.0f, (float) cellHeight };
        }

        int cellAt (float x, float width) noexcept
        {
            for (int k = 0; k < kPlaces; ++k)
            {
                const auto c = cell (k, width);
                // The left edge counts and the right edge does not. At width 640, x 82 gives 1 and
                // x 79 lies in the gap, so the loop ends and −1 is returned.
                if (c.getX() <= x && x < c.getRight())
                    return k;
            }
            return -1;
        }

        juce::Rectangle<int> menuArea (int k, float width) noexcept
        {
            const float m = cellWidth (width);
            return { juce::roundToInt ((float) k * m + 2.0f), 0, juce::roundToInt (m - 4.0f), cellHeight };
        }

        // Height 100 gives 99, height 150 gives 131 and height 0 gives 0. The pixel taken off
        // leaves room for the half pixel offset the square is drawn with.
        float padSide (float height) noexcept { return juce::jlimit (0.0f, kMaxPadSide, height - 1.0f); }

        // The square is drawn from 0.5 to side + 0.5, so these bounds are a 4 px margin all round.
        // It lets the very edges be reached, and puckAt clamps whatever lies outside.
        bool onPad (float x, float y, float side) noexcept { return x >= -3.5f && y >= -3.5f && x < side + 4.5f && y < side + 4.5f; }

        int cornerRowAt (float x, float y, float width) noexcept
        {
            // Negative y has to be turned away here: the int cast below truncates towards zero and
            // would make y −5 row 0.
            if (x < (float) rowsX || x >= width || y < 0.0f)
                return -1;
            const int r = (int) (y / (float) rowPitch);
            // y 45 is row 2, 3 px into it. y 40 gives r 1 with 19 px left over, which is the gap
            // below that row, so −1.
            return r < 4 && y - (float) (r * rowPitch) < (float) rowHeight ? r : -1;
        }

        juce::Rectangle<float> cornerRow (int r, float width) noexcept
        {
            return { (float) rowsX, (float) (rowPitch * r), width - (float) rowsX, (float) rowHeight };
        }

        float ferryStart (float width) noexcept { return 0.5f * cellWidth (width); }

        // Route r ends in cell r + 1, whose centre is r + 1.5 cells along. At width 640, route 0
        // ends at 120 in B and route 6 at 600 in H.
        float ferryEnd (float width, int route) noexcept { return ((float) route + 1.5f) * cellWidth (width); }

        float ferryAt (float x, float width, int route) noexcept
        {
            const float m = cellWidth (width);
            // At width 640 and route 2 the line runs from 40 to 280, so x 160 gives 120 / 240 =
            // 0.5. Past either end the result stays at 0 or 1, and the floor of 1 keeps a zero
            // width from dividing by zero.
            return juce::jlimit (0.0f, 1.0f, (x - 0.5f * m) / std::max ((float) (route + 1) * m, 1.0f));
        }

        juce::Point<float> puckAt (float x, float y, float side) noexcept
        {
            // Keeps a pad of no height from dividing by zero.
            const float s = std::max (side, 1.0f);
            // y is flipped, since pixels grow downwards and the pad upwards. With side 131, y 0.5
            // gives 1, y 131.5 gives 0 and x 66 gives 0.5.
            return { juce::jlimit (0.0f, 1.0f, (x - 0.5f) / s), juce::jlimit (0.0f, 1.0f, (side + 0.5f - y) / s) };
        }

        // The inverse of puckAt inside the square: pad point (0, 1) lands at pixel (0.5, 0.5), the
        // top left corner.
        juce::Point<float> drawnAt (juce::Point<float> padPoint, float side) noexcept
        {
            return { 0.5f + padPoint.x * side, side + 0.5f - padPoint.y * side };
        }
    }

    //==============================================================================================

    VaivenStrip::VaivenStrip (VornTembraProcessor& p) : processor (p) {}

    VaivenStrip::~VaivenStrip() = default;

    // The number is in the parameter's own scale, not the host's 0..1: route() reads it as a step
    // index, and the switches compare it with 0.5.
    float VaivenStrip::raw (int index) const { return processor.rawValues[(size_t) index]->load(); }

    bool VaivenStrip::padFace() const { return raw (kVaivenPad) > 0.5f; }

    bool VaivenStrip::vaivenOn() const { return raw (kVaivenOn) > 0.5f; }

    int VaivenStrip::route() const
    {
        const float r = raw (kVaivenRoute);
        // Casting NaN or infinity to int is undefined, so those become route 0 first. The top is
        // kPlaces − 2 because route r also uses cell r + 1, which must still exist.
        return std::isfinite (r) ? juce::jlimit (0, kPlaces - 2, (int) r) : 0;
    }

    bool VaivenStrip::filled (int slot) const
    {
        // Slot 0 counts as filled without a look at the array, because it stands for the knobs.
        // The range test comes before the index, so an out of range slot is false. Callers rely on
        // true for a slot above 0 to dereference its shore.
        return slot == 0 || (slot > 0 && slot < kPlaces && processor.shores[(size_t) slot].has_value());
    }

    void VaivenStrip::notice (juce::String const& text) const
    {
        if (onNotice != nullptr)
            onNotice (text);
    }

    //==============================================================================================
    // Painting

    void VaivenStrip::paint (juce::Graphics& g)
    {
        if (padFace())
            paintPad (g);
        else
            paintLine (g);
    }

    void VaivenStrip::paintLine (juce::Graphics& g)
    {
        const float width = (float) getWidth();
        const float m = strip::cellWidth (width);
        const int r = route();
        const bool on = vaivenOn();
        const auto fade = faded();

        for (int k = 0; k < kPlaces; ++k)
        {
            const auto c = strip::cell (k, width);
            // Route 0 covers A and B, and each step adds one more cell.
            const bool onRoute = k < r + 2;
            well (g, c);

            if (filled (k) && onRoute && on)
            {
                // The cast picks the 0..255 overload of withAlpha, where the float one takes 0..1.
                // 0x2e is 46 of 255, about 18 %.
                g.setColour (paletteColour (9).withAlpha ((juce::uint8) 0x2e));
                g.fillRoundedRectangle (c.getX() + 1.0f, 1.0f, std::max (0.0f, c.getWidth() - 2.0f), 28.0f, 3.0f);
            }

            g.setColour (onRoute ? paletteColour (8) : fade);
            g.setFont (LookAndFeel::heading (11.0f));
            g.drawText (letterOf (k), juce::Rectangle<float> (c.getX(), 2.0f, c.getWidth(), 14.0f), juce::Justification::centred, false);

            const juce::Rectangle<int> second (juce::roundToInt (c.getX() + 3.0f), 15, std::max (0, juce::roundToInt (c.getWidth() - 6.0f)), 15);
            juce::String text = "+";
            g.setColour (fade);
            if (filled (k))
            {
                // Slot 0 is answered first, so only slots that filled() found stored are
                // dereferenced.
                text = k == 0 ? juce::String ("KNOBS") : processor.shores[(size_t) k]->name.toUpperCase();
                g.setColour (onRoute ? paletteColour (8).withAlpha ((juce::uint8) 0xcc) : fade);
            }
            g.setFont (LookAndFeel::data (8.5f));
            // One line, squeezed to no less than 60 % of its width before a long preset name is
            // cut short.
            g.drawFittedText (text, second, juce::Justification::centred, 1, 0.6f);
        }

        // The ferry's line through the route's shores.
        const float half = strip::ferryStart (width), end = strip::ferryEnd (width, r), span = end - half;
        g.setColour (paletteColour (6).brighter (0.3f));
        g.drawLine (half, strip::ferryY, end, strip::ferryY, 1.0f);
        for (int j = 0; j <= r + 1; ++j)
            fillDot (g, { ((float) j + 0.5f) * m, strip::ferryY }, 4.0f);

        // Where the ferry is sent, and where the crossing is.
        const float sent = raw (kVaivenPos);
        g.setColour (paletteColour (7));
        // The ring is 10 wide and the dot below 8, so both stay visible when the ferry is where it
        // was sent.
        ring (g, { half + sent * span, strip::ferryY }, 10.0f);
        // Off, the dot sits inside the ring; on, it follows the position the processor publishes
        // and can part from it. Relaxed order is enough, as no other data is read on the strength
        // of this value.
        const float at = on ? processor.ferry.shownPosition.load (std::memory_order_relaxed) : sent;
        g.setColour (paletteColour (on ? 9 : 7));
        fillDot (g, { half + at * span, strip::ferryY }, 8.0f);
    }

    void VaivenStrip::paintPad (juce::Graphics& g)
    {
        const float width = (float) getWidth();
        const float s = strip::padSide ((float) getHeight());
        const bool on = vaivenOn();
        const juce::Rectangle<float> square (0.5f, 0.5f, s, s);

        g.setColour (paletteColour (3).darker (0.4f));
        g.fillRect (square);
        g.setColour (paletteColour (8).withAlpha ((juce::uint8) 0x12));
        for (int k = 1; k <= 7; ++k)
        {
            // Seven lines cut the square into eighths: with s 80 they lie at 10.5, 20.5 and on to
            // 70.5.
            const float at = (float) k * s / 8.0f + 0.5f;
            g.fillRect (at, 0.5f, 0.6f, s);
            g.fillRect (0.5f, at, s, 0.6f);
        }
        g.setColour (paletteColour (8).withAlpha ((juce::uint8) 0x59));
        g.drawRect (square, 0.8f);

        // The point the crossing is at, and how strongly it is heard.
        const juce::Point<float> sent (raw (kVaivenPadX), raw (kVaivenPadY));
        const juce::Point<float> point = on ? juce::Point<float> (processor.ferry.shownPad[0].load (std::memory_order_relaxed),
                                                                  processor.ferry.shownPad[1].load (std::memory_order_relaxed))
                                            : sent;
        // Off, the glow still shows the mix but dimmer: a corner weight of 0.5 becomes 0.2, which
        // gives a gradient alpha of 0.11.
        const float strength = on ? 1.0f : 0.4f;
        const auto weights = vorn::vaiven::PadWeights::at (point.x, point.y);
        const float cornerWeight[4] = { weights.w, weights.x, weights.y, weights.z };
        // W is bottom left, X bottom right, Y top left and Z top right. The weights, the label
        // offsets and the letters share this order, so one index serves all of them and a change
        // to one array means changing the rest.
        const juce::Point<float> corners[4] = { { 0.5f, s + 0.5f }, { s + 0.5f, s + 0.5f }, { 0.5f, 0.5f }, { s + 0.5f, 0.5f } };
        const juce::Point<float> inwards[4] = { { 10.0f, -9.0f }, { -10.0f, -9.0f }, { 10.0f, 9.0f }, { -10.0f, 9.0f } };

        for (int c = 0; c < 4; ++c)
        {
            const float glow = strength * cornerWeight[c];
            if (glow > 0.01f)
            {
                // A radial gradient from the corner, gone at 0.6 of the side, so filling the whole
                // square tints only the area near that corner.
                g.setGradientFill (juce::ColourGradient (paletteColour (9).withAlpha (glow * 0.55f), corners[c], paletteColour (9).withAlpha (0.0f),
                                                         corners[c] + juce::Point<float> (0.6f * s, 0.0f), true));
                g.fillRect (square);
            }
            g.setColour (filled (c) ? paletteColour (8) : dimText());
            g.setFont (LookAndFeel::heading (11.0f));
            const auto label = corners[c] + inwards[c];
            g.drawText (kCornerLetters[c], juce::Rectangle<float> (label.x - 8.0f, label.y - 7.0f, 16.0f, 14.0f), juce::Justification::centred, false);
        }

        // The tide's path around where the puck was put.
        if (raw (kVaivenTide) > 0.5f)
        {
            const float shapeRaw = raw (kVaivenTideShape);
            const int shape = std::isfinite (shapeRaw) ? (int) shapeRaw : 0;
            juce::Path path;
            for (int i = 0; i < 96; ++i)
            {
                // Centred on where the puck was put, not on the moving dot, so the path stays
                // still while the dot travels. The 96 samples stop at 95/96 of the cycle, and
                // closing the path draws the last stretch.
                const auto p = vorn::vaiven::tidePuck (shape, sent.x, sent.y, (double) i / 96.0);
                const auto drawn = strip::drawnAt ({ p[0], p[1] }, s);
                if (i == 0)
                    path.startNewSubPath (drawn);
                else
                    path.lineTo (drawn);
            }
            path.closeSubPath();
            g.setColour (paletteColour (9).withAlpha ((juce::uint8) 0x59));
            g.strokePath (path, juce::PathStrokeType (0.8f));
        }

        // The cross hairs and the dot mark the crossing's point, the ring the puck's own; with
        // VAIVÉN off the two coincide.
        const auto drawn = strip::drawnAt (point, s);
        g.setColour (paletteColour (8).withAlpha ((juce::uint8) 0x40));
        g.fillRect (0.5f, drawn.y, s, 0.6f);
        g.fillRect (drawn.x, 0.5f, 0.6f, s);

        g.setColour (paletteColour (7));
        ring (g, strip::drawnAt (sent, s), 12.0f);
        g.setColour (paletteColour (on ? 9 : 7));
        fillDot (g, drawn, 9.0f);

        // The corner rows, W the knobs and X, Y, Z the shores B, C, D.
        const auto fade = faded();
        for (int r = 0; r < 4; ++r)
        {
            const auto row = strip::cornerRow (r, width);
            well (g, row);
            if (on && filled (r))
            {
                const float w = cornerWeight[r];
                g.setColour (paletteColour (9).withAlpha (0.35f * w + 0.1f));
                // The bar lies inside the row's 1 px frame: left edge 160 + 1, height 19 − 2. Its
                // length keeps a floor of 8 %, so a corner of no weight still shows. At width 400
                // the room is 238 px: weight 0 fills about 19 of it and weight 0.5 about 129.
                g.fillRect (161.0f, row.getY() + 1.0f, std::max (0.0f, (width - 162.0f) * (0.92f * w + 0.08f)), 17.0f);
            }
            g.setColour (paletteColour (8));
            g.setFont (LookAndFeel::heading (10.5f));
            g.drawText (kCornerLetters[r], juce::Rectangle<float> (row.getX(), row.getY(), 20.0f, row.getHeight()), juce::Justification::centred, false);

            juce::String text = "+  A PRESET";
            g.setColour (fade);
            if (filled (r))
            {
                text = r == 0 ? juce::String ("THE KNOBS") : processor.shores[(size_t) r]->name.toUpperCase();
                g.setColour (paletteColour (8).withAlpha ((juce::uint8) 0xcc));
            }
            g.setFont (LookAndFeel::data (8.5f));
            // Starts after the letter's box, which ends at 180, and stops 2 px short of the right
            // edge.
            g.drawFittedText (text, juce::Rectangle<int> (184, (int) row.getY(), std::max (0, (int) width - 186), strip::rowHeight),
                              juce::Justification::centredLeft, 1, 0.7f);
        }
    }

    //==============================================================================================
    // The pointer

    void VaivenStrip::setFerry (float x)
    {
        const float r = raw (kVaivenRoute);
        const int routeIndex = std::isfinite (r) ? (int) r : 0;
        // setValueNotifyingHost takes a normalised value, and ferryAt already gives 0..1. Called
        // only between the begin and end of the gesture.
        processor.params[(size_t) kVaivenPos]->setValueNotifyingHost (strip::ferryAt (x, (float) getWidth(), routeIndex));
    }

    void VaivenStrip::setPuck (juce::Point<float> at)
    {
        // The side is worked out from the present height on each call, so a resize during a drag
        // keeps the puck under the pointer.
        const auto puck = strip::puckAt (at.x, at.y, strip::padSide ((float) getHeight()));
        processor.params[(size_t) kVaivenPadX]->setValueNotifyingHost (puck.x);
        processor.params[(size_t) kVaivenPadY]->setValueNotifyingHost (puck.y);
    }

    void VaivenStrip::mouseDown (juce::MouseEvent const& e)
    {
        const auto at = e.position;
        const bool pad = padFace();
        const float width = (float) getWidth();
        const float side = strip::padSide ((float) getHeight());

        // Tested before anything else so that a menu click never starts a drag. Both flags stay
        // false, and the mouseDrag and mouseUp that follow it do nothing.
        if (e.mods.isPopupMenu())
        {
            // One menu for both axes, as the puck moves the two parameters together.
            if (pad && strip::onPad (at.x, at.y, side))
                showMidiMenuFor (processor, { kVaivenPadX, kVaivenPadY }, "THE PAD", *this, onNotice);
            return;
        }

        // A drag is one undo step of its own: what the tree still holds of earlier changes goes
        // to their own steps first.
        const auto beginDrag = [this] (juce::String const& what)
        {
            processor.parameters.syncToTree();
            // Opened before the gesture and the first value change, so that everything the drag
            // does lands in this step.
            processor.undoManager.beginNewTransaction (HistoryPanel::name (vaiven() + "  " + what));
        };

        if (! pad)
        {
            // Any x will do, since ferryAt clamps it to the line. Presses at y 30 to 32 fall
            // between the cells and this band and do nothing.
            if (at.y >= strip::ferryFrom)
            {
                draggingFerry = true;
                beginDrag ("THE FERRY");
                processor.params[(size_t) kVaivenPos]->beginChangeGesture();
                setFerry (at.x);
                repaint();
            }
            else if (at.y >= 0.0f && at.y < (float) strip::cellHeight)
            {
                // A press in a gap gives −1 and passes both tests below. Cell 0 gets a notice in
                // place of a menu, as A has no shore to store.
                const int k = strip::cellAt (at.x, width);
                if (k == 0)
                    notice ("SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES");
                else if (k > 0)
                    showShoreMenu (k);
            }
            return;
        }

        if (strip::onPad (at.x, at.y, side))
        {
            draggingPuck = true;
            beginDrag ("THE PUCK");
            processor.params[(size_t) kVaivenPadX]->beginChangeGesture();
            // Both axes are opened even if the drag moves only one, and mouseUp closes both.
            processor.params[(size_t) kVaivenPadY]->beginChangeGesture();
            setPuck (at);
            repaint();
            return;
        }

        // The row number is also the shore slot, so row 1, X, opens the menu of shore B.
        const int row = strip::cornerRowAt (at.x, at.y, width);
        if (row == 0)
            notice ("CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES");
        else if (row > 0)
            showShoreMenu (row);
    }

    void VaivenStrip::mouseDrag (juce::MouseEvent const& e)
    {
        // Follows the flag set at the press and not the face shown, so a drag goes on as what it
        // began even if PAD changes on the way.
        if (draggingPuck)
            setPuck (e.position);
        else if (draggingFerry)
            setFerry (e.position.x);
        else
            return;
        repaint();
    }

    void VaivenStrip::mouseUp (juce::MouseEvent const&)
    {
        const bool on = raw (kVaivenOn) >= 0.5f;
        // A release after a menu or notice press finds both flags false and has nothing to close.
        // Otherwise the gestures opened in mouseDown end here, as hosts expect begin and end in
        // pairs.
        if (draggingPuck)
        {
            draggingPuck = false;
            processor.params[(size_t) kVaivenPadX]->endChangeGesture();
            processor.params[(size_t) kVaivenPadY]->endChangeGesture();
            // The drag's changes go into its own transaction now, before anything else opens one.
            processor.parameters.syncToTree();
            if (! on)
                notice (vaiven() + " IS OFF  |  TURN IT ON TO HEAR THE PAD");
        }
        else if (draggingFerry)
        {
            draggingFerry = false;
            // Same order as for the puck: end the gesture, then move the change into the tree
            // while the drag's transaction is still the open one.
            processor.params[(size_t) kVaivenPos]->endChangeGesture();
            processor.parameters.syncToTree();
            if (! on)
                notice (vaiven() + " IS OFF  |  TURN IT ON TO HEAR THE CROSSING");
        }
    }

    //==============================================================================================
    // The shore menu

    juce::Array<juce::File> VaivenStrip::userPresetFiles()
    {
        const auto folder = VornTembraProcessor::getUserPresetFolder();
        // With no folder the list is empty, and shoreMenu then leaves MY PRESETS out.
        if (! folder.isDirectory())
            return {};
        return folder.findChildFiles (juce::File::findFiles, false, "*" + VornTembraProcessor::fileExtension (VornTembraProcessor::FileKind::preset));
    }

    // Only builds the menu, without showing it. The ids given here are the ones shoreChosen
    // decodes, so the two change together.
    juce::PopupMenu VaivenStrip::shoreMenu (int k, juce::Array<juce::File> const& files) const
    {
        juce::PopupMenu menu;
        const auto letter = letterOf (k);
        // On the pad, slot 2 is headed CORNER Y (SHORE C), since the two faces name the same slot
        // differently.
        menu.addSectionHeader (padFace() ? "CORNER " + juce::String (kCornerLetters[juce::jlimit (0, 3, k)]) + "  (SHORE " + letter + ")"
                                         : "SHORE " + letter);
        menu.addItem (knobsNowId, "THE KNOBS NOW  (" + processor.held.presetName.toUpperCase() + ")");

        // One submenu per bank, in the list's order.
        juce::PopupMenu factory;
        const auto& presets = getFactoryPresets();
        // The inner loop does the counting. Preset i always matches its own bank, so each round
        // takes at least one and the loop ends. A bank's presets must stand next to each other in
        // the list, or it would get a submenu for each run.
        for (int i = 0; i < (int) presets.size();)
        {
            const auto& bank = presets[(size_t) i].bank;
            juce::PopupMenu sub;
            // The id comes from the place in the whole list, not in the bank: the seventh preset
            // is 106 whichever submenu holds it.
            for (; i < (int) presets.size() && presets[(size_t) i].bank == bank; ++i)
                sub.addItem (firstFactoryId + i, presets[(size_t) i].name);
            factory.addSubMenu (bank == "INIT" ? bank : bank + "S", sub);
        }
        menu.addSubMenu ("A FACTORY PRESET", factory);

        if (! files.isEmpty())
        {
            juce::PopupMenu mine;
            for (int i = 0; i < files.size(); ++i)
                mine.addItem (firstFileId + i, files[i].getFileNameWithoutExtension());
            menu.addSubMenu ("MY PRESETS", mine);
        }

        menu.addSeparator();
        // Greyed out when there is nothing to empty. Slot 0 counts as filled, so k > 0 is what
        // keeps the knobs from being offered.
        menu.addItem (emptyId, "EMPTY", filled (k) && k > 0);
        return menu;
    }

    void VaivenStrip::showShoreMenu (int k)
    {
        // Read once and captured by value below, so the index in the answer points into the same
        // list the menu showed, even if the folder changes meanwhile.
        const auto files = userPresetFiles();
        const auto area = localAreaToGlobal (strip::menuArea (k, (float) getWidth()));
        // The menu returns at once and answers later, by which time the dock may have closed and
        // deleted the strip. The safe pointer is then null and the answer is dropped.
        juce::Component::SafePointer<VaivenStrip> safe (this);
        shoreMenu (k, files).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (area),
                                            [safe, k, files] (int result)
                                            {
                                                if (auto* s = safe.getComponent())
                                                    s->shoreChosen (k, files, result);
                                            });
    }

    void VaivenStrip::shoreChosen (int k, juce::Array<juce::File> const& files, int result)
    {
        // The menu was dismissed without a choice, so not even a notice is given.
        if (result == 0)
            return;

        const auto letter = letterOf (k);
        const bool slotOk = k >= 1 && k < kPlaces;
        const auto& presets = getFactoryPresets();
        // A copy: the branches below change only this, and the processor's shores stay as they are
        // until changeShores.
        auto shores = processor.shores;
        // Clamped so that the reference is valid for any k; slotOk then stops a bad k from storing
        // into the slot it was clamped to.
        auto& slot = shores[(size_t) juce::jlimit (0, kPlaces - 1, k)];
        juce::String label, trouble;

        if (! slotOk)
            result = 0; // nothing to store into

        if (result == knobsNowId)
        {
            slot = VornTembraProcessor::Shore { processor.held.presetName, processor.currentValues() };
            label = processor.held.presetName + " (THE KNOBS)";
        }
        else if (result == emptyId)
        {
            // Emptying an empty slot leaves label blank, so no undo step is made.
            if (slot.has_value())
            {
                slot.reset();
                label = "EMPTY";
            }
        }
        else if (result >= firstFactoryId && result < firstFactoryId + (int) presets.size())
        {
            const auto& preset = presets[(size_t) (result - firstFactoryId)];
            slot = VornTembraProcessor::Shore { preset.name, preset.values };
            label = preset.name;
        }
        else if (result >= firstFileId && result < firstFileId + files.size())
        {
            const auto& file = files[result - firstFileId];
            VornTembraProcessor::Controls values {};
            // Receives what readPresetFile puts in its third argument and is dropped unread; the
            // shore takes just the values, and its name from the file name.
            VornTembraProcessor::Held scratch;
            if (processor.readPresetFile (file, values, scratch))
            {
                slot = VornTembraProcessor::Shore { file.getFileNameWithoutExtension(), values };
                label = file.getFileNameWithoutExtension();
            }
            else
                trouble = "  |  COULD NOT READ " + file.getFileName().toUpperCase();
        }

        // A choice that leaves the shores as they are stores nothing and promises no undo.
        const auto same = [] (auto const& a, auto const& b)
        {
            // Two empty slots are equal. The names and values are compared only once both sides
            // are known to hold a shore.
            return a.has_value() == b.has_value() && (! a.has_value() || (a->name == b->name && a->values == b->values));
        };
        bool recorded = false;
        // A blank label means no choice was carried out. It is tested first, which also keeps a k
        // out of range from reaching the index.
        if (label.isNotEmpty() && ! same (slot, processor.shores[(size_t) k]))
            recorded = processor.changeShores (shores, "SHORE " + letter + "  " + label);

        // Read back from the processor, so the notice tells what the slot holds now. After a file
        // that could not be read, that is the earlier shore's name followed by the trouble.
        const auto& now = processor.shores[(size_t) juce::jlimit (0, kPlaces - 1, k)];
        notice ("SHORE " + letter + "  |  " + (slotOk && now.has_value() ? now->name.toUpperCase() : juce::String ("EMPTY")) + trouble
                + (recorded ? "  |  UNDO TAKES IT BACK" : ""));
        repaint();
    }
}
