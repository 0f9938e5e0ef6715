#pragma once

#include "engine/BocinaFilter.h"
#include "engine/Echo.h"
#include "engine/Escucha.h"
#include "engine/Lanes.h"
#include "engine/LastResult.h"
#include "engine/NearbyPair.h"
#include "engine/SpaceReverb.h"
#include "engine/Targets.h"
#include "engine/Timbre.h"
#include "engine/Transport.h"
#include "engine/View.h"
#include "engine/VoiceDsp.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"
#include "model/Pattern.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace vorn::tembra
{
    // What the cords into a line apply on one sample: per destination the sum of the cords'
    // values, and for the trigger destinations (STRIKE, GATE, RESET) their largest value instead.
    struct CordSums
    {
        float sum[kNumDests] {};
        float trigMax[kNumDests] {};

        void add (int dest, float value) noexcept
        {
            if (isTriggerDest (dest))
                trigMax[dest] = std::max (trigMax[dest], value);
            else
                sum[dest] += value;
        }
    };

    // The cords into one line, resolved once for a stretch over which their destinations hold:
    // each usable cord's source as the address of the value it reads and its live amount as the
    // address of that amount, so a sample's sums take no look-ups and no checks. The adding cords
    // come first, then the trigger cords; of each, first the cords that are the first into their
    // destination (which start it from 0), then the others, in cord order (a destination takes
    // its cords in the order they stand). `sums` holds 0 for every destination no cord reaches.
    struct LineCords
    {
        struct Term
        {
            const float* source = nullptr;
            const float* amount = nullptr;
            std::uint32_t dest = 0;
        };

        Term terms[kMaxCords] {};
        // Ends of the four runs of terms: first adding, other adding, first trigger, other trigger.
        std::int32_t ends[4] {};
        CordSums sums;
    };

    // What every line's sample of the fast engine shares: the tempo, the rate, the sub-block's
    // ramp and where the lines play into.
    struct FastSample
    {
        double bpm = 0.0;
        float rate = 0.0f;
        float rampFraction = 1.0f;
        const vorn::multiout::Targets* targets = nullptr;
        int index = 0; // the sample of the block
    };

    // The running sums of one sample on lanes (the fast engine's): main left, right, ECHO left,
    // right; SPACE left, right in the first two lanes of the other.
    struct MixLanes
    {
        lanes::Floats4 mainEcho {};
        lanes::Floats4 space {};
    };

    // The audio engine: renders each block from the controls, the pattern and cords it was handed,
    // the block's MIDI, the transport and the side chain. The message thread hands data over
    // through slots under handOffLock and reads the View under viewLock; the audio thread only
    // ever tries those locks, so it never waits.
    class Engine
    {
    public:
        using Controls = std::array<float, kNumParams>;

        static constexpr int numLines = kNumLines;
        static constexpr int numLineControls = kParamsPerLine;
        static constexpr int numSources = kNumSources;
        static constexpr int maxCords = kMaxCords;
        static constexpr int maxEvents = 512;
        static constexpr int maxUiNotes = 64;
        static constexpr int recordedCapacity = 64;
        static constexpr int subBlockLength = 16;
        static constexpr double fallbackSampleRate = 48000.0;

        // Per-line state of the sequencer and the voice.
        struct LineState
        {
            LineState();

            float current[numLineControls] {};   // smoothed control values
            float slideStep[numLineControls] {}; // per-sub-block increment of a running slide
            std::int32_t slideBlocks = 0;        // sub-blocks left of the slide
            bool locked[numLineControls] {};     // control k is held by a parameter lock
            float lockValue[numLineControls] {};
            float pitch = 48.0f; // semitones on the MIDI note scale
            float pitchTarget = 48.0f;
            float pitchStep = 0.0f;
            std::int32_t pitchSamples = 0;
            std::int32_t heldNote = -1; // note holding the gate, -1 none
            bool gate = false;
            std::int32_t gateSamples = -1; // samples until a step's gate closes, -1 held
            float velocity = 0.8f;
            float envScale = 1.0f;
            std::int32_t retrigLeft = 0;
            std::int32_t retrigCountdown = 0;
            std::int32_t retrigInterval = 0;
            float retrigVelocity = 0.8f;
            float retrigVelocityStep = 0.0f;
            juce::Random random { 1 }; // the line's own generator, reseeded randomly
            float strikeRandom = 0.0f;
            float sources[numSources] {};    // current value of each cord source
            float sourcePeak[numSources] {}; // peaks since the last View publication
            float levelPeak = 0.0f;
            float strikeFlash = 0.0f;
            bool preResult = false;           // the line's last PRE result
            std::int64_t firstIteration = -1; // loop pass that first reached a step, -1 none
            std::int32_t currentStep = -1;

            // Voice state of the line (LineVoice.cpp): controls, pitch modulation, COLGAR, LLAMADA,
            // ESPERA, DERIVA, trigger latches, BOCINA and TIMBRE.
            float controlTarget[numLineControls] {};                   // this sub-block's unsmoothed values
            bool snap = true;                                          // the next update takes the targets at once
            float rampFrom[4] {};                                      // LEVEL, PAN, GATE LEVEL, OPEN at the sub-block start
            float pitchModA = 0.0f, pitchModB = 0.0f, pitchMod = 0.0f; // PITCH modulation, semitones
            float gateEnv = 0.0f, gatePeak = 0.0f;                     // COLGAR low-pass-gate envelope and its peak
            std::int32_t responseLeft = 0;                             // samples left of the COLGAR rise
            float gateLowA = 0.0f, gateLowB = 0.0f;                    // COLGAR's two one-pole low-pass states
            float colgarMix = -1.0f;                                   // COLGAR on/off crossfade; negative: take the switch
            float gateFollow = 0.0f;                                   // smoothed note gate
            std::int32_t envStage = 0;                                 // LLAMADA: 0 idle, 1 attack, 2 decay, 3 sustain, 4 release
            float envValue = 0.0f;
            double lfoPhase = 0.0; // ESPERA
            bool lfoRunning = true;
            float lfoFrom = 0.0f, lfoTo = 0.0f, lfoHold = 0.0f;
            float lfoFade = 1.0f;
            double derivaPhase = 0.0; // DERIVA
            float derivaFrom = 0.0f, derivaTo = 0.0f;
            bool strikeLatch = false, gateLatch = false, resetLatch = false;
            bool asleep = false;       // fallen silent: only what carries on exactly runs per sample
            bool exactFormulas = true; // the engine's exactFormulas, for the stages
            // Resting: asleep with nothing to run per sample (no cord touches the line, its
            // string and resonators are quiet, what it plays is silenced or has died away). Its
            // phases are brought forward from restFrom, a sample of the block, when a sub-block
            // starts or something wakes it; restLength counts the samples rested, restPhase holds
            // TIMBRE's phases as they stood when the rest began.
            bool resting = false;
            bool settled = false;     // the last control pass changed nothing
            bool restHeld = false;    // resting on controls that hold until the block ends
            bool restReplays = false; // TIMBRE sounds on behind a closed COLGAR: replayed on waking
            std::int32_t restFrom = 0;
            std::int64_t restLength = 0;
            double restPhase[3] {};
            LineCords cords; // the cords into the line and their sums on the present sample
            BocinaFilter bocina;
            TimbreVoice timbre;
            // LLAMADA, ESPERA, DERIVA and the pitch smoothing as the fast formulas read them.
            ModulationControls modulation;

            // The voice's costly pure functions as of the last sample, made again only when their
            // inputs change (LineVoice.cpp).
            struct Remembered
            {
                LastResult<1> pitchSmoothing, envFall, envDecayOctaves, envCurve, rateOctaves, frequency,
                    cutoffOctaves, gateFall, gateDecayOctaves, gatePower;
                LastResult<3> toneLow;
                NearbyPair gateCurvesNear; // the fast formulas' toneLow and gatePower
                LastResult<1, PanGains> pan;
            } remembered;

            // LEVEL's gain and PAN for the fast engine's sub-block while their ramps stand still
            // (LineStages.h, prepareGains).
            struct GainsPlan
            {
                bool still = false;
                float levelGain = 0.0f, pan = 0.0f;
            } gainsPlan;

            // COLGAR's controls as the fast formulas read them, decoded once per sub-block, and
            // the gate's fall expanded about the envelope (LineStages.h, prepareColgar and
            // gateFallNear).
            struct ColgarPlan
            {
                std::int32_t mode = 0;
                bool lean = false, rampsStill = false;
                float tone = 0.0f;
                struct Fall
                {
                    float decay = 0.0f, response = 0.0f;    // GATE DECAY and RESPONSE it was made for
                    std::uint32_t sumKey = 0, scaleKey = 0; // the DECAY cords and the step length, as bits
                    float at = 0.0f, reach = -1.0f, w = 0.0f, h0 = 0.0f, e0 = 0.0f, e1 = 0.0f, e2 = 0.0f, e3 = 0.0f;
                } fall;
            } colgarPlan;
        };

        // One HEAR note waiting in the hand-off queue.
        struct UiNote
        {
            std::int32_t line = 0;
            std::int32_t note = 60;
            float velocity = 0.0f;
            bool on = false;
        };

        // One timed event of the current block.
        struct Event
        {
            std::int32_t sampleOffset = 0;
            std::int32_t line = 0; // -1 for a pattern switch or a CRUCE hop
            std::int32_t step = 0;
            std::int32_t note = 60;
            float velocity = 0.0f;
            std::int64_t iteration = 0; // completed loops of the line (step events)
            std::int32_t kind = 0;
        };

        enum EventKind : std::int32_t
        {
            stepEvent = 0,
            noteOnEvent = 1,
            noteOffEvent = 2,
            switchEvent = 3,
            hopEvent = 4
        };

        // A note played while recording, waiting for the processor to write it into the pattern.
        struct RecordedHit
        {
            std::int32_t line = 0;
            std::int32_t step = 0;
            std::int32_t note = 60;
            float velocity = 0.8f;
        };

        // Single-producer (audio thread), single-consumer (message thread) ring of recorded notes.
        struct RecordedHits
        {
            juce::AbstractFifo fifo { recordedCapacity };
            RecordedHit hits[recordedCapacity] {};
        };

        // The timing of the block being rendered, worked out by the transport stage.
        struct BlockTime
        {
            int numSamples = 0;
            bool playFlag = false; // host play state or standalonePlay
            bool running = false;  // playFlag and a positive tempo
            double tempo = 0.0;    // BPM, the host's or TEMPO
            double start = 0.0;    // song position at the block start, beats
            double end = 0.0;      // song position at the block end, beats
            double beatsPerSample = 0.0;
            bool record = false; // recordOn and playFlag, read once per block
        };

        Engine();

        // Audio thread ------------------------------------------------------------------------

        // Renders one block into buffer (overwritten whole). targets may be null (every line into
        // the main mix); sideChain may be null (silence).
        void process (const Controls& controls, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                      const Transport& transport, const vorn::multiout::Targets* targets, const float* sideChain);

        // Called from prepareToPlay, never while process runs.
        void prepare (double newSampleRate, int samplesPerBlock);

        // Message thread ----------------------------------------------------------------------

        // Hands a pattern over tagged with its bank slot; the engine takes it only while that slot
        // plays (slot -1: always).
        void publishPattern (const Pattern& pattern, int slot);

        // Hands a pattern over as the one to play now on slot, forgetting any queued switch.
        void publishForcedPattern (const Pattern& pattern, int slot);

        void publishCords (const Cords& cords);

        // Queues a switch to pattern (bank slot) at the boundary chosen by the PATTERN CHANGE value.
        void queuePattern (const Pattern& pattern, float patternChangeValue, int slot);

        // Queues a HEAR note on or off; false when 64 notes already wait and the note is dropped.
        bool pushUiNote (int line, int note, float velocity, bool on);

        View readView();

        // Takes up to maxHits recorded notes, oldest first; returns how many were written to dest.
        int readRecordedHits (RecordedHit* dest, int maxHits);

        // Test hook: seeds line l's own generator with firstSeed + l, so renders that draw from
        // it repeat exactly.
        void seedLineGenerators (juce::int64 firstSeed);

        // Stable order of a block's events: by sample, a pattern switch first at equal samples,
        // then by line. scratch holds at least count events. Allocates nothing.
        static void sortEvents (Event* events, Event* scratch, int count) noexcept;

        // The engine as it was built, kept callable: true runs the library's elementary functions
        // everywhere and keeps every stage awake through silence; false (the default) runs the
        // approximations of engine/FastMath.h and lets silent stages sleep. The stages read
        // exactFormulas and stayAwake; the comparison tests and the benchmark's reference figure
        // set both, a test of sleep alone sets stayAwake alone.
        void setExactFormulas (bool exact) noexcept
        {
            exactFormulas = exact;
            stayAwake = exact;
            cordsResolved = false;
        }

        // Members ----------------------------------------------------------------------------

        bool exactFormulas = false; // the library's functions instead of engine/FastMath.h's
        // No stage sleeps through silence. Asleep, a line that has fallen silent (its gate closed,
        // its envelope ended, its sound below -140 dBFS, nothing reaching it through a cord) skips
        // its per-sample work until a strike, a note or a cord wakes it.
        bool stayAwake = false;

        double sampleRate = fallbackSampleRate;
        std::int32_t blockSize = 512;

        // Side-chain follower and key state (ESCUCHA, DIRECTORIO).
        float globalSources[4] {}; // sources 6..9: ESCUCHA ENVELOPE, HIT, PITCH, AUDIO IN
        bool dirOn = false;        // DIRECTORIO settings of the current block
        std::int32_t dirScale = 0;
        std::int32_t dirRoot = 0;

        std::array<LineState, numLines> lineStates {};

        bool lineControlDiscrete[numLineControls] {};             // switches and choices, looked up at prepare
        std::int32_t lineControlDiscreteMask[numLineControls] {}; // the same, all ones for true
        float controlSmoothing = 0.0f;                            // the controls' 5 ms one-pole per sub-block, set at prepare

        juce::SpinLock handOffLock;
        Pattern pendingPattern;
        Pattern livePattern;
        Cords pendingCords;
        Cords liveCords;
        bool patternPending = false;
        bool cordsPending = false;
        bool queuedPending = false;
        std::atomic<bool> switchArmed { false };
        std::int32_t pendingPatternSlot = -1;
        std::int32_t pendingForcedSlot = -1; // slot of a forced pending pattern, -1 none
        Pattern queuedPattern;
        Pattern nextPattern;
        std::int32_t patternChangeMode = 0;
        std::int32_t queuedSlot = -1;
        std::int32_t nextSlot = -1;      // audio side: the slot nextPattern belongs to
        std::int32_t nextChangeMode = 0; // audio side: the PATTERN CHANGE mode of nextPattern
        std::atomic<std::int32_t> currentSlot { 0 };
        std::atomic<std::int32_t> requestedSlot { -1 };
        std::atomic<bool> playing { false };

        UiNote uiNotes[maxUiNotes] {};
        std::int32_t uiNoteCount = 0;
        std::atomic<std::int32_t> activeLine { 0 };
        std::atomic<bool> standalonePlay { false };
        std::atomic<bool> fillOn { false };
        std::atomic<bool> recordOn { false };

        bool cableLockOn[maxCords] {};
        float cableLockAmount[maxCords] {};
        float liveAmount[maxCords] {};
        std::int32_t cordsTo[numLines][maxCords] {};
        std::int32_t cordsToCount[numLines] {};
        bool cordsResolved = false;  // the lines' resolved cords stand for the live cords as they are
        bool cordsFrom[numLines] {}; // some usable cord reads one of the line's sources
        // The sequencer may trig the line this block: the transport runs and its pattern (or the
        // queued one) has a trig step. Such a line plays on instead of resting with replays, so
        // its steps never wait for a replay.
        bool lineSequenced[numLines] {};
        std::int32_t replayBudget = 0;  // samples resting lines may still replay in this block
        std::int32_t subBlockStart = 0; // the sample of the block the current sub-block starts at
        std::int32_t currentSample = 0; // the sample of the block being rendered
        double blockTempo = 0.0;        // the block's tempo, for lines brought forward
        float cordTarget[maxCords] {};
        std::int32_t liveDest[maxCords] {};
        juce::Random crossRandom { 0x7E3B2A };
        float hopPulse = 0.0f;
        bool cruceWasOn = false;
        // The fast formulas' CRUCE glide of the cord amounts, the same for every cord while the
        // glide time and the tempo hold: made again only when its time or the rate moves.
        struct CruceGlide
        {
            double seconds = -1.0, rate = 0.0;
            float coefficient = 0.0f;

            float operator() (double glideSeconds, double sampleRate) noexcept
            {
                if (glideSeconds != seconds || sampleRate != rate)
                {
                    seconds = glideSeconds;
                    rate = sampleRate;
                    coefficient = dsp::smoothingCoefficientF (glideSeconds, sampleRate, 16.0);
                }
                return coefficient;
            }
        } cruceGlide;
        double standalonePpq = 0.0;
        bool started = false;
        double lastBpm = 120.0;

        Event events[maxEvents] {};
        std::int32_t eventCount = 0;
        Event eventScratch[maxEvents] {}; // work space of the event sort

        RecordedHits recordedHits;

        // ESCUCHA's detector with its readings for the editor, the SPACE reverb and ECHO.
        std::atomic<float> heardFrequency { 0.0f }; // Hz, the last frequency ESCUCHA detected
        std::atomic<std::int32_t> heardRoot { -1 }; // the key root followed, -1 none
        Escucha escucha { heardFrequency, heardRoot };
        bool escuchaResting = false; // ESCUCHA sleeps through the whole block
        vorn::SpaceReverb space;
        std::int32_t spaceType = 0; // SPACE TYPE of the previous block
        Echo echo;

        // Effects: SPACE reverb and ECHO lines, the send buses and the output gain.
        juce::AudioBuffer<float> sendEcho;
        juce::AudioBuffer<float> sendSpace;
        float outputGain = -1.0f; // negative: take the target gain at once
        float rampFraction = 1.0f;

        juce::SpinLock viewLock;
        View view {};

        juce::Random chance { 0x54454D42 }; // "TEMB", the CHANCE generator, never reseeded

    private:
        // Hand-off and transport (Engine.cpp).
        void takeHandOff (UiNote* notes, int& noteCount);
        void takeCords();
        void resolveCords() noexcept;
        BlockTime runTransport (const Controls& controls, const Transport& transport, int numSamples);
        void stopLines();
        void markSequencedLines (const Controls& controls, const BlockTime& time) noexcept;
        void publishView (const Controls& controls, const BlockTime& time, std::int64_t startTicks);

        // Step sequencer (Sequencer.cpp).
        void scheduleSteps (const Controls& controls, const Transport& transport, const BlockTime& time);
        void scan (const Pattern& pattern, const Controls& controls, double from, double to, double origin,
                   double beatsPerSample, int blockLength, bool setCurrent);
        void addMidiEvents (const Controls& controls, const juce::MidiBuffer& midi, int numSamples);
        void addUiNoteEvents (const UiNote* notes, int noteCount);
        bool appendEvent (const Event& event) noexcept;
        void dispatch (const Event& event, const Controls& controls, const BlockTime& time, int sampleIndex);
        void dispatchStep (const Event& event, const Controls& controls, const BlockTime& time);
        void noteOn (int line, int note, float velocity, const BlockTime& time, int sampleIndex);
        void noteOff (int line, int note);
        void glideTo (LineState& state, int note);
        void recordNote (int line, int note, float velocity, const BlockTime& time, int sampleIndex);
        void switchPattern();
        int stepSamples (const LineSeq& line, double tempo) const noexcept;

        // Line voice (LineVoice.cpp).
        void prepareVoices();
        void updateControls (const Controls& controls, int line);
        void strike (int line, float velocity);
        void wakeLine (int line, int sample);
        void bringRestingLinesTo (int blockEnd);
        void renderLine (int line, double bpm, float& mainL, float& mainR, float& echoL, float& echoR,
                         float& spaceL, float& spaceR, const vorn::multiout::Targets* targets, int sampleIndex);
        // The fast engine's sample of every line that does not rest, in line order, each line's
        // cord sums gathered from its resolved cords: renderLine's stages, its sums, peaks and
        // mix on lanes.
        void renderLinesFast (double bpm, float& mainL, float& mainR, float& echoL, float& echoR, float& spaceL,
                              float& spaceR, const vorn::multiout::Targets* targets, int sampleIndex);
        [[gnu::always_inline]] inline void renderLineFast (LineState& state, int line, const CordSums& mod,
                                                           const FastSample& sample, MixLanes& mix);

        // ESCUCHA, DIRECTORIO, sums, SPACE, ECHO and OUTPUT (Effects.cpp).
        void prepareEffects();
        void beginListening (const Controls& controls, const float* sideChain, int numSamples);
        void listen (const float* sideChain, int sampleIndex, float& mainL, float& mainR);
        void writeSums (juce::AudioBuffer<float>& buffer, int sampleIndex, float mainL, float mainR,
                        float echoL, float echoR, float spaceL, float spaceR);
        void runSpace (const Controls& controls, juce::AudioBuffer<float>& buffer, int numSamples);
        void runEcho (const Controls& controls, juce::AudioBuffer<float>& buffer, int numSamples);
        void runOutput (const Controls& controls, juce::AudioBuffer<float>& buffer, int numSamples);

        // CRUCE (Cruce.cpp).
        void restoreCruce (const Controls& controls);
        void scheduleHops (const Controls& controls, const BlockTime& time);
        void hop (const Controls& controls);
    };
}
