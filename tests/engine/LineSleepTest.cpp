#include "engine/Engine.h"
#include "model/ParamTable.h"

#include "SequencerRig.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// A line that falls silent sleeps, and wakes on a strike or a cord as if it had never slept.
namespace
{
    using namespace vorn::tembra;

    constexpr double kRate = 48000.0;
    constexpr int kBlock = 256;

    struct Played
    {
        std::vector<float> left, right;
        int asleepBlocks = 0; // blocks at whose end line 0 slept
    };

    // Line 0 a CUERDA string through an open VCA with a fast RANDOM LFO (its draws would show any
    // slip) that pans line 1, a held PAR tone whose envelope reaches line 0's AUDIO IN. Line 0 is struck at 0 s and
    // 7 s and falls asleep within 4 s; line 1 holds a note from 4 s to 4.5 s, reaching line 0
    // through the cord meanwhile.
    Played play (bool sleep, float seconds = 8.0f)
    {
        auto engine = std::make_unique<Engine>();
        engine->stayAwake = ! sleep;
        engine->prepare (kRate, kBlock);
        engine->seedLineGenerators (31);

        auto controls = seqtest::defaultControls();
        controls[kMidiMode] = 1.0f; // LINE BY CHANNEL
        controls[kTimModel] = (float) TimbreModel::cuerda;
        controls[kEspOn] = 1.0f;
        controls[kEspWave] = (float) LfoWave::random;
        controls[kEspRate] = 20.0f;
        controls[kColMode] = 1.0f; // VCA
        controls[kColOpen] = 1.0f;
        for (int line = 2; line < kNumLines; ++line)
            controls[(size_t) (line * kParamsPerLine + kLineOn)] = 0.0f;

        Cords cords;
        cords.cords[0] = { 0, kSrcEsperaLfo, 1, kDstLinePan, 0.5f, false };
        cords.cords[1] = { 1, kSrcLlamadaEnv, 0, kDstAudioIn, 0.5f, false };
        cords.count = 2;
        engine->publishCords (cords);

        struct Note
        {
            double at;
            int channel, note;
            bool on;
        };
        const Note notes[] = { { 0.0, 1, 84, true }, { 0.05, 1, 84, false }, { 4.0, 2, 64, true }, { 4.5, 2, 64, false }, { 7.0, 1, 79, true }, { 7.05, 1, 79, false } };

        Played out;
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        const Transport transport;
        const auto total = (long long) (seconds * kRate);
        for (long long done = 0; done < total; done += kBlock)
        {
            midi.clear();
            for (const auto& n : notes)
            {
                const auto at = (long long) (n.at * kRate);
                if (at >= done && at < done + kBlock)
                    midi.addEvent (n.on ? juce::MidiMessage::noteOn (n.channel, n.note, (juce::uint8) 100)
                                        : juce::MidiMessage::noteOff (n.channel, n.note),
                                   (int) (at - done));
            }
            juce::ScopedNoDenormals noDenormals;
            engine->process (controls, buffer, midi, transport, nullptr, nullptr);
            out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
            out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + kBlock);
            out.asleepBlocks += engine->lineStates[0].asleep ? 1 : 0;
        }
        return out;
    }

    float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        float d = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            d = std::max (d, std::abs (a[i] - b[i]));
        return d;
    }

    float peak (const std::vector<float>& x)
    {
        float m = 0.0f;
        for (const float v : x)
            m = std::max (m, std::abs (v));
        return m;
    }
}

TEST (LineSleep, aLineThatSleepsAndWakesPlaysAsOneKeptAwake)
{
    const auto awake = play (false);
    const auto sleeping = play (true);
    EXPECT_EQ (awake.asleepBlocks, 0);
    EXPECT_GT (sleeping.asleepBlocks, (int) (2.5 * kRate / kBlock)) << "line 0 sleeps between its notes";
    ASSERT_GT (peak (awake.left), 0.05f);

    // Far under hearing: what sleep leaves out lies below -140 dBFS, and every phase and draw
    // that carries on does so exactly.
    EXPECT_LT (largestDifference (sleeping.left, awake.left), 1.0e-5f);
    EXPECT_LT (largestDifference (sleeping.right, awake.right), 1.0e-5f);

    // The line sounds when a cord wakes it (line 1's envelope through line 0's open gate, at
    // 4 s) and when it is struck again (at 7 s).
    const auto around = [&] (double from)
    { return std::vector<float> (sleeping.left.begin() + (long) (from * kRate), sleeping.left.begin() + (long) ((from + 0.3) * kRate)); };
    EXPECT_GT (peak (around (4.0)), 0.05f);
    const std::vector<float> late (sleeping.left.begin() + (long) (7.0 * kRate), sleeping.left.begin() + (long) (7.5 * kRate));
    EXPECT_GT (peak (late), 0.05f);
}

TEST (LineSleep, aLineKeepsAwakeWhileItsSoundOrItsCordsGoOn)
{
    // A PAR tone never sleeps (its oscillator runs into BOCINA and COLGAR), and a string line
    // stays awake while a cord feeds it.
    auto engine = std::make_unique<Engine>();
    engine->prepare (kRate, kBlock);
    auto controls = seqtest::defaultControls();
    controls[(size_t) (1 * kParamsPerLine + kTimModel)] = (float) TimbreModel::cuerda;
    controls[(size_t) (2 * kParamsPerLine + kTimModel)] = (float) TimbreModel::cuerda;
    Cords cords;
    cords.cords[0] = { 0, kSrcVelocity, 2, kDstCutoff, 0.1f, false }; // a constant reaching line 2
    cords.count = 1;
    engine->publishCords (cords);

    juce::AudioBuffer<float> buffer (2, kBlock);
    const juce::MidiBuffer midi;
    const Transport transport;
    for (int b = 0; b < 40; ++b)
    {
        juce::ScopedNoDenormals noDenormals;
        engine->process (controls, buffer, midi, transport, nullptr, nullptr);
    }
    EXPECT_FALSE (engine->lineStates[0].asleep) << "PAR";
    EXPECT_TRUE (engine->lineStates[1].asleep) << "an untouched string";
    EXPECT_FALSE (engine->lineStates[2].asleep) << "a string a cord reaches";

    engine->stayAwake = true;
    juce::ScopedNoDenormals noDenormals;
    engine->process (controls, buffer, midi, transport, nullptr, nullptr);
    EXPECT_FALSE (engine->lineStates[1].asleep) << "switched off: the exact engine";
}

namespace
{
    // An oscillator line with nothing touching it: struck at 0 s, 2.5 s and 2.9 s (after a long
    // rest and after one of a few thousand samples), each note 50 ms long. COLGAR shuts its sound
    // between the notes while TIMBRE plays on behind it. Returns the main output's left side and
    // the blocks at whose end the line rested.
    struct OscillatorCase
    {
        const char* name;
        TimbreModel model;
        int gateMode; // LPG, VCA
        float bocinaDrive;
        float colgarDecay; // ms
    };

    Played playOscillator (const OscillatorCase& c, bool sleep)
    {
        auto engine = std::make_unique<Engine>();
        engine->stayAwake = ! sleep;
        engine->prepare (kRate, kBlock);
        engine->seedLineGenerators (7);

        auto controls = seqtest::defaultControls();
        controls[kTimModel] = (float) c.model;
        controls[kTimSub] = 0.3f;
        controls[kColMode] = (float) c.gateMode;
        controls[kColDecay] = c.colgarDecay;
        controls[kBocDrive] = c.bocinaDrive;
        controls[kEspOn] = 1.0f;
        controls[kEspWave] = (float) LfoWave::random; // its draws would show a slip
        controls[kEspRate] = 7.0f;

        const double notes[] = { 0.0, 2.5, 2.9 };
        Played out;
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        const Transport transport;
        const auto total = (long long) (3.4 * kRate);
        for (long long done = 0; done < total; done += kBlock)
        {
            midi.clear();
            for (const double at : notes)
            {
                const auto on = (long long) (at * kRate), off = (long long) ((at + 0.05) * kRate);
                if (on >= done && on < done + kBlock)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), (int) (on - done));
                if (off >= done && off < done + kBlock)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 45), (int) (off - done));
            }
            juce::ScopedNoDenormals noDenormals;
            engine->process (controls, buffer, midi, transport, nullptr, nullptr);
            out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
            out.asleepBlocks += engine->lineStates[0].resting ? 1 : 0;
        }
        return out;
    }

    double rmsOf (const std::vector<float>& x)
    {
        double sum = 0.0;
        for (const float v : x)
            sum += (double) v * v;
        return std::sqrt (sum / (double) std::max<size_t> (x.size(), 1));
    }
}

TEST (LineSleep, anOscillatorLineRestsBehindItsClosedGateAndWakesInaudibly)
{
    const OscillatorCase cases[] = {
        { "PAR through LPG", TimbreModel::par, 0, 0.1f, 150.0f },
        { "DOBLADO through VCA", TimbreModel::doblado, 1, 0.6f, 150.0f },
        { "PLIEGUE through LPG", TimbreModel::pliegue, 0, 0.3f, 80.0f },
    };
    for (const auto& c : cases)
    {
        const auto awake = playOscillator (c, false);
        const auto resting = playOscillator (c, true);
        EXPECT_EQ (awake.asleepBlocks, 0) << c.name;
        EXPECT_GT (resting.asleepBlocks, (int) (0.5 * kRate / kBlock)) << c.name << ": the line rests between its notes";

        // What a rest changes, over each note after one (its first 0.4 s), lies below -80 dB of
        // that note's RMS (measured: -88 to -170 dB after the long rest, below -115 dB after the
        // short one): TIMBRE's phases come forward exactly, its filters are replayed, and after a
        // long rest the DC blocker starts from its steady state at the rest's pitch.
        for (const double from : { 2.5, 2.9 })
        {
            const auto begin = (long) (from * kRate), end = (long) ((from + 0.4) * kRate);
            const std::vector<float> a (awake.left.begin() + begin, awake.left.begin() + end);
            std::vector<float> difference (a.size());
            for (size_t i = 0; i < a.size(); ++i)
                difference[i] = resting.left[(size_t) begin + i] - a[i];
            const double note = rmsOf (a);
            ASSERT_GT (note, 1.0e-3) << c.name;
            EXPECT_LT (20.0 * std::log10 (rmsOf (difference) / note + 1.0e-30), -80.0) << c.name << " at " << from << " s";
        }
    }
}

TEST (LineSleep, aSequencedOscillatorLinePlaysOnWhileItsPatternCanTrigItAndRestsWhenStopped)
{
    // Line 0 a PAR tone with one trig in 16 steps (a 2 s rest between notes at 120 BPM); line 1
    // a PAR tone with no trig. Rendered as it runs and kept awake, then compared.
    const auto render = [] (bool sleep, std::vector<int>* restingBlocks)
    {
        seqtest::SequencerRig rig (256);
        rig.engine->stayAwake = ! sleep;
        rig.engine->seedLineGenerators (5);
        Pattern pattern;
        pattern.lines[0].steps[0] = seqtest::trigStep (45);
        pattern.lines[0].steps[0].length = 0.3f;
        rig.setPattern (pattern);
        rig.play();
        std::vector<float> out;
        for (int b = 0; b < (int) (5.0 * seqtest::SequencerRig::rate / 256); ++b)
        {
            juce::ScopedNoDenormals noDenormals;
            rig.run (256);
            out.insert (out.end(), rig.buffer.getReadPointer (0), rig.buffer.getReadPointer (0) + 256);
            if (restingBlocks != nullptr)
                for (int l = 0; l < 2; ++l)
                    restingBlocks[l].push_back (rig.line (l).resting ? 1 : 0);
        }
        // Stopped, line 0 rests behind its closed gate too.
        rig.play (false);
        for (int b = 0; b < 400; ++b)
            rig.run (256);
        if (restingBlocks != nullptr)
            restingBlocks[0].push_back (rig.line (0).resting ? 1 : 0);
        return out;
    };

    std::vector<int> resting[2];
    const auto sleeping = render (true, resting);
    const auto awake = render (false, nullptr);
    ASSERT_GT (peak (awake), 0.05f);
    // What the resting line 1 and the sleeping effects leave out lies below -120 dBFS; line 0
    // plays every sample as kept awake.
    EXPECT_LT (largestDifference (sleeping, awake), 1.0e-6f) << "a line its pattern can trig never rests while the transport runs";
    EXPECT_EQ (std::count (resting[0].begin(), resting[0].end() - 1, 1), 0);
    EXPECT_EQ (resting[0].back(), 1) << "stopped, it rests";
    EXPECT_GT (std::count (resting[1].begin(), resting[1].end(), 1), (long) resting[1].size() - 4) << "a line with no trig rests as it plays on";
}

TEST (LineSleep, aChordThatWakesEveryRestingLineReplaysWithinTheBlocksBudget)
{
    // Eight PAR lines, each on its own MIDI channel, play a chord at 0 s and, after a long rest
    // behind their closed gates, again at 2.5 s: all eight wake in one block.
    struct Chord
    {
        std::vector<float> left;
        int budgetLeft = 0; // after the block of the second chord
    };
    const auto play = [] (bool sleep)
    {
        auto engine = std::make_unique<Engine>();
        engine->stayAwake = ! sleep;
        engine->prepare (kRate, kBlock);
        engine->seedLineGenerators (3);
        auto controls = seqtest::defaultControls();
        controls[kMidiMode] = 1.0f; // LINE BY CHANNEL
        Chord out;
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        const Transport transport;
        const long long second = (long long) (2.5 * kRate);
        for (long long done = 0; done < (long long) (2.9 * kRate); done += kBlock)
        {
            midi.clear();
            for (const long long at : { 0LL, second })
                if (at >= done && at < done + kBlock)
                    for (int channel = 1; channel <= kNumLines; ++channel)
                        midi.addEvent (juce::MidiMessage::noteOn (channel, 40 + 3 * channel, (juce::uint8) 100), (int) (at - done));
            for (const long long at : { (long long) (0.05 * kRate), second + (long long) (0.05 * kRate) })
                if (at >= done && at < done + kBlock)
                    for (int channel = 1; channel <= kNumLines; ++channel)
                        midi.addEvent (juce::MidiMessage::noteOff (channel, 40 + 3 * channel), (int) (at - done));
            juce::ScopedNoDenormals noDenormals;
            engine->process (controls, buffer, midi, transport, nullptr, nullptr);
            out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
            if (second >= done && second < done + kBlock)
                out.budgetLeft = engine->replayBudget;
        }
        return out;
    };

    const auto awake = play (false);
    const auto resting = play (true);
    // A 256-sample block may replay 24 x 256 samples: three lines in full (2048 each at 48 kHz),
    // the five after them an eighth of that each.
    const int longest = 2048;
    EXPECT_EQ (resting.budgetLeft, 24 * kBlock - 3 * longest - 5 * longest / 8);

    const auto begin = (long) (2.5 * kRate), end = (long) (2.9 * kRate);
    const std::vector<float> a (awake.left.begin() + begin, awake.left.begin() + end);
    std::vector<float> difference (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        difference[i] = resting.left[(size_t) begin + i] - a[i];
    const double chord = rmsOf (a);
    ASSERT_GT (chord, 1.0e-3);
    // The lines cut short leave a trace of what their filters held (measured: -46 dB of the
    // chord, against below -80 dB for a line woken alone); the lines replayed in full wake as
    // one woken alone does.
    EXPECT_LT (20.0 * std::log10 (rmsOf (difference) / chord + 1.0e-30), -40.0);
}
