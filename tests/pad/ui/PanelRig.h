/*
 * Gives the pad's UI tests a real processor, engine and panel without a window, a message loop or
 * real time. Mouse events go straight into the panel's handlers, time moves when tick is called,
 * and the panel's callbacks fill lists that the tests read. The rig must stay where it was built,
 * because the clock and the callbacks capture its address.
 */
#pragma once

#include "pad/PadNames.h"
#include "pad/PadProperties.h"
#include "pad/ui/PadPanel.h"
#include "processor/VornTembraProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// The instrument's processor with its pad engine, whose clock the test drives, and a pad panel
// on it at the editor's 700 x 300, with its callbacks written down.
namespace vorn::pad::test
{
    // Counts the change gestures begun and ended on every parameter of a processor.
    struct GestureCount : juce::AudioProcessorParameter::Listener
    {
        // The processor has to outlive this object, since the destructor goes through its
        // parameters once more to unsubscribe.
        explicit GestureCount (juce::AudioProcessor& p) : processor (p)
        {
            for (auto* param : processor.getParameters())
                param->addListener (this);
        }
        ~GestureCount() override
        {
            for (auto* param : processor.getParameters())
                param->removeListener (this);
        }
        void parameterValueChanged (int, float) override {}
        // An index appears in a map with its first gesture, starting from 0. A parameter whose
        // gesture began but never ended is therefore missing from ended, and the two maps differ.
        void parameterGestureChanged (int index, bool starting) override { ++(starting ? begun : ended)[index]; }

        int totalBegun() const { return total (begun); }
        int totalEnded() const { return total (ended); }
        static int total (std::map<int, int> const& counts)
        {
            int n = 0;
            for (const auto& [index, count] : counts)
                n += count;
            return n;
        }

        juce::AudioProcessor& processor;
        std::map<int, int> begun, ended;
    };

    struct PanelRig
    {
        // engine refers into the processor, so processor has to be declared, and so initialised,
        // before it. The clock is replaced before the panel opens, so the panel never meets the
        // engine on real time.
        explicit PanelRig (bool allowRandom = true)
            : processor (std::make_unique<VornTembraProcessor>()), engine (*processor->padEngine)
        {
            engine.setup.allowRandom = allowRandom;
            engine.clock.milliseconds = [this]
            { return nowMs; };
            engine.clock.hiResMilliseconds = [this]
            { return (double) nowMs; };
            open();
        }

        // The panel's callbacks write to members declared after it, which would be destroyed
        // before it. Closing it here, first of all, keeps them alive while it goes.
        ~PanelRig() { panel.reset(); }

        void open()
        {
            panel = std::make_unique<Panel> (
                engine, Style {}, [this] (std::vector<int> const& axes, juce::String const& title, juce::Component& anchor)
                { midiMenus.push_back ({ axes, title, &anchor }); },
                [this] (juce::String const& text)
                { notices.add (text); },
                [this]
                { ++closes; });
            panel->setBounds (0, 0, 700, 300);
        }

        // One tick of the pad engine, the clock moved on by ms.
        void tick (juce::uint32 ms = 16)
        {
            // The clock moves before the callback runs, so the engine sees the new time in this
            // very tick.
            nowMs += ms;
            engine.timerCallback();
        }

        juce::RangedAudioParameter& pad (int axis) const { return *processor->parameters.getParameter ("pad" + axisLetter (axis)); }
        float padValue (int axis) const { return pad (axis).getValue(); }
        // The parameter a pad slot plays now, and its normalised value.
        juce::RangedAudioParameter& targetOf (int slot) const { return *engine.setup.targets[(size_t) engine.target (slot)]; }

        // The target position of a parameter id, -1 when the pad cannot play it.
        int positionOf (juce::String const& id) const
        {
            for (size_t p = 0; p < engine.setup.targets.size(); ++p)
                if (engine.setup.targets[p]->getParameterID() == id)
                    return (int) p;
            return -1;
        }

        juce::String lastUndoLabel() const
        {
            // JUCE lists the newest step first. What follows the first 0x1f character is cut off,
            // and a label without one comes back whole.
            const auto names = processor->undoManager.getUndoDescriptions();
            return names.isEmpty() ? juce::String() : names[0].upToFirstOccurrenceOf (juce::String::charToString (0x1f), false, false);
        }

        juce::MouseEvent mouse (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) const
        {
            const auto now = juce::Time::getCurrentTime();
            // The event names its own point as the place of the mouse-down, in drags too, so a
            // distance from the start has to come from what the panel remembered at the press.
            return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, panel.get(), panel.get(), now, at, now, 1, false };
        }

        void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { panel->mouseDown (mouse (at, mods)); }
        void drag (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { panel->mouseDrag (mouse (at, mods)); }
        // Carries the plain left button even after an alt or shift drag, so the panel cannot learn
        // from the release which axis was dragged.
        void release (juce::Point<float> at) { panel->mouseUp (mouse (at)); }

        struct MidiMenuCall
        {
            std::vector<int> axes;
            juce::String title;
            juce::Component* anchor = nullptr;
        };

        std::unique_ptr<VornTembraProcessor> processor;
        Engine& engine;
        juce::uint32 nowMs = 1000;
        std::unique_ptr<Panel> panel;
        std::vector<MidiMenuCall> midiMenus;
        juce::StringArray notices;
        int closes = 0;
    };

    // The left button is part of the flags, as it is in a real drag with a key held down.
    inline const juce::ModifierKeys kAlt { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
    inline const juce::ModifierKeys kShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
    inline const juce::ModifierKeys kRight { juce::ModifierKeys::rightButtonModifier };
}
