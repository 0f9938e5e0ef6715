/*
 * Lets tests run a sequence view without a window or a processor. The constructor connects the
 * view's callbacks to the rig's own fields: the getters read them, and the actions write a line to
 * the log and, for some, change the fields. Tests set fields first, then call press, drag,
 * release, move or paint, which go straight to the view's handlers, and finally read calls, hints
 * or pattern. The callbacks capture the rig's address, so a rig has to stay where it was built.
 */
#pragma once

#include "model/ParamTable.h"
#include "views/SequenceView.h"

#include <gtest/gtest.h>

#include <array>

namespace vorn::test
{
    // A sequence view wired to a fake owner: its own pattern, control values and bank marks, a
    // stroke flag like the processor's, and a log of every action callback, one text per call.
    // Stroke edits run on the owner's pattern only while a stroke is open, as the editor's do.
    struct SequenceRig
    {
        SequenceRig()
        {
            // The same size as the image in paint(), so the whole view is drawn and nothing of the
            // image is left over.
            grid.setSize (1052, 496);
            for (auto& s : view.step)
                s = -1; // stopped
            for (int i = 0; i < vorn::tembra::kNumParams; ++i)
                values[(size_t) i] = vorn::tembra::getParamSpec (i).defaultValue;

            auto& v = grid;
            // Returned by reference, so whatever a test changes in the pattern shows in the next
            // paint or press without another call.
            v.getPattern = [this]() -> vorn::tembra::Pattern const&
            { return pattern; };
            v.getView = [this] (vorn::tembra::View& into)
            { into = view; };
            v.getLine = [this]
            { return line; };
            v.getHeldStep = [this]
            { return held; };
            v.getStepPage = [this]
            { return page; };
            v.getCurrentPattern = [this]
            { return current; };
            v.getNextPattern = [this]
            { return next; };
            v.patternHasSteps = [this] (int p)
            { return marked[(size_t) p]; };
            v.getValue = [this] (int l, int k)
            { return values[(size_t) (l * 50 + k)]; };
            v.getChangeText = []
            { return juce::String ("CHANGE AT THE END"); };
            v.onSelectLine = [this] (int l)
            {
                log ("select", l);
                // Keeping the new line means that a second press on the same line sees it as
                // selected.
                line = l;
            };
            v.onMuteLine = [this] (int l)
            { log ("mute", l); };
            // Logged without touching the pattern, so a trig that appears in a test came from a
            // stroke.
            v.onStepClick = [this] (int l, int s, juce::ModifierKeys const& m)
            { log ("click", l, s, m.isShiftDown() ? 1 : 0, m.isAltDown() ? 1 : 0, m.isCommandDown() ? 1 : 0); };
            v.onStepMenu = [this] (int l, int s, juce::Point<int> p)
            { log ("stepMenu", l, s, p.x, p.y); };
            v.onRowMenu = [this] (int l, juce::Point<int> p)
            { log ("rowMenu", l, p.x, p.y); };
            // The shown page stays as the test set it, since a page request is only logged.
            v.onSelectPage = [this] (int p)
            { log ("page", p); };
            v.onChoosePattern = [this] (int p)
            { log ("choose", p); };
            v.onPatternMenu = [this] (int p, juce::Point<int>)
            { log ("patternMenu", p); };
            v.onChangeMenu = [this] (juce::Point<int>)
            { log ("changeMenu"); };
            v.onBeginStroke = [this]
            {
                log ("begin");
                open = true;
            };
            v.onPaintTrig = [this] (int l, int s, bool on)
            {
                // The log entry comes before the check of the flag, so a write outside a stroke
                // leaves a trace although the pattern stays as it was.
                log ("paint", l, s, on ? 1 : 0);
                if (open)
                    pattern.lines[(size_t) l].steps[(size_t) s].trig = on;
            };
            v.onEditStep = [this] (int l, int s, vorn::tembra::ui::SequenceView::StepEdit edit)
            {
                log ("edit", l, s);
                // The view passes the change as a function and the rig runs it on the step itself.
                if (open)
                    edit (pattern.lines[(size_t) l].steps[(size_t) s]);
            };
            v.onSetLength = [this] (int l, int n)
            {
                log ("length", l, n);
                // The length is stored as it arrives, so limits such as 1 and 64 seen in tests are
                // the view's work.
                if (open)
                    pattern.lines[(size_t) l].length = n;
            };
            v.onEndStroke = [this] (juce::String const& name)
            {
                // Added directly because log() takes only numbers after its word. An empty name
                // leaves "end" with a trailing blank.
                calls.add ("end " + name);
                open = false;
            };
            // Hints have a list of their own, so tests can compare the sequence of calls without
            // them.
            v.onHint = [this] (juce::String const& text)
            { hints.add (text); };
            v.onFollow = [this]
            { log ("follow"); };
        }

        template <typename... Ints>
        void log (const char* what, Ints... n)
        {
            juce::String text (what);
            ((text << " " << juce::String (n)), ...);
            calls.add (text);
        }

        juce::MouseEvent event (juce::Point<float> p, juce::ModifierKeys mods = {}, juce::Point<float> down = {}) const
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();
            // MouseEvent wants a non-const component, while this method is const.
            auto* self = const_cast<vorn::tembra::ui::SequenceView*> (&grid);
            return { source, p, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, self, self, now, down, now, 1, false };
        }

        // A press with the left button unless the modifiers name another.
        void press (juce::Point<float> p, juce::ModifierKeys mods = {})
        {
            // Kept for the drags and the release that follow, whose events must carry the position
            // of the press.
            downAt = p;
            const bool button = mods.isAnyMouseButtonDown();
            // Shift, alt or ctrl alone names no button, so the left one is added to them, while a
            // right button is passed on as it is.
            grid.mouseDown (event (p, button ? mods : mods.withFlags (juce::ModifierKeys::leftButtonModifier), p));
        }
        void drag (juce::Point<float> p) { grid.mouseDrag (event (p, juce::ModifierKeys::leftButtonModifier, downAt)); }
        // Released with no modifiers, so those of a click have to be remembered from the press.
        void release (juce::Point<float> p) { grid.mouseUp (event (p, {}, downAt)); }
        void move (juce::Point<float> p) { grid.mouseMove (event (p)); }

        juce::Image paint()
        {
            juce::Image image (juce::Image::ARGB, 1052, 496, true);
            juce::Graphics g (image);
            grid.paint (g);
            return image;
        }

        // The centre of step s of line l, and a point at height h above its floor.
        static juce::Point<float> stepPoint (int l, int s, float h = 20.0f)
        {
            return { (float) (124 + 14 * s + 6), (float) (104 + 44 * l + 38) - h };
        }

        vorn::tembra::ui::SequenceView grid;
        vorn::tembra::Pattern pattern;
        std::array<float, vorn::tembra::kNumParams> values {};
        std::array<bool, 128> marked {};
        vorn::tembra::View view {};
        int line = 0, held = -1, page = 0, current = 0, next = -1;
        // True between begin and end of a stroke. Tests that call the view's edit functions
        // directly set it themselves.
        bool open = false;
        juce::StringArray calls, hints;
        juce::Point<float> downAt;
    };
}
