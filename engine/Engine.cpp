/*
 * Runs the engine block by block and exchanges data with the message thread. Patterns, cords and
 * UI notes are written to pending copies under handOffLock, and process() takes them at the start
 * of a block if the lock is free. It then reads the transport, gathers sequenced and played notes
 * into one sorted event list, renders in short sub-blocks and applies the effects. Meters and
 * positions go back through publishView() and readView() under a second lock. Until prepare() has
 * sized the send buffers, process() only clears the output.
 */
#include "engine/Engine.h"

#include "engine/LineStages.h"
#include "engine/Platform.h"
#include "model/Conditions.h"
#include "model/ControlValues.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"

#include <algorithm>
#include <cmath>

namespace vorn::tembra
{
    namespace
    {
        // Song positions beyond this many beats are held here, so step indices stay exact integers.
        constexpr double kMaxBeats = 1.0e12;

        // Checks all four indices, since takeCords() and the code after it use them directly as
        // array positions.
        bool cordIsUsable (const Cord& cord) noexcept
        {
            return cord.fromLine >= 0 && cord.fromLine < Engine::numLines
                   && cord.fromSource >= 0 && cord.fromSource < Engine::numSources
                   && cord.toLine >= 0 && cord.toLine < Engine::numLines
                   && cord.toDest >= 0 && cord.toDest < kNumDests;
        }
    }

    Engine::LineState::LineState()
    {
        // Each line starts from its own random seed; seedLineGenerators() replaces these when a
        // repeatable run is wanted.
        random.setSeedRandomly();
    }

    Engine::Engine()
    {
        // The look-up tables the audio thread reads are built here, on the constructing thread,
        // so their one-time allocation never happens inside process.
        getCondition (0);
        getLineSpec (0);
        getParamSpec (0);
    }

    //==============================================================================================
    // Message thread

    void Engine::publishPattern (const Pattern& pattern, int slot)
    {
        // There is one pending pattern, so a second publication before the next block replaces the
        // first. The slot tells takeHandOff() which pattern this edit belongs to: one for slot 3
        // is dropped if slot 5 is current by then.
        const juce::SpinLock::ScopedLockType lock (handOffLock);
        pendingPattern = pattern;
        pendingPatternSlot = slot;
        pendingForcedSlot = -1;
        patternPending = true;
    }

    void Engine::publishForcedPattern (const Pattern& pattern, int slot)
    {
        // The slot of -1 makes takeHandOff() accept this pattern whatever is current. A queued or
        // armed change is cancelled in the same locked section, so it cannot replace the forced
        // pattern afterwards.
        const juce::SpinLock::ScopedLockType lock (handOffLock);
        pendingPattern = pattern;
        pendingPatternSlot = -1;
        pendingForcedSlot = slot;
        patternPending = true;
        queuedPending = false;
        switchArmed = false;
        requestedSlot = -1;
        currentSlot = slot;
    }

    void Engine::publishCords (const Cords& cords)
    {
        const juce::SpinLock::ScopedLockType lock (handOffLock);
        pendingCords = cords;
        cordsPending = true;
    }

    void Engine::queuePattern (const Pattern& pattern, float patternChangeValue, int slot)
    {
        // Clamped before the integer cast, which is undefined for values out of range: 2.7 gives
        // mode 2, 9 gives 4 and a NaN gives 0.
        const auto mode = std::isfinite (patternChangeValue) ? std::clamp (patternChangeValue, 0.0f, 4.0f) : 0.0f;
        const juce::SpinLock::ScopedLockType lock (handOffLock);
        queuedPattern = pattern;
        patternChangeMode = static_cast<std::int32_t> (mode);
        queuedSlot = slot;
        queuedPending = true;
        requestedSlot = slot;
    }

    // Returns false when the queue is full and the note is not stored; the queue empties when a
    // block takes the hand-off.
    bool Engine::pushUiNote (int line, int note, float velocity, bool on)
    {
        const juce::SpinLock::ScopedLockType lock (handOffLock);
        if (uiNoteCount >= maxUiNotes)
            return false;
        const float level = std::isfinite (velocity) ? std::clamp (velocity, 0.0f, 1.0f) : 0.0f;
        // Line and note are forced into range here, so the audio thread can index with them. A
        // note-off carries velocity 0 whatever was passed.
        uiNotes[uiNoteCount++] = { std::clamp (line, 0, numLines - 1), std::clamp (note, 0, 127), on ? level : 0.0f, on };
        return true;
    }

    View Engine::readView()
    {
        // The view is copied whole under the lock. While it is held, publishView() gives up
        // instead of waiting, so the audio thread is not delayed.
        const juce::SpinLock::ScopedLockType lock (viewLock);
        return view;
    }

    int Engine::readRecordedHits (RecordedHit* dest, int maxHits)
    {
        if (dest == nullptr || maxHits <= 0)
            return 0;
        int taken = 0;
        // The queue is a ring, so the ready hits may come in two runs: with 8 places and 4 hits
        // from index 6, the first run is 6 and 7, the second 0 and 1. The places are released when
        // scope ends, after both copies.
        const auto scope = recordedHits.fifo.read (maxHits);
        for (int i = 0; i < scope.blockSize1; ++i)
            dest[taken++] = recordedHits.hits[scope.startIndex1 + i];
        for (int i = 0; i < scope.blockSize2; ++i)
            dest[taken++] = recordedHits.hits[scope.startIndex2 + i];
        return taken;
    }

    void Engine::seedLineGenerators (juce::int64 firstSeed)
    {
        for (int line = 0; line < numLines; ++line)
            lineStates[(size_t) line].random.setSeed (firstSeed + line);
    }

    //==============================================================================================
    // Preparation

    void Engine::prepare (double newSampleRate, int samplesPerBlock)
    {
        // The rate is settled first because the voices and effects prepared below, and the beat
        // arithmetic later, depend on it.
        sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : fallbackSampleRate;
        // The send buffers take this size, and process() uses their length as its limit: a longer
        // block is left silent.
        blockSize = std::max (samplesPerBlock, subBlockLength);
        sendEcho.setSize (2, blockSize);
        sendSpace.setSize (2, blockSize);
        sendEcho.clear();
        sendSpace.clear();
        prepareVoices();
        prepareEffects();
        outputGain = -1.0f;
        // Makes the next running block count as a fresh start, so runTransport() clears the lines'
        // iteration state.
        started = false;
    }

    //==============================================================================================
    // The block

    void Engine::process (const Controls& controls, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                          const Transport& transport, const vorn::multiout::Targets* targets, const float* sideChain)
    {
        // 1. The block's start time, for the load meter.
        const auto startTicks = platform::monotonicTicks();

        // 2. The engine overwrites the whole output.
        const int numSamples = buffer.getNumSamples();
        // Done before the early returns, so a block that cannot be rendered comes out silent
        // instead of passing its input on.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            platform::clearSamples (buffer.getWritePointer (channel), numSamples);

        // 3. Nothing to render, or more than the buffers prepared for (or no prepare yet).
        if (numSamples <= 0 || numSamples > sendEcho.getNumSamples())
            return;

        // 4. Hand-off, skipped for this block when the message thread holds the lock.
        UiNote notes[maxUiNotes];
        // Stays 0 when the lock is busy; the notes then remain queued for a later block.
        int noteCount = 0;
        takeHandOff (notes, noteCount);

        // 5.
        eventCount = 0;

        // 6. CRUCE restore.
        restoreCruce (controls);
        // Stored after the restore, so during that call the field still tells how CRUCE stood in
        // the block before.
        cruceWasOn = isOn (controls[kCruOn]);
        if (! cordsResolved)
            resolveCords();

        // 7. Transport.
        const auto time = runTransport (controls, transport, numSamples);

        // 8. Hops, the pattern switch and the scan, only while the transport runs.
        if (time.running)
        {
            scheduleHops (controls, time);
            scheduleSteps (controls, transport, time);
        }

        // 9.
        if (time.tempo > 0.0)
            lastBpm = time.tempo;
        // Unlike lastBpm, this takes a zero tempo too.
        blockTempo = time.tempo;
        markSequencedLines (controls, time);
        // The allowance grows with the block length, so replay work per sample is bounded alike
        // for short and long blocks.
        replayBudget = voice::kReplayPerSample * numSamples;

        // 10. Played notes.
        addMidiEvents (controls, midi, numSamples);
        // All sources of events must have been added by this point, because the sample loop walks
        // the sorted list once and does not go back.
        addUiNoteEvents (notes, noteCount);

        // 11.
        sortEvents (events, eventScratch, eventCount);

        // 12. Send buses, ESCUCHA and DIRECTORIO for the block.
        for (int channel = 0; channel < 2; ++channel)
        {
            // Needed because silent sub-blocks skip writeSums(): without it, SPACE and ECHO would
            // read an earlier block's send there.
            platform::clearSamples (sendEcho.getWritePointer (channel), numSamples);
            platform::clearSamples (sendSpace.getWritePointer (channel), numSamples);
        }
        beginListening (controls, sideChain, numSamples);

        // 13. Sub-blocks of 16 samples: controls, then per sample events, ESCUCHA, voices, sums.
        int nextEvent = 0;
        // The last sub-block takes what is left: 100 samples give six of 16 and one of 4. Controls
        // are updated once per sub-block, also for resting lines.
        for (int subStart = 0; subStart < numSamples; subStart += subBlockLength)
        {
            const int subLength = std::min (subBlockLength, numSamples - subStart);
            subBlockStart = subStart;
            for (int line = 0; line < numLines; ++line)
                updateControls (controls, line);

            // Every line resting, ESCUCHA too and no event due: the sub-block's sums are silence.
            const bool eventDue = nextEvent < eventCount && events[nextEvent].sampleOffset < subStart + subLength;
            // An event due inside the sub-block forces the full path, since it may start a resting
            // line.
            if (escuchaResting && ! eventDue
                && std::all_of (lineStates.begin(), lineStates.end(), [] (const LineState& s)
                                { return s.resting; }))
            {
                for (int channel = 0; channel < std::min (buffer.getNumChannels(), 2); ++channel)
                    platform::clearSamples (buffer.getWritePointer (channel) + subStart, subLength);
                // Leaves the ramp and the sample position as the full path would after its last
                // sample, for code that reads them later.
                rampFraction = 1.0f;
                currentSample = subStart + subLength - 1;
                continue;
            }

            for (int sample = subStart; sample < subStart + subLength; ++sample)
            {
                // Climbs to exactly 1 on the last sample: in steps of 1/16 in a full sub-block, of
                // 1/4 in one of 4 samples. Ramped controls therefore arrive at their targets
                // before the next update.
                rampFraction = static_cast<float> (sample - subStart + 1) / static_cast<float> (subLength);
                currentSample = sample;

                // Events are dispatched before their sample is rendered, so a note sounds from its
                // own offset. The test is "not later than" instead of "equal", so several events
                // on one sample, or one with an earlier offset, are still handled.
                while (nextEvent < eventCount && events[nextEvent].sampleOffset <= sample)
                    dispatch (events[nextEvent++], controls, time, sample);

                float mainL = 0.0f, mainR = 0.0f, echoL = 0.0f, echoR = 0.0f, spaceL = 0.0f, spaceR = 0.0f;
                listen (sideChain, sample, mainL, mainR);
                // The exact path renders line by line and leaves out resting lines here; the fast
                // path gets all lines in one call.
                if (exactFormulas)
                {
                    for (int line = 0; line < numLines; ++line)
                        if (! lineStates[(size_t) line].resting)
                            renderLine (line, time.tempo, mainL, mainR, echoL, echoR, spaceL, spaceR, targets, sample);
                }
                else
                {
                    renderLinesFast (time.tempo, mainL, mainR, echoL, echoR, spaceL, spaceR, targets, sample);
                }
                writeSums (buffer, sample, mainL, mainR, echoL, echoR, spaceL, spaceR);
            }
        }
        bringRestingLinesTo (numSamples);

        // 14. Whole-block effects.
        runSpace (controls, buffer, numSamples);
        // ECHO reads its own send, not the output SPACE wrote to, so the order does not feed one
        // into the other. The output stage has to follow both.
        runEcho (controls, buffer, numSamples);
        runOutput (controls, buffer, numSamples);

        // 15.
        publishView (controls, time, startTicks);
    }

    //==============================================================================================
    // Hand-off

    void Engine::takeHandOff (UiNote* notes, int& noteCount)
    {
        // Only tries the lock, because waiting could make the audio thread miss its deadline. On
        // failure nothing is lost: the pending flags and notes stay for the next block.
        const juce::SpinLock::ScopedTryLockType lock (handOffLock);
        if (! lock.isLocked())
            return;

        if (patternPending)
        {
            if (pendingPatternSlot < 0 || pendingPatternSlot == currentSlot.load())
            {
                livePattern = pendingPattern;
                // A switch made by this thread may have overwritten the slot the forced
                // publication stored; store it again so slot and pattern agree.
                if (pendingForcedSlot >= 0)
                    currentSlot = pendingForcedSlot;
            }
            // Cleared even when the slot did not match, so an edit of a pattern that is no longer
            // current is dropped instead of waiting for its slot to return.
            patternPending = false;
            pendingForcedSlot = -1;
        }

        if (queuedPending)
        {
            // This only arms the change; livePattern stays as it is until the switch is made,
            // which runTransport() does at once when the transport is stopped.
            nextPattern = queuedPattern;
            nextSlot = queuedSlot;
            nextChangeMode = patternChangeMode;
            queuedPending = false;
            switchArmed = true;
        }

        if (cordsPending)
        {
            takeCords();
            cordsPending = false;
        }

        // Copying and zeroing under the same lock hands each note over exactly once.
        noteCount = uiNoteCount;
        std::copy (uiNotes, uiNotes + uiNoteCount, notes);
        uiNoteCount = 0;
    }

    // Runs with handOffLock held. Takes the new cords and rebuilds what is derived from them: the
    // list of cords into each line, the flags for lines that feed cords, and the live amounts and
    // destinations.
    void Engine::takeCords()
    {
        const int oldCount = liveCords.count;
        liveCords = pendingCords;
        cordsResolved = false;
        // The count bounds the loops below, so it is limited before the first cord is touched.
        liveCords.count = std::clamp (liveCords.count, 0, maxCords);

        // A cord naming a line, source or destination outside its table keeps its place (cable
        // locks address cords by position) but becomes a silent anchored cord that no line lists,
        // so nothing ever indexes with its values.
        std::fill (std::begin (cordsToCount), std::end (cordsToCount), 0);
        std::fill (std::begin (cordsFrom), std::end (cordsFrom), false);
        for (int c = 0; c < liveCords.count; ++c)
        {
            auto& cord = liveCords.cords[c];
            if (cordIsUsable (cord))
            {
                // A non-finite amount becomes 0, so it cannot spread into the sums.
                cord.amount = std::isfinite (cord.amount) ? std::clamp (cord.amount, -1.0f, 1.0f) : 0.0f;
                cordsTo[cord.toLine][cordsToCount[cord.toLine]++] = c;
                // Global sources are shared by the lines, so such a cord does not mark its
                // from-line as feeding others.
                if (! isGlobalSource (cord.fromSource))
                    cordsFrom[cord.fromLine] = true;
            }
            else
            {
                cord = Cord();
                cord.amount = 0.0f;
                cord.anchored = true;
            }
            // Live amount and target start equal, so the new cords begin at their own amounts, not
            // at values left from the old set.
            liveAmount[c] = cord.amount;
            cordTarget[c] = cord.amount;
            liveDest[c] = cord.toDest;
        }

        for (int c = liveCords.count; c < maxCords; ++c)
            cableLockOn[c] = false;
        // With a different count a position may now mean another cord, so all locks are dropped:
        // going from 5 cords to 4 clears them, while 5 to 5 keeps them.
        if (liveCords.count != oldCount)
            std::fill (std::begin (cableLockOn), std::end (cableLockOn), false);
    }

    // The lines' cords as the block (or a hop) leaves them: taken, restored or moved, for the
    // fast engine's sums.
    void Engine::resolveCords() noexcept
    {
        // Leaves cordsResolved unset, so process() may call this again each block at the cost of
        // one test.
        if (exactFormulas)
            return;
        for (int line = 0; line < numLines; ++line)
            voice::resolveCords (lineStates[(size_t) line].cords, { cordsTo[line], (size_t) cordsToCount[line] }, liveCords,
                                 liveAmount, liveDest, lineStates, globalSources);
        cordsResolved = true;
    }

    //==============================================================================================
    // Transport

    Engine::BlockTime Engine::runTransport (const Controls& controls, const Transport& transport, int numSamples)
    {
        BlockTime time;
        time.numSamples = numSamples;

        double position = 0.0;
        // Either the host or the engine's own clock supplies play state, tempo and position. A
        // tempo that is not finite becomes 0, which counts as stopped below.
        if (transport.hostSync)
        {
            time.playFlag = transport.playing;
            time.tempo = finiteOr (transport.bpm, 0.0);
            position = finiteOr (transport.ppqPosition, 0.0);
        }
        else
        {
            time.playFlag = standalonePlay.load();
            time.tempo = finiteOr ((double) controls[kTempo], 0.0);
            position = standalonePpq;
        }

        time.start = std::clamp (position, -kMaxBeats, kMaxBeats);
        // A stopped block covers no song time; end moves on only when running.
        time.end = time.start;
        // Pressing play is not enough: without a positive tempo no beats pass. The recording flag
        // and the view follow playFlag, not this.
        time.running = time.playFlag && time.tempo > 0.0;
        playing = time.running;
        time.record = recordOn.load() && time.playFlag;

        if (time.running)
        {
            // At 120 BPM and 48 kHz this is 1/24000 beat, so a block of 480 samples spans 0.02
            // beats.
            time.beatsPerSample = time.tempo / 60.0 / sampleRate;
            time.end = std::clamp (time.start + numSamples * time.beatsPerSample, -kMaxBeats, kMaxBeats);
            // The next standalone block starts at exactly this block's end, so no step falls
            // between two blocks or into both.
            if (! transport.hostSync)
                standalonePpq = time.end;

            // Only the first running block after a stop or prepare() gets here, so iteration
            // counts and the earlier condition result start afresh with each play.
            if (! started)
            {
                for (auto& state : lineStates)
                {
                    state.firstIteration = -1;
                    state.preResult = false;
                }
                started = true;
            }
        }
        else
        {
            // The lines are stopped once, on the block where the transport halts; later stopped
            // blocks leave them alone, so played notes can go on.
            if (started)
                stopLines();
            if (switchArmed.load())
                switchPattern();
            started = false;
            // The engine's own clock rewinds on stop, so standalone play starts again from beat 0.
            if (! transport.hostSync)
                standalonePpq = 0.0;
        }

        return time;
    }

    // Marks the lines that the sequencer may sound in this block, so it needs the transport result
    // and the patterns already taken.
    void Engine::markSequencedLines (const Controls& controls, const BlockTime& time) noexcept
    {
        const bool sequencing = time.running && isOn (controls[kSeqOn]);
        const auto hasTrig = [] (const LineSeq& seq)
        {
            // Only steps within the line's length count: with a length of 2, a trig on the third
            // step does not mark the line. The clamp keeps the range inside the step array.
            const int length = std::clamp (seq.length, 1, kStepsPerLine);
            return std::any_of (seq.steps.begin(), seq.steps.begin() + length, [] (const Step& step)
                                { return step.trig; });
        };
        // A pattern armed to come next counts as well, so a line that has trigs only there is
        // marked before the switch.
        for (int line = 0; line < numLines; ++line)
            lineSequenced[line] = sequencing
                                  && (hasTrig (livePattern.lines[(size_t) line])
                                      || (switchArmed.load (std::memory_order_relaxed) && hasTrig (nextPattern.lines[(size_t) line])));
    }

    void Engine::stopLines()
    {
        for (auto& state : lineStates)
        {
            // A line with a held note keeps its gate open, so stopping the transport does not cut
            // a key that is still down.
            if (state.heldNote < 0)
                state.gate = false;
            // Drops the running gate countdown and the retrigs still owed, which would otherwise
            // carry over from the sequence just stopped.
            state.gateSamples = -1;
            state.retrigLeft = 0;
            std::fill (std::begin (state.locked), std::end (state.locked), false);
            state.firstIteration = -1;
            state.currentStep = -1;
        }
        std::fill (std::begin (cableLockOn), std::end (cableLockOn), false);
    }

    //==============================================================================================
    // View

    void Engine::publishView (const Controls& controls, const BlockTime& time, std::int64_t startTicks)
    {
        // When the reader holds the lock this block is not shown. The peaks are reset only further
        // down, so they are kept for the next publication.
        const juce::SpinLock::ScopedTryLockType lock (viewLock);
        if (! lock.isLocked())
            return;

        view.cruceOn = isOn (controls[kCruOn]);
        view.viewPlaying = time.playFlag;
        view.viewFill = fillOn.load();

        // A flash jumps up at once and then fades by block, 1, 0.8, 0.64, so a hop shorter than
        // the display's refresh can still be seen.
        view.hopFlash = std::max (0.8f * view.hopFlash, hopPulse);
        hopPulse = 0.0f;

        for (int c = 0; c < maxCords; ++c)
        {
            // Places beyond the live count show amount 0 and destination -1, so no removed cord
            // lingers in the view.
            const bool live = c < liveCords.count;
            view.cordAmount[c] = live ? liveAmount[c] : 0.0f;
            view.cordDest[c] = live ? liveDest[c] : -1;
        }

        const bool showSteps = time.running && isOn (controls[kSeqOn]);
        for (int line = 0; line < numLines; ++line)
        {
            auto& state = lineStates[(size_t) line];
            view.step[line] = showSteps ? state.currentStep : -1;

            // The line's highest level since the last publication wins over the fading old one;
            // clearing it starts a new measuring period.
            view.level[line] = std::max (0.85f * view.level[line], state.levelPeak);
            state.levelPeak = 0.0f;

            for (int s = 0; s < numSources; ++s)
            {
                auto value = std::max (0.8f * view.sourceLevel[line][s], state.sourcePeak[s]);
                state.sourcePeak[s] = 0.0f;
                // The global sources are kept once for all lines, in an array whose index 0 is
                // kSrcEscuchaEnvelope, hence the subtraction. The absolute value lets negative
                // swings show too.
                if (isGlobalSource (s))
                    value = std::max (0.8f * value, std::abs (globalSources[s - kSrcEscuchaEnvelope]));
                view.sourceLevel[line][s] = value;
            }

            view.strike[line] = std::max (0.8f * view.strike[line], state.strikeFlash);
            state.strikeFlash = 0.0f;

            // These three are the momentary values at the end of the block, with no peak hold or
            // fade.
            view.lfo[line] = state.sources[kSrcEsperaLfo];
            view.envelope[line] = state.sources[kSrcLlamadaEnv];
            view.deriva[line] = state.sources[kSrcDeriva];
        }

        // Measured from the top of process(), so it includes the effects and most of this method.
        const double elapsed = platform::secondsBetween (startTicks, platform::monotonicTicks());
        // The share of the block's own duration spent computing: 2 ms for 480 samples at 48 kHz,
        // which last 10 ms, is 0.2. The floor keeps the divisor above zero.
        const double load = elapsed / std::max (time.numSamples / sampleRate, 0.000001);
        // Smoothed so single slow blocks do not make the meter jump: from 0, a load of 0.2 first
        // shows as 0.02.
        view.cpuLoad = 0.9f * view.cpuLoad + 0.1f * static_cast<float> (load);
    }
}
