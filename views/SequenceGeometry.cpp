/*
 * Fixed pixel rectangles for the sequence grid, and the tests that turn a point back into what is
 * drawn there. The painter fills the same rectangles that hitTest searches, which keeps picture
 * and press area together. hitTest returns a line row without its column; the pointer code asks
 * stepAt for that. Nothing here keeps state.
 */
#include "views/SequenceGeometry.h"

#include "views/BoardGeometry.h"

#include <cmath>

namespace vorn::tembra::ui::sequence
{
    namespace
    {
        // Half-open range: the low edge belongs to the box, the high edge does not, so boxes that
        // touch share no point.
        bool in (float v, float lo, float hi) noexcept { return v >= lo && v < hi; }
        bool inside (juce::Rectangle<int> r, juce::Point<float> p) noexcept
        {
            return in (p.x, (float) r.getX(), (float) r.getRight()) && in (p.y, (float) r.getY(), (float) r.getBottom());
        }
    }

    juce::Rectangle<int> bankTab (int bank) noexcept { return { 10 + 26 * bank, 24, 24, 24 }; }
    juce::Rectangle<int> patternCell (int cell) noexcept { return { 226 + 37 * cell, 24, 34, 24 }; }
    juce::Rectangle<int> changeBox() noexcept { return { 826, 24, 120, 24 }; }
    juce::Rectangle<int> followKey() noexcept { return { 954, 24, 86, 24 }; }
    juce::Rectangle<int> strip() noexcept { return { 124, 56, 896, 26 }; }
    juce::Rectangle<int> pageTab (int page) noexcept { return { 10 + 27 * page, 58, 25, 22 }; }
    juce::Rectangle<int> laneKey (int lane) noexcept { return { 10 + 74 * lane, 466, 70, 22 }; }
    juce::Rectangle<int> muteKey (int line) noexcept { return { 92, rowTop (line) + 4, 22, 16 }; }
    juce::Rectangle<int> rowBox (int line) noexcept { return { 6, rowTop (line), 112, kRowHeight }; }

    int rowAt (float y) noexcept
    {
        // floor, not a cast: at y = 90 the quotient is about -0.3, which a cast would turn into
        // row 0. At y = 145 the row is 0, but 41 px below its top falls in the gap, so the answer
        // is -1.
        const int row = (int) std::floor ((y - (float) kFirstRowTop) / (float) kRowPitch);
        if (row < 0 || row >= kLines || y - (float) rowTop (row) >= (float) kRowHeight)
            return -1;
        return row;
    }

    int stepAt (float x) noexcept
    {
        // floor keeps x = 123 out of column 0; x = 138 gives column 1 and x = 1020 gives 64, which
        // is outside.
        const int step = (int) std::floor ((x - (float) kGridLeft) / (float) kStepPitch);
        return step >= 0 && step < kSteps ? step : -1;
    }

    Hit hitTest (juce::Point<float> p) noexcept
    {
        for (int b = 0; b < kBanks; ++b)
            if (inside (bankTab (b), p))
                return { Area::bankTab, b };
        for (int i = 0; i < kCells; ++i)
            if (inside (patternCell (i), p))
                return { Area::patternCell, i };
        if (inside (changeBox(), p))
            return { Area::changeBox, -1 };
        if (inside (followKey(), p))
            return { Area::followKey, -1 };
        for (int page = 0; page < kPages; ++page)
            if (inside (pageTab (page), p))
                return { Area::pageTab, page };
        if (inside (strip(), p))
            return { Area::strip, -1 };
        for (int lane = 0; lane < kLanes; ++lane)
            if (inside (laneKey (lane), p))
                return { Area::laneKey, lane };
        // The mute key lies inside the row box, so it has to be tried first or the row name would
        // swallow its presses.
        for (int line = 0; line < kLines; ++line)
            if (inside (muteKey (line), p))
                return { Area::muteKey, line };
        for (int line = 0; line < kLines; ++line)
            if (inside (rowBox (line), p))
                return { Area::rowName, line };
        // Only the height counts here, so a lineRow hit can still lie left or right of the 64
        // columns.
        if (const int row = rowAt (p.y); row >= 0)
            return { Area::lineRow, row };
        return {};
    }

    Press pressClass (juce::ModifierKeys const& mods) noexcept
    {
        // Popup is tested first, so a right click with shift held still opens a menu.
        if (mods.isPopupMenu())
            return Press::popup;
        if (mods.isShiftDown() || mods.isAltDown() || mods.isCommandDown())
            return Press::direct;
        return Press::plain;
    }

    int snap (double x) noexcept { return board::roundHalfEven (x); }

    juce::String cellName (int pattern)
    {
        // Pattern 17 gives bank 1 and cell 1, hence "B2".
        return juce::String::charToString ((juce::juce_wchar) ('A' + pattern / kCells)) + juce::String (pattern % kCells + 1);
    }

    juce::String title (int current, int next)
    {
        auto text = "THE SEQUENCE  |  PATTERN " + cellName (current);
        if (next >= 0)
            text << "  >  " << cellName (next) << " NEXT";
        return text;
    }

    juce::String rulerLabel (int step)
    {
        const auto page = juce::String (step / kStepsPerPage + 1);
        if (step % kStepsPerPage == 0)
            return page;
        // Step 20 is on page 2, 4 steps in, so it reads "2.2".
        return page + "." + juce::String ((step % kStepsPerPage) / 4 + 1);
    }
}
