#include "EffectRender.h"
#include "engine/Echo.h"
#include "engine/Escucha.h"
#include "engine/SpaceReverb.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

// Sleep must be inaudible: each stage rendered as it runs (falling asleep through silence and
// waking at the next sound) against the same stage kept awake, sample for sample within
// -140 dBFS; and where it sleeps must not depend on how the blocks are cut.
namespace
{
    constexpr double kRate = 48000.0;
    constexpr float kInaudible = 1.0e-7f; // -140 dBFS

    using vorn::tembra::test::Stereo;

    // Noise bursts at the given times (seconds), each `burst` seconds long, in silence.
    std::vector<float> bursts (double seconds, std::initializer_list<double> starts, double burst, int seed)
    {
        juce::Random random (seed);
        std::vector<float> x ((size_t) (seconds * kRate), 0.0f);
        for (const double start : starts)
            for (auto i = (size_t) (start * kRate); i < std::min (x.size(), (size_t) ((start + burst) * kRate)); ++i)
                x[i] = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
        return x;
    }

    // The largest difference between two renders in units of what counts as inaudible there:
    // -140 dBFS, plus -120 dB of the loudest reference sample in the 256 around it (a sleeping
    // stage wakes with a residue below -140 dBFS where the one kept awake has a smaller one, and
    // from then on the two may differ by rounding at the level of the sound). At most 1: inaudible.
    double inaudibility (const Stereo& asRun, const Stereo& reference)
    {
        constexpr size_t span = 256;
        double worst = 0.0;
        for (size_t start = 0; start < reference.left.size(); start += span)
        {
            const size_t end = std::min (reference.left.size(), start + span);
            float loudest = 0.0f;
            for (size_t i = start; i < end; ++i)
                loudest = std::max ({ loudest, std::abs (reference.left[i]), std::abs (reference.right[i]) });
            const double allowed = kInaudible + 1.0e-6 * loudest;
            for (size_t i = start; i < end; ++i)
                worst = std::max ({ worst, std::abs (asRun.left[i] - reference.left[i]) / allowed,
                                    std::abs (asRun.right[i] - reference.right[i]) / allowed });
        }
        return worst;
    }

    float peakFrom (const Stereo& s, size_t from)
    {
        float peak = 0.0f;
        for (size_t i = from; i < s.left.size(); ++i)
            peak = std::max ({ peak, std::abs (s.left[i]), std::abs (s.right[i]) });
        return peak;
    }

    // Renders block by block and notes whether the effect was asleep after any block.
    template <typename Effect, typename Params>
    Stereo renderWatching (Effect& effect, const std::vector<float>& input, const Params& params, int block, bool& slept)
    {
        return vorn::tembra::test::renderEffect (effect, input, params, block, [&slept] (const Effect& e)
                                                 { slept = slept || e.isAsleep(); });
    }

    // The effect as it runs against the same effect kept awake over the input: it must fall
    // asleep, wake for the sound from `wakeAt` seconds on, stay inaudibly close to the one kept
    // awake, and render the same samples with other cuts of the blocks.
    template <typename Effect, typename Params>
    void expectInaudibleSleep (const std::vector<float>& input, const Params& params, double wakeAt)
    {
        bool slept = false, awakeSlept = false;
        Effect sleeping, awake;
        sleeping.prepare (kRate);
        awake.prepare (kRate);
        const auto asRun = renderWatching (sleeping, input, params, 256, slept);
        auto awakeParams = params;
        awakeParams.stayAwake = true;
        const auto reference = renderWatching (awake, input, awakeParams, 256, awakeSlept);

        EXPECT_TRUE (slept);
        EXPECT_FALSE (awakeSlept);
        EXPECT_GT (peakFrom (asRun, (size_t) (wakeAt * kRate)), 1.0e-3f);
        EXPECT_LE (inaudibility (asRun, reference), 1.0);

        for (const int block : { 1, 37 })
        {
            bool cutSlept = false;
            Effect cut;
            cut.prepare (kRate);
            const auto other = renderWatching (cut, input, params, block, cutSlept);
            EXPECT_EQ (other.left, asRun.left) << "block " << block;
            EXPECT_EQ (other.right, asRun.right) << "block " << block;
        }
    }
}

TEST (EffectSleep, everySpaceTypeSleepsThroughSilenceAndWakesInaudiblyAndAlikeHoweverTheBlocksAreCut)
{
    // Two bursts with a silence between long enough for the tail to die away (0.5 s decay:
    // 160 dB in 1.3 s) and the reverb to fall asleep; the second burst must wake it.
    const auto input = bursts (4.0, { 0.0, 2.5 }, 0.05, 5);
    for (int type = 0; type < vorn::SpaceReverb::typeCount; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        vorn::SpaceReverb::Params params;
        params.type = type;
        params.size = 0.5f; // SPRING's loop gains follow the size at block starts: no glide
        params.decay = 0.5f;
        params.level = 1.0f;
        expectInaudibleSleep<vorn::SpaceReverb> (input, params, 2.5);
    }
}

TEST (EffectSleep, everyEchoTypeSleepsThroughSilenceAndWakesInaudiblyAndAlikeHoweverTheBlocksAreCut)
{
    // Feedback 0.3: the repeats fall below -160 dBFS within about 5 s; then the 4 s lines must be
    // rewritten once before the echo sleeps.
    const auto input = bursts (14.0, { 0.0, 12.0 }, 0.05, 6);
    for (int type = 0; type < vorn::tembra::Echo::typeCount; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        vorn::tembra::Echo::Params params;
        params.type = type;
        params.beats = 0.5;
        params.bpm = 120.0;
        params.feedback = 0.3f;
        params.level = 1.0f;
        expectInaudibleSleep<vorn::tembra::Echo> (input, params, 12.0);
    }
}

TEST (EffectSleep, escuchaSleepsThroughASilentSideChainAndKeepsWhatItsReadersSee)
{
    // A 220 Hz tone, silence long enough for the followers to die away, the tone again: every
    // source, the THROUGH signal and the followed root as with ESCUCHA kept awake, whether the
    // silent blocks go through sample by sample or are rested through whole.
    using vorn::tembra::Escucha;
    struct Listener
    {
        std::atomic<float> frequency { 0.0f };
        std::atomic<std::int32_t> root { -1 };
        Escucha escucha { frequency, root };
    };
    Listener stepping, resting, awake;
    for (auto* l : { &stepping, &resting, &awake })
        l->escucha.prepare (kRate);

    Escucha::BlockSettings settings;
    settings.through = 0.5f;
    constexpr std::array<std::int32_t, 7> major { 0, 2, 4, 5, 7, 9, 11 };
    std::copy (major.begin(), major.end(), settings.degrees.begin());
    settings.degreeCount = 7;
    auto awakeSettings = settings;
    awakeSettings.stayAwake = true;

    constexpr int block = 128;
    const auto blocks = (int) (6.0 * kRate / block);
    bool slept = false, rested = false, sourcesAlike = true;
    float worstThrough = 0.0f, worstSource = 0.0f;
    std::array<float, block> x {};
    const auto compare = [&] (const Escucha& a)
    {
        for (int s = 0; s < Escucha::sourceCount; ++s)
        {
            const float difference = std::abs (a.source (s) - awake.escucha.source (s));
            worstSource = std::max (worstSource, difference);
            sourcesAlike = sourcesAlike && (s == Escucha::envelopeSource || difference == 0.0f);
        }
    };
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            const double t = (double) (b * block + i) / kRate;
            const bool sounding = t < 1.0 || t > 4.5;
            x[(size_t) i] = sounding ? 0.5f * (float) std::sin (2.0 * 3.14159265358979 * 220.0 * t) : 0.0f;
        }
        stepping.escucha.beginBlock (settings);
        resting.escucha.beginBlock (settings);
        awake.escucha.beginBlock (awakeSettings);
        const bool restedThrough = resting.escucha.restThrough (x.data(), block);
        rested = rested || restedThrough;
        EXPECT_FALSE (awake.escucha.restThrough (x.data(), block));
        for (int i = 0; i < block; ++i)
        {
            const float reference = awake.escucha.step (x[(size_t) i]);
            worstThrough = std::max (worstThrough, std::abs (stepping.escucha.step (x[(size_t) i]) - reference));
            if (! restedThrough)
                worstThrough = std::max (worstThrough, std::abs (resting.escucha.step (x[(size_t) i]) - reference));
            slept = slept || stepping.escucha.isAsleep();
            compare (stepping.escucha);
        }
        compare (resting.escucha);
        ASSERT_EQ (stepping.escucha.root(), awake.escucha.root()) << "block " << b;
        ASSERT_EQ (resting.escucha.root(), awake.escucha.root()) << "block " << b;
    }

    EXPECT_TRUE (slept);
    EXPECT_TRUE (rested);
    EXPECT_FALSE (stepping.escucha.isAsleep()); // the tone woke it
    EXPECT_FALSE (resting.escucha.isAsleep());
    EXPECT_EQ (awake.escucha.root(), 9);
    EXPECT_TRUE (sourcesAlike); // hit, pitch and AUDIO IN exactly; the envelope within:
    EXPECT_LE (worstSource, kInaudible);
    EXPECT_EQ (worstThrough, 0.0f);
    EXPECT_EQ (stepping.frequency.load(), awake.frequency.load());
    EXPECT_EQ (resting.frequency.load(), awake.frequency.load());
}

TEST (EffectSleep, escuchaSwitchedOffRestsThroughAnySideChain)
{
    using vorn::tembra::Escucha;
    std::atomic<float> frequency { 0.0f };
    std::atomic<std::int32_t> root { -1 };
    Escucha escucha (frequency, root);
    escucha.prepare (kRate);
    Escucha::BlockSettings settings;
    settings.on = false;
    settings.through = 1.0f;

    std::vector<float> loud (128);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = 0.5f * (float) std::sin (0.1 * (double) i);
    escucha.beginBlock (settings);
    for (const float x : loud)
        EXPECT_EQ (escucha.step (x), 0.0f);
    ASSERT_TRUE (escucha.isAsleep());

    escucha.beginBlock (settings);
    EXPECT_TRUE (escucha.restThrough (loud.data(), (int) loud.size()));
    for (int s = 0; s < Escucha::sourceCount; ++s)
        EXPECT_EQ (escucha.source (s), 0.0f) << s;

    settings.on = true; // switched on, the same side chain wakes it
    escucha.beginBlock (settings);
    EXPECT_FALSE (escucha.restThrough (loud.data(), (int) loud.size()));
    EXPECT_NE (escucha.step (loud[1]), 0.0f);
    EXPECT_FALSE (escucha.isAsleep());
}
