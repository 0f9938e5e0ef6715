/*
 * Gathers the editor's and processor's state into one DeskReading, from which the desk view's
 * texts and picture and the step menu's value texts are made. installDeskScreen hooks both drawing
 * callbacks to the view; each call builds a new reading, so nothing here is cached between paints.
 */
#include "desk/ScreenContent.h"
#include "desk/ScreenPicture.h"
#include "editor/VornTembraEditor.h"

vorn::tembra::ui::DeskReading VornTembraEditor::deskReading() const
{
    const auto& held = processorRef.held;
    // Values are fetched through the two callbacks on demand, with the index clamped into the
    // parameter table.
    vorn::tembra::ui::DeskReading r (
        held.pattern,
        held.cords,
        view,
        [this] (int index)
        { return processorRef.rawValues[(size_t) juce::jlimit (0, VornTembraProcessor::numParams - 1, index)]->load(); },
        [this] (int index, float plain, int maxChars)
        {
            auto* p = processorRef.params[(size_t) juce::jlimit (0, VornTembraProcessor::numParams - 1, index)];
            // getText expects a normalised value, so the plain one is converted to 0..1 first.
            return p->getText (p->convertTo0to1 (plain), maxChars);
        });
    r.page = deskPage;
    r.section = deskSection;
    r.heldStep = heldStepIndex;
    r.holdLit = holdMode;
    r.newTrig = newTrigStep;
    r.encoderParam = encoderParam;
    r.line = held.selectedLine;
    r.presetName = held.presetName;
    r.standalone = processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    return r;
}

void VornTembraEditor::fillScreen (vorn::tembra::ui::DeskView::Screen& screen) const
{
    vorn::tembra::ui::fillScreen (screen, deskReading());
}

// The desk view's standalone legends, its screen texts and its picture, read anew at every paint.
void VornTembraEditor::installDeskScreen()
{
    // The face lies under every control on it, TEMPO included.
    deskView.toBack();
    deskView.standalone = processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    // Captures the editor by pointer, so it must outlive any call.
    deskView.fill = [this] (vorn::tembra::ui::DeskView::Screen& screen)
    { fillScreen (screen); };
    deskView.picture = [this] (juce::Graphics& g, juce::Rectangle<float> area)
    { vorn::tembra::ui::drawScreenPicture (g, area, deskReading()); };
}
