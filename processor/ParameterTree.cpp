#include "processor/ParameterTree.h"

namespace vorn::tembra
{
    namespace
    {
        // The names JUCE's tree gives each parameter's child and its properties.
        const juce::Identifier paramType { "PARAM" };
        const juce::Identifier idProperty { "id" };
        const juce::Identifier valueProperty { "value" };

        bool onMessageThread() noexcept
        {
            return juce::MessageManager::existsAndIsCurrentThread();
        }
    }

    ParameterTree::ParameterTree (juce::AudioProcessor& processor, juce::UndoManager& undoManager,
                                  const juce::Identifier& type, ParameterLayout layout)
        : juce::AudioProcessorValueTreeState (processor, &undoManager, type, std::move (layout)),
          undo (undoManager)
    {
        const auto& parameters = processor.getParameters();
        const auto count = (size_t) parameters.size();
        all.reserve (count);
        raw.reserve (count);
        children.resize (count);
        openGestures = std::make_unique<std::atomic<int>[]> (count);
        changed = std::make_unique<std::atomic<bool>[]> (count);
        userChanged = std::make_unique<std::atomic<bool>[]> (count);

        for (auto* p : parameters)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            all.push_back (ranged);
            raw.push_back (ranged != nullptr ? getRawParameterValue (ranged->paramID) : nullptr);
            if (ranged != nullptr)
                ranged->addListener (this);
        }
    }

    ParameterTree::~ParameterTree()
    {
        for (auto* p : all)
            if (p != nullptr)
                p->removeListener (this);
    }

    // Runs on whatever thread changed the value (the audio thread for MIDI links and most host
    // automation): only atomic flags, no lock, no allocation. The drive check reads message-thread
    // state and is made only there.
    void ParameterTree::parameterValueChanged (int index, float)
    {
        if (index < 0 || index >= (int) all.size())
            return;

        changed[(size_t) index].store (true);

        if (openGestures[(size_t) index].load() > 0 && isUsersChange (index))
            userChanged[(size_t) index].store (true);
    }

    bool ParameterTree::isUsersChange (int index) const
    {
        return onMessageThread() && ! (isDrivenElsewhere != nullptr && isDrivenElsewhere (index));
    }

    // A gesture that ends writes its parameter at once, so the change lands in the transaction
    // the user's action opened and not in a later one.
    void ParameterTree::parameterGestureChanged (int index, bool starting)
    {
        if (index < 0 || index >= (int) all.size())
            return;

        auto& open = openGestures[(size_t) index];
        if (starting)
        {
            open.fetch_add (1);
            return;
        }

        int was = open.load();
        while (was > 0 && ! open.compare_exchange_weak (was, was - 1))
        {
        }

        if (onMessageThread())
            syncParameter (index);
    }

    void ParameterTree::timerCallback()
    {
        syncToTree();
    }

    void ParameterTree::syncToTree()
    {
        for (int i = 0; i < (int) all.size(); ++i)
            syncParameter (i);
    }

    juce::ValueTree ParameterTree::copyState()
    {
        syncToTree();
        return state.createCopy();
    }

    juce::ValueTree ParameterTree::childOf (int index)
    {
        auto& child = children[(size_t) index];
        if (! child.isValid() || child.getParent() != state)
            child = state.getChildWithProperty (idProperty, all[(size_t) index]->paramID);
        return child;
    }

    void ParameterTree::syncParameter (int index)
    {
        if (all[(size_t) index] == nullptr || ! changed[(size_t) index].exchange (false))
            return;

        const bool byUser = userChanged[(size_t) index].exchange (false);
        const float value = raw[(size_t) index]->load();

        auto child = childOf (index);
        if (! child.isValid() || ! child.hasType (paramType))
            return;

        if (const auto* stored = child.getPropertyPointer (valueProperty))
            if ((float) *stored == value)
                return;

        if (byUser)
        {
            // Recorded: undoing it writes the old value back into the tree, and JUCE's tree then
            // sets the parameter.
            child.setProperty (valueProperty, value, &undo);
            return;
        }

        // Not recorded. JUCE's tree is left out of the notification: its parameter already holds
        // the value, and telling it could set the parameter back to this value when another
        // thread moved it again meanwhile. The tree's ValueTree::Listener base is private, hence
        // the C-style cast, which converts to an inaccessible base.
        auto* jucesTree = (juce::ValueTree::Listener*) static_cast<juce::AudioProcessorValueTreeState*> (this);
        child.setPropertyExcludingListener (jucesTree, valueProperty, value, nullptr);
    }
}
