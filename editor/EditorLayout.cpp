/*
 * Places the editor's controls on a canvas of fixed size and paints what lies behind and between
 * them. Resizing the window only scales and shifts the canvas, so the layout works in canvas units
 * throughout. layoutContent keeps the mixer and desk areas in members, and the canvas painting
 * reads these and the controls' bounds, so the drawn labels and meters follow the faders. Opening
 * or closing a dock needs a new call of layoutContent, as the canvas size does not change then.
 */
#include "editor/VornTembraEditor.h"

#include "editor/WindowFit.h"
#include "editor/style/Legible.h"
#include "editor/style/Mark.h"
#include "editor/style/Skin.h"

#include <cmath>

namespace
{
    constexpr int paramsPerLine = 50;
    constexpr float wordmarkCap = 15.0f;      // cap height of the wordmark, canvas units
    constexpr float wordmarkBaseline = 35.5f; // its baseline
    constexpr float wordmarkGap = 16.5f;      // between VORN and TEMBRA

    // The cast selects the overload that takes 0 to 255 instead of the one for a 0..1 fraction;
    // 0x59 is 89 of 255, about 35 percent.
    juce::Colour withAlphaByte (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

    // The width of the wordmark on the canvas, from its lettering (48 glyph units to 15 of cap height).
    int wordmarkWidth()
    {
        // One glyph unit is 15 / 48 = 0.3125 canvas units: lettering of 160 units gives 50 + 16.5,
        // rounded up to 67.
        return (int) std::ceil ((vorn::mark::wordUnits ("VORN") + vorn::mark::wordUnits ("TEMBRA")) * wordmarkCap / 48.0f + wordmarkGap);
    }
}

// This shows wherever the placed canvas leaves part of the window uncovered.
void VornTembraEditor::paint (juce::Graphics& g)
{
    g.fillAll (vorn::tembra::getPalette (vorn::tembra::currentSkin()).background);
}

void VornTembraEditor::resized()
{
    // The size is the same each time, so JUCE calls Content::resized when the canvas first gets it
    // and not for later window sizes.
    content.setBounds (0, 0, vorn::fit::canvasWidth, vorn::fit::canvasHeight);
    const auto placement = vorn::fit::placeCanvas (getWidth(), getHeight());
    // Scaling comes first, so the offset counts in window units and is not scaled itself.
    content.setTransform (juce::AffineTransform::scale (placement.scale).translated (placement.x, placement.y));
}

void VornTembraEditor::Content::resized() { editor.layoutContent(); }

void VornTembraEditor::layoutContent()
{
    const int m = wordmarkWidth();
    thanksSpot.setBounds (20, 12, m + 8, 32);

    // The top bar: a chain from the wordmark, the preset key 150 wide so that RECORD ends before
    // the icon keys; TEMPO sits on the desk.
    previousKey.setBounds (m + 38, 16, 24, 26);
    presetKey.setBounds (previousKey.getRight() + 26, 14, 150, 30);
    nextKey.setBounds (presetKey.getRight() + 2, 16, 24, 26);
    saveKey.setBounds (nextKey.getRight() + 8, 17, 46, 24);
    kitKey.setBounds (saveKey.getRight() + 6, 17, 38, 24);
    seqKey.setBounds (kitKey.getRight() + 4, 17, 38, 24);
    vaivenKey.setBounds (seqKey.getRight() + 6, 17, 62, 24);
    boardTab.setBounds (vaivenKey.getRight() + 14, 17, 56, 24);
    sequenceTab.setBounds (boardTab.getRight() + 2, 17, 78, 24);
    outsKey.setBounds (sequenceTab.getRight() + 10, 17, 46, 24);
    // Following the chain, RECORD ends at m + 758. The icon keys start at 1008, so a wordmark
    // wider than 250 units would push RECORD into them.
    recordKey.setBounds (outsKey.getRight() + 6, 17, 74, 24);

    // Seven keys of 26 units run from 1008 to 1190, just short of the skin key at 1191. Another
    // key in the list would cover it.
    int x = 1008;
    for (juce::Component* key : { (juce::Component*) &randomKey, (juce::Component*) &undoKey, (juce::Component*) &redoKey,
                                  (juce::Component*) &historyKey, (juce::Component*) &resetKey, (juce::Component*) &wxyzKey,
                                  (juce::Component*) &midiKey })
    {
        key->setBounds (x, 16, 26, 26);
        x += 26;
    }
    skinKey.setBounds (1191, 16, 26, 26);

    viewArea = { 8, 64, 1052, 496 };
    boardView.setBounds (viewArea);
    sequenceGrid.setBounds (viewArea);

    mixerArea = { 1066, 64, 166, 496 };
    // Faders sit 20 units apart and are 16 wide. The eighth ends at 6 + 140 + 16 = 162 of the
    // column's 166, which leaves no room for a ninth.
    for (int n = 0; n < (int) lineFaders.size(); ++n)
        if (lineFaders[(size_t) n] != nullptr)
            lineFaders[(size_t) n]->setBounds (mixerArea.getX() + 6 + 20 * n, mixerArea.getY() + 64, 16, 330);

    deskArea = { 8, 568, 1224, 324 };
    deskView.setBounds (deskArea);
    const int dx = deskArea.getX(), dy = deskArea.getY();
    levelKnob.setBounds (dx + 30, dy + 30, 64, 64);
    funcKey.setBounds (dx + 108, dy + 26, 48, 28);
    fillKey.setBounds (dx + 160, dy + 26, 48, 28);
    recKey.setBounds (dx + 108, dy + 64, 48, 28);
    hearKey.setBounds (dx + 160, dy + 64, 48, 28);
    playKey.setBounds (dx + 30, dy + 128, 36, 28);
    stopKey.setBounds (dx + 70, dy + 128, 36, 28);
    tempoKnob.setBounds (dx + 116, dy + 126, 30, 30);
    // Encoders and edit keys form two rows of four: i = 5 is column 1 of the second row, so that
    // encoder lands at dx + 704, dy + 100. The page keys stay in one row.
    for (int i = 0; i < 8; ++i)
    {
        if (encoders[(size_t) i] != nullptr)
            encoders[(size_t) i]->setBounds (dx + 634 + 70 * (i % 4), dy + (i < 4 ? 18 : 100), 60, 60);
        if (pageKeys[(size_t) i] != nullptr)
            pageKeys[(size_t) i]->setBounds (dx + 226 + 49 * i, dy + 190, 45, 26);
        if (editKeys[(size_t) i] != nullptr)
            editKeys[(size_t) i]->setBounds (dx + 934 + 70 * (i % 4), dy + (i < 4 ? 30 : 96), 64, i < 4 ? 28 : 22);
    }
    // Each group of four takes 290 units, 10 more than its four keys at 70, which sets the groups
    // apart. Key 6 is at dx + 41 + 290 + 140.
    for (int j = 0; j < (int) trigKeys.size(); ++j)
        if (trigKeys[(size_t) j] != nullptr)
            trigKeys[(size_t) j]->setBounds (dx + 41 + 290 * (j / 4) + 70 * (j % 4), dy + 250, 62, 40);

    // Open docks. A RANDOM or RESET dock grows upwards from its bottom edge at 876: a row of up
    // to eight chips each, and one more row for its where keys.
    for (auto* dock : { randomDock.get(), resetPanel.get() })
        if (dock != nullptr)
        {
            // The division rounds up: 9 chips need 2 rows. With where keys e is 90, so the dock
            // starts at 670 and is 206 high, again ending at 876.
            const int chips = (int) dock->chipKeys.size();
            const int rows = chips > 0 ? (chips + 7) / 8 : 0;
            const int e = 30 * rows + (dock->whereKeys.empty() ? 0 : 30);
            dock->setBounds (24, 760 - e, 720, 116 + e);
        }
    if (historyPanel != nullptr)
        historyPanel->setBounds (896, 64, 320, 400);
    // This dock and the pad panel end at 876 too: 608 + 268 and 576 + 300.
    if (vaivenDock != nullptr)
        vaivenDock->setBounds (232, 608, 688, 268);
    if (padPanel != nullptr)
        padPanel->setBounds (232, 576, 700, 300);
}

void VornTembraEditor::Content::paint (juce::Graphics& g)
{
    using vorn::tembra::LookAndFeel;
    const auto& p = vorn::tembra::getPalette (vorn::tembra::currentSkin());
    auto& e = editor;

    g.fillAll (p.background);

    // Corner marks.
    g.setColour (withAlphaByte (p.textDim, 0x59));
    const float w = (float) getWidth(), h = (float) getHeight();
    for (const auto centre : { juce::Point<float> (10, 10), juce::Point<float> (w - 10, 10), juce::Point<float> (10, h - 10),
                               juce::Point<float> (w - 10, h - 10) })
    {
        g.drawEllipse (centre.x - 3, centre.y - 3, 6, 6, 0.8f);
        g.drawLine (centre.x - 6, centre.y, centre.x + 6, centre.y, 0.8f);
        g.drawLine (centre.x, centre.y - 6, centre.x, centre.y + 6, 0.8f);
    }

    // The wordmark.
    const auto dim = vorn::legible::reach (p.textDim, p.background, 5.0f);
    // The returned width places TEMBRA. wordmarkWidth works with the same cap height and gap, and
    // has to, because the top bar starts from its result.
    const float vornWidth = vorn::mark::word (g, "VORN", 24.0f, wordmarkBaseline, wordmarkCap, { dim, dim }, { dim }, false, {}, false);
    vorn::mark::word (g, "TEMBRA", 24.0f + vornWidth + wordmarkGap, wordmarkBaseline, wordmarkCap, { p.text, p.accent },
                      { p.textDim }, true, {}, false);

    // The status strip: the notice, else the hover hint, else why the line is silent.
    const auto text = e.statusText();
    if (text.isNotEmpty())
    {
        g.setFont (LookAndFeel::font (11.0f));
        g.setColour (e.message.isEmpty() && e.hint.isEmpty() ? p.accent3 : withAlphaByte (p.text, 0xd9));
        g.drawFittedText (text, { 200, 49, 840, 13 }, juce::Justification::centred, 1, 0.7f);
    }

    // The box behind "<", the preset name and ">".
    const auto preset = e.presetKey.getBounds();
    const juce::Rectangle<int> box (preset.getX() - 26, preset.getY(), juce::jmax (0, preset.getWidth() + 52), juce::jmax (0, preset.getHeight()));
    g.setColour (p.well);
    g.fillRect (box);
    g.setColour (p.edge);
    g.drawRect (box, 1);

    // The CENTRAL column: line numbers, send bars, meters and mute marks beside the faders.
    const auto mixer = e.mixerArea;
    LookAndFeel::drawPanel (g, mixer.toFloat(), {});
    g.setFont (LookAndFeel::heading (10.5f));
    g.setColour (withAlphaByte (p.text, 0xd9));
    g.drawText ("CENTRAL", juce::Rectangle<int> (mixer.getX(), mixer.getY(), mixer.getWidth(), 30), juce::Justification::centred);

    g.setFont (LookAndFeel::data (9.0f));
    const auto legibleDim = vorn::legible::reach (p.textDim, p.panel, 5.0f);
    const auto& raw = e.processorRef.rawValues;
    const int selected = e.processorRef.held.selectedLine;
    for (int n = 0; n < (int) e.lineFaders.size(); ++n)
    {
        if (e.lineFaders[(size_t) n] == nullptr)
            continue;
        const auto f = e.lineFaders[(size_t) n]->getBounds();
        // The column reads controls 0, 3 and 4 of each line, the ones refreshMixer compares.
        // Another control drawn here must be added there, or its changes alone won't repaint the
        // column.
        const auto value = [&] (int k)
        { return raw[(size_t) (n * paramsPerLine + k)]->load(); };

        g.setColour (n == selected ? p.accent : legibleDim);
        g.drawText (juce::String (n + 1), juce::Rectangle<int> (f.getX() - 2, mixer.getY() + 34, f.getWidth() + 4, 12), juce::Justification::centred);

        g.setColour (p.groove);
        g.fillRect ((float) f.getX() + 2, (float) mixer.getY() + 50, 12.0f, 3.0f);
        g.fillRect ((float) f.getX() + 2, (float) mixer.getY() + 56, 12.0f, 3.0f);
        g.setColour (juce::Colour (0xff9cc4d0));
        g.fillRect ((float) f.getX() + 2, (float) mixer.getY() + 50, juce::jmax (0.0f, 12.0f * value (3)), 3.0f);
        g.fillRect ((float) f.getX() + 2, (float) mixer.getY() + 56, juce::jmax (0.0f, 12.0f * value (4)), 3.0f);

        const bool on = value (0) > 0.5f;
        // A level of 0.25 gives 25 units, and 0.5 or more the full 50. The bar grows downwards
        // from 8 below the fader, so it ends at 58 at most, above the mute mark at 60.
        const float meter = juce::jlimit (0.0f, 50.0f, 50.0f * e.view.level[n] * 2.0f);
        g.setColour (on ? withAlphaByte (vorn::tembra::lineColour (n), 0xd9) : withAlphaByte (p.textDim, 0x66));
        g.fillRect ((float) f.getX() + 6, (float) f.getBottom() + 8, 4.0f, meter);

        if (! on)
        {
            g.setColour (legibleDim);
            g.drawText ("M", juce::Rectangle<int> (f.getX() - 2, f.getBottom() + 60, f.getWidth() + 4, 12), juce::Justification::centred);
        }
    }

    g.setColour (legibleDim);
    // The middle dots are not ASCII, so the text has to be decoded as UTF-8.
    g.drawFittedText (juce::String::fromUTF8 ("SEND A ECHO  ·  SEND B SPACE"),
                      { mixer.getX() + 6, mixer.getBottom() - 28, mixer.getWidth() - 12, 20 }, juce::Justification::centred, 2);
}
