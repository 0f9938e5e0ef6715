/*
 * Plays target parameters from the four axes of a pad. Parameter callbacks raise flags, and the
 * timer tick collects them, opens a touch that begins a change gesture on the assigned targets,
 * and writes those targets axis by axis or as a corner blend. A running drive writes X and Y at
 * the end of the tick, and these writes come back as moves for the next collection. Settings are
 * read from the pad's state tree at each use, and revision rises when something changes that a
 * display may want to follow.
 */
#include "pad/PadEngine.h"

#include "pad/PadCorners.h"
#include "pad/PadDrive.h"
#include "pad/PadNames.h"
#include "pad/PadProperties.h"

#include "model/ControlValues.h"
#include "model/PatternText.h"

#include <cmath>
#include <limits>

namespace vorn::pad
{
    namespace
    {
        constexpr int kMaxValueTextLength = 12;

        using vorn::tembra::finiteOr;

        // A stored number as a finite double; text, NaN and infinities read as the fallback.
        double numberOr (const juce::var& value, double fallback)
        {
            if (value.isInt() || value.isInt64() || value.isBool() || value.isDouble())
            {
                const auto number = static_cast<double> (value);
                return std::isfinite (number) ? number : fallback;
            }
            if (value.isString())
            {
                const auto text = value.toString().trim();
                // The first character must be one that can start a number, so a text such as "abc"
                // gives the fallback without reaching readNumber.
                if (text.isEmpty() || ! (juce::CharacterFunctions::isDigit (text[0]) || text[0] == '-' || text[0] == '+' || text[0] == '.'))
                    return fallback;
                const auto number = vorn::tembra::text::readNumber (text).value_or (fallback);
                return std::isfinite (number) ? number : fallback;
            }
            return fallback;
        }

        // A stored integer, truncated and saturated into the 32-bit range.
        int integerOr (const juce::var& value, int fallback)
        {
            const double number = numberOr (value, (double) fallback);
            constexpr double lowest = static_cast<double> (std::numeric_limits<int>::min());
            constexpr double highest = static_cast<double> (std::numeric_limits<int>::max());
            // The clamp comes before the cast, since converting an out-of-range double is
            // undefined. The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
            return static_cast<int> (juce::jlimit (lowest, highest, number));
        }

        bool flagOr (const juce::var& value, bool fallback)
        {
            // Only an absent value takes the fallback. A stored false must stay false even where
            // the fallback is true, as in isOn.
            if (value.isVoid() || value.isUndefined())
                return fallback;
            return static_cast<bool> (value);
        }
    }

    Engine::Engine (juce::AudioProcessorValueTreeState& parametersToUse, Setup setupToUse)
        : parameters (parametersToUse), setup (std::move (setupToUse))
    {
        touched.reserve ((size_t) kNumSlots);

        // A null target is left out but still uses up its index, so positions keep matching
        // setup.targets. For a repeated id emplace keeps the first position.
        for (int i = 0; i < (int) setup.targets.size(); ++i)
            if (auto* p = setup.targets[(size_t) i])
                positionOfId.emplace (p->getParameterID(), i);

        // All four ids exist before the first listener is added: the listener may be called on
        // another thread at once and reads them without a lock.
        for (int axis = 0; axis < kNumAxes; ++axis)
            padIds[(size_t) axis] = setup.idPrefix + axisLetter (axis);

        for (int axis = 0; axis < kNumAxes; ++axis)
        {
            padParams[(size_t) axis] = parameters.getParameter (padIds[(size_t) axis]);
            // Listening starts before the value is read, so a change between the two steps still
            // raises its flag and is compared at the next tick.
            parameters.addParameterListener (padIds[(size_t) axis], this);
            lastValue[(size_t) axis] = axisValue (axis);
        }

        ensureSetup();
        parameters.state.addListener (this);
        startTimer (kTickMs);
    }

    Engine::~Engine()
    {
        // The timer stops first, so that no tick runs while the listeners are being taken away.
        stopTimer();
        parameters.state.removeListener (this);
        for (const auto& id : padIds)
            parameters.removeParameterListener (id, this);
    }

    //==============================================================================================
    juce::ValueTree Engine::padState() const
    {
        // Reading a setting can add the missing child to the tree, even from a const method. The
        // null undo manager keeps that from becoming an undo step.
        return parameters.state.getOrCreateChildWithName (props::pad(), nullptr);
    }

    bool Engine::isOn() const { return flagOr (padState().getProperty (props::on()), true); }
    bool Engine::isDriveOn() const { return flagOr (padState().getProperty (props::drive()), false); }
    bool Engine::isHold() const { return flagOr (padState().getProperty (props::hold()), false); }
    bool Engine::isCorners() const { return flagOr (padState().getProperty (props::corners()), false); }

    int Engine::driveRate() const
    {
        return juce::jlimit (0, kNumDriveRates - 1, integerOr (padState().getProperty (props::rate()), kDefaultRate));
    }

    int Engine::driveShape() const
    {
        return integerOr (padState().getProperty (props::shape()), circle);
    }

    float Engine::driveSize() const
    {
        const auto size = numberOr (padState().getProperty (props::size()), (double) kDefaultSize);
        return juce::jlimit (0.0f, 1.0f, static_cast<float> (size));
    }

    int Engine::position (const juce::var& id) const
    {
        // An unassigned slot reads as empty text and gives -1, as does an id that no target has,
        // so callers treat an unknown target like an empty slot.
        const auto text = id.toString();
        if (text.isEmpty())
            return -1;
        const auto found = positionOfId.find (text);
        return found == positionOfId.end() ? -1 : found->second;
    }

    int Engine::axisTarget (int i) const
    {
        if (i < 0 || i >= kNumSlots)
            return -1;
        return position (padState().getProperty (props::axisTarget (i)));
    }

    int Engine::cornerTarget (int i) const
    {
        if (i < 0 || i >= kNumSlots)
            return -1;
        return position (padState().getProperty (props::cornerTarget (i)));
    }

    bool Engine::cornerDown (int i) const
    {
        if (i < 0 || i >= kNumSlots)
            return false;
        return flagOr (padState().getProperty (props::cornerDown (i)), false);
    }

    int Engine::target (int i) const
    {
        return isCorners() ? cornerTarget (i) : axisTarget (i);
    }

    juce::String Engine::templateName() const
    {
        return padState().getProperty (props::templateName()).toString();
    }

    juce::String Engine::valueText (int position, float value) const
    {
        if (position < 0 || position >= (int) setup.targets.size() || setup.targets[(size_t) position] == nullptr)
            return {};

        const auto* p = setup.targets[(size_t) position];
        const float normalised = juce::jlimit (0.0f, 1.0f, finiteOr (value, 0.0f));
        // A parameter's own text function may ignore the length it is given, so the result is cut
        // here as well.
        const auto text = p->getText (normalised, kMaxValueTextLength).substring (0, kMaxValueTextLength).trim();
        const auto label = p->getLabel().trim();
        // The unit is added only when the text lacks it: "50" with the label "%" becomes "50 %",
        // while "50%" stays as it is.
        if (label.isEmpty() || text.endsWithIgnoreCase (label))
            return text;
        return text + " " + label;
    }

    //==============================================================================================
    void Engine::set (const juce::Identifier& name, const juce::var& value)
    {
        // An equal value triggers no tree listener, so the revision is raised here too. A real
        // change therefore raises it more than once: compare revisions for difference and do not
        // count changes with them.
        padState().setProperty (name, value, parameters.undoManager);
        ++revision;
    }

    void Engine::setDrive (bool on)
    {
        // Switching on a drive that already runs must not move its centre or restart its phase.
        if (on == isDriveOn())
            return;

        if (on)
        {
            // The figure is drawn around the place where the dot stands now. Resetting
            // driftQuarter makes the first DRIFT leg start from this centre instead of an old
            // goal.
            driveCentre = { axisValue (0), axisValue (1) };
            drivePhase = 0.0;
            driftQuarter = kNoDriftQuarter;
        }
        else
        {
            endTouch();
        }
        set (props::drive(), on);
    }

    void Engine::setHold (bool on)
    {
        set (props::hold(), on);
    }

    void Engine::applyTemplate (const Template& t, bool undoable)
    {
        // The open touch holds gestures and start values for the old targets. Ending it first lets
        // the next move open a touch on the new ones.
        endTouch();
        auto* undo = undoable ? parameters.undoManager : nullptr;
        auto pad = padState();
        pad.setProperty (props::corners(), t.corners, undo);
        // Both modes' assignments are written whichever mode the template selects, so changing the
        // mode later finds its targets in place.
        for (int i = 0; i < kNumSlots; ++i)
        {
            pad.setProperty (props::axisTarget (i), t.t[(size_t) i], undo);
            pad.setProperty (props::cornerTarget (i), t.c[(size_t) i], undo);
            pad.setProperty (props::cornerDown (i), t.d[(size_t) i], undo);
        }
        pad.setProperty (props::templateName(), t.name, undo);
        ++revision;
    }

    void Engine::ensureSetup()
    {
        // The presence of the properties counts, not their content, so a slot stored as empty is
        // still a finished setup. The tick calls this each time, and without the test it would
        // overwrite the user's assignments.
        const auto pad = padState();
        if (pad.hasProperty (props::axisTarget (0)) || pad.hasProperty (props::cornerTarget (0)))
            return;
        if (! setup.factoryTemplates.empty())
            applyTemplate (setup.factoryTemplates.front(), false);
    }

    //==============================================================================================
    float Engine::axisValue (int axis) const
    {
        const auto* p = padParams[(size_t) axis];
        return p == nullptr ? 0.0f : juce::jlimit (0.0f, 1.0f, finiteOr (p->getValue(), 0.0f));
    }

    float Engine::targetValue (int position) const
    {
        // The position must come from positionOfId, which leaves out null targets; the pointer is
        // used unchecked.
        const auto* p = setup.targets[(size_t) position];
        return juce::jlimit (0.0f, 1.0f, finiteOr (p->getValue(), p->getDefaultValue()));
    }

    void Engine::beginTouch()
    {
        if (touchOpen)
            return;

        touchOpen = true;
        touchDot = { axisValue (0), axisValue (1) };
        touchZW = { axisValue (2), axisValue (3) };
        touched.clear();

        for (int i = 0; i < kNumSlots; ++i)
        {
            const int p = target (i);
            if (p < 0)
                continue;
            bool kept = false;
            // Several slots may name the same target. It gets one entry and one gesture, because
            // endTouch ends one gesture per entry.
            for (const auto& entry : touched)
                kept = kept || entry.first == p;
            if (kept)
                continue;
            // The start value has to be recorded before the pad writes the target, as blendCorners
            // works from it for the whole touch.
            touched.emplace_back (p, targetValue (p));
            setup.targets[(size_t) p]->beginChangeGesture();
        }
    }

    void Engine::endTouch()
    {
        if (! touchOpen)
            return;

        // The flag falls before the gestures end, so an endTouch call made by one of their
        // listeners returns at once.
        touchOpen = false;
        for (const auto& entry : touched)
            setup.targets[(size_t) entry.first]->endChangeGesture();
        touched.clear();
        ++revision;
    }

    //==============================================================================================
    void Engine::parameterChanged (const juce::String& parameterID, float)
    {
        // The flag is up while placeAxis writes a value of its own. Otherwise only the fact of a
        // change is kept: the tick reads the parameter itself, so several changes between two
        // ticks count as one move.
        if (ignoreMoves.load())
            return;
        for (int axis = 0; axis < kNumAxes; ++axis)
            if (parameterID == padIds[(size_t) axis])
                moved[(size_t) axis].store (true);
    }

    void Engine::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
    {
        // Undo and redo change the tree without going through set, so the revision is raised for
        // them here.
        if (tree.hasType (props::pad()))
            ++revision;
    }

    void Engine::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
    {
        if (child.hasType (props::pad()))
            ++revision;
    }

    void Engine::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
    {
        if (child.hasType (props::pad()))
            ++revision;
    }

    void Engine::valueTreeRedirected (juce::ValueTree&)
    {
        // The reset waits for the tick, which does it before playMoves, so flags raised while the
        // new state loads are dropped and not played on the targets.
        resetPending.store (true);
        ++revision;
    }

    //==============================================================================================
    void Engine::timerCallback()
    {
        // A swapped state tree: start afresh from the new pad values. The touch of the old state
        // ends its gestures, so every begun gesture is ended once.
        if (resetPending.exchange (false))
        {
            endTouch();
            for (int axis = 0; axis < kNumAxes; ++axis)
            {
                // The flag is cleared before the value is read, so a change arriving in between is
                // flagged again and not lost.
                moved[(size_t) axis].store (false);
                lastValue[(size_t) axis] = axisValue (axis);
            }
            // A drive that is on continues around the loaded dot.
            driveCentre = { lastValue[0], lastValue[1] };
        }

        ensureSetup();
        playMoves();

        const juce::uint32 nowMs = clock.milliseconds();
        const double now = clock.hiResMilliseconds();
        double dt = 0.0;
        // Zero stands for no earlier reading, so the first tick has a step of 0. A late tick is
        // capped: after a gap of 2 s the drive advances by 0.25 s and does not leap ahead.
        if (lastTickMs > 0.0)
        {
            dt = (now - lastTickMs) / 1000.0;
            dt = dt > 0.0 ? juce::jmin (dt, kMaxTickSeconds) : 0.0; // also 0 for a NaN step
        }
        lastTickMs = std::isfinite (now) ? now : 0.0;

        // While the drive runs, the idle test is not reached and the touch stays open. The
        // unsigned difference holds across the counter's wrap: from 4294967290 to 10 it gives 16
        // ms.
        if (isDriveOn() && ! handHeld && isOn())
            runDrive (dt);
        else if (touchOpen && ! handHeld && (juce::uint32) (nowMs - touchTime) > kTouchIdleMs)
            endTouch();
    }

    void Engine::playMoves()
    {
        std::array<bool, kNumAxes> changed {};
        takeInMoves (changed);
        if (! (changed[0] || changed[1] || changed[2] || changed[3]))
            return;

        ++revision;
        // The moves are already stored in lastValue here, so those made while the pad is off are
        // not replayed once it is switched on.
        if (! isOn())
            return;
        touchTime = clock.milliseconds();
        // The touch opens before any write, so the gestures enclose the changes and the start
        // values are still untouched. In CORNERS mode a move of Z or W also opens or prolongs the
        // touch, but writes no target.
        beginTouch();
        if (! isCorners())
            applyAxes (changed);
        else if (changed[0] || changed[1])
            blendCorners();
    }

    void Engine::placeAxis (int axis, float value)
    {
        auto* p = padParams[(size_t) axis];
        if (p == nullptr)
            return;
        ignoreMoves.store (true);
        p->setValueNotifyingHost (value);
        ignoreMoves.store (false);
        // Clearing the flag also drops a move of this axis that was still waiting, and the new
        // lastValue becomes the base for judging the next one.
        moved[(size_t) axis].store (false);
        lastValue[(size_t) axis] = axisValue (axis);
    }

    void Engine::takeInMoves (std::array<bool, kNumAxes>& changed)
    {
        for (int axis = 0; axis < kNumAxes; ++axis)
        {
            // The exchange clears the flag before the value is read, so a later change raises it
            // again for the next collection.
            if (! moved[(size_t) axis].exchange (false))
                continue;
            const float value = axisValue (axis);
            // lastValue stays put below the threshold, so tiny steps add up: of two steps of
            // 0.0000006 from 0, the second counts as a move.
            if (std::abs (value - lastValue[(size_t) axis]) > kMoveThreshold)
            {
                lastValue[(size_t) axis] = value;
                changed[(size_t) axis] = true;
            }
        }
    }

    void Engine::applyAxes (const std::array<bool, kNumAxes>& changed)
    {
        for (int axis = 0; axis < kNumAxes; ++axis)
        {
            if (! changed[(size_t) axis])
                continue;
            // When two changed axes share a target, the later axis writes last and its value
            // stands.
            const int p = axisTarget (axis);
            if (p >= 0)
                setup.targets[(size_t) p]->setValueNotifyingHost (lastValue[(size_t) axis]);
        }
    }

    void Engine::blendCorners()
    {
        // With the dot in the middle each weight is 0.25. A target starting at 0.4 and held by two
        // upward corners gets 0.4 + 2 * 0.6 * 0.25 = 0.7; if one of them pulls down, it gets 0.4 +
        // 0.15 - 0.1 = 0.45.
        const auto weights = cornerWeights (lastValue[0], lastValue[1]);

        std::array<int, kNumCorners> owner {};
        std::array<bool, kNumCorners> down {};
        for (int k = 0; k < kNumCorners; ++k)
        {
            owner[(size_t) k] = cornerTarget (k);
            down[(size_t) k] = cornerDown (k);
        }

        for (int i = 0; i < kNumCorners; ++i)
        {
            const int p = owner[(size_t) i];
            // Each target is handled once, at its first corner, with the pulls of all its corners
            // summed. An empty corner counts as seen and is skipped.
            bool seen = p < 0;
            for (int k = 0; k < i && ! seen; ++k)
                seen = owner[(size_t) k] == p;
            if (seen)
                continue;

            // Blending from the touch's start value keeps the result dependent on the dot alone;
            // blending from the current value would creep further at each move. The current value
            // serves only a target assigned after the touch opened.
            float start = targetValue (p);
            for (const auto& entry : touched)
            {
                if (entry.first == p)
                {
                    start = entry.second;
                    break;
                }
            }

            float v = start;
            for (int k = 0; k < kNumCorners; ++k)
                if (owner[(size_t) k] == p)
                    v += cornerPull (start, weights[(size_t) k], down[(size_t) k]);

            setup.targets[(size_t) p]->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, v));
        }
    }

    //==============================================================================================
    void Engine::runDrive (double dt)
    {
        const double beats = driveBeats (driveRate());

        double phase = 0.0;
        // The song position sets the phase directly, so the same beat gives the same phase after a
        // jump. At 4 beats per turn, beat 6 is phase 1.5.
        if (songPlaying.load())
        {
            const double position = songBeats.load();
            phase = std::isfinite (position) ? position / beats : 0.0;
        }
        else
        {
            double tempo = hostTempo.load();
            if (! std::isfinite (tempo) || tempo <= 1.0)
                tempo = kDefaultTempo;
            // With the song stopped the phase runs on by time: 0.016 s at 120 beats per minute and
            // 4 beats per turn adds 0.008 of a turn.
            drivePhase += dt * tempo / 60.0 / beats;
            if (! std::isfinite (drivePhase))
                drivePhase = 0.0;
            phase = drivePhase;
        }

        const int shape = driveShape();
        const auto point = shape == drift ? driftPoint (phase)
                                          : drivePoint (shape, phase, driveSize(), driveCentre.x, driveCentre.y);

        // ignoreMoves stays down here on purpose: the listener must flag these writes, or the
        // targets would not follow the drive.
        if (auto* x = padParams[0])
            x->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, point.x));
        if (auto* y = padParams[1])
            y->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, point.y));
    }

    juce::Point<float> Engine::driftPoint (double phase)
    {
        const double quarters = 4.0 * phase;
        // The lower bound keeps a real quarter from equalling the marker for no leg yet.
        const int q = juce::jmax (kNoDriftQuarter + 1, floorToInt32 (quarters));

        // Any other quarter starts a new leg, also an earlier one after the song jumps back. The
        // leg begins at the last goal, so successive legs join.
        if (q != driftQuarter)
        {
            driftFrom = driftQuarter == kNoDriftQuarter ? driveCentre : driftTo;
            const float h = driveSize() * 0.5f;
            const float rx = driftRandom.nextFloat();
            const float ry = driftRandom.nextFloat();
            // With size 0.7, h is 0.35; a random 0.75 then puts the goal 0.175 above the centre,
            // at 0.675 for a centre of 0.5.
            driftTo = { juce::jlimit (0.0f, 1.0f, driveCentre.x + h * (2.0f * rx - 1.0f)),
                        juce::jlimit (0.0f, 1.0f, driveCentre.y + h * (2.0f * ry - 1.0f)) };
            driftQuarter = q;
        }

        // The fraction is taken in double and narrowed afterwards, since a float would lose it at
        // large phases. The cosine eases the leg in and out: f of 0.25 gives about 0.15, and 0.5
        // gives 0.5.
        const auto f = static_cast<float> (quarters - std::floor (quarters));
        const float e = 0.5f - 0.5f * std::cos ((float) vorn::tembra::kPi * f);
        return driftFrom + (driftTo - driftFrom) * e;
    }
}
