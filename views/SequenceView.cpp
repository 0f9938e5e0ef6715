/*
 * Turns pointer actions on the sequence view into calls to its owner; pattern data is read through
 * getPattern and changed only through callbacks. mouseDown sorts a press by area and sends grid
 * presses to pressInRow, which starts one of three strokes: trig, lane or length. mouseDrag
 * continues that stroke and mouseUp closes it, so the two share stroke, strokeLine, firstStep,
 * lastStep and moved. An onBeginStroke from a press is matched by an onEndStroke on release.
 */
#include "views/SequenceView.h"

#include "model/Conditions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace vorn::tembra::ui
{
    namespace
    {
        using namespace sequence;

        constexpr int kMinNote = 12, kMaxNote = 108;
        // NOTE drags are relative: 4 px of travel is one semitone.
        constexpr float kPixelsPerSemitone = 4.0f;
        constexpr float kBarTravel = 36.0f; // a cell's floor (38 px below its top) is 0, 36 px above it 1
        // The same floor and middle as the painter's, so a bar's end follows the pointer.
        constexpr float kFloor = 38.0f, kMiddle = 20.0f;
        constexpr int kRetrigLevels = 16;

        // Middle C (note 60) is C3.
        juce::String noteName (int note) { return juce::MidiMessage::getMidiNoteName (note, true, true, 3); }

        int percent (float v) { return snap ((double) v * 100.0); }
    }

    SequenceView::~SequenceView() = default;

    // Writes the value that height y stands for in the current lane. Steps with neither a trig nor
    // a lock trig are left alone, so a drag across the row skips the blank ones. getPattern and
    // onEditStep must be set.
    void SequenceView::applyValue (int line, int step, float y)
    {
        const auto& s = getPattern().lines[(size_t) line].steps[(size_t) step];
        if ((! s.trig && ! s.lockTrig) || lane == trigLane)
            return;

        const float top = (float) rowTop (line);
        // 38 px below the row's top gives 0, 20 px gives 0.5 and 2 px gives 1; the clamp lets the
        // pointer leave the row.
        const float v = juce::jlimit (0.0f, 1.0f, (top + kFloor - y) / kBarTravel);
        switch (lane)
        {
            case velLane:
                // The floor of 0.02 means a drag to the bottom can't store a velocity of zero;
                // chance has a floor of 0.01.
                onEditStep (line, step, [value = juce::jmax (v, 0.02f)] (Step& t)
                            { t.velocity = value; });
                break;
            case chanceLane:
                onEditStep (line, step, [value = juce::jmax (v, 0.01f)] (Step& t)
                            { t.probability = value; });
                break;
            case microLane:
                // Measured from the middle, not the floor: 11 px below the top is 9 px above the
                // middle, so 0.25. The limits of 0.5 fall at the two ends of the bar's travel.
                onEditStep (line, step, [value = juce::jlimit (-0.5f, 0.5f, (top + kMiddle - y) / kBarTravel)] (Step& t)
                            { t.micro = value; });
                break;
            case retrigLane:
            {
                // Half height gives 8. A count of 1 is stored as 0, because the hint and the
                // painter count repeats from 2 upwards.
                const int k = snap ((double) kRetrigLevels * v);
                onEditStep (line, step, [count = k == 1 ? 0 : k] (Step& t)
                            { t.retrigCount = count; });
                break;
            }
            case noteLane:
            {
                // Relative to the pressed step's note, so the press itself doesn't make the note
                // jump to the pointer. 12 px up is 3 semitones; steps reached later in the drag
                // get that same pressed note plus the offset.
                const int note = juce::jlimit (kMinNote, kMaxNote, pressNote + snap ((double) ((pressY - y) / kPixelsPerSemitone)));
                onEditStep (line, step, [note] (Step& t)
                            { t.note = note; });
                if (onHint)
                    onHint ("NOTE  " + noteName (note));
                break;
            }
            default: break;
        }
    }

    // Empty outside the cells. Note and velocity are told only for a trig, while locks, chance,
    // condition and retrig appear whenever they differ from their neutral value.
    juce::String SequenceView::hintAt (juce::Point<float> p) const
    {
        const int line = rowAt (p.y), step = stepAt (p.x);
        if (line < 0 || step < 0)
            return {};

        const auto& s = getPattern().lines[(size_t) line].steps[(size_t) step];
        juce::String text = "LINE " + juce::String (line + 1) + "  STEP " + juce::String (step + 1);
        if (s.trig)
            text << "  |  " << noteName (s.note) << "  VEL " << percent (s.velocity);
        if (s.lockTrig)
            text << "  |  LOCK TRIG";
        if (s.probability < 1.0f)
            text << "  CHANCE " << percent (s.probability) << "%";
        if (s.condition != 0)
            text << "  " << vorn::tembra::conditionName (s.condition);
        if (s.retrigCount >= 2)
            text << "  RETRIG " << s.retrigCount;
        if (s.lockCount > 0)
            text << "  " << s.lockCount << " LOCKS";
        if (s.cableLockCount > 0)
            text << "  " << s.cableLockCount << " CABLE";
        return text;
    }

    void SequenceView::mouseMove (juce::MouseEvent const& e)
    {
        if (onHint)
            onHint (hintAt (e.position));
    }

    // Cases that break reach the repaint at the end. Those that return skip it, and pressInRow
    // asks for its own where it needs one.
    void SequenceView::mouseDown (juce::MouseEvent const& e)
    {
        moved = false;
        stroke = noStroke;
        // Kept because a plain click is reported on release, with the modifiers held at the press.
        pressMods = e.mods;

        const auto hit = sequence::hitTest (e.position);
        const bool popup = pressClass (e.mods) == Press::popup;
        const auto point = e.getPosition();
        switch (hit.area)
        {
            case Area::bankTab:
                // Only the display changes: the current pattern stays until a cell is pressed.
                bankShown = hit.index;
                break;
            case Area::patternCell:
            {
                // Bank 2, cell 3 is pattern 35.
                const int pattern = kCells * bankShown + hit.index;
                if (popup)
                {
                    if (onPatternMenu)
                        onPatternMenu (pattern, point);
                }
                else if (onChoosePattern)
                    onChoosePattern (pattern);
                break;
            }
            case Area::changeBox:
                if (onChangeMenu)
                    onChangeMenu (point);
                return;
            case Area::followKey:
                follow = ! follow;
                if (onFollow)
                    onFollow();
                break;
            case Area::pageTab:
                // Picking a page by hand ends FOLLOW; the strip does the same.
                follow = false;
                if (onSelectPage)
                    onSelectPage (hit.index);
                break;
            case Area::strip:
                follow = false;
                // 224 px per page: x = 600 is 476 px in, which gives page 2.
                if (onSelectPage)
                    onSelectPage (juce::jlimit (0, kPages - 1, (int) ((e.position.x - (float) kGridLeft) / 224.0f)));
                break;
            case Area::laneKey:
                lane = hit.index;
                break;
            case Area::muteKey:
                if (onMuteLine)
                    onMuteLine (hit.index);
                return;
            case Area::rowName:
                if (popup)
                {
                    if (onRowMenu)
                        onRowMenu (hit.index, point);
                }
                else if (onSelectLine)
                    onSelectLine (hit.index);
                return;
            case Area::lineRow:
                pressInRow (hit.index, e);
                return;
            case Area::none:
                return;
        }
        repaint();
    }

    // A press that starts no stroke leaves stroke at noStroke, so the drag and release that follow
    // do nothing.
    void SequenceView::pressInRow (int line, juce::MouseEvent const& e)
    {
        const float x = e.position.x, y = e.position.y;
        const int length = getPattern().lines[(size_t) line].length;
        // Tested before the column, because the edge lies on a cell boundary and would otherwise
        // count as a step press. At length 64 it is at x = 1020, where stepAt finds no column. Any
        // button or modifier grabs it.
        if (std::abs (x - (float) stepLeft (length)) < kEdgeReach)
        {
            stroke = lengthStroke;
            strokeLine = line;
            if (onBeginStroke)
                onBeginStroke();
            return;
        }

        const int s = stepAt (x);
        if (s < 0)
            return;
        // The line is selected before the menu, click or stroke is reported, so the owner has the
        // new selection by then.
        if (getLine() != line && onSelectLine)
            onSelectLine (line);

        switch (pressClass (e.mods))
        {
            case Press::popup:
                if (onStepMenu)
                    onStepMenu (line, s, e.getPosition());
                return;
            case Press::direct:
                if (onStepClick)
                    onStepClick (line, s, e.mods);
                repaint();
                return;
            case Press::plain: break;
        }

        const auto& step = getPattern().lines[(size_t) line].steps[(size_t) s];
        strokeLine = line;
        firstStep = lastStep = s;
        pressY = y;
        pressNote = step.note;
        // Copied, like pressNote, before onBeginStroke runs, so nothing afterwards reads through
        // the step reference.
        const bool trigOn = step.trig;
        if (onBeginStroke)
            onBeginStroke();
        if (lane == trigLane)
        {
            stroke = trigStroke;
            // The first step decides for the whole stroke: starting on a trig erases, starting on
            // a blank step paints. Nothing is changed yet, since this may still be a click.
            paintOn = ! trigOn;
        }
        else
        {
            stroke = laneStroke;
            // The other lanes take the value at the press, without waiting for a drag.
            applyValue (line, s, y);
        }
        repaint();
    }

    void SequenceView::mouseDrag (juce::MouseEvent const& e)
    {
        const float x = e.position.x, y = e.position.y;
        if (stroke == lengthStroke)
        {
            // Rounds to the nearest cell boundary, not the cell under the pointer: x = 340 is 15.4
            // columns in, so length 15. At least one step remains.
            const int length = juce::jlimit (1, kSteps, snap ((double) ((x - (float) kGridLeft) / (float) kStepPitch)));
            if (onSetLength)
                onSetLength (strokeLine, length);
            if (onHint)
                onHint ("LINE " + juce::String (strokeLine + 1) + "  LENGTH " + juce::String (length));
            moved = true;
            repaint();
            return;
        }
        if (stroke != trigStroke && stroke != laneStroke)
            return;

        // Only x is looked at: the stroke stays on strokeLine even when the pointer strays into
        // another row.
        const int s = stepAt (x);
        if (s < 0)
            return;

        if (stroke == trigStroke)
        {
            // Until the pointer leaves the first cell this can still be a click.
            if (! moved && s == firstStep)
                return;
            if (! moved)
            {
                moved = true;
                if (onPaintTrig)
                    onPaintTrig (strokeLine, firstStep, paintOn);
            }
            // Fast drags skip columns, so the range from the last step is filled: from 3 to 6 it
            // sends 3, 4, 5 and 6. jmin and jmax make it work in both directions.
            for (int t = juce::jmin ((int) lastStep, s); t <= juce::jmax ((int) lastStep, s); ++t)
                if (onPaintTrig)
                    onPaintTrig (strokeLine, t, paintOn);
        }
        else
        {
            moved = true;
            // Notes change only under the pointer, while bar lanes give the skipped steps the same
            // height too.
            if (lane == noteLane)
                applyValue (strokeLine, s, y);
            else
                for (int t = juce::jmin ((int) lastStep, s); t <= juce::jmax ((int) lastStep, s); ++t)
                    applyValue (strokeLine, t, y);
        }
        lastStep = s;
        repaint();
    }

    void SequenceView::endStroke (juce::String const& name)
    {
        if (onEndStroke)
            onEndStroke (name);
    }

    void SequenceView::mouseUp (juce::MouseEvent const&)
    {
        const auto line = "LINE " + juce::String (strokeLine + 1);
        switch (stroke)
        {
            case trigStroke:
                // A moved stroke ends under a name made of the line and lane. An unmoved one ends
                // with an empty name first, so that onStepClick runs outside the stroke.
                if (moved)
                    endStroke (line + "  " + names[trigLane]);
                else
                {
                    // A click: nothing changed, and the click rules toggle the trig.
                    endStroke ({});
                    if (onStepClick)
                        onStepClick (strokeLine, firstStep, pressMods);
                }
                break;
            case laneStroke: endStroke (line + "  " + names[juce::jlimit (0, kLanes - 1, (int) lane)]); break;
            case lengthStroke: endStroke (line + " LENGTH"); break;
            default: break;
        }
        // Cleared so that a later drag or release can't act on a finished stroke.
        stroke = noStroke;
        repaint();
    }
}
