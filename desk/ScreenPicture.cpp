/*
 * Draws what stands in the screen's picture frame for the current page: a filter curve, an
 * envelope, an LFO wave, the cords between lines, or just a large word with a caption.
 * drawScreenPicture picks by page and section; filterPath, cutoffColumn, lfoPath and pictureWords
 * work out shapes and words without drawing. The curves are sketches made from the parameter
 * values, not measured signals, while the moving dots and cords come from the reading's view.
 * shownView reduces that view to the parts the current page shows.
 */
#include "desk/ScreenPicture.h"

#include "desk/DeskTables.h"
#include "desk/DeskView.h"
#include "editor/style/Skin.h"
#include "model/MusicTables.h"
#include "model/ParamTable.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vorn::tembra::ui
{
    namespace
    {
        using juce::Colour;
        using juce::Rectangle;

        const Colour marker { 0xffdcc58e };
        const Colour anchoredCord { 0xff9cc4d0 };

        constexpr double kLowestCutoff = 30.0;
        constexpr double kCutoffOctaves = 9.058893; // log2 (16000 / 30)
        // With 120 points for two cycles, a new held level every 15 points gives four steps to a
        // cycle.
        constexpr int kFilterPoints = 100, kLfoPoints = 120, kLfoStep = 15;
        // A fixed seed makes the random wave the same at each paint; otherwise its steps would
        // jump about while nothing changes.
        constexpr int kLfoSeed = 7;
        constexpr int kEnvAdsr = 1;
        constexpr int kLp24 = 1, kBandPass = 2, kHighPass = 3, kNotch = 4, kVowel = 5;
        constexpr int kSine = 0, kTriangle = 1, kSaw = 2, kSquare = 3;

        // Indexed by the model parameter's whole value, so the order matters; pictureWords checks
        // the range before it looks here.
        const char* const timbreModels[] = { "PAR", "DOBLADO", "CUERDA", "GOLPE", "VOCAL", "BANDA", "PLIEGUE" };

        juce::PathStrokeType stroke (float thickness)
        {
            return juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        }

        // A choice read as the integer its plain value truncates to.
        int choiceOf (DeskReading const& r, int k) { return (int) r.value (r.shownLine() * kParamsPerLine + k); }
        float lineValue (DeskReading const& r, int k) { return r.value (r.shownLine() * kParamsPerLine + k); }

        // The place of a cutoff across the picture, 0 at 30 Hz and 1 at 16000 Hz, each octave
        // equally wide. 693 Hz, the geometric middle, lands at about 0.5. Values outside that span
        // give places below 0 or above 1.
        double cutoffPlace (float cutoffHz) { return std::log2 ((double) cutoffHz / kLowestCutoff) / kCutoffOctaves; }

        void drawDot (juce::Graphics& g, float cx, float cy)
        {
            g.setColour (marker);
            g.fillEllipse (cx - 2.5f, cy - 2.5f, 5.0f, 5.0f);
        }

        void drawFilter (juce::Graphics& g, Rectangle<float> a, DeskReading const& r)
        {
            // Curve and marker line use the same reading and the same cutoffPlace, so the line
            // stands where the curve bends.
            const float cutoff = lineValue (r, kBocCutoff);
            g.strokePath (filterPath (a, choiceOf (r, kBocType), cutoff, lineValue (r, kBocRes)), stroke (1.4f));
            g.setColour (marker);
            g.fillRect ((float) cutoffColumn (a, cutoff), a.getY(), 1.0f, a.getHeight());
        }

        void drawEnvelope (juce::Graphics& g, Rectangle<float> a, DeskReading const& r)
        {
            const float x = a.getX(), y = a.getY(), w = a.getWidth(), h = a.getHeight();
            const bool adsr = choiceOf (r, kLlaMode) == kEnvAdsr;
            // Attack and decay become shares of the width: an attack of 500 takes 0.25. The lower
            // limits keep very short times visible, and the upper ones add up to 0.4 + 0.6 = 1, so
            // the decay ends inside the picture.
            const float at = juce::jlimit (0.02f, 0.4f, lineValue (r, kLlaAttack) / 2000.0f);
            const float dd = juce::jlimit (0.05f, 0.6f, lineValue (r, kLlaDecay) / 4000.0f);
            // Outside the ADSR mode the sustain is 0, which puts sY on the bottom edge: the decay
            // falls all the way and the last line runs along the floor.
            const float s = adsr ? lineValue (r, kLlaSustain) : 0.0f;
            const float sY = y + h - h * s;

            juce::Path p;
            p.startNewSubPath (x, y + h);
            p.lineTo (x + w * at, y);
            // The control point lies at 30 percent of the decay and already at the sustain height,
            // so the curve drops fast and then levels out.
            p.quadraticTo (x + w * (at + 0.3f * dd), sY, x + w * (at + dd), sY);
            if (adsr)
                p.lineTo (x + 0.8f * w, sY);
            p.lineTo (x + w, y + h);
            g.strokePath (p, stroke (1.5f));

            // The dot stays in one column near the left edge and moves only up and down: level 0
            // is the bottom, 1 the top. It does not follow the curve along.
            drawDot (g, x + 4.0f, y + h - h * r.view.envelope[r.shownLine()]);
        }

        void drawLfo (juce::Graphics& g, Rectangle<float> a, DeskReading const& r)
        {
            g.strokePath (lfoPath (a, choiceOf (r, kEspWave), lineValue (r, kEspSkew), lineValue (r, kEspDepth)), stroke (1.4f));
            // The 0.45 matches lfoPath, so the dot moves on the same scale as a wave at full
            // depth, with positive values upwards.
            drawDot (g, a.getRight() - 4.0f, a.getCentreY() - 0.45f * a.getHeight() * r.view.lfo[r.shownLine()]);
        }

        float jackRow (Rectangle<float> a, int line)
        {
            return a.getY() + 4.0f + (float) juce::jlimit (0, kNumLines - 1, line) * (a.getHeight() - 8.0f) / 7.0f;
        }

        void drawCords (juce::Graphics& g, Rectangle<float> a, DeskReading const& r)
        {
            const float x = a.getX(), w = a.getWidth();
            for (int i = 0; i < kNumLines; ++i)
            {
                g.setColour (lineColour (i).withAlpha ((juce::uint8) 0xcc));
                const float yi = jackRow (a, i);
                g.fillEllipse (x + 1.0f, yi - 2.0f, 4.0f, 4.0f);
                g.fillEllipse (x + w - 5.0f, yi - 2.0f, 4.0f, 4.0f);
            }

            // Cords follow the view's amounts and destinations only while CRUCE is on and the view
            // is playing; otherwise, and for anchored cords at all times, the stored values are
            // drawn.
            const bool cruceLive = r.value (kCruOn) > 0.5f && r.view.viewPlaying;
            const auto text = desk().screenText;
            for (int c = 0; c < juce::jlimit (0, kMaxCords, r.cords.count); ++c)
            {
                const auto& cord = r.cords.cords[(size_t) c];
                const bool live = cruceLive && ! cord.anchored;
                const float amount = live ? r.view.cordAmount[c] : cord.amount;
                // A negative live destination means there is none to show, so the stored one is
                // used.
                const int dest = live && r.view.cordDest[c] >= 0 ? r.view.cordDest[c] : cord.toDest;

                // A global source belongs to no line, so its cord starts at the row of the line
                // being shown.
                const int row = isGlobalSource (cord.fromSource) ? r.shownLine() : cord.fromLine;
                const float y0 = jackRow (a, row);
                // Four neighbouring destinations end at offsets -2.25, -0.75, 0.75 and 2.25, so
                // cords into one line do not all meet in one point. The jmax is needed because %
                // of a negative number stays negative.
                const float y1 = jackRow (a, cord.toLine) + ((float) (juce::jmax (0, dest) % 4) - 1.5f) * 1.5f;
                const float cx = x + w / 2.0f;
                // A stronger amount bends the cord more: 0.5 at width 122 gives 0.8 * 30.5 = 24.4,
                // and an amount of 0 still gives 9.15. A negative amount puts the two control
                // points on opposite sides, so the cord takes another shape.
                const float k = (std::abs (amount) + 0.3f) * w / 4.0f * (amount < 0.0f ? -1.0f : 1.0f);

                juce::Path p;
                p.startNewSubPath (x + 3.0f, y0);
                p.cubicTo (cx - k, y0, cx + k, y1, x + w - 3.0f, y1);

                // A cord with next to no amount is faint at 0.2; the others rest at 0.45 and
                // brighten to 0.95 as hopFlash goes to 1.
                const float alpha = std::abs (amount) < 0.005f ? 0.2f : juce::jlimit (0.0f, 1.0f, 0.45f + 0.5f * r.view.hopFlash);
                g.setColour ((cord.anchored ? anchoredCord : text).withAlpha ((juce::uint8) juce::roundToInt (255.0f * alpha)));
                g.strokePath (p, stroke (cord.anchored ? 1.6f : 1.1f));
            }
        }
    }

    // The curve is a base shape for the type plus a bell at the cutoff for the resonance, sampled
    // at 101 points from left to right.
    juce::Path filterPath (Rectangle<float> a, int type, float cutoffHz, float resonance)
    {
        const double c = cutoffPlace (cutoffHz);
        const double res = resonance * 0.8;
        const double slope = type == kLp24 ? 1.0 : 0.5;

        juce::Path p;
        for (int i = 0; i <= kFilterPoints; ++i)
        {
            const double t = i / (double) kFilterPoints;
            // The distance from the cutoff in eighths of the width. A low-pass with slope 1 is
            // therefore down to 0 one eighth past the cutoff, one with slope 0.5 two eighths past
            // it.
            const double d = (t - c) * 8.0;
            double b;
            switch (type)
            {
                case kBandPass:
                case kVowel: b = std::exp (-0.5 * d * d); break;
                case kHighPass: b = d >= 0.0 ? 1.0 : std::max (0.0, 1.0 + d); break;
                case kNotch: b = 1.0 - std::exp (-2.0 * d * d); break;
                default: b = d <= 0.0 ? 1.0 : std::max (0.0, 1.0 - d * slope); break;
            }
            // The 0.55 leaves room for the peak: without resonance a low-pass runs flat at 0.55,
            // and with resonance 1 it reaches (0.8 + 1) * 0.55 = 0.99 at the cutoff.
            const double v = juce::jlimit (0.0, 1.0, (std::exp (-4.0 * d * d) * res + b) * 0.55);
            const juce::Point<float> point (a.getX() + a.getWidth() * (float) t, a.getBottom() - a.getHeight() * (float) v);
            if (i == 0)
                p.startNewSubPath (point);
            else
                p.lineTo (point);
        }
        return p;
    }

    int cutoffColumn (Rectangle<float> a, float cutoffHz)
    {
        // Cut to a whole pixel so that the 1 pixel marker is sharp. In a picture at x 242 and 122
        // wide, 693 Hz gives column 303.
        return (int) std::trunc ((double) a.getX() + (double) a.getWidth() * cutoffPlace (cutoffHz));
    }

    juce::Path lfoPath (Rectangle<float> a, int wave, float skew, float depth)
    {
        // The limits keep both sk and 1 - sk above 0, as each is a divisor below.
        const float sk = juce::jlimit (0.02f, 0.98f, skew);
        const float mid = a.getY() + 0.5f * a.getHeight();
        juce::Random source (kLfoSeed);
        float held = 0.0f;

        juce::Path p;
        for (int i = 0; i <= kLfoPoints; ++i)
        {
            const float t = (float) i / (float) kLfoPoints;
            const float p2 = 2.0f * t - std::floor (2.0f * t);
            // Bends the phase so that the skew point falls on the half cycle: with sk = 0.25, p2 =
            // 0.25 gives 0.5 and p2 = 0.625 gives 0.75. The square wave takes p2 itself, so the
            // skew is its pulse width.
            const float q = p2 < sk ? p2 / sk * 0.5f : (p2 - sk) / (1.0f - sk) * 0.5f + 0.5f;
            // True at i = 0, so a level is drawn before the first point uses it. It then stays for
            // 15 points, between -1 and 1.
            if (i % kLfoStep == 0)
                held = 2.0f * source.nextFloat() - 1.0f;

            float v;
            switch (wave)
            {
                case kSine: v = std::sin (juce::MathConstants<float>::twoPi * q); break;
                case kTriangle: v = q < 0.5f ? 4.0f * q - 1.0f : 3.0f - 4.0f * q; break;
                case kSaw: v = 2.0f * q - 1.0f; break;
                case kSquare: v = p2 < sk ? 1.0f : -1.0f; break;
                default: v = held; break;
            }
            // Screen y grows downwards, hence the minus. The factor 0.45 leaves a margin of a
            // twentieth of the height above and below at full depth.
            const juce::Point<float> point (a.getX() + a.getWidth() * t, mid - 0.45f * a.getHeight() * depth * v);
            if (i == 0)
                p.startNewSubPath (point);
            else
                p.lineTo (point);
        }
        return p;
    }

    // The filter, envelope and LFO pages give three empty texts, since their picture is a curve.
    // The CRUCE section has only a notice, and only while there are no cords.
    PictureWords pictureWords (DeskReading const& r)
    {
        switch (r.page)
        {
            case kTrigPage:
            {
                const auto* held = r.held();
                return { noteName ((held != nullptr ? *held : r.newTrig).note), "NOTE", {} };
            }
            case kSrcPage:
            {
                const int model = choiceOf (r, kTimModel);
                // A model number outside the table gives an empty word, and the caption still
                // shows.
                return { model >= 0 && model < (int) std::size (timbreModels) ? timbreModels[model] : "", "MODEL", {} };
            }
            case kAmpPage: return { getLineSpec (kColMode).choices[choiceOf (r, kColMode)], "GATE MODE", {} };
            case kLinePage: return { "LINE " + juce::String (r.line + 1), "CENTRAL", {} };
            case kFxPage:
                if (r.section == kCruceSection)
                    return { {}, {}, r.cords.count <= 0 ? juce::String ("NO CORDS YET") : juce::String() };
                if (r.section == kEscuchaSection || r.section == kDirectorioSection)
                    return { "EAR", "ESCUCHA + DIRECTORIO", {} };
                return { "A + B", "ECHO + SPACE", {} };
            default: return {};
        }
    }

    // Everything not copied keeps its default, so two readings that differ only in values this
    // page does not show give equal results here. The step is kept on every page, because the
    // transport text prints it. A picture that comes to read another field of the view needs it
    // copied here too.
    View shownView (DeskReading const& r) noexcept
    {
        View shown;
        const int line = r.shownLine();
        shown.step[line] = r.view.step[line];
        if (r.page == kEnvPage)
            shown.envelope[line] = r.view.envelope[line];
        if (r.page == kLfoPage)
            shown.lfo[line] = r.view.lfo[line];
        if (r.page == kFxPage && r.section == kCruceSection)
        {
            shown.viewPlaying = r.view.viewPlaying;
            shown.hopFlash = r.view.hopFlash;
            std::copy (std::begin (r.view.cordAmount), std::end (r.view.cordAmount), std::begin (shown.cordAmount));
            std::copy (std::begin (r.view.cordDest), std::end (r.view.cordDest), std::begin (shown.cordDest));
        }
        return shown;
    }

    void drawScreenPicture (juce::Graphics& g, Rectangle<float> a, DeskReading const& r)
    {
        // The filter, envelope and LFO curves are stroked in this colour; their functions set none
        // before the stroke.
        g.setColour (desk().screenText);
        switch (r.page)
        {
            case kFltrPage: drawFilter (g, a, r); return;
            case kEnvPage: drawEnvelope (g, a, r); return;
            case kLfoPage: drawLfo (g, a, r); return;
            default: break;
        }
        // The cords come before the words so that the notice lies on top of the jacks.
        if (r.page == kFxPage && r.section == kCruceSection)
            drawCords (g, a, r);

        const auto words = pictureWords (r);
        if (words.word.isNotEmpty())
        {
            // Set again, because drawCords leaves the colour of the last thing it drew.
            g.setColour (desk().screenText);
            g.setFont (DeskView::pixel (20.0f, true));
            g.drawText (words.word, a, juce::Justification::centred);
        }
        if (words.caption.isNotEmpty())
        {
            g.setColour (desk().screenDim);
            g.setFont (DeskView::pixel (9.0f, false));
            // The caption takes the lowest 30 percent, from 60.2 to 86 in a picture 86 high, while
            // the word is centred in the full height above it.
            g.drawText (words.caption, Rectangle<float> (a.getX(), a.getY() + 0.7f * a.getHeight(), a.getWidth(), juce::jmax (0.0f, 0.3f * a.getHeight())),
                        juce::Justification::centred);
        }
        if (words.notice.isNotEmpty())
        {
            g.setColour (desk().screenDim);
            g.setFont (DeskView::pixel (9.0f, false));
            g.drawText (words.notice, a, juce::Justification::centred);
        }
    }
}
