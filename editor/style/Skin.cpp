/*
 * Holds the process-wide skin choice and the fixed colour tables that painters read. paletteColour
 * goes through currentSkin and getPalette on each call, so a new skin shows at the next paint;
 * line and desk colours ignore the skin. The tables are built on first use and live until the
 * program ends, so references to them stay valid.
 */
#include "editor/style/Skin.h"

#include <array>

namespace vorn::tembra
{
    namespace
    {
        using juce::Colour;

        Palette const& vornPalette()
        {
            // Values fill the Palette members in declaration order; reordering the struct would
            // silently reassign colours in both palettes.
            static const Palette palette {
                Colour (0xff1a1917), Colour (0xff1f1e1b), Colour (0xff35342f), Colour (0xff131211),
                Colour (0xff242320), Colour (0xff504f49), Colour (0xff2e2d29), Colour (0xff77756b),
                Colour (0xffe4e2da), Colour (0xff9aa88c), Colour (0xffc46a45), Colour (0xffc9a35a)
            };
            return palette;
        }

        Palette const& nochePalette()
        {
            static const Palette palette {
                Colour (0xff151a21), Colour (0xff1b2129), Colour (0xff2f3946), Colour (0xff10141a),
                Colour (0xff222a34), Colour (0xff4b5868), Colour (0xff2a3340), Colour (0xff8794a2),
                Colour (0xffdfe4e8), Colour (0xffdcc58e), Colour (0xff3f9c86), Colour (0xffc46a45)
            };
            return palette;
        }
    }

    // Returns a writable reference: assigning through it switches the skin but repaints nothing by
    // itself.
    Skin& currentSkin() noexcept
    {
        static Skin skin = Skin::noche;
        return skin;
    }

    Palette const& getPalette (Skin skin) noexcept
    {
        return skin == Skin::noche ? nochePalette() : vornPalette();
    }

    juce::Colour paletteColour (int n) noexcept
    {
        const auto& p = getPalette (currentSkin());
        // This order defines the public numbering and must follow the struct: 0 is the background,
        // 11 is accent3.
        const Colour colours[12] { p.background, p.panel, p.edge, p.well, p.raised, p.muted, p.groove, p.textDim, p.text, p.accent, p.accent2, p.accent3 };
        return colours[juce::jlimit (0, 11, n)];
    }

    juce::Colour lineColour (int line) noexcept
    {
        static const std::array<Colour, 8> kLineColours {
            Colour (0xffe9b45c), Colour (0xffea8a5e), Colour (0xffe2758f), Colour (0xffb58ce6),
            Colour (0xff7aa6ec), Colour (0xff58bfd1), Colour (0xff5fcb93), Colour (0xffb9d36a)
        };
        // An index of 9 gives the last colour, -1 the first.
        return kLineColours[(size_t) juce::jlimit (0, 7, line)];
    }

    DeskColours const& desk() noexcept
    {
        // Filled by position, so the order must match DeskColours.
        static const DeskColours colours {
            Colour (0xff181818), Colour (0xff2c2c2c), Colour (0xffdadada), Colour (0xff9a9a9a),
            Colour (0xff313131), Colour (0xff0c0c0c), Colour (0xffff4d2e), Colour (0xff3a1a16),
            Colour (0xff030405), Colour (0xffeef3f5), Colour (0xff8e9ba6)
        };
        return colours;
    }
}
