/*
 * Declares the editor's visual vocabulary: skins with their palettes, a JUCE look and feel, word
 * drawing, and the button classes. Colours flow from the current skin through getPalette to the
 * look and feel. The button classes carry state in public fields that their owner sets directly.
 * They differ mainly in how they treat the mouse: some hold back popup clicks, and TrigKey reports
 * the press itself.
 */
#pragma once

// Stand-ins for the window style (skins, look and feel, lettering, key classes) with the
// interfaces the editor shell uses, so the shell builds and its tests run before the style lands.
// The style's own editor/style/ replaces this file whole.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

namespace vorn::tembra
{
    // The numbers are fixed, so a skin kept as an int keeps its meaning if the names are
    // reordered.
    enum class Skin : int
    {
        vorn = 0,
        noche = 1
    };

    Skin& currentSkin() noexcept;

    struct Palette
    {
        // The order matters, because the palettes are filled by position.
        juce::Colour background, panel, edge, well, raised, muted, groove, textDim, text, accent, accent2, accent3;
    };

    Palette const& getPalette (Skin skin) noexcept;
    juce::Colour lineColour (int line) noexcept;

    class LookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        // The constructor applies the current skin's colours and the destructor withdraws the
        // desktop default, so installing is the only step left to the owner.
        LookAndFeel();
        ~LookAndFeel() override;

        void applyColours();
        void installAsDesktopDefault();
        void releaseDesktopDefault();

        static juce::Font font (float height);
        static juce::Font heading (float height);
        static juce::Font data (float height);
        static void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::String const& title);
    };
}

namespace vorn::legible
{
    juce::Colour reach (juce::Colour foreground, juce::Colour background, float target) noexcept;
}

namespace vorn::mark
{
    struct Colours
    {
        juce::Colour ink, accentInk;
    };

    struct Hand
    {
        juce::Colour colour;
    };

    float wordUnits (juce::String const& text);
    float word (juce::Graphics& g, juce::String const& text, float x, float y, float capHeight, Colours colours,
                Hand hand, bool accentLast, std::set<int> accentLetters, bool flourish);
}

namespace vorn::tembra::ui
{
    // Wraps any JUCE control so that popup clicks (right button, or ctrl-click on a Mac) never
    // reach it. Press, drag and release are all filtered alike: passing on just one of them would
    // show the control half a gesture. The control's constructors are inherited unchanged.
    template <typename Control>
    class Learnable : public Control
    {
    public:
        using Control::Control;

        void mouseDown (juce::MouseEvent const& e) override
        {
            if (! isLearnClick (e))
                Control::mouseDown (e);
        }
        void mouseDrag (juce::MouseEvent const& e) override
        {
            if (! isLearnClick (e))
                Control::mouseDrag (e);
        }
        void mouseUp (juce::MouseEvent const& e) override
        {
            if (! isLearnClick (e))
                Control::mouseUp (e);
        }

    private:
        // Judged afresh for each event from its modifiers; no state is kept between press and
        // release.
        static bool isLearnClick (juce::MouseEvent const& e) { return e.mods.isPopupMenu(); }
    };

    class IconKey : public juce::Button
    {
    public:
        IconKey (juce::String const& name, int icon) : juce::Button (name), iconType (icon) {}
        // juce::Button leaves paintButton pure virtual, so each concrete key has to override it.
        void paintButton (juce::Graphics&, bool, bool) override {}
        int iconType = 0;
    };
}

class RubberKey : public vorn::tembra::ui::Learnable<juce::Button>
{
public:
    explicit RubberKey (juce::String const& name = {}) : Learnable<juce::Button> (name) {}
    void paintButton (juce::Graphics&, bool, bool) override {}

    bool lit = false;
    bool amber = false;
    // Zero alpha makes the default lamp colour fully transparent until the owner sets one.
    juce::Colour lampColour { 0x00000000 };
};

// A step key that acts on the press, not on the release as JUCE buttons do. Its owner listens to
// onPress and receives the whole event, including the modifiers.
class TrigKey : public juce::Button
{
public:
    explicit TrigKey (juce::String const& name = {}) : juce::Button (name) {}
    // The base class is not called, so a mouse press neither toggles the button nor fires its
    // onClick.
    void mouseDown (juce::MouseEvent const& e) override
    {
        if (onPress)
            onPress (e);
    }
    // Left empty so that the base class does not see a release whose press it never got.
    void mouseUp (juce::MouseEvent const&) override {}
    void paintButton (juce::Graphics&, bool, bool) override {}

    bool trig = false, lockTrig = false, hasLocks = false, hasCableLocks = false;
    bool stepHeld = false, stepPlaying = false, beyondLength = false;
    juce::Colour stepColour { 0x00000000 };
    std::function<void (juce::MouseEvent const&)> onPress;
};

class SkinButton : public juce::Button
{
public:
    explicit SkinButton (juce::String const& name) : juce::Button (name) {}
    void paintButton (juce::Graphics&, bool, bool) override {}
};
