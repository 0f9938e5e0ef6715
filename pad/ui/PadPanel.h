#pragma once

#include "pad/PadEngine.h"
#include "pad/PadHandStep.h"
#include "pad/PadTemplates.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace vorn::pad
{
    // "W", "X", "Y", "Z" for the corners 0..3: top left, top right, bottom left, bottom right
    // (the index clamped into 0..3).
    juce::String cornerLetter (int corner);

    // What the editor hands the pad panel: its title, colours, font maker and frame painter.
    struct Style
    {
        juce::String title { "PAD" };
        juce::Colour background { 0xff1b1c1a }; // the ground, and the veil over a switched-off pad
        juce::Colour surface { 0xff111210 };
        juce::Colour ink { 0xffe8e4d8 };    // main text and marks
        juce::Colour muted { 0xff8a877d };  // secondary text
        juce::Colour accent { 0xffd9a441 }; // trail, drive path, corner lines, the held dot
        juce::Colour rule { 0xff3a3a36 };   // outlines and the grid
        std::function<juce::Font (float)> fontMaker;
        std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::String const&)> painter;

        // fontMaker's font of height h, else the framework's default font of that height.
        juce::Font makeFont (float h) const;
    };

    // The WXYZ pad panel: the dock that edits and plays the pad engine. It holds no pad state of
    // its own: every setting it shows is read back from the engine, which keeps working while the
    // panel is closed. Message thread only.
    class Panel : public juce::Component, public juce::Timer
    {
    public:
        using MidiMenu = std::function<void (std::vector<int> const& axes, juce::String const& title, juce::Component& anchor)>;
        using Notice = std::function<void (juce::String const&)>;

        // Menu ids of the target menu and the TEMPLATES menu.
        static constexpr int kLearnItem = 90000, kNothingItem = 90001;
        static constexpr int kYoursBase = 1000, kDeleteBase = 2000, kSaveItem = 3000;

        Panel (Engine& engine, Style style, MidiMenu onMidiMenu, Notice onNotice, std::function<void()> onClose);
        // A pad still held by the pointer is let go as a release would: the gestures begun end.
        ~Panel() override;

        void mouseDown (juce::MouseEvent const& e) override;
        void mouseDrag (juce::MouseEvent const& e) override;
        void mouseUp (juce::MouseEvent const& e) override;
        void mouseWheelMove (juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel) override;
        void paint (juce::Graphics& g) override;
        bool keyPressed (juce::KeyPress const& key) override;
        void resized() override;
        // Every 33 ms: the trail fades, the surface repaints, a changed engine refreshes the panel.
        void timerCallback() override;

        // Reads every setting from the engine into the keys, the slider and the layout.
        void refresh();

        // The target menu of slot 0..3 and its answer.
        juce::PopupMenu targetMenu (int slot) const;
        void targetChosen (int slot, int result);
        void showTargetMenu (int slot);

        // A chooser of count names under title, current ticked; its answer is index + 1.
        static juce::PopupMenu choiceMenu (juce::String const& title, int current, int count, std::function<juce::String (int)> const& nameOf);
        void showChoice (juce::Button& key, juce::String const& title, int current, int count,
                         std::function<juce::String (int)> nameOf, std::function<void (int)> onChoose);
        void shapeChosen (int shape);
        void rateChosen (int rate);

        // The TEMPLATES menu for the user templates yours, and its answer.
        juce::PopupMenu templateMenu (std::vector<Template> const& yours) const;
        void templateChosen (int result, std::vector<Template> const& yours);
        void showTemplates();
        // The "SAVE THE PAD" dialog, and what its SAVE does with the typed text.
        void askTemplateName();
        void saveTemplate (juce::String const& typed);
        // The name a typed text is saved under: trimmed, upper case, as long as the file keeps.
        static juce::String typedTemplateName (juce::String const& typed);

        // The RANDOM key: four new targets from randomSource.
        void randomTargets();

        // The keys' actions.
        void toggleOn();
        void toggleMode();
        void toggleHold();
        void toggleCornerDown (int corner);
        void resetPad();
        void toggleDrive();
        void sizeMoved();

        // The surface's inner area, where the pad's values 0..1 lie (y upwards).
        juce::Rectangle<int> innerArea() const;
        juce::Point<float> screenOf (float x, float y) const;

        // Fields -----------------------------------------------------------------------------
        std::function<void()> onClose;
        Engine& padEngine;
        Style padStyle;
        MidiMenu onMidiMenu;
        Notice onNotice;

        std::array<juce::TextButton, kNumSlots> targetKeys;
        std::array<juce::TextButton, kNumSlots> cornerKeys;
        juce::TextButton onKey { "ON" }, modeKey { "AXES" }, holdKey { "HOLD" }, resetKey { "RESET" };
        juce::TextButton templatesKey { "TEMPLATES" }, randomKey { "RANDOM" };
        juce::TextButton closeKey { "CLOSE" };
        juce::TextButton driveKey { "DRIVE" };
        juce::TextButton shapeKey, rateKey;
        juce::Slider sizeSlider;
        juce::Rectangle<int> padArea;
        juce::Random randomSource;
        int dragAxis = -1;
        int dragStartY = 0;
        int seenRevision = -1;
        float dragStartValue = 0.0f;
        bool cornersShown = false;

        struct TrailPoint
        {
            float x = 0.0f, y = 0.0f;
            float age = 1.0f; // 0 when recorded, 1 invisible
        };
        static constexpr int kTrailLength = 32;
        std::array<TrailPoint, kTrailLength> trail {};
        int trailNext = 0;
        juce::Point<float> lastDot { -1.0f, -1.0f };

    private:
        // What the surface draws that the engine's revision does not count: the pad's four values,
        // the held dot, the drive's centre and the value readout.
        struct SurfaceLook
        {
            std::array<float, Engine::kNumAxes> values {};
            bool held = false;
            juce::Point<float> centre;
            juce::String readout;
            bool operator== (SurfaceLook const&) const = default;
        };
        SurfaceLook surfaceLook() const;

        // The surface as the last repaint asked for it; a tick that finds it so, with no trail
        // point fading, repaints nothing.
        SurfaceLook shownLook;

        // The normalised value of pad axis 0..3, 0 when the parameter is missing.
        float axisValue (int axis) const;
        // X and Y from a pointer position (an axis whose inner size is 0 is left alone).
        void moveDotTo (juce::Point<float> position);
        // What the release does: the gestures end, and the targets spring back, stay, or the
        // drive takes over from the release point.
        void letGo();
        // A named undo step of its own for an edit that comes from a menu or the dialog.
        void beginNamedStep (juce::String const& label);
        void notice (juce::String const& text) const;
        // The target at a position of the engine's list, nullptr outside it.
        juce::RangedAudioParameter* targetAt (int position) const;
        juce::String targetName (int position) const;
        // What the X and Y targets play, as the readout beside the dot shows it (AXES mode).
        juce::String readoutText() const;
        juce::String slotLetter (int slot) const;

        // The pad's values and its targets' at the press of the hand, for the undo step of a drag
        // that HOLD keeps.
        std::vector<HandStep::Value> handStart;

        // The "SAVE THE PAD" dialog while it is open; the panel's end dismisses it.
        juce::Component::SafePointer<juce::AlertWindow> nameDialog;

        void paintCorners (juce::Graphics& g, juce::Point<float> dot, juce::Rectangle<int> textBox, float x, float y);
        void paintAxes (juce::Graphics& g, juce::Point<float> dot, juce::Rectangle<int> textBox);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
    };
}
