/*
 * Shows a page of thanks that covers its parent, with names in centred rows, a drawn wordmark and
 * a slow moving glow. Showing the page starts a timer whose clock drives both the glow and the
 * fade-in of the items. Each resize lays the items out again, shrinking the names until all fits
 * or the smallest size is reached, after which the page scrolls. Painting and hover tests both
 * read that item list, less the scroll offset. A click or a plain Escape, Return or Space closes
 * it.
 */
#include "editor/Thanks.h"

#include "editor/style/Mark.h"

#include <cmath>

namespace vorn::thanks
{
    namespace
    {
        constexpr float footerStrip = 30.0f; // what the page keeps below the content's view
        constexpr float maxColumn = 1100.0f;
        // The wheel step is multiplied by the wheel's delta; the two others are whole moves in
        // pixels per key press.
        constexpr float wheelStep = 160.0f, arrowStep = 120.0f, pageStep = 500.0f;
        constexpr float featuredTwoLines = 91; // a featured note this long takes two lines

        juce::Colour baseColour (Page::Style style)
        {
            switch (style)
            {
                case Page::Style::line: return juce::Colour (0xff8a877e);
                case Page::Style::label: return juce::Colour (0xff56544e);
                // Title, name and wordmark share the light colour after the switch. Listing them
                // instead of using a default lets the compiler warn about a new style.
                case Page::Style::title:
                case Page::Style::name:
                case Page::Style::wordmark: break;
            }
            return juce::Colour (0xffdcd8cc);
        }

        // The glow swings around the middle between 8 and 92 percent of the width: 80 to 920 on a
        // page 1000 wide. At 0.07 radians a second one full swing takes about 90 seconds, starting
        // from the centre.
        float glowX (float width, float clock) { return width * (0.5f + 0.42f * std::sin (0.07f * clock)); }

        bool plainKey (juce::KeyPress const& key)
        {
            const auto m = key.getModifiers();
            // Any modifier disqualifies the key, so shortcuts pass on to other handlers.
            return ! (m.isShiftDown() || m.isCtrlDown() || m.isAltDown() || m.isCommandDown());
        }
    }

    NameSpot::NameSpot()
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setTooltip ("THANK YOU: the people behind this");
    }

    void NameSpot::mouseUp (juce::MouseEvent const& e)
    {
        // Only a plain primary click counts; popup and ctrl clicks are dropped.
        if (e.mods.isPopupMenu() || e.mods.isCtrlDown())
            return;
        // A release outside the bounds cancels the click, as users expect from a button.
        if (getLocalBounds().contains (e.getPosition()) && onClick)
            onClick();
    }

    Page::Page (juce::String const& product) : productName (product)
    {
        // Without this the page could not take the focus that showOver asks for, and its keys
        // would do nothing.
        setWantsKeyboardFocus (true);
    }

    juce::Font Page::engraved (float size, float kerning)
    {
        return juce::Font (size, juce::Font::plain).withExtraKerningFactor (kerning);
    }

    // Can be called again for a page already shown: it is added to the parent only once, and
    // scroll and clock restart so the fade-in plays anew. The parent does not take ownership.
    void Page::showOver (juce::Component& parent)
    {
        if (getParentComponent() != &parent)
            parent.addChildComponent (this);
        // A handler set by the owner is kept; the default merely stops the timer and hides the
        // page.
        if (! onClose)
            onClose = [this]
            {
                stopTimer();
                setVisible (false);
            };

        // A change of size leads to resized and so to the layout, which means the items exist
        // before the page becomes visible.
        setBounds (parent.getLocalBounds());
        setVisible (true);
        scroll = 0;
        clock = 0;
        startTimer (firstPeriodMs);
        toFront (true);
        // Focus is asked for last, since JUCE gives it only to a component that is showing.
        grabKeyboardFocus();
    }

    void Page::close()
    {
        // The timer stops before the handler runs, so an owner's own onClose need not think of it.
        stopTimer();
        if (onClose)
            onClose();
    }

    // Hidden from outside (the editor's Escape chain), the page stops ticking as well.
    void Page::visibilityChanged()
    {
        if (! isVisible())
            stopTimer();
    }

    void Page::timerCallback()
    {
        const int period = getTimerInterval();
        // The clock adds the timer's nominal interval, not measured time, so late ticks slow the
        // animation instead of making it jump.
        clock += (float) period / 1000.0f;
        // After three seconds the early pace is dropped. An item of order 20 has finished fading
        // by 1.21 s, so mostly the slow glow is left to move. A timer already slower than 59 ms is
        // not restarted.
        if (clock > 3.0f && period <= 59)
            startTimer (laterPeriodMs);
        repaint();
    }

    void Page::resized() { build ((float) getWidth(), (float) getHeight()); }

    // Measured against the view without the footer strip: content of 900 on a page 700 high
    // scrolls by 900 - 670 = 230. Content that fits gives 0.
    float Page::maxScroll() const noexcept { return std::max (0.0f, contentHeight - ((float) getHeight() - footerStrip)); }

    bool Page::scrolls() const noexcept { return contentHeight > (float) getHeight() - footerStrip; }

    juce::String Page::footerText() const
    {
        return scrolls() ? "SCROLL = MOVE   CLICK OR ESC = CLOSE" : "CLICK OR ESC = CLOSE";
    }

    // Tries name sizes from the largest down and keeps the first whose content fits. If none does,
    // the smallest stays and the page scrolls. Each try lays out everything afresh, because the
    // size also changes how names break into rows.
    void Page::build (float width, float height)
    {
        // Before the page has a size there is nothing to lay out, and the items stay as they were.
        if (width <= 0 || height <= 0)
            return;

        const float viewport = height - footerStrip;
        for (float size = largestNamesFont;; size -= namesFontStep)
        {
            layoutOnce (width, height, size);
            namesFontSize = size;
            if (contentHeight <= viewport || size <= smallestNamesFont)
                break;
        }

        // Short content moves to the middle: 500 in a view of 700 shifts down by 100.
        // contentHeight keeps its value, so the page still counts as not scrolling.
        if (contentHeight < viewport)
        {
            const float down = (viewport - contentHeight) / 2;
            for (auto& item : items)
                item.y += down;
        }
        // A resize can shorten the scroll range, so the old position is brought back inside it.
        scroll = juce::jlimit (0.0f, std::max (0.0f, contentHeight - viewport), scroll);
    }

    void Page::layoutOnce (float width, float, float f)
    {
        items.clear();
        // Leaves at least 40 pixels on each side and stops growing at 1100: a width of 1000 gives
        // a column of 920, a width of 1400 gives 1100 with 150 on the left.
        const float column = std::min (maxColumn, width - 80);
        const float left = (width - column) / 2;
        // Most gaps shrink with the names through this factor, which is 1 at the largest size. The
        // label and note heights stay fixed.
        const float k = f / largestNamesFont;
        float y = 34 * k;
        float order = 0;

        // Places one centred item at y and moves y below it. A width of 0, or one wider than the
        // column, means the full column. The running order later decides when the item fades in.
        const auto add = [&] (juce::String const& text, juce::Font const& font, float w, float h, Style style, juce::String const& note = {})
        {
            const float itemWidth = w > 0 && w <= column ? w : column;
            items.push_back ({ text, font, (width - itemWidth) / 2, y, itemWidth, h, style, order++, note });
            y += h;
        };

        add ({}, engraved (12, 0), std::min (620 * k, column), 76 * k, Style::wordmark);
        y += 18 * k;
        add ("THANK YOU", engraved (12, 0.5f), 0, 18, Style::label);
        add (productName + " exists because of these people.", engraved (11.5f, 0.05f), 0, 18, Style::line);
        y += 22 * k;

        const auto namesFont = engraved (f, 0.1f);
        // Rows are 1.75 times the font size high, and 30 scaled pixels separate neighbouring
        // names.
        const float gap = 30 * k, rowHeight = 1.75f * f;
        struct Pending
        {
            juce::String text, note;
            float width;
        };
        std::vector<Pending> row;
        float rowWidth = 0;

        // Turns the collected names into one centred row. It must run before anything else is
        // added, or waiting names would land below the heading that follows them.
        const auto flush = [&]
        {
            // Makes extra calls harmless and protects the size minus one below from wrapping
            // around on an empty row.
            if (row.empty())
                return;
            float total = 0;
            for (const auto& name : row)
                total += name.width;
            total += gap * (float) (row.size() - 1);

            // Names 100 and 200 wide with a gap of 30 total 330, so in a column of 920 they start
            // 295 in from its left edge.
            float x = left + (column - total) / 2;
            for (const auto& name : row)
            {
                // Each box is 2 pixels wider on both sides than the measured text, which keeps
                // rounding from squeezing the name. The x step still uses the bare width.
                items.push_back ({ name.text, namesFont, x - 2, y, name.width + 4, rowHeight, Style::name, order++, name.note });
                x += name.width + gap;
            }
            y += rowHeight;
            row.clear();
            rowWidth = 0;
        };

        for (const auto& entry : entries())
        {
            // The texts are decoded as UTF-8 so that accented names survive; a plain conversion
            // from char pointers expects ASCII.
            const auto text = juce::String::fromUTF8 (entry.text);
            const auto note = juce::String::fromUTF8 (entry.note);
            switch (entry.kind)
            {
                // Kind 1 is a name: it waits in the row, and its note is shown only on hover.
                case 1:
                {
                    const auto name = text.toUpperCase();
                    const float w = namesFont.getStringWidthFloat (name);
                    // Breaks the row when the next name and its gap would pass the column. A name
                    // wider than the whole column still gets a row, as an empty row is never
                    // flushed for it.
                    if (! row.empty() && rowWidth + gap + w > column)
                        flush();
                    rowWidth += w + (row.empty() ? 0 : gap);
                    row.push_back ({ name, note, w });
                    break;
                }
                // Kind 0 is a small section label with space above and below.
                case 0:
                    flush();
                    y += 18 * k;
                    add (text, engraved (10.5f, 0.6f), 0, 20, Style::label);
                    y += 8 * k;
                    break;
                // Kind 4 is a title at about twice the name size, with its note always visible
                // beneath and given a second line's height from 91 characters on.
                case 4:
                    flush();
                    add (text.toUpperCase(), engraved (2.1f * f, 0.22f), 0, 2.6f * f, Style::title);
                    add (note, engraved (13, 0), 600, note.length() < featuredTwoLines ? 20.0f : 38.0f, Style::line);
                    break;
                // All other kinds become a smaller title with a one-line note, set off by a wider
                // gap above.
                default:
                    flush();
                    y += 34 * k;
                    add (text.toUpperCase(), engraved (1.15f * f, 0.16f), 0, 1.9f * f, Style::title);
                    add (note, engraved (13, 0), 600, 20, Style::line);
                    break;
            }
        }
        // The last row has no following entry to push it out.
        flush();
        contentHeight = y + 24 * k;
    }

    void Page::paint (juce::Graphics& g)
    {
        const float width = (float) getWidth(), height = (float) getHeight();

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161615), 0, 0, juce::Colour (0xff0c0c0b), 0, height, false));
        g.fillAll();
        // The glow's centre is also used below to brighten the text near it, so light and
        // lettering move together.
        const float gx = glowX (width, clock);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x12fff4dc), gx, 0.35f * height, juce::Colour (0x00fff4dc),
                                                 gx + 0.55f * width, 0.35f * height, true));
        g.fillAll();
        // Draws a dark hairline with a faint light one beside it at each quarter of the width,
        // which reads as a groove.
        for (const float at : { width / 4, width / 2, 3 * width / 4 })
        {
            const int x = juce::roundToInt (at);
            g.setColour (juce::Colour (0x59000000));
            g.fillRect (x, 0, 1, getHeight());
            g.setColour (juce::Colour (0x06ffffff));
            g.fillRect (x + 1, 0, 1, getHeight());
        }

        for (int i = 0; i < (int) items.size(); ++i)
        {
            const auto& item = items[(size_t) i];
            const float top = item.y - scroll;
            // Items appear one after another, 0.018 s apart, each over 0.6 s. Order 20 starts at
            // 0.25 + 0.36 = 0.61 s and is full at 1.21 s.
            const float fade = juce::jlimit (0.0f, 1.0f, (clock - 0.25f - 0.018f * item.order) / 0.6f);
            // Skips items wholly above or below the page and those whose fade has not begun.
            if (top < -item.h || top > height || fade <= 0)
                continue;

            if (item.style == Style::wordmark)
            {
                paintWordmark (g, item, top, fade);
                continue;
            }

            const float d = juce::jlimit (0.0f, 1.0f, std::abs (item.x + item.w / 2 - gx) / (0.5f * width));
            // Brightness runs from 1.06 right at the glow to 0.86 at half a page width or more
            // away. The hovered name takes 1.25 wherever it is.
            const float lift = i == hovered ? 1.25f : 0.86f + 0.2f * (1 - d);
            const auto base = baseColour (item.style);
            const auto colour = base.withBrightness (juce::jlimit (0.0f, 1.0f, base.getBrightness() * lift));
            const auto area = juce::Rectangle<float> (item.x, top, item.w, item.h).toNearestInt();

            g.setFont (item.font);
            // Dark text one pixel up and faint light text one pixel down give the engraved look.
            // The coloured text has to come last to cover both.
            g.setColour (juce::Colours::black.withAlpha (0.75f * fade));
            g.drawFittedText (item.text, area.translated (0, -1), juce::Justification::centred, 3, 0.9f);
            g.setColour (juce::Colours::white.withAlpha (0.05f * fade));
            g.drawFittedText (item.text, area.translated (0, 1), juce::Justification::centred, 3, 0.9f);
            g.setColour (colour.withAlpha (fade));
            g.drawFittedText (item.text, area, juce::Justification::centred, 3, 0.9f);

            if (item.style == Style::label)
            {
                // The text width is capped at the item's, so the two side rules keep 18 pixels
                // from the text as it is fitted.
                const float textWidth = std::min (item.w, item.font.getStringWidthFloat (item.text));
                const float textLeft = item.x + (item.w - textWidth) / 2;
                const float middle = top + item.h / 2;
                g.setColour (juce::Colour (0xff56544e).withAlpha (0.6f * fade));
                g.fillRect (textLeft - 18 - 56, middle, 56.0f, 1.0f);
                g.fillRect (textLeft + textWidth + 18, middle, 56.0f, 1.0f);
            }
        }

        g.setFont (juce::Font (10.0f));
        // The footer stays hidden for 1.5 s and then reaches its full 0.8 at 2.3 s.
        g.setColour (juce::Colour (0xff56544e).withAlpha (juce::jlimit (0.0f, 0.8f, clock - 1.5f)));
        g.drawText (footerText(), juce::Rectangle<float> (0, height - 24, width, 16), juce::Justification::centred, true);

        // The index is checked again here because a new layout may have replaced the items since
        // the mouse last moved. The bar ends 28 pixels above the bottom, clear of the footer text.
        if (hovered >= 0 && hovered < (int) items.size() && items[(size_t) hovered].note.isNotEmpty())
        {
            g.setColour (juce::Colour (0xe0121110));
            g.fillRect (0.0f, height - 62, width, 34.0f);
            g.setFont (engraved (13, 0));
            g.setColour (juce::Colour (0xff8a877e));
            g.drawFittedText (items[(size_t) hovered].note, juce::Rectangle<int> (24, (int) height - 60, std::max (0, (int) width - 48), 30),
                              juce::Justification::centred, 2, 0.9f);
        }
    }

    // Draws symbol, word and line in one unit scale s, so the whole mark grows and shrinks as one.
    void Page::paintWordmark (juce::Graphics& g, Item const& item, float top, float fade) const
    {
        const auto ink = juce::Colour (0xffdcd8cc).withAlpha (fade);
        const auto accent = juce::Colour (0xff3fd8f0).withAlpha (fade);
        const vorn::mark::Colours colours { ink, accent };
        const vorn::mark::Hand hand { juce::Colour (0xff8a877e).withAlpha (fade) };

        const float u = vorn::mark::wordUnits (productName);
        // The mark is u + 144 units wide and 110 high, and the tighter side decides. For u = 429
        // in an item of 620 by 76, the width allows 1.08 but the height only 0.69, so s is 0.69.
        const float s = std::min (item.w / (u + 144), item.h / 110);
        const float x0 = item.x + (item.w - (u + 144) * s) / 2;
        const float line = top + item.h / 2 + 9 * s;
        const float wordLeft = x0 + 134 * s;

        vorn::mark::symbol (g, { x0, line - 61.488f * s, 112 * s, 112 * s }, colours, hand, false);
        vorn::mark::word (g, productName, wordLeft, line - 5 * s, 48 * s, colours, hand);

        // One q is a hundredth of the symbol's width of 112 units. Line widths never drop below
        // one pixel, so they stay visible in a small mark.
        const float q = 1.12f * s, thick = std::max (1.0f, 1.792f * s);
        // Each row holds start, end and opacity. The dashes lengthen and strengthen from 0.3 to 1
        // before the solid line that runs on from 15 to just short of the word.
        const float dashes[4][3] = { { 0, 1, 0.3f }, { 3, 4.5f, 0.5f }, { 6.5f, 9, 0.75f }, { 11, 15, 1 } };
        for (const auto& dash : dashes)
        {
            g.setColour (ink.withMultipliedAlpha (dash[2]));
            g.drawLine (x0 + dash[0] * q, line, x0 + dash[1] * q, line, thick);
        }
        g.setColour (ink);
        g.drawLine (x0 + 15 * q, line, wordLeft - 4 * s, line, thick);

        const float under = std::max (1.0f, 2.2f * s);
        g.drawLine (wordLeft, line, x0 + (u + 141) * s, line, under);
        // An empty name has no last letter to look up. The accent goes over the underline already
        // drawn, and only beneath the last letter.
        if (productName.isNotEmpty())
        {
            const float lastWidth = vorn::mark::glyph (vorn::mark::letterOf (productName.getLastCharacter())).width;
            g.setColour (accent);
            g.drawLine (wordLeft + (u - lastWidth) * s, line, wordLeft + u * s, line, under);
        }

        const float handSize = 80 * s / 11;
        const float handWidth = vorn::mark::wordUnits ("KARVOLAB") * handSize / 48;
        // Subtracting the measured width aligns the small word's right end with that of the
        // product name.
        vorn::mark::word (g, "KARVOLAB", wordLeft + u * s - handWidth, line + 16 * s + 13.0f / 12.0f * handSize, handSize,
                          { hand.colour, hand.colour }, hand);
    }

    void Page::mouseMove (juce::MouseEvent const& e)
    {
        int found = -1;
        for (int i = 0; i < (int) items.size(); ++i)
        {
            const auto& item = items[(size_t) i];
            // Uses the same scrolled position as painting, so the hit area follows the visible
            // name. Only names react, not titles or labels.
            if (item.style == Style::name && juce::Rectangle<float> (item.x, item.y - scroll, item.w, item.h).contains (e.position))
                found = i;
        }
        // Repaints just when another name, or none, comes under the mouse, not on each movement.
        if (found != hovered)
        {
            hovered = found;
            repaint();
        }
    }

    void Page::mouseExit (juce::MouseEvent const&)
    {
        hovered = -1;
        repaint();
    }

    // A release of any mouse button anywhere on the page closes it, names included.
    void Page::mouseUp (juce::MouseEvent const&) { close(); }

    void Page::scrollBy (float delta)
    {
        // Clamped at both ends, so a move past the edge stops there; on a page that fits, the
        // scroll stays 0.
        scroll = juce::jlimit (0.0f, maxScroll(), scroll + delta);
        repaint();
    }

    // Turning the wheel up gives a positive delta and lowers the scroll: 0.5 moves the content
    // down by 80 pixels.
    void Page::mouseWheelMove (juce::MouseEvent const&, juce::MouseWheelDetails const& wheel) { scrollBy (-wheelStep * wheel.deltaY); }

    bool Page::keyPressed (juce::KeyPress const& key)
    {
        // Returning false lets JUCE offer the key to the parent components.
        if (! plainKey (key))
            return false;

        const int code = key.getKeyCode();
        if (code == juce::KeyPress::escapeKey || code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
        {
            close();
            return true;
        }

        const std::pair<int, float> moves[] = { { juce::KeyPress::upKey, -arrowStep },
                                                { juce::KeyPress::downKey, arrowStep },
                                                { juce::KeyPress::pageUpKey, -pageStep },
                                                { juce::KeyPress::pageDownKey, pageStep } };
        for (const auto& [keyCode, delta] : moves)
            if (code == keyCode)
            {
                scrollBy (delta);
                // A movement key is used up even when the page is at its end or does not scroll,
                // so it does not reach the editor behind.
                return true;
            }
        return false;
    }
}
