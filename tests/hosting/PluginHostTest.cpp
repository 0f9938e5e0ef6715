#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <ostream>

using vorn::hosting::add;
using vorn::hosting::Player;
using vorn::hosting::PlayReport;
using vorn::hosting::PluginHost;

namespace vorn::hosting
{
    std::ostream& operator<< (std::ostream& out, const PlayReport& r)
    {
        return out << r.blocks << " blocks, " << r.nonFinite << " non-finite, " << r.denormals << " denormal, "
                   << r.countedAllocations << " allocations in " << r.countedBlocks << " counted blocks, peak " << r.peak;
    }
}

namespace
{

    // JUCE 7.0.5's VST3 wrapper copies the channel map of every input bus by value in each
    // process call, one heap allocation per input bus per block, before the plug-in's code runs.
    // That much is the wrapper's; any allocation beyond it fails.
    long wrapperAllocationsPerBlock (const juce::String& format, juce::AudioPluginInstance& plugin)
    {
        return format == "VST3" ? plugin.getBusCount (true) : 0;
    }

    // Every sample finite and normal or zero, and no heap allocation inside processBlock once
    // warmed up but the wrapper's own.
    void expectClean (const PlayReport& r, const std::string& where, long allowedPerBlock)
    {
        EXPECT_EQ (r.nonFinite, 0) << where << ": " << r;
        EXPECT_EQ (r.denormals, 0) << where << ": " << r;
        EXPECT_LE (r.countedAllocations, allowedPerBlock * r.countedBlocks) << where << ": " << r;
    }

    class HostedPlugin : public testing::TestWithParam<const char*>
    {
    protected:
        void SetUp() override
        {
            auto& host = PluginHost::of (GetParam());
            ASSERT_TRUE (host.problem().isEmpty()) << host.problem();
        }

        std::unique_ptr<juce::AudioPluginInstance> make (double rate = 48000.0, int block = 512)
        {
            juce::String whyNot;
            auto instance = PluginHost::of (GetParam()).create (rate, block, whyNot);
            EXPECT_NE (instance, nullptr) << whyNot;
            if (instance != nullptr)
                allowance = wrapperAllocationsPerBlock (GetParam(), *instance);
            return instance;
        }

        void expectClean (const PlayReport& r, const std::string& where) const { ::expectClean (r, where, allowance); }

        long allowance = 0;

        // The message loop runs a little, as a host's would between audio blocks.
        static void idle (int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

        // A program in the middle of the host's list, a factory preset when the list has them.
        static int factoryProgram (juce::AudioPluginInstance& plugin)
        {
            return plugin.getNumPrograms() / 2;
        }
    };

    TEST_P (HostedPlugin, opens_and_closes_repeatedly_and_plays_between)
    {
        for (int round = 0; round < 4; ++round)
        {
            auto plugin = make();
            ASSERT_NE (plugin, nullptr);
            EXPECT_EQ (plugin->getName(), "VORN TEMBRA");
            EXPECT_TRUE (plugin->acceptsMidi());
            Player player (*plugin, (juce::uint32) round + 1);
            player.prepare (48000.0, 512);
            expectClean (player.play (0.2, true), "round " + std::to_string (round));
            idle();
            plugin->releaseResources();
        }
    }

    // Rates by block sizes with short plays; the allocation count covers every block after the
    // warm-up of each prepare.
    TEST_P (HostedPlugin, plays_every_rate_and_block_size_clean)
    {
        auto plugin = make();
        ASSERT_NE (plugin, nullptr);
        plugin->setCurrentProgram (factoryProgram (*plugin));
        Player player (*plugin, 7);
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const int block : { 1, 32, 128, 441, 512, 1024, 4096 })
            {
                player.prepare (rate, block);
                // At least the warm-up and as many blocks again; a quarter of a second otherwise.
                const double seconds = juce::jmax (0.25, 2.5 * Player::warmUpBlocks * block / rate);
                const auto report = player.play (seconds, true);
                expectClean (report, std::to_string ((int) rate) + " Hz, " + std::to_string (block) + " samples");
                EXPECT_GT (report.countedBlocks, 0);
            }
    }

    // A longer play of random notes sounds, and once every note is released the output falls to
    // silence within the tail the plug-in reports.
    TEST_P (HostedPlugin, a_long_play_sounds_and_falls_silent_after_the_notes_and_tail_end)
    {
        auto plugin = make();
        ASSERT_NE (plugin, nullptr);
        plugin->setCurrentProgram (factoryProgram (*plugin));
        Player player (*plugin, 11);
        player.prepare (48000.0, 512);

        const auto playing = player.play (4.0, true);
        expectClean (playing, "playing");
        EXPECT_GT (playing.peak, 1.0e-3f) << "random notes make sound";

        // JUCE's LV2 host reports no tail for any plug-in: the tail the plug-in declares to
        // VST3 hosts is waited for in both formats.
        player.releaseNotes();
        constexpr double declaredTail = 8.0;
        const double tail = juce::jmax (plugin->getTailLengthSeconds(), declaredTail);
        expectClean (player.play (tail + 1.0, false), "tail");

        // Reverb tails decay on past the tail the plug-in declares, far below hearing: silence is
        // below -80 dB.
        const auto after = player.play (0.5, false);
        expectClean (after, "after the tail");
        EXPECT_LT (after.peak, 1.0e-4f) << "silence once the notes and the tail ended";
    }

    // A host may hand over a block larger than the one it prepared: it is played, not dropped.
    TEST_P (HostedPlugin, plays_a_block_larger_than_prepared)
    {
        auto plugin = make (48000.0, 256);
        ASSERT_NE (plugin, nullptr);
        Player player (*plugin, 3);
        player.prepare (48000.0, 256);
        PlayReport total;
        add (total, player.play (0.5, true));
        // The first larger block may grow the wrapper's own buffers (JUCE's LV2 wrapper does);
        // every one after it is counted.
        float loudest = player.block (1024, true).peak;
        for (int b = 0; b < 48; ++b)
        {
            const auto report = player.block (1024, true);
            add (total, report);
            loudest = juce::jmax (loudest, report.peak);
        }
        expectClean (total, "blocks of 1024 after preparing 256");
        EXPECT_GT (loudest, 1.0e-3f) << "the larger blocks carry sound";
    }

    // Every parameter set to random values, then all to their minimum and to their maximum, while
    // notes play.
    TEST_P (HostedPlugin, takes_random_and_extreme_parameter_values_while_playing)
    {
        auto plugin = make();
        ASSERT_NE (plugin, nullptr);
        // JUCE's VST3 wrapper adds a parameter for every MIDI controller of every channel, which
        // the plug-in receives as MIDI: those are left to the random MIDI.
        juce::Array<juce::AudioProcessorParameter*> parameters;
        for (auto* p : plugin->getParameters())
            if (! p->getName (64).startsWith ("MIDI CC "))
                parameters.add (p);
        ASSERT_GE (parameters.size(), 444);

        Player player (*plugin, 5);
        player.prepare (48000.0, 256);
        player.play (0.1, true);

        juce::Random random (99);
        PlayReport total;
        for (int round = 0; round < 8; ++round)
        {
            for (auto* p : parameters)
                p->setValue (random.nextFloat());
            add (total, player.play (0.1, true));
        }
        for (const float extreme : { 0.0f, 1.0f, 0.0f })
        {
            for (auto* p : parameters)
                p->setValue (extreme);
            add (total, player.play (0.25, true));
        }
        expectClean (total, "random and extreme parameters");
    }

    // Every host program chosen in turn is the current one and plays clean.
    TEST_P (HostedPlugin, chooses_every_host_program_in_turn)
    {
        auto plugin = make();
        ASSERT_NE (plugin, nullptr);
        // The factory presets, as both formats offer them (LV2 hosts list them in their own
        // order).
        const int count = plugin->getNumPrograms();
        ASSERT_EQ (count, 123);
        juce::StringArray names;
        Player player (*plugin, 13);
        player.prepare (48000.0, 512);
        player.play (0.05, true);
        PlayReport total;
        for (int program = 0; program < count; ++program)
        {
            plugin->setCurrentProgram (program);
            idle (1);
            EXPECT_EQ (plugin->getCurrentProgram(), program);
            names.addIfNotAlreadyThere (plugin->getProgramName (program));
            add (total, player.play (0.03, true));
        }
        // JUCE's LV2 wrapper and host allocate when they pass on the 440 parameter changes of a
        // program, in whichever block the wrapper's own message thread reports them: there the
        // allocations go uncounted, and the VST3 run counts every block of the same changes.
        if (juce::String (GetParam()) == "LV2")
            total.countedAllocations = 0;
        expectClean (total, "programs");
        EXPECT_EQ (names.size(), count) << "every program has a name of its own";
    }

    // The state after some playing and parameter changes, restored into a fresh instance, saves
    // as the same bytes.
    TEST_P (HostedPlugin, state_restored_into_a_fresh_instance_saves_the_same_bytes)
    {
        auto first = make();
        ASSERT_NE (first, nullptr);
        first->setCurrentProgram (factoryProgram (*first));
        Player player (*first, 17);
        player.prepare (48000.0, 512);
        juce::Random random (23);
        const auto& parameters = first->getParameters();
        for (int i = 0; i < 40; ++i)
            parameters[random.nextInt (juce::jmin (parameters.size(), 440))]->setValue (random.nextFloat());
        player.play (0.2, true);
        idle();

        juce::MemoryBlock saved;
        first->getStateInformation (saved);

        auto second = make();
        ASSERT_NE (second, nullptr);
        second->setStateInformation (saved.getData(), (int) saved.getSize());
        idle();
        juce::MemoryBlock again;
        second->getStateInformation (again);
        EXPECT_EQ (again.getSize(), saved.getSize());
        EXPECT_TRUE (again == saved) << "the restored instance saves other bytes";
    }

    // The plug-in's own state inside a host's saved state: JUCE's LV2 host keeps it as the
    // plug-in's state string in a Turtle text, its VST3 host as the component's state in an XML.
    constexpr auto lv2StateKey = "<urn:karvolab:vorn-tembra:StateString> \"";

    juce::MemoryBlock ownState (const juce::MemoryBlock& hostState, bool lv2)
    {
        juce::MemoryBlock own;
        if (lv2)
        {
            const auto text = hostState.toString();
            own.fromBase64Encoding (text.fromFirstOccurrenceOf (lv2StateKey, false, false).upToFirstOccurrenceOf ("\"", false, false));
        }
        else if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        {
            if (auto* component = xml->getChildByName ("IComponent"))
                own.fromBase64Encoding (component->getAllSubText());
        }
        return own;
    }

    juce::MemoryBlock withOwnState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& own, bool lv2)
    {
        juce::MemoryBlock result;
        if (lv2)
        {
            const auto text = hostState.toString();
            const auto before = text.upToFirstOccurrenceOf (lv2StateKey, true, false);
            const auto after = text.fromFirstOccurrenceOf (lv2StateKey, false, false).fromFirstOccurrenceOf ("\"", true, false);
            const auto replaced = before + own.toBase64Encoding() + after;
            result.append (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
        }
        else if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        {
            if (auto* component = xml->getChildByName ("IComponent"))
            {
                component->deleteAllTextElements();
                component->addTextElement (own.toBase64Encoding());
            }
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
        }
        return result;
    }

    // The PARAM values of the plug-in's own state, by parameter id.
    std::map<juce::String, juce::String> savedParameterValues (juce::AudioPluginInstance& plugin, bool lv2)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        const auto own = ownState (state, lv2);
        std::map<juce::String, juce::String> values;
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize()))
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
        return values;
    }

    // Every value a number, and as many as the plug-in has parameters of its own.
    void expectFiniteParameters (juce::AudioPluginInstance& plugin, bool lv2, const std::string& where)
    {
        const auto values = savedParameterValues (plugin, lv2);
        EXPECT_EQ (values.size(), 444u) << where;
        for (const auto& [id, value] : values)
            EXPECT_TRUE (std::isfinite (value.getDoubleValue())) << where << ": " << id << " = " << value;
    }

    // A host value that is not a number (an LV2 patch:Set, a VST3 parameter change, a value in a
    // saved state) reaches no parameter: every parameter stays a number and notes sound.
    TEST_P (HostedPlugin, values_that_are_not_numbers_leave_every_parameter_finite_and_the_instrument_sounding)
    {
        const bool lv2 = juce::String (GetParam()) == "LV2";
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();

        auto plugin = make();
        ASSERT_NE (plugin, nullptr);
        Player player (*plugin, 31);
        player.prepare (48000.0, 256);
        player.play (0.1, true);
        for (auto* p : plugin->getParameters())
            if (! p->getName (64).startsWith ("MIDI CC "))
                p->setValue (nan);
        const auto changed = player.play (2.0, true);
        expectClean (changed, "after the changes");
        EXPECT_GT (changed.peak, 1.0e-3f) << "notes sound after the changes";
        idle();
        expectFiniteParameters (*plugin, lv2, "after the changes");

        // A saved state whose every parameter value is not a number, or an infinity.
        auto source = make();
        ASSERT_NE (source, nullptr);
        juce::MemoryBlock state;
        source->getStateInformation (state);
        const auto own = ownState (state, lv2);
        auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
        ASSERT_NE (xml, nullptr);
        int spoiled = 0;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            param->setAttribute ("value", ++spoiled % 3 == 0 ? "inf" : "nan");
        ASSERT_EQ (spoiled, 444);
        juce::MemoryBlock spoiledOwn;
        juce::AudioProcessor::copyXmlToBinary (*xml, spoiledOwn);
        const auto spoiledState = withOwnState (state, spoiledOwn, lv2);

        auto restored = make();
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (spoiledState.getData(), (int) spoiledState.getSize());
        idle();
        expectFiniteParameters (*restored, lv2, "restored");
        Player again (*restored, 37);
        again.prepare (48000.0, 256);
        const auto played = again.play (2.0, true);
        expectClean (played, "restored");
        EXPECT_GT (played.peak, 1.0e-3f) << "notes sound after the restore";
    }

    // The main output mono or stereo, the line outputs off, mono or stereo, the side chain off,
    // mono or stereo; nothing else.
    TEST_P (HostedPlugin, accepts_each_supported_bus_layout_and_refuses_the_others)
    {
        auto plugin = make();
        ASSERT_NE (plugin, nullptr);
        const auto start = plugin->getBusesLayout();
        ASSERT_GE (start.outputBuses.size(), 1);
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (start)) << "the layout the plug-in starts with";

        using Set = juce::AudioChannelSet;
        struct Case
        {
            const char* what;
            bool input;
            int bus;
            Set set;
            bool vst3, lv2; // supported in each format
        };
        // An LV2 plug-in declares its ports once: the host may leave out an optional bus (the
        // line outputs) but changes no channel count.
        const Case cases[] = {
            { "main mono", false, 0, Set::mono(), true, false },
            { "main stereo", false, 0, Set::stereo(), true, true },
            { "line 1 stereo", false, 1, Set::stereo(), true, true },
            { "line 8 mono", false, 8, Set::mono(), true, false },
            { "side chain stereo", true, 0, Set::stereo(), true, true },
            { "side chain mono", true, 0, Set::mono(), true, false },
            // VST3 hosts switch buses on and off apart from their layouts, and a plug-in has no
            // say in it: a host that turns the main output off gets a plug-in that plays unheard.
            { "main off", false, 0, Set::disabled(), true, false },
            { "main 5.1", false, 0, Set::create5point1(), false, false },
            { "line 2 quadraphonic", false, 2, Set::quadraphonic(), false, false },
            { "side chain 5.1", true, 0, Set::create5point1(), false, false },
        };

        const bool lv2 = juce::String (GetParam()) == "LV2";
        for (const auto& c : cases)
        {
            auto layout = start;
            auto& buses = c.input ? layout.inputBuses : layout.outputBuses;
            if (c.bus >= buses.size())
            {
                ADD_FAILURE() << c.what << ": the plug-in has no such bus";
                continue;
            }
            buses.getReference (c.bus) = c.set;
            const bool expected = lv2 ? c.lv2 : c.vst3;

            // Hosts change buses only while the plug-in is not prepared.
            plugin->releaseResources();
            EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), expected) << c.what;
            EXPECT_EQ (plugin->setBusesLayout (layout), expected) << c.what;
            if (expected)
            {
                EXPECT_EQ (plugin->getBusesLayout(), layout) << c.what;
                Player player (*plugin, 29);
                player.prepare (48000.0, 256);
                expectClean (player.play (0.1, true), c.what);
                plugin->releaseResources();
            }
            EXPECT_TRUE (plugin->setBusesLayout (start)) << "back from " << c.what;
        }
    }

    TEST_P (HostedPlugin, creates_and_destroys_its_editor)
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display: the editor needs one (make test runs under Xvfb)";

        if (juce::String (GetParam()) == "LV2")
            GTEST_SKIP() << "JUCE 7.0.5's LV2 host fails to make its own embedding window on a bare X server (an X BadAtom "
                            "error in XWindowSystem::createWindow, host side, that ends the process); HostedEditorOnScreen opens "
                            "the LV2 editor on a screen of its own";

        auto plugin = make();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->hasEditor());
        for (int round = 0; round < 2; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->setVisible (true);
            idle (200);
            EXPECT_GT (editor->getWidth(), 0);
            EXPECT_GT (editor->getHeight(), 0);
            // The instrument's own editor, in the shape of its canvas.
            EXPECT_GE (editor->getWidth(), 620);
            EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1240.0 / 900.0, 0.01);
            editor.reset();
            idle (50);
        }
    }

    INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::Values ("VST3", "LV2"),
                              [] (const auto& info)
                              { return std::string (info.param); });

    // The instances and the formats go before JUCE shuts down.
    class ReleaseHosts : public testing::Environment
    {
    public:
        void TearDown() override { PluginHost::releaseAll(); }
    };
    const auto* const releaseHosts = testing::AddGlobalTestEnvironment (new ReleaseHosts);
}
