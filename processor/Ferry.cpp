/*
 * Crosses the live knobs with up to seven stored sets of control values and writes the result over
 * the block's controls. The message thread leaves sets in the inbox through send, and crossBlock
 * picks them up with takeOver before it moves the ferry or the puck, by tide or by glide, and
 * calls blendAt for the mix. Blending happens in knob travel, so the knobs are normalised on the
 * way in and the mix is converted back on the way out. Position, puck and tide phase are kept from
 * block to block, which lets a glide begin wherever the last block ended.
 */
#include "processor/Ferry.h"

#include "model/ControlValues.h"

#include <algorithm>
#include <cmath>

namespace vorn::vaiven
{
    namespace
    {
        using namespace vorn::tembra;

        // The pad's corner tour: W (0, 0), X (1, 0), Z (1, 1), Y (0, 1).
        constexpr float cornerTour[4][2] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } };

        // A value that is not a number fails the comparison and becomes 0, so it cannot spread
        // into the blend.
        float unit (float value) noexcept { return value > 0.0f ? std::min (value, 1.0f) : 0.0f; }

        // Has no slope at 0 and at 1, so a crossing starts and stops softly; q must already lie
        // within 0..1.
        float smoothStep (float q) noexcept { return q * q * (3.0f - 2.0f * q); }

        float clampTo (float value, float lo, float hi) noexcept { return std::max (lo, std::min (value, hi)); }
    }

    Settings Settings::read (const std::array<float, kNumParams>& controls) noexcept
    {
        Settings s;
        s.on = isOnFromHalf (controls[(size_t) kVaivenOn]);
        s.hand = unit (controls[(size_t) kVaivenPos]);
        s.route = choiceIndex (controls[(size_t) kVaivenRoute], 0, kPlaces - 2);
        s.tide = isOnFromHalf (controls[(size_t) kVaivenTide]);
        s.tideRate = choiceIndex (controls[(size_t) kVaivenTideRate], 0, (int) kTideBeats.size() - 1);

        // The range is one wider at each end than the shapes, so an index of -1 or 4 falls back to
        // swell below instead of counting as the nearest shape.
        const int shape = choiceIndex (controls[(size_t) kVaivenTideShape], -1, heldStay + 1);
        s.shape = shape >= swell && shape <= heldStay ? shape : swell;

        s.crossing = choiceIndex (controls[(size_t) kVaivenCrossing], 0, (int) kCrossingBeats.size() - 1);
        s.pad = isOnFromHalf (controls[(size_t) kVaivenPad]);
        s.padX = unit (controls[(size_t) kVaivenPadX]);
        s.padY = unit (controls[(size_t) kVaivenPadY]);
        return s;
    }

    double crossingTempo (double bpm) noexcept
    {
        // A tempo that is not a number also fails this test and becomes 120, while a small
        // positive one such as 5 becomes 20.
        const double b = bpm > 0.0 ? bpm : 120.0;
        return b < 20.0 ? 20.0 : std::min (b, 999.0);
    }

    float tidePosition (int shape, int route, double f) noexcept
    {
        const int r = std::clamp (route, 0, kPlaces - 2);
        const double legs = r + 1;

        switch (shape)
        {
            case ramp:
                return (float) f;

            case steps:
            {
                // The tide is cut into route + 2 equal parts, one for each place. With route 2 and
                // f 0.6, floor (4 * 0.6) is 2 and the position is 2/3, the third of four places.
                // The upper limit matters when f is exactly 1.
                const int k = std::min ((int) std::floor ((r + 2) * f), r + 1);
                return (float) (k / legs);
            }

            case heldStay:
            {
                // Out along the route and back, resting at each shore for half of each leg.
                const double u = (1.0 - std::abs (2.0 * f - 1.0)) * legs;
                // At f 0.5 u equals legs, one more than the last leg's index; holding k at r makes
                // q 1 there, so the ferry reaches the far end exactly.
                const int k = std::min ((int) std::floor (u), r);
                // q is below 0 in the lower half of a leg and is clamped, which makes the rest.
                // With route 1 and f 0.375, u is 1.5, k is 1 and q is 0, so the ferry stands at
                // 0.5; at f 0.45 u is 1.8, q is 0.6 and the position is 0.824.
                const float q = clampTo ((float) (2.0 * (u - k) - 1.0), 0.0f, 1.0f);
                return (float) ((k + smoothStep (q)) / legs);
            }

            // The swell goes from 0 to 1 at f 0.5 and back to 0, so it joins up where the tide
            // repeats, while the ramp jumps from 1 to 0.
            default:
                return (float) (0.5 - 0.5 * std::cos (kTwoPi * f));
        }
    }

    std::array<float, 2> tidePuck (int shape, float targetX, float targetY, double f) noexcept
    {
        // The widest swing around the centre is 0.3, so a centre within 0.3..0.7 keeps the whole
        // figure on the pad. The corner shapes do not use the centre.
        const float cx = clampTo (targetX, 0.3f, 0.7f);
        const float cy = clampTo (targetY, 0.3f, 0.7f);
        std::array<float, 2> puck {};

        switch (shape)
        {
            case heldStay:
            {
                const double v = 4.0 * f;
                const int i = std::min ((int) std::floor (v), 3);
                // Each quarter of the tide rests at its corner for the first half and moves to the
                // next in the second. At f 0.1875 v is 0.75 and i is 0, so e is 0.5 and the puck
                // is at (0.5, 0).
                const float e = smoothStep (clampTo ((float) ((v - i - 0.5) * 2.0), 0.0f, 1.0f));
                const auto& a = cornerTour[i];
                const auto& b = cornerTour[(i + 1) % 4];
                puck = { a[0] + (b[0] - a[0]) * e, a[1] + (b[1] - a[1]) * e };
                break;
            }

            case steps:
            {
                const auto& c = cornerTour[std::min ((int) std::floor (4.0 * f), 3)];
                puck = { c[0], c[1] };
                break;
            }

            case ramp: // a figure of eight around the centre
                puck = { cx + (float) (0.3 * std::sin (kTwoPi * f)), cy + (float) (0.18 * std::sin (2.0 * kTwoPi * f)) };
                break;

            default: // a circle around the centre
                puck = { cx + (float) (0.3 * std::cos (kTwoPi * f)), cy + (float) (0.3 * std::sin (kTwoPi * f)) };
                break;
        }

        // Rounding can push a figure slightly past an edge, so the result is limited once more.
        return { unit (puck[0]), unit (puck[1]) };
    }

    float handGlide (float position, float target, double blockBeats, int crossing, int route) noexcept
    {
        // The first entry of kCrossingBeats is 0, so CUT has to leave before the division below.
        if (crossing <= 0)
            return target;

        const double beats = kCrossingBeats[(size_t) std::min (crossing, (int) kCrossingBeats.size() - 1)];
        // Position spans the whole route, so one leg is 1 / (route + 1) of it. With 0.5 beats in
        // the block, crossing 3 (2 beats) and route 1 the step is 0.125, and the leg of 0.5 takes
        // four blocks, which is 2 beats.
        const float step = (float) (blockBeats / beats) / (float) (std::clamp (route, 0, kPlaces - 2) + 1);
        return target > position ? std::min (position + step, target) : std::max (position - step, target);
    }

    std::array<float, 2> padGlide (std::array<float, 2> puck, float targetX, float targetY, double blockBeats,
                                   int crossing) noexcept
    {
        if (crossing <= 0)
            return { targetX, targetY };

        const double beats = kCrossingBeats[(size_t) std::min (crossing, (int) kCrossingBeats.size() - 1)];
        const float step = (float) (blockBeats / beats);
        const float dx = targetX - puck[0];
        const float dy = targetY - puck[1];
        const float distance = std::sqrt (dx * dx + dy * dy);

        // A puck already on its target has distance 0 and fails this test, so nothing is divided
        // by 0. The speed is the same in every direction, so a full diagonal takes about 1.41
        // times as long as an edge.
        if (step < distance)
            return { puck[0] + dx / distance * step, puck[1] + dy / distance * step };
        return { targetX, targetY };
    }

    PadWeights PadWeights::at (float x, float y) noexcept
    {
        x = unit (x);
        y = unit (y);

        PadWeights weights;
        // The four weights add up to 1. At (0.25, 0.5) they are w 0.375, x 0.125, y 0.375 and z
        // 0.125; w and y tie, so switchPlace stays 0.
        weights.w = (1.0f - x) * (1.0f - y);
        weights.x = x * (1.0f - y);
        weights.y = (1.0f - x) * y;
        weights.z = x * y;

        float heaviest = weights.w;
        const float byPlace[3] = { weights.x, weights.y, weights.z };
        for (int p = 0; p < 3; ++p)
        {
            if (byPlace[p] > heaviest)
            {
                heaviest = byPlace[p];
                weights.switchPlace = p + 1;
            }
        }
        return weights;
    }

    void blendAt (const std::int32_t* kinds, const Point& point, const std::array<const float*, kPlaces>& places,
                  float* out) noexcept
    {
        constexpr auto n = (size_t) kNumParams;
        // The knobs stand in for a null place, so places[0] itself must not be null.
        const float* knobs = places[0];
        const auto at = [&places, knobs] (int i)
        { return places[(size_t) i] != nullptr ? places[(size_t) i] : knobs; };

        if (point.pad)
        {
            const auto weights = PadWeights::at (point.x, point.y);
            const float* w = knobs;
            const float* x = at (1);
            const float* y = at (2);
            const float* z = at (3);
            const float* switchedFrom = at (weights.switchPlace);

            for (size_t j = 0; j < n; ++j)
            {
                switch (kinds[j])
                {
                    case blended: out[j] = weights.x * x[j] + weights.w * w[j] + weights.y * y[j] + weights.z * z[j]; break;
                    case switched: out[j] = switchedFrom[j]; break;
                    default: out[j] = knobs[j]; break;
                }
            }
            return;
        }

        // The route blend: between place k and place k + 1 at fraction t.
        const int route = std::clamp (point.route, 0, kPlaces - 2);
        const float u = (float) (route + 1) * unit (point.position);
        // At position 1 u is route + 1; keeping k at route gives t 1 and keeps k + 1 a valid
        // place. With route 2 and position 0.5, u is 1.5, so k is 1 and t is 0.5: blended controls
        // stand midway and switched ones already take place 2.
        const int k = std::clamp ((int) std::floor (u), 0, route);
        const float t = clampTo (u - (float) k, 0.0f, 1.0f);
        const float* from = at (k);
        const float* to = at (k + 1);

        for (size_t j = 0; j < n; ++j)
        {
            switch (kinds[j])
            {
                case blended: out[j] = from[j] + (to[j] - from[j]) * t; break;
                case switched: out[j] = t < 0.5f ? from[j] : to[j]; break;
                default: out[j] = knobs[j]; break;
            }
        }
    }

    //==============================================================================================

    Ferry::Ferry()
        : kinds ((size_t) kNumParams, notCarried),
          paramCount (kNumParams)
    {
        for (int j = 0; j < kNumParams; ++j)
            kinds[(size_t) j] = kindOf (j);

        for (auto& shore : inbox)
            shore.assign ((size_t) kNumParams, 0.0f);
        for (auto& shore : audioShores)
            shore.assign ((size_t) kNumParams, 0.0f);
    }

    std::int32_t Ferry::kindOf (int index) noexcept
    {
        if (index < 0 || index >= kNumParams)
            return notCarried;

        // The sequencer's own switches, the output level, TEMPO, VAIVÉN itself and PATTERN
        // CHANGE stay with the knobs.
        const bool ownControl = index == kSeqOn || index == kSwing || index == kMidiMode || index == kOutput
                                || (index >= kTempo && index <= kVaivenPadY) || index == kPatChange;
        // The test covers the whole index range from kTempo to kVaivenPadY, so a parameter placed
        // between them in the table stays out of the crossing too.
        if (ownControl)
            return notCarried;

        // A point between two entries of a discrete parameter is no entry of its own, so such a
        // control changes over in one go.
        return getParamSpec (index).isDiscrete() ? switched : blended;
    }

    void Ferry::send (int place, const float* normalised) noexcept
    {
        if (place < 1 || place >= kPlaces)
            return;

        const juce::SpinLock::ScopedLockType hold (lock);
        // A set that cannot be used marks the place as missing; its old values stay in the inbox
        // but are not read while present is false.
        const bool usable = normalised != nullptr && paramCount == kNumParams;
        if (usable)
            std::copy (normalised, normalised + kNumParams, inbox[(size_t) place].begin());
        present[place] = usable;
        // Counts for a missing shore as well, so the audio thread also learns of a removal.
        ++sentGeneration;
    }

    void Ferry::takeOver() noexcept
    {
        const juce::SpinLock::ScopedTryLockType hold (lock);
        // The counter is compared only once the lock is held. A failed try leaves seenGeneration
        // as it was, so a later block tries again.
        if (! hold.isLocked() || sentGeneration == seenGeneration)
            return;

        for (int i = 1; i < kPlaces; ++i)
        {
            audioPresent[i] = present[i];
            if (present[i])
                std::copy (inbox[(size_t) i].begin(), inbox[(size_t) i].end(), audioShores[(size_t) i].begin());
        }
        // Set while the lock is still held, so a send that follows counts as new.
        seenGeneration = sentGeneration;
    }

    void Ferry::rest (const Controls& controls) noexcept
    {
        // Keeps the ferry on the hand while off, so switching on starts there and not with a glide
        // from an old position.
        position = unit (controls[(size_t) kVaivenPos]);
        pad[0] = unit (controls[(size_t) kVaivenPadX]);
        pad[1] = unit (controls[(size_t) kVaivenPadY]);
        shownPosition.store (position);
        shownPad[0].store (pad[0]);
        shownPad[1].store (pad[1]);
    }

    const float* Ferry::place (int i, const std::vector<float>& knobs) const noexcept
    {
        // A missing shore counts as the knobs.
        if (i <= 0 || i >= kPlaces || ! audioPresent[i])
            return knobs.data();
        return audioShores[(size_t) i].data();
    }

    void Ferry::crossBlock (Controls& controls, const Params& params, std::vector<float>& morphIn,
                            std::vector<float>& morphOut, int numSamples, const tembra::Transport& transport,
                            double sampleRate, double standalonePpq) noexcept
    {
        constexpr auto n = (size_t) kNumParams;
        if (morphIn.size() < n || morphOut.size() < n || kinds.size() < n)
            return;

        const auto s = Settings::read (controls);
        if (! s.on)
        {
            rest (controls);
            return;
        }

        for (size_t j = 0; j < n; ++j)
            morphIn[j] = params[j] != nullptr ? params[j]->convertTo0to1 (controls[j]) : 0.0f;

        // The song's tempo and position: the standalone application's own clock, or the host's.
        const double bpm = transport.hostSync ? transport.bpm : (double) controls[(size_t) kTempo];
        const double songBeats = transport.hostSync ? transport.ppqPosition : standalonePpq;
        // 480 samples at 48000 Hz and 120 BPM are 0.02 beats. Without a sample rate the block
        // counts as 0 beats and glides stand still.
        const double blockBeats = sampleRate > 0.0 ? numSamples / sampleRate * crossingTempo (bpm) / 60.0 : 0.0;
        const bool freeRun = transport.hostSync && ! transport.playing;

        takeOver();

        // The tide moves only in blocks that use it: it runs on by itself while a host stands
        // still and locks to the song position otherwise.
        const double tideBeats = kTideBeats[(size_t) s.tideRate];
        if (s.tide)
        {
            tidePhase = freeRun ? tidePhase + blockBeats / tideBeats : songBeats / tideBeats;
            // The free run adds to the previous phase, so a phase that is not finite would
            // otherwise stay that way.
            if (! std::isfinite (tidePhase))
                tidePhase = 0.0;
        }
        // Floor also brings a position before the song's start into range: a phase of -0.25 gives
        // f 0.75.
        const double f = tidePhase - std::floor (tidePhase);

        Point point;
        point.pad = s.pad;
        point.route = s.route;
        if (s.pad)
        {
            // The tide writes the same pad state the glide starts from, so turning the tide off
            // glides from where it left the puck.
            const auto puck = s.tide ? tidePuck (s.shape, s.padX, s.padY, f)
                                     : padGlide ({ pad[0], pad[1] }, s.padX, s.padY, blockBeats, s.crossing);
            pad[0] = puck[0];
            pad[1] = puck[1];
            shownPad[0].store (pad[0]);
            shownPad[1].store (pad[1]);
            point.x = pad[0];
            point.y = pad[1];
        }
        else
        {
            position = s.tide ? tidePosition (s.shape, s.route, f)
                              : handGlide (position, s.hand, blockBeats, s.crossing, s.route);
            shownPosition.store (position);
            point.position = position;
        }

        std::array<const float*, kPlaces> places {};
        for (int i = 0; i < kPlaces; ++i)
            places[(size_t) i] = place (i, morphIn);
        blendAt (kinds.data(), point, places, morphOut.data());

        // Controls that are not carried are skipped, so they keep their exact value without a trip
        // through knob travel and back.
        for (size_t j = 0; j < n; ++j)
            if (kinds[j] != notCarried && params[j] != nullptr)
                controls[j] = params[j]->convertFrom0to1 (morphOut[j]);
    }
}
