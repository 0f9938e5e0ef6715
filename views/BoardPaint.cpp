/*
 * Draws the whole switchboard: eight line rows with module slots and step lamps, the shared boxes,
 * the legend, the cords and a cord being dragged. paint() first fetches a snapshot of the running
 * state into the view member, and the other methods read it together with the parameter values,
 * the pattern and the cord list. Painting goes from back to front, so cords lie over slots and
 * boxes and the dragged cord over everything. Positions of wells, boxes and lamps are partly
 * written out here and must agree with the board geometry, which places the cord ends.
 */
#include "views/BoardView.h"
#include "views/ViewColours.h"

#include "editor/style/LookAndFeel.h"
#include "editor/style/Skin.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"

#include <cmath>

namespace vorn::tembra::ui
{
    namespace
    {
        using board::rowTop;
        using LAF = vorn::tembra::LookAndFeel;

        // Indexed by slot, from TIMBRE to CENTRAL.
        constexpr juce::uint32 kSlotColours[] = { 0xffeb8c4b, 0xff6fb9e4, 0xffe0687a, 0xffa98be3, 0xff57c7a0, 0xffd2d8de };
        constexpr juce::uint32 kBoxColours[] = { 0xff5ab0c4, 0xff5ab0c4, 0xffc6d46a, 0xffe6b8d0, 0xff9cc4d0 };
        constexpr juce::uint32 kRoutedColour = 0xff3f9c86;   // out-routed label, cable-lock rings
        constexpr juce::uint32 kNegativeColour = 0xffc46a45; // a cord of negative amount
        constexpr juce::uint32 kLockRing = 0xffc7a25e;
        constexpr juce::uint32 kAnchorColour = 0xff9cc4d0; // anchor ring, CRUCE hop flash

        const char* const kModels[] = { "PAR", "DOBLADO", "CUERDA", "GOLPE", "VOCAL", "BANDA", "PLIEGUE" };
        const char* const kBoxNames[] = { "LARGA DIST. A", "LARGA DIST. B", "ESCUCHA", "DIRECTORIO", "CRUCE" };
        // The power parameter of each shared box. The order must match kBoxNames and kBoxColours,
        // since paintBoxes uses one index for the three tables.
        const int kBoxPower[] = { kEchoOn, kSpaceOn, kEscOn, kDirOn, kCruOn };
        const char* const kKeys[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        const char* const kScales[] = { "CHROMATIC", "MAJOR", "MINOR", "DORIAN", "PHRYGIAN", "LYDIAN", "MIXOLYDIAN",
                                        "HARMONIC MINOR", "PENTATONIC MAJOR", "PENTATONIC MINOR", "WHOLE TONE", "FIFTHS" };
        const char* const kCruceRates[] = { "1 STEP", "2 STEPS", "1 BEAT", "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
        // The parameter whose choice is shown under the name of slots 0 to 4. There is no entry
        // for slot 5, so paintRow must deal with that slot before it looks here.
        const int kModuleChoice[] = { kTimModel, kBocType, kColMode, kLlaMode, kEspWave };

        using Colours = ViewColours;
        Colours const& readColours() { return viewColours(); }

        template <size_t N>
        juce::String entry (const char* const (&table)[N], float value)
        {
            // A value of 2.9 picks entry 2 and -0.5 still picks entry 0. Values from -1 down or
            // past the table give an empty text.
            const int i = (int) value; // truncated toward zero
            return i >= 0 && i < (int) N ? juce::String (table[i]) : juce::String();
        }

        juce::String choiceText (const vorn::tembra::ParamSpec& spec, float value)
        {
            // Cut toward zero like entry(), but the words come from the parameter's own choice
            // list.
            const int i = (int) value;
            return i >= 0 && i < spec.choices.size() ? spec.choices[i] : juce::String();
        }

        // Uses the font and colour that the caller has set last. Text that is too wide is
        // shortened with an ellipsis.
        void text (juce::Graphics& g, juce::String const& s, juce::Rectangle<float> r, bool centred = false)
        {
            g.drawText (s, r, centred ? juce::Justification::centred : juce::Justification::centredLeft, true);
        }

        // Takes the top-left corner of the circle, while around() takes its centre. Swapping the
        // two moves a shape by half its width.
        juce::Rectangle<float> circle (float x, float y, float d) { return { x, y, d, d }; }
        juce::Rectangle<float> around (juce::Point<float> c, float d) { return { c.x - d / 2, c.y - d / 2, d, d }; }

        void well (juce::Graphics& g, Colours const& k, juce::Rectangle<float> r)
        {
            g.setColour (k.c[3]);
            g.fillEllipse (r);
            g.setColour (k.c[7]);
            g.drawEllipse (r, 1.0f);
        }
    }

    void BoardView::paint (juce::Graphics& g)
    {
        if (getView)
            getView (view);
        // The cords' swing advances by a fixed angle per paint, so its speed follows the repaint
        // rate.
        phase += 0.12;
        const auto& k = readColours();
        LAF::drawPanel (g, getLocalBounds().toFloat(), {});
        // The empty panel is already drawn, so a board that cannot paint yet still shows its
        // background.
        if (! canPaint())
            return;

        // The held step is a number within the whole line, not within the shown page, as the
        // comparison in paintRow shows.
        const int L = line(), E = deskSection(), p = stepPage(), h = heldStep();
        g.setFont (LAF::data (9.0f));
        g.setColour (k.dim);
        text (g, "LINE", { 10, 3, 50, 12 });
        text (g, "TIMBRE  >  BOCINA  >  COLGAR      LLAMADA      ESPERA      CENTRAL", { 64, 3, 600, 12 });
        for (int n = 0; n < 4; ++n)
            text (g, juce::String (16 * p + 4 * n + 1), { (float) (674 + 86 * n), 3, 26, 12 }, true);
        text (g, "LEN", { 1012, 3, 38, 12 }, true);

        for (int i = 0; i < 8; ++i)
            paintRow (g, i, L, E, p, h);

        // Skips the rule on a board so narrow that its width would be zero or negative.
        if (getWidth() - 6 > 6)
        {
            g.setColour (k.c[2]);
            g.fillRect (6.0f, 390.0f, (float) getWidth() - 12.0f, 1.0f);
        }
        g.setFont (LAF::data (8.0f));
        g.setColour (k.dim);
        text (g, "SHARED", { 10, 410, 50, 12 });

        paintBoxes (g, E);

        g.setFont (LAF::data (9.0f));
        g.setColour (k.dim);
        // The load is a fraction shown in percent, with ties going to the even number: 0.125 reads
        // 12%.
        text (g, "SENDS FROM CENTRAL  |  " + juce::String (getCords().count) + " / " + juce::String (board::kCordCapacity) + " CORDS  |  CPU " + juce::String (board::roundHalfEven (100.0 * view.cpuLoad)) + "%",
              board::kSendsLine.toFloat());

        // The legend hangs from the bottom edge, so it moves with the height while the rows and
        // boxes stay put.
        const float y0 = (float) getHeight() - 16.0f;
        const board::SourceClass classes[] = { board::SourceClass::audio, board::SourceClass::value, board::SourceClass::gate };
        const char* const words[] = { "AUDIO", "VALUE", "GATE" };
        g.setFont (LAF::data (8.5f));
        for (int n = 0; n < 3; ++n)
        {
            g.setColour (board::classColour (classes[n]));
            g.fillRect (64.0f + 76.0f * (float) n, y0 + 5.0f, 18.0f, 2.5f);
            g.setColour (k.dim);
            text (g, words[n], { 86.0f + 76.0f * (float) n, y0, 50, 12 });
        }
        text (g, "DRAG FROM AN OUT JACK ONTO A SLOT: A CORD  |  ITS SAG IS ITS AMOUNT  |  HOLD A STEP, CLICK A CORD: A CABLE LOCK",
              { 292, y0, 760, 12 });

        // Drawn after the rows and boxes, or the slot bodies would cover the cords.
        paintCords (g);
        if (dragging)
            paintDrag (g);
    }

    // Draws line i in the order highlight, mute key, number, output text, slots, lamps and length.
    // L is the selected line, E the section open on the desk, p the step page and h the held step.
    void BoardView::paintRow (juce::Graphics& g, int i, int L, int E, int p, int h) const
    {
        const auto& k = readColours();
        const float t = (float) rowTop (i);
        const bool on = getValue (i, kLineOn) > 0.5f;

        if (i == L)
        {
            g.setColour (k.c[4].withAlpha ((juce::uint8) 0xbf));
            // Reaches 4 px above and below the 34 px slots and is painted first, so the rest of
            // the row lies on it.
            g.fillRect (4.0f, t - 4.0f, (float) getWidth() - 8.0f, 42.0f);
        }

        const auto key = circle (10, t + 9, 16);
        g.setColour (on ? k.c[3] : k.c[7]);
        g.fillEllipse (key);
        g.setColour (on ? k.c[7] : k.c[8]);
        g.drawEllipse (key, 1.2f);
        if (on)
        {
            // The meter is full at a level of 0.4. A level of 0.2 gives m = 0.5, which is an alpha
            // of 166 and a dot 8 px wide around the key's centre.
            const float m = juce::jlimit (0.0f, 1.0f, 2.5f * view.level[i]);
            if (m > 0.01f)
            {
                g.setColour (k.c[9].withAlpha ((juce::uint8) board::roundHalfEven (255.0 * (0.3 + 0.7 * m))));
                g.fillEllipse (around ({ 18, t + 17 }, 6 + 4 * m));
            }
        }

        g.setFont (LAF::data (14.0f));
        g.setColour (on ? vorn::tembra::lineColour (i) : k.dim);
        text (g, juce::String (i + 1), { 30, t + 2, 28, 16 });

        // The callback is optional, and without it the line counts as having no output text.
        const auto out = getOutText ? getOutText (i) : juce::String();
        g.setFont (LAF::data (8.0f));
        g.setColour (out.isNotEmpty() ? juce::Colour (kRoutedColour) : k.c[7]);
        // One text is shown by rank: MUTE for a line that is off, then the output text, then DESK
        // for the selected line.
        text (g, ! on ? juce::String ("MUTE") : out.isNotEmpty() ? out
                                            : i == L             ? juce::String ("DESK")
                                                                 : juce::String(),
              { 30, t + 18, 34, 12 });

        for (int s = 0; s < board::kSlots; ++s)
        {
            const float x = (float) (64 + 100 * s);
            // CENTRAL has no power parameter here and follows the line's own switch. The other
            // slots show their own power even when the line is muted.
            const bool moduleOn = s == 5 ? on : getValue (i, vorn::tembra::modulePower (s)) > 0.5f;
            const bool selected = i == L && s == E;
            const juce::Rectangle<float> body { x, t, 94, 34 };
            g.setColour (selected ? k.c[4].brighter (0.15f) : k.c[1].brighter (0.03f));
            g.fillRoundedRectangle (body, 3.0f);
            g.setColour (selected ? k.c[8].withAlpha ((juce::uint8) 0xcc) : k.c[2]);
            g.drawRoundedRectangle (body, 3.0f, selected ? 1.4f : 1.0f);

            const juce::Colour stripe (kSlotColours[s]);
            g.setColour (stripe.withAlpha (! moduleOn ? 0.25f : selected ? 1.0f
                                                                         : 0.8f));
            g.fillRoundedRectangle ({ x + 1.5f, t + 4, 2.5f, 26 }, 1.2f);

            g.setFont (LAF::font (11.5f));
            g.setColour (moduleOn ? k.c[8] : k.dim);
            text (g, vorn::tembra::moduleName (s), { x + 7, t + 2, 80, 13 });

            juce::String word;
            // The order of the tests matters: OFF hides the choice of a module without power, and
            // slot 5 gets its fixed words before kModuleChoice is read, which ends at slot 4.
            if (! moduleOn)
                word = "OFF";
            else if (s == 0)
                word = entry (kModels, getValue (i, kTimModel));
            else if (s == 5)
                word = "TRIG OUTS";
            else
                word = choiceText (vorn::tembra::getLineSpec (kModuleChoice[s]), getValue (i, kModuleChoice[s]));
            g.setFont (LAF::data (8.5f));
            g.setColour (k.dim);
            text (g, word, { x + 24, t + 16, 48, 12 });

            // CENTRAL gets no power dot, as it has no switch of its own.
            if (s < 5)
            {
                const auto dot = circle (x + 82, t + 5, 7);
                g.setColour (moduleOn ? stripe : k.c[3]);
                g.fillEllipse (dot);
                g.setColour (k.c[7].withAlpha ((juce::uint8) 0x99));
                g.drawEllipse (dot, 0.8f);
            }
            well (g, k, circle (x + 9, t + 24, 8));
            well (g, k, circle (x + 77, t + 24, 8));
        }

        const auto& seq = getPattern().lines[(size_t) i];
        for (int j = 0; j < board::kLamps; ++j)
        {
            const float x = (float) board::lampX (j);
            // Lamp 5 on page 2 is step 37. Numbers outside the line are skipped before the pattern
            // is indexed with them.
            const int n = 16 * p + j;
            if (n < 0 || n >= vorn::tembra::kStepsPerLine)
                continue;
            const auto& st = seq.steps[(size_t) n];
            // Steps at or beyond the line's length stay visible but faint, so a shortened line
            // still shows what it holds.
            const bool inLoop = n < seq.length;
            // The playhead counts steps within the line, so taking off 16 per page gives the lamp.
            // With the playhead at 37, lamp 5 lights on page 2 and no lamp on the others.
            const bool playing = view.step[i] >= 0 && view.step[i] - 16 * p == j;
            const auto lamp = circle (x, t + 10, 14);

            // The halo goes under the lamp, so it shows as a ring around it.
            if (playing)
            {
                g.setColour (k.c[8].withAlpha ((juce::uint8) 0x1f));
                g.fillEllipse (circle (x - 4, t + 6, 22));
            }
            // A trig hides a lock trig on the same step, since the smaller dot is drawn only when
            // there is no trig.
            if (st.trig)
            {
                g.setColour (vorn::tembra::lineColour (i).withAlpha (inLoop ? 1.0f : 0.3f));
                g.fillEllipse (lamp);
                if (playing)
                {
                    g.setColour (vorn::tembra::lineColour (i).withAlpha ((juce::uint8) 0x59));
                    g.fillEllipse (circle (x - 3, t + 7, 20));
                }
            }
            else if (st.lockTrig)
            {
                g.setColour (k.c[5].withAlpha (inLoop ? 1.0f : 0.3f));
                g.fillEllipse (circle (x + 3, t + 13, 8));
            }
            else
            {
                g.setColour (k.c[3]);
                g.fillEllipse (lamp);
                g.setColour (inLoop ? k.c[2].brighter (0.2f) : k.c[2].withAlpha ((juce::uint8) 0x66));
                g.drawEllipse (lamp, 1.0f);
            }
            if (st.lockCount > 0)
            {
                g.setColour (juce::Colour (kLockRing));
                g.drawEllipse (circle (x - 2.5f, t + 7.5f, 19), 1.4f);
            }
            if (st.cableLockCount > 0)
            {
                // Alone, the cable-lock ring takes the place of the lock ring, 14 + 5 = 19 px
                // wide. When both are present it grows to 23 px and lies outside, so the two can
                // be told apart.
                const float d = st.lockCount > 0 ? 4.5f : 2.5f;
                g.setColour (juce::Colour (kRoutedColour));
                g.drawEllipse ({ x - d, t + 10 - d, 14 + 2 * d, 14 + 2 * d }, 1.4f);
            }
            // A step without a trig has no coloured glow, so a bright outline marks the playhead
            // on it.
            if (playing && ! st.trig)
            {
                g.setColour (k.c[8].withAlpha ((juce::uint8) 0xb2));
                g.drawEllipse (lamp, 1.2f);
            }
            // The frame belongs to the selected line and is not drawn while the held step is on
            // another page.
            if (i == L && n == h)
            {
                g.setColour (k.c[8]);
                g.drawRect (juce::Rectangle<float> { x - 4, t + 6, 22, 22 }, 1.4f);
            }
        }

        g.setFont (LAF::data (9.0f));
        g.setColour (k.dim);
        const int speed = seq.speed;
        // The speed is checked against the seven names first. Outside them the length stands
        // alone.
        text (g, juce::String (seq.length) + " " + (speed >= 0 && speed < 7 ? juce::String (vorn::tembra::kSpeedNames[speed]) : juce::String()),
              { 1012, t + 7, 38, 20 }, true);
    }

    void BoardView::paintBoxes (juce::Graphics& g, int E) const
    {
        const auto& k = readColours();
        for (int b = 0; b < board::kBoxes; ++b)
        {
            // The same left edges as boxRect, which paintDrag uses for the frame around a drop
            // target.
            const float x = (float) (64 + 140 * b);
            const bool on = getValueAt (kBoxPower[b]) > 0.5f;
            const bool selected = E == board::kFirstSection + b;
            const juce::Rectangle<float> body { x, 404, 132, 34 };
            g.setColour (selected ? k.c[4].brighter (0.15f) : k.c[1].brighter (0.03f));
            g.fillRoundedRectangle (body, 3.0f);
            g.setColour (selected ? k.c[8].withAlpha ((juce::uint8) 0xcc) : k.c[2]);
            g.drawRoundedRectangle (body, 3.0f, 1.0f);

            const juce::Colour colour (kBoxColours[b]);
            // 204 and 64 of 255 are about 0.8 and 0.25, the strengths of the stripes on the slots.
            g.setColour (colour.withAlpha ((juce::uint8) (on ? 204 : 64)));
            g.fillRoundedRectangle ({ x + 1.5f, 408, 2.5f, 26 }, 1.2f);

            g.setFont (LAF::font (11.5f));
            g.setColour (on ? k.c[8] : k.dim);
            text (g, kBoxNames[b], { x + 7, 406, 118, 13 });

            juce::String word;
            if (! on)
                word = "OFF";
            else if (b == 0)
                word = "ECHO  " + choiceText (vorn::tembra::getParamSpec (kEchoType), getValueAt (kEchoType));
            else if (b == 1)
                word = "SPACE  " + choiceText (vorn::tembra::getParamSpec (kSpaceType), getValueAt (kSpaceType));
            else if (b == 2)
                word = getEscuchaText ? getEscuchaText() : juce::String ("SIDE CHAIN");
            else if (b == 3)
                word = (getValueAt (kDirFollow) > 0.5f ? juce::String ("FOLLOW ") : juce::String()) + entry (kKeys, getValueAt (kDirRoot))
                       + " " + entry (kScales, getValueAt (kDirScale));
            else
                word = entry (kCruceRates, getValueAt (kCruEvery)) + "  " + juce::String (board::roundHalfEven (100.0 * getValueAt (kCruAmount))) + "%";
            g.setFont (LAF::data (8.5f));
            g.setColour (k.dim);
            text (g, word, { x + 7, 421, 112, 12 });

            const auto dot = circle (x + 120, 409, 7);
            g.setColour (on ? colour : k.c[3]);
            g.fillEllipse (dot);
            const float flash = view.hopFlash;
            // The flash grows around the centre of the power dot: at 0.5 it is 11 px wide with an
            // alpha of 0.3. The alpha stops at 0.6 for values above 1, while the size keeps
            // following the value.
            if (b == 4 && on && flash > 0.02f)
            {
                g.setColour (juce::Colour (kAnchorColour).withAlpha (0.6f * juce::jmin (1.0f, flash)));
                g.fillEllipse ({ x + 120 - 4 * flash, 409 - 4 * flash, 7 + 8 * flash, 7 + 8 * flash });
            }
            g.setColour (k.c[7].withAlpha ((juce::uint8) 0x99));
            g.drawEllipse (dot, 0.8f);

            if (b == 2)
                well (g, k, circle (459, 428, 8));
        }
    }

    // Draws each cord at the amount and destination now in effect, which can differ from the
    // stored ones through a step's cable lock or through CRUCE. Within a cord the order is ghost,
    // lock halo, curve, plugs and anchor ring, so the marks behind the curve do not hide it.
    void BoardView::paintCords (juce::Graphics& g) const
    {
        const auto& k = readColours();
        const auto& cords = getCords();
        // The count is limited to the capacity, which keeps the index inside the cord array and
        // view's per-cord arrays.
        for (int c = 0; c < juce::jlimit (0, vorn::tembra::kMaxCords, cords.count); ++c)
        {
            const auto& cord = cords.cords[(size_t) c];
            bool locked = false;
            // The call also fills in locked, so it has to run before the test below.
            float a = patchAmount (c, &locked);
            int d = cord.toDest;
            bool ghost = false;
            // Live values apply only while CRUCE is on and the view is playing. A cable lock takes
            // precedence over them, and an anchored cord keeps its stored place.
            if (! locked && view.cruceOn && ! cord.anchored && view.viewPlaying)
            {
                const int D = view.cordDest[c];
                const float A = view.cordAmount[c];
                // A live destination that is invalid or equal to the stored one does not move the
                // cord.
                if (D >= 0 && D < vorn::tembra::kNumDests && D != cord.toDest)
                {
                    ghost = true;
                    d = D;
                }
                else if (std::abs (A - cord.amount) > 0.05f)
                    ghost = true;
                a = A;
            }

            const auto S = board::jackPoint (cord.fromSource, cord.fromLine);
            // The ghost is a thin curve at the stored destination and amount, without wobble, so
            // it marks where the cord belongs while the cord itself has moved.
            if (ghost)
            {
                g.setColour (k.c[8].withAlpha ((juce::uint8) 0x29));
                g.strokePath (board::cordCurve (S, board::inletPoint (cord.toDest, cord.toLine), cord.amount, 0.0f),
                              juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }

            // Limited because the two numbers index the table of source levels.
            const int fl = juce::jlimit (0, 7, cord.fromLine), fs = juce::jlimit (0, vorn::tembra::kNumSources - 1, cord.fromSource);
            const float v = juce::jlimit (0.0f, 1.0f, view.sourceLevel[fl][fs]);
            // The swing grows with the amount and the source's level and reaches 4 px at most:
            // amount 0.5 at full level gives 2 px. A silent source or a zero amount leaves the
            // cord still. The 1.7 per cord keeps neighbours from swinging in step.
            const float w = (float) (4.0 * std::abs (a) * v * std::sin (1.7 * c + phase));
            const auto T = board::inletPoint (d, cord.toLine);
            const auto P = board::cordCurve (S, T, a, w);

            // The colour of a negative amount replaces that of the source class, so such a cord
            // shows its class by width alone.
            auto colour = a < 0.0f ? juce::Colour (kNegativeColour) : board::sourceColour (cord.fromSource);
            if (c == hoverCord || c == pressedCord)
                colour = colour.brighter (0.4f);
            // Set after the brightening so that hovered cords get the same opacity. Amounts under
            // 0.005 in size are faint, and the same limit makes them dashed below.
            colour = colour.withAlpha ((juce::uint8) (std::abs (a) >= 0.005f ? 235 : 115));

            // A wide pale stroke under the cord marks an amount that comes from a cable lock.
            if (locked)
            {
                g.setColour (k.c[8].withAlpha ((juce::uint8) 0x40));
                g.strokePath (P, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
            g.setColour (colour);
            if (std::abs (a) < 0.005f)
            {
                juce::Path dashed;
                const float dashes[] = { 5.0f, 5.0f };
                // Turns the curve into the outline of its dashes, 5 px on and 5 px off, which is
                // why the result is filled and not stroked.
                juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createDashedStroke (dashed, P, dashes, 2);
                g.fillPath (dashed);
            }
            else
            {
                const float width = board::sourceClass (cord.fromSource) == board::SourceClass::audio ? 3.0f : 2.2f;
                g.strokePath (P, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
            g.fillEllipse (around (S, 7));
            g.fillEllipse (around (T, 7));
            // An anchored cord takes no live destination, so the ring sits at the stored one.
            if (cord.anchored)
            {
                g.setColour (juce::Colour (kAnchorColour));
                g.drawEllipse (around (T, 12), 1.4f);
            }
        }
    }

    void BoardView::paintDrag (juce::Graphics& g) const
    {
        const auto& k = readColours();
        const auto colour = board::sourceColour (dragSource);
        // An element of -1 means that the pointer is over nothing, and then no frame is drawn.
        if (dropTarget.element >= 0)
        {
            // Elements from 256 up are shared boxes, so 257 is box 1. Their line is -1, which is
            // why they must not go through slotRect.
            const auto r = (dropTarget.element >= board::kFirstSection ? board::boxRect (dropTarget.element - board::kFirstSection)
                                                                       : board::slotRect (dropTarget.line, dropTarget.element))
                               .toFloat()
                               .expanded (2.0f);
            // A frame and tint in the cord's colour show that a drop would connect. Other boxes
            // get a thin neutral outline.
            if (board::takesCords (dropTarget.element))
            {
                g.setColour (colour);
                g.drawRoundedRectangle (r, 4.0f, 2.0f);
                g.setColour (colour.withAlpha ((juce::uint8) 0x1f));
                g.fillRoundedRectangle (r, 4.0f);
            }
            else
            {
                g.setColour (k.c[7]);
                g.drawRoundedRectangle (r, 4.0f, 1.0f);
            }
        }

        const auto S = board::jackPoint (dragSource, dragLine);
        const auto Q = dragPoint;
        juce::Path hand;
        hand.startNewSubPath (S);
        // A dragged cord has no amount yet, so it does not use cordControls. Both control points
        // hang 40 px below their ends, which gives a sag of 30 px when the ends are level.
        hand.cubicTo ({ S.x, S.y + 40 }, { Q.x, Q.y + 40 }, Q);
        g.setColour (colour.withAlpha ((juce::uint8) 0xe6));
        g.strokePath (hand, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.fillEllipse (around (Q, 8));
    }
}
