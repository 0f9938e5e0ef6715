/*
 * Plays audio blocks through the processor the way a host does and checks what comes back:
 * transport, side chain, line buses, long blocks and silence before the first prepare. The fixture
 * holds one processor and one fake play head; a test sets buses and the head's position, calls
 * prepareToPlay, then renders with play or throughBlock. Bus layouts are set before prepareToPlay.
 * The results are read from the returned buffer, from padEngine's atomics and, through
 * VornTembraProcessorProbe, from the engine's clock and the side-chain buffer.
 */
#include "ProcessorProbe.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>

using vorn::test::FakePlayHead;

namespace
{
    constexpr int blockSize = 256;

    class AudioCallback : public testing::Test
    {
    protected:
        // Tests call this again to get another wrapper type or a fresh state. The new processor is
        // unprepared, and the play head has to be set each time because the pointer belongs to the
        // processor it was given to.
        void make (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Undefined)
        {
            processor = vorn::test::makeProcessor (type);
            processor->setPlayHead (&head);
        }

        void SetUp() override { make(); }

        // Renders numBlocks blocks; the first carries a note-on for the selected line at sample 0.
        juce::AudioBuffer<float> play (int numBlocks = 8, int samples = blockSize)
        {
            // Holds the last block alone, so a caller that measures peaks after several blocks
            // sees the sound as it stands then, not the note's first samples.
            juce::AudioBuffer<float> last;
            for (int b = 0; b < numBlocks; ++b)
            {
                auto buffer = vorn::test::blockFor (*processor, samples);
                juce::MidiBuffer midi;
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 120), 0);
                processor->processBlock (buffer, midi);
                // processBlock has to hand the MIDI buffer back empty: the notes it received are
                // not passed on as output.
                EXPECT_TRUE (midi.isEmpty());
                last = buffer;
            }
            return last;
        }

        // Only ESCUCHA's THROUGH reaches the main output, at unit gain: each output sample is
        // the soft clip of the side chain's mono sample at the same place.
        void listenThrough()
        {
            // Starts from the present values, so parameters not named here keep what they had. The
            // echo and the space are switched off because their tails would add to the output and
            // break the sample-by-sample comparison.
            auto values = processor->currentValues();
            values[(size_t) vorn::tembra::kEscOn] = 1.0f;
            values[(size_t) vorn::tembra::kEscThrough] = 1.0f;
            values[(size_t) vorn::tembra::kEscGain] = 0.0f;
            values[(size_t) vorn::tembra::kOutput] = 0.0f;
            values[(size_t) vorn::tembra::kEchoOn] = 0.0f;
            values[(size_t) vorn::tembra::kSpaceOn] = 0.0f;
            processor->setValues (values, "THROUGH");
        }

        // One block with a rising side chain on the left and a falling one on the right, and the
        // output it played.
        juce::AudioBuffer<float> throughBlock (int samples)
        {
            auto buffer = vorn::test::blockFor (*processor, samples);
            for (int s = 0; s < samples; ++s)
            {
                buffer.setSample (0, s, rising (s, samples));
                // A buffer of one channel has no right side, so it carries the rising ramp alone.
                if (buffer.getNumChannels() > 1)
                    buffer.setSample (1, s, 0.1f - 0.2f * (float) s / (float) samples);
            }
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            return buffer;
        }

        // A ramp from 0 towards 0.8 over the whole block: sample 128 of 256 is 0.4. Because it
        // does not repeat, a piece that read the wrong part of the block would show a wrong value.
        static float rising (int s, int samples) { return 0.8f * (float) s / (float) samples; }

        std::unique_ptr<VornTembraProcessor> processor;
        FakePlayHead head;
    };
}

TEST_F (AudioCallback, prepareSizesTheEngineAndTheSideChainBuffer)
{
    // Unusable settings are replaced: a rate of 0 becomes 48000 and a block size of 8 becomes 16.
    // The side-chain buffer gets 512 samples here and follows the block size once that is larger,
    // as the 1024 below shows.
    processor->prepareToPlay (0.0, 8);
    EXPECT_EQ (VornTembraProcessorProbe::engine (*processor).sampleRate, 48000.0);
    EXPECT_EQ (VornTembraProcessorProbe::engine (*processor).blockSize, 16);
    EXPECT_EQ (VornTembraProcessorProbe::sideChain (*processor).size(), 512u);

    processor->prepareToPlay (44100.0, 1024);
    EXPECT_EQ (VornTembraProcessorProbe::engine (*processor).sampleRate, 44100.0);
    EXPECT_EQ (VornTembraProcessorProbe::sideChain (*processor).size(), 1024u);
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
    // Has neither a beat position nor the playing flag set, so the tempo is taken while the pad
    // reads 0 beats and stopped.
    juce::AudioPlayHead::PositionInfo tempoOnly;
    tempoOnly.setBpm (97.0);
    // A tempo of 0.5 is not used: the pad falls back to 120, yet the position of 3 beats and the
    // playing state from the same report still count.
    juce::AudioPlayHead::PositionInfo slow = FakePlayHead::playing (0.5, 3.0);

    const Case cases[] {
        { "no position", {}, false, 120.0, 0.0 },
        { "playing at 132", FakePlayHead::playing (132.0, 16.5), true, 132.0, 16.5 },
        { "tempo but no position", tempoOnly, false, 97.0, 0.0 },
        { "a tempo of 1 or less", slow, true, 120.0, 3.0 },
    };
    // The cases run in order on one processor. The third follows one that ended at 16.5 beats and
    // still expects 0, so with this wrapper type nothing of an earlier report is carried on.
    for (const auto& c : cases)
    {
        head.position = c.position;
        play (1);
        EXPECT_EQ (processor->playing(), c.playing) << c.what;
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
    // 120 BPM is 2 beats a second, so a block of 256 samples at 48000 Hz lasts about 0.0107 beats.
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

    // One block of the sequence: what the host reports for it and what the LV2 plug-in must then
    // show. The VST3 expectation is worked out in the loop from the report itself.
    struct Block
    {
        juce::Optional<Position> reported;
        bool lv2Playing;
        double lv2Beats;
    };
    // Order matters, since a row without a report continues from the row before it. After the stop
    // at 11 the position stands still. Frame 48000 is one second, which at 90 BPM gives 1.5 beats,
    // and the following block adds 256 * 1.5 / 48000 = 0.008.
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
        // A new processor for each wrapper type, so the VST3 run cannot start from a position the
        // LV2 run carried on.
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
            // For the report that has frames but no beats, VST3 falls back to 0 although it counts
            // as playing; LV2 works the beats out from the frame.
            const double vst3Beats = r.hasValue() ? r->getPpqPosition().orFallback (0.0) : 0.0;

            const bool playing = lv2 ? block.lv2Playing : (r.hasValue() && r->getIsPlaying());
            EXPECT_EQ (processor->playing(), playing) << where;
            EXPECT_EQ (processor->padEngine->songPlaying.load(), playing) << where;
            // Compared with a tolerance because the carried position is a sum of fractions that
            // floating point rounds.
            EXPECT_NEAR (processor->padEngine->songBeats.load(), lv2 ? block.lv2Beats : vst3Beats, 1.0e-9) << where;
        }
    }
}

TEST_F (AudioCallback, theStandaloneRunsItsOwnTransportWhateverThePlayHeadSays)
{
    make (juce::AudioProcessor::wrapperType_Standalone);
    processor->prepareToPlay (48000.0, blockSize);
    // Tempo 90, beat 40 and playing all differ from the standalone's own state, so a value taken
    // from the play head would show in the checks below.
    head.position = FakePlayHead::playing (90.0, 40.0);

    play (1);
    EXPECT_FALSE (processor->playing());
    EXPECT_FALSE (processor->padEngine->songPlaying.load());
    EXPECT_EQ (processor->padEngine->hostTempo.load(), 124.0); // TEMPO

    processor->standalonePlay() = true;
    play (4);
    // 1024 samples at 124 BPM, about 0.0441 beats. The blocks rendered while stopped add nothing
    // to this clock.
    const double beats = 4 * blockSize * 124.0 / 60.0 / 48000.0;
    EXPECT_TRUE (processor->playing());
    EXPECT_NEAR (VornTembraProcessorProbe::engine (*processor).standalonePpq, beats, 1.0e-9);
    // Exact equality: after a block the pad holds the same value as the engine's own clock,
    // already moved on to the end of that block.
    EXPECT_EQ (processor->padEngine->songBeats.load(), VornTembraProcessorProbe::engine (*processor).standalonePpq);
    EXPECT_TRUE (processor->padEngine->songPlaying.load());
}

TEST_F (AudioCallback, theSideChainIsMixedToMonoOnlyWhenItsBusIsOn)
{
    processor->prepareToPlay (48000.0, blockSize);

    // The left channel is constant and the right one a ramp, so the mix, the left alone and the
    // right alone all give different values.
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

    // With the bus off the same samples still lie in the buffer's first channels, and none of them
    // may reach the side chain.
    feed();
    for (float v : VornTembraProcessorProbe::sideChain (*processor))
        ASSERT_EQ (v, 0.0f);

    vorn::test::setSideChain (*processor, juce::AudioChannelSet::stereo());
    processor->prepareToPlay (48000.0, blockSize);
    feed();
    // The mono sample is the mean of both channels: at sample 64 it is (0.5 + 0.25) / 2 = 0.375.
    for (int s = 0; s < blockSize; ++s)
        ASSERT_FLOAT_EQ (VornTembraProcessorProbe::sideChain (*processor)[(size_t) s], (0.5f + (float) s / blockSize) / 2.0f) << s;

    vorn::test::setSideChain (*processor, juce::AudioChannelSet::mono());
    processor->prepareToPlay (48000.0, blockSize);
    feed();
    // A mono bus is taken as it is, not halved. The stereo mix would have given about 0.264 at
    // this sample.
    EXPECT_EQ (VornTembraProcessorProbe::sideChain (*processor)[7], 0.5f);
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
    // Bit 0 of the mask stands for the line at index 0, whose bus is output bus 1. The mask 2 sets
    // the next line's bit and must leave this line on the main output.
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
        // The main output takes channels 0 and 1, so the line's bus begins at channel 2. With the
        // bus off there is no such channel to measure.
        const float own = busOn ? vorn::test::peak (out, 2) : 0.0f;

        EXPECT_EQ (own > 1.0e-4f, c.onOwnBus) << c.what;
        // The line sounds in one place or the other: moved to its own bus, it must be gone from
        // the main output as well.
        EXPECT_EQ (main > 1.0e-4f, ! c.onOwnBus) << c.what;
        if (c.onOwnBus && c.bus == juce::AudioChannelSet::stereo())
        {
            EXPECT_GT (vorn::test::peak (out, 3), 1.0e-4f) << c.what;
        }
    }
}

TEST_F (AudioCallback, anEnabledLineBusStartsEveryBlockSilent)
{
    // Bus 3 is the sole line bus switched on, so it lands on channels 2 and 3 right after the main
    // pair; a channel number follows from the enabled buses, not from the bus number.
    vorn::test::setOutputBus (*processor, 3, juce::AudioChannelSet::stereo());
    processor->prepareToPlay (48000.0, blockSize);

    auto buffer = vorn::test::blockFor (*processor, blockSize);
    ASSERT_EQ (buffer.getNumChannels(), 4);
    // Stands for whatever a host leaves in its output channels. No note is sent, so any level left
    // on them afterwards would be this fill.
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
    // Far beyond the prepared 64 samples. In pieces of 64 the note falls at offset 60 of the
    // eleventh piece, so its time has to be counted from the piece's start.
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 120), 700);
    processor->processBlock (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (vorn::test::peak (buffer, 0, 0, 700), 0.0f); // the note starts where it was sent
    EXPECT_GT (vorn::test::peak (buffer, 0, 700, 300), 1.0e-4f);
}

// The side chain of a block longer than the prepared size reaches each piece, sample for sample,
// also where a mono main output puts a line bus on the side chain's second channel.
TEST_F (AudioCallback, eachPieceOfALongBlockHearsItsOwnPartOfTheSideChain)
{
    struct Case
    {
        const char* what;
        juce::AudioChannelSet main;
        int prepared;
        int samples;
    };
    // Prepared at 64, the side-chain buffer holds 512 samples, so 500 fits into it and 1000 does
    // not. In the last case the main output is channel 0 and the line bus channels 1 and 2, while
    // the side chain arrives on 0 and 1: writing channel 1 too early would destroy input that
    // later pieces still need.
    const Case cases[] {
        { "whole block", juce::AudioChannelSet::stereo(), 256, 256 },
        { "pieces within the side-chain buffer", juce::AudioChannelSet::stereo(), 64, 500 },
        { "pieces beyond the side-chain buffer", juce::AudioChannelSet::stereo(), 64, 1000 },
        { "mono main, a line bus on the side chain", juce::AudioChannelSet::mono(), 100, 2050 },
    };
    for (const auto& c : cases)
    {
        make();
        vorn::test::setSideChain (*processor, juce::AudioChannelSet::stereo());
        vorn::test::setOutputBus (*processor, 0, c.main);
        vorn::test::setOutputBus (*processor, 1, juce::AudioChannelSet::stereo());
        processor->prepareToPlay (48000.0, c.prepared);
        listenThrough();

        const auto out = throughBlock (c.samples);
        for (int s = 0; s < c.samples; ++s)
        {
            // Both ramps averaged: halfway through the block this is 0.5 * (0.4 + 0.1 - 0.1) =
            // 0.2, which the soft clip turns into about 0.197.
            const float mono = 0.5f * (rising (s, c.samples) + 0.1f - 0.2f * (float) s / (float) c.samples);
            ASSERT_NEAR (out.getSample (0, s), std::tanh (mono), 1.0e-5f) << c.what << ", sample " << s;
        }
    }
}

TEST_F (AudioCallback, piecesOfALongBlockFollowTheHostsClockAndTheOwnClock)
{
    head.position = FakePlayHead::playing (120.0, 8.0);
    processor->prepareToPlay (48000.0, 64);
    play (1, 1000);
    EXPECT_TRUE (processor->playing());
    // The pad keeps the position the host reported for the start of the block, however many pieces
    // it was rendered in.
    EXPECT_EQ (processor->padEngine->songBeats.load(), 8.0);

    make (juce::AudioProcessor::wrapperType_Standalone);
    processor->prepareToPlay (48000.0, 64);
    processor->standalonePlay() = true;
    play (1, 1000);
    // The standalone's clock has to advance by all 1000 samples together, about 0.0431 beats; a
    // piece left out or counted twice would show here.
    EXPECT_NEAR (VornTembraProcessorProbe::engine (*processor).standalonePpq, 1000 * 124.0 / 60.0 / 48000.0, 1.0e-9);
}

TEST_F (AudioCallback, beforeTheFirstPrepareABlockIsSilent)
{
    // prepareToPlay has not been called. The note-on that play sends is still taken out of the
    // MIDI buffer but makes no sound.
    const auto out = play (1, 128);
    EXPECT_EQ (vorn::test::peak (out, 0), 0.0f);
    EXPECT_EQ (vorn::test::peak (out, 1), 0.0f);
}
