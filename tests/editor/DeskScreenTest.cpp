/*
 * Checks what the desk's screen shows: the texts the editor fills in, the place of the TEMPO knob
 * and the filter picture. Texts are read from a Screen passed to fillScreen, while picture and
 * legends are judged by single pixels of the desk painted into an image.
 */
#include "EditorRig.h"

using vorn::test::EditorRig;

namespace
{
    // The image has the desk's size and starts out transparent, so pixel positions count from the
    // desk's own top left corner.
    juce::Image paintDesk (VornTembraEditor& e)
    {
        juce::Image image (juce::Image::ARGB, e.deskView.getWidth(), e.deskView.getHeight(), true);
        juce::Graphics g (image);
        e.deskView.paintEntireComponent (g, true);
        return image;
    }
}

TEST (DeskScreen, theEditorFillsTheScreenFromWhatTheDeskShows)
{
    for (const bool standalone : { true, false })
    {
        EditorRig rig (standalone);
        auto& e = *rig.editor;
        ASSERT_TRUE (e.deskView.fill != nullptr);
        ASSERT_TRUE (e.deskView.picture != nullptr);
        EXPECT_EQ (e.deskView.standalone, standalone);

        rig.processor->held.presetName = "Low copper hum at night";
        e.deskPage = 0;
        e.newTrigStep.note = 61;
        vorn::tembra::ui::DeskView::Screen s;
        e.fillScreen (s);
        EXPECT_EQ (s.title, "TRIG");
        EXPECT_EQ (s.cells[0].value, "C#3");
        // The name is shortened to fit: 14 characters beside the number in the standalone, 20
        // without it.
        EXPECT_EQ (s.info, standalone ? juce::String (rig.plain (414), 1) + "  LOW COPPER HUM" : juce::String ("LOW COPPER HUM AT NI"));

        e.deskPage = 2;
        // Encoder 1 holds parameter 17, whose text cell 1 must show.
        e.encoderParam = { 16, 17, 18, 19, 20, 21, 22, 23 };
        rig.setPlain (15, 0.0f); // BOCINA of line 1 off
        e.fillScreen (s);
        EXPECT_EQ (s.subtitle, "LINE 1  BOCINA  OFF");
        EXPECT_EQ (s.cells[1].value, rig.processor->params[17]->getCurrentValueAsText());
    }
}

TEST (DeskScreen, theTransportBlockHoldsTempoAndNoLegendRunsUnderIt)
{
    EditorRig rig (true);
    auto& e = *rig.editor;
    // Knob and desk are both children of content, so taking off the desk's position gives the
    // knob's place on the desk.
    const auto knob = e.tempoKnob.getBounds() - e.deskView.getPosition();
    EXPECT_TRUE (juce::Rectangle<int> (30, 112, 120, 60).contains (knob)) << "TEMPO sits in the TRANSPORT block";
    EXPECT_FALSE (vorn::tembra::ui::DeskView::clockLegendArea().intersects (knob.withHeight (60)));
    // JUCE paints children in index order, so the higher index lies on top.
    EXPECT_GT (e.content.getIndexOfChildComponent (&e.tempoKnob), e.content.getIndexOfChildComponent (&e.deskView))
        << "the face lies under TEMPO";

    const auto image = paintDesk (e);
    // Compares the 16 rows under the knob with column 200 of the same row; a legend there would
    // differ.
    for (int y = knob.getBottom(); y < knob.getBottom() + 16; ++y)
        for (int x = knob.getX(); x < knob.getRight(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y), image.getPixelAt (200, y)) << "no legend under TEMPO at " << x << ", " << y;
}

TEST (DeskScreen, thePictureFollowsTheSelectedLinesFilter)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.deskPage = 2;
    rig.setPlain (2 * 50 + 17, 16000.0f);
    rig.setPlain (0 * 50 + 17, 30.0f);
    const juce::Colour marker (0xffdcc58e);

    rig.processor->held.selectedLine = 2;
    auto image = paintDesk (e);
    EXPECT_EQ (image.getPixelAt (364, 120), marker) << "line 3's cutoff at the right edge";
    EXPECT_NE (image.getPixelAt (242, 120), marker);

    rig.processor->held.selectedLine = 0;
    image = paintDesk (e);
    EXPECT_EQ (image.getPixelAt (242, 120), marker) << "line 1's at the left edge";
}
