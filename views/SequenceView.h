#pragma once

#include "engine/View.h"
#include "model/Pattern.h"
#include "views/SequenceGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace vorn::tembra::ui
{
    // The SEQUENCE view: the 8 banks of 16 patterns, the PATTERN CHANGE box, the overview strip
    // of all 64 steps, the step pages and the 8 lines with every step drawn as a bar of the chosen
    // value lane. It holds no reference to the processor or the editor: it reads everything it
    // paints and sends everything the pointer does through the function members below, which its
    // owner fills. getPattern, getLine, getHeldStep, getStepPage, getCurrentPattern,
    // getNextPattern, patternHasSteps, getValue and onEditStep are called unchecked; every other
    // member may stay empty (an empty action is skipped).
    class SequenceView : public juce::Component
    {
    public:
        ~SequenceView() override;
        void paint (juce::Graphics& g) override;
        void mouseMove (juce::MouseEvent const& e) override;
        void mouseDown (juce::MouseEvent const& e) override;
        void mouseDrag (juce::MouseEvent const& e) override;
        void mouseUp (juce::MouseEvent const& e) override;

        using StepEdit = std::function<void (vorn::tembra::Step&)>;

        // Sets the current lane's value of one step from the height y, through onEditStep.
        void applyValue (int line, int step, float y);
        // The hover hint of a point: a step's summary, empty elsewhere.
        juce::String hintAt (juce::Point<float> p) const;

        std::int32_t lane = sequence::trigLane; // 0 TRIG, 1 VEL, 2 CHANCE, 3 MICRO, 4 RETRIG, 5 NOTE
        bool follow = true;                     // FOLLOW is lit: the desk's step page follows the playing step
        std::int32_t bankShown = 0;             // 0..7: which 16 patterns the pattern cells show

        // The callbacks, in order -------------------------------------------------------------
        std::function<vorn::tembra::Pattern const&()> getPattern;
        std::function<void (vorn::tembra::View&)> getView;
        std::function<int()> getLine;
        std::function<int()> getHeldStep;
        std::function<int()> getStepPage;
        std::function<int()> getCurrentPattern;
        std::function<int()> getNextPattern;
        std::function<bool (int pattern)> patternHasSteps;
        std::function<float (int line, int k)> getValue;
        std::function<juce::String()> getChangeText;
        std::function<void (int line)> onSelectLine;
        std::function<void (int line)> onMuteLine;
        std::function<void (int line, int step, juce::ModifierKeys const& mods)> onStepClick;
        std::function<void (int line, int step, juce::Point<int> point)> onStepMenu;
        std::function<void (int line, juce::Point<int> point)> onRowMenu;
        std::function<void (int page)> onSelectPage;
        std::function<void (int pattern)> onChoosePattern;
        std::function<void (int pattern, juce::Point<int> point)> onPatternMenu;
        std::function<void (juce::Point<int> point)> onChangeMenu;
        std::function<void()> onBeginStroke;
        std::function<void (int line, int step, bool on)> onPaintTrig;
        std::function<void (int line, int step, StepEdit edit)> onEditStep;
        std::function<void (int line, int length)> onSetLength;
        std::function<void (juce::String const& name)> onEndStroke;
        std::function<void (juce::String const& text)> onHint;
        std::function<void()> onFollow;

        // A drag on the grid ------------------------------------------------------------------
        enum Stroke : std::int32_t
        {
            noStroke = 0,
            trigStroke,
            laneStroke,
            lengthStroke
        };
        std::int32_t stroke = noStroke;
        std::int32_t strokeLine = -1;
        std::int32_t lastStep = -1;
        std::int32_t firstStep = -1;
        bool paintOn = true;
        bool moved = false;
        float pressY = 0.0f;
        std::int32_t pressNote = 60;
        juce::ModifierKeys pressMods;

        vorn::tembra::View view {};
        // Counts paints, for the queued pattern's blink; it wraps at a whole number of blinks.
        std::int32_t paintCount = 0;

        // The undo words of the six lanes.
        static constexpr const char* names[sequence::kLanes] = { "PAINT", "VELOCITY", "CHANCE", "MICRO", "RETRIG", "NOTE" };

    private:
        void pressInRow (int line, juce::MouseEvent const& e);
        void endStroke (juce::String const& name);
    };
}
