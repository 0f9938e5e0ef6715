#include "editor/VornTembraEditor.h"
#include "editor/style/Skin.h"

namespace
{
    constexpr int outputLevelIndex = 413;
    constexpr int encoderDragPixels = 220;

    const char* const kPageNames[] = { "TRIG", "SRC", "FLTR", "AMP", "ENV", "LFO", "LINE", "FX" };
    // The page keys' lamps, SRC to FX (TRIG keeps the key's own).
    const juce::uint32 kPageLamps[] = { 0, 0xffeb8c4b, 0xff6fb9e4, 0xffe0687a, 0xffa98be3, 0xff57c7a0, 0xffd2d8de, 0xff5ab0c4 };
    const char* const kSubKeyNames[] = { "HOLD", "CABLE", "COND", "CLR" };

    void encoderLook (juce::Slider& knob)
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setPopupDisplayEnabled (true, true, nullptr, 2000);
        knob.getProperties().set ("style", "encoder");
    }
}

// Builds the desk's controls on the canvas. What the keys and encoders do, their tooltips and
// bindings come with the desk itself.
void VornTembraEditor::buildDesk()
{
    content.addAndMakeVisible (deskView);
    installDeskScreen();

    encoderLook (levelKnob);
    levelKnob.setTooltip ("LEVEL: TEMBRA's output");
    levelKnob.getProperties().set ("midiTarget", outputLevelIndex);
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.parameters, processorRef.params[(size_t) outputLevelIndex]->paramID, levelKnob));
    content.addAndMakeVisible (levelKnob);

    for (auto& encoder : encoders)
    {
        encoder = std::make_unique<vorn::tembra::ui::Learnable<juce::Slider>>();
        encoderLook (*encoder);
        encoder->setMouseDragSensitivity (encoderDragPixels);
        content.addAndMakeVisible (*encoder);
    }

    for (int i = 0; i < (int) pageKeys.size(); ++i)
    {
        pageKeys[(size_t) i] = std::make_unique<RubberKey> (kPageNames[i]);
        pageKeys[(size_t) i]->setButtonText (kPageNames[i]);
        pageKeys[(size_t) i]->lampColour = juce::Colour (kPageLamps[i]);
        content.addAndMakeVisible (*pageKeys[(size_t) i]);
    }

    for (int i = 0; i < (int) editKeys.size(); ++i)
    {
        const auto caption = i < 4 ? juce::String (kSubKeyNames[i])
                                   : juce::String (16 * (i - 4) + 1) + "-" + juce::String (16 * (i - 4) + 16);
        editKeys[(size_t) i] = std::make_unique<RubberKey> (caption);
        editKeys[(size_t) i]->setButtonText (caption);
        content.addAndMakeVisible (*editKeys[(size_t) i]);
    }

    for (int i = 0; i < (int) trigKeys.size(); ++i)
    {
        trigKeys[(size_t) i] = std::make_unique<TrigKey>();
        trigKeys[(size_t) i]->setName ("step");
        trigKeys[(size_t) i]->onPress = [this, i] (juce::MouseEvent const& e)
        {
            if (! funcMode && ! e.mods.isPopupMenu())
                stepClicked (processorRef.held.selectedLine, i + 16 * stepPage, e.mods);
        };
        content.addAndMakeVisible (*trigKeys[(size_t) i]);
    }

    for (auto* key : { &funcKey, &fillKey, &recKey, &hearKey, &playKey, &stopKey })
        key->setButtonText (key->getName());
    fillKey.getProperties().set ("midiTarget", 100006);
    playKey.getProperties().set ("midiTarget", 100004);
    for (auto* key : { &funcKey, &fillKey, &recKey, &hearKey })
        content.addAndMakeVisible (key);
    for (auto* key : { &playKey, &stopKey })
    {
        content.addChildComponent (key);
        key->setVisible (deskView.standalone);
    }
}

// Binds the desk to the selected line; the encoders' bindings come with the desk.
void VornTembraEditor::bindDesk()
{
    shownLine = processorRef.held.selectedLine;
    deskView.repaint();
}
