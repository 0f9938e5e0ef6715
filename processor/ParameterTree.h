#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vorn::tembra
{
    // The processor's parameter tree, attached to the one undo manager, that records into the
    // undo history only the parameter changes a user made.
    //
    // JUCE's tree copies every changed value into its ValueTree through the undo manager on a
    // timer, whoever changed it. Host automation, MIDI-mapped controls and the pad's drive would
    // then join whatever transaction is open and grow it without bound. This tree takes over that
    // copy (same 100 ms period): a change counts as the user's when it is made on the message
    // thread while a change gesture of that parameter is open (a knob drag, setValues, a RANDOM
    // blend) and the parameter is not being driven by another part of the program; such a change
    // is written through the undo manager. Every other change is written into the ValueTree
    // without it, so the history never sees it.
    class ParameterTree : public juce::AudioProcessorValueTreeState,
                          private juce::AudioProcessorParameter::Listener
    {
    public:
        ParameterTree (juce::AudioProcessor& processor, juce::UndoManager& undoManager,
                       const juce::Identifier& type, ParameterLayout layout);
        ~ParameterTree() override;

        // Writes every parameter value that changed since the last call into the ValueTree now,
        // the user's changes through the undo manager (into the transaction open now). Message
        // thread.
        void syncToTree();

        // The state with every value written first; hides JUCE's copyState, whose own copy
        // would record the outside changes.
        juce::ValueTree copyState();

        // Message thread: true while parameter `index` (processor order) is driven by another
        // part of the program, so a change of it inside a gesture is still not the user's.
        std::function<bool (int index)> isDrivenElsewhere;

        // Whether a change of parameter `index` made now inside a gesture counts as the user's
        // and so goes into the undo history: on the message thread, and not driven elsewhere.
        bool isUsersChange (int index) const;

    private:
        void timerCallback() override;
        void parameterValueChanged (int index, float newValue) override;
        void parameterGestureChanged (int index, bool starting) override;

        void syncParameter (int index);
        juce::ValueTree childOf (int index);

        juce::UndoManager& undo;
        std::vector<juce::RangedAudioParameter*> all; // by processor index
        std::vector<std::atomic<float>*> raw;
        std::vector<juce::ValueTree> children; // cached PARAM child of each parameter
        std::unique_ptr<std::atomic<int>[]> openGestures;
        std::unique_ptr<std::atomic<bool>[]> changed; // value moved since the last sync
        std::unique_ptr<std::atomic<bool>[]> userChanged;
    };
}
