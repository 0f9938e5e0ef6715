/*
 * Computes where the switchboard's slots, boxes, jacks and inlets lie, how a cord hangs between
 * two of them, and what a pointer position means. The functions keep no state, so painting and
 * pointer handling get the same answer for the same input. Cords run from jackPoint to inletPoint,
 * and cordCurve joins the two.
 */
#include "views/BoardGeometry.h"

#include "model/MusicTables.h"

#include <cmath>

namespace vorn::tembra::ui::board
{
    namespace
    {
        // The centre of the well that paintBoxes draws in the ESCUCHA box at (459, 428) with a
        // width of 8. The two must move together.
        constexpr float kEscuchaJackX = 463.0f, kEscuchaJackY = 432.0f;
        constexpr float kBaseSag = 16.0f, kAmountSag = 70.0f, kCurveReach = 0.15f;
        constexpr float kPixelsPerAmount = 90.0f;
    }

    juce::Rectangle<int> slotRect (int line, int slot) noexcept
    {
        return { 64 + 100 * slot, rowTop (line), 94, kRowHeight };
    }

    juce::Rectangle<int> boxRect (int box) noexcept
    {
        return { 64 + 140 * box, kBoxTop, 132, kRowHeight };
    }

    juce::Point<float> inletPoint (int dest, int line) noexcept
    {
        const int m = dest < 0 ? 0 : vorn::tembra::destModule (dest); // a negative destination counts as TIMBRE
        // This is 13 px right of the slot's left edge and 28 px below its top, the centre of the
        // left well that paintRow draws.
        return { (float) (77 + 100 * m), (float) (50 + kRowPitch * line) };
    }

    juce::Point<float> jackPoint (int source, int line) noexcept
    {
        if (vorn::tembra::isGlobalSource (source))
            return { kEscuchaJackX, kEscuchaJackY };

        // Slot 0 also serves negative sources. DERIVA is tested before the last case because its
        // number, too, lies above that of the audio input, and it would end up at CENTRAL.
        int slot = 0;
        if (source >= 0 && source <= 5)
            slot = source;
        else if (source == vorn::tembra::kSrcDeriva)
            slot = 4;
        else if (source > vorn::tembra::kSrcAudioIn)
            slot = 5;
        return { (float) (145 + 100 * slot), (float) (50 + kRowPitch * line) };
    }

    std::array<juce::Point<float>, 2> cordControls (juce::Point<float> s, juce::Point<float> t, float amount, float wobble) noexcept
    {
        // From (145, 50) to (277, 50) at amount 0.5 without wobble, k is 19.8 and y is 50 + 35 +
        // 16 = 101. The curve itself sinks three quarters of the way, to about 88. The sign of the
        // amount does not change the sag.
        const float k = kCurveReach * (t.x - s.x);
        const float y = std::max (s.y, t.y) + kAmountSag * std::abs (amount) + kBaseSag + wobble;
        return { { { s.x + k, y }, { t.x - k, y } } };
    }

    juce::Path cordCurve (juce::Point<float> s, juce::Point<float> t, float amount, float wobble)
    {
        const auto c = cordControls (s, t, amount, wobble);
        juce::Path p;
        p.startNewSubPath (s);
        p.cubicTo (c[0], c[1], t);
        return p;
    }

    SourceClass sourceClass (int source) noexcept
    {
        if (source < 0 || source == kSrcTimbreOut || source == kSrcBocinaOut || source == kSrcColgarOut || source == kSrcAudioIn)
            return SourceClass::audio;
        if (source == kSrcGate || source == kSrcEscuchaHit)
            return SourceClass::gate;
        return SourceClass::value;
    }

    juce::Colour classColour (SourceClass c) noexcept
    {
        switch (c)
        {
            case SourceClass::audio: return juce::Colour (0xff3f9c86);
            case SourceClass::gate: return juce::Colour (0xffe9e2d0);
            case SourceClass::value: break;
        }
        // Reached by the value class. It stands after the switch so that the function returns a
        // colour on each path.
        return juce::Colour (0xffdcc58e);
    }

    std::vector<int> jackSources (int source)
    {
        if (source >= 0 && source <= 3)
            return { source };
        if (source == kSrcEsperaLfo || source == kSrcDeriva)
            return { kSrcEsperaLfo, kSrcDeriva };
        if (vorn::tembra::isGlobalSource (source))
            return { kSrcEscuchaEnvelope, kSrcEscuchaHit, kSrcEscuchaPitch, kSrcAudioIn };
        // The last case takes whatever number is left, negative ones included.
        return { kSrcGate, kSrcVelocity, kSrcNote, kSrcAzar };
    }

    Target dropTarget (juce::Point<float> p) noexcept
    {
        for (int b = 0; b < kBoxes; ++b)
            if (p.y >= 401.0f && p.y < 441.0f && p.x >= (float) (61 + 140 * b) && p.x < (float) (199 + 140 * b))
                return { -1, kFirstSection + b };

        if (p.x >= 26.0f && p.x <= 674.0f)
        {
            // Each row's band starts 4 px above its slots. Floor matters above the first row: y =
            // 10 gives -1 and is refused, where a plain cast would give row 0.
            const int row = (int) std::floor ((p.y - 18.0f) / (float) kRowPitch);
            // The clamp gives the margins to the outer slots: x = 30 lands on slot 0 and x = 670
            // on slot 5.
            if (row >= 0 && row < 8)
                return { row, juce::jlimit (0, kSlots - 1, (int) std::floor ((p.x - 61.0f) / 100.0f)) };
        }
        return {};
    }

    float dragAmount (float pressAmount, float pressY, float y) noexcept
    {
        // The sign is fixed at the press, so 27 px down takes 0.5 to 0.8 and -0.5 to -0.8.
        // Dragging up can pass through zero without the direction turning round, and an amount of
        // 0 counts as positive.
        const float sign = pressAmount < 0.0f ? -1.0f : 1.0f;
        const float moved = (float) roundHalfEven ((double) (y - pressY));
        return juce::jlimit (-1.0f, 1.0f, pressAmount + sign * moved / kPixelsPerAmount);
    }

    int roundHalfEven (double x) noexcept
    {
        // Ties go to the even number under the default floating-point rounding mode: 2.5 gives 2
        // and 3.5 gives 4.
        return (int) std::nearbyint (x);
    }
}
