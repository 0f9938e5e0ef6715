/*
 * Paints rotary knobs, encoders and a vertical fader through LookAndFeel into a magnified Picture
 * and probes single points for the expected colour. Knob owns the slider and the look and feel,
 * and paint() passes the position straight to the drawing call, so the slider itself serves to
 * carry properties and the enabled state. Encoder is the same fixture with its style property set.
 * Probe points come from polar(), which uses the same angles as the drawing call, and expected
 * colours come partly from the palette of the skin active at that moment.
 */
#include "Picture.h"

#include "editor/style/LookAndFeel.h"
#include "editor/style/Skin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using juce::Colour;
    using vorn::tembra::LookAndFeel;
    using vorn::test::looksLike;
    using vorn::test::Picture;

    // The travel runs from 216 to 504 degrees, a sweep of 288 degrees. With polar()'s convention
    // that starts at the lower left, passes straight up at the middle and ends at the lower right.
    constexpr float kStart = 1.2f * juce::MathConstants<float>::pi;
    constexpr float kEnd = 2.8f * juce::MathConstants<float>::pi;
    const Colour kBackground (0xff000000);

    // Looked up on each call, so expectations built from it follow the current skin instead of
    // assuming one.
    vorn::tembra::Palette const& palette() { return vorn::tembra::getPalette (vorn::tembra::currentSkin()); }

    // Angle 0 points straight up and angles grow clockwise, because y grows downwards on screen;
    // hence sine for x and negated cosine for y.
    juce::Point<float> polar (juce::Point<float> c, float r, float a) { return c + juce::Point<float> (r * std::sin (a), -r * std::cos (a)); }

    struct Knob
    {
        int size;
        juce::Slider slider;
        LookAndFeel lf;

        explicit Knob (int side) : size (side) { slider.setRange (0.0, 1.0); }

        Picture paint (float pos)
        {
            return Picture (size, size, 4.0f, kBackground, [&] (juce::Graphics& g)
                            { lf.drawRotarySlider (g, 0, 0, size, size, pos, kStart, kEnd, slider); });
        }
    };

    // Lit ticks reach from R - 1 in to R - 6 two units wide, unlit ones only to R - 3.5: probed
    // on each expected tick and halfway between two.
    void expectTicks (Knob& knob, float pos, int ticks, bool allLit)
    {
        // The plain knob is inset by 2 units on each side: a size of 60 gives a side of 56 and R =
        // 28.
        const float side = (float) knob.size - 4.0f;
        const float R = side / 2.0f;
        const juce::Point<float> c ((float) knob.size / 2.0f, (float) knob.size / 2.0f);
        const auto picture = knob.paint (pos);
        // Alpha 0xd9 is about 85 per cent, blended over the black background as the painter would
        // see it.
        const auto lit = kBackground.overlaidWith (palette().text.withAlpha ((juce::uint8) 0xd9));
        for (int i = 0; i < ticks; ++i)
        {
            // Each tick sits in the middle of its slot. With 28 ticks a slot is 288 / 28, about
            // 10.3 degrees, so tick 0 lies near 221.1 degrees.
            const float a = kStart + ((float) i + 0.5f) * (kEnd - kStart) / (float) ticks;
            // R - 4.5 falls between the inner ends of unlit ticks (R - 3.5) and lit ones (R - 6),
            // so this radius shows colour for a lit tick and background for an unlit one.
            const auto tick = polar (c, R - 4.5f, a);
            if (allLit)
                EXPECT_TRUE (looksLike (picture.at (tick.x, tick.y), lit, 12)) << "tick " << i;
            else
                EXPECT_TRUE (looksLike (picture.at (tick.x, tick.y), kBackground, 12)) << "tick " << i;
            // Half a slot further on is the boundary with the next tick. At size 60 that is about
            // 2.1 units along the arc, clear of a tick reaching 1 unit to either side. A wrong
            // tick count would put ticks on these points. The last tick has no neighbour to check.
            if (i + 1 < ticks)
            {
                const auto gap = polar (c, R - 4.5f, a + 0.5f * (kEnd - kStart) / (float) ticks);
                EXPECT_TRUE (looksLike (picture.at (gap.x, gap.y), kBackground, 12)) << "after tick " << i;
            }
        }
    }

    TEST (PlainKnob, a_knob_wider_than_44_after_its_inset_has_28_ticks)
    {
        Knob knob (60);
        expectTicks (knob, 1.0f, 28, true);
    }

    TEST (PlainKnob, a_knob_of_44_or_less_after_its_inset_has_20_ticks)
    {
        // 46 less the inset of 4 leaves 42, below the threshold; the 48 case lands exactly on it
        // and must still count as small.
        Knob small (46);
        expectTicks (small, 1.0f, 20, true);
        Knob edge (48); // side exactly 44
        expectTicks (edge, 1.0f, 20, true);
    }

    TEST (PlainKnob, a_bipolar_knob_at_its_middle_lights_no_tick)
    {
        Knob knob (60);
        knob.slider.getProperties().set ("bipolar", true);
        // A bipolar range is measured from the middle of the travel, so at 0.5 it is empty and
        // even the ticks next to the middle stay unlit.
        expectTicks (knob, 0.5f, 28, false);
    }

    TEST (PlainKnob, a_knob_lights_the_ticks_between_its_start_and_its_value)
    {
        Knob knob (60);
        const auto picture = knob.paint (0.5f);
        const juce::Point<float> c (30.0f, 30.0f);
        const auto lit = kBackground.overlaidWith (palette().text.withAlpha ((juce::uint8) 0xd9));
        // 28 - 4.5 is the same radius expectTicks uses for this size. At position 0.5 the lit
        // range ends at 360 degrees, so the first tick at about 221 is inside it and the last at
        // about 499 is not.
        const auto first = polar (c, 28.0f - 4.5f, kStart + 0.5f * (kEnd - kStart) / 28.0f);
        const auto last = polar (c, 28.0f - 4.5f, kStart + 27.5f * (kEnd - kStart) / 28.0f);
        EXPECT_TRUE (looksLike (picture.at (first.x, first.y), lit, 12));
        EXPECT_TRUE (looksLike (picture.at (last.x, last.y), kBackground, 12));
        // The body in the middle is the well.
        EXPECT_TRUE (looksLike (picture.at (24.0f, 36.0f), palette().well, 4));
    }

    struct Encoder : Knob
    {
        Encoder() : Knob (60) { slider.getProperties().set ("style", "encoder"); }

        // A point on the value arc's radius at an angle.
        Colour arcAt (Picture const& picture, float angle) const
        {
            // The encoder's inset is 1 unit per side, not the plain knob's 2, so R is 29 and the
            // arc is probed at radius 27.5.
            const float R = (60.0f - 2.0f) / 2.0f;
            const auto p = polar ({ 30.0f, 30.0f }, R - 1.5f, angle);
            return picture.at (p.x, p.y);
        }
    };

    const Colour kTrack (0xff2a2a2a);
    // The value arc's colour when the slider has no tint property.
    const Colour kTint (0xff9cc4d0);
    constexpr float kMiddle = (kStart + kEnd) / 2.0f;

    TEST (EncoderPaint, the_value_arc_runs_from_the_start_to_the_value)
    {
        Encoder encoder;
        const auto picture = encoder.paint (0.5f);
        EXPECT_TRUE (looksLike (encoder.arcAt (picture, kStart + 0.3f), kTint, 8));
        // 0.2 radians is 5.5 units along the arc at radius 27.5, far enough from the end of the
        // arc for its edge not to blur the probe.
        EXPECT_TRUE (looksLike (encoder.arcAt (picture, kMiddle - 0.2f), kTint, 8));
        EXPECT_TRUE (looksLike (encoder.arcAt (picture, kMiddle + 0.2f), kTrack, 8));
    }

    TEST (EncoderPaint, a_bipolar_encoder_at_its_middle_shows_only_its_track)
    {
        Encoder encoder;
        encoder.slider.getProperties().set ("bipolar", true);
        const auto middle = encoder.paint (0.5f);
        // Half the travel is 0.8 pi, about 2.51 radians, so offsets of 2 still land on the track.
        for (float offset : { -2.0f, -0.2f, 0.2f, 2.0f })
            EXPECT_TRUE (looksLike (encoder.arcAt (middle, kMiddle + offset), kTrack, 8)) << offset;

        // 0.75 lies about 1.26 radians past the middle, so the point at +0.3 is inside the value
        // arc. The mirrored point at -0.3 must stay track, which a unipolar arc from the start
        // would cover.
        const auto right = encoder.paint (0.75f);
        EXPECT_TRUE (looksLike (encoder.arcAt (right, kMiddle + 0.3f), kTint, 8));
        EXPECT_TRUE (looksLike (encoder.arcAt (right, kMiddle - 0.3f), kTrack, 8));
    }

    TEST (EncoderPaint, a_locked_encoder_draws_amber_whatever_its_tint)
    {
        Encoder encoder;
        // Stored as a 64-bit integer because an opaque ARGB value exceeds the range of a signed
        // 32-bit int.
        encoder.slider.getProperties().set ("tint", (juce::int64) 0xff5fcb93);
        EXPECT_TRUE (looksLike (encoder.arcAt (encoder.paint (1.0f), kStart + 0.3f), Colour (0xff5fcb93), 8));
        // The tint stays set, so the second paint shows that the lock takes precedence over it.
        encoder.slider.getProperties().set ("locked", true);
        EXPECT_TRUE (looksLike (encoder.arcAt (encoder.paint (1.0f), kStart + 0.3f), Colour (0xffdcc58e), 8));
    }

    TEST (EncoderPaint, a_disabled_encoder_has_no_value_arc_and_a_grey_cap)
    {
        Encoder encoder;
        const float rc = 29.0f - 10.0f;
        // Opposite the pointer, which stands at the end of the travel.
        const auto capPoint = polar ({ 30.0f, 30.0f }, 0.5f * rc, kEnd + juce::MathConstants<float>::pi);

        const auto enabled = encoder.paint (1.0f);
        const auto tinted = enabled.at (capPoint.x, capPoint.y);
        // The default tint has 52 more blue than red (0xd0 against 0x9c), so a tinted cap leans
        // visibly to blue.
        EXPECT_GT (tinted.getBlue() - tinted.getRed(), 8) << tinted.toDisplayString (true);

        encoder.slider.setEnabled (false);
        const auto disabled = encoder.paint (1.0f);
        EXPECT_TRUE (looksLike (encoder.arcAt (disabled, kStart + 0.3f), kTrack, 8));
        EXPECT_TRUE (looksLike (encoder.arcAt (disabled, kMiddle), kTrack, 8));
        const auto cap = disabled.at (capPoint.x, capPoint.y);
        EXPECT_LE (std::abs (cap.getRed() - cap.getBlue()), 2) << cap.toDisplayString (true);
        EXPECT_LE (std::abs (cap.getRed() - cap.getGreen()), 2);
        // The cap is shaded, so a range is accepted instead of one value: 0x47 is 71, which gives
        // 20 to 62 with the slack of 2. Checking red is enough, as green and blue were just tied
        // to it.
        EXPECT_GE (cap.getRed(), (int) (0x47 * 0.32f) - 2);
        EXPECT_LE (cap.getRed(), (int) (0x47 * 0.85f) + 2);
    }

    TEST (FaderPaint, a_vertical_fader_fills_from_its_thumb_down_in_its_tint)
    {
        LookAndFeel lf;
        juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        // Captures the fader by reference, so a property set between two calls shows in the next
        // picture.
        const auto paint = [&]
        {
            return Picture (30, 100, 4.0f, kBackground, [&] (juce::Graphics& g)
                            { lf.drawLinearSlider (g, 0, 0, 30, 100, 40.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, fader); });
        };
        const auto plain = paint();
        // The thumb is at y = 40, so y = 80 is in the filled part and y = 20 in the bare well. The
        // fill is the tint at alpha 0xbf, about 75 per cent, over the well.
        EXPECT_TRUE (looksLike (plain.at (15.0f, 80.0f), palette().well.overlaidWith (Colour (0xbf3f9c86)), 6));
        EXPECT_TRUE (looksLike (plain.at (15.0f, 20.0f), palette().well, 6));
        EXPECT_TRUE (looksLike (plain.at (10.0f, 38.0f), palette().text, 6)); // the thumb beside its line
        fader.getProperties().set ("tint", (juce::int64) 0xffe2758f);
        EXPECT_TRUE (looksLike (paint().at (15.0f, 80.0f), palette().well.overlaidWith (Colour (0xbfe2758f)), 6));
    }
}
