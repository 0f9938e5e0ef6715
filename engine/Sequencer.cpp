/*
 * Turns a block's beat range, MIDI messages and UI notes into one bounded event list, then carries
 * out each event through dispatch. The scheduling half mostly just appends, while the dispatch
 * half changes the line states, which steps and played notes share: gate, heldNote and gateSamples
 * together tell who owns a sounding note. Step events hold only indices into a pattern, so a
 * switch event has to be dispatched before the steps that were scanned from nextPattern.
 */
#include "engine/Engine.h"

#include "model/Conditions.h"
#include "model/ControlValues.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The step sequencer: which steps, notes and switches a block holds and what each does when its
// sample is reached.
namespace vorn::tembra
{
    namespace
    {
        constexpr int kLineByChannel = 1;
        constexpr double kBoundaryTolerance = 0.000000001;
        constexpr float kMidiVelocityScale = 0.007874016f; // 1 / 127
        constexpr float kMinNoteVelocity = 0.05f;
        constexpr float kStepFlash = 0.6f;
        constexpr double kMinTempo = 20.0;

        // Truncation toward zero into [lo, hi]; NaN gives lo.
        int truncateInto (double value, int lo, int hi) noexcept
        {
            // The negated comparison is what sends NaN to lo. Both bounds are tested before the
            // cast, because converting an out-of-range double to int is undefined.
            if (! (value > lo))
                return lo;
            if (value >= hi)
                return hi;
            return static_cast<int> (value);
        }

        int loopLength (const LineSeq& line) noexcept
        {
            // At least 1, so the length can be a divisor, and at most kStepsPerLine, so an index
            // taken modulo it stays inside the steps array.
            return std::clamp (static_cast<int> (line.length), 1, kStepsPerLine);
        }

        double stepBeats (const LineSeq& line) noexcept
        {
            // A speed factor of 1 gives a quarter of a beat per step, a factor of 2 gives 0.125.
            return 0.25 / getSpeed (line.speed);
        }

        bool hasTrigOrLock (const Step& step) noexcept
        {
            return step.trig || step.lockTrig;
        }

        bool linePlaysAnything (const LineSeq& line) noexcept
        {
            const int length = loopLength (line);
            for (int s = 0; s < length; ++s)
                if (hasTrigOrLock (line.steps[s]))
                    return true;
            return false;
        }

        std::int64_t positiveModulo (std::int64_t value, std::int64_t modulus) noexcept
        {
            // The % operator keeps the sign of the dividend, so -1 in a loop of 16 would give -1;
            // adding 16 and reducing again gives 15.
            return ((value % modulus) + modulus) % modulus;
        }

        bool listsCord (const std::int32_t* list, int count, int cord) noexcept
        {
            return std::find (list, list + count, cord) != list + count;
        }
    }

    int Engine::stepSamples (const LineSeq& line, double tempo) const noexcept
    {
        // A step of 0.25 beats at 120 BPM and 48000 Hz is 0.25 * 60 / 120 * 48000 = 6000 samples.
        // The result is at least 1 because dispatchStep divides by it.
        const double samples = stepBeats (line) * 60.0 / std::max (tempo, kMinTempo) * sampleRate;
        return std::max (1, truncateInto (samples, 0, std::numeric_limits<int>::max()));
    }

    bool Engine::appendEvent (const Event& event) noexcept
    {
        // A full list drops the new event and keeps the earlier ones, so the order of adding
        // decides what survives.
        if (eventCount >= maxEvents)
            return false;
        events[eventCount++] = event;
        return true;
    }

    //==============================================================================================
    // Scheduling

    void Engine::scan (const Pattern& pattern, const Controls& controls, double from, double to, double origin,
                       double beatsPerSample, int blockLength, bool setCurrent)
    {
        // The range is half open: a step exactly on the seam of two adjoining ranges belongs to
        // the second one only. An empty range or a NaN bound ends here.
        if (! (from < to))
            return;

        const float swingControl = std::isfinite (controls[kSwing]) ? controls[kSwing] : 0.0f;

        for (int line = 0; line < numLines; ++line)
        {
            const auto& seq = pattern.lines[line];
            const int length = loopLength (seq);
            const double beats = stepBeats (seq);
            const double swing = swingControl * beats;

            // Counts steps from beat 0 without wrapping. The current step is taken from it before
            // silent lines are skipped, so a line without trigs still shows its position.
            const auto first = static_cast<std::int64_t> (std::floor (from / beats));
            if (setCurrent)
                lineStates[(size_t) line].currentStep = static_cast<std::int32_t> (positiveModulo (first, length));

            // A line without any trig cannot add events; skipping it also bounds the loop below
            // by the event limit, however long the range is.
            if (! linePlaysAnything (seq))
                continue;

            const auto last = static_cast<std::int64_t> (std::floor (to / beats));
            // Looks one step beyond the range on both sides, since swing and micro timing can move
            // a neighbouring step into it. Starting at 0 keeps the index and iteration from going
            // negative.
            for (auto j = std::max<std::int64_t> (first - 1, 0); j <= last + 1 && eventCount < maxEvents; ++j)
            {
                const int index = static_cast<int> (j % length);
                const auto& step = seq.steps[index];
                if (! hasTrigOrLock (step))
                    continue;

                // Swing delays odd j: with 0.25 beats per step and a swing of 0.2, step 3 falls at
                // 0.75 + 0.05 = 0.8. Parity follows the running count, so in a loop of odd length
                // the same step swings on every other pass.
                const double time = static_cast<double> (j) * beats + ((j % 2) != 0 ? swing : 0.0) + step.micro * beats;
                if (! (from <= time && time < to))
                    continue;

                Event event;
                // Measured from origin, not from, because both halves of a split block need
                // offsets from the block's start. The clamp keeps rounding from placing an event
                // past the last sample.
                event.sampleOffset = truncateInto ((time - origin) / beatsPerSample, 0, blockLength - 1);
                event.line = line;
                event.step = index;
                // The number of whole passes before this one: j = 35 in a loop of 16 is step 3 of
                // iteration 2. The trig conditions are tested against it.
                event.iteration = j / length;
                event.kind = stepEvent;
                appendEvent (event);
            }
        }
    }

    void Engine::scheduleSteps (const Controls& controls, const Transport& transport, const BlockTime& time)
    {
        const double start = time.start;
        const double end = time.end;
        const bool sequencerOn = isOnFromHalf (controls[kSeqOn]);

        if (switchArmed.load())
        {
            double period = 0.0;
            switch (nextChangeMode)
            {
                // Waits for the line whose loop lasts longest in beats: 16 steps of 0.25 beats
                // give a period of 4, whatever the shorter lines do.
                case 0:
                    for (const auto& seq : livePattern.lines)
                        period = std::max (period, loopLength (seq) * stepBeats (seq));
                    break;
                case 1: period = 1.0 * std::max (transport.timeSigNumerator, 1); break;
                case 2: period = 2.0 * std::max (transport.timeSigNumerator, 1); break;
                case 3: period = 4.0 * std::max (transport.timeSigNumerator, 1); break;
                // A period of 0 puts the boundary at the block's start, so the switch is
                // immediate.
                default: period = 0.0; break;
            }

            // The next multiple of the period at or after start. The tolerance lets a start that
            // rounding put just past a boundary still count as on it: a quotient of 2.0000000005
            // gives 2, not a wait until 3.
            const double boundary = period > 0.0 ? std::ceil (start / period - kBoundaryTolerance) * period : start;
            // If the boundary lies beyond this block, the switch stays armed and the live pattern
            // is scanned as usual below.
            if (end > boundary)
            {
                Event event;
                event.sampleOffset = truncateInto ((boundary - start) / time.beatsPerSample, 0, time.numSamples - 1);
                event.line = -1;
                event.kind = switchEvent;
                // Added ahead of the steps, so they cannot crowd it out of the list, and also when
                // the sequencer is off.
                appendEvent (event);

                if (sequencerOn)
                {
                    // The live pattern supplies the steps before the boundary and the next pattern
                    // those from it on. Only the first scan may set the current step.
                    scan (livePattern, controls, start, boundary, start, time.beatsPerSample, time.numSamples, true);
                    scan (nextPattern, controls, boundary, end, start, time.beatsPerSample, time.numSamples, false);
                }
                return;
            }
        }

        if (sequencerOn)
            scan (livePattern, controls, start, end, start, time.beatsPerSample, time.numSamples, true);
    }

    void Engine::addMidiEvents (const Controls& controls, const juce::MidiBuffer& midi, int numSamples)
    {
        const int mode = truncateInto (controls[kMidiMode], 0, 1);
        const int selectedLine = std::clamp (static_cast<int> (activeLine.load()), 0, numLines - 1);

        for (const auto message : midi)
        {
            // Note and control change messages have three bytes; shorter ones, such as program
            // change, are passed over.
            if (message.numBytes < 3 || message.data == nullptr)
                continue;

            const int status = message.data[0];
            // Values from 0xF0 up are system messages, whose low four bits are not a channel.
            if (status < 0x80 || status >= 0xF0)
                continue;

            const int type = status & 0xF0;
            const int channel = (status & 0x0F) + 1;
            int line = selectedLine;
            if (mode == kLineByChannel)
            {
                // Channels above the line count are ignored, not folded onto an existing line.
                if (channel > numLines)
                    continue;
                line = channel - 1;
            }

            const int number = message.data[1] & 0x7F;
            const int value = message.data[2] & 0x7F;

            Event event;
            // The clamp needs a block of at least one sample.
            event.sampleOffset = std::clamp (message.samplePosition, 0, numSamples - 1);
            event.line = line;
            event.note = number;

            if (type == 0x90 && value > 0)
            {
                event.velocity = static_cast<float> (value) * kMidiVelocityScale;
                event.kind = noteOnEvent;
                appendEvent (event);
            }
            else if (type == 0x80 || type == 0x90)
            {
                // By MIDI convention a note-on with velocity 0 is a release, so it arrives here
                // too.
                event.kind = noteOffEvent;
                appendEvent (event);
            }
            else if (type == 0xB0 && (number == 123 || number == 120))
            {
                // All notes off / all sound off: every line at once, before any event plays.
                for (auto& state : lineStates)
                {
                    state.gate = false;
                    state.heldNote = -1;
                    state.gateSamples = -1;
                }
            }
        }
    }

    void Engine::addUiNoteEvents (const UiNote* notes, int noteCount)
    {
        for (int i = 0; i < noteCount; ++i)
        {
            // No sampleOffset is set, so Event's default decides where in the block the note
            // lands.
            Event event;
            event.line = std::clamp (static_cast<int> (notes[i].line), 0, numLines - 1);
            event.note = notes[i].note;
            event.velocity = notes[i].velocity;
            event.kind = notes[i].on ? noteOnEvent : noteOffEvent;
            appendEvent (event);
        }
    }

    //==============================================================================================
    // Dispatch

    void Engine::dispatch (const Event& event, const Controls& controls, const BlockTime& time, int sampleIndex)
    {
        switch (event.kind)
        {
            case stepEvent: dispatchStep (event, controls, time); break;
            case noteOnEvent: noteOn (event.line, event.note, event.velocity, time, sampleIndex); break;
            case noteOffEvent: noteOff (event.line, event.note); break;
            case switchEvent: switchPattern(); break;
            case hopEvent: hop (controls); break;
            default: break;
        }
    }

    void Engine::dispatchStep (const Event& event, const Controls& controls, const BlockTime& time)
    {
        const int line = event.line;
        if (line < 0 || line >= numLines || event.step < 0 || event.step >= kStepsPerLine)
            return;

        auto& state = lineStates[(size_t) line];
        const auto& seq = livePattern.lines[line];
        const auto& step = seq.steps[event.step];
        // The step is read again from the pattern that is live now. After a cancelled switch, an
        // event scanned from nextPattern can point at a step with neither trig nor lock.
        if (! hasTrigOrLock (step))
            return;

        const auto iteration = event.iteration;
        // Set before the condition is tested and even if the step then fails, so the first pass is
        // the one in which any step with a trig or lock was reached.
        if (state.firstIteration < 0)
            state.firstIteration = iteration;

        const auto condition = getCondition (step.condition);
        bool pass = true;
        switch (condition.kind)
        {
            // With a = 2 and b = 4 this passes in iterations 1, 5, 9 and so on. The max keeps the
            // modulus from being 0.
            case Condition::ratio: pass = (iteration % std::max (condition.b, 1)) == condition.a - 1; break;
            case Condition::fill: pass = fillOn.load(); break;
            case Condition::notFill: pass = ! fillOn.load(); break;
            case Condition::pre: pass = state.preResult; break;
            case Condition::notPre: pass = ! state.preResult; break;
            case Condition::nei: pass = line > 0 && lineStates[(size_t) line - 1].preResult; break;
            case Condition::notNei: pass = line == 0 || ! lineStates[(size_t) line - 1].preResult; break;
            case Condition::first: pass = iteration == state.firstIteration; break;
            case Condition::notFirst: pass = iteration != state.firstIteration; break;
            default: pass = true; break;
        }

        // Only a step that passes its condition and may miss draws, so the chance sequence
        // advances once per step actually tested.
        bool fire = pass;
        if (pass && step.probability < 1.0f)
            fire = step.probability > chance.nextFloat();

        // The range test relies on pre, notPre, nei and notNei being adjacent in the enum. Neither
        // these nor certain steps store a result: if a 50% step misses and a plain step follows, a
        // later pre step still sees the miss.
        const bool neighbourCondition = condition.kind >= Condition::pre && condition.kind <= Condition::notNei;
        const bool certain = condition.kind == Condition::always && ! (step.probability < 1.0f);
        if (! neighbourCondition && ! certain)
            state.preResult = fire;

        if (! fire)
            return;

        // Parameter locks hold until the line's next fired step, a switch or a stop.
        state.restHeld = false;
        std::fill (std::begin (state.locked), std::end (state.locked), false);
        const int lockCount = std::clamp (static_cast<int> (step.lockCount), 0, kMaxLocks);
        for (int i = 0; i < lockCount; ++i)
        {
            const auto& lock = step.locks[i];
            if (lock.param >= 0 && lock.param < numLineControls && std::isfinite (lock.value))
            {
                state.locked[lock.param] = true;
                state.lockValue[lock.param] = lock.value;
            }
        }

        // Cable locks: only for cords that end on this line.
        const auto* lineCords = cordsTo[line];
        // Clears just the cords that end on this line, so the cable locks set by other lines stay
        // in force.
        const int lineCordCount = cordsToCount[line];
        for (int i = 0; i < lineCordCount; ++i)
            cableLockOn[lineCords[i]] = false;
        const int cableCount = std::clamp (static_cast<int> (step.cableLockCount), 0, kMaxCableLocks);
        for (int i = 0; i < cableCount; ++i)
        {
            // The cord number is checked against the live cords before it is used as an index; a
            // lock on another line's cord is ignored.
            const auto& cable = step.cableLocks[i];
            if (cable.cord >= 0 && cable.cord < liveCords.count && listsCord (lineCords, lineCordCount, cable.cord)
                && std::isfinite (cable.amount))
            {
                cableLockOn[cable.cord] = true;
                cableLockAmount[cable.cord] = cable.amount;
            }
        }

        const int samplesPerStep = stepSamples (seq, time.tempo);

        if (step.slide)
        {
            // Slides advance once per sub-block: 6000 samples in sub-blocks of 32 would give 187
            // of them. At least 1 avoids dividing by 0.
            const int blocks = std::max (1, samplesPerStep / subBlockLength);
            for (int k = 0; k < numLineControls; ++k)
            {
                // Every control ramps from its present value, even in the middle of a slide, and
                // unlocked ones head back to their unlocked setting.
                const float target = state.locked[k] ? state.lockValue[k] : controls[(size_t) (line * numLineControls + k)];
                state.slideStep[k] = (target - state.current[k]) / static_cast<float> (blocks);
            }
            state.slideBlocks = blocks;
        }
        else
        {
            // Stops a ramp that an earlier slide step may have left running.
            state.slideBlocks = 0;
        }

        if (step.trig)
        {
            wakeLine (line, currentSample);
            // The sequencer takes the line over from any held key. A later release of that key
            // leaves the gate alone, because gateSamples is no longer negative.
            state.heldNote = -1;
            // A length of 0.5 with 6000 samples per step opens the gate for 3000; zero, negative
            // or NaN lengths give 1 sample.
            const int gateLength = std::max (1, truncateInto (step.length * samplesPerStep, 0, std::numeric_limits<int>::max()));
            // Must be read before the gate is opened below, as it decides whether a slide strikes
            // again.
            const bool wasOpen = state.gate;

            const auto note = static_cast<float> (step.note);
            if (step.slide)
            {
                // A slide takes exactly one step to reach the note and ignores the glide time: 60
                // to 72 over 6000 samples moves 0.002 per sample.
                state.pitchTarget = note;
                state.pitchSamples = samplesPerStep;
                state.pitchStep = (note - state.pitch) / static_cast<float> (samplesPerStep);
            }
            else
            {
                glideTo (state, step.note);
            }

            state.velocity = step.velocity;
            state.strikeRandom = 2.0f * state.random.nextFloat() - 1.0f;
            state.gate = true;
            state.gateSamples = gateLength;
            // The envelope follows the square root of the length, so 4 steps double it and a
            // quarter step halves it. The limits are reached at lengths of 1/16 and 16.
            state.envScale = (step.length == 1.0f || ! std::isfinite (step.length))
                                 ? 1.0f
                                 : std::clamp (std::sqrt (std::max (step.length, 0.0f)), 0.25f, 4.0f);

            // Sliding into a gate that is still open is legato: pitch and velocity change without
            // a new strike.
            if (! (step.slide && wasOpen))
                strike (line, step.velocity);

            if (step.retrigCount >= 2)
            {
                const double rateBeats = getRetrigRateBeats (step.retrigRate);
                const double interval = rateBeats * 60.0 / std::max (time.tempo, kMinTempo) * sampleRate;
                state.retrigInterval = std::max (8, truncateInto (interval, 0, std::numeric_limits<int>::max()));
                state.retrigCountdown = state.retrigInterval;
                // The count includes the strike just made, so 4 leaves 3. With velocity 0.8 and
                // slope -0.5 the last is 0.4, and each repeat changes by -0.4 / 3. A count of at
                // least 2 keeps that divisor above 0.
                state.retrigLeft = step.retrigCount - 1;
                state.retrigVelocity = step.velocity;
                const float last = std::clamp (step.velocity * (1.0f + step.retrigSlope), 0.02f, 1.0f);
                state.retrigVelocityStep = (last - step.velocity) / static_cast<float> (step.retrigCount - 1);
            }
            else
            {
                // A plain trig cancels repeats left over from an earlier step; a lock-only step
                // lets them run on.
                state.retrigLeft = 0;
            }
        }

        state.strikeFlash = std::max (state.strikeFlash, kStepFlash);
    }

    void Engine::glideTo (LineState& state, int note)
    {
        const float target = static_cast<float> (note);
        const float glideMs = state.current[kLineGlide];
        // 50 ms at 48000 Hz is 2400 samples. A glide shorter than one sample becomes a jump.
        const int glideSamples = isOn (glideMs) ? truncateInto (glideMs * 0.001 * sampleRate, 0, std::numeric_limits<int>::max()) : 0;
        if (glideSamples >= 1)
        {
            state.pitchTarget = target;
            state.pitchSamples = glideSamples;
            // Starts from the present pitch, so a note arriving during a glide bends on from
            // there.
            state.pitchStep = (target - state.pitch) / static_cast<float> (glideSamples);
        }
        else
        {
            state.pitch = target;
            state.pitchTarget = target;
            // Ends any glide still in progress, which would otherwise pull the pitch away from the
            // new note.
            state.pitchSamples = 0;
        }
    }

    void Engine::noteOn (int line, int note, float velocity, const BlockTime& time, int sampleIndex)
    {
        if (line < 0 || line >= numLines)
            return;

        wakeLine (line, sampleIndex);
        auto& state = lineStates[(size_t) line];
        state.heldNote = note;
        // Very soft notes are raised to 0.05 for playing, while recordNote below gets the velocity
        // as it came in.
        const float v = std::max (velocity, kMinNoteVelocity);
        glideTo (state, note);
        state.velocity = v;
        state.strikeRandom = 2.0f * state.random.nextFloat() - 1.0f;
        state.gate = true;
        // A negative count marks a gate with no set length, which noteOff may close.
        state.gateSamples = -1;
        state.envScale = 1.0f;
        strike (line, v);

        if (time.record)
            recordNote (line, note, velocity, time, sampleIndex);
    }

    void Engine::recordNote (int line, int note, float velocity, const BlockTime& time, int sampleIndex)
    {
        const auto& seq = livePattern.lines[line];
        // The sample's place in beats: 3000 samples into the block at 120 BPM and 48000 Hz adds
        // 0.125.
        const double position = time.start + sampleIndex * time.tempo / 60.0 / sampleRate;
        const double nearest = std::round (position / stepBeats (seq));
        if (! std::isfinite (nearest))
            return;
        const int length = loopLength (seq);
        // Rounding can reach the loop's end: beat 3.9 with 0.25 beats per step is 15.6, which
        // rounds to 16 and wraps to step 0 of 16.
        const auto step = static_cast<std::int32_t> (positiveModulo (static_cast<std::int64_t> (nearest), length));

        auto& fifo = recordedHits.fifo;
        // With the queue full the hit is dropped, since waiting would hold up the block.
        if (fifo.getFreeSpace() < 1)
            return;
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite (1, start1, size1, start2, size2);
        if (size1 + size2 < 1)
            return;
        // The free slot can be in either of the two ranges the fifo returns. finishedWrite comes
        // after the store, so a reader is not offered a hit before it is filled in.
        recordedHits.hits[size1 > 0 ? start1 : start2] = { line, step, note, velocity };
        fifo.finishedWrite (1);
    }

    void Engine::noteOff (int line, int note)
    {
        if (line < 0 || line >= numLines)
            return;

        auto& state = lineStates[(size_t) line];
        // Releasing a key other than the last one played changes nothing. A negative note releases
        // whichever is held.
        if (note >= 0 && state.heldNote >= 0 && state.heldNote != note)
            return;
        state.heldNote = -1;
        // A sequenced gate has a count of 0 or more and runs out by itself.
        if (state.gateSamples < 0)
            state.gate = false;
    }

    void Engine::switchPattern()
    {
        // The message thread's forced publication clears the flag to cancel a switch; a switch
        // happens only if the flag is still set at this moment.
        if (! switchArmed.exchange (false))
            return;

        livePattern = nextPattern;
        currentSlot = nextSlot;
        requestedSlot = -1;
        for (auto& state : lineStates)
        {
            // Iterations keep counting from beat 0 across a switch, so the first pass has to be
            // learned anew: it may be iteration 5. Gates and pitches are left as they are, so
            // sounding notes carry over.
            state.firstIteration = -1;
            state.slideBlocks = 0;
            state.restHeld = false;
            std::fill (std::begin (state.locked), std::end (state.locked), false);
        }
        std::fill (std::begin (cableLockOn), std::end (cableLockOn), false);
    }
}
