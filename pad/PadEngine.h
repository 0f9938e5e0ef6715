#pragma once

#include "pad/PadTemplates.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorn::pad
{
    // Watches the four pad parameters X, Y, Z, W and plays up to four target parameters with
    // them: in AXES mode each axis sets one target, in CORNERS mode the dot's position blends the
    // targets of the four corners. The drive moves the dot by itself in time with the song. The
    // settings live in the child "PAD" of the parameter state, so they are saved with it and
    // every change of them goes through its undo manager.
    //
    // Everything runs on the message thread but parameterChanged, which may run on any thread
    // (the audio thread for automation and MIDI links) and only raises atomic flags. The audio
    // callback stores hostTempo, songBeats and songPlaying after each block.
    class Engine : public juce::Timer,
                   public juce::AudioProcessorValueTreeState::Listener,
                   public juce::ValueTree::Listener
    {
    public:
        struct Setup
        {
            std::vector<juce::RangedAudioParameter*> targets; // what the pad may play; a position indexes it
            std::function<juce::String (int)> groupName;      // menu group of a target position
            std::vector<Template> factoryTemplates;
            juce::File userFile; // the user's template file
            bool allowRandom = true;
            juce::String idPrefix { "pad" }; // pad parameter ids: prefix + axis letter
        };

        // The tick's two time readings: the 32-bit millisecond counter (touch idle end) and the
        // high-resolution millisecond time (drive time step). Tests replace them.
        struct Clock
        {
            std::function<juce::uint32()> milliseconds = []
            { return juce::Time::getMillisecondCounter(); };
            std::function<double()> hiResMilliseconds = []
            { return juce::Time::getMillisecondCounterHiRes(); };
        };

        static constexpr int kNumAxes = 4;
        static constexpr int kTickMs = 16;
        static constexpr juce::uint32 kTouchIdleMs = 400; // a touch ends once more than this passed
        static constexpr float kMoveThreshold = 0.000001f;
        static constexpr double kMaxTickSeconds = 0.25;
        static constexpr double kDefaultTempo = 120.0;
        static constexpr float kDefaultSize = 0.7f;
        static constexpr int kDefaultRate = 2;
        static constexpr std::int32_t kNoDriftQuarter = std::numeric_limits<std::int32_t>::min();

        Engine (juce::AudioProcessorValueTreeState& parameters, Setup setup);
        ~Engine() override;

        // Reading the PAD child; an absent property reads as its default.
        bool isOn() const;
        bool isDriveOn() const;
        bool isHold() const;
        bool isCorners() const;
        int driveRate() const;   // clamped into 0..5
        int driveShape() const;  // as stored; drivePoint draws a CIRCLE outside 1..4
        float driveSize() const; // clamped into 0..1
        int axisTarget (int i) const;
        int cornerTarget (int i) const;
        bool cornerDown (int i) const;
        int target (int i) const;
        juce::String templateName() const;
        juce::String valueText (int position, float value) const;

        // Writing the PAD child (joins the undo manager's open transaction).
        void set (const juce::Identifier& name, const juce::var& value);
        void setDrive (bool on);
        void setHold (bool on);
        void applyTemplate (const Template& t, bool undoable);
        void ensureSetup();

        // The user template file. writeUserTemplates returns false when it wrote nothing: the
        // existing file could not be read whole (it is kept as it is) or the write failed.
        std::vector<Template> userTemplates() const;
        bool writeUserTemplates (const std::vector<Template>& templates) const;

        // Touches: change gestures held open on the targets while the pad plays them.
        void beginTouch();
        void endTouch();

        // Takes in the moves of the pad parameters and plays them on the targets, opening a
        // touch when the pad is on: what the tick does with moves, also run by the panel's
        // release so that the last move is played before the hand lets go.
        void playMoves();

        // Sets pad axis 0..3 to a normalised value that the engine does not take as a move: the
        // targets stay as they are (a missing parameter is left alone).
        void placeAxis (int axis, float value);

        // The tick, every kTickMs.
        void timerCallback() override;

        void parameterChanged (const juce::String& parameterID, float newValue) override;
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
        void valueTreeRedirected (juce::ValueTree& tree) override;

        juce::AudioProcessorValueTreeState& parameters;
        Setup setup;
        Clock clock;

        std::array<juce::AudioProcessorParameter*, kNumAxes> padParams {};
        std::array<std::atomic<bool>, kNumAxes> moved {};
        std::array<float, kNumAxes> lastValue {};
        bool touchOpen = false;
        bool handHeld = false;
        std::atomic<bool> ignoreMoves { false };
        std::atomic<bool> resetPending { false };
        juce::Point<float> touchDot { 0.5f, 0.5f };
        juce::Point<float> touchZW { 0.0f, 0.0f };  // Z and W when the open touch began
        std::vector<std::pair<int, float>> touched; // (target position, start value), slot order
        juce::uint32 touchTime = 0;
        std::atomic<std::int32_t> revision { 0 };
        std::atomic<double> hostTempo { kDefaultTempo };
        std::atomic<double> songBeats { 0.0 };
        std::atomic<bool> songPlaying { false };
        juce::Point<float> driveCentre { 0.5f, 0.5f };
        double drivePhase = 0.0;
        double lastTickMs = 0.0;
        std::int32_t driftQuarter = kNoDriftQuarter; // quarter turn of the current DRIFT leg; none yet
        juce::Point<float> driftFrom, driftTo;
        juce::Random driftRandom;

    private:
        juce::ValueTree padState() const;
        int position (const juce::var& id) const;
        float axisValue (int axis) const;
        float targetValue (int position) const;
        void takeInMoves (std::array<bool, kNumAxes>& changed);
        void applyAxes (const std::array<bool, kNumAxes>& changed);
        void blendCorners();
        void runDrive (double dt);
        juce::Point<float> driftPoint (double phase);

        // The pad parameter ids, built once so the listener compares without allocating.
        std::array<juce::String, kNumAxes> padIds;
        std::unordered_map<juce::String, int> positionOfId; // first position of each target id

        JUCE_DECLARE_NON_COPYABLE (Engine)
    };
}
