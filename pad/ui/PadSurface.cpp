/*
 * Paints the pad surface and turns presses, drags and the wheel into changes of the four pad
 * parameters. Painting reads the parameters and the engine afresh on each pass, back to front, so
 * later layers cover earlier ones. A press on a switched-on pad opens a touch in the engine and a
 * change gesture on each pad parameter, a drag writes values, and the release hands over to letGo,
 * which closes what the press opened. The engine's handHeld flag ties the three together: a drag
 * or release without it does nothing. What happens to the targets after a release depends on the
 * drive first and on HOLD second.
 */
#include "pad/ui/PadPanel.h"

#include "pad/PadCorners.h"
#include "pad/PadDrive.h"

#include <cmath>

// The pad surface: its painting and the hand on it.
namespace vorn::pad
{
    namespace
    {
        constexpr float kPi = juce::MathConstants<float>::pi;
        constexpr int kFigurePoints = 96;

        // An alpha given as a fraction, as a byte.
        juce::uint8 alphaOf (float f)
        {
            // The two guards keep the cast inside 0..255, so callers may pass sums that run past
            // either end. For example 0.35 becomes 89.25 and is rounded to 89.
            if (f <= 0.0f)
                return 0;
            if (f >= 1.0f)
                return 255;
            return (juce::uint8) juce::roundToInt (f * 255.0f);
        }

        // A rectangle inset by 0.5, its width and height not below 0: where a 1 px outline goes.
        juce::Rectangle<float> outlineOf (juce::Rectangle<float> r)
        {
            // A stroke straddles its path, so half a pixel of inset puts a 1 px line squarely on
            // the outermost pixels instead of smearing it over two rows.
            return { r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f) };
        }

        // An arc of the Z or W indicator: from start over sweep (radians clockwise from up).
        void strokeArc (juce::Graphics& g, juce::Point<float> centre, float start, float sweep, float thickness)
        {
            juce::Path arc;
            arc.addCentredArc (centre.x, centre.y, 16.0f, 16.0f, 0.0f, start, start + sweep, true);
            g.strokePath (arc, juce::PathStrokeType (thickness));
        }

        // Draws a faint track over the full sweep, then the value's share of it on top from the
        // same start angle. The sign of sweep sets the direction: a negative one runs
        // anticlockwise.
        void paintIndicator (juce::Graphics& g, juce::Colour ink, juce::Point<float> dot, float value, float start, float sweep, const char* letter)
        {
            g.setColour (ink.withAlpha ((juce::uint8) 0x4c));
            strokeArc (g, dot, start, sweep, 2.5f);
            g.setColour (ink);
            const float v = juce::jlimit (0.0f, 1.0f, value);
            // At value 0 there is no arc to lay over the track, so the track stands alone.
            if (v > 0.0f)
                strokeArc (g, dot, start, v * sweep, 3.5f);
            // The letter sits 25 px from the dot's centre, outside the arc's radius of 16. A
            // negative sweep is taken to mean the right-hand arc, so a new indicator has to keep
            // that pairing of sign and side.
            const float left = sweep < 0.0f ? dot.x + 25.0f - 5.0f : dot.x - 25.0f - 5.0f;
            g.drawText (letter, juce::Rectangle<float> (left, dot.y - 6.0f, 10.0f, 12.0f), juce::Justification::centred, false);
        }
    }

    //==============================================================================================
    void Panel::paint (juce::Graphics& g)
    {
        const auto& s = padStyle;
        const auto bounds = getLocalBounds().toFloat();
        auto& e = padEngine;

        // 1.-2. Ground, frame and title.
        g.setColour (s.background.withAlpha ((juce::uint8) 0xf5));
        g.fillRoundedRectangle (bounds, 3.0f);
        // A supplied painter takes over both the frame and the title; the fallback draws them
        // itself.
        if (s.painter != nullptr)
            s.painter (g, bounds, s.title);
        else
        {
            g.setColour (s.rule);
            g.drawRoundedRectangle (outlineOf (bounds), 3.0f, 1.0f);
            g.setColour (s.ink);
            g.setFont (s.makeFont (14.0f));
            g.drawText (s.title, juce::Rectangle<int> (14, 12, 200, 24), juce::Justification::centredLeft, true);
        }

        // 3.-4. The hint line and the SIZE label.
        g.setColour (s.muted);
        g.setFont (s.makeFont (11.0f));
        const auto name = e.templateName();
        g.drawText ((name.isNotEmpty() ? name + "   " : juce::String()) + "DRAG X / Y   ALT-DRAG Z   SHIFT-DRAG W   RIGHT-CLICK: MIDI LEARN",
                    juce::Rectangle<int> (64, 12, juce::jmax (0, getWidth() - 150), 24), juce::Justification::centredLeft, true);
        const auto slider = sizeSlider.getBounds();
        // The size in percent to the nearest whole number, halves to the even one.
        g.drawText ("SIZE  " + juce::String ((int) std::nearbyint (e.driveSize() * 100.0)) + "%",
                    juce::Rectangle<int> (slider.getX(), slider.getY() - 16, slider.getWidth(), 14), juce::Justification::centredLeft, true);

        // 5.-6. The surface and its grid.
        const auto area = padArea.toFloat();
        g.setColour (s.surface);
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (s.rule);
        g.drawRoundedRectangle (outlineOf (area), 3.0f, 1.0f);

        const auto inner = innerArea();
        g.setColour (s.rule.withAlpha ((juce::uint8) 0x80));
        // Three lines in each direction cut the inner area into quarters. With an inner left edge
        // of 10 and a width of 200 the vertical ones fall at 60, 110 and 160.
        for (int k = 1; k <= 3; ++k)
        {
            if (inner.getHeight() > 0)
                g.fillRect ((int) (inner.getX() + inner.getWidth() * k / 4.0f), inner.getY(), 1, inner.getHeight());
            if (inner.getWidth() > 0)
                g.fillRect (inner.getX(), (int) (inner.getY() + inner.getHeight() * k / 4.0f), inner.getWidth(), 1);
        }

        // 7. The trail.
        for (const auto& point : trail)
        {
            if (point.age >= 1.0f)
                continue;
            // A fresh point starts at 35 percent opacity and fades in a straight line with age:
            // age 0.5 gives 0.175, an alpha byte of 45.
            g.setColour (s.accent.withAlpha (alphaOf ((1.0f - point.age) * 0.35f)));
            const auto at = screenOf (point.x, point.y);
            g.fillEllipse (at.x - 2.5f, at.y - 2.5f, 5.0f, 5.0f);
        }

        // 8. The drive figure, DRIFT drawn as the circle it wanders in.
        if (e.isDriveOn())
        {
            const int shape = e.driveShape();
            const int drawn = shape >= 1 && shape <= 4 ? shape : circle;
            juce::Path figure;
            // The end is included, so 96 segments come from 97 points and the last one is taken at
            // phase 1. The cast to double keeps the division from collapsing to whole numbers.
            for (int i = 0; i <= kFigurePoints; ++i)
            {
                const auto p = drivePoint (drawn, i / (double) kFigurePoints, e.driveSize(), e.driveCentre.x, e.driveCentre.y);
                const auto at = screenOf (p.x, p.y);
                if (i == 0)
                    figure.startNewSubPath (at);
                else
                    figure.lineTo (at);
            }
            g.setColour (s.accent.withAlpha ((juce::uint8) 0x40));
            g.strokePath (figure, juce::PathStrokeType (1.0f));
        }

        // 9.-11. What the axes or the corners move.
        g.setFont (s.makeFont (10.5f));
        const float x = axisValue (0), y = axisValue (1);
        const auto dot = screenOf (x, y);
        const auto textBox = inner.toFloat().reduced (4.0f);
        const juce::Rectangle<int> box (juce::roundToInt (textBox.getX()), juce::roundToInt (textBox.getY()),
                                        juce::jmax (0, juce::roundToInt (textBox.getWidth())), juce::jmax (0, juce::roundToInt (textBox.getHeight())));
        // Both modes draw lines through or from the dot, so the dot itself is painted after them
        // and stays on top.
        if (e.isCorners())
            paintCorners (g, dot, box, x, y);
        else
            paintAxes (g, dot, box);

        // 12. The dot.
        g.setColour (e.handHeld ? s.accent : s.ink);
        g.fillEllipse (dot.x - 6.0f, dot.y - 6.0f, 12.0f, 12.0f);

        // 13. The veil over a switched-off pad.
        if (! e.isOn())
        {
            // The veil is partly transparent and covers just the pad area, so the settings beneath
            // still show through and the hint line above stays readable.
            g.setColour (s.background.withAlpha ((juce::uint8) 0xb2));
            g.fillRoundedRectangle (area, 3.0f);
            g.setColour (s.muted);
            g.setFont (s.makeFont (14.0f));
            g.drawText ("PAD OFF  |  press ON", padArea, juce::Justification::centred, true);
        }
    }

    void Panel::paintCorners (juce::Graphics& g, juce::Point<float> dot, juce::Rectangle<int> textBox, float x, float y)
    {
        const auto& s = padStyle;
        const auto inner = innerArea().toFloat();
        // The positions, the justifications, the weights and cornerLetter share one index, in the
        // order top left, top right, bottom left, bottom right. Changing the order in one place
        // would put names and strengths on the wrong corners.
        const juce::Point<float> corners[] { inner.getTopLeft(), inner.getTopRight(), inner.getBottomLeft(), inner.getBottomRight() };
        const juce::Justification places[] { juce::Justification::topLeft, juce::Justification::topRight,
                                             juce::Justification::bottomLeft, juce::Justification::bottomRight };
        const auto weights = cornerWeights (x, y);
        for (int i = 0; i < kNumCorners; ++i)
        {
            const float w = weights[(size_t) i];
            // The weight drives both opacity and thickness. A corner of weight 0 keeps a trace of
            // 0.08 and a 1 px line; weight 1 gives 0.68 and 3 px.
            g.setColour (s.accent.withAlpha (alphaOf (0.6f * w + 0.08f)));
            g.drawLine ({ dot, corners[i] }, 2.0f * w + 1.0f);
            g.setColour (s.ink.withAlpha (alphaOf (0.6f * w + 0.4f)));
            const auto label = cornerLetter (i) + (padEngine.cornerDown (i) ? " - " : " + ") + targetName (padEngine.cornerTarget (i));
            g.drawText (label, textBox, places[i], true);
        }
    }

    void Panel::paintAxes (juce::Graphics& g, juce::Point<float> dot, juce::Rectangle<int> textBox)
    {
        const auto& s = padStyle;
        const auto& e = padEngine;
        const auto inner = innerArea();

        g.setColour (s.ink.withAlpha ((juce::uint8) 0x2e));
        if (inner.getHeight() > 0)
            g.fillRect ((int) dot.x, inner.getY(), 1, inner.getHeight());
        if (inner.getWidth() > 0)
            g.fillRect (inner.getX(), (int) dot.y, inner.getWidth(), 1);

        g.setColour (s.muted);
        // Each name stands at the end where its axis reaches 1: X at the right, Y at the top.
        g.drawText ("X  " + targetName (e.axisTarget (0)), textBox, juce::Justification::bottomRight, true);
        g.drawText ("Y  " + targetName (e.axisTarget (1)), textBox, juce::Justification::topLeft, true);

        // Angles run clockwise from up, so Z goes from 0.85 pi back to 0.15 pi on the dot's right,
        // and W from 1.15 pi on to 1.85 pi on its left. Both fill from bottom to top: at value 0.5
        // Z ends at 0.5 pi, straight right, and W at 1.5 pi, straight left.
        paintIndicator (g, s.ink, dot, axisValue (2), 0.85f * kPi, -0.7f * kPi, "Z");
        paintIndicator (g, s.ink, dot, axisValue (3), 1.15f * kPi, 0.7f * kPi, "W");

        // The readout of what X and Y play, beside the dot and never above the inner top + 14.
        const auto text = readoutText();
        if (text.isEmpty())
            return;

        // The text goes to the side with more room: left of a dot in the right half, otherwise
        // right of it. Both boxes are 236 px wide and start 26 px from the dot's centre.
        const bool rightHalf = dot.x > inner.getX() + inner.getWidth() / 2.0f;
        const float top = (float) inner.getY() + 14.0f;
        // With an inner top of 100 the limit is 114. A dot at 200 puts the text at 166, while a
        // dot at 120 would give 86 and is held at 114.
        const float readoutY = dot.y - 34.0f < top ? top : juce::jmin (dot.y - 34.0f, (float) inner.getBottom() - 30.0f);
        const juce::Rectangle<int> readout (juce::roundToInt (rightHalf ? dot.x - 262.0f : dot.x + 26.0f), juce::roundToInt (readoutY), 236, 12);
        g.setColour (s.ink);
        g.drawText (text, readout, rightHalf ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
    }

    juce::String Panel::readoutText() const
    {
        const auto& e = padEngine;
        const auto part = [this, &e] (int axis)
        {
            // The value comes from the target parameter itself, not from the pad axis. A position
            // without a parameter is shown with the text for 0.
            const int p = e.axisTarget (axis);
            const auto* target = targetAt (p);
            return targetName (p) + " " + e.valueText (p, target != nullptr ? target->getValue() : 0.0f);
        };
        juce::String text;
        // A negative position means the axis has no target. With none on either axis the text
        // stays empty, and paintAxes then draws no readout.
        if (e.axisTarget (0) >= 0)
            text << part (0);
        if (e.axisTarget (1) >= 0)
            text << "   " << part (1);
        return text;
    }

    Panel::SurfaceLook Panel::surfaceLook() const
    {
        SurfaceLook look;
        for (int axis = 0; axis < Engine::kNumAxes; ++axis)
            look.values[(size_t) axis] = axisValue (axis);
        look.held = padEngine.handHeld;
        look.centre = padEngine.driveCentre;
        // The readout follows the targets' own values, so it can change while the four pad values
        // stand still; comparing it as well catches that. Corner mode paints no readout, so it is
        // left empty there.
        if (! padEngine.isCorners())
            look.readout = readoutText();
        return look;
    }

    //==============================================================================================
    void Panel::moveDotTo (juce::Point<float> position)
    {
        // A direction without room maps nothing: there is no value to take from it.
        const auto inner = innerArea();
        // Clamping lets the pointer leave the surface while the dot stays at the edge. With an
        // inner left edge of 10 and a width of 200, a pointer at 60 gives 0.25.
        if (auto* px = padEngine.padParams[0]; px != nullptr && inner.getWidth() > 0)
            px->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (position.x - (float) inner.getX()) / (float) inner.getWidth()));
        // Measured up from the bottom, since screen y grows downwards: with a bottom of 300 and a
        // height of 200, a pointer at 250 gives 0.25.
        if (auto* py = padEngine.padParams[1]; py != nullptr && inner.getHeight() > 0)
            py->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, ((float) inner.getBottom() - position.y) / (float) inner.getHeight()));
    }

    void Panel::mouseDown (juce::MouseEvent const& e)
    {
        if (! padArea.contains (e.getPosition()))
            return;

        // Tested before the on state, so the MIDI menu opens for a switched-off pad too. It
        // returns before anything is held, so the release that follows has nothing to end.
        if (e.mods.isPopupMenu())
        {
            if (onMidiMenu != nullptr)
                onMidiMenu ({ 0, 1, 2, 3 }, "THE PAD", *this);
            return;
        }

        auto& engine = padEngine;
        if (! engine.isOn())
        {
            notice ("PAD IS OFF  |  PRESS ON");
            return;
        }

        // Taken before the first value is written: letGo passes these values on as the starting
        // point of the undo step, and after moveDotTo they would already include the press.
        handStart = HandStep::valuesOf (engine);
        engine.handHeld = true;
        engine.beginTouch();
        // All four gestures are opened whichever axes the drag will move, because letGo ends all
        // four without asking which were used.
        for (auto* p : engine.padParams)
            if (p != nullptr)
                p->beginChangeGesture();

        const bool axes = ! engine.isCorners();
        if (axes && (e.mods.isAltDown() || e.mods.isShiftDown()))
        {
            // Alt wins when both keys are down. The drag is relative to the value and height noted
            // here, so the press alone changes nothing.
            dragAxis = e.mods.isAltDown() ? 2 : 3;
            dragStartValue = axisValue (dragAxis);
            dragStartY = e.getPosition().y;
            return;
        }
        // A plain press is absolute: the dot jumps to the pointer at once. Corner mode comes here
        // with Alt or Shift held as well.
        dragAxis = -1;
        moveDotTo (e.position);
    }

    void Panel::mouseDrag (juce::MouseEvent const& e)
    {
        if (! padEngine.handHeld)
            return;
        if (dragAxis < 0)
        {
            moveDotTo (e.position);
            return;
        }
        // Moving by the full pad height covers the whole range, upwards raising the value. From
        // 0.3 on a pad 200 px high, 50 px up gives 0.55. The floor of 1 avoids a division by zero.
        if (auto* p = padEngine.padParams[(size_t) juce::jlimit (0, 3, dragAxis)])
            p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, dragStartValue + (float) (dragStartY - e.getPosition().y) / (float) juce::jmax (padArea.getHeight(), 1)));
    }

    void Panel::mouseUp (juce::MouseEvent const&)
    {
        dragAxis = -1;
        if (padEngine.handHeld)
            letGo();
    }

    // Ends the press in one of three ways: a running drive takes over from the release point, HOLD
    // keeps the targets and records an undo step, or targets and axes return to their starting
    // values.
    void Panel::letGo()
    {
        auto& engine = padEngine;
        dragAxis = -1;
        // Taken out on entry, so the next press starts from an empty list even on the paths that
        // record no step.
        auto atPress = std::move (handStart);
        handStart.clear();
        // A running drive outranks HOLD, so with both on no undo step is recorded here.
        const bool hold = engine.isHold() && ! engine.isDriveOn();
        // A move the tick has not played yet is played now: the targets HOLD keeps are those of
        // the dot where the hand left it.
        if (hold)
            engine.playMoves();

        engine.handHeld = false;
        for (auto* p : engine.padParams)
            if (p != nullptr)
                p->endChangeGesture();

        if (engine.isDriveOn())
        {
            // The drive restarts around the release point with its phase at 0 and no drift quarter
            // chosen, so nothing of its earlier run carries over.
            engine.driveCentre = { axisValue (0), axisValue (1) };
            engine.drivePhase = 0.0;
            engine.driftQuarter = Engine::kNoDriftQuarter;
            engine.endTouch();
            return;
        }

        // If the touch has already been closed there are no targets to put back or record. The
        // pad's own gestures were ended above and need no more.
        if (! engine.touchOpen)
            return;

        // The touch stays open until its targets are back and their gestures ended: what the pad
        // wrote into them is its own doing, which the history leaves out.
        for (const auto& [position, start] : engine.touched)
        {
            auto* p = engine.setup.targets[(size_t) position];
            // The starting value is written before the gesture ends, so the return belongs to the
            // same host gesture as the movement it undoes.
            if (! hold)
                p->setValueNotifyingHost (start);
            p->endChangeGesture();
        }
        engine.touchOpen = false;

        // What HOLD keeps, the pad's values with the targets, is one undo step. Without HOLD all
        // four axes go back to where the touch found them, so no axis is left where it was
        // dragged while the targets it plays sprang back: the drag changed nothing and leaves no
        // step.
        if (hold)
            HandStep::record (engine, std::move (atPress));
        else
        {
            // Listed in axis order X, Y, Z, W, because the loop uses the axis number as the index.
            const float back[] { engine.touchDot.x, engine.touchDot.y, engine.touchZW.x, engine.touchZW.y };
            for (int axis = 0; axis < Engine::kNumAxes; ++axis)
                engine.placeAxis (axis, back[axis]);
        }
        engine.touched.clear();
        // The raised revision tells the panel's timer that the engine changed, so it refreshes.
        ++engine.revision;
    }

    void Panel::mouseWheelMove (juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel)
    {
        if (! padArea.contains (e.getPosition()) || padEngine.isCorners())
            return;
        auto* p = padEngine.padParams[e.mods.isShiftDown() ? 3 : 2];
        if (p == nullptr)
            return;
        // The stronger direction counts, since some systems report a wheel turned with Shift held
        // as horizontal movement, and Shift is what selects W here.
        const float delta = std::abs (wheel.deltaX) < std::abs (wheel.deltaY) ? wheel.deltaY : wheel.deltaX;
        // The step adds to the present value at half strength: a delta of 0.2 moves the axis by
        // 0.1, held within 0..1.
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, axisValue (e.mods.isShiftDown() ? 3 : 2) + 0.5f * delta));
    }
}
