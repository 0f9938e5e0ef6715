/*
 * Adds a tempo-based stereo echo of a send to the main signal, using two ring buffers that feed
 * each other. For each sample process moves the delay and modulation on, reads both rings, filters
 * and saturates what it read, and writes it back crossed over, so repeats alternate between the
 * sides. The exact and the default formulas share this path and its states. After a full ring
 * length without audible writes the echo sleeps, moving only its delay, phases and write index
 * until the send sounds again. prepare must run first, as it sizes the rings and sets the rate.
 */
#include "engine/Echo.h"

#include "engine/DspFilters.h"
#include "engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace vorn::tembra
{
    namespace
    {
        constexpr double lineSeconds = 4.0;
        constexpr double minimumBpm = 20.0;
        constexpr double flutterHz = 6.3;
        // Deviation in seconds at wow depth 1. TAPE's depth of 0.15 gives 0.525 ms, or 25.2
        // samples at 48 kHz.
        constexpr double wowSeconds = 0.0035;
        constexpr double flutterSeconds = 0.0006;
        // In samples: keeps the reverse phase from stepping by more than 1/64 per sample when the
        // delay is very short.
        constexpr double reverseMinimumWindow = 64.0;

        // Character of each type: delay glide, feedback low-pass (one or two poles), feedback
        // high-pass, saturation drive (0: hard clip at +-2), wow depth and rate.
        struct Character
        {
            double glideSeconds;
            double lowHz;
            bool twoPoles;
            double highHz;
            // The 0 of DIGITAL never reaches the division by drive, since process puts
            // overdriveDrive in its place.
            float drive;
            // Scales both wow and flutter; 0 switches the modulation off altogether.
            double wowDepth;
            double wowHz;
        };

        // Indexed by the type, so the rows must keep the order of the type numbers.
        constexpr std::array<Character, Echo::typeCount> characters { {
            { 0.120, 4800.0, false, 90.0, 1.1f, 0.15, 0.55 },  // TAPE
            { 0.010, 4800.0, false, 30.0, 0.0f, 0.0, 0.55 },   // DIGITAL
            { 0.120, 3000.0, true, 140.0, 1.8f, 0.0525, 0.9 }, // BUCKET
            { 0.120, 4800.0, false, 90.0, 1.1f, 0.0, 0.0 },    // REVERSE
        } };

        constexpr float hardClipLimit = 2.0f;
        constexpr float overdriveDrive = 1.1f; // DIGITAL's soft drive once the loop gain exceeds 1

        // The four neighbours of a fractional position (0 <= position < length) on a ring of
        // the given length, and the fraction between the middle two.
        struct CubicTaps
        {
            size_t before, at, after, further;
            float f;

            CubicTaps (int length, double position) noexcept
            {
                // On a ring of 8, position 7.5 gives the taps 6, 7, 0 and 1 with f = 0.5.
                int i = (int) position;
                f = (float) (position - (double) i);
                // A position a hair below zero can round to exactly length when the caller adds
                // the length to it; this brings it back to index 0.
                if (i >= length)
                    i -= length;
                before = (size_t) (i > 0 ? i - 1 : length - 1);
                at = (size_t) i;
                const int i1 = i + 1 < length ? i + 1 : 0;
                after = (size_t) i1;
                further = (size_t) (i1 + 1 < length ? i1 + 1 : 0);
            }

            // 4-point Catmull-Rom read of a ring of that length at the position.
            float read (const std::vector<float>& ring) const noexcept
            {
                return interpolate (ring[before], ring[at], ring[after], ring[further]);
            }

            // The same of two rings at once, in the first two lanes.
            lanes::Floats4 read (const std::vector<float>& left, const std::vector<float>& right) const noexcept
            {
                return interpolate (lanes::Floats4 { left[before], right[before] }, lanes::Floats4 { left[at], right[at] },
                                    lanes::Floats4 { left[after], right[after] }, lanes::Floats4 { left[further], right[further] });
            }

            template <typename T>
            T interpolate (T xm1, T x0, T x1, T x2) const noexcept
            {
                // At f = 0 this is x0 and at f = 1 it is x1, so the curve passes through the
                // stored samples and joins up from one pair to the next.
                return x0 + f * (0.5f * (x1 - xm1) + f * ((xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2) + f * (0.5f * (x2 - xm1) + 1.5f * (x0 - x1))));
            }
        };

        inline float readCubic (const std::vector<float>& ring, double position) noexcept
        {
            return CubicTaps ((int) ring.size(), position).read (ring);
        }

    }

    void Echo::prepare (double sampleRate)
    {
        echoRate = dsp::usableRate (sampleRate);
        // Four seconds and a few spare samples, 192016 at 48 kHz. The read limits stay 8 samples
        // short of this length.
        const auto length = (size_t) (echoRate * lineSeconds) + 16;
        echoLeft.assign (length, 0.0f);
        echoRight.assign (length, 0.0f);
        // Comes after the rings have their size, because the quiet count is set from lineLength.
        clearState();
    }

    // Empties the rings without resizing them, so process can also call it when the type changes.
    // It touches every sample of both rings.
    void Echo::clearState() noexcept
    {
        std::fill (echoLeft.begin(), echoLeft.end(), 0.0f);
        std::fill (echoRight.begin(), echoRight.end(), 0.0f);
        echoWrite = 0;
        // Zero marks that no delay is set yet; process then starts at the target instead of
        // gliding up from nothing.
        echoDelay = 0.0;
        wowPhase = flutterPhase = reversePhase = 0.0;
        echoLowA.fill (0.0f);
        echoLowB.fill (0.0f);
        echoHigh.fill (0.0f);
        sineRun = 0;
        // Empty rings count as already quiet, so the echo can start asleep and do no filtering
        // until the first audible send.
        quiet.restart (lineLength());
        asleep = true;
    }

    double Echo::targetDelay (const Params& params) const noexcept
    {
        const double length = (double) lineLength();
        // REVERSE reads up to twice its window back, so it gets half the ring. At 48 kHz its
        // longest delay is 96000 samples, whose furthest read of about 192001 still fits under
        // maxRead.
        const double longest = std::max (1.0, (std::clamp (params.type, 0, typeCount - 1) == typeReverse ? 0.5 * length : length) - 8.0);
        const double bpm = std::isfinite (params.bpm) ? std::max (params.bpm, minimumBpm) : minimumBpm;
        // 0.75 beats at 120 bpm and 48 kHz are 18000 samples. Two beats at 20 bpm would last 6
        // seconds and are cut to the longest delay.
        const double samples = params.beats * 60.0 / bpm * echoRate;
        // Beats that are not finite end here, since a clamp would let a value that is not a number
        // through.
        if (! std::isfinite (samples))
            return 1.0;
        return std::clamp (samples, 1.0, longest);
    }

    void Echo::process (const float* sendL, const float* sendR, float* mainL, float* mainR, int n,
                        const Params& params) noexcept
    {
        // The echo is added to what the main channels hold, so both are required, while either
        // send may be null and then counts as silence.
        if (! isPrepared() || mainL == nullptr || mainR == nullptr || n <= 0)
            return;

        Params p = params;
        p.type = std::clamp (params.type, 0, typeCount - 1);
        // The old type's repeats are dropped rather than run through the new type's filters, and
        // the delay starts afresh at its target.
        if (p.type != echoType)
        {
            echoType = p.type;
            clearState();
        }

        const int length = lineLength();
        const double rate = echoRate;
        const double target = targetDelay (p);
        if (echoDelay <= 0.0)
            echoDelay = target;

        const Character& character = characters[(size_t) p.type];
        // The share of the remaining distance covered per sample: about 1/5760 for 0.12 s at 48
        // kHz. Tempo changes therefore bend the pitch of the repeats instead of jumping.
        const double glide = 1.0 - std::exp (-1.0 / (character.glideSeconds * rate));
        const float low = dsp::onePoleCoefficient (character.lowHz, rate);
        const float high = dsp::onePoleCoefficient (character.highHz, rate);
        // Feedback 1 gives a loop gain of 0.95; from about 1.105 on it stays at 1.05. Above 1 the
        // repeats grow until the saturation holds them.
        const float loop = std::clamp (0.95f * dsp::finiteOr (p.feedback, 0.0f), 0.0f, 1.05f);
        const float level = dsp::finiteOr (p.level, 0.0f);
        // DIGITAL repeats stay linear up to the clip limit while the loop cannot grow, and change
        // to the soft curve once it can.
        const bool hardClip = p.type == typeDigital && loop <= 1.0f;
        const float drive = p.type == typeDigital ? overdriveDrive : character.drive;
        const double wowSamples = character.wowDepth * wowSeconds * rate;
        const double flutterSamples = character.wowDepth * flutterSeconds * rate;
        const bool modulated = character.wowDepth > 0.0;
        // Keeps the oldest read, with its neighbouring taps, clear of the write index coming round
        // the ring.
        const double maxRead = (double) length - 8.0;

        if (p.exactFormulas)
            sineRun = 0; // the phases move on without the recurrence
        const auto wave = [] (double phase)
        { return std::sin (dsp::kTwoPi * phase); }; // the exact formulas' wow and flutter

        // What every sample moves on, awake or asleep: the delay glide, the reverse window and
        // the modulation phases.
        // (The default formulas step the phases without a floor: the same bits.)
        const auto advance = [&]
        {
            // The window is taken from the delay after this step. The reverse phase and the write
            // index are left to the caller, which must move them on itself.
            echoDelay += (target - echoDelay) * glide;
            const double window = std::max (echoDelay, reverseMinimumWindow);
            if (p.exactFormulas)
            {
                wowPhase = dsp::fraction (wowPhase + character.wowHz / rate);
                flutterPhase = dsp::fraction (flutterPhase + flutterHz / rate);
            }
            else
            {
                wowPhase = dsp::fractionAfterStep (wowPhase, character.wowHz / rate);
                flutterPhase = dsp::fractionAfterStep (flutterPhase, flutterHz / rate);
            }
            return window;
        };

        // Only wakes the echo; the test at the end of the loop also looks at stayAwake, so that it
        // does not fall asleep again.
        if (p.stayAwake)
            asleep = false;

        for (int s = 0; s < n; ++s)
        {
            if (asleep)
            {
                // Nothing audible is stored and nothing enters until the send sounds again.
                const int wake = dsp::firstAudible (sendL, sendR, s, n);
                // The phases move on below without the sines, so the recurrence would be out of
                // step on waking and has to start again.
                sineRun = 0;
                // The test is for exact equality: a glide still under way, however close, takes
                // the loop below. REVERSE is left out because its own phase must step too.
                if (echoDelay == target && p.type != typeReverse)
                {
                    // The delay at its goal stands still: only the phases step as awake, and
                    // the write index moves on at once.
                    for (int j = s; j < wake; ++j)
                    {
                        wowPhase = dsp::fractionAfterStep (wowPhase, character.wowHz / rate);
                        flutterPhase = dsp::fractionAfterStep (flutterPhase, flutterHz / rate);
                    }
                    // With a ring of 192016, index 192010 moved on by 10 samples becomes 4.
                    echoWrite = dsp::movedOn (echoWrite, wake - s, length);
                    s = wake;
                }
                // The delay keeps gliding in silence, so the first repeat after waking has the
                // timing it would have had awake. After the short cut above, s already equals wake
                // and this does nothing.
                for (; s < wake; ++s)
                {
                    const double window = advance();
                    if (p.type == typeReverse)
                        reversePhase = dsp::fraction (reversePhase + 1.0 / window);
                    echoWrite = echoWrite + 1 < length ? echoWrite + 1 : 0;
                }
                // The send stayed silent to the end of the block, so nothing is added to the main
                // channels. Otherwise sample s is the audible one and is processed below.
                if (s == n)
                    break;
                asleep = false;
            }

            // Taken before advance moves them, so this sample is modulated by the phases it
            // arrived with.
            const double wowNow = wowPhase, flutterNow = flutterPhase;
            const double window = advance();

            std::array<float, 2> wet {};
            if (p.type == typeReverse)
            {
                // Two read points half a cycle apart: while one jumps back to the newest sample at
                // weight 0, the other is at full weight.
                for (const double phase : { dsp::fraction (reversePhase), dsp::fraction (reversePhase + 0.5) })
                {
                    // The distance grows by 2 per sample while the write index moves 1, so the
                    // read point runs backwards at normal speed. With a window of 24000 and phase
                    // 0.25 it lies 12001 samples back.
                    const double behind = std::clamp (2.0 * phase * window + 1.0, 1.0, maxRead);
                    double position = (double) echoWrite - behind;
                    if (position < 0.0)
                        position += (double) length;
                    const float weight = dsp::triangleWindow (phase);
                    wet[0] += readCubic (echoLeft, position) * weight;
                    wet[1] += readCubic (echoRight, position) * weight;
                }
                reversePhase = dsp::fraction (reversePhase + 1.0 / window);
            }
            else
            {
                double behind = echoDelay;
                if (modulated && p.exactFormulas)
                    behind += wave (wowNow) * wowSamples + wave (flutterNow) * flutterSamples;
                else if (modulated)
                {
                    // The default formulas step both sines on by their recurrence, started again
                    // from the phases after every stretch asleep and every kRun samples (so that
                    // its rounding never adds up), wherever the blocks are cut.
                    if (sineRun <= 0)
                    {
                        wowSine.start (wowNow, character.wowHz / rate);
                        flutterSine.start (flutterNow, flutterHz / rate);
                        sineRun = dsp::SineRecurrence::kRun;
                    }
                    --sineRun;
                    behind += wowSine.next() * wowSamples + flutterSine.next() * flutterSamples;
                }
                // A distance of 1 is the sample written last, as echoWrite is the next place to be
                // filled. Anything nearer would read what is left from a whole ring ago.
                behind = std::clamp (behind, 1.0, maxRead);
                double position = (double) echoWrite - behind;
                if (position < 0.0)
                    position += (double) length;
                if (p.exactFormulas)
                {
                    wet[0] = readCubic (echoLeft, position);
                    wet[1] = readCubic (echoRight, position);
                }
                else
                {
                    // Both lines have the same length: one set of taps serves both.
                    const auto both = CubicTaps (length, position).read (echoLeft, echoRight);
                    wet = { both[0], both[1] };
                }
            }

            std::array<float, 2> back {};
            if (! p.exactFormulas)
            {
                // Both channels side by side, each lane as the loop below works it out.
                using lanes::Floats4;
                // Only the first two lanes carry signal. A change to this arithmetic has to be
                // made in the scalar loop below as well.
                const Floats4 in { wet[0], wet[1] };
                Floats4 lowA { echoLowA[0], echoLowA[1] };
                lowA = lowA + (in - lowA) * low;
                Floats4 z = lowA;
                if (character.twoPoles)
                {
                    Floats4 lowB { echoLowB[0], echoLowB[1] };
                    lowB = lowB + (lowA - lowB) * low;
                    echoLowB = { lowB[0], lowB[1] };
                    z = lowB;
                }
                Floats4 highState { echoHigh[0], echoHigh[1] };
                // The state follows the slow part of z, and taking it away leaves the high-passed
                // signal. Low end and any constant offset are thus kept from building up round the
                // loop.
                highState = highState + (z - highState) * high;
                const Floats4 b = loop * (z - highState);
                // Dividing by the drive keeps the gain of quiet signals at 1 and sets the ceiling
                // at 1 / drive: about 0.91 for TAPE and 0.56 for BUCKET.
                const Floats4 saturated = hardClip ? lanes::min (lanes::max (b, Floats4 {} - hardClipLimit), Floats4 {} + hardClipLimit)
                                                   : dsp::softSaturate (b * drive) / drive;
                echoLowA = { lowA[0], lowA[1] };
                echoHigh = { highState[0], highState[1] };
                back = { saturated[0], saturated[1] };
            }
            else
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    // The states hold last sample's values, and each stage uses the one before it
                    // already updated, so the order of these steps shapes the sound.
                    echoLowA[ch] += (wet[ch] - echoLowA[ch]) * low;
                    float z = echoLowA[ch];
                    if (character.twoPoles)
                    {
                        echoLowB[ch] += (echoLowA[ch] - echoLowB[ch]) * low;
                        z = echoLowB[ch];
                    }
                    echoHigh[ch] += (z - echoHigh[ch]) * high;
                    const float b = loop * (z - echoHigh[ch]);
                    back[ch] = hardClip ? std::clamp (b, -hardClipLimit, hardClipLimit)
                                        : dsp::softSaturate (b * drive) / drive;
                }

            // Limits the input and turns samples that are not finite into silence, so a bad one
            // cannot circulate in the rings.
            const float inL = sendL != nullptr ? dsp::boundedInput (sendL[s]) : 0.0f;
            const float inR = sendR != nullptr ? dsp::boundedInput (sendR[s]) : 0.0f;
            // The send enters the left ring only, as a mono sum, together with the right ring's
            // feedback. The right ring takes the left's feedback, so the first repeat is on the
            // left and the second on the right.
            const float writeLeft = 0.5f * (inL + inR) + back[1];
            echoLeft[(size_t) echoWrite] = writeLeft;
            echoRight[(size_t) echoWrite] = back[0];
            // Moves on only after both reads and both writes, since the distances above are
            // counted from the old index.
            echoWrite = echoWrite + 1 < length ? echoWrite + 1 : 0;

            // BUCKET is heard after its two low-passes, so even its first repeat is dark. The
            // other types give out the plain read, and filtering shows from the second repeat on.
            mainL[s] += level * (character.twoPoles ? echoLowB[0] : wet[0]);
            mainR[s] += level * (character.twoPoles ? echoLowB[1] : wet[1]);

            // Once both lines have been rewritten with nothing audible the echo has died away.
            quiet.take (std::max (std::abs (writeLeft), std::abs (back[0])));
            // The quiet run has to cover the whole ring, about 4 seconds, so that no audible
            // sample is left in it to be read after waking.
            if (quiet.longEnough() && ! p.stayAwake)
                asleep = true;
        }
    }
}
