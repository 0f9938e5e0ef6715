/*
 * Checks how a processor's controls are carried between the knobs and stored sets of values called
 * shores, either along a route or across a square pad. The first tests call the building blocks
 * directly with plain numbers. The later ones use a fixture that copies its knob values into the
 * processor's control array, lets the ferry rewrite that array for one block, and compares it with
 * a blend worked out separately. The ferry remembers its position, puck and tide phase from block
 * to block, so the order of the cross() calls matters in the glide and tide tests. Place 0 stands
 * for the knobs, and an empty shore reads as the knobs too.
 */
#include "ProcessorProbe.h"
#include "StateRig.h"

#include "processor/Ferry.h"

#include <cmath>

namespace vorn::test
{
    namespace
    {
        using namespace vorn::vaiven;
        using tembra::getParamSpec;

        //==========================================================================================
        // The pieces of the crossing.

        TEST (FerryPieces, EveryControlHasTheKindItsRowGives)
        {
            Ferry ferry;
            ASSERT_EQ (ferry.paramCount, tembra::kNumParams);
            ASSERT_EQ ((int) ferry.kinds.size(), tembra::kNumParams);

            for (int j = 0; j < tembra::kNumParams; ++j)
            {
                // These indices must stay at the knobs whatever the crossing does. Adding a
                // control of this sort means extending both this condition and the list in
                // TheControlsItDoesNotCarryStayAtTheKnobs, which names the same sixteen indices.
                const bool ownControl = j == 400 || j == 401 || j == 402 || j == 413 || (j >= 414 && j <= 424) || j == 425;
                const auto want = ownControl ? notCarried : getParamSpec (j).isDiscrete() ? switched
                                                                                          : blended;
                EXPECT_EQ (ferry.kinds[(size_t) j], want) << getParamSpec (j).id;
            }
            // The buffers already have their full length in a freshly built Ferry, before a shore
            // has been handed over.
            for (const auto& shore : ferry.inbox)
                EXPECT_EQ (shore.size(), 440u);
            for (const auto& shore : ferry.audioShores)
                EXPECT_EQ (shore.size(), 440u);
        }

        TEST (FerryPieces, TheControlsReadTruncatedAndClamped)
        {
            std::array<float, tembra::kNumParams> controls {};
            const float nan = std::numeric_limits<float>::quiet_NaN();

            // One row holds the raw control values first and then what Settings should make of
            // them.
            struct Case
            {
                float on, pos, route, tideRate, shape, crossing, padX;
                bool wantOn;
                float wantPos;
                int wantRoute, wantRate, wantShape, wantCrossing;
                float wantPadX;
            };
            // Fractions are cut off, not rounded: route 1.9 gives 1 and rate 8.7 gives 8. On needs
            // at least 0.5, so 0.49 is off. Values beyond the end stop at the last choice, as
            // route 9 gives 6, except for the shape, where 4 falls back to 0 instead of 3. A NaN
            // reads as off or zero in each field.
            const Case cases[] = {
                { 0.5f, 0.25f, 1.9f, 8.7f, 3.9f, 2.5f, 0.5f, true, 0.25f, 1, 8, 3, 2, 0.5f },
                { 0.49f, 1.5f, 9.0f, 20.0f, 4.0f, 9.0f, 2.0f, false, 1.0f, 6, 8, 0, 8, 1.0f },
                { 1.0f, -0.5f, -3.0f, -1.0f, -1.0f, -2.0f, -1.0f, true, 0.0f, 0, 0, 0, 0, 0.0f },
                { nan, nan, nan, nan, nan, nan, nan, false, 0.0f, 0, 0, 0, 0, 0.0f },
            };

            for (const auto& c : cases)
            {
                controls[tembra::kVaivenOn] = c.on;
                controls[tembra::kVaivenPos] = c.pos;
                controls[tembra::kVaivenRoute] = c.route;
                controls[tembra::kVaivenTideRate] = c.tideRate;
                controls[tembra::kVaivenTideShape] = c.shape;
                controls[tembra::kVaivenCrossing] = c.crossing;
                controls[tembra::kVaivenPadX] = c.padX;

                const auto s = Settings::read (controls);
                EXPECT_EQ (s.on, c.wantOn);
                EXPECT_EQ (s.hand, c.wantPos);
                EXPECT_EQ (s.route, c.wantRoute);
                EXPECT_EQ (s.tideRate, c.wantRate);
                EXPECT_EQ (s.shape, c.wantShape);
                EXPECT_EQ (s.crossing, c.wantCrossing);
                EXPECT_EQ (s.padX, c.wantPadX);
            }
        }

        TEST (FerryPieces, TheTempoIsKeptWithinItsLimits)
        {
            // Zero, negative and NaN tempos are no tempo at all and give the default of 120, while
            // a usable one is clamped to 20..999. That is why -5 gives 120 but 10 gives 20.
            EXPECT_EQ (crossingTempo (0.0), 120.0);
            EXPECT_EQ (crossingTempo (-5.0), 120.0);
            EXPECT_EQ (crossingTempo (std::nan ("")), 120.0);
            EXPECT_EQ (crossingTempo (10.0), 20.0);
            EXPECT_EQ (crossingTempo (2000.0), 999.0);
            EXPECT_EQ (crossingTempo (97.5), 97.5);
        }

        TEST (FerryPieces, TidePositionsByShape)
        {
            struct Case
            {
                int shape, route;
                double f;
                float want;
            };
            // The route number is two less than its count of shores, so route 1 has three. Steps
            // at f 0.34 is in the second third and gives 0.5. Held stay on route 0 has two legs of
            // half a tide: it rests until 0.25, glides until 0.5 and is halfway at 0.375. On route
            // 1 there are four legs, so 0.25 and 0.75 both meet the middle shore, once going out
            // and once coming back.
            const Case cases[] = {
                { ramp, 3, 0.3, 0.3f },
                // Steps over a route of three shores: 0, 0.5, 1 for a third of a tide each.
                { steps, 1, 0.0, 0.0f },
                { steps, 1, 0.32, 0.0f },
                { steps, 1, 0.34, 0.5f },
                { steps, 1, 0.66, 0.5f },
                { steps, 1, 0.67, 1.0f },
                { steps, 1, 0.999, 1.0f },
                // Held stay: out and back, resting at each shore half a leg.
                { heldStay, 0, 0.0, 0.0f },
                { heldStay, 0, 0.2, 0.0f },
                { heldStay, 0, 0.5, 1.0f },
                { heldStay, 0, 0.375, 0.5f },
                { heldStay, 1, 0.25, 0.5f },
                { heldStay, 1, 0.75, 0.5f },
                // Swell: a cosine from A to the end of the route and back.
                { swell, 2, 0.0, 0.0f },
                { swell, 2, 0.5, 1.0f },
                { swell, 2, 0.25, 0.5f },
            };
            for (const auto& c : cases)
                EXPECT_NEAR (tidePosition (c.shape, c.route, c.f), c.want, 1.0e-6f)
                    << "shape " << c.shape << " route " << c.route << " f " << c.f;
        }

        TEST (FerryPieces, ThePuckOnTheTide)
        {
            // Steps: the corners W, X, Z, Y for a quarter tide each.
            const std::pair<double, std::array<float, 2>> stepsTour[] = {
                { 0.1, { 0, 0 } }, { 0.3, { 1, 0 } }, { 0.6, { 1, 1 } }, { 0.9, { 0, 1 } }
            };
            for (const auto& [f, corner] : stepsTour)
                EXPECT_EQ (tidePuck (steps, 0.5f, 0.5f, f), corner) << f;

            // Held stay rests on a corner, then glides to the next one.
            EXPECT_EQ (tidePuck (heldStay, 0.5f, 0.5f, 0.05), (std::array<float, 2> { 0, 0 }));
            // Each corner owns a quarter of the tide and spends the first half of it at rest. The
            // glide from W to X therefore runs from 0.125 to 0.25, and 0.1875 is its middle.
            const auto halfway = tidePuck (heldStay, 0.5f, 0.5f, 0.1875);
            EXPECT_NEAR (halfway[0], 0.5f, 1.0e-6f);
            EXPECT_NEAR (halfway[1], 0.0f, 1.0e-6f);

            // Swell circles around the target kept within 0.3..0.7, ramp draws a figure of eight.
            const auto circle = tidePuck (swell, 0.9f, 0.1f, 0.0);
            // The target 0.9, 0.1 is first pulled in to 0.7, 0.3. At f 0 the circle starts 0.3 to
            // the right of that centre, which gives 1.0, 0.3 and just touches the edge of the pad.
            EXPECT_NEAR (circle[0], 1.0f, 1.0e-6f);
            EXPECT_NEAR (circle[1], 0.3f, 1.0e-6f);
            const auto eight = tidePuck (ramp, 0.5f, 0.5f, 0.25);
            // A quarter of the way through the figure, x is 0.3 to the right of the centre while y
            // is back on the centre line.
            EXPECT_NEAR (eight[0], 0.8f, 1.0e-6f);
            EXPECT_NEAR (eight[1], 0.5f, 1.0e-6f);
        }

        TEST (FerryPieces, TheHandAndThePuckGlide)
        {
            // CUT goes at once; CROSSING 1 beat over a route of two shores: 0.02 per 0.02 beats.
            EXPECT_EQ (handGlide (0.0f, 1.0f, 0.02, 0, 0), 1.0f);
            // The arguments are the present position, the target, the beats passed, the crossing
            // choice and the route. Choice 2 takes one beat per leg. Route 0 has one leg, so 0.02
            // beats move 0.02; route 3 has four legs, so the same time moves a quarter of that,
            // 0.005.
            EXPECT_FLOAT_EQ (handGlide (0.0f, 1.0f, 0.02, 2, 0), 0.02f);
            EXPECT_FLOAT_EQ (handGlide (0.0f, 1.0f, 0.02, 2, 3), 0.005f); // one leg per crossing
            EXPECT_EQ (handGlide (0.99f, 1.0f, 0.02, 2, 0), 1.0f);        // never past the target
            // Choice 1 is a quarter beat per leg, so 0.25 beats cover the whole way down. Choice 3
            // is two beats per leg, so 0.1 beats move 0.05 in the line below.
            EXPECT_FLOAT_EQ (handGlide (1.0f, 0.0f, 0.25, 1, 0), 0.0f);
            EXPECT_FLOAT_EQ (handGlide (0.5f, 0.25f, 0.1, 3, 0), 0.45f);

            // At CUT the puck arrives even when no time has passed.
            EXPECT_EQ (padGlide ({ 0, 0 }, 1.0f, 1.0f, 0.0, 0), (std::array<float, 2> { 1, 1 }));
            // The puck moves in a straight line, not per axis. The target is 1.0 away, since 0.6
            // and 0.8 are the sides of a right triangle with that long side, so half a beat at one
            // beat per pad width goes half of it, to 0.3, 0.4.
            const auto moved = padGlide ({ 0, 0 }, 0.6f, 0.8f, 0.5, 2);
            EXPECT_NEAR (moved[0], 0.3f, 1.0e-6f);
            EXPECT_NEAR (moved[1], 0.4f, 1.0e-6f);
            // A puck already on its target has a distance of zero, and the result must still be
            // the exact target instead of a NaN from a division. In the next line the target is
            // 0.05 away, less than the step of 0.5, so the puck lands on it.
            EXPECT_EQ (padGlide ({ 0.5f, 0.5f }, 0.5f, 0.5f, 0.5, 2), (std::array<float, 2> { 0.5f, 0.5f }));
            EXPECT_EQ (padGlide ({ 0.55f, 0.5f }, 0.5f, 0.5f, 0.5, 2), (std::array<float, 2> { 0.5f, 0.5f }));
        }

        TEST (FerryPieces, PadWeightsAndTheSwitchCorner)
        {
            // Places 0 to 3 are the corners W, X, Y and Z. A corner's weight is the product of its
            // share in x and its share in y, so a puck exactly on a corner leaves nothing for the
            // others.
            const auto corner = PadWeights::at (1.0f, 0.0f);
            EXPECT_EQ (corner.x, 1.0f);
            EXPECT_EQ (corner.w + corner.y + corner.z, 0.0f);
            EXPECT_EQ (corner.switchPlace, 1);

            // Equal weights: W, the first in order, keeps the switch.
            EXPECT_EQ (PadWeights::at (0.5f, 0.5f).switchPlace, 0);
            // A later corner wins only when strictly heavier.
            EXPECT_EQ (PadWeights::at (0.5f, 0.6f).switchPlace, 2);
            // At 0.6, 0.6 the weights are W 0.16, X 0.24, Y 0.24 and Z 0.36, so Z takes the
            // switch. At 0.5, 0.6 above, Y and Z tie at 0.3 and the earlier one, Y, keeps it.
            EXPECT_EQ (PadWeights::at (0.6f, 0.6f).switchPlace, 3);
            EXPECT_EQ (PadWeights::at (0.6f, 0.4f).switchPlace, 1);
            // Coordinates outside the pad are clamped first: -3, 7 becomes 0, 1, which is corner
            // Y.
            EXPECT_EQ (PadWeights::at (-3.0f, 7.0f).switchPlace, 2);
        }

        //==========================================================================================
        // The crossing on a processor's parameters.

        constexpr double sampleRate = 48000.0;
        // The glide and free-running tide figures below are counted in blocks of this length, so a
        // change here or to the sample rate changes what they should expect.
        constexpr int blockSize = 480; // 0.02 beats at 120 BPM

        // Holds its own copies of the knobs and shores beside those of the processor. The expected
        // values come from these copies, so a test that changes the shores must update both sides:
        // the fixture's field and, through putShores, the processor's.
        class Crossing : public StateTest
        {
        protected:
            void SetUp() override
            {
                StateTest::SetUp();
                p = newProcessor();
                // A copy, not a reference: the ferry overwrites the processor's array, and the
                // knobs must survive that.
                knobs = VornTembraProcessorProbe::controls (*p);

                // B all the way up, C all the way down, D and H somewhere inside, in knob travel.
                shores[1] = shoreAt (1.0f);
                shores[2] = shoreAt (0.0f);
                // Slots 4, 5 and 6 stay empty, as does slot 0, which is never looked up because
                // place 0 means the knobs.
                shores[3] = shoreAt (0.3f);
                shores[7] = shoreAt (0.8f);
                p->putShores (shores);

                set (tembra::kVaivenOn, 1.0f);
                set (tembra::kTempo, 120.0f);
                // Zeros give a plain starting point: hand at the knobs, a route of two shores, no
                // tide, CUT as the crossing time and the pad off. Tests then change just what they
                // are about.
                for (int j : { tembra::kVaivenPos, tembra::kVaivenRoute, tembra::kVaivenTide, tembra::kVaivenCrossing,
                               tembra::kVaivenPad, tembra::kVaivenPadX, tembra::kVaivenPadY })
                    set (j, 0.0f);
            }

            Processor::Shore shoreAt (float travel) const
            {
                // The same knob travel gives a different plain value for each parameter, so a
                // shore can be described by one number while its stored values stay in plain
                // units.
                Processor::Shore shore;
                for (int j = 0; j < Processor::numParams; ++j)
                    shore.values[(size_t) j] = p->params[(size_t) j]->convertFrom0to1 (travel);
                return shore;
            }

            void set (int index, float value)
            {
                // Changes the fixture's copy alone; the ferry sees the value at the next cross().
                knobs[(size_t) index] = value;
            }

            // One block from the knobs, as processBlock runs it.
            const Processor::Controls& cross (tembra::Transport transport = standalone())
            {
                // The array is refilled before each block because crossBlock writes its result
                // over its input. Without this the second block would blend values that are
                // already blended.
                VornTembraProcessorProbe::controls (*p) = knobs;
                p->ferry.crossBlock (VornTembraProcessorProbe::controls (*p), p->params, VornTembraProcessorProbe::morphIn (*p), VornTembraProcessorProbe::morphOut (*p), blockSize, transport, sampleRate,
                                     standalonePpq);
                // This refers to the processor's own array, so the next cross() replaces what a
                // kept reference shows.
                return VornTembraProcessorProbe::controls (*p);
            }

            static tembra::Transport standalone() { return {}; }

            static tembra::Transport host (bool playing, double ppq, double bpm = 120.0)
            {
                tembra::Transport t;
                t.hostSync = true;
                t.playing = playing;
                t.ppqPosition = ppq;
                t.bpm = bpm;
                return t;
            }

            float travelOf (int j, float plain) const { return p->params[(size_t) j]->convertTo0to1 (plain); }

            // What a carried control should read for a blend of places in knob travel.
            float blendOf (int j, const std::vector<std::pair<int, float>>& weightedPlaces) const
            {
                // Places are averaged in knob travel and converted back at the end, since
                // averaging plain values would give another result for a parameter with a curved
                // range. With C at travel 0 weighted 0.3 and D at 0.3 weighted 0.7, the control
                // should read the value at travel 0.21.
                float travel = 0.0f;
                for (const auto& [place, weight] : weightedPlaces)
                    travel += weight * travelOf (j, place == 0 || ! shores[(size_t) place].has_value() ? knobs[(size_t) j] : shores[(size_t) place]->values[(size_t) j]);
                return p->params[(size_t) j]->convertFrom0to1 (travel);
            }

            float placeValue (int j, int place) const { return blendOf (j, { { place, 1.0f } }); }

            int kindOf (int j) const { return p->ferry.kinds[(size_t) j]; }

            // Every carried control against the wanted blend and switch place; the others at the knobs.
            void expectCrossing (const Processor::Controls& got, const std::vector<std::pair<int, float>>& blend,
                                 int switchPlace, const char* what)
            {
                for (int j = 0; j < Processor::numParams; ++j)
                {
                    const auto& row = getParamSpec (j);
                    // A blended control mixes the weighted places, a switched one takes the whole
                    // value of a single place, and the rest must equal the knobs.
                    const float want = kindOf (j) == blended    ? blendOf (j, blend)
                                       : kindOf (j) == switched ? placeValue (j, switchPlace)
                                                                : knobs[(size_t) j];
                    // Controls that are not carried must match to the last bit. Carried ones go
                    // through travel and back, so they may differ by a hundred-thousandth of their
                    // range, with a range below 1 counted as 1.
                    if (kindOf (j) == notCarried)
                        EXPECT_EQ (got[(size_t) j], want) << what << " " << row.id;
                    else
                        EXPECT_NEAR (got[(size_t) j], want, 1.0e-5f * std::max (1.0f, std::abs (row.max - row.min)))
                            << what << " " << row.id;
                }
            }

            std::unique_ptr<Processor> p;
            Processor::Controls knobs {};
            Shores shores;
            double standalonePpq = 0.0;
        };

        TEST_F (Crossing, HandPositionsAlongTheRoute)
        {
            struct Case
            {
                const char* what;
                int route;
                float position;
                std::vector<std::pair<int, float>> blend;
                int switchPlace;
            };
            // Position times the number of legs gives the place and the fraction. On four shores
            // 0.9 is 2.7 legs, so place 2 weighs 0.3 and place 3 weighs 0.7. Exactly halfway the
            // switches already belong to the later shore, unlike the pad, where the first corner
            // keeps a tie. At 5.6 legs on the long route both F and G are empty, so both ends read
            // the knobs.
            const Case cases[] = {
                { "2 shores at 0", 0, 0.0f, { { 0, 1.0f } }, 0 },
                { "2 shores at 0.25", 0, 0.25f, { { 0, 0.75f }, { 1, 0.25f } }, 0 },
                { "2 shores at 0.5", 0, 0.5f, { { 0, 0.5f }, { 1, 0.5f } }, 1 },
                { "2 shores at 1", 0, 1.0f, { { 1, 1.0f } }, 1 },
                { "3 shores at 0.75", 1, 0.75f, { { 1, 0.5f }, { 2, 0.5f } }, 2 },
                { "4 shores at 0.9", 2, 0.9f, { { 2, 0.3f }, { 3, 0.7f } }, 3 },
                { "8 shores at 1", 6, 1.0f, { { 7, 1.0f } }, 7 },
                // G is empty: the stretch from F to G runs towards the knobs.
                { "8 shores at 0.8", 6, 0.8f, { { 5, 0.4f }, { 6, 0.6f } }, 6 },
            };

            for (const auto& c : cases)
            {
                set (tembra::kVaivenRoute, (float) c.route);
                set (tembra::kVaivenPos, c.position);
                expectCrossing (cross(), c.blend, c.switchPlace, c.what);
                EXPECT_FLOAT_EQ (p->ferry.shownPosition.load(), c.position) << c.what;
            }
        }

        TEST_F (Crossing, AMissingShoreAtTheEndOfTheRouteCountsAsTheKnobs)
        {
            // Position 1 on the longest route is exactly place 7, so with that shore gone every
            // carried control, blended or switched, must read the knob value.
            shores[7].reset();
            p->putShores (shores);
            set (tembra::kVaivenRoute, 6.0f);
            set (tembra::kVaivenPos, 1.0f);
            expectCrossing (cross(), { { 0, 1.0f } }, 0, "H empty");
        }

        TEST_F (Crossing, CrossingTimesGlideTheHand)
        {
            set (tembra::kVaivenPos, 0.0f);
            // A first block at CUT puts the hand firmly at 0, so the glide below has a known
            // start.
            cross();
            set (tembra::kVaivenPos, 1.0f);
            set (tembra::kVaivenCrossing, 2.0f); // 1 beat: at 120 BPM half a second

            // 0.02 beats per block: 50 blocks of 10 ms make the half second.
            for (int block = 1; block <= 49; ++block)
                cross();
            // After 49 blocks the hand is at 49 times 0.02, or 0.98, and must not have arrived
            // early.
            EXPECT_NEAR (p->ferry.shownPosition.load(), 0.98f, 1.0e-4f);
            EXPECT_LT (p->ferry.shownPosition.load(), 1.0f);
            // The 50th block reaches the end apart from rounding in the float sum, and one more
            // block makes sure the exact end value is reached.
            cross();
            cross();
            EXPECT_EQ (p->ferry.shownPosition.load(), 1.0f);

            // In a host the song's tempo counts: at 60 BPM one block moves half as far.
            set (tembra::kVaivenPos, 0.0f);
            // At 60 BPM 10 ms is 0.01 beats, so the hand goes from 1 to 0.99 on its way back to 0.
            cross (host (true, 0.0, 60.0));
            EXPECT_FLOAT_EQ (p->ferry.shownPosition.load(), 0.99f);

            // TEMPO drives the standalone application.
            set (tembra::kTempo, 240.0f);
            // At 240 BPM the same block is 0.04 beats, which takes 0.99 to 0.95.
            cross();
            EXPECT_FLOAT_EQ (p->ferry.shownPosition.load(), 0.95f);

            // At CUT the position follows the hand in the same block.
            set (tembra::kVaivenCrossing, 0.0f);
            cross();
            EXPECT_EQ (p->ferry.shownPosition.load(), 0.0f);
        }

        TEST_F (Crossing, TheTideStepsLockToTheSongAndRunOnWhenTheHostStops)
        {
            set (tembra::kVaivenTide, 1.0f);
            set (tembra::kVaivenTideShape, (float) steps);
            set (tembra::kVaivenRoute, 1.0f);
            set (tembra::kVaivenTideRate, 2.0f); // 4 beats a tide

            // The phase is the song position divided by 4 beats, without its whole part. So 1.2
            // gives 0.3 and the first shore, 1.4 gives 0.35 and the middle one, and 4.1 wraps to
            // 0.025 and the first shore again.
            const std::pair<double, float> songSteps[] = { { 0.0, 0.0f }, { 1.2, 0.0f }, { 1.4, 0.5f }, { 2.6, 0.5f }, { 2.7, 1.0f }, { 3.9, 1.0f }, { 4.1, 0.0f } };
            for (const auto& [ppq, want] : songSteps)
            {
                cross (host (true, ppq));
                EXPECT_EQ (p->ferry.shownPosition.load(), want) << ppq;
            }

            // Stopped at 1.2 beats: the tide runs on from there by 0.02 beats a block.
            cross (host (true, 1.2));
            // The host keeps reporting 1.2 while stopped, so the movement can come only from the
            // tide's own count: ten blocks add 0.2 beats and carry the phase from 0.3 to 0.35,
            // over the edge of the first step.
            for (int block = 0; block < 10; ++block)
                cross (host (false, 1.2));
            EXPECT_NEAR (p->ferry.tidePhase, (1.2 + 0.2) / 4.0, 1.0e-9);
            EXPECT_EQ (p->ferry.shownPosition.load(), 0.5f);

            // Playing again, it locks to the song position.
            cross (host (true, 0.2));
            EXPECT_NEAR (p->ferry.tidePhase, 0.05, 1.0e-12);
            EXPECT_EQ (p->ferry.shownPosition.load(), 0.0f);

            // The standalone application's own clock.
            standalonePpq = 3.0;
            // No host is involved here: 3 beats of a 4-beat tide give phase 0.75, in the last
            // third of the steps.
            cross();
            EXPECT_EQ (p->ferry.shownPosition.load(), 1.0f);
        }

        TEST_F (Crossing, PadCornersAndTheMiddle)
        {
            set (tembra::kVaivenPad, 1.0f);
            struct Case
            {
                const char* what;
                float x, y;
                std::vector<std::pair<int, float>> blend;
                int switchPlace;
            };
            // With the crossing at CUT the puck is on the target within the block. The middle
            // gives each corner a quarter, and the switches stay with W because no other corner is
            // heavier.
            const Case cases[] = {
                { "W", 0.0f, 0.0f, { { 0, 1.0f } }, 0 },
                { "X", 1.0f, 0.0f, { { 1, 1.0f } }, 1 },
                { "Y", 0.0f, 1.0f, { { 2, 1.0f } }, 2 },
                { "Z", 1.0f, 1.0f, { { 3, 1.0f } }, 3 },
                { "middle", 0.5f, 0.5f, { { 0, 0.25f }, { 1, 0.25f }, { 2, 0.25f }, { 3, 0.25f } }, 0 },
            };

            for (const auto& c : cases)
            {
                set (tembra::kVaivenPadX, c.x);
                set (tembra::kVaivenPadY, c.y);
                expectCrossing (cross(), c.blend, c.switchPlace, c.what);
                EXPECT_EQ (p->ferry.shownPad[0].load(), c.x);
                EXPECT_EQ (p->ferry.shownPad[1].load(), c.y);
            }
        }

        TEST_F (Crossing, ThePuckVisitsTheCornersOnTheTide)
        {
            set (tembra::kVaivenPad, 1.0f);
            set (tembra::kVaivenTide, 1.0f);
            set (tembra::kVaivenTideShape, (float) steps);
            set (tembra::kVaivenTideRate, 0.0f); // a tide a beat

            // The place numbers run 0, 1, 3, 2 because the tour goes round the edge of the pad, W,
            // X, Z, Y, while places are numbered W, X, Y, Z.
            const std::tuple<double, float, float, int> tour[] = {
                { 0.1, 0.0f, 0.0f, 0 }, { 0.35, 1.0f, 0.0f, 1 }, { 0.6, 1.0f, 1.0f, 3 }, { 0.85, 0.0f, 1.0f, 2 }
            };
            for (const auto& [ppq, x, y, place] : tour)
            {
                const auto& got = cross (host (true, ppq));
                EXPECT_EQ (p->ferry.shownPad[0].load(), x) << ppq;
                EXPECT_EQ (p->ferry.shownPad[1].load(), y) << ppq;
                expectCrossing (got, { { place, 1.0f } }, place, "corner");
            }
        }

        TEST_F (Crossing, ThePuckGlidesToItsTarget)
        {
            set (tembra::kVaivenPad, 1.0f);
            // This block sets the puck down at 0, 0 before its target moves, so the next one shows
            // a single step of the glide: 0.02 beats out of a quarter beat is 0.08.
            cross();
            set (tembra::kVaivenPadX, 1.0f);
            set (tembra::kVaivenCrossing, 1.0f); // a quarter beat per pad width: 0.08 per block
            cross();
            EXPECT_NEAR (p->ferry.shownPad[0].load(), 0.08f, 1.0e-6f);
            EXPECT_EQ (p->ferry.shownPad[1].load(), 0.0f);
        }

        TEST_F (Crossing, OffLeavesTheKnobsExactAndRestsTheFerryOnThem)
        {
            set (tembra::kVaivenOn, 0.0f);
            set (tembra::kVaivenPos, 0.7f);
            set (tembra::kVaivenPadX, 0.2f);
            set (tembra::kVaivenPadY, 0.9f);
            set (tembra::kVaivenRoute, 3.0f);
            const auto& got = cross();
            for (int j = 0; j < Processor::numParams; ++j)
                EXPECT_EQ (got[(size_t) j], knobs[(size_t) j]) << getParamSpec (j).id;
            // Even while off, the ferry takes over the hand position and puck target at once. Both
            // the remembered position and the shown one are checked, as the first is where a later
            // glide begins.
            EXPECT_EQ (p->ferry.shownPosition.load(), 0.7f);
            EXPECT_EQ (p->ferry.position, 0.7f);
            EXPECT_EQ (p->ferry.shownPad[0].load(), 0.2f);
            EXPECT_EQ (p->ferry.shownPad[1].load(), 0.9f);

            // Turned on with a crossing time, the glide starts from where the knobs point.
            set (tembra::kVaivenOn, 1.0f);
            // A timed crossing is needed here: at CUT the position would jump to the target and a
            // wrong starting point would go unseen.
            set (tembra::kVaivenCrossing, 8.0f);
            cross();
            EXPECT_NEAR (p->ferry.shownPosition.load(), 0.7f, 1.0e-3f);
        }

        TEST_F (Crossing, TheControlsItDoesNotCarryStayAtTheKnobs)
        {
            set (tembra::kTempo, 133.0f);
            set (tembra::kSwing, 0.3f);
            set (tembra::kOutput, 0.6f);
            // The hand is fully on B, where each shore value is at the top of its travel, so a
            // control carried by mistake would leave its knob value.
            set (tembra::kVaivenPos, 1.0f);
            const auto& got = cross();
            for (int j : { 400, 401, 402, 413, 414, 415, 416, 417, 418, 419, 420, 421, 422, 423, 424, 425 })
                EXPECT_EQ (got[(size_t) j], knobs[(size_t) j]) << getParamSpec (j).id;
        }

        TEST_F (Crossing, ABusyLockCrossesWithTheShoresItHad)
        {
            set (tembra::kVaivenPos, 1.0f);
            // This block lets the audio side take over the first B before the lock is held.
            cross();

            auto moved = shores;
            moved[1] = shoreAt (0.5f);
            {
                // The message thread hands B over while the audio thread is in the lock.
                const juce::SpinLock::ScopedLockType hold (p->ferry.lock);
                // The lock is held by this same thread, and a juce::SpinLock cannot be entered
                // twice, so crossBlock must only try it; waiting would hang the test. The changed
                // inbox and raised generation would show in the result if the ferry read them
                // without the lock.
                p->ferry.inbox[1].assign (440, 0.5f);
                ++p->ferry.sentGeneration;
                expectCrossing (cross(), { { 1, 1.0f } }, 1, "old B");
            }
            p->putShores (moved);
            // Updated only now, because the check inside the lock still had to compare against the
            // old B.
            shores = moved;
            expectCrossing (cross(), { { 1, 1.0f } }, 1, "new B");
        }

        TEST_F (Crossing, RunsInsideTheAudioCallback)
        {
            p->prepareToPlay (sampleRate, 512);
            // Here the real parameters are set instead of the fixture's knobs, since processBlock
            // fills the control array from the processor itself. The shores are still those from
            // SetUp.
            setPlain (*p, tembra::kVaivenOn, 1.0f);
            setPlain (*p, tembra::kVaivenPos, 1.0f);
            for (int j : { tembra::kVaivenRoute, tembra::kVaivenTide, tembra::kVaivenCrossing, tembra::kVaivenPad })
                setPlain (*p, j, 0.0f);
            knobs = {};
            // Read back from the parameters instead of written by hand, so that any rounding in
            // setting them is part of the expected values too.
            for (int j = 0; j < Processor::numParams; ++j)
                knobs[(size_t) j] = p->rawValues[(size_t) j]->load();

            juce::AudioBuffer<float> buffer (2, 512);
            // A new juce::AudioBuffer does not zero its samples, so it is cleared before it goes
            // in as input.
            buffer.clear();
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);

            expectCrossing (VornTembraProcessorProbe::controls (*p), { { 1, 1.0f } }, 1, "in processBlock");
            // The parameters, the knobs, never move.
            EXPECT_EQ (p->rawValues[17]->load(), knobs[17]);
        }
    }
}
