#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vorn
{
    // The table that turns incoming MIDI controls into actions on the instrument.
    //
    // A control change, a note or an NRPN on one MIDI channel is linked to one MIDI target: a
    // parameter (0..443, the 440 table parameters then the four pad parameters) or one of the
    // nine MIDI actions (100000 + 0..8). Links live in two layers, the user's (MIDI learn and the
    // file) and the controller map's; each layer is a fixed set of atomic cells, so the audio
    // thread reads them on every event without a lock while the message thread rewrites them.
    //
    // Writers keep one order so a reader never sees half a link: a CC link's flags before its
    // target, an NRPN slot's key last; when clearing, targets before flags and a slot's key first.
    class MidiMap
    {
    public:
        enum Source : int
        {
            controlChange = 0,
            note = 1,
            nrpn = 2
        };

        // How a control's value is read.
        enum Mode : int
        {
            absolute = 0,        // 7-bit position 0..127
            relativeTwos = 1,    // 1..63 up, 65..127 down (value - 128)
            relativeOffset = 2,  // value - 64
            relativeSignBit = 3, // bit 6 set means down, bits 0..5 the size
            fourteenBit = 4      // this CC the high half, CC + 32 the low half
        };

        static constexpr int kNumParameterTargets = 444;
        static constexpr int kFirstPadTarget = 440;
        static constexpr int kActionBase = 100000;
        static constexpr int kNumActions = 9;

        static constexpr int kCells = 2048; // 16 channels x 128 numbers
        static constexpr int kNrpnSlots = 128;
        static constexpr int kMaxNrpnNumber = 16383;
        static constexpr std::uint32_t kLearnedFlags = 0xFFF00000u; // range 0..1, absolute
        static constexpr int kMaxMapNameLength = 256;               // a controller map's name, as stored

        // One link as the map lists it.
        struct Link
        {
            int channel = 1; // 1..16
            int number = 0;  // CC 0..127, note 0..127 or NRPN 0..16383
            int target = -1; // MIDI target; -1 when unset
            int source = controlChange;
            int mode = absolute;
            float min = 0.0f; // normalised range the control sweeps; min may exceed max
            float max = 1.0f;
            bool invert = false;
            bool pickup = false;
            bool fromMap = false; // belongs to the controller-map layer
        };

        // A named front-panel job that controller maps and the product description address.
        struct Job
        {
            juce::String name;
            int target = -1;
        };

        // One layer of links; every cell an atomic 32-bit integer.
        struct Layer
        {
            Layer() noexcept;

            struct NrpnSlot
            {
                std::atomic<std::int32_t> slotKey { 0 }; // (channel << 14 | number) + 1; 0 = free
                std::atomic<std::int32_t> target { 0 };  // target + 1
                std::atomic<std::uint32_t> flags { 0 };
            };

            std::array<std::atomic<std::int32_t>, kCells> ccTarget;   // target + 1; 0 = no link
            std::array<std::atomic<std::int32_t>, kCells> noteTarget; // target + 1; 0 = no link
            std::array<std::atomic<std::uint32_t>, kCells> ccFlags;
            std::array<NrpnSlot, kNrpnSlots> nrpnSlots;

            // Empties every cell: all targets, then all flags, then each slot key first.
            void clear() noexcept;
            // Drops every link to the target (given as target + 1); lock-free, allocation-free.
            void dropTarget (std::int32_t targetPlusOne) noexcept;
            // A CC link: flags first, then the target.
            void storeCc (int cell, std::int32_t targetPlusOne, std::uint32_t flagWord) noexcept;
            // An NRPN link into the slot with the same key, else the first free one; false when
            // every slot holds another NRPN.
            bool storeNrpn (int channel, int number, std::int32_t targetPlusOne, std::uint32_t flagWord) noexcept;
            // The slot holding the key, or -1.
            int findNrpn (std::int32_t key) const noexcept;
            int countNrpnLinks() const noexcept;
            bool hasLinks() const noexcept;
        };

        // parameters: the 444 targets in target order (entries may be null); the map never
        // owns them. Reads "MIDI Map.xml" when it parses, without rewriting it.
        MidiMap (std::vector<juce::RangedAudioParameter*> parameters, juce::String product, bool mayWriteFiles = true);
        ~MidiMap();

        MidiMap (const MidiMap&) = delete;
        MidiMap& operator= (const MidiMap&) = delete;

        //==============================================================================
        // Cell and key arithmetic; the channel is clamped into 1..16 and the number masked, so
        // no input can index outside a layer.
        static int cellIndex (int channel, int number) noexcept
        {
            return (juce::jlimit (1, 16, channel) << 7) + (number & 127) - 128;
        }
        static std::int32_t nrpnKey (int channel, int number) noexcept
        {
            return (std::int32_t) ((juce::jlimit (1, 16, channel) << 14) | (number & kMaxNrpnNumber)) + 1;
        }

        // The flag word of a CC or NRPN link, and back. A word of 0 reads as the defaults.
        static std::uint32_t packFlags (int mode, float min, float max, bool invert, bool pickup) noexcept;
        static void unpackFlags (std::uint32_t word, Link& link) noexcept;

        static bool isAction (int target) noexcept { return target >= kActionBase && target < kActionBase + kNumActions; }
        bool isParameterTarget (int target) const noexcept;
        bool isTarget (int target) const noexcept { return isAction (target) || isParameterTarget (target); }
        // A switch or a two-way choice; the pad parameters are never on/off.
        bool isOnOffTarget (int target) const noexcept;
        // A choice of three or more entries.
        bool isSteppedTarget (int target) const noexcept;

        //==============================================================================
        // Every link of both layers, user layer first: CC links, notes, NRPNs, in table order.
        std::vector<Link> getLinks() const;

        // Audio thread: makes the learned link, after removing every other link to the target
        // from both layers. Only atomic stores; allocates nothing.
        void linkUser (Source source, int channel, int number, int target) noexcept;

        // Drops every link to the target in both layers, keeping the map before in undoTree,
        // and saves the file. Returns the save's result.
        bool forget (int target);
        // Clears both layers and the map's name, keeping the map before in undoTree, and saves
        // the file. Returns the save's result.
        bool forgetAll();
        // Clears the controller-map layer and the map's name (the learned links stay), keeping
        // the map before in undoTree, and saves the file. Returns the save's result.
        bool unloadControllerMap();
        // Puts back the map kept in undoTree, once, and saves the file. False when there was
        // nothing kept (nothing changes then) or the tree was not taken.
        bool undoLastChange();

        // "CC 21  ch 1  ENDLESS", "NOTE C3  ch 1", "NRPN 300  ch 1".
        static juce::String describeControl (const Link& link);
        // The text of a target: the action name, "PAD X".."PAD W", the parameter's upper-cased
        // name; empty outside the target space.
        static juce::String describeTarget (int target);
        // "RANDOM", "NEXT PRESET", ... for 0..8; empty otherwise.
        static juce::String actionName (int action);

        //==============================================================================
        // Learn, on the message thread (debug builds assert it, as they do for forget, the
        // follow-up and loading a controller map). Arming writes the baselines first and the
        // target last. Returns false (and arms nothing) for a target outside the target space.
        bool armLearn (int target) noexcept;
        bool armLearn (int target, std::uint32_t nowMs) noexcept;
        void cancelLearn() noexcept { learnTarget.exchange (-1); }
        // True once learnTimeoutMs have passed since arming, across a wrap of the counter.
        bool learnTimedOut (std::uint32_t nowMs) const noexcept { return (std::uint32_t) (nowMs - learnStartMs) >= learnTimeoutMs; }

        // What the audio thread left for the message thread since the last call: the learned
        // link, the hint a learn that gets nowhere earns, the MIDI action and the program change.
        struct FollowUp
        {
            enum class Hint
            {
                none,
                key,     // a key came while a knob was wanted
                arrival, // MIDI arrives, but nothing learnable
                silence  // nothing at all
            };

            Hint hint = Hint::none;      // each kind once per arming
            std::optional<Link> learned; // as the user layer now holds it
            int action = -1;             // 0..8, -1 none
            int program = -1;            // -1 none
        };

        // Message thread, the one read of what the audio thread posted: takes it all at once (a
        // post arriving meanwhile waits for the next call) and saves the map's file when a link
        // was learned. nowMs times the learn's hints.
        FollowUp takeFollowUp (std::uint32_t nowMs);

        // Whoever sets many parameters at once from outside MIDI calls this: every pickup link
        // then catches its parameter again.
        void raiseGeneration() noexcept { generation.fetch_add (1); }

        //==============================================================================
        // The 48 front-panel jobs, in table order, and storing them (names trimmed, upper-cased).
        static std::vector<Job> buildJobTable();
        void setJobs (std::vector<Job> table);

        //==============================================================================
        // The file and tree form of the map.
        juce::ValueTree toTree() const;
        juce::ValueTree linkTree (const Link& link) const;
        // Replaces both layers with what a MIDI_MAP tree holds; any other tree changes nothing.
        // Returns false when the tree was not taken, or when save was asked and failed.
        bool fromTree (const juce::ValueTree& tree, bool save);
        void readLink (const juce::ValueTree& tree, Layer& layer, Source groupSource);
        static int parseMode (const juce::String& text);
        static juce::String modeWord (int mode);
        // Writes "MIDI Map.xml"; true only when the file now holds the map.
        bool saveDefault() const;
        // Reads "MIDI Map.xml" into the map without saving; false when there is none usable.
        bool loadDefault();
        juce::File defaultFile() const;
        static juce::File controllersFolder();

        //==============================================================================
        // Controller maps: "*.vornmap" JSON files under controllersFolder() that describe a
        // hardware controller and what its controls drive in which products.
        struct LoadResult
        {
            bool ok = false;   // at least one link was made
            int linked = 0;    // links now in the controller-map layer
            int skipped = 0;   // assignments of the applied templates that cannot be used
            juce::String name; // the map's name as loaded
            juce::String message;
            bool saved = false; // "MIDI Map.xml" holds the loaded map
        };

        // 2 for this product, 1 for every product, 0 for another; an array scores its best.
        int matchesProduct (const juce::var& product) const;
        // Whether a parsed map file has a template for this product.
        bool fitsProduct (const juce::var& json) const;
        // The fitting map files, ordered naturally by name, ignoring case.
        std::vector<juce::File> findControllerMaps() const;
        // Reads a parsed map into the controller-map layer; name stands in for a missing or
        // empty "name".
        LoadResult loadControllerMap (const juce::var& json, const juce::String& name);
        // A map file as JSON: void when it is missing, too large, too deeply nested or no JSON.
        static juce::var readControllerMapFile (const juce::File& file);

        // The product description in Controllers/Products, written only when its text changed.
        juce::File productDescriptionFile() const;
        juce::String productDescriptionText() const;
        // True when the file holds the description afterwards (written now or already).
        bool writeProductDescription() const;

        //==============================================================================
        // The audio-thread stage, once per block: filters the block's MIDI by the listen channel
        // (0 = all) and program change, then walks the events through the map. Its own code never
        // waits and, once the two buffers have grown to the largest block, never allocates; the
        // parameters it sets notify their listeners through JUCE, which locks (see MidiStage.cpp).
        void midiStage (juce::MidiBuffer& midi, juce::MidiBuffer& scratch, int listenChannel, bool programChangeOn) noexcept;

        //==============================================================================
        const std::vector<juce::RangedAudioParameter*> paramList;
        const juce::String productName;
        juce::String controllerMapName;
        std::vector<Job> jobs;
        // The controller-map files the MIDI links menu listed when it last opened, in its order.
        std::vector<juce::File> controllerMapFiles;
        Layer userLayer;
        Layer mapLayer;
        juce::ValueTree undoTree;
        const bool writesFiles;

        // Hand-over between the audio thread and the message thread.
        std::atomic<std::int32_t> midiBlocks { 0 }; // blocks that carried MIDI
        std::atomic<std::int32_t> learnKeys { 0 };  // note-ons while learning a target that takes no note
        std::uint32_t learnStartMs = 0;             // millisecond counter at arming
        std::int32_t midiBlocksAtArm = 0;
        std::int32_t learnKeysAtArm = 0;
        std::uint32_t learnTimeoutMs = 4000;
        bool timeoutHintShown = false;
        bool keyHintShown = false;
        std::atomic<std::int32_t> learnTarget { -1 };   // target waiting for a learn; -1 none
        std::atomic<std::int32_t> learnResult { 0 };    // (cell + 1) | source << 16; 0 none
        std::atomic<std::int32_t> pendingAction { -1 }; // action 0..8 posted by the audio thread
        std::atomic<std::int32_t> pendingProgram { -1 };
        std::atomic<std::int32_t> nrpnLinkCount { 0 }; // NRPN slots in use in both layers
        std::atomic<std::int32_t> generation { 0 };

    private:
        // The audio thread's state: the stage alone reads and writes it.
        std::array<std::uint8_t, kCells> lastCc {};             // last raw value of every (channel, CC)
        std::array<std::uint8_t, kCells> caught {};             // pickup has taken over
        std::array<float, kCells> lastOut {};                   // last value a pickup link computed; -1 none
        std::array<std::uint8_t, 2 * kNrpnSlots> nrpnCaught {}; // slot, + 128 for the map layer
        std::array<float, 2 * kNrpnSlots> nrpnLast {};
        std::array<std::int32_t, 16> nrpnNumber {};  // per channel, from CC 99 and CC 98
        std::array<std::uint8_t, 16> dataMsb {};     // per channel, the last CC 6
        std::array<std::uint8_t, 16> rpnSelected {}; // per channel: CC 101/100 came after CC 99/98
        std::int32_t seenGeneration = -1;

        enum class Kind : std::uint8_t
        {
            none,
            continuous,
            onOff,
            stepped
        };

        Kind kindOf (int target) const noexcept
        {
            return target >= 0 && target < (int) targetKinds.size() ? targetKinds[(size_t) target] : Kind::none;
        }

        static std::vector<Kind> classify (const std::vector<juce::RangedAudioParameter*>& params);
        static std::map<juce::String, int> indexIds (const std::vector<juce::RangedAudioParameter*>& params);
        int targetOfId (const juce::String& id) const;
        void recountNrpnLinks() noexcept;
        // Keeps the map in undoTree, clears the controller-map layer (and the learned one when
        // user is set) and the map's name, and saves.
        bool clearKeeping (bool user);

        // Audio-thread helpers of the stage.
        void filterBlock (juce::MidiBuffer& midi, juce::MidiBuffer& scratch, int listenChannel, bool programChangeOn) noexcept;
        void resetPickupIfNeeded() noexcept;
        void handleNoteOn (int channel, int noteNumber) noexcept;
        void handleControlChange (int channel, int controller, int value) noexcept;
        void applyNrpn (const Layer::NrpnSlot& slot, int value14, int pickupIndex) noexcept;
        void applyContinuous (juce::RangedAudioParameter& p, float x, std::uint32_t flagWord,
                              std::uint8_t& caughtCell, float& lastCell) noexcept;
        void applyRelative (int target, int steps, std::uint32_t flagWord) noexcept;
        void toggle (juce::RangedAudioParameter& p) noexcept;
        void fire (int target) noexcept;
        void captureLearn (Source source, int channel, int number, std::int32_t armed) noexcept;

        const std::vector<Kind> targetKinds;
        const std::map<juce::String, int> targetsById; // first target of each parameter id
    };
}
