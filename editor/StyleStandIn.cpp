/*
 * Supplies the colours, fonts and lettering that the editor draws with. One process-wide skin
 * value selects a palette, and the look and feel copies that palette into JUCE's colour ids, while
 * panels read it afresh on each draw. After a skin change applyColours therefore has to run again,
 * or standard menus, tooltips and buttons keep the old colours. Word widths come from a small
 * table of glyph units, separate from the font that draws the letters.
 */
#include "editor/StyleStandIn.h"

#include <cmath>

namespace vorn::tembra
{
    // Returns a writable reference, so assigning to the result changes the skin for all callers in
    // the process. It does no locking and sends no notice.
    Skin& currentSkin() noexcept
    {
        static Skin skin = Skin::noche;
        return skin;
    }

    Palette const& getPalette (Skin skin) noexcept
    {
        // The colours are positional and follow the field order of Palette: background first,
        // accent3 last. Moving a field there means moving it in both tables. Each table is built
        // once, so the returned reference stays valid.
        static const Palette vornPalette {
            juce::Colour (0xff1a1917), juce::Colour (0xff1f1e1b), juce::Colour (0xff35342f), juce::Colour (0xff131211),
            juce::Colour (0xff242320), juce::Colour (0xff504f49), juce::Colour (0xff2e2d29), juce::Colour (0xff77756b),
            juce::Colour (0xffe4e2da), juce::Colour (0xff9aa88c), juce::Colour (0xffc46a45), juce::Colour (0xffc9a35a)
        };
        static const Palette nochePalette {
            juce::Colour (0xff151a21), juce::Colour (0xff1b2129), juce::Colour (0xff2f3946), juce::Colour (0xff10141a),
            juce::Colour (0xff222a34), juce::Colour (0xff4b5868), juce::Colour (0xff2a3340), juce::Colour (0xff8794a2),
            juce::Colour (0xffdfe4e8), juce::Colour (0xffdcc58e), juce::Colour (0xff3f9c86), juce::Colour (0xffc46a45)
        };
        return skin == Skin::noche ? nochePalette : vornPalette;
    }

    juce::Colour lineColour (int line) noexcept
    {
        static const juce::uint32 colours[] = { 0xffe9b45c, 0xffea8a5e, 0xffe2758f, 0xffb58ce6,
                                                0xff7aa6ec, 0xff58bfd1, 0xff5fcb93, 0xffb9d36a };
        return juce::Colour (colours[juce::jlimit (0, 7, line)]);
    }

    LookAndFeel::LookAndFeel() { applyColours(); }
    LookAndFeel::~LookAndFeel() { releaseDesktopDefault(); }

    void LookAndFeel::applyColours()
    {
        const auto& p = getPalette (currentSkin());
        setColour (juce::ResizableWindow::backgroundColourId, p.background);
        setColour (juce::PopupMenu::backgroundColourId, p.well);
        setColour (juce::PopupMenu::textColourId, p.text);
        setColour (juce::TooltipWindow::backgroundColourId, p.well);
        setColour (juce::TooltipWindow::textColourId, p.text);
        setColour (juce::TextButton::buttonColourId, p.raised);
        setColour (juce::TextButton::textColourOffId, p.text);
    }

    void LookAndFeel::installAsDesktopDefault() { juce::LookAndFeel::setDefaultLookAndFeel (this); }

    void LookAndFeel::releaseDesktopDefault()
    {
        // Only this object's own installation is undone; a default set by someone else stays.
        // Passing null returns JUCE to its built-in look.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // Sizes below 14 are raised to 14, so layouts that ask for 10 must leave room for the larger
    // text.
    juce::Font LookAndFeel::font (float height) { return juce::Font (juce::jmax (14.0f, height)).withExtraKerningFactor (0.06f); }
    // Small headings grow by 1.3 before the minimum applies: 12 gives 15.6, while 10 gives 13 and
    // ends at 14. From 16 up the height is used as it is.
    juce::Font LookAndFeel::heading (float height) { return font (height < 16.0f ? 1.3f * height : height); }

    juce::Font LookAndFeel::data (float height)
    {
        return juce::Font (juce::Font::getDefaultMonospacedFontName(), juce::jmax (10.0f, height), juce::Font::plain)
            .withExtraKerningFactor (0.04f);
    }

    void LookAndFeel::drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::String const&)
    {
        const auto& p = getPalette (currentSkin());
        // The panel is slightly see-through, with alpha 245 of 255, so what lies beneath shows
        // faintly. The edge is drawn afterwards to stay on top of the fill.
        g.setColour (p.panel.withAlpha ((juce::uint8) 0xf5));
        g.fillRect (area);
        g.setColour (p.edge);
        g.drawRect (area, 1.0f);
    }
}

namespace vorn::legible
{
    // Only the foreground counts here: it comes back fully opaque, and the background and target
    // have no effect.
    juce::Colour reach (juce::Colour foreground, juce::Colour, float) noexcept { return foreground.withAlpha ((juce::uint8) 0xff); }
}

namespace vorn::mark
{
    namespace
    {
        // Advance and last-letter width of a capital in glyph units (48 units of cap height).
        std::pair<int, int> metrics (juce::juce_wchar c)
        {
            switch (c)
            {
                case 'F':
                case 'K': return { 72, 61 };
                case 'I': return { 24, 11 };
                case 'Q': return { 74, 63 };
                case 'T': return { 72, 63 };
                case 'W': return { 76, 65 };
                default: break;
            }
            // Capitals without an entry of their own share one size. Everything else, such as
            // spaces and digits, advances by 34.
            if (c >= 'A' && c <= 'Z')
                return { 74, 61 };
            return { 34, 61 };
        }
    }

    // Adds the advance of each letter but the last, which counts with its own width so no trailing
    // gap is included. "TEMBRA" is 72 + 4 x 74 + 61 = 429 units. Case does not matter and an empty
    // text gives 0.
    float wordUnits (juce::String const& text)
    {
        const auto upper = text.toUpperCase();
        float units = 0.0f;
        for (int i = 0; i < upper.length(); ++i)
        {
            const auto m = metrics (upper[i]);
            units += (float) (i + 1 < upper.length() ? m.first : m.second);
        }
        return units;
    }

    float word (juce::Graphics& g, juce::String const& text, float x, float y, float capHeight, Colours colours, Hand,
                bool, std::set<int>, bool)
    {
        // Units become pixels at 48 units per cap height, so 429 units at a cap height of 24 are
        // 214.5 wide.
        const float width = wordUnits (text) * capHeight / 48.0f;
        g.setColour (colours.ink);
        g.setFont (juce::Font (capHeight * 1.4f));
        // The box reaches 0.2 of the cap height below y and is one cap height wider than the
        // measured word, so a font that runs wider than the table is less likely to be cut.
        g.drawText (text, juce::Rectangle<float> (x, y - capHeight * 1.2f, width + capHeight, capHeight * 1.4f),
                    juce::Justification::bottomLeft, false);
        // This is the table's width, not the drawn font's, and so agrees with wordUnits.
        return width;
    }
}
