#pragma once

#include "engine/FormantFilter.h"
#include "engine/StateVariableFilter.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vorn::tembra
{
    // The TIMBRE models, in the order of the TIMBRE MODEL choice. MORPH blends each into the next
    // one of this list; the last one's partner is the first.
    enum class TimbreModel
    {
        par = 0,
        doblado,
        cuerda,
        golpe,
        vocal,
        banda,
        pliegue
    };

    constexpr int kTimbreModelCount = 7;
    constexpr int kResonatorCount = 6;

    // Band-limiting correction of a unit step for phase t 0..1 advancing by i per sample.
    float blep (float t, float i) noexcept;

    // Band-limited saw -1..1 at phase t 0..1.
    float bandLimitedSaw (float t, float i) noexcept;

    // What the models need of one sample: the line frequency (Hz), its increment per sample
    // (frequency / sample rate), the modulated COLOR and SHAPE 0..1, the sample rate, and which
    // formulas to use.
    struct TimbreInputs
    {
        float frequency = 440.0f;
        float increment = 0.01f;
        float color = 0.0f;
        float shape = 0.0f;
        float sampleRate = 48000.0f;
        bool exact = true; // the library's sines and tan, else the approximations
    };

    // Whether model `model` (any index) with MORPH above its threshold or not plays the CUERDA
    // string or the GOLPE resonators.
    bool playsString (int model, bool morphing) noexcept;
    bool playsResonators (int model, bool morphing) noexcept;

    // The sound source of one line: the two detuned phases and the sub phase, the CUERDA string,
    // the GOLPE bank of six resonators, the VOCAL and BANDA filters and the DC blocker. The
    // phases, the string and the resonators run on every sample whatever the model, so a model
    // switch never starts from a cold state.
    struct TimbreVoice
    {
        double phaseA = 0.0;
        double phaseB = 0.0;
        double subPhase = 0.0;

        std::vector<float> string; // the CUERDA delay line, sized by prepare
        int stringWrite = 0;
        float stringLoop = 0.0f;
        int stringQuietRun = 1 << 30; // samples since a value at or above kQuietLevel was written

        std::array<float, kResonatorCount> modeRe {};
        std::array<float, kResonatorCount> modeIm {};
        std::array<float, kResonatorCount> modeCos {};
        std::array<float, kResonatorCount> modeSin {};
        std::array<float, kResonatorCount> modeGain {};

        FormantBank vowelFormants; // the VOCAL model's three filters
        float noiseLow = 0.0f;
        StateVariableFilter bandState;
        LastResult<2> bandGain; // BANDA's frequency warp, made again only on a change

        // BANDA's filter step and output scale 1 / sqrt (q) for a COLOR and a warp, made again
        // only on a change (the approximations' path).
        struct BandCoefficients
        {
            SvfCoefficients filter;
            float rootQ = 1.0f;
        };
        LastResult<2, BandCoefficients> bandCoefficients;

        float dcIn = 0.0f;
        float dcOut = 0.0f;
        float dcPoleRate = -1.0f; // the rate dcPole, the DC blocker's feedback, was made for
        float dcPole = 0.0f;

        // This sample's output of the string and of the resonator bank (written by render).
        float stringOut = 0.0f;
        float bankOut = 0.0f;

        // With the exact formulas the string and the resonators run and take every strike
        // whatever the model. Otherwise they run only while the model of the last sample (or its
        // morph partner) plays them, or until they have fallen quiet once it no longer does, and
        // a strike excites them only while it plays them: unheard, they keep what they held.
        bool exact = true;
        int heardModel = -1; // the last sample's model and whether it morphed; -1: none yet
        bool heardMorphing = true;
        bool resonatorsStill = false; // unheard and found quiet: not advanced

        // Below this (-140 dBFS) a string or resonator state counts as silent.
        static constexpr float kQuietLevel = 1.0e-7f;

        // Whether every value in the string and every resonator state lies below kQuietLevel, so
        // advancing them would change nothing above it.
        bool ringingQuiet() const noexcept;
        bool resonatorsQuiet() const noexcept;

        // Which model is heard (see exact above), as render learns it from every sample.
        void hear (int model, bool morphing, bool exactFormulas) noexcept;

        // Makes the string floor(sampleRate / 12) + 8 samples long (lowest string pitch 12 Hz),
        // all zero, with the write index at 0. The only place the voice allocates.
        void prepare (double sampleRate);

        // One sample of model `model` (0..6; any other index gives 0) at the present phases and
        // outputs of the string and the resonators.
        float model (int model, const TimbreInputs& in, juce::Random& random) noexcept;

        // Advances by one sample and plays `model` blended into its partner by MORPH 0..1 (the
        // partner is evaluated only for a MORPH above 0.001).
        float render (int model, float morph, const TimbreInputs& in, juce::Random& random) noexcept;

    private:
        // render and the phases, the string and the resonators advanced by one sample with the
        // exact formulas (the approximations' path has its own, in Timbre.cpp).
        float renderExact (int model, float morph, const TimbreInputs& in, juce::Random& random) noexcept;
        void advance (const TimbreInputs& in) noexcept;

    public:
        // Excitation by a strike of curved velocity v: one period of filtered noise written
        // backwards behind the string's write index (pitch without modulation, semitones; SHAPE
        // sets the noise's brightness), and a kick of every resonator.
        void excite (float v, float pitch, float shape, juce::Random& random, float sampleRate) noexcept;

        // GOLPE's resonator coefficients for the fundamental f0 (Hz), COLOR (ring time and
        // brightness) and SHAPE (blend of the three ratio rows).
        void updateModes (float f0, float color, float shape, float sampleRate) noexcept;

        // DC blocker (a first-order high-pass at about 10 Hz) on the model output.
        float blockDc (float y, float sampleRate) noexcept;

        // blockDc bit for bit, inline, with its feedback remembered for the rate.
        float blockDcFast (float y, float sampleRate) noexcept
        {
            if (! (sampleRate == dcPoleRate))
            {
                dcPoleRate = sampleRate;
                dcPole = dcBlockerPole (sampleRate);
            }
            const float z = y - dcIn + dcPole * dcOut;
            dcIn = y;
            dcOut = z;
            return z;
        }

        static float dcBlockerPole (float sampleRate) noexcept { return 1.0f - dsp::kTwoPiF * 10.0f / sampleRate; }

        // Clears the string, the resonators, the VOCAL and BANDA filters and the DC blocker after a
        // sample that was not finite; the phases and coefficients stay.
        void clearRinging() noexcept;
    };
}
