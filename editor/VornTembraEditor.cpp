#include "editor/VornTembraEditor.h"

#include "editor/EditorSettings.h"
#include "editor/GestureWatch.h"
#include "editor/WindowFit.h"
#include "editor/style/Skin.h"

namespace
{
    // The icon keys' tooltips, also their names.
    const char* const randomTip = "RANDOM: pick what changes (the modules, LINE, STEPS, LOCKS, CORDS, FX; this line or every line) and how much, then ROLL. ORIGINAL takes you back";
    const char* const undoTip = "UNDO (ctrl-Z)";
    const char* const redoTip = "REDO (ctrl-shift-Z)";
    const char* const historyTip = "HISTORY: every change, newest at the top; click one to go back to it";
    const char* const resetTip = "RESET: choose what goes back to the start, part by part. Everything else stays; UNDO takes it back";
    const char* const wxyzTip = "WXYZ: the VORN PAD. X, Y, Z and W each move a control (or four corners blend), with TEMPLATES, HOLD, DRIVE and MIDI LEARN";
    const char* const skinTip = "SKIN (NOCHE / VORN) and SIZE (60 to 175 %). You can also drag the bottom-right corner.";
    const char* const tempoTip = "TEMPO: the standalone's clock (in a DAW the sequencer follows the host)";

    constexpr int tempoParam = 414;
    constexpr int refreshMs = 33;
    constexpr int paramsPerLine = 50;
    constexpr int lineLevelK = 1;

    // A knob or fader of the window: no text box, its value shown while dragged and on hover.
    void showsItsValue (juce::Slider& slider)
    {
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setPopupDisplayEnabled (true, true, nullptr, 2000);
    }
}

VornTembraEditor::VornTembraEditor (VornTembraProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      randomKey (0),
      undoKey (1),
      redoKey (2),
      historyKey (3),
      resetKey (4),
      wxyzKey (7)
{
    // The look and feel follows the skin current now; the stored skin comes with the settings.
    lookAndFeel.applyColours();

    // The icon keys carry their tooltips as their names.
    const std::pair<juce::Button*, const char*> tips[] = { { &randomKey, randomTip }, { &undoKey, undoTip }, { &redoKey, redoTip }, { &historyKey, historyTip }, { &resetKey, resetTip }, { &wxyzKey, wxyzTip }, { &midiKey, "MIDI" } };
    for (const auto& [key, tip] : tips)
    {
        key->setName (tip);
        key->setTooltip (tip);
    }
    skinKey.setName ("skin");
    skinKey.setTooltip (skinTip);

    setLookAndFeel (&lookAndFeel);
    lookAndFeel.installAsDesktopDefault();

    addAndMakeVisible (content);
    addAndMakeVisible (tooltipWindow);
    content.addAndMakeVisible (thanksSpot);
    thanksSpot.onClick = [this]
    { thanksPage.setVisible (true); };

    // The top bar. What each key does comes with the bar's own menus and docks.
    for (auto* key : { &previousKey, &nextKey })
        key->getProperties().set ("style", "icon");
    presetKey.getProperties().set ("style", "preset");
    vaivenKey.setButtonText (juce::String::fromUTF8 ("VAIVÉN"));
    previousKey.getProperties().set ("midiTarget", 100002);
    nextKey.getProperties().set ("midiTarget", 100001);
    randomKey.getProperties().set ("midiTarget", 100000);
    for (juce::Component* key : { (juce::Component*) &previousKey, (juce::Component*) &presetKey, (juce::Component*) &nextKey,
                                  (juce::Component*) &saveKey, (juce::Component*) &kitKey, (juce::Component*) &seqKey,
                                  (juce::Component*) &vaivenKey, (juce::Component*) &midiKey, (juce::Component*) &randomKey,
                                  (juce::Component*) &undoKey, (juce::Component*) &redoKey, (juce::Component*) &historyKey,
                                  (juce::Component*) &resetKey, (juce::Component*) &wxyzKey, (juce::Component*) &skinKey })
        content.addAndMakeVisible (key);
    processorRef.onStatus = [this] (juce::String const& text)
    { say (text); };

    settings = std::make_unique<juce::PropertiesFile> (vorn::tembra::editorSettingsOptions());
    vorn::tembra::currentSkin() = vorn::tembra::storedSkinIsNoche (settings.get()) ? vorn::tembra::Skin::noche : vorn::tembra::Skin::vorn;
    lookAndFeel.applyColours();

    const bool standalone = processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    tempoKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    showsItsValue (tempoKnob);
    tempoKnob.setTooltip (tempoTip);
    tempoKnob.getProperties().set ("midiTarget", tempoParam);
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.parameters, processorRef.params[(size_t) tempoParam]->paramID, tempoKnob));
    content.addChildComponent (tempoKnob);
    tempoKnob.setVisible (standalone);

    content.addAndMakeVisible (boardView);
    boardView.setOpaque (false);
    boardView.getView = [this] (vorn::tembra::View& v)
    { v = view; };
    boardView.onHint = [this] (juce::String const& text)
    { setHint (text); };

    for (int n = 0; n < (int) lineFaders.size(); ++n)
    {
        auto fader = std::make_unique<vorn::tembra::ui::Learnable<juce::Slider>>();
        fader->setSliderStyle (juce::Slider::LinearVertical);
        showsItsValue (*fader);
        fader->setTooltip ("LINE " + juce::String (n + 1) + " LEVEL (CENTRAL)");
        fader->getProperties().set ("tint", (int) vorn::tembra::lineColour (n).getARGB());
        const int index = n * paramsPerLine + lineLevelK;
        fader->getProperties().set ("midiTarget", index);
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processorRef.parameters, processorRef.params[(size_t) index]->paramID, *fader));
        content.addAndMakeVisible (*fader);
        lineFaders[(size_t) n] = std::move (fader);
    }

    content.addChildComponent (sequenceGrid);

    for (auto* key : { &boardTab, &sequenceTab })
        key->getProperties().set ("style", "tab");
    for (auto* key : { &boardTab, &sequenceTab, &outsKey, &recordKey })
        content.addAndMakeVisible (key);

    sequenceGrid.getView = [this] (vorn::tembra::View& v)
    { v = view; };
    sequenceGrid.onHint = [this] (juce::String const& text)
    { setHint (text); };

    buildDesk();

    newTrigStep.note = 48;
    deskSection = 0;
    deskPage = 1;
    for (int k = 0; k < (int) pageKeys.size(); ++k)
        pageKeys[(size_t) k]->setToggleState (k == 1, juce::dontSendNotification);

    bindDesk();
    boardView.repaint();

    showSequence (vorn::tembra::storedSequenceView (settings.get()));

    setResizable (true, true);
    setResizeLimits (vorn::fit::minWidth, vorn::fit::minHeight, vorn::fit::maxWidth, vorn::fit::maxHeight);
    getConstrainer()->setFixedAspectRatio ((double) vorn::fit::canvasWidth / (double) vorn::fit::canvasHeight);

    addMouseListener (this, true);
    setWantsKeyboardFocus (true);

    setSize (vorn::fit::canvasWidth, vorn::fit::canvasHeight);
    const auto fitted = vorn::fit::sizeAt (vorn::fit::fittedScale (vorn::tembra::storedScale (settings.get()), vorn::fit::freeArea (this)));
    setSize (fitted.x, fitted.y);

    gestureWatch = std::make_unique<vorn::tembra::GestureWatch> (processorRef);
    startTimer (refreshMs);
}

VornTembraEditor::~VornTembraEditor()
{
    stopTimer();
    // A menu still open would answer a window that is gone.
    juce::PopupMenu::dismissAllActiveMenus();
    // A note HEAR still holds stops with the window.
    if (hearNote.down)
        hearChanged (false);
    else if (hearNote.releaseWaiting)
        sendHearRelease();
    closeDeskStroke();
    processorRef.onStatus = nullptr;
    deskAttachments.clear();
    lookAndFeel.releaseDesktopDefault();
    setLookAndFeel (nullptr);
}
