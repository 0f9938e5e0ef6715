/*
 * Checks what a processor tells its host and what it holds right after construction: bus layouts,
 * editor creation, default values, the hand-offs to the engine, the MIDI map and the pad. Most
 * tests make their own processor and only read it, going through VornTembraProcessorProbe for
 * members of the audio thread. The static editor factory and the saved MIDI map outlive a
 * processor, so the tests that change them put the one back and delete the other, which the tests
 * that expect a fresh state rely on.
 */
#include "ProcessorProbe.h"
#include "ProcessorRig.h"

#include "midi/MidiMap.h"

#include <gtest/gtest.h>

using vorn::tembra::getParamSpec;

namespace
{
    using Set = juce::AudioChannelSet;

    // A bus that is not listed is absent from the layout, which is not the same as disabled: a
    // case may carry fewer buses than the processor declares, or none at all.
    juce::AudioProcessor::BusesLayout layoutOf (std::initializer_list<Set> inputs, std::initializer_list<Set> outputs)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.addArray (inputs);
        layout.outputBuses.addArray (outputs);
        return layout;
    }
}

TEST (ProcessorShell, theBusRuleAcceptsMonoStereoOrOffAndNothingElse)
{
    // One processor serves all the cases, since isBusesLayoutSupported only answers for a layout
    // and applies none.
    auto processor = vorn::test::makeProcessor();
    const auto off = Set::disabled();
    const auto mono = Set::mono();
    const auto stereo = Set::stereo();

    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    // The rule looks at the kind of channel set and not just at its size: two discrete channels
    // are as many as stereo and are still refused. Main is the one bus that may not be off, while
    // the side chain and the lines may be.
    const Case cases[] {
        { "main stereo, nothing else", layoutOf ({}, { stereo }), true },
        { "main mono", layoutOf ({}, { mono }), true },
        { "main disabled", layoutOf ({}, { off }), false },
        { "main quadraphonic", layoutOf ({}, { Set::quadraphonic() }), false },
        { "no output bus", layoutOf ({ stereo }, {}), false },
        { "side chain disabled", layoutOf ({ off }, { stereo }), true },
        { "side chain mono", layoutOf ({ mono }, { stereo }), true },
        { "side chain stereo", layoutOf ({ stereo }, { stereo }), true },
        { "side chain of three", layoutOf ({ Set::createLCR() }, { stereo }), false },
        { "side chain of two discrete channels", layoutOf ({ Set::discreteChannels (2) }, { stereo }), false },
        { "line outputs mono, stereo and off", layoutOf ({ off }, { stereo, mono, stereo, off, off, off, off, off, off }), true },
        { "a line output quadraphonic", layoutOf ({ off }, { stereo, off, off, Set::quadraphonic(), off, off, off, off, off }), false },
        { "a line output of two discrete channels", layoutOf ({ off }, { stereo, Set::discreteChannels (2) }), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor->isBusesLayoutSupported (c.layout), c.accepted) << c.what;
}

TEST (ProcessorShell, declaresMainEightLineOutputsAndTheSideChain)
{
    auto processor = vorn::test::makeProcessor();
    ASSERT_EQ (processor->getBusCount (false), 9);
    ASSERT_EQ (processor->getBusCount (true), 1);

    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Main");
    EXPECT_TRUE (processor->getBus (false, 0)->isEnabled());
    EXPECT_EQ (processor->getBus (false, 0)->getCurrentLayout(), Set::stereo());
    for (int line = 0; line < 8; ++line)
    {
        auto* bus = processor->getBus (false, line + 1);
        EXPECT_EQ (bus->getName(), "Line " + juce::String (line + 1));
        EXPECT_FALSE (bus->isEnabled());
        EXPECT_EQ (bus->getDefaultLayout(), Set::stereo());
    }
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Side Chain");
    EXPECT_FALSE (processor->getBus (true, 0)->isEnabled());
    EXPECT_EQ (processor->getBus (true, 0)->getDefaultLayout(), Set::stereo());

    EXPECT_EQ (VornTembraProcessor::lineNames().joinIntoString (","), "Line 1,Line 2,Line 3,Line 4,Line 5,Line 6,Line 7,Line 8");
    EXPECT_FALSE (processor->getPluginHasMainInput());
    // The cast starts from the base class pointer, as code that knows only an AudioProcessor would
    // do it, so it tests the type of the object and not just the declaration.
    EXPECT_NE (dynamic_cast<juce::VST3ClientExtensions*> (static_cast<juce::AudioProcessor*> (processor.get())), nullptr);
}

// The LV2 wrapper lets a host leave the ports of a bus that is off by default unconnected, then
// reads the side chain's without looking: there the side chain is on by default, so every host
// connects it. The other wrappers keep it off; every line output is off everywhere.
TEST (ProcessorShell, theSideChainIsOnByDefaultOnlyWhereTheWrapperReadsItsPortsUnchecked)
{
    using W = juce::AudioProcessor;
    const std::pair<W::WrapperType, bool> cases[] {
        { W::wrapperType_Undefined, false },
        { W::wrapperType_VST3, false },
        { W::wrapperType_Standalone, false },
        { W::wrapperType_LV2, true },
    };
    for (const auto& [wrapper, sideChainOn] : cases)
    {
        // The wrapper is passed to a static function, so no processor has to be built and JUCE's
        // setting for the next plugin stays untouched.
        const auto properties = VornTembraProcessor::busLayout (wrapper);
        const auto name = W::getWrapperTypeDescription (wrapper);
        ASSERT_EQ (properties.inputLayouts.size(), 1) << name;
        EXPECT_EQ (properties.inputLayouts[0].busName, "Side Chain") << name;
        EXPECT_EQ (properties.inputLayouts[0].isActivatedByDefault, sideChainOn) << name;
        ASSERT_EQ (properties.outputLayouts.size(), 9) << name;
        EXPECT_TRUE (properties.outputLayouts[0].isActivatedByDefault) << name;
        for (int bus = 1; bus < 9; ++bus)
            EXPECT_FALSE (properties.outputLayouts[bus].isActivatedByDefault) << name << " line " << bus;
    }
}

TEST (ProcessorShell, answersTheHostAboutItself)
{
    auto processor = vorn::test::makeProcessor();
    EXPECT_EQ (processor->getName(), "VORN TEMBRA");
    EXPECT_EQ (processor->getTailLengthSeconds(), 8.0);
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());

    // createEditor gives its caller the ownership. The editor is declared after the processor and
    // therefore destroyed before it, which JUCE requires.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);
}

namespace
{
    // The factory is a plain function pointer and cannot capture anything, so it notes what it was
    // asked for and what it returned in these two variables.
    VornTembraProcessor* editorAskedFor = nullptr;
    juce::AudioProcessorEditor* editorMade = nullptr;

    juce::AudioProcessorEditor* recordingFactory (VornTembraProcessor& processor)
    {
        editorAskedFor = &processor;
        editorMade = new juce::GenericAudioProcessorEditor (processor);
        return editorMade;
    }
}

TEST (ProcessorShell, theEditorComesFromTheFactoryThePluginInstalls)
{
    // The factory is shared by all processors. The old one goes back before the first check,
    // because a failing ASSERT leaves the test at once and would otherwise keep the recording
    // factory in place for later tests.
    const auto previous = VornTembraProcessor::editorFactory.exchange (&recordingFactory);
    auto processor = vorn::test::makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    VornTembraProcessor::editorFactory.store (previous);

    EXPECT_EQ (editorAskedFor, processor.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor.get(), editorMade);
}

TEST (ProcessorShell, aNewProcessorStartsAtTheTableDefaultsWithTheInitState)
{
    auto processor = vorn::test::makeProcessor();
    const auto& held = processor->held;
    EXPECT_EQ (held.presetName, "INIT");
    EXPECT_EQ (held.program, 0);
    EXPECT_EQ (held.factory, -1);
    EXPECT_EQ (held.selectedLine, 0);
    EXPECT_TRUE (held.pattern == vorn::tembra::Pattern());
    EXPECT_TRUE (held.cords == vorn::tembra::Cords());
    EXPECT_EQ (held.cords.count, 0);
    EXPECT_TRUE (held.kitName.isEmpty());
    EXPECT_TRUE (held.sequenceName.isEmpty());
    EXPECT_EQ (held.currentPattern, 0);

    // The bank holds all its patterns from the start, each equal to a default one, so a slot can
    // be read before anything was stored in it.
    ASSERT_EQ (processor->patternBank.size(), 128u);
    for (const auto& pattern : processor->patternBank)
        EXPECT_TRUE (pattern == vorn::tembra::Pattern());

    for (int i = 0; i < 440; ++i)
    {
        // The controls must equal the table exactly, while the parameters get a tolerance of a
        // ten-thousandth of their range, as their values pass through the 0 to 1 form and back.
        // For a range of 0 to 100 that allows 0.01.
        EXPECT_EQ (VornTembraProcessorProbe::controls (*processor)[(size_t) i], getParamSpec (i).defaultValue) << i;
        EXPECT_NEAR (processor->rawValues[(size_t) i]->load(), getParamSpec (i).defaultValue,
                     1.0e-4f * (getParamSpec (i).max - getParamSpec (i).min))
            << i;
    }

    EXPECT_FALSE (processor->patternClipboard.has_value());
    EXPECT_FALSE (processor->strokeSnapshot.has_value());
    for (const auto& shore : processor->shores)
        EXPECT_FALSE (shore.has_value());
    // The work space for the crossing has a place for each of the 440 values already at
    // construction, with no prepare call before it; the side-chain buffer checked further down is
    // still empty at this point.
    EXPECT_EQ (VornTembraProcessorProbe::morphIn (*processor).size(), 440u);
    EXPECT_EQ (VornTembraProcessorProbe::morphOut (*processor).size(), 440u);
    EXPECT_FALSE (processor->rollOriginalValues.has_value());
    EXPECT_FALSE (processor->liveRoll.has_value());
    EXPECT_EQ (processor->rolledHeld.presetName, "INIT");

    EXPECT_EQ (processor->channel.load(), 0);
    EXPECT_EQ (processor->outChannel.load(), 1);
    EXPECT_TRUE (processor->programChange.load());
    EXPECT_FALSE (processor->thru.load());
    EXPECT_FALSE (processor->takeRandomRequest());
    EXPECT_TRUE (VornTembraProcessorProbe::sideChain (*processor).empty());
    EXPECT_EQ (processor->recorder.thread().getThreadName(), "VORN TEMBRA record");
    EXPECT_FALSE (processor->recorder.thread().isThreadRunning());
    EXPECT_FALSE (processor->recorder.isRecording());
    EXPECT_EQ (processor->recorder.samplesRecorded(), 0);
    EXPECT_TRUE (processor->recorder.lastRecording().isEmpty());
    EXPECT_EQ (processor->outsMask.load(), 0);
    // Filling in the defaults, the pad and the MIDI map must leave no undo step, or a user's first
    // undo would reach into the construction.
    EXPECT_FALSE (processor->undoManager.canUndo());

    EXPECT_EQ (processor->parameters.state.getType().toString(), "VORN_TEMBRA");
    EXPECT_EQ (processor->parameters.undoManager, &processor->undoManager);
}

TEST (ProcessorShell, theLiveStateIsHandedToTheEngineAtConstruction)
{
    // No block is rendered here, so what the constructor handed over is still waiting in the
    // engine's slots and can be read from there.
    auto processor = vorn::test::makeProcessor();
    auto& engine = VornTembraProcessorProbe::engine (*processor);
    EXPECT_TRUE (engine.patternPending);
    EXPECT_EQ (engine.pendingPatternSlot, 0); // the engine plays slot 0: the tagged form
    EXPECT_TRUE (engine.cordsPending);
    EXPECT_EQ (engine.activeLine.load(), 0);
    EXPECT_EQ (engine.currentSlot.load(), 0);
    // Slots count from 0, so -1 cannot be one: no change of slot has been requested.
    EXPECT_EQ (engine.requestedSlot.load(), -1);
}

TEST (ProcessorShell, theMidiMapDrivesThe444ParametersAndListsTheFrontPanelJobs)
{
    auto processor = vorn::test::makeProcessor();
    ASSERT_NE (processor->midiMap, nullptr);
    const auto& map = *processor->midiMap;

    // The list is the 440 parameters followed by the four pad axes. A link's target is a position
    // in it, so the order must hold: target 17 is parameter 17 and target 441 is the second axis.
    ASSERT_EQ (map.paramList.size(), 444u);
    for (int i = 0; i < 440; ++i)
        EXPECT_EQ (map.paramList[(size_t) i], processor->params[(size_t) i]) << i;
    for (int axis = 0; axis < 4; ++axis)
    {
        EXPECT_EQ (map.paramList[(size_t) (440 + axis)], processor->padEngine->padParams[(size_t) axis]) << axis;
        // Checked on its own because two null pointers would pass the comparison above.
        EXPECT_NE (map.paramList[(size_t) (440 + axis)], nullptr);
    }

    EXPECT_EQ (map.productName, "VORN TEMBRA");
    EXPECT_TRUE (map.writesFiles);
    EXPECT_TRUE (map.getLinks().empty());
    ASSERT_EQ (map.jobs.size(), 48u);
    EXPECT_EQ (map.jobs.front().name, "MAIN 1");
    EXPECT_EQ (map.jobs.back().name, "REDO");

    // The product description is on disk after construction.
    EXPECT_TRUE (map.productDescriptionFile().existsAsFile());
    // Line endings are evened out on both sides, so the comparison holds whichever kind the file
    // was written with.
    EXPECT_EQ (map.productDescriptionFile().loadFileAsString().replace ("\r\n", "\n"),
               map.productDescriptionText().replace ("\r\n", "\n"));
}

TEST (ProcessorShell, thePadEngineStartsWithTheFirstFactoryTemplate)
{
    auto processor = vorn::test::makeProcessor();
    ASSERT_NE (processor->padEngine, nullptr);
    auto& pad = *processor->padEngine;
    EXPECT_EQ (pad.setup.factoryTemplates.size(), 9u);
    EXPECT_EQ (pad.setup.idPrefix, "pad");
    EXPECT_TRUE (pad.setup.allowRandom);
    EXPECT_EQ (pad.setup.userFile, juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                                       .getChildFile ("Karvolab/VORN TEMBRA/Pad Templates.xml"));
    EXPECT_EQ (pad.templateName(), "THE MOUTHPIECE");
    // An axis target is a position in padTargetIndices and not a parameter number, so parameter 17
    // is looked up there first. Were 17 not in the list, the expected value would be the list's
    // size.
    EXPECT_EQ (pad.axisTarget (0), (int) (std::find (processor->padTargetIndices.begin(), processor->padTargetIndices.end(), 17)
                                          - processor->padTargetIndices.begin()));
    for (int axis = 0; axis < 4; ++axis)
        EXPECT_NE (pad.padParams[(size_t) axis], nullptr);
    // Setting up the pad is not an edit.
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST (ProcessorShell, aSecondProcessorReadsTheSavedMidiMapAndLeavesAnUnchangedDescriptionAlone)
{
    juce::File description;
    juce::Time written;
    {
        auto first = vorn::test::makeProcessor();
        first->midiMap->linkUser (vorn::MidiMap::controlChange, 1, 21, 17);
        ASSERT_TRUE (first->midiMap->saveDefault());
        description = first->midiMap->productDescriptionFile();
        written = description.getLastModificationTime();
    }
    // Without a pause, a rewrite within the same tick of the file clock would leave the time as it
    // was and go unnoticed.
    juce::Thread::sleep (20);
    auto second = vorn::test::makeProcessor();
    const auto links = second->midiMap->getLinks();
    ASSERT_EQ (links.size(), 1u);
    EXPECT_EQ (links[0].number, 21);
    EXPECT_EQ (links[0].target, 17);
    EXPECT_EQ (description.getLastModificationTime(), written);
    // The saved map would be loaded by every processor made later, and the test that expects no
    // links would then fail.
    EXPECT_TRUE (second->midiMap->defaultFile().deleteFile());
}
