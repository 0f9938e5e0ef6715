#include "processor/MessageThreadHold.h"
#include "processor/VornTembraProcessor.h"

#include "docks/HistoryNames.h"
#include "presets/FactoryPresets.h"
#include "processor/CordWiring.h"

namespace
{
    using vorn::tembra::ui::HistoryNames;
    using Controls = VornTembraProcessor::Controls;

    // MIDI IN, TEMPO, the ten VAIVÉN controls and PATTERN CHANGE: no preset, kit or sequence
    // changes them.
    bool isKept (int index) noexcept
    {
        return index == vorn::tembra::kMidiMode || (index >= vorn::tembra::kTempo && index <= vorn::tembra::kPatChange);
    }

    // SEQUENCER and SWING travel with the steps.
    bool belongsToSequence (int index) noexcept
    {
        return index == vorn::tembra::kSeqOn || index == vorn::tembra::kSwing;
    }

    int numFactoryPresets()
    {
        return (int) vorn::tembra::getFactoryPresets().size();
    }
}

void VornTembraProcessor::endRandomRoll()
{
    rollOriginalValues.reset();
    rollOriginalHeld.reset();
    showingOriginal = false;
    liveRoll.reset();
    liveDragStart.reset();
}

namespace
{
    // What every apply ends with: the hand-over, one HeldSwap joining the transaction the values
    // opened (recorded also when nothing changed), and no RANDOM roll to go back to.
    bool finishApply (VornTembraProcessor& processor, VornTembraProcessor::Held const& before)
    {
        processor.publishHeld();
        const bool recorded = processor.addHeldStep (before);
        processor.endRandomRoll();
        return recorded;
    }
}

bool VornTembraProcessor::loadFactoryPreset (int index)
{
    const auto& presets = vorn::tembra::getFactoryPresets();
    if (index < 0 || index >= (int) presets.size())
        return false;

    closeStroke();
    const auto& preset = presets[(size_t) index];
    const Held before = held;

    auto values = preset.values;
    const auto current = currentValues();
    for (int i = 0; i < numParams; ++i)
        if (isKept (i))
            values[(size_t) i] = current[(size_t) i];

    setValues (values, HistoryNames::name ("PRESET  " + preset.name));

    held.presetName = preset.name;
    held.program = index;
    held.factory = index;
    held.pattern = preset.pattern;
    held.cords = preset.cords;
    held.kitName = {};
    held.sequenceName = {};

    return finishApply (*this, before);
}

bool VornTembraProcessor::loadPresetFile (juce::File const& file)
{
    Controls values {};
    Held fromFile;
    if (! readPresetFile (file, values, fromFile))
        return false;

    closeStroke();
    const Held before = held;
    const auto name = file.getFileNameWithoutExtension();

    const auto current = currentValues();
    for (int i = 0; i < numParams; ++i)
        if (isKept (i))
            values[(size_t) i] = current[(size_t) i];

    setValues (values, HistoryNames::name ("PRESET  " + name));

    // The file's own names and selected line play no part: the preset is named after the file.
    held.pattern = fromFile.pattern;
    held.cords = fromFile.cords;
    held.presetName = name;
    held.program = 0;
    held.factory = -1;
    held.kitName = {};
    held.sequenceName = {};

    return finishApply (*this, before);
}

bool VornTembraProcessor::applyKit (Controls const& values, vorn::tembra::Cords const& cords, juce::String const& name)
{
    closeStroke();
    const Held before = held;

    auto merged = currentValues();
    for (int i = 0; i < numParams; ++i)
        if (! isKept (i) && ! belongsToSequence (i))
            merged[(size_t) i] = values[(size_t) i];

    setValues (merged, HistoryNames::name ("KIT  " + name));

    held.cords = cords;
    held.cords.count = juce::jlimit (0, vorn::tembra::kMaxCords, held.cords.count);
    vorn::tembra::dropCableLocksFrom (held.pattern, held.cords.count);
    held.kitName = name;
    held.factory = -1;

    return finishApply (*this, before);
}

bool VornTembraProcessor::applySequence (Controls const& values, vorn::tembra::Pattern const& pattern, juce::String const& name)
{
    closeStroke();
    const Held before = held;

    auto merged = currentValues();
    merged[(size_t) vorn::tembra::kSeqOn] = values[(size_t) vorn::tembra::kSeqOn];
    merged[(size_t) vorn::tembra::kSwing] = values[(size_t) vorn::tembra::kSwing];

    setValues (merged, HistoryNames::name ("SEQUENCE  " + name));

    held.pattern = pattern;
    vorn::tembra::dropCableLocksFrom (held.pattern, juce::jlimit (0, vorn::tembra::kMaxCords, held.cords.count));
    held.sequenceName = name;
    held.factory = -1;

    return finishApply (*this, before);
}

//==============================================================================================
// Host programs: the factory presets in list order.

int VornTembraProcessor::getNumPrograms()
{
    return numFactoryPresets();
}

int VornTembraProcessor::getCurrentProgram()
{
    return held.program;
}

// A host may choose a program from another thread (JUCE's LV2 wrapper restores one on the
// host's thread while its own message thread runs the timers): the load runs while the message
// thread is held still, as a state load does, or there as soon as it comes round.
void VornTembraProcessor::setCurrentProgram (int index)
{
    const auto choose = [this, index]
    {
        if (index != held.program)
            loadFactoryPreset (index);
    };
    if (vorn::tembra::runWithMessageThreadHeld (choose, offThreadWaitMs.load()))
        return;
    juce::MessageManager::callAsync ([choose, stillHere = alive]
                                     {
        if (stillHere->load())
            choose(); });
}

const juce::String VornTembraProcessor::getProgramName (int index)
{
    if (index < 0 || index >= numFactoryPresets())
        return {};
    return vorn::tembra::getFactoryPresets()[(size_t) index].name;
}

void VornTembraProcessor::changeProgramName (int, const juce::String&) {}
