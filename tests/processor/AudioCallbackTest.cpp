#include "ProcessorRig.h"

#include <gtest/gtest.h>

using vorn::test::FakePlayHead;

namespace
{
    constexpr int blockSize = 256;

    class AudioCallback : public testing::Test
    {
    protected:
        void make (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Undefined)
        {
            processor = vorn::test::makeProcessor (type);
            processor->setPlayHead (&head);
        }

        void SetUp() override { make(); }

        // Renders numBlocks blocks; the first carries a note-on for the selected line at sample 0.
        juce::AudioBuffer<float> play (int numBlocks = 8, int samples = blockSize)
        {
            juce::AudioBuffer<float> last;
            for (int b = 0; b < numBlocks; ++b)
            {
                auto buffer = vorn::test::blockFor (*processor, samples);
                juce::MidiBuffer midi;
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 120), 0);
                processor->processBlock (buffer, midi);
                EXPECT_TRUE (midi.isEmpty());
                last = buffer;
            }
            return last;
        }

        std::unique_ptr<VornTembraProcessor> processor;
        FakePlayHead head;
    };
}

TEST_F (AudioCallback, prepareSizesTheEngineAndTheSideChainBuffer)
{
    processor->prepareToPlay (0.0, 8);
    EXPECT_EQ (processor->engine.sampleRate, 48000.0);
    EXPECT_EQ (processor->engine.blockSize, 16);
    EXPECT_EQ (processor->sideChain.size(), 512u);

    processor->prepareToPlay (44100.0, 1024);
    EXPECT_EQ (processor->engine.sampleRate, 44100.0);
    EXPECT_EQ (processor->sideChain.size(), 1024u);
}

TEST_F (AudioCallback, theHostsTransportDrivesTheEngineAndThePad)
{
    processor->prepareToPlay (48000.0, blockSize);

    struct Case
    {
        const char* what;
        juce::Optional<juce::AudioPlayHead::PositionInfo> position;
        bool playing;
        double padTempo;
        double padBeats;
    };
    juce::AudioPlayHead::PositionInfo tempoOnly;
    tempoOnly.setBpm (97.0);
    juce::AudioPlayHead::PositionInfo slow = FakePlayHead::playing (0.5, 3.0);

    const Case cases[] {
        { "no position", {}, false, 120.0, 0.0 },
        { "playing at 132", FakePlayHead::playing (132.0, 16.5), true, 132.0, 16.5 },
        { "tempo but no position", tempoOnly, false, 97.0, 0.0 },
        { "a tempo of 1 or less", slow, true, 120.0, 3.0 },
    };
    for (const auto& c : cases)
    {
        head.position = c.position;
        play (1);
        EXPECT_EQ (processor->engine.playing.load(), c.playing) << c.what;
        EXPECT_EQ (processor->padEngine->hostTempo.load(), c.padTempo) << c.what;
        EXPECT_EQ (processor->padEngine->songBeats.load(), c.padBeats) << c.what;
        EXPECT_EQ (processor->padEngine->songPlaying.load(), c.playing) << c.what;
    }
}

// LV2 hosts may report the position only when the transport changes: between reports the LV2
// plug-in carries the last one on by the samples played at its tempo, and a new report replaces
// it at once. A VST3 block without a report reads as stopped at 0, as before.
TEST_F (AudioCallback, anLv2HostsLastPositionIsCarriedOnUntilItReportsAnother)
{
    using Position = juce::AudioPlayHead::PositionInfo;
    constexpr double beatsPerBlock = blockSize * 2.0 / 48000.0; // at 120 BPM

    auto stoppedAt = [] (double ppq)
    {
        auto info = FakePlayHead::playing (120.0, ppq);
        info.setIsPlaying (false);
        return info;
    };
    // As jalv and Ardour report it: the frame and the tempo, no position in beats.
    auto framesOnly = [] (juce::int64 frame, double bpm)
    {
        Position info;
        info.setTimeInSamples (frame);
        info.setBpm (bpm);
        info.setIsPlaying (true);
        return info;
    };

    struct Block
    {
        juce::Optional<Position> reported;
        bool lv2Playing;
        double lv2Beats;
    };
    const Block blocks[] {
        { {}, false, 0.0 }, // nothing reported yet
        { FakePlayHead::playing (120.0, 2.0), true, 2.0 },
        { {}, true, 2.0 + beatsPerBlock },
        { {}, true, 2.0 + 2 * beatsPerBlock },
        { FakePlayHead::playing (120.0, 10.0), true, 10.0 }, // a jump
        { {}, true, 10.0 + beatsPerBlock },
        { stoppedAt (11.0), false, 11.0 },
        { {}, false, 11.0 },
        { framesOnly (48000, 90.0), true, 1.5 },
        { {}, true, 1.5 + blockSize * 1.5 / 48000.0 },
    };

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        make (wrapper);
        processor->prepareToPlay (48000.0, blockSize);
        const bool lv2 = wrapper == juce::AudioProcessor::wrapperType_LV2;
        for (size_t b = 0; b < std::size (blocks); ++b)
        {
            const auto& block = blocks[b];
            head.position = block.reported;
            play (1);
            const auto where = (lv2 ? "LV2 block " : "VST3 block ") + std::to_string (b);

            // VST3: what the block reported, or stopped at 0 without a report.
            const auto& r = block.reported;
            const double vst3Beats = r.hasValue() ? r->getPpqPosition().orFallback (0.0) : 0.0;

            const bool playing = lv2 ? block.lv2Playing : (r.hasValue() && r->getIsPlaying());
            EXPECT_EQ (processor->engine.playing.load(), playing) << where;
            EXPECT_EQ (processor->padEngine->songPlaying.load(), playing) << where;
            EXPECT_NEAR (processor->padEngine->songBeats.load(), lv2 ? block.lv2Beats : vst3Beats, 1.0e-9) << where;
        }
    }
}

TEST_F (AudioCallback, theStandaloneRunsItsOwnTransportWhateverThePlayHeadSays)
{
    make (juce::AudioProcessor::wrapperType_Standalone);
    processor->prepareToPlay (48000.0, blockSize);
    head.position = FakePlayHead::playing (90.0, 40.0);

    play (1);
    EXPECT_FALSE (processor->engine.playing.load());
    EXPECT_FALSE (processor->padEngine->songPlaying.load());
    EXPECT_EQ (processor->padEngine->hostTempo.load(), 124.0); // TEMPO

    processor->engine.standalonePlay = true;
    play (4);
    const double beats = 4 * blockSize * 124.0 / 60.0 / 48000.0;
    EXPECT_TRUE (processor->engine.playing.load());
    EXPECT_NEAR (processor->engine.standalonePpq, beats, 1.0e-9);
    EXPECT_EQ (processor->padEngine->songBeats.load(), processor->engine.standalonePpq);
    EXPECT_TRUE (processor->padEngine->songPlaying.load());
}

TEST_F (AudioCallback, theSideChainIsMixedToMonoOnlyWhenItsBusIsOn)
{
    processor->prepareToPlay (48000.0, blockSize);

    auto feed = [this]
    {
        auto buffer = vorn::test::blockFor (*processor, blockSize);
        for (int s = 0; s < blockSize; ++s)
        {
            buffer.setSample (0, s, 0.5f);
            if (buffer.getNumChannels() > 1)
                buffer.setSample (1, s, (float) s / blockSize);
        }
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    };

    feed();
    for (float v : processor->sideChain)
        ASSERT_EQ (v, 0.0f);

    vorn::test::setSideChain (*processor, juce::AudioChannelSet::stereo());
    processor->prepareToPlay (48000.0, blockSize);
    feed();
    for (int s = 0; s < blockSize; ++s)
        ASSERT_FLOAT_EQ (processor->sideChain[(size_t) s], (0.5f + (float) s / blockSize) / 2.0f) << s;

    vorn::test::setSideChain (*processor, juce::AudioChannelSet::mono());
    processor->prepareToPlay (48000.0, blockSize);
    feed();
    EXPECT_EQ (processor->sideChain[7], 0.5f);
}

TEST_F (AudioCallback, aLinePlaysOnItsOwnBusOnlyWhenItsBitIsSetAndTheBusIsOn)
{
    struct Case
    {
        const char* what;
        juce::AudioChannelSet bus;
        int mask;
        bool onOwnBus;
    };
    const Case cases[] {
        { "stereo bus, bit set", juce::AudioChannelSet::stereo(), 1, true },
        { "mono bus, bit set", juce::AudioChannelSet::mono(), 1, true },
        { "bus off, bit set", juce::AudioChannelSet::disabled(), 1, false },
        { "stereo bus, bit clear", juce::AudioChannelSet::stereo(), 0, false },
        { "stereo bus, another line's bit", juce::AudioChannelSet::stereo(), 2, false },
    };
    for (const auto& c : cases)
    {
        make();
        vorn::test::setOutputBus (*processor, 1, c.bus); // the bus of line 1 (index 0)
        processor->outsMask = c.mask;
        processor->prepareToPlay (48000.0, blockSize);

        const auto out = play (4);
        const float main = std::max (vorn::test::peak (out, 0), vorn::test::peak (out, 1));
        const bool busOn = ! c.bus.isDisabled();
        const float own = busOn ? vorn::test::peak (out, 2) : 0.0f;

        EXPECT_EQ (own > 1.0e-4f, c.onOwnBus) << c.what;
        EXPECT_EQ (main > 1.0e-4f, ! c.onOwnBus) << c.what;
        if (c.onOwnBus && c.bus == juce::AudioChannelSet::stereo())
        {
            EXPECT_GT (vorn::test::peak (out, 3), 1.0e-4f) << c.what;
        }
    }
}

TEST_F (AudioCallback, anEnabledLineBusStartsEveryBlockSilent)
{
    vorn::test::setOutputBus (*processor, 3, juce::AudioChannelSet::stereo());
    processor->prepareToPlay (48000.0, blockSize);

    auto buffer = vorn::test::blockFor (*processor, blockSize);
    ASSERT_EQ (buffer.getNumChannels(), 4);
    for (int ch = 2; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.7f, blockSize);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    EXPECT_EQ (vorn::test::peak (buffer, 2), 0.0f);
    EXPECT_EQ (vorn::test::peak (buffer, 3), 0.0f);
}

TEST_F (AudioCallback, aBlockLongerThanThePreparedSizeIsRenderedInPiecesNotSilenced)
{
    processor->prepareToPlay (48000.0, 64);

    auto buffer = vorn::test::blockFor (*processor, 1000);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 120), 700);
    processor->processBlock (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (vorn::test::peak (buffer, 0, 0, 700), 0.0f); // the note starts where it was sent
    EXPECT_GT (vorn::test::peak (buffer, 0, 700, 300), 1.0e-4f);
}

TEST_F (AudioCallback, piecesOfALongBlockFollowTheHostsClockAndTheOwnClock)
{
    head.position = FakePlayHead::playing (120.0, 8.0);
    processor->prepareToPlay (48000.0, 64);
    play (1, 1000);
    EXPECT_TRUE (processor->engine.playing.load());
    EXPECT_EQ (processor->padEngine->songBeats.load(), 8.0);

    make (juce::AudioProcessor::wrapperType_Standalone);
    processor->prepareToPlay (48000.0, 64);
    processor->engine.standalonePlay = true;
    play (1, 1000);
    EXPECT_NEAR (processor->engine.standalonePpq, 1000 * 124.0 / 60.0 / 48000.0, 1.0e-9);
}

TEST_F (AudioCallback, beforeTheFirstPrepareABlockIsSilent)
{
    const auto out = play (1, 128);
    EXPECT_EQ (vorn::test::peak (out, 0), 0.0f);
    EXPECT_EQ (vorn::test::peak (out, 1), 0.0f);
}
