#include "processor/VornTembraProcessor.h"

#include "model/PatternText.h"
#include "presets/FactoryPresets.h"
#include "processor/CordsText.h"
#include "processor/MessageThreadHold.h"
#include "processor/StateXml.h"

#include <charconv>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
    using vorn::tembra::getParamSpec;
    namespace text = vorn::tembra::text;

    // The tree's types and attributes.
    const juce::Identifier rootType { "VORN_TEMBRA" };
    const juce::Identifier presetNameId { "presetName" }, versionId { "version" }, selectedLineId { "selectedLine" },
        kitNameId { "kitName" }, sequenceNameId { "sequenceName" }, programId { "program" }, factoryId { "factory" };
    const juce::Identifier sequenceType { "SEQUENCE" }, stepsId { "steps" };
    const juce::Identifier cordsType { "CORDS" }, cordsId { "cords" };
    const juce::Identifier midiMapType { "MIDI_MAP" };
    const juce::Identifier midiSettingsType { "MIDI_SETTINGS" }, channelId { "channel" },
        programChangeId { "programChange" }, thruId { "thru" }, outChannelId { "outChannel" };
    const juce::Identifier vaivenType { "VAIVEN" }, shoreType { "SHORE" }, indexId { "index" }, nameId { "name" },
        valuesId { "values" };
    const juce::Identifier patternsType { "PATTERNS" }, currentId { "current" }, patternType { "P" };
    const juce::Identifier outsType { "OUTS" }, ownId { "own" };

    constexpr const char* stateVersion = "0.6.9";

    constexpr int numParams = VornTembraProcessor::numParams;
    constexpr int numSlots = VornTembraProcessor::numSlots;
    constexpr int numShorePlaces = vorn::vaiven::kPlaces;
    constexpr int lastLine = vorn::tembra::kNumLines - 1;
    constexpr int lastFactory = vorn::tembra::kFactoryPresetCount - 1;

    // TEMPO and the VAIVÉN controls are not part of a shore.
    bool isShoreControl (int index) noexcept
    {
        return index < vorn::tembra::kTempo || index > vorn::tembra::kVaivenPadY;
    }

    //==============================================================================================
    // Reading attributes: any text, clamped, with the field's default when absent.

    int readInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback)
    {
        if (! tree.hasProperty (name))
            return fallback;
        return text::readInt (tree.getProperty (name).toString());
    }

    int readInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback, int lo, int hi)
    {
        return juce::jlimit (lo, hi, readInt (tree, name, fallback));
    }

    bool readBool (const juce::ValueTree& tree, const juce::Identifier& name, bool fallback)
    {
        return tree.hasProperty (name) ? (bool) tree.getProperty (name) : fallback;
    }

    juce::String readText (const juce::ValueTree& tree, const juce::Identifier& name, const juce::String& fallback = {})
    {
        return tree.hasProperty (name) ? tree.getProperty (name).toString() : fallback;
    }

    // The first child of a type, with every child of that type taken out of the tree, so no
    // second copy of a part lingers in the parameter tree and comes back in a later save.
    juce::ValueTree takeChild (juce::ValueTree& tree, const juce::Identifier& type)
    {
        juce::ValueTree first;
        for (int i = tree.getNumChildren(); --i >= 0;)
        {
            auto child = tree.getChild (i);
            if (child.hasType (type))
            {
                first = child;
                tree.removeChild (i, nullptr);
            }
        }
        return first;
    }

    //==============================================================================================
    // Shore values: "id=value" tokens. A value is written in the shortest form that reads back
    // as the same float.

    juce::String exactNumber (float value)
    {
        char buffer[32];
        const auto written = std::to_chars (buffer, buffer + sizeof (buffer), value);
        if (written.ec == std::errc())
        {
            const juce::String shortest (buffer, (size_t) (written.ptr - buffer));
            if ((float) shortest.getDoubleValue() == value)
                return shortest;
        }
        return juce::var ((double) value).toString();
    }

    juce::String shoreValuesText (const VornTembraProcessor::Shore& shore)
    {
        juce::String values;
        for (int j = 0; j < numParams; ++j)
        {
            if (! isShoreControl (j))
                continue;

            const auto& row = getParamSpec (j);
            const float value = shore.values[(size_t) j];
            if (values.isNotEmpty())
                values << " ";
            values << row.id << "=" << exactNumber (std::isfinite (value) ? value : row.defaultValue);
        }
        return values;
    }

    // Every parameter's default, then each piece naming a table parameter sets its value kept in
    // the row's range; pieces naming nothing, and numbers that are not finite, change nothing.
    std::array<float, numParams> shoreValuesFromText (const juce::String& values)
    {
        std::array<float, numParams> result {};
        for (int j = 0; j < numParams; ++j)
            result[(size_t) j] = getParamSpec (j).defaultValue;

        for (const auto& piece : juce::StringArray::fromTokens (values, " ", ""))
        {
            const int j = vorn::tembra::paramIndexOf (piece.upToFirstOccurrenceOf ("=", false, false));
            if (j < 0)
                continue;

            const auto& row = getParamSpec (j);
            const double number = vorn::tembra::text::readNumber (piece.fromFirstOccurrenceOf ("=", false, false)).value_or (0.0);
            result[(size_t) j] = std::isfinite (number) ? row.clamp ((float) number) : row.defaultValue;
        }
        return result;
    }

    //==============================================================================================

    // A slot worth writing: some step, also beyond its line's length, has a trig, a lock trig or
    // a parameter lock. Lengths, speeds and cable locks alone are not.
    bool holdsAnything (const vorn::tembra::Pattern& pattern) noexcept
    {
        for (const auto& line : pattern.lines)
            for (const auto& step : line.steps)
                if (step.trig || step.lockTrig || step.lockCount > 0)
                    return true;
        return false;
    }

    int factoryIndexNamed (const juce::String& name)
    {
        const auto& presets = vorn::tembra::getFactoryPresets();
        for (int i = 0; i < (int) presets.size(); ++i)
            if (presets[(size_t) i].name == name)
                return i;
        return -1;
    }

    //==============================================================================================

    // The whole state into block, kept as the last state. With bringBankUpToDate the live
    // pattern is first stored into its bank slot, as a save does.
    void writeState (VornTembraProcessor& processor, juce::MemoryBlock& block, bool bringBankUpToDate)
    {
        auto& held = processor.held;
        auto tree = processor.makeStateTree();

        if (processor.midiMap != nullptr)
            tree.appendChild (processor.midiMap->toTree(), nullptr);

        juce::ValueTree settings (midiSettingsType);
        settings.setProperty (channelId, (int) processor.channel.load(), nullptr);
        settings.setProperty (programChangeId, processor.programChange.load(), nullptr);
        settings.setProperty (thruId, processor.thru.load(), nullptr);
        settings.setProperty (outChannelId, (int) processor.outChannel.load(), nullptr);
        tree.appendChild (settings, nullptr);

        juce::ValueTree vaiven (vaivenType);
        for (int i = 1; i < numShorePlaces; ++i)
        {
            const auto& shore = processor.shores[(size_t) i];
            if (! shore.has_value())
                continue;

            juce::ValueTree child (shoreType);
            child.setProperty (indexId, i, nullptr);
            child.setProperty (nameId, shore->name, nullptr);
            child.setProperty (valuesId, shoreValuesText (*shore), nullptr);
            vaiven.appendChild (child, nullptr);
        }
        tree.appendChild (vaiven, nullptr);

        const int current = juce::jlimit (0, numSlots - 1, held.currentPattern);
        if (bringBankUpToDate)
            processor.patternBank[(size_t) current] = held.pattern;

        juce::ValueTree patterns (patternsType);
        patterns.setProperty (currentId, current, nullptr);
        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto& pattern = processor.patternBank[(size_t) slot];
            if (slot == current || ! holdsAnything (pattern))
                continue;

            juce::ValueTree child (patternType);
            child.setProperty (indexId, slot, nullptr);
            child.setProperty (stepsId, vorn::tembra::patternToText (pattern), nullptr);
            patterns.appendChild (child, nullptr);
        }
        tree.appendChild (patterns, nullptr);

        juce::ValueTree outs (outsType);
        outs.setProperty (ownId, (int) (processor.outsMask.load() & 0xff), nullptr);
        tree.appendChild (outs, nullptr);

        tree.setProperty (programId, (int) held.program, nullptr);
        tree.setProperty (factoryId, (int) held.factory, nullptr);

        if (auto xml = tree.createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, block);

        const juce::ScopedLock hold (processor.lastStateLock);
        processor.lastState = block;
    }

    // A damaged text may repeat an attribute. The tree then holds the name twice: every reader
    // (JUCE's parameter tree too) sees the first, a save writes the last, so a state saved after
    // the load would read back differently. Each node of the tree keeps only the first.
    void keepFirstOfEachProperty (juce::ValueTree tree)
    {
        const int count = tree.getNumProperties();
        if (count > 1)
        {
            std::unordered_set<const void*> seen;
            seen.reserve ((size_t) count);
            bool repeated = false;
            for (int i = 0; i < count && ! repeated; ++i)
                repeated = ! seen.insert (tree.getPropertyName (i).getCharPointer().getAddress()).second;

            if (repeated)
            {
                // getProperty gives a name's first value.
                std::vector<std::pair<juce::Identifier, juce::var>> firsts;
                seen.clear();
                for (int i = 0; i < count; ++i)
                {
                    const auto name = tree.getPropertyName (i);
                    if (seen.insert (name.getCharPointer().getAddress()).second)
                        firsts.emplace_back (name, tree.getProperty (name));
                }

                tree.removeAllProperties (nullptr);
                for (const auto& [name, value] : firsts)
                    tree.setProperty (name, value, nullptr);
            }
        }

        // The reader parsed at most kMaxStateDepth levels, so this recursion stays shallow.
        for (auto child : tree)
            keepFirstOfEachProperty (child);
    }

    // Every PARAM value of a tree made finite and kept in its parameter's range before the
    // parameters take it: one that is not a number becomes the parameter's default. A switch, a
    // choice or a whole-number parameter takes the legal value the parameter itself would hold,
    // so the tree saves what the instrument plays. Values already legal keep their text.
    void sanitiseParameterValues (VornTembraProcessor& processor, juce::ValueTree& tree)
    {
        static const juce::Identifier paramType { "PARAM" }, idId { "id" }, valueId { "value" };

        for (auto child : tree)
        {
            if (! child.hasType (paramType))
                continue;

            auto* parameter = processor.parameters.getParameter (readText (child, idId));
            if (parameter == nullptr || ! child.hasProperty (valueId))
                continue;

            // Read as a double, so a number beyond a float's range still clamps to the range's end.
            const auto& range = parameter->getNormalisableRange();
            const auto parsed = vorn::tembra::text::readNumber (readText (child, valueId));
            const double number = parsed.value_or (0.0);
            const auto value = (float) number;
            float usable = std::isfinite (number) ? (float) juce::jlimit ((double) range.start, (double) range.end, number)
                                                  : parameter->convertFrom0to1 (parameter->getDefaultValue());
            if (parameter->isDiscrete())
                usable = parameter->convertFrom0to1 (parameter->convertTo0to1 (usable));
            if (! parsed.has_value() || usable != value)
                child.setProperty (valueId, usable, nullptr);
        }
    }

    // The shores of a VAIVEN child: slots 1..7, a later child for a slot replacing an earlier
    // one; a state without the child empties them.
    std::array<std::optional<VornTembraProcessor::Shore>, 8> readShores (const juce::ValueTree& vaiven)
    {
        std::array<std::optional<VornTembraProcessor::Shore>, 8> shores;
        for (const auto& child : vaiven)
        {
            if (! child.hasType (shoreType))
                continue;

            const int index = readInt (child, indexId, 0);
            if (index < 1 || index >= numShorePlaces)
                continue;

            VornTembraProcessor::Shore shore;
            shore.name = readText (child, nameId);
            shore.values = shoreValuesFromText (readText (child, valuesId));
            shores[(size_t) index] = std::move (shore);
        }
        return shores;
    }

    // The editable state of a tree of the instrument's own type (the parts taken out before
    // are given apart): the Held, the bank, the engine's slot, the parameters; then a fresh undo
    // history and no RANDOM roll.
    void readOwnTree (VornTembraProcessor& processor, juce::ValueTree& tree, const juce::ValueTree& patterns,
                      std::optional<int> savedFactory, std::optional<int> savedProgram)
    {
        auto& held = processor.held;

        // An open drag started from the state that is going away.
        processor.strokeSnapshot.reset();

        held.presetName = readText (tree, presetNameId, "INIT");
        held.factory = savedFactory.has_value() ? juce::jlimit (-1, lastFactory, *savedFactory)
                                                : factoryIndexNamed (held.presetName);
        held.program = savedProgram.has_value() ? juce::jlimit (0, lastFactory, *savedProgram)
                                                : juce::jmax (0, held.factory);
        held.selectedLine = readInt (tree, selectedLineId, 0, 0, lastLine);
        processor.readHeldTree (tree);

        for (auto& slot : processor.patternBank)
            slot = vorn::tembra::Pattern();

        held.currentPattern = readInt (patterns, currentId, 0, 0, numSlots - 1);
        for (const auto& child : patterns)
        {
            if (! child.hasType (patternType))
                continue;

            const int index = readInt (child, indexId, -1);
            if (index < 0 || index >= numSlots || index == held.currentPattern)
                continue;
            processor.patternBank[(size_t) index] = vorn::tembra::patternFromText (readText (child, stepsId));
        }
        processor.patternBank[(size_t) held.currentPattern] = held.pattern;

        takeChild (tree, sequenceType);
        takeChild (tree, cordsType);

        // The engine plays the restored slot at once and forgets any queued switch.
        processor.publishForcedPattern (held.pattern, held.currentPattern);
        processor.publishHeld();

        sanitiseParameterValues (processor, tree);
        processor.parameters.replaceState (tree);
        processor.endRandomRoll();
        processor.undoManager.clearUndoHistory();

        // MIDI pickup starts over against the loaded values.
        if (processor.midiMap != nullptr)
            processor.midiMap->raiseGeneration();
    }

    enum class StateRead
    {
        unreadable, // nothing changed
        otherType,  // only the MIDI settings, shores, line outputs and MIDI map taken
        ownType     // the whole state taken
    };

    StateRead readState (VornTembraProcessor& processor, const void* data, int sizeInBytes)
    {
        const auto xml = vorn::tembra::xmlFromStateBlock (data, sizeInBytes);
        if (xml == nullptr)
            return StateRead::unreadable;

        auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid())
            return StateRead::unreadable;

        keepFirstOfEachProperty (tree);

        const auto midiMapTree = takeChild (tree, midiMapType);

        const auto settings = takeChild (tree, midiSettingsType);
        processor.channel.store (readInt (settings, channelId, 0, 0, 16));
        processor.programChange.store (readBool (settings, programChangeId, true));
        processor.thru.store (readBool (settings, thruId, false));
        processor.outChannel.store (readInt (settings, outChannelId, 1, 1, 16));

        processor.putShores (readShores (takeChild (tree, vaivenType)));

        const auto patterns = takeChild (tree, patternsType);

        const auto outs = takeChild (tree, outsType);
        processor.outsMask.store (readInt (outs, ownId, 0) & 0xff);

        std::optional<int> savedFactory, savedProgram;
        if (tree.hasProperty (factoryId))
            savedFactory = readInt (tree, factoryId, -1);
        if (tree.hasProperty (programId))
            savedProgram = readInt (tree, programId, 0);
        tree.removeProperty (factoryId, nullptr);
        tree.removeProperty (programId, nullptr);

        const bool ownType = tree.hasType (rootType);
        if (ownType)
            readOwnTree (processor, tree, patterns, savedFactory, savedProgram);

        if (midiMapTree.isValid() && processor.midiMap != nullptr)
            processor.midiMap->fromTree (midiMapTree, true);

        return ownType ? StateRead::ownType : StateRead::otherType;
    }
}

juce::ValueTree VornTembraProcessor::makeStateTree()
{
    auto tree = parameters.copyState();
    tree.setProperty (presetNameId, held.presetName, nullptr);
    tree.setProperty (versionId, stateVersion, nullptr);
    tree.setProperty (selectedLineId, (int) held.selectedLine, nullptr);
    tree.setProperty (kitNameId, held.kitName, nullptr);
    tree.setProperty (sequenceNameId, held.sequenceName, nullptr);

    juce::ValueTree sequence (sequenceType);
    sequence.setProperty (stepsId, vorn::tembra::patternToText (held.pattern), nullptr);
    tree.appendChild (sequence, nullptr);

    juce::ValueTree cords (cordsType);
    cords.setProperty (cordsId, vorn::tembra::cordsToText (held.cords), nullptr);
    tree.appendChild (cords, nullptr);
    return tree;
}

void VornTembraProcessor::readHeldTree (juce::ValueTree const& tree)
{
    const auto sequence = tree.getChildWithName (sequenceType);
    held.pattern = sequence.isValid() ? vorn::tembra::patternFromText (readText (sequence, stepsId))
                                      : vorn::tembra::Pattern();

    const auto cords = tree.getChildWithName (cordsType);
    held.cords = cords.isValid() ? vorn::tembra::cordsFromText (readText (cords, cordsId)) : vorn::tembra::Cords();

    held.kitName = readText (tree, kitNameId);
    held.sequenceName = readText (tree, sequenceNameId);
}

// A host may ask from another thread than the message thread, where every edit runs. The state
// is then written on the asking thread while the message thread is held still between two
// messages, so no edit is half done. If the message thread cannot be reached in time, the host
// gets the last state written or read instead of a torn one.
void VornTembraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::MemoryBlock block;
    if (! vorn::tembra::runWithMessageThreadHeld ([this, &block]
                                                  { writeState (*this, block, true); },
                                                  offThreadWaitMs.load()))
    {
        const juce::ScopedLock hold (lastStateLock);
        block = lastState;
    }
    destData = std::move (block);
}

// Read under the same guard as the writing; a block that holds no readable state changes
// nothing at all. If the message thread cannot be reached in time (it may itself be waiting for
// the host's thread), a copy of the block is read there as soon as it comes round, so the state
// is not lost.
void VornTembraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto readAndKeep = [this] (const void* bytes, int size)
    {
        const auto read = readState (*this, bytes, size);
        if (read == StateRead::unreadable)
            return;

        // The stored patterns as a RANDOM blend found them belong to the state that went: a
        // blend back across that change must not bring them into the loaded bank.
        if (read == StateRead::ownType)
            lastCordFlip.reset();

        juce::MemoryBlock written;
        writeState (*this, written, false);
    };

    if (vorn::tembra::runWithMessageThreadHeld ([&]
                                                { readAndKeep (data, sizeInBytes); },
                                                offThreadWaitMs.load()))
        return;

    if (data == nullptr || sizeInBytes <= 0)
        return;

    juce::MemoryBlock block (data, (size_t) sizeInBytes);
    juce::MessageManager::callAsync ([readAndKeep, stillHere = alive, block = std::move (block)]
                                     {
        if (stillHere->load())
            readAndKeep (block.getData(), (int) block.getSize()); });
}
