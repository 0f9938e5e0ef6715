/*
 * Paints a button as one of several line drawings in a 14 by 14 square, with a tinted plate behind
 * it while it is toggled on or held down. paintButton picks one colour from the current skin's
 * palette and sets it on the Graphics; drawIcon then draws in whatever colour is set, from the top
 * left corner of the square. The skin is read at each paint, so a repaint is enough to follow a
 * skin change.
 */
#include "editor/style/IconKey.h"

#include "editor/style/Skin.h"

#include <cmath>

namespace vorn::tembra::ui
{
    namespace
    {
        using juce::Point;

        void dot (juce::Graphics& g, Point<float> centre, float diameter)
        {
            g.fillEllipse (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
        }

        // The undo (s = 1) and redo (s = -1) arrow: an arc and the triangle at its end.
        void arrow (juce::Graphics& g, Point<float> o, float from, float to, float s)
        {
            const Point<float> centre (o.x + 7.0f, o.y + 8.5f);
            juce::Path arc;
            arc.addCentredArc (centre.x, centre.y, 5.5f, 5.0f, 0.0f, from, to, true);
            g.strokePath (arc, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

            // Arc angles run clockwise from twelve o'clock, hence sine for x and minus cosine for
            // y. For undo, to = -1.9 puts the tip about 5.2 left of the centre and 1.6 below it.
            const Point<float> e (centre.x + 5.5f * std::sin (to), centre.y - 5.0f * std::cos (to));
            juce::Path head;
            // s flips only the x offsets. Together with the negated angles this makes redo the
            // mirror image of undo.
            head.addTriangle (e.x - 3.2f * s, e.y - 2.6f, e.x + 1.2f * s, e.y + 1.4f, e.x - 3.4f * s, e.y + 2.4f);
            g.fillPath (head);
        }

        void drawIcon (juce::Graphics& g, int icon, Point<float> o)
        {
            const auto c = o + Point<float> (7.0f, 7.0f);
            switch (icon)
            {
                case 0:
                    g.drawRoundedRectangle (o.x, o.y, 14.0f, 14.0f, 2.5f, 1.3f);
                    for (auto pip : { Point<float> (3.92f, 3.92f), Point<float> (10.08f, 3.92f), Point<float> (7.0f, 7.0f),
                                      Point<float> (3.92f, 10.08f), Point<float> (10.08f, 10.08f) })
                        dot (g, o + pip, 2.4f);
                    break;
                case 1:
                    arrow (g, o, 1.2f, -1.9f, 1.0f);
                    break;
                case 2:
                    arrow (g, o, -1.2f, 1.9f, -1.0f);
                    break;
                case 3:
                    g.drawEllipse (o.x, o.y, 14.0f, 14.0f, 1.3f);
                    g.drawLine (c.x, c.y, c.x, o.y + 3.0f, 1.3f);
                    g.drawLine (c.x, c.y, c.x + 3.5f, c.y + 1.5f, 1.3f);
                    break;
                case 4:
                    g.drawEllipse (o.x + 2.0f, o.y + 2.0f, 10.0f, 10.0f, 1.3f);
                    // The pointer is 4 long inside a ring of radius 5; the dot lies on the same
                    // line at 7.4, outside the ring.
                    g.drawLine (c.x, c.y, c.x - 2.702f, c.y + 2.950f, 1.4f);
                    dot (g, c + Point<float> (-4.998f, 5.457f), 2.2f);
                    break;
                case 5:
                    g.drawEllipse (o.x, o.y, 14.0f, 14.0f, 1.3f);
                    // The pins lie 4 from the centre and 63 degrees apart, which leaves a wider
                    // gap at the top for the notch.
                    for (auto pin : { Point<float> (3.234f, -2.354f), Point<float> (3.565f, 1.814f), Point<float> (0.0f, 4.0f),
                                      Point<float> (-3.565f, 1.814f), Point<float> (-3.234f, -2.354f) })
                        dot (g, c + pin, 2.2f);
                    g.fillRect (c.x - 1.3f, o.y + 0.6f, 2.6f, 2.0f);
                    break;
                case 7:
                    g.drawRoundedRectangle (o.x + 0.5f, o.y + 0.5f, 13.0f, 13.0f, 2.0f, 1.3f);
                    g.drawLine (o.x + 2.0f, o.y + 5.04f, o.x + 12.0f, o.y + 5.04f, 0.7f);
                    g.drawLine (o.x + 9.24f, o.y + 2.0f, o.x + 9.24f, o.y + 12.0f, 0.7f);
                    dot (g, Point<float> (o.x + 9.24f, o.y + 5.04f), 4.0f);
                    break;
                default:
                    break;
            }
        }
    }

    IconKey::IconKey (int icon) : juce::Button ({}), iconType (icon)
    {
        setWantsKeyboardFocus (false);
    }

    void IconKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        const auto& p = getPalette (currentSkin());
        const bool on = getToggleState();
        // The order decides: disabled beats toggled on, which beats hover.
        const auto colour = ! isEnabled() ? p.textDim.withAlpha ((juce::uint8) 0x59)
                            : on          ? p.accent
                            : highlighted ? p.text
                                          : p.textDim;
        const float w = (float) getWidth();
        const float h = (float) getHeight();

        if (on || down)
        {
            g.setColour (p.accent.withAlpha ((juce::uint8) 0x33));
            g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, h / 2.0f);
        }

        // The plate has changed the current colour, so the icon's is set after it.
        g.setColour (colour);
        // Centres the square: a 24 by 20 key puts its corner at (5, 3).
        drawIcon (g, iconType, { (w - 14.0f) / 2.0f, (h - 14.0f) / 2.0f });
    }
}
