/*
 * Paints the desk's printed face and, on top of it, the lit screen. One paint call runs from back
 * to front: body and screws, legends at the left and middle, the step block, the trig key legends,
 * then the screen. The printed parts depend only on constants, the view's size and the standalone
 * flag. The screen asks fill for a Screen of texts and cells, lets picture draw into its own
 * frame, and lays both out at fixed pixel places, so only the body follows the component's size.
 */
#include "desk/DeskView.h"

#include "editor/style/LookAndFeel.h"
#include "editor/style/Skin.h"

namespace vorn::tembra::ui
{
    namespace
    {
        using juce::Colour;
        using juce::Justification;
        using juce::Rectangle;

        // Colours are written as alpha, red, green, blue. The top highlight has alpha 0x0d, 13 of
        // 255, so it lightens the body by about a twentieth of white.
        const Colour bodyTop { 0xff1f1f1f }, bodyBottom { 0xff121212 }, topHighlight { 0x0dffffff };
        const Colour screwLight { 0xff6a6a6a }, screwDark { 0xff262626 }, screwSlot { 0xff121212 };
        const Colour bezel { 0xff070707 }, bezelEdge { 0xff2a2a2a }, screenRule { 0xff2a3138 };
        const Colour lockFrame { 0xffc7a25e }, lockText { 0xffdcc58e }, transportText { 0xff3f9c86 };

        constexpr float bodyCorner = 6.0f;
        // With the 70 pixel pitch of trigKeyX a width of 62 leaves 8 pixels between neighbours,
        // and 18 between two groups of four.
        constexpr int trigKeyWidth = 62;

        // One legend for each page key, in page order 0..7, so the order must stay that of
        // kPageNames. They are upper-cased when drawn.
        const char* const pageLegends[] = { "pasos", "timbre", "bocina", "colgar", "llamada", "espera", "central", "larga d." };
        const char* const stepLegends[] = { "hold + encoders", "hold + a cord", "trig condition", "locks off" };
        const char* const stepHelp = "ALT-CLICK A STEP: HOLD IT.  TURN AN ENCODER: A LOCK.  CLICK A CORD: A CABLE LOCK.  ESC LETS GO.";

        // The left edge of trig key i: 70 pixels a key and 10 more after each group of four. Key 3
        // starts at 251, key 4 at 41 + 280 + 10 = 331, and key 15 at 1121, ending at 1183.
        int trigKeyX (int i) { return 41 + 70 * i + 10 * (i / 4); }

        // A screw head 10 pixels wide around c. The radial gradient is centred up and to the left
        // of c, so the head looks lit from there, and the slanted line is its slot.
        void drawScrew (juce::Graphics& g, juce::Point<float> c)
        {
            g.setGradientFill (juce::ColourGradient (screwLight, c + juce::Point<float> (-2.0f, -2.0f), screwDark,
                                                     c + juce::Point<float> (3.0f, 4.0f), true));
            g.fillEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f);
            g.setColour (screwSlot);
            g.drawLine (c.x - 3.5f, c.y + 2.0f, c.x + 3.5f, c.y - 2.0f, 1.6f);
        }

        // Everything here is worked out from w and h, so the corner screws stay 12 pixels from the
        // edges at other sizes too.
        void drawBody (juce::Graphics& g, float w, float h)
        {
            g.setGradientFill (juce::ColourGradient (bodyTop, 0.0f, 0.0f, bodyBottom, 0.0f, h, false));
            g.fillRoundedRectangle (0.0f, 0.0f, w, h, bodyCorner);
            g.setColour (desk().faceEdge);
            // A 1 pixel line is centred on its path, so the half-pixel inset makes it cover the
            // outermost pixels exactly instead of smearing over two. The jmax keeps a tiny view
            // from giving a negative size.
            g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), bodyCorner, 1.0f);
            if (w > 16.0f)
            {
                // The highlight stops 8 pixels short of each side to clear the rounded corners,
                // which leaves no width at all in a view of 16 pixels or less.
                g.setColour (topHighlight);
                g.fillRect (8.0f, 1.0f, w - 16.0f, 1.0f);
            }
            for (const auto c : { juce::Point<float> (12.0f, 12.0f), juce::Point<float> (w - 12.0f, 12.0f),
                                  juce::Point<float> (12.0f, h - 12.0f), juce::Point<float> (w - 12.0f, h - 12.0f) })
                drawScrew (g, c);
        }

        // LEVEL and the six keys at the left, the encoders' letters, the page keys' legends.
        void drawLeftAndMiddleLegends (juce::Graphics& g, bool standalone)
        {
            const auto& d = desk();
            g.setColour (d.legend);
            g.setFont (DeskView::silk (9.0f, true));
            g.drawText ("LEVEL  DATA", Rectangle<int> (20, 12, 84, 14), Justification::centred);
            if (standalone)
                g.drawText ("TRANSPORT", Rectangle<int> (30, 112, 120, 14), Justification::centredLeft);

            g.setColour (d.legendDim);
            g.setFont (DeskView::silk (7.5f, false));
            g.drawText ("SHIFT", Rectangle<int> (108, 55, 48, 10), Justification::centred);
            g.drawText ("HOLD", Rectangle<int> (160, 55, 48, 10), Justification::centred);
            g.drawText ("RECORD", Rectangle<int> (108, 93, 48, 10), Justification::centred);
            g.drawText ("HEAR IT", Rectangle<int> (160, 93, 48, 10), Justification::centred);
            // The legend area is only 76 pixels wide, so the text is kept on one line and may be
            // squeezed to 70 percent of its width.
            if (standalone)
                g.drawFittedText ("STANDALONE CLOCK", DeskView::clockLegendArea(), Justification::centredLeft, 1, 0.7f);

            g.setColour (d.legend);
            g.setFont (DeskView::silk (9.5f, true));
            for (int i = 0; i < 4; ++i)
            {
                // 'A' + i is an int, hence the cast back to a character. For i = 2 this prints C
                // at x 774, with G under it in the lower row, the same order as encoders 0..7.
                g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + i)), Rectangle<int> (634 + 70 * i, 80, 60, 12), Justification::centred);
                g.drawText (juce::String::charToString ((juce::juce_wchar) ('E' + i)), Rectangle<int> (634 + 70 * i, 162, 60, 12), Justification::centred);
            }

            g.setColour (d.legendDim);
            g.setFont (DeskView::silk (7.5f, false));
            // The boxes are 53 pixels wide on a 49 pixel pitch, so neighbours overlap by 4.
            // Centring keeps each legend in the middle of its own box.
            for (int i = 0; i < 8; ++i)
                g.drawText (juce::String (pageLegends[i]).toUpperCase(), Rectangle<int> (222 + 49 * i, 218, 53, 10), Justification::centred);
        }

        void drawStepBlock (juce::Graphics& g)
        {
            const auto& d = desk();
            // The cast picks the withAlpha that takes 0..255; a float argument would be read as
            // 0..1. Here 0x80 is about half.
            g.setColour (d.legendDim.withAlpha ((juce::uint8) 0x80));
            g.drawRoundedRectangle (924.0f, 12.0f, 290.0f, 166.0f, 4.0f, 1.0f);

            g.setColour (d.legend);
            g.setFont (DeskView::silk (10.0f, true));
            g.drawText ("THE STEP", Rectangle<int> (934, 14, 120, 14), Justification::centredLeft);

            g.setColour (d.legendDim);
            g.setFont (DeskView::silk (7.5f, false));
            // Four boxes of 70 pixels side by side, the last ending at 1211, just inside the
            // frame's right edge at 1214. A longer legend is squeezed to 80 percent rather than
            // wrapped.
            for (int i = 0; i < 4; ++i)
                g.drawFittedText (juce::String (stepLegends[i]).toUpperCase(), Rectangle<int> (931 + 70 * i, 59, 70, 10),
                                  Justification::centred, 1, 0.8f);

            g.setColour (d.legend);
            g.setFont (DeskView::silk (9.0f, true));
            g.drawText ("PAGE", Rectangle<int> (934, 82, 60, 12), Justification::centredLeft);

            g.setColour (d.legendDim);
            g.setFont (DeskView::silk (7.5f, false));
            // Fitted text wraps to at most four lines, which is what the 44 pixels of height have
            // room for at this size.
            g.drawFittedText (stepHelp, Rectangle<int> (934, 126, 270, 44), Justification::topLeft, 4);
        }

        // Each key gets its number above it at y 236 and its second function below at y 293, both
        // centred on the key by sharing its x and width.
        void drawTrigLegends (juce::Graphics& g)
        {
            const auto& d = desk();
            for (int i = 0; i < 16; ++i)
            {
                const int x = trigKeyX (i);
                g.setColour (d.legend);
                g.setFont (DeskView::silk (8.5f, true));
                g.drawText (juce::String (i + 1), Rectangle<int> (x, 236, trigKeyWidth, 12), Justification::centred);
                g.setColour (d.legendDim);
                g.setFont (DeskView::silk (7.0f, false));
                g.drawText (DeskView::secs[(size_t) i], Rectangle<int> (x, 293, trigKeyWidth, 10), Justification::centred);
            }

            // A line with a caption under a run of trig keys; first and last are key indices, both
            // included.
            struct Bracket
            {
                int first, last;
                const char* text;
            };
            for (const auto& b : { Bracket { 0, 7, "FUNC +  LINE" }, Bracket { 8, 11, "FUNC +  PAGE" }, Bracket { 12, 15, "FUNC +  EDIT" } })
            {
                // The line runs from the first key's left edge to the last key's right edge. For
                // keys 0..7 that is 41 to 541 + 62 = 603, so the gap after key 3 is covered too.
                const int x1 = trigKeyX (b.first), x2 = trigKeyX (b.last) + trigKeyWidth;
                if (x2 <= x1)
                    continue;
                g.setColour (d.legendDim.withAlpha ((juce::uint8) 0x99));
                g.fillRect (x1, 307, x2 - x1, 1);
                g.setColour (d.legendDim);
                g.setFont (DeskView::silk (7.0f, false));
                g.drawText (b.text, Rectangle<int> (x1, 308, x2 - x1, 10), Justification::centred);
            }
        }

        // Draws the cells from the Screen alone, after fill has written it. A disabled cell is
        // skipped whole, frame included, which leaves dark glass in its place.
        void drawCells (juce::Graphics& g, DeskView::Screen const& s)
        {
            const auto& d = desk();
            for (int i = 0; i < 8; ++i)
            {
                const auto& cell = s.cells[(size_t) i];
                if (! cell.enabled)
                    continue;
                // Column i % 4 and row i / 4 on a grid of 57 by 47 pixels: cell 6 lies in column
                // 2, row 1, at 489, 92. The last cell ends at 599, 135, inside the glass and above
                // the status rule at 143.
                const int cx = 375 + 57 * (i % 4), cy = 45 + 47 * (i / 4);

                // A locked cell has a full-strength gold frame, an unlocked one the page colour at
                // alpha 0x59, about 35 percent, so locks stand out on every page.
                g.setColour (cell.locked ? lockFrame : s.tint.withAlpha ((juce::uint8) 0x59));
                g.drawRect (Rectangle<float> ((float) cx, (float) cy, 53.0f, 43.0f), 1.0f);

                g.setFont (DeskView::pixel (9.0f, false));
                g.setColour (d.screenDim);
                g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + i)) + " " + cell.label,
                            Rectangle<int> (cx + 4, cy + 3, 45, 11), Justification::centredLeft);

                g.setFont (DeskView::pixel (12.5f, true));
                g.setColour (cell.locked ? lockText : d.screenText);
                // Long values are narrowed to as little as 70 percent before they are cut, since
                // the cell has 45 pixels for text.
                g.drawFittedText (cell.value, Rectangle<int> (cx + 4, cy + 19, 45, 21), Justification::centredLeft, 1, 0.7f);
            }
        }

        // The bezel goes down first because the clip set further on would cut it off at the glass.
        void drawScreen (juce::Graphics& g, DeskView const& view)
        {
            const auto& d = desk();
            g.setColour (bezel);
            g.fillRoundedRectangle (DeskView::screenArea().toFloat(), 6.0f);
            g.setColour (bezelEdge);
            g.drawRoundedRectangle (226.5f, 14.5f, 391.0f, 163.0f, 6.0f, 1.0f);
            // The glass is screenArea less 9 pixels on each side. These numbers and the text
            // places below are written out, so moving screenArea means changing them too.
            const Rectangle<int> glass (235, 23, 374, 146);
            g.setColour (d.screen);
            g.fillRect (glass);

            // A new Screen at each paint starts from its default values, so nothing from the last
            // paint stays behind. Without fill the screen is drawn empty, as calling an unset
            // std::function is an error.
            DeskView::Screen s;
            if (view.fill)
                view.fill (s);

            // From here to the end of the function nothing can draw outside the glass, the picture
            // callback included. The saved state gives the old clip back when the function
            // returns.
            juce::Graphics::ScopedSaveState clipped (g);
            g.reduceClipRegion (glass);

            const auto titleFont = DeskView::pixel (10.5f, true);
            // The title block is as wide as its text plus 6 pixels on each side. It is filled with
            // the text colour and lettered in the screen colour, so the title reads inverted.
            const float tw = titleFont.getStringWidthFloat (s.title);
            const Rectangle<float> titleBar (235.0f, 23.0f, tw + 12.0f, 15.0f);
            g.setColour (d.screenText);
            g.fillRect (titleBar);
            g.setFont (titleFont);
            g.setColour (d.screen);
            g.drawText (s.title, titleBar, Justification::centred);

            g.setFont (DeskView::pixel (10.0f, false));
            g.setColour (s.tint);
            // The subtitle starts 8 pixels after the title block, clear of it, and ends at x 517.
            g.drawText (s.subtitle, Rectangle<float> (titleBar.getRight() + 8.0f, 23.0f, juce::jmax (0.0f, 262.0f - tw), 15.0f), Justification::centredLeft);
            g.setColour (d.screenText);
            g.drawText (s.info, Rectangle<int> (479, 23, 126, 15), Justification::centredRight);

            g.setColour (screenRule);
            // The frame lies 3 pixels outside pictureArea on each side: 242 - 3 = 239 and 122 + 6
            // = 128.
            g.drawRect (Rectangle<float> (239.0f, 45.0f, 128.0f, 92.0f), 1.0f);
            // The callback may leave another colour or font behind; what is drawn after it sets
            // its own.
            if (view.picture)
                view.picture (g, DeskView::pictureArea());

            drawCells (g, s);

            g.setColour (screenRule);
            g.fillRect (235, 143, 374, 1);

            g.setFont (DeskView::pixel (9.5f, false));
            // The same gold as a locked cell's value ties the held step's summary to the locks it
            // has put in the cells.
            g.setColour (s.held ? lockText : d.screenDim);
            g.drawText (s.hold, Rectangle<float> (239.0f, 147.0f, 231.88f, 14.0f), Justification::centredLeft);
            g.setColour (transportText);
            g.drawText (s.transport, Rectangle<float> (459.4f, 147.0f, 145.6f, 14.0f), Justification::centredRight);
        }
    }

    // The order must match the three brackets of drawTrigLegends: keys 0..7 choose a line, 8..11 a
    // page, 12..15 edit.
    const std::array<const char*, 16> DeskView::secs { "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8",
                                                       "PAGE 1", "PAGE 2", "PAGE 3", "PAGE 4", "COPY", "CLEAR", "PASTE", "MUTE" };

    DeskView::~DeskView() = default;

    // The extra spacing is a share of the font's height, so it grows with the size: 9 pixel bold
    // lettering gets about 1.3 pixels between letters, plain about 0.3.
    juce::Font DeskView::silk (float size, bool bold)
    {
        return LookAndFeel::font (size).withExtraKerningFactor (bold ? 0.14f : 0.03f).withStyle (bold ? juce::Font::bold : juce::Font::plain);
    }

    // Built from a typeface name and a style name, so it does not pass through the LookAndFeel as
    // silk does.
    juce::Font DeskView::pixel (float size, bool bold)
    {
        return juce::Font (juce::Font::getDefaultMonospacedFontName(), bold ? "Bold" : "Regular", size);
    }

    // The screen gets the whole view because it needs both callbacks; the other steps need at most
    // the size or the standalone flag.
    void DeskView::paint (juce::Graphics& g)
    {
        drawBody (g, (float) getWidth(), (float) getHeight());
        drawLeftAndMiddleLegends (g, standalone);
        drawStepBlock (g);
        drawTrigLegends (g);
        drawScreen (g, *this);
    }
}
