/*
 * Stands in for the board's owner, so tests can feed the board state and see what it reports. The
 * getters read the rig's public members when called, so a test changes a member and the next
 * paint, hit test or mouse event sees it. Actions go the other way: they are logged in calls or
 * hints and change none of that state, so a drag leaves the cord's amount as it was. The callbacks
 * hold the rig's address, so a rig has to stay where it was built.
 */
#pragma once

#include "model/ParamTable.h"
#include "views/BoardView.h"

#include <gtest/gtest.h>

#include <array>

namespace vorn::test
{
    // A board wired to a fake owner: its own pattern, cords and control values, and a log of every
    // action callback the board makes, one text per call.
    struct BoardRig
    {
        BoardRig()
        {
            // The tests' fixed pixels and the image in paint() rest on this size.
            board.setSize (1052, 496);
            for (auto& s : view.step)
                s = -1; // stopped
            for (int i = 0; i < vorn::tembra::kNumParams; ++i)
                values[(size_t) i] = vorn::tembra::getParamSpec (i).defaultValue;

            auto& b = board;
            // The written return type makes this a reference; without it the lambda would return a
            // copy of the pattern.
            b.getPattern = [this]() -> vorn::tembra::Pattern const&
            { return pattern; };
            b.getCords = [this]() -> vorn::tembra::Cords const&
            { return cords; };
            b.getValue = [this] (int line, int k)
            { return values[(size_t) (line * 50 + k)]; };
            b.getValueAt = [this] (int index)
            { return values[(size_t) index]; };
            b.getOutText = [] (int)
            { return juce::String(); };
            b.getEscuchaText = []
            { return juce::String ("HEARS  -"); };
            b.getView = [this] (vorn::tembra::View& v)
            { v = view; };
            b.getLine = [this]
            { return line; };
            b.getDeskSection = [this]
            { return section; };
            b.getStepPage = [this]
            { return page; };
            b.getHeldStep = [this]
            { return held; };
            b.getCableLit = [this]
            { return cable; };
            b.onSelect = [this] (int l, int e)
            { log ("select", l, e); };
            b.onTogglePower = [this] (int l, int e)
            { log ("power", l, e); };
            b.onSlotMenu = [this] (int l, int s, juce::Point<int> p)
            { log ("slotMenu", l, s, p.x, p.y); };
            b.onMuteLine = [this] (int l)
            { log ("mute", l); };
            // Shift is the one modifier that reaches the log.
            b.onStepClick = [this] (int l, int s, juce::ModifierKeys m)
            { log ("stepClick", l, s, m.isShiftDown() ? 1 : 0); };
            b.onStepMenu = [this] (int l, int s, juce::Point<int>)
            { log ("stepMenu", l, s); };
            b.onLengthMenu = [this] (int l, juce::Point<int>)
            { log ("lengthMenu", l); };
            b.onConnect = [this] (int fl, int s, int tl, int e, juce::Point<int>)
            { log ("connect", fl, s, tl, e); };
            b.onCordMenu = [this] (int c, juce::Point<int>)
            { log ("cordMenu", c); };
            b.onCordClick = [this] (int c)
            { log ("cordClick", c); };
            b.onBeginStroke = [this]
            { log ("begin"); };
            // Written out here to fix three decimals, as in "amount 0 0.600".
            b.onCordAmount = [this] (int c, float a)
            { calls.add ("amount " + juce::String (c) + " " + juce::String (a, 3)); };
            b.onCordAmountDone = [this] (int c)
            { log ("done", c); };
            // Hints have their own list, so the hints of a drag do not turn up between the calls a
            // test compares.
            b.onHint = [this] (juce::String const& text)
            { hints.add (text); };
        }

        // Joins name and numbers with spaces: log ("connect", 1, 0, 1, 1) adds "connect 1 0 1 1".
        // With no numbers the fold does nothing and the bare name is added.
        template <typename... Ints>
        void log (const char* what, Ints... n)
        {
            juce::String text (what);
            ((text << " " << juce::String (n)), ...);
            calls.add (text);
        }

        // Fills the entry at count and returns its index, the number by which locks and callbacks
        // name the cord. The caller keeps within the array.
        int addCord (int fromLine, int source, int toLine, int dest, float amount)
        {
            auto& c = cords.cords[(size_t) cords.count];
            c = { fromLine, source, toLine, dest, amount, false };
            return cords.count++;
        }

        // Holds step of the selected line, which carries a cable lock of the given amount on cord.
        void holdWithCableLock (int selected, int step, int cord, float amount)
        {
            line = selected;
            held = step;
            auto& s = pattern.lines[(size_t) selected].steps[(size_t) step];
            // Entry 0 is overwritten and the count set to 1, so a second call for the same step
            // replaces its lock.
            s.cableLocks[0] = { cord, amount };
            s.cableLockCount = 1;
        }

        juce::MouseEvent event (juce::Point<float> p, juce::ModifierKeys mods = {}, juce::Point<float> down = {}) const
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();
            // A MouseEvent takes a non-const component, while this method is const.
            auto* self = const_cast<vorn::tembra::ui::BoardView*> (&board);
            // The final false says the mouse was not dragged, so a drag shows only in the distance
            // between down and p.
            return { source, p, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, self, self, now, down, now, 1, false };
        }

        void press (juce::Point<float> p, juce::ModifierKeys mods = {})
        {
            downAt = p;
            // Adds the left button unless the modifiers already make a popup click, so shift comes
            // with a left press and a right click stays one.
            board.mouseDown (event (p, mods.withFlags (mods.isPopupMenu() ? 0 : juce::ModifierKeys::leftButtonModifier), p));
        }
        void drag (juce::Point<float> p) { board.mouseDrag (event (p, juce::ModifierKeys::leftButtonModifier, downAt)); }
        void release (juce::Point<float> p) { board.mouseUp (event (p, {}, downAt)); }
        void move (juce::Point<float> p) { board.mouseMove (event (p)); }

        juce::Image paint()
        {
            // The image is cleared when made, so nothing is left of an earlier paint.
            juce::Image image (juce::Image::ARGB, 1052, 496, true);
            juce::Graphics g (image);
            board.paint (g);
            return image;
        }

        vorn::tembra::ui::BoardView board;
        vorn::tembra::Pattern pattern;
        vorn::tembra::Cords cords;
        std::array<float, vorn::tembra::kNumParams> values {};
        vorn::tembra::View view {};
        int line = 0, section = 0, page = 0, held = -1;
        bool cable = true;
        juce::StringArray calls, hints;
        juce::Point<float> downAt;
    };
}
