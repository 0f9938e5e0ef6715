#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vorn::thanks
{
    // One record of the credits table: a section label (kind 0), a name (1), the featured entry
    // (4) or a titled entry (any other kind), with a note that may be empty.
    struct Entry
    {
        int kind;
        const char* text; // UTF-8
        const char* note; // UTF-8, may be empty
    };

    // The credits, in the order the page shows them.
    std::vector<Entry> const& entries();

    // The clickable spot over the wordmark that opens the thanks page.
    class NameSpot : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        NameSpot();
        void mouseUp (juce::MouseEvent const& e) override;

        std::function<void()> onClick;
    };

    // The thanks page: the product's wordmark and its credits over the whole canvas, fading in one
    // item after another under a slowly drifting glow. The wheel and the arrow and page keys
    // scroll it when it is taller than the canvas; a click, Escape, Return or Space closes it.
    class Page : public juce::Component, private juce::Timer
    {
    public:
        enum class Style
        {
            title = 1,
            line,
            label,
            name,
            wordmark
        };

        struct Item
        {
            juce::String text;
            juce::Font font;
            float x = 0, y = 0, w = 0, h = 0; // page coordinates before scrolling
            Style style = Style::line;
            float order = 0; // index in creation order, for the fade-in
            juce::String note;
        };

        static constexpr float largestNamesFont = 17.0f;
        static constexpr float smallestNamesFont = 11.0f;
        static constexpr float namesFontStep = 0.5f;
        static constexpr int firstPeriodMs = 33;
        static constexpr int laterPeriodMs = 66;

        explicit Page (juce::String const& product);

        // Adds the page to parent when it is not its child, covers it, opens at the top and
        // fades in again.
        void showOver (juce::Component& parent);
        // Stops the timer and calls onClose, as a click or Escape does.
        void close();

        // A plain font of that height in the look and feel's default face, with extra kerning.
        static juce::Font engraved (float size, float kerning);

        // Lays the page out for a page of that size, with the largest names font that fits.
        void build (float width, float height);

        // The names font the last layout settled on.
        float namesFont() const noexcept { return namesFontSize; }
        // Whether the content is taller than what the page shows, so it scrolls.
        bool scrolls() const noexcept;
        // The footer's text for the current layout.
        juce::String footerText() const;
        // How far scroll can go.
        float maxScroll() const noexcept;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseMove (juce::MouseEvent const& e) override;
        void mouseExit (juce::MouseEvent const& e) override;
        void mouseUp (juce::MouseEvent const& e) override;
        void mouseWheelMove (juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel) override;
        bool keyPressed (juce::KeyPress const& key) override;
        void visibilityChanged() override;

        std::function<void()> onClose;
        juce::String productName;
        std::vector<Item> items;
        float scroll = 0;
        float clock = 0;
        float contentHeight = 0;
        int hovered = -1;

    private:
        void timerCallback() override;
        void layoutOnce (float width, float height, float namesSize);
        void scrollBy (float delta);
        void paintWordmark (juce::Graphics& g, Item const& item, float top, float fade) const;

        float namesFontSize = largestNamesFont;
    };
}
