#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace vorn::tembra::ui
{
    // The face of the desk: the dark body with its screws and silk-screen legends under the desk's
    // own controls, and the framed screen with its title bar, picture, eight encoder cells and
    // status row. What the screen says comes from fill, asked at every paint; the picture from
    // picture. The view has no mouse handling and knows nothing of who fills it.
    class DeskView : public juce::Component
    {
    public:
        // One encoder's cell on the screen.
        struct Cell
        {
            juce::String label;  // the encoder's caption
            juce::String value;  // its value as text
            bool locked = false; // the value is a lock of the held step
            bool enabled = true; // the encoder does something on this page; a disabled cell is blank
        };

        // What the screen shows at one paint.
        struct Screen
        {
            juce::String title;               // the page name
            juce::String subtitle;            // what the page edits
            juce::String info;                // tempo and preset name (standalone), preset name (in a host)
            juce::String hold;                // the held step's summary, or how to hold one
            juce::String transport;           // the playing position of the selected line
            std::array<Cell, 8> cells;        // encoders 0..3 the top row, 4..7 the bottom row
            bool held = false;                // a step is held
            juce::Colour tint { 0xff9cc4d0 }; // the page colour
        };

        ~DeskView() override;
        void paint (juce::Graphics& g) override;

        // The standalone application: the TRANSPORT block's legends are printed.
        bool standalone = true;
        std::function<void (Screen&)> fill;
        std::function<void (juce::Graphics&, juce::Rectangle<float>)> picture;

        // The silk-screen lettering: the window's face with wide (bold) or slight (plain) spacing.
        static juce::Font silk (float size, bool bold);
        // The screen's lettering: the platform's monospaced face at exactly size.
        static juce::Font pixel (float size, bool bold);

        // The FUNC legends under trig keys 0..15.
        static const std::array<const char*, 16> secs;

        // Where things lie, in the view's coordinates.
        static juce::Rectangle<int> screenArea() { return { 226, 14, 392, 164 }; } // the bezel
        static juce::Rectangle<float> pictureArea() { return { 242.0f, 48.0f, 122.0f, 86.0f }; }
        // "STANDALONE CLOCK", under PLAY and STOP only: TEMPO sits beside them in the block.
        static juce::Rectangle<int> clockLegendArea() { return { 30, 158, 76, 10 }; }
    };
}
