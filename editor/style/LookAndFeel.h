#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::tembra
{
    // The window's look: flat and dark, condensed lettering, the current skin's colours. The
    // embedded face is this look and feel's default sans-serif typeface, so every juce::Font made
    // without a typeface name draws in it wherever this look and feel is the desktop's default.
    //
    // Looks are chosen by component properties: "style" (buttons: "pill", "tab", "preset", "icon",
    // "lamp"; sliders: "encoder"), "bipolar" and "locked" (rotary sliders) and "tint" (an ARGB
    // integer: an encoder's arc, a vertical fader's fill).
    class LookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        LookAndFeel();
        ~LookAndFeel() override;

        // Writes the current skin's palette into the colour table of JUCE's own widgets.
        void applyColours();

        // Makes this the desktop's default look and feel, so JUCE's menus, tooltips and dialogs
        // use it. Several editors may each install their own; releasing one hands the desktop to
        // another still installed, and back to JUCE's own look only when none is left. The
        // destructor releases.
        void installAsDesktopDefault();
        void releaseDesktopDefault();

        // The condensed face, plain, at least 14 high, extra kerning 0.06.
        static juce::Font font (float height);
        // font (1.3 * height) below 16, else font (height).
        static juce::Font heading (float height);
        // The platform's monospaced face, plain, at least 10 high, extra kerning 0.04.
        static juce::Font data (float height);

        // A field box: well (hovered: raised, brighter) with a 1-px edge outline.
        static void drawField (juce::Graphics& g, juce::Rectangle<float> r, bool hover);

        // A dock panel's frame and its title: "3 RANDOM" draws the number in a badge and the words
        // as the heading; words alone draw only the heading; digits alone only the badge.
        static void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::String const& title);

        // A panel title split into its badge number (digits only, else empty) and its words.
        struct PanelTitle
        {
            juce::String number;
            juce::String words;
        };
        static PanelTitle panelTitle (juce::String const& title);

        // The tooltip text in font (13.5) and the text colour, top-left, wrapped by word into
        // lines of balanced length at most maxWidth wide.
        static juce::TextLayout tooltipLayout (juce::String const& text, float maxWidth);

        // One line of text fitted into area like Graphics::drawFittedText, with the characters
        // the face has no glyph for ("●") drawn as shapes in the current colour.
        static void drawCaption (juce::Graphics& g, juce::String const& text, juce::Rectangle<int> area,
                                 juce::Justification justification, float minimumHorizontalScale);

        // A text button's caption colour by its "style", lit and hover state; a lit button with a
        // caption colour of its own (TextButton::textColourOnId) shows that one; disabled captions
        // are dimmed but kept legible.
        static juce::Colour captionColour (juce::TextButton const& button, bool highlighted);

        void drawButtonBackground (juce::Graphics&, juce::Button&, juce::Colour const& backgroundColour,
                                   bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        juce::Font getPopupMenuFont() override;
        int getPopupMenuBorderSize() override;
        void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                               juce::Slider&) override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        juce::Rectangle<int> getTooltipBounds (juce::String const& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, juce::String const& text, int width, int height) override;

    private:
        juce::Typeface::Ptr typeface;

        JUCE_DECLARE_NON_COPYABLE (LookAndFeel)
    };
}
