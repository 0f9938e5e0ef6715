/*
 * Draws buttons, knobs, faders, combo boxes, menus and tooltips in the colours of the current
 * skin. Components pick a variant through their properties: "style" is read by the button and
 * rotary code, "tint", "locked" and "bipolar" by the slider code. Drawing code looks the palette
 * up as it paints, but the colours JUCE finds by id are copies made by applyColours, which has to
 * run again after a skin change. A static list shared by the instances records which looks were
 * installed as the desktop default, so that a look being destroyed can hand the default back to
 * the latest one left.
 */
#include "editor/style/LookAndFeel.h"

#include "editor/style/Legible.h"
#include "editor/style/Skin.h"
#include "resources/EmbeddedFace.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn::tembra
{
    namespace
    {
        using juce::Colour;
        using juce::Point;
        using juce::Rectangle;

        // Colours of this look besides the palette.
        constexpr juce::uint32 kLockedArc = 0xffdcc58e;
        constexpr juce::uint32 kEncoderTint = 0xff9cc4d0;
        // The alpha byte comes first: 0xbf makes this fill about three quarters opaque, so the
        // groove under it shows through.
        constexpr juce::uint32 kFaderFill = 0xbf3f9c86;
        constexpr juce::uint32 kEncoderTrack = 0xff2a2a2a;
        constexpr juce::uint32 kEncoderKnob = 0xff171717;
        constexpr juce::uint32 kEncoderKnurl = 0xff2e2e2e;
        constexpr juce::uint32 kEncoderCapDisabled = 0xff474747;
        constexpr juce::uint32 kEncoderPointer = 0xff101010;
        constexpr juce::uint32 kEncoderCapOutline = 0x59000000;

        // Contrast ratios asked of captions against the panel colour.
        constexpr float kCaptionContrast = 5.0f;
        constexpr float kDisabledContrast = 3.0f;

        // Characters the face has no glyph for, drawn as shapes instead.
        constexpr juce::juce_wchar kBlackCircle = 0x25cf;

        Palette const& palette() { return getPalette (currentSkin()); }

        // A component without the property yields a string that matches none of the names compared
        // below, so it gets the plain look.
        juce::String styleOf (juce::Component const& c) { return c.getProperties()["style"].toString(); }

        // A property that was never set is a void var and reads as false.
        bool flag (juce::Component const& c, char const* name) { return (bool) c.getProperties()[name]; }

        // A point at angle a (radians, 0 at twelve o'clock, clockwise) and radius r from c.
        Point<float> polar (Point<float> c, float r, float a)
        {
            return c + Point<float> (r * std::sin (a), -r * std::cos (a));
        }

        void radialLine (juce::Graphics& g, Point<float> c, float r0, float r1, float a, float thickness)
        {
            g.drawLine (juce::Line<float> (polar (c, r0, a), polar (c, r1, a)), thickness);
        }

        void strokeArc (juce::Graphics& g, Point<float> c, float r, float from, float to, float thickness)
        {
            juce::Path arc;
            arc.addCentredArc (c.x, c.y, r, r, 0.0f, from, to, true);
            // Butt ends stop the stroke exactly at its two angles. Rounded ends would reach past
            // them and make the value arc look longer than the value.
            g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered,
                                                     juce::PathStrokeType::butt));
        }

        // The dim text colour is kept when it already has the contrast asked for, and otherwise
        // moved in lightness until it has. It is worked out anew at each call, so it follows the
        // skin.
        juce::Colour captionColourAtRest() { return legible::reach (palette().textDim, palette().panel, kCaptionContrast); }

        // The look and feels installed as the desktop's default, the latest last.
        std::vector<LookAndFeel*>& installedLooks()
        {
            // The pointers are not owned. Each look takes itself out in its destructor, which
            // keeps the list free of dead entries. There is no lock, so installing and releasing
            // must happen on one thread.
            static std::vector<LookAndFeel*> looks;
            return looks;
        }

        void drawEncoder (juce::Graphics& g, int x, int y, int width, int height, float angle,
                          float startAngle, float endAngle, juce::Slider& slider)
        {
            // The radii below are measured inwards from R, each held at zero or more so that a
            // tiny slider gives no negative sizes. A 40 by 48 area gives R = 19, an arc at 17.5, a
            // knob of 13 and a cap of 9.
            const float R = std::max (0.0f, ((float) std::min (width, height) - 2.0f) / 2.0f);
            const Point<float> c ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);
            const float ra = std::max (0.0f, R - 1.5f);
            const auto& tint = slider.getProperties()["tint"];
            // A locked knob shows the locked colour even if it has a tint. The tint is read as a
            // 64 bit integer before it is cut to 32 bits, because an opaque ARGB value such as
            // 0xff9cc4d0 is too large for a signed 32 bit one.
            const Colour arcColour = flag (slider, "locked") ? Colour (kLockedArc)
                                     : ! tint.isVoid()       ? Colour ((juce::uint32) (juce::int64) tint)
                                                             : Colour (kEncoderTint);
            const bool enabled = slider.isEnabled();

            g.setColour (Colour (kEncoderTrack));
            strokeArc (g, c, ra, startAngle, endAngle, 2.2f);

            if (enabled)
            {
                // A bipolar arc grows from the middle of the sweep to either side. With a sweep
                // from -2.4 to 2.4 and the pointer at -1, it runs from -1 to 0; otherwise it runs
                // from -2.4 to -1.
                const float middle = (startAngle + endAngle) / 2.0f;
                const bool bipolar = flag (slider, "bipolar");
                const float from = bipolar ? std::min (angle, middle) : startAngle;
                const float to = bipolar ? std::max (angle, middle) : angle;
                // The arc has no length at the start angle, or at the middle when bipolar, and is
                // then left out.
                if (to > from)
                {
                    g.setColour (arcColour);
                    strokeArc (g, c, ra, from, to, 2.2f);
                }
            }

            const float rk = std::max (0.0f, R - 6.0f);
            g.setColour (Colour (kEncoderKnob));
            g.fillEllipse (c.x - rk, c.y - rk, 2.0f * rk, 2.0f * rk);

            g.setColour (Colour (kEncoderKnurl));
            // One line every 10 degrees over the outer 3 units of the knob. The cap drawn next has
            // a radius 4 smaller than the knob, so it does not cover them.
            for (int i = 0; i < 36; ++i)
                radialLine (g, c, std::max (0.0f, rk - 3.0f), rk, (float) i * juce::MathConstants<float>::twoPi / 36.0f, 1.0f);

            const float rc = std::max (0.0f, R - 10.0f);
            const Colour base = enabled ? arcColour : Colour (kEncoderCapDisabled);
            // A radial gradient whose bright centre lies up and left of the cap's own, so the cap
            // looks lit from that side. A disabled encoder goes through the same shading with a
            // grey base.
            juce::ColourGradient cap (base.withMultipliedBrightness (0.85f).withMultipliedSaturation (0.85f),
                                      c + Point<float> (-0.4f * rc, -0.5f * rc),
                                      base.withMultipliedBrightness (0.32f),
                                      c + Point<float> (0.5f * rc, 0.6f * rc), true);
            g.setGradientFill (cap);
            g.fillEllipse (c.x - rc, c.y - rc, 2.0f * rc, 2.0f * rc);
            g.setColour (Colour (kEncoderCapOutline));
            g.drawEllipse (c.x - rc, c.y - rc, 2.0f * rc, 2.0f * rc, 1.0f);

            g.setColour (enabled ? Colour (kEncoderPointer) : desk().legendDim.withAlpha ((juce::uint8) 0x66));
            radialLine (g, c, 0.25f * rc, 0.92f * rc, angle, 2.0f);
        }

        void drawPlainKnob (juce::Graphics& g, int x, int y, int width, int height, float angle,
                            float startAngle, float endAngle, juce::Slider& slider)
        {
            const auto& p = palette();
            const auto area = Rectangle<float> ((float) x, (float) y, (float) width, (float) height).reduced (2.0f);
            const float side = std::max (0.0f, std::min (area.getWidth(), area.getHeight()));
            const float R = side / 2.0f;
            const auto c = area.getCentre();
            const bool enabled = slider.isEnabled();
            const Colour litColour = enabled ? p.text.withAlpha ((juce::uint8) 0xd9) : p.textDim.withAlpha ((juce::uint8) 0x80);

            // For a knob that is not bipolar the reference is the start angle, so the single lo to
            // hi test below serves both kinds.
            const float middle = flag (slider, "bipolar") ? (startAngle + endAngle) / 2.0f : startAngle;
            const float lo = std::min (angle, middle);
            const float hi = std::max (angle, middle);

            const int ticks = side > 44.0f ? 28 : 20;
            for (int i = 0; i < ticks; ++i)
            {
                // Each tick stands in the middle of its share of the sweep. With 20 ticks the
                // first is a fortieth of the sweep past the start, so none is lit at the minimum
                // and all are at the maximum. Both tick counts are even, so a centred bipolar knob
                // has no tick at its middle to light.
                const float a = startAngle + ((float) i + 0.5f) * (endAngle - startAngle) / (float) ticks;
                // A disabled knob lights no ticks; its pointer, drawn fainter, still shows the
                // value.
                if (enabled && lo <= a && a <= hi)
                {
                    g.setColour (litColour);
                    radialLine (g, c, std::max (0.0f, R - 1.0f), std::max (0.0f, R - 6.0f), a, 2.0f);
                }
                else
                {
                    g.setColour (p.groove.brighter (0.3f));
                    radialLine (g, c, std::max (0.0f, R - 1.0f), std::max (0.0f, R - 3.5f), a, 1.0f);
                }
            }

            const float rk = std::max (0.0f, R - 9.0f);
            g.setColour (p.well);
            g.fillEllipse (c.x - rk, c.y - rk, 2.0f * rk, 2.0f * rk);

            const bool active = slider.isMouseOverOrDragging();
            g.setColour (active ? p.text.withAlpha ((juce::uint8) 0x99) : p.edge.brighter (0.2f));
            g.drawEllipse (c.x - rk, c.y - rk, 2.0f * rk, 2.0f * rk, 1.0f);

            g.setColour (p.text.withAlpha ((juce::uint8) (enabled ? 0xf2 : 0x59)));
            radialLine (g, c, 0.25f * rk, 0.92f * rk, angle, 1.6f);
        }
    }

    LookAndFeel::LookAndFeel()
    {
        typeface = juce::Typeface::createSystemTypefaceFor (resources::faceData(), resources::faceSize());
        // Puts the embedded face in place of JUCE's default sans serif. font() names no face, so
        // its text resolves to this one while the look is the default.
        setDefaultSansSerifTypeface (typeface);
        applyColours();
    }

    LookAndFeel::~LookAndFeel()
    {
        // Has to happen while the object still exists, since the list and the desktop refer to it
        // by address. It does nothing for a look that was never installed.
        releaseDesktopDefault();
    }

    // Each run overwrites the values of the one before, so it can be repeated at will. Components
    // already on screen show the new colours once they repaint.
    void LookAndFeel::applyColours()
    {
        const auto& p = palette();
        setColour (juce::ResizableWindow::backgroundColourId, p.background);
        setColour (juce::PopupMenu::backgroundColourId, p.well);
        setColour (juce::PopupMenu::textColourId, p.text);
        setColour (juce::PopupMenu::headerTextColourId, p.textDim);
        // The highlighted row is inverted: the text colour becomes its plate and the well colour
        // its text.
        setColour (juce::PopupMenu::highlightedBackgroundColourId, p.text.withAlpha ((juce::uint8) 0xd9));
        setColour (juce::PopupMenu::highlightedTextColourId, p.well);
        setColour (juce::TooltipWindow::backgroundColourId, p.well);
        setColour (juce::TooltipWindow::textColourId, p.text);
        setColour (juce::AlertWindow::backgroundColourId, p.panel);
        setColour (juce::AlertWindow::textColourId, p.text);
        setColour (juce::TextEditor::backgroundColourId, p.well);
        setColour (juce::TextEditor::textColourId, p.text);
        setColour (juce::TextEditor::outlineColourId, p.groove);
        setColour (juce::TextEditor::focusedOutlineColourId, p.text);
        setColour (juce::TextButton::buttonColourId, p.raised);
        setColour (juce::TextButton::textColourOffId, p.text);
        setColour (juce::ComboBox::textColourId, p.text);
        setColour (juce::BubbleComponent::backgroundColourId, p.well);
        setColour (juce::BubbleComponent::outlineColourId, p.edge);
    }

    void LookAndFeel::installAsDesktopDefault()
    {
        auto& looks = installedLooks();
        // Taking out an earlier entry first keeps each look in the list once and moves it to the
        // end: with A and B installed, installing A again leaves B, A. A second entry would
        // outlive the look, because releasing erases just one.
        looks.erase (std::remove (looks.begin(), looks.end(), this), looks.end());
        looks.push_back (this);
        juce::Desktop::getInstance().setDefaultLookAndFeel (this);
        // Fonts resolved under the previous default keep their typeface in JUCE's cache.
        juce::Typeface::clearTypefaceCache();
    }

    void LookAndFeel::releaseDesktopDefault()
    {
        auto& looks = installedLooks();
        const auto mine = std::find (looks.begin(), looks.end(), this);
        if (mine == looks.end())
            return;
        // Erased before back() is read below, so a look can never choose itself as its successor.
        looks.erase (mine);

        auto& desktop = juce::Desktop::getInstance();
        // Another look is the default now, so dropping the entry is enough. With A then B
        // installed, releasing A leaves B in force, while releasing B brings A back.
        if (&desktop.getDefaultLookAndFeel() != this)
            return;
        // With no look left, a null pointer returns the desktop to JUCE's own default.
        desktop.setDefaultLookAndFeel (looks.empty() ? nullptr : looks.back());
        juce::Typeface::clearTypefaceCache();
    }

    juce::Font LookAndFeel::font (float height)
    {
        // Heights under 14 are raised to 14, so the 12, 12.5 and 13.5 asked for by callers below
        // come out the same size. Lowering such a number changes nothing.
        return juce::Font (std::max (14.0f, height), juce::Font::plain).withExtraKerningFactor (0.06f);
    }

    juce::Font LookAndFeel::heading (float height)
    {
        // Small headings are enlarged before the floor of font() applies: 14 becomes 18.2, 10.5
        // becomes 13.65 and is then raised to 14. From 16 up the height is kept.
        return font (height < 16.0f ? 1.3f * height : height);
    }

    juce::Font LookAndFeel::data (float height)
    {
        // Names the system's monospaced face, so the embedded one is not used here. The floor is
        // 10, lower than in font().
        return juce::Font (juce::Font::getDefaultMonospacedFontName(), std::max (10.0f, height), juce::Font::plain)
            .withExtraKerningFactor (0.04f);
    }

    void LookAndFeel::drawField (juce::Graphics& g, Rectangle<float> r, bool hover)
    {
        const auto& p = palette();
        g.setColour (hover ? p.raised.brighter (0.06f) : p.well);
        g.fillRect (r);
        g.setColour (hover ? p.text.withAlpha ((juce::uint8) 0x73) : p.edge);
        g.drawRect (r, 1.0f);
    }

    // Splits off a leading number: "07 FILTER" gives "07" and "FILTER", and "12" alone gives a
    // number without words. "FILTER 2" stays whole as words, because its first part is not made of
    // digits.
    LookAndFeel::PanelTitle LookAndFeel::panelTitle (juce::String const& title)
    {
        const int blank = title.indexOfChar (' ');
        PanelTitle parts;
        parts.number = blank < 0 ? title : title.substring (0, blank);
        parts.words = blank < 0 ? juce::String() : title.substring (blank + 1).trim();
        // The test for emptiness is needed as well, since containsOnly is true for a string
        // without characters, which is what a title with a leading blank gives here.
        if (parts.number.isEmpty() || ! parts.number.containsOnly ("0123456789"))
        {
            parts.words = title;
            parts.number = {};
        }
        return parts;
    }

    void LookAndFeel::drawPanel (juce::Graphics& g, Rectangle<float> area, juce::String const& title)
    {
        const auto& p = palette();
        g.setColour (p.panel.withAlpha ((juce::uint8) 0xf5));
        g.fillRect (area);
        g.setColour (p.edge);
        g.drawRect (area, 1.0f);
        if (title.isEmpty())
            return;

        const auto parts = panelTitle (title);
        auto o = area.getTopLeft() + Point<float> (12.0f, 10.0f);
        if (parts.number.isNotEmpty())
        {
            const Rectangle<float> badge (o.x, o.y, 20.0f, 13.0f);
            g.setColour (p.text.withAlpha ((juce::uint8) 0xd1));
            g.fillRect (badge);
            g.setColour (p.well);
            g.setFont (data (10.0f));
            g.drawText (parts.number, badge, juce::Justification::centred, false);
            // The badge is 20 wide and a gap of 6 follows. Without a number the words start at the
            // badge's place.
            o.x += 26.0f;
        }
        g.setColour (p.text.withAlpha ((juce::uint8) 0xcc));
        g.setFont (heading (10.5f));
        // One unit higher and two taller than the badge, so both share the same centre line. Words
        // longer than 300 end in an ellipsis.
        g.drawText (parts.words, Rectangle<float> (o.x, o.y - 1.0f, 300.0f, 15.0f), juce::Justification::centredLeft, true);
    }

    // Used both to size the tip and to draw it, so the two agree on font and wrapping. A change
    // made in only one of those places would cut the text or leave blank space.
    juce::TextLayout LookAndFeel::tooltipLayout (juce::String const& text, float maxWidth)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::topLeft);
        s.setWordWrap (juce::AttributedString::byWord);
        s.append (text, font (13.5f), palette().text);
        juce::TextLayout layout;
        // Balancing evens out the line lengths, so the layout is often narrower than maxWidth;
        // callers have to ask it for its real width.
        layout.createLayoutWithBalancedLineLengths (s, maxWidth);
        return layout;
    }

    void LookAndFeel::drawCaption (juce::Graphics& g, juce::String const& text, Rectangle<int> area,
                                   juce::Justification justification, float minimumHorizontalScale)
    {
        if (! text.containsChar (kBlackCircle))
        {
            g.drawFittedText (text, area, justification, 1, minimumHorizontalScale);
            return;
        }

        // The line is laid out piece by piece: runs of text in the current font, and for each
        // black circle a filled dot nearly as big as a capital, centred at mid cap height.
        const auto f = g.getCurrentFont();
        juce::GlyphArrangement capital;
        capital.addLineOfText (f, "H", 0.0f, 0.0f);
        juce::Path capitalPath;
        capital.createPath (capitalPath);
        // The H stands on a baseline at y = 0 and y grows downwards, so its top is negative and
        // the sign is turned. A font that gives no outline falls back to 0.7 of the ascent.
        const float capHeight = capitalPath.isEmpty() ? 0.7f * f.getAscent() : -capitalPath.getBounds().getY();
        // With capitals 10 high, a dot takes 11 of the line and is 8.5 across, which leaves 1.25
        // free on either side.
        const float dotAdvance = 1.1f * capHeight;
        const float dotDiameter = 0.85f * capHeight;

        juce::GlyphArrangement glyphs;
        std::vector<float> dots;
        float x = 0.0f;
        juce::String run;
        // Sets the collected text at the pen position x and moves the pen past it. An empty run is
        // skipped, so dots that follow each other, or open the line, need no special case.
        const auto flushRun = [&]
        {
            if (run.isEmpty())
                return;
            glyphs.addLineOfText (f, run, x, 0.0f);
            x += f.getStringWidthFloat (run);
            run.clear();
        };
        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            const auto ch = t.getAndAdvance();
            if (ch == kBlackCircle)
            {
                flushRun();
                // Dot centres are kept in unscaled line units, like the glyphs, and get the same
                // scale and offset when drawn.
                dots.push_back (x + dotAdvance / 2.0f);
                x += dotAdvance;
            }
            else
                run += juce::String::charToString (ch);
        }
        // Text after the last dot is still waiting in run and would be lost without this call.
        flushRun();

        const float width = x;
        // A line that is too wide is squeezed, but not below the minimum. In an area 100 wide with
        // a minimum of 0.75, a width of 120 gives 0.83, while 200 gives 0.75 and is still 150
        // wide, so the clip below cuts it.
        const float scale = width > (float) area.getWidth() && width > 0.0f
                                ? std::max (minimumHorizontalScale, (float) area.getWidth() / width)
                                : 1.0f;
        const float drawn = width * scale;
        const float left = justification.testFlags (juce::Justification::left)    ? (float) area.getX()
                           : justification.testFlags (juce::Justification::right) ? (float) area.getRight() - drawn
                                                                                  : (float) area.getCentreX() - drawn / 2.0f;
        const float top = justification.testFlags (juce::Justification::top)      ? (float) area.getY()
                          : justification.testFlags (juce::Justification::bottom) ? (float) area.getBottom() - f.getHeight()
                                                                                  : (float) area.getCentreY() - f.getHeight() / 2.0f;
        const float baseline = top + f.getAscent();

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        // The glyphs were laid out from the origin, so they are scaled first and moved afterwards;
        // the other order would scale the offset too. Only the width shrinks, and a squeezed dot
        // becomes an ellipse to match the letters.
        glyphs.draw (g, juce::AffineTransform::scale (scale, 1.0f).translated (left, baseline));
        for (float centre : dots)
            g.fillEllipse (left + centre * scale - dotDiameter * scale / 2.0f, baseline - capHeight / 2.0f - dotDiameter / 2.0f,
                           dotDiameter * scale, dotDiameter);
    }

    // The button's own background colour is ignored; style and state decide. A tab gets just an
    // underline while lit, an icon key a faint plate under the pointer, and a preset key nothing.
    // Any other style ends in the field that combo boxes share, or in a solid plate while lit.
    void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, Colour const&,
                                            bool highlighted, bool down)
    {
        const auto& p = palette();
        // Inset by half a unit on each side, which is why the lamp's square adds 0.5 back to find
        // the middle. In a key 24 high it runs from 10 to 14.
        const auto r = button.getLocalBounds().toFloat().reduced (0.5f);
        const auto style = styleOf (button);
        const bool lit = button.getToggleState();

        if (style == "tab")
        {
            if (lit)
            {
                g.setColour (p.text);
                g.fillRect (r.getCentreX() - 10.0f, r.getBottom() - 2.0f, 20.0f, 2.0f);
            }
        }
        else if (style == "icon")
        {
            if (highlighted || down)
            {
                g.setColour (p.text.withAlpha ((juce::uint8) 0x14));
                g.fillRect (r);
            }
        }
        else if (style == "preset")
        {
        }
        else if (style == "lamp")
        {
            if (lit)
            {
                g.setColour (p.accent.withAlpha ((juce::uint8) 0xd9));
                g.fillRect (r);
            }
            else
                drawField (g, r, highlighted);
            g.setColour (lit ? p.well : p.accent.withAlpha ((juce::uint8) 0x73));
            g.fillRect (4.5f, 0.5f + r.getHeight() / 2.0f - 2.0f, 4.0f, 4.0f);
        }
        else if (lit)
        {
            g.setColour (p.text.withAlpha ((juce::uint8) 0xd9));
            g.fillRect (r);
        }
        else
            drawField (g, r, highlighted);
    }

    // Later steps override earlier ones: first the style's colour, then the owner's colour for a
    // lit key, last the disabled colour. Hence a disabled key looks disabled even while lit.
    juce::Colour LookAndFeel::captionColour (juce::TextButton const& button, bool highlighted)
    {
        const auto& p = palette();
        const auto style = styleOf (button);
        const bool lit = button.getToggleState();

        Colour colour;
        if (style == "tab")
            colour = lit ? p.text : highlighted ? p.text.withAlpha ((juce::uint8) 0xcc)
                                                : captionColourAtRest();
        else if (style == "icon")
            colour = highlighted ? p.text : captionColourAtRest();
        else if (style == "preset")
            colour = highlighted ? p.text : p.text.withAlpha ((juce::uint8) 0xe6);
        else
            colour = lit ? p.well : highlighted ? p.text
                                                : captionColourAtRest();

        // A lit key whose owner gave it a caption colour of its own shows that colour (RECORD
        // while it records).
        if (lit && button.isColourSpecified (juce::TextButton::textColourOnId))
            colour = button.findColour (juce::TextButton::textColourOnId);

        if (! button.isEnabled())
        {
            // Fades the dim colour 35 percent of the way to the panel, so a channel of 200 over 40
            // becomes 144. The check that follows pulls it back if the fading went too far to
            // read.
            colour = p.textDim.withAlpha (1.0f).interpolatedWith (p.panel, 0.35f);
            if (legible::contrastRatio (colour, p.panel) < kDisabledContrast)
                colour = legible::reach (colour, p.panel, kDisabledContrast);
        }
        return colour;
    }

    void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
    {
        const auto style = styleOf (button);
        const auto f = style == "tab"      ? heading (14.0f)
                       : style == "preset" ? font (15.5f)
                       : style == "icon"   ? font (16.0f)
                                           : font (12.0f);

        auto area = button.getLocalBounds();
        // Centring in what remains moves the caption 3 units to the right, away from the lamp's
        // square. The min keeps the cut within a very narrow key.
        if (style == "lamp")
            area.removeFromLeft (std::min (area.getWidth(), 6));

        g.setColour (captionColour (button, highlighted));
        g.setFont (f);
        drawCaption (g, button.getButtonText(), area, juce::Justification::centred, 0.75f);
    }

    void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
    {
        const auto& p = palette();
        g.fillAll (p.well);
        g.setColour (p.text.withAlpha ((juce::uint8) 0x4c));
        g.drawRect (0, 0, width, height, 1);
    }

    juce::Font LookAndFeel::getPopupMenuFont() { return font (15.0f); }

    int LookAndFeel::getPopupMenuBorderSize() { return 4; }

    void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                    juce::ComboBox& box)
    {
        const auto& p = palette();
        const Rectangle<float> r (0.5f, 0.5f, std::max (0.0f, (float) width - 1.0f), std::max (0.0f, (float) height - 1.0f));
        // The true argument counts the box's children as well. Its label covers much of it, and
        // the hover look would vanish over the text without this.
        drawField (g, r, box.isMouseOver (true));

        const float ax = r.getRight() - 9.0f;
        const float cy = r.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (ax - 3.0f, cy - 1.5f, ax + 3.0f, cy - 1.5f, ax, cy + 2.0f);
        g.setColour (box.isEnabled() ? p.text.withAlpha ((juce::uint8) 0x99) : p.textDim.withAlpha ((juce::uint8) 0x66));
        g.fillPath (arrow);
    }

    juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return font (12.5f); }

    void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
    {
        // The 16 is 4 on the left and 12 on the right, where the arrow is drawn. The max stops a
        // narrow box from giving a negative width.
        label.setBounds (4, 0, std::max (0, box.getWidth() - 16), box.getHeight());
        label.setFont (getComboBoxFont (box));
        // The label keeps this copy of the colour until the method runs again.
        label.setColour (juce::Label::textColourId, palette().text);
        label.setJustificationType (juce::Justification::centredLeft);
    }

    // sliderPos is a coordinate here, not a proportion as in drawRotarySlider. The two further
    // positions are ignored, so sliders with two or three values show a single thumb.
    void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
    {
        const auto& p = palette();
        const bool vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
                              || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;
        if (vertical)
        {
            const float cx = (float) x + (float) width / 2.0f;
            const float bottom = (float) (y + height);
            g.setColour (p.well);
            g.fillRoundedRectangle (cx - 2.0f, (float) y, 4.0f, (float) height, 2.0f);

            const auto& tint = slider.getProperties()["tint"];
            g.setColour (tint.isVoid() ? Colour (kFaderFill) : Colour ((juce::uint32) (juce::int64) tint).withAlpha ((juce::uint8) 0xbf));
            // Filled from the thumb down to the bottom, as the coordinate falls while the value
            // rises.
            g.fillRoundedRectangle (cx - 2.0f, sliderPos, 4.0f, std::max (0.0f, bottom - sliderPos), 2.0f);

            g.setColour (p.text);
            g.fillRoundedRectangle (cx - 7.0f, sliderPos - 5.0f, 14.0f, 10.0f, 2.0f);
            g.setColour (p.well);
            g.drawLine (cx - 5.0f, sliderPos, cx + 5.0f, sliderPos, 1.0f);
            return;
        }

        const float cy = (float) y + (float) height / 2.0f;
        g.setColour (p.groove);
        g.fillRect ((float) x, cy - 0.5f, (float) width, 1.0f);

        // A slider whose minimum is negative fills from the middle, where zero lies on an even
        // range such as -50 to 50.
        const float start = slider.getMinimum() < 0.0 ? (float) x + (float) width / 2.0f : (float) x;
        g.setColour (p.text.withAlpha ((juce::uint8) 0xcc));
        // Works on both sides of the start: with a start of 100 and the thumb at 60, the bar
        // begins at 60 and is 40 wide.
        g.fillRect (std::min (sliderPos, start), cy - 1.5f, std::abs (sliderPos - start), 3.0f);
        g.fillRect (sliderPos - 1.0f, cy - 5.5f, 2.0f, 11.0f);
    }

    void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
    {
        // sliderPos runs from 0 to 1 over the sweep: between angles 1 and 5, a position of 0.25
        // gives 2.
        const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
        if (styleOf (slider) == "encoder")
            drawEncoder (g, x, y, width, height, angle, rotaryStartAngle, rotaryEndAngle, slider);
        else
            drawPlainKnob (g, x, y, width, height, angle, rotaryStartAngle, rotaryEndAngle, slider);
    }

    Rectangle<int> LookAndFeel::getTooltipBounds (juce::String const& tipText, Point<int> screenPos,
                                                  Rectangle<int> parentArea)
    {
        const auto layout = tooltipLayout (tipText, 300.0f);
        // The 22 and 16 are margins of 11 at each side and 8 above and below. drawTooltip takes
        // the same amounts off again, so they must change together.
        const int w = (int) std::ceil (layout.getWidth()) + 22;
        const int h = (int) std::ceil (layout.getHeight()) + 16;
        // The tip opens towards the larger half. In an area from 0 to 800, a tip 200 wide at x =
        // 700 starts at 488 and ends 12 before the pointer; at x = 100 it starts at 116.
        const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 16;
        const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 8) : screenPos.y + 20;

        // Cut to the area, then moved inside it (JUCE's constrainedWithin would place a tip wider
        // than the area outside it).
        const int fittedW = std::min (w, parentArea.getWidth());
        const int fittedH = std::min (h, parentArea.getHeight());
        // Thanks to the cut, the upper limit is never below the lower one, which jlimit requires.
        // A tip 322 wide in an area of 200 is cut to 200 and starts at the area's left edge.
        return { juce::jlimit (parentArea.getX(), parentArea.getRight() - fittedW, x),
                 juce::jlimit (parentArea.getY(), parentArea.getBottom() - fittedH, y), fittedW, fittedH };
    }

    void LookAndFeel::drawTooltip (juce::Graphics& g, juce::String const& text, int width, int height)
    {
        const auto& p = palette();
        g.fillAll (p.well);
        g.setColour (p.text.withAlpha ((juce::uint8) 0x66));
        g.drawRect (0, 0, width, height, 1);
        g.fillRect (0, 0, 3, height);

        const float w = std::max (0.0f, (float) width - 22.0f);
        const float h = std::max (0.0f, (float) height - 16.0f);
        // Laid out again for the width the window really got, so a tip that was cut wraps into
        // narrower lines.
        tooltipLayout (text, w).draw (g, Rectangle<float> (11.0f, 8.0f, w, h));
    }
}
