#include "processor/VornTembraProcessor.h"

#include "processor/ParameterLayout.h"

namespace
{
    const juce::Identifier treeType { "VORN_TEMBRA" };
    const juce::String productName { "VORN TEMBRA" };

    bool monoOrStereo (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    }
}

// Main, the eight line outputs (off until a host or the user enables them), the side chain (off);
// there is no main input.
//
// The LV2 wrapper enables every bus and declares the ports of a bus that is off by default as
// optional, which lets a host leave them unconnected; it then reads the input ports without
// looking, so an unconnected side chain crashed the plug-in. There the side chain is on by
// default: its ports are declared as ones every host connects. Unconnected line outputs are safe.
juce::AudioProcessor::BusesProperties VornTembraProcessor::busLayout (WrapperType wrapper)
{
    auto properties = BusesProperties().withOutput ("Main", juce::AudioChannelSet::stereo(), true);
    for (const auto& name : lineNames())
        properties = properties.withOutput (name, juce::AudioChannelSet::stereo(), false);
    return properties.withInput ("Side Chain", juce::AudioChannelSet::stereo(), wrapper == wrapperType_LV2);
}

VornTembraProcessor::VornTembraProcessor()
    : juce::AudioProcessor (busLayout (juce::PluginHostType::getPluginLoadedAs())),
      parameters (*this, undoManager, treeType, vorn::tembra::makeParameterLayout()),
      patternBank ((size_t) numSlots),
      morphIn ((size_t) numParams, 0.0f),
      morphOut ((size_t) numParams, 0.0f),
      rolledHeld (held)
{
    bindParameters();
    makePadEngine();

    // The map's 444 targets: the table parameters in table order, then the pad's X, Y, Z, W.
    std::vector<juce::RangedAudioParameter*> targets (params.begin(), params.end());
    for (const auto* axis : { "padX", "padY", "padZ", "padW" })
        targets.push_back (parameters.getParameter (axis));
    midiMap = std::make_unique<vorn::MidiMap> (std::move (targets), productName);
    midiMap->setJobs (vorn::MidiMap::buildJobTable());
    if (midiMap->writesFiles)
        midiMap->writeProductDescription();

    publishHeld();
    startTimer (timerMs);
}

VornTembraProcessor::~VornTembraProcessor()
{
    alive->store (false);
    // A wrapper may destroy the processor on another thread while the message thread runs the
    // timers of the processor and of its parameter tree (JUCE's LV2 wrapper does): that thread
    // is held still between two messages from here until the whole processor is gone, so no
    // callback is running then or starts on a half-destroyed processor. Should the message thread
    // not come round in time, the end goes on as it would without the hold.
    endHold.hold (offThreadWaitMs.load());
    stopTimer();
    parameters.isDrivenElsewhere = nullptr;

    // A running recording is flushed and closed before anything else goes.
    recorder.stop();
}

void VornTembraProcessor::makePadEngine()
{
    vorn::pad::Engine::Setup setup;
    setup.targets = padTargets;
    setup.groupName = targetGroupName;
    setup.factoryTemplates = vorn::pad::padTemplates();
    setup.userFile = juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                         .getChildFile ("Karvolab")
                         .getChildFile (productName)
                         .getChildFile ("Pad Templates.xml");
    setup.allowRandom = true;
    setup.idPrefix = "pad";
    padEngine = std::make_unique<vorn::pad::Engine> (parameters, std::move (setup));

    // What the pad plays while a touch is open is the pad's doing, not the user's: such changes
    // stay out of the undo history.
    parameters.isDrivenElsewhere = [this] (int index)
    { return padDrives (index); };
}

bool VornTembraProcessor::padDrives (int index) const
{
    if (padEngine == nullptr)
        return false;

    // While the hand holds the pad without the drive, the release decides what the drag leaves
    // (the panel records it as one step, or nothing when it springs back): the pad's own values
    // stay out of the history until then.
    if (padEngine->handHeld && ! padEngine->isDriveOn())
        for (const auto* axis : padEngine->padParams)
            if (axis != nullptr && axis->getParameterIndex() == index)
                return true;

    if (! padEngine->touchOpen)
        return false;

    for (const auto& entry : padEngine->touched)
        if (entry.first >= 0 && entry.first < (int) padTargetIndices.size() && padTargetIndices[(size_t) entry.first] == index)
            return true;
    return false;
}

juce::StringArray VornTembraProcessor::lineNames()
{
    juce::StringArray names;
    for (int line = 1; line <= numLines; ++line)
        names.add ("Line " + juce::String (line));
    return names;
}

const juce::String VornTembraProcessor::getName() const { return productName; }
void VornTembraProcessor::releaseResources() {}
double VornTembraProcessor::getTailLengthSeconds() const { return 8.0; }
bool VornTembraProcessor::acceptsMidi() const { return true; }
bool VornTembraProcessor::producesMidi() const { return false; }
bool VornTembraProcessor::isMidiEffect() const { return false; }
bool VornTembraProcessor::hasEditor() const { return true; }

std::atomic<VornTembraProcessor::EditorFactory> VornTembraProcessor::editorFactory { nullptr };

juce::AudioProcessorEditor* VornTembraProcessor::createEditor()
{
    if (const auto factory = editorFactory.load())
        return factory (*this);
    return new juce::GenericAudioProcessorEditor (*this);
}

bool VornTembraProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty())
    {
        const auto& sideChainSet = layouts.inputBuses.getReference (0);
        if (! sideChainSet.isDisabled() && ! monoOrStereo (sideChainSet))
            return false;
    }

    if (layouts.outputBuses.isEmpty() || ! monoOrStereo (layouts.outputBuses.getReference (0)))
        return false;

    for (int b = 1; b < layouts.outputBuses.size(); ++b)
    {
        const auto& lineSet = layouts.outputBuses.getReference (b);
        if (! lineSet.isDisabled() && ! monoOrStereo (lineSet))
            return false;
    }
    return true;
}

void VornTembraProcessor::timerCallback()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || ! messages->isThisTheMessageThread())
        return;

    runMidi();
    takeRecorded();
    catchUpWithEngine();
    endStaleRecording();
}

// A recording whose rate the processor no longer plays would read back at the wrong speed past
// the change: its file ends where the old rate ended, whether or not an editor is open.
void VornTembraProcessor::endStaleRecording()
{
    if (! recorder.isStale())
        return;

    recorder.stop();
    if (onStatus)
        onStatus ("RECORDING ENDED  |  " + juce::File (recorder.lastRecording()).getFileName().toUpperCase() + "  |  "
                  + recorder.lengthText() + " S  |  THE SAMPLE RATE CHANGED: CLICK RECORD FOR A NEW FILE");
}
