/*
 * Draws the whole sequence view from the owner's getters and the view's own lane, bank and FOLLOW
 * state. paint first refreshes the playback snapshot and the blink counter, then works from top to
 * bottom: pattern keys, overview strip, ruler, line rows, lane keys. paintRow draws a line's
 * header and hands its 64 cells to paintStep, which stacks ground, playhead, value mark and badges
 * in that order. The value heights mirror the pointer mapping in SequenceView::applyValue, so a
 * change of scale has to be made in both places.
 */
#include "views/SequenceView.h"
#include "views/ViewColours.h"

#include "editor/style/LookAndFeel.h"
#include "editor/style/Skin.h"
#include "model/MusicTables.h"

#include <cmath>

namespace vorn::tembra::ui
{
    namespace
    {
        using namespace sequence;
        using LAF = vorn::tembra::LookAndFeel;

        const juce::Colour kGreen { 0xff3f9c86 };    // the current pattern, cable locks
        const juce::Colour kPaleBlue { 0xff9cc4d0 }; // FOLLOW, CHANCE and MICRO bars
        const juce::Colour kOrange { 0xffe07a3a };   // playheads, RETRIG bars, the length edge
        const juce::Colour kAmber { 0xffc7a25e };    // parameter locks

        // Indexed by the line's value 7, so the order of the names matters.
        const char* const kModels[] = { "PAR", "DOBLADO", "CUERDA", "GOLPE", "VOCAL", "BANDA", "PLIEGUE" };
        // Indexed by Lane, so the order must follow that enum.
        const char* const kLaneCaptions[] = { "TRIG", "VEL", "CHANCE", "MICRO", "RETRIG", "NOTE" };
        const char* const kHelp = "CLICK: ON / OFF   DRAG: PAINT   SHIFT: LOCK TRIG   ALT: HOLD   CTRL: ACCENT   "
                                  "RIGHT-CLICK: THE STEP / A LINE'S NAME: ITS ROW   ORANGE EDGE: LENGTH";

        // A blink lasts 8 paints lit and 8 unlit.
        constexpr int kBlinkPaints = 8;

        using Colours = ViewColours;

        // An alpha given as a fraction: 0 at or below 0, 255 at or above 1, else the nearest byte.
        juce::Colour alpha (juce::Colour c, float f)
        {
            // 0.55 gives 140.25 and so byte 140. The cast to uint8 selects the byte overload of
            // withAlpha rather than the float one, which expects a fraction.
            const auto byte = f <= 0.0f ? 0 : f >= 1.0f ? 255
                                                        : snap (255.0 * (double) f);
            return c.withAlpha ((juce::uint8) byte);
        }

        template <size_t N>
        juce::String entry (const char* const (&table)[N], int i)
        {
            // An index outside the table gives an empty text instead of reading past its end.
            return i >= 0 && i < (int) N ? juce::String (table[i]) : juce::String();
        }

        // Font and colour are whatever the caller set last; text too long for r ends in an
        // ellipsis.
        void text (juce::Graphics& g, juce::String const& s, juce::Rectangle<int> r)
        {
            g.drawText (s, r, juce::Justification::centredLeft, true);
        }

        // Three looks: lit and strong has a nearly opaque fill with the caption in k.c[3], lit
        // alone has a faint fill, and unlit ignores colour altogether. It leaves its own font and
        // colour set in g, so callers that draw text afterwards must set theirs again.
        void key (juce::Graphics& g, Colours const& k, juce::Rectangle<int> area, juce::String const& caption, bool lit, bool strong,
                  juce::Colour colour, float size)
        {
            const auto r = area.toFloat();
            g.setColour (lit ? colour.withAlpha ((juce::uint8) (strong ? 0xf2 : 0x66)) : k.c[4]);
            g.fillRoundedRectangle (r, 3.0f);
            g.setColour (lit ? colour : k.c[2]);
            g.drawRoundedRectangle (r, 3.0f, 1.0f);
            g.setColour (lit && strong ? k.c[3] : k.c[8]);
            g.setFont (LAF::font (size));
            g.drawText (caption, area, juce::Justification::centred, true);
        }

        // Declared ahead because paintRow calls it before its definition.
        void paintStep (SequenceView const& v, juce::Graphics& g, Colours const& k, int line, int s, LineSeq const& seq, int page, bool isHeld);

        // Draws the line's header first, then its cells, then the length edge.
        void paintRow (SequenceView const& v, juce::Graphics& g, Colours const& k, int line, int selected, int held, int page)
        {
            const auto& seq = v.getPattern().lines[(size_t) line];
            // Value 0 is the line's on state: above 0.5 is on. It drives both the number's colour
            // and the mute key, which lights when the line is off.
            const float on = v.getValue (line, 0);
            const int y = rowTop (line);

            g.setColour (line == selected ? k.c[4].brighter (0.12f) : k.c[4].withAlpha ((juce::uint8) 0x99));
            g.fillRoundedRectangle (rowBox (line).toFloat(), 3.0f);
            if (line == selected)
            {
                g.setColour (k.c[9]);
                g.fillRect (6, y, 3, kRowHeight);
            }

            g.setFont (LAF::data (14.0f));
            g.setColour (on > 0.5f ? k.c[8] : k.dim);
            text (g, juce::String (line + 1), { 14, y + 2, 96, 18 });

            g.setFont (LAF::data (8.5f));
            g.setColour (k.dim);
            text (g, entry (kModels, (int) v.getValue (line, 7)), { 30, y + 4, 64, 12 });
            text (g, juce::String (seq.length) + "  " + entry (vorn::tembra::kSpeedNames, seq.speed), { 14, y + 24, 96, 12 });

            key (g, k, muteKey (line), "M", on <= 0.5f, on <= 0.5f, k.c[11], 9.0f);

            // A held step is framed only in the selected line's row.
            for (int s = 0; s < kSteps; ++s)
                paintStep (v, g, k, line, s, seq, page, line == selected && s == held);

            // Drawn after the cells so that they don't cover it. The edge straddles the boundary
            // after the last active step: a length of 16 puts it from 346.5 to 349, around x =
            // 348. It stands out 1 px above and below the row.
            g.setColour (kOrange);
            g.fillRect (juce::Rectangle<float> ((float) stepLeft (seq.length) - 1.5f, (float) y - 1.0f, 2.5f, 42.0f));
        }

        // Later layers cover earlier ones, so the order of the blocks matters. Cells are painted
        // from left to right, which lets a mark reach back over the cell before it.
        void paintStep (SequenceView const& v, juce::Graphics& g, Colours const& k, int line, int s, LineSeq const& seq, int page, bool isHeld)
        {
            const int lane = v.lane;
            const auto& step = seq.steps[(size_t) s];
            const int n = seq.length;
            const int xi = stepLeft (s), yi = rowTop (line);
            const float x = (float) xi, y = (float) yi;

            // Three grounds: translucent past the line's length, brighter on the current page,
            // plain elsewhere. Length is tested first, so inactive steps on the current page stay
            // faded.
            g.setColour (s >= n ? k.c[3].withAlpha ((juce::uint8) 0x66) : s / kStepsPerPage == page ? k.c[3].brighter (0.08f)
                                                                                                    : k.c[3]);
            // 13 px of the 14 px pitch, leaving a 1 px gap between cells.
            g.fillRect (xi, yi, 13, kRowHeight);
            // A line at each fourth step, stronger where a page starts.
            if (s % 4 == 0)
            {
                g.setColour (k.c[2].withAlpha ((juce::uint8) (s % kStepsPerPage == 0 ? 0xe6 : 0x73)));
                g.fillRect (xi, yi, 1, kRowHeight);
            }
            // Each line has its own playing step in the snapshot, so the playheads of different
            // lines may stand in different columns.
            if (s == v.view.step[line])
            {
                g.setColour (k.c[8].withAlpha ((juce::uint8) 0x1f));
                g.fillRect (xi, yi, 13, kRowHeight);
            }

            // A lock trig is drawn like a trig but in k.c[5]; a step with both takes the line's
            // colour.
            if (step.trig || step.lockTrig)
            {
                // Steps past the length keep their marks, faded to 0.3, since their data is still
                // there.
                const float a = s < n ? 1.0f : 0.3f;
                const auto mark = step.trig ? vorn::tembra::lineColour (juce::jmin (line, 7)) : k.c[5];
                // Micro timing shifts the mark sideways at 0.6 of its true size: 0.25 of a step is
                // 3.5 px, drawn as 2.1. The clamp limits the shift to 4.2 px either way.
                const float xb = x + 1.0f + 0.6f * juce::jlimit (-7.0f, 7.0f, 14.0f * step.micro);
                // Bars stand on a floor 38 px below the cell's top and grow upwards, so 36 px is
                // full height.
                const auto bar = [&g, y] (float left, float h, juce::Colour c)
                {
                    g.setColour (c);
                    g.fillRect (juce::Rectangle<float> (left, y + 38.0f - h, 11.0f, h));
                };

                switch (lane)
                {
                    case trigLane:
                    case velLane:
                    {
                        // A pure lock trig gets a short fixed bar, whatever its velocity.
                        // Otherwise the TRIG lane shows full height and the VEL lane the velocity,
                        // 0.5 being 18 px.
                        const float h = step.lockTrig && ! step.trig ? 10.0f : lane == trigLane ? 36.0f
                                                                                                : 36.0f * step.velocity;
                        // A chance below 1 dims the bar to 0.55, on top of the fade for steps past
                        // the length.
                        bar (xb, h, alpha (mark, a * (step.probability < 1.0f ? 0.55f : 1.0f)));
                        // The cap sits where a full bar ends, 2 px below the cell's top.
                        if (step.velocity >= 0.99f && step.trig)
                        {
                            g.setColour (alpha (k.c[8], a));
                            g.fillRect (juce::Rectangle<float> (xb, y + 2.0f, 11.0f, 2.0f));
                        }
                        break;
                    }
                    case chanceLane: bar (xb, 36.0f * step.probability, alpha (kPaleBlue, a)); break;
                    case microLane:
                    {
                        // The bar grows from the cell's middle, later upwards and earlier
                        // downwards: 0.25 gives d = -9, a bar from y + 11 to y + 20. jmax keeps a
                        // thin tick at zero. It uses x rather than xb, because the height already
                        // shows the shift.
                        const float d = -36.0f * step.micro;
                        g.setColour (alpha (kPaleBlue, a));
                        g.fillRect (juce::Rectangle<float> (x + 1.0f, juce::jmin (y + 20.0f + d, y + 20.0f), 11.0f, juce::jmax (std::abs (d), 1.5f)));
                        break;
                    }
                    case retrigLane:
                    {
                        // 16 repeats fill the bar and 4 give 9 px; a count of 0 still leaves a 1.5
                        // px sliver.
                        const float h = 36.0f * (float) juce::jmin (step.retrigCount, 16) / 16.0f;
                        g.setColour (alpha (kOrange, a));
                        g.fillRect (juce::Rectangle<float> (xb, y + 38.0f - h, 11.0f, juce::jmax (h, 1.5f)));
                        break;
                    }
                    case noteLane:
                    {
                        // Notes 24 to 96 span the cell, so note 60 lands halfway. Notes can be
                        // dragged beyond both ends, and those stay at the edge of the scale.
                        const float v = juce::jlimit (0.0f, 1.0f, (float) (step.note - 24) / 72.0f);
                        g.setColour (alpha (mark, a));
                        g.fillRect (juce::Rectangle<float> (xb, y + 35.5f - 34.0f * v, 11.0f, 3.0f));
                        break;
                    }
                    default: break;
                }

                // Slits in the ground colour cut the mark into repeats: a count of 3 makes two, at
                // y + 32 and y + 28. There are at most four, and none in the RETRIG lane, where
                // the height tells the count.
                if (step.retrigCount >= 2 && lane != retrigLane)
                {
                    g.setColour (k.c[3].withAlpha ((juce::uint8) 0xcc));
                    for (int c = 1; c <= juce::jmin (step.retrigCount, 5) - 1; ++c)
                        g.fillRect (xi + 2, (int) (y + 36.0f - 4.0f * (float) c), 9, 1);
                }
                if (step.condition != 0)
                {
                    juce::Path t;
                    t.addTriangle (x + 1.0f, y + 40.0f, x + 7.0f, y + 40.0f, x + 1.0f, y + 34.0f);
                    g.setColour (alpha (k.c[8], a));
                    g.fillPath (t);
                }
                if (step.slide)
                {
                    // The dash starts 7 px inside the previous cell, joining the two steps.
                    g.setColour (alpha (k.c[8], 0.7f * a));
                    g.drawLine (x - 7.0f, y + 20.0f, x + 3.0f, y + 20.0f, 1.4f);
                }
            }

            // The lock dots are outside the trig block, so a step without a trig still shows them.
            if (step.lockCount > 0)
            {
                g.setColour (kAmber);
                g.fillEllipse (x + 2.0f, y + 2.0f, 4.0f, 4.0f);
            }
            if (step.cableLockCount > 0)
            {
                g.setColour (kGreen);
                g.fillEllipse (x + 7.0f, y + 2.0f, 4.0f, 4.0f);
            }
            if (isHeld)
            {
                g.setColour (k.c[8]);
                g.drawRect (juce::Rectangle<float> (x - 1.5f, y - 1.5f, 16.0f, 43.0f), 1.6f);
            }
        }
    }

    // getPattern, getLine, getHeldStep, getStepPage, getCurrentPattern, getNextPattern and
    // patternHasSteps are called without a check, so the owner must have filled them before the
    // first paint. getView and getChangeText may stay empty.
    void SequenceView::paint (juce::Graphics& g)
    {
        if (getView)
            getView (view);
        // Wraps at a whole number of blinks, so the blink keeps its beat and the count never overflows.
        paintCount = (paintCount + 1) % (2 * kBlinkPaints);

        const auto& pattern = getPattern();
        const int selected = getLine();
        const int held = getHeldStep();
        const int page = getStepPage();
        const int current = getCurrentPattern();
        const int next = getNextPattern();
        const auto& k = viewColours();
        const int currentBank = current / kCells;

        LAF::drawPanel (g, getLocalBounds().toFloat(), {});

        g.setFont (LAF::heading (10.5f));
        g.setColour (k.c[8].withAlpha ((juce::uint8) 0xd9));
        text (g, title (current, next), { 10, 4, 600, 16 });

        for (int b = 0; b < kBanks; ++b)
        {
            // The current pattern's bank stays lit in green while another bank is shown; the shown
            // bank is the strong one.
            key (g, k, bankTab (b), juce::String::charToString ((juce::juce_wchar) ('A' + b)), b == currentBank || b == bankShown,
                 b == bankShown, b == currentBank ? kGreen : k.c[9], 10.5f);
            // The search stops at the first pattern with steps, since one is enough for the dot.
            bool any = false;
            for (int i = 0; i < kCells && ! any; ++i)
                any = patternHasSteps (kCells * b + i);
            if (any)
            {
                g.setColour (k.c[9]);
                g.fillEllipse (28.0f + 26.0f * (float) b, 27.0f, 3.0f, 3.0f);
            }
        }

        for (int i = 0; i < kCells; ++i)
        {
            const int p = kCells * bankShown + i;
            // The queued pattern is strong for 8 paints, then falls back for 8, so the blink's
            // speed follows the repaint rate. With nothing queued next is negative and matches no
            // cell.
            const bool blink = p == next && (paintCount / kBlinkPaints) % 2 == 0;
            const bool strong = p == current || blink;
            // Filled patterns are lit weakly; the current one stays strong even if it is also the
            // queued one.
            key (g, k, patternCell (i), juce::String (i + 1), patternHasSteps (p) || strong, strong, p == current ? kGreen : k.c[9], 10.5f);
        }

        key (g, k, changeBox(), getChangeText ? getChangeText() : juce::String(), false, false, k.c[9], 9.5f);
        key (g, k, followKey(), "FOLLOW", follow, follow, kPaleBlue, 10.5f);

        // The overview strip: every trig and lock trig of every line.
        g.setColour (k.c[3]);
        g.fillRect (strip());
        for (int line = 0; line < kLines; ++line)
        {
            const auto& seq = pattern.lines[(size_t) line];
            for (int s = 0; s < kSteps; ++s)
            {
                const auto& step = seq.steps[(size_t) s];
                if (! step.trig && ! step.lockTrig)
                    continue;
                // Trigs past the line's length are kept in the strip but fainter.
                g.setColour ((step.trig ? vorn::tembra::lineColour (line) : k.c[5]).withAlpha ((juce::uint8) (s < seq.length ? 0xf2 : 0x40)));
                // Columns match the grid below. Eight lines at 3 px need 24 px, which fits the
                // strip's 26.
                g.fillRect (125 + kStepPitch * s, 57 + 3 * line, 12, 2);
            }
        }
        g.setColour (k.c[8].withAlpha ((juce::uint8) 0xd9));
        // A page is 16 steps of 14 px, so 224 px; page 1 is framed from 348 to 572.
        g.drawRect (juce::Rectangle<float> (124.0f + 224.0f * (float) page, 56.0f, 224.0f, 26.0f), 1.4f);
        g.setColour (k.c[2]);
        // The inner page borders, at 124 plus multiples of 224.
        for (int x : { 348, 572, 796 })
            g.fillRect (x, 56, 1, 26);

        // The range check keeps an invalid selection from indexing the snapshot; -1 then hides the
        // playhead.
        const int playing = selected >= 0 && selected < kLines ? view.step[selected] : -1;
        if (playing >= 0)
        {
            g.setColour (kOrange);
            // Half a column further, so the line runs through the middle of the step: step 16
            // gives x = 355.
            g.fillRect ((int) (124.0f + 14.0f * (float) playing + 7.0f), 56, 1, 26);
        }

        for (int p = 0; p < kPages; ++p)
            key (g, k, pageTab (p), juce::String (p + 1), p == page, p == page, k.c[9], 10.0f);

        // The page tabs changed the font through key, so it is set again for the ruler.
        g.setFont (LAF::data (8.5f));
        for (int s = 0; s < kSteps; s += 4)
        {
            g.setColour (s % kStepsPerPage == 0 ? k.c[8] : k.dim);
            text (g, rulerLabel (s), { stepLeft (s), 86, 40, 12 });
        }

        for (int line = 0; line < kLines; ++line)
            paintRow (*this, g, k, line, selected, held, page);

        g.setFont (LAF::data (8.5f));
        g.setColour (k.dim);
        text (g, "DRAW", { 10, 455, 60, 10 });
        for (int i = 0; i < kLanes; ++i)
            key (g, k, laneKey (i), kLaneCaptions[i], i == lane, i == lane, k.c[9], 10.5f);

        g.setFont (LAF::data (9.0f));
        g.setColour (k.dim);
        // The width leaves 10 px free at the right edge. The help may take two lines, and is
        // squeezed if it still doesn't fit.
        g.drawFittedText (kHelp, { 466, 466, getWidth() - 476, 22 }, juce::Justification::centredLeft, 2);
    }
}
