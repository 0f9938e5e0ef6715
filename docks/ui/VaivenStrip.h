#pragma once

#include "processor/VornTembraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vorn::tembra::ui
{
    // Where things are on the shore strip, in its own pixels. The line face cuts the width into
    // eight cells A..H with the ferry's line below them; the pad face puts a square at the top left
    // and four corner rows W, X, Y, Z from x 160 to the right edge.
    namespace strip
    {
        inline constexpr int cellHeight = 30;  // the cells' row, from y 0
        inline constexpr float ferryY = 43.0f; // the ferry's line
        inline constexpr float ferryFrom = 32; // a press from here down drags the ferry
        inline constexpr int rowsX = 160;      // the corner rows' left edge
        inline constexpr int rowHeight = 19;   // a corner row, 21 apart
        inline constexpr int rowPitch = 21;

        // The width of one of the eight cells.
        float cellWidth (float width) noexcept;
        // Cell k's inner rectangle: x k·m + 2, y 0, m − 4 wide, 30 high.
        juce::Rectangle<float> cell (int k, float width) noexcept;
        // The cell whose inner span holds x, A first; −1 between cells or outside.
        int cellAt (float x, float width) noexcept;
        // The area the shore menu of cell k hangs from (whole pixels).
        juce::Rectangle<int> menuArea (int k, float width) noexcept;

        // The pad square's side: the height less 1, at most 131, never below 0.
        float padSide (float height) noexcept;
        // Whether a press at (x, y) grabs the puck: within 3.5 px before and 4.5 px after the square.
        bool onPad (float x, float y, float side) noexcept;
        // The corner row (0 W .. 3 Z) under a press, −1 in the gaps, left of the rows or past width.
        int cornerRowAt (float x, float y, float width) noexcept;
        // Corner row r's rectangle.
        juce::Rectangle<float> cornerRow (int r, float width) noexcept;

        // The ferry position under x for a route index (the integer part of ROUTE), 0..1: the line
        // runs from the centre of cell A to the centre of the route's last cell.
        float ferryAt (float x, float width, int route) noexcept;
        // The line's ends, centre of A and of the route's last cell.
        float ferryStart (float width) noexcept;
        float ferryEnd (float width, int route) noexcept;
        // The puck's pad point under (x, y), each 0..1, upwards is 1.
        juce::Point<float> puckAt (float x, float y, float side) noexcept;
        // The drawn point of a pad point.
        juce::Point<float> drawnAt (juce::Point<float> padPoint, float side) noexcept;
    }

    // The VAIVÉN dock's strip of the shores: it shows the shores A..H and where the crossing is,
    // fills and empties B..H from its shore menu, and sends the crossing by hand: the ferry along
    // the line (POSITION) or the puck across the pad (PAD X, PAD Y). Each drag is one undo step of
    // its own name and each stored shore choice one more; the editor leaves the strip's presses to
    // it. It reads the processor at every paint and press and keeps no copy of it.
    class VaivenStrip : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit VaivenStrip (VornTembraProcessor& processor);
        ~VaivenStrip() override;

        void mouseDown (juce::MouseEvent const& e) override;
        void mouseDrag (juce::MouseEvent const& e) override;
        void mouseUp (juce::MouseEvent const& e) override;
        void paint (juce::Graphics& g) override;

        // Which face the strip shows: the pad while PAD is above 0.5.
        bool padFace() const;

        // The shore menu of slot k (1..7 on the line, 1..3 on the pad), opened at cell k; files are
        // the user's preset files it lists under MY PRESETS.
        void showShoreMenu (int k);
        juce::PopupMenu shoreMenu (int k, juce::Array<juce::File> const& files) const;
        // The user's preset files directly in their folder, in the folder's order.
        static juce::Array<juce::File> userPresetFiles();
        // The menu's answer for slot k: 1 the knobs now, 2 EMPTY, 100 + i factory preset i,
        // 1000 + i file i; 0 does nothing. Each choice that changes the shores is one undo step.
        void shoreChosen (int k, juce::Array<juce::File> const& files, int result);

        static constexpr int knobsNowId = 1;
        static constexpr int emptyId = 2;
        static constexpr int firstFactoryId = 100;
        static constexpr int firstFileId = 1000;

        std::function<void (juce::String const&)> onNotice;
        VornTembraProcessor& processor;
        bool draggingFerry = false;
        bool draggingPuck = false;

    private:
        void paintLine (juce::Graphics& g);
        void paintPad (juce::Graphics& g);
        float raw (int index) const;
        bool vaivenOn() const;
        int route() const;
        bool filled (int slot) const;
        void notice (juce::String const& text) const;
        void setFerry (float x);
        void setPuck (juce::Point<float> at);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VaivenStrip)
    };
}
