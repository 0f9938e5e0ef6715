#pragma once

#include "engine/Engine.h"
#include "midi/MidiMap.h"
#include "model/ParamTable.h"
#include "model/Pattern.h"
#include "pad/PadEngine.h"
#include "processor/CordWiring.h"
#include "processor/Ferry.h"
#include "processor/HostClock.h"
#include "processor/MessageThreadHold.h"
#include "processor/ParameterTree.h"
#include "processor/Recorder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vorn::tembra
{
    struct CordFlip;

    // The first base of the processor, so the last part of it to go: a hold on the message
    // thread taken when the processor's end begins lasts until every member and the
    // AudioProcessor itself are gone.
    struct EndHold
    {
        MessageThreadHold endHold;
    };
}

// The plug-in object: buses, the 444 parameters, the one undo history, the engine, the live
// editable state and its 128-pattern bank, the MIDI map and the recorder. A host, or the
// standalone application's plug-in holder, makes one and keeps it for the whole run.
//
// It also answers VST3's question for a main input itself (JUCE 7 finds the extensions by
// casting the processor): the instrument has only the side-chain input.
struct VornTembraProcessorProbe;

class VornTembraProcessor : private vorn::tembra::EndHold,
                            public juce::AudioProcessor,
                            public juce::VST3ClientExtensions,
                            private juce::Timer
{
public:
    static constexpr int numParams = vorn::tembra::kNumParams; // table parameters
    static constexpr int numHostParams = numParams + 4;        // and the four pad parameters
    static constexpr int numSlots = 128;                       // patterns of the bank
    static constexpr int numLines = vorn::tembra::kNumLines;
    static constexpr int maxRecordedPerTick = 32;
    static constexpr int timerMs = 50;
    // How long a host thread that asks for the state, a program or the processor's end waits
    // for the message thread, unless offThreadWaitMs is set otherwise.
    static constexpr int defaultOffThreadWaitMs = 3000;

    using Controls = std::array<float, numParams>;

    // The editable state one undo step restores as a whole.
    struct Held
    {
        juce::String presetName { "INIT" };
        std::int32_t program = 0;
        std::int32_t factory = -1;     // factory preset the state came from, -1 none
        std::int32_t selectedLine = 0; // 0..7, the line the desk edits
        vorn::tembra::Pattern pattern; // working copy of bank slot currentPattern
        vorn::tembra::Cords cords;
        juce::String kitName;
        juce::String sequenceName;
        std::int32_t currentPattern = 0; // bank slot 0..127 of pattern
    };

    // A stored VAIVÉN point.
    struct Shore
    {
        juce::String name;
        std::array<float, numParams> values {};
    };

    // The RANDOM tool's live amount: where a roll started, where it goes and where it stands,
    // and the amounts past which stepped controls, steps and the cords take their rolled form.
    struct LiveRoll
    {
        std::array<float, numParams> fromValues {}, toValues {}, lastValues {}, switchAt {};
        Held fromHeld, toHeld, lastHeld;
        std::array<std::array<float, vorn::tembra::kStepsPerLine>, numLines> stepAt {};
        float cordAt = 0.5f;
        bool heldLive = true; // pattern and cords still follow the amount
    };

    VornTembraProcessor();
    ~VornTembraProcessor() override;

    // "Line 1" .. "Line 8", the names of the line-output buses.
    static juce::StringArray lineNames();

    // Makes the plug-in's editor for a processor. The plug-in's entry (editor/PluginEntry.cpp)
    // installs it before it makes a processor, so the processor never links the window itself;
    // a processor made without it (the core's tests, tools) offers JUCE's generic editor.
    using EditorFactory = juce::AudioProcessorEditor* (*) (VornTembraProcessor&);
    static std::atomic<EditorFactory> editorFactory;

    // juce::AudioProcessor ---------------------------------------------------------------------
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // juce::VST3ClientExtensions: no main input, only the side chain.
    bool getPluginHasMainInput() const override { return false; }

    // Editable state ---------------------------------------------------------------------------

    // Every edit below tells its caller whether it recorded an undo step, so the window promises
    // an undo only then. The edits, the loads, the strokes, the RANDOM roll and the timer's work
    // belong to the message thread (or to a host's thread that holds it still, as a state read
    // does); debug builds assert it.

    // One undoable edit of the live Held: a transaction named after label, the edit, and when
    // pattern or cords changed the hand-over to the engine and one HeldSwap. An empty edit does
    // nothing.
    bool heldStep (juce::String const& label, std::function<void (Held&)> edit);

    // Records one HeldSwap from before to the live Held, joining the open transaction; false when
    // the undo manager dropped it (an action performed while it undoes or redoes).
    bool addHeldStep (Held const& before);
    // The same for an edit that moved the cords to other places (ahead maps each cord of before
    // to its place now): the stored patterns follow them, and undo puts them back as they were.
    bool addHeldStepFollowing (Held const& before, vorn::tembra::CordMap const& ahead);

    // Hand-over of the live Held: the pattern by the slot rule, then the cords, then activeLine.
    void publishHeld();
    // The pattern tagged with its bank slot: the engine takes it only while that slot plays.
    void publishPattern (vorn::tembra::Pattern const& pattern, int slot);
    // The pattern as the one to play now on slot, forgetting any queued switch.
    void publishForcedPattern (vorn::tembra::Pattern const& pattern, int slot);
    void publishCords();

    // Sets the 440 table parameters to plain values inside the transaction name (callers pass
    // HistoryNames::name of their label). Values within 1e-6 of the current ones, and values
    // that are not finite, are left alone. True when a parameter the user owns changed, so the
    // transaction holds it.
    bool setValues (std::array<float, numParams> const& values, juce::String const& name);

    // Moves at most 32 live-recorded notes into the pattern as one undo step.
    bool takeRecorded();

    // Follows a pattern switch the engine made on its own at a PATTERN CHANGE boundary.
    void catchUpWithEngine();

    // Cords equality by which every edit decides whether it changed anything: the counts and the
    // used cords (patterns compare with Pattern's own operator==).
    static bool sameCords (vorn::tembra::Cords const& a, vorn::tembra::Cords const& b) noexcept;

    // Step, line, pattern and cord edits, strokes and the RANDOM roll --------------------------
    // Message thread. Lines, steps, slots and cords are 0-based; an index outside its range makes
    // the edit do nothing. Every edit is one undo step named after its label, choosePattern none.

    enum class RowOp : int
    {
        doubled = 0,
        shiftedLeft,
        shiftedRight,
        reversed,
        euclid,
        random,
        halfSpeed,
        doubleSpeed
    };

    bool changeStep (int line, int step, juce::String const& what, std::function<void (vorn::tembra::Step&)> edit);
    bool toggleTrig (int line, int step);
    bool toggleLockTrig (int line, int step);
    bool clearLocks (int line, int step);
    bool setLineLength (int line, int length);
    bool setLineSpeed (int line, int speed);
    bool clearLine (int line);
    bool pasteSteps (int line, int start, std::vector<vorn::tembra::Step> const& steps, juce::String const& label);
    void choosePattern (int slot);
    void queuePattern (int slot);               // switch to slot at the PATTERN CHANGE boundary
    void refreshQueuedPattern();                // a waiting switch takes its bank slot again
    static juce::String patternName (int slot); // "A01" .. "H16"; empty outside 0..127
    bool pastePattern();
    bool clearPattern();
    bool rowOp (int line, RowOp op, int k);

    // The index of the cord, -1 when refused; *recorded, when given, tells whether a new cord was
    // plugged in (a cord already there records nothing).
    int addCord (vorn::tembra::Cord const& cord, bool* recorded = nullptr);
    bool removeCord (int index);
    bool setCordAmount (int index, float amount);
    bool setCordAnchor (int index, bool on);
    // A stroke records nothing until endStroke, which records the whole drag as one step.
    void beginStroke();
    void strokeCable (int line, int step, int cord, float value);
    bool endStroke (juce::String const& label);

    // Rolls steps, locks and cords of the selected line (every line with "EVERY LINE") of target,
    // drawing from rollRandom; publishes nothing and records nothing.
    void rollHeld (Held& target, std::array<float, numParams> const& values, juce::StringArray const& parts, float amount);
    void rollCords (Held& target, int line, float amount);
    // Sets parameters, Held, pattern and cords for a RANDOM amount between liveRoll's two ends.
    void blendLive (float amount);
    // ORIGINAL, or BACK TO RANDOM while the original shows: the 440 values and the Held before
    // the first roll, or the roll as it was last left, as one undo step named so. The live
    // pattern's edits are stored into their bank slot first and the stored patterns follow the
    // cords; the live amount ends. Nothing without a roll to go back to; a swap that changes
    // nothing records nothing. True when an undo step was recorded.
    bool toggleOriginal();

    // The 440 plain parameter values as the parameters hold them now.
    Controls currentValues() const;

    // Presets, kits and sequences ------------------------------------------------------------
    // Message thread. Each apply is one undo step, also when nothing changes, and returns true
    // once it is recorded; it keeps MIDI IN, TEMPO, the VAIVÉN controls and PATTERN CHANGE, and
    // ends an adjustable RANDOM roll. The callers report what happened.

    enum class FileKind : int
    {
        preset = 0,
        kit,
        sequence
    };

    // Applies factory preset index as a preset; false, changing nothing, outside the list.
    bool loadFactoryPreset (int index);
    // Applies a user file of any kind as a preset named after the file; false, changing
    // nothing, when the file cannot be read.
    bool loadPresetFile (juce::File const& file);
    // Every parameter but SEQUENCER, SWING and the kept ones, and the cords; the steps stay.
    bool applyKit (Controls const& values, vorn::tembra::Cords const& cords, juce::String const& name);
    // SEQUENCER, SWING and the pattern; the sound and the cords stay.
    bool applySequence (Controls const& values, vorn::tembra::Pattern const& pattern, juce::String const& name);
    // Reads a preset, kit or sequence file without changing the live state: the parameter
    // defaults overwritten by the file's values, and the live Held with the file's pattern,
    // cords, kit and sequence names. False, filling in nothing, for a file that is missing, too
    // large, not in the plain XML form the instrument writes, or not a state of this instrument.
    bool readPresetFile (juce::File const& file, Controls& values, Held& held);
    // Writes the state as a file of the kind, its presetName the file's name; false when the
    // folder cannot be made or the file not written.
    bool writePresetFile (juce::File const& file, FileKind kind);
    static juce::File getUserPresetFolder();
    static juce::File getUserKitFolder();
    static juce::File getUserSequenceFolder();
    // ".tembra", ".tembrakit", ".tembraseq".
    static juce::String fileExtension (FileKind kind);

    // Drops the RANDOM roll memory: nothing to go back to, no live amount to drag.
    void endRandomRoll();

    // MIDI follow-up -------------------------------------------------------------------------
    // The message thread's half of MIDI control, first in every timer tick: learned links and
    // learn hints, program changes and the nine MIDI actions, told through onStatus.
    void runMidi();
    // The action name, "PAD X".."PAD W" or the parameter's upper-cased name; empty otherwise.
    juce::String describeMidiTarget (int target) const;
    static juce::String getMidiActionName (int action);
    // Whether the MIDI action RANDOM asked for a roll since the last call, which takes the
    // request: the window's timer then rolls the RANDOM dock.
    bool takeRandomRequest() noexcept
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        return std::exchange (randomRequest, false);
    }

    // The wait of a host thread for the message thread, in milliseconds; a test that sits such
    // a wait out on purpose makes it short.
    std::atomic<int> offThreadWaitMs { defaultOffThreadWaitMs };

    // The menu group of a pad target position: "LINE n", "LARGA DISTANCIA", "OUTPUT" or "PLAY";
    // empty outside the list.
    std::function<juce::String (int)> targetGroupName;

    // The engine, from the message thread ----------------------------------------------------
    // The flags the window sets and reads, what it reads of the engine, and the HEAR queue;
    // the rest of the engine belongs to the audio thread.
    std::atomic<bool>& standalonePlay() noexcept { return engine.standalonePlay; }
    std::atomic<bool>& fillOn() noexcept { return engine.fillOn; }
    std::atomic<bool>& recordOn() noexcept { return engine.recordOn; }
    std::atomic<std::int32_t>& activeLine() noexcept { return engine.activeLine; }
    bool playing() const noexcept { return engine.playing.load(); }
    int currentSlot() const noexcept { return engine.currentSlot.load(); }
    // The slot waiting for its PATTERN CHANGE boundary, -1 when none.
    int queuedSlot() const noexcept { return engine.requestedSlot.load(); }
    float heardFrequency() const noexcept { return engine.heardFrequency.load(); }
    int heardRoot() const noexcept { return engine.heardRoot.load(); }
    // A HEAR note on or off for a line; false when 64 notes wait already and it is dropped.
    bool pushUiNote (int line, int note, float velocity, bool on) { return engine.pushUiNote (line, note, velocity, on); }
    // The engine's display record as its last block left it.
    vorn::tembra::View readView() { return engine.readView(); }

    // Members, in construction order --------------------------------------------------------

    std::function<void (const juce::String&)> onStatus;
    juce::UndoManager undoManager { 60000, 50 };
    vorn::tembra::ParameterTree parameters;
    std::array<juce::RangedAudioParameter*, numParams> params {};
    std::array<std::atomic<float>*, numParams> rawValues {};

private:
    // What only the audio thread touches is private, in its place of the construction order:
    // the controls each block renders from and the engine. The message thread reaches the
    // engine through the members above; tests look inside through VornTembraProcessorProbe.
    Controls controls {};
    vorn::tembra::Engine engine;

public:
    Held held;
    std::vector<vorn::tembra::Pattern> patternBank;
    std::optional<vorn::tembra::Pattern> patternClipboard;
    std::optional<Held> strokeSnapshot;
    // An open stroke's name, given as it begins, for whatever else ends it: a preset, kit or
    // sequence load, or the desk letting its step go, first records the stroke as its own undo
    // step under this name (closeStroke), so no edit is live without its undo step.
    juce::String strokeLabel;
    void beginStroke (juce::String const& label)
    {
        beginStroke();
        strokeLabel = label;
    }
    bool closeStroke() { return endStroke (strokeLabel); }
    std::array<std::optional<Shore>, 8> shores;

    // VAIVÉN and the host state --------------------------------------------------------------
    // The shores' hand-over to the audio thread and the crossing processBlock runs with it.
    vorn::vaiven::Ferry ferry;
    // Installs the eight shores (slot 0 stands for the knobs) and hands B..H to the ferry.
    void putShores (std::array<std::optional<Shore>, 8> const& s);
    // Replaces the shores as one undo step named after label; an empty label joins the open one.
    bool changeShores (std::array<std::optional<Shore>, 8> const& s, juce::String const& label);
    // The 440 plain values VAIVÉN plays now: the knobs and the shores blended by the crossing's
    // own rule at the point the last block left it; the knobs while VAIVÉN is off.
    Controls crossingNow() const;
    // KEEP: what VAIVÉN plays now becomes the knobs, VAIVÉN goes off and rests at A, and the
    // RANDOM roll memory ends, as one undo step named "VAIVÉN  KEEP". While VAIVÉN is off it
    // keeps nothing, records nothing and leaves the RANDOM memory alone. True when it recorded.
    bool keepCrossing();
    // The parameter tree with the Held's names, selected line, pattern and cords: what the host
    // state and the user's preset, kit and sequence files store.
    juce::ValueTree makeStateTree();
    // Reads the pattern, cords, kit and sequence names of such a tree into the live Held.
    void readHeldTree (juce::ValueTree const& tree);
    // The last state written or read, given to a host that asks off the message thread while
    // the message thread cannot be reached.
    juce::CriticalSection lastStateLock;
    juce::MemoryBlock lastState;
    // Cleared when the processor goes: a state read left for the message thread to run later
    // looks at it first.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

private:
    std::vector<float> morphIn, morphOut; // the VAIVÉN crossing's work space

public:
    std::optional<std::array<float, numParams>> rollOriginalValues;
    std::optional<Held> rollOriginalHeld;
    std::array<float, numParams> rolledValues {};
    Held rolledHeld;
    bool showingOriginal = false;
    std::optional<LiveRoll> liveRoll;
    std::optional<Held> liveDragStart;
    juce::Random rollRandom;
    std::unique_ptr<vorn::MidiMap> midiMap;
    std::atomic<std::int32_t> channel { 0 }; // MIDI input channel, 0 = any, 1..16
    std::atomic<std::int32_t> outChannel { 1 };
    std::atomic<bool> programChange { true };
    std::atomic<bool> thru { false };

private:
    juce::MidiBuffer midiScratch; // the MIDI stage's filter buffer

public:
    std::unique_ptr<vorn::pad::Engine> padEngine;

private:
    std::vector<float> sideChain; // the block's side chain, mixed to mono

public:
    // The WAV recording: the window's toggleRecording starts and stops it, processBlock feeds it.
    vorn::tembra::Recorder recorder;
    // Message thread: stops a recording the sample rate changed under and says so.
    void endStaleRecording();
    std::atomic<std::int32_t> outsMask { 0 }; // bit i: line i plays on its own output bus

    // Pad target list: the parameters the pad may play and their table indices, in table order.
    std::vector<juce::RangedAudioParameter*> padTargets;
    std::vector<int> padTargetIndices;

    // The buses a processor made for this wrapper declares.
    static BusesProperties busLayout (WrapperType wrapper);

private:
    void timerCallback() override;

    bool randomRequest = false; // raised by the MIDI action RANDOM, taken by takeRandomRequest

    // Construction: params, rawValues and controls from the tree, the pad target list and
    // targetGroupName.
    void bindParameters();
    // Construction: the pad engine on the pad target list with the nine factory templates.
    void makePadEngine();
    // True while the pad's open touch plays the parameter at this processor index.
    bool padDrives (int index) const;

    // Undo and redo of a HeldSwap: the whole Held but the selected line, with the bank kept
    // in step and the result handed over.
    void swapTo (Held const& target);

    // Audio callback helpers.
    vorn::tembra::Transport readTransport (int numSamples);
    const float* mixSideChain (juce::AudioBuffer<float>& buffer, int start, int numSamples);
    vorn::multiout::Targets lineTargets (juce::AudioBuffer<float>& buffer, int start, int numSamples);
    void render (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& mainBus, juce::MidiBuffer& midi,
                 vorn::tembra::Transport const& transport);
    void feedRecorder (juce::AudioBuffer<float>& mainBus, int numSamples);
    void feedPad (vorn::tembra::Transport const& transport);

    // The stored patterns follow a RANDOM blend that moves the live cords to other places.
    void followCordPlaces (vorn::tembra::Cords const& from, vorn::tembra::Cords const& to, vorn::tembra::CordMap const& ahead);
    std::shared_ptr<const vorn::tembra::CordFlip> lastCordFlip; // the blends' last change of places

    juce::MidiBuffer midiPiece; // events of one piece of a block longer than the prepared size
    int preparedBlock = 0;      // largest block the engine was prepared for; 0 before prepare

    // The host's song position, carried between an LV2 host's reports.
    vorn::tembra::HostClock hostClock;

    friend struct VornTembraProcessorProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornTembraProcessor)
};
