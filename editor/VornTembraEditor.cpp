/*
 * Builds the window and takes it down again. The constructor applies the stored skin, creates the
 * controls and ties them to the processor's parameters, then restores the stored view and size,
 * and starts the refresh timer last. The destructor first ends what is still running, such as the
 * timer, open menus, a held note or an encoder stroke, and then cuts the links to the processor
 * and the look and feel. The processor outlives the window, so nothing in it may keep pointing
 * here.
 */
#include "editor/VornTembraEditor.h"

#include "editor/EditorSettings.h"
#include "editor/GestureWatch.h"
#include "editor/WindowFit.h"
#include "editor/style/Skin.h"

namespace
{
    // An index into the processor's params. Eight lines of 50 parameters fill 0 to 399, so the
    // tempo lies beyond the line blocks.
    constexpr int tempoParam = 414;
    constexpr int refreshMs = 33;
    constexpr int paramsPerLine = 50;
    constexpr int lineLevelK = 1;

    // A knob or fader of the window: no text box, its value shown while dragged and on hover.
    void showsItsValue (juce::Slider& slider)
    {
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The null parent gives the value popup a desktop window of its own, so the canvas doesn't
        // clip it; on hover it goes after 2000 ms.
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

    setLookAndFeel (&lookAndFeel);
    lookAndFeel.installAsDesktopDefault();

    addAndMakeVisible (content);
    addAndMakeVisible (tooltipWindow);
    content.addAndMakeVisible (thanksSpot);
    thanksSpot.onClick = [this]
    { showThanks(); };

    // The top bar; its tooltips, targets and clicks follow once every key is made.
    for (auto* key : { &previousKey, &nextKey })
        key->getProperties().set ("style", "icon");
    presetKey.getProperties().set ("style", "preset");
    vaivenKey.setButtonText (juce::String::fromUTF8 ("VAIVÉN"));
    // The casts give the braced list a single element type, since the keys are of several classes.
    for (juce::Component* key : { (juce::Component*) &previousKey, (juce::Component*) &presetKey, (juce::Component*) &nextKey,
                                  (juce::Component*) &saveKey, (juce::Component*) &kitKey, (juce::Component*) &seqKey,
                                  (juce::Component*) &vaivenKey, (juce::Component*) &midiKey, (juce::Component*) &randomKey,
                                  (juce::Component*) &undoKey, (juce::Component*) &redoKey, (juce::Component*) &historyKey,
                                  (juce::Component*) &resetKey, (juce::Component*) &wxyzKey, (juce::Component*) &skinKey })
        content.addAndMakeVisible (key);
    // The processor keeps this callback with a bare this inside, so the destructor has to clear
    // it.
    processorRef.onStatus = [this] (juce::String const& text)
    { say (text); };

    settings = std::make_unique<juce::PropertiesFile> (vorn::tembra::editorSettingsOptions());
    vorn::tembra::currentSkin() = vorn::tembra::storedSkinIsNoche (settings.get()) ? vorn::tembra::Skin::noche : vorn::tembra::Skin::vorn;
    // Applied a second time because the first call used the skin current before the settings were
    // read.
    lookAndFeel.applyColours();

    const bool standalone = processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    tempoKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    showsItsValue (tempoKnob);
    tempoKnob.getProperties().set ("midiTarget", tempoParam);
    // The attachment refers to the slider and must go first; sliderAttachments is declared after
    // the sliders, so it is destroyed before them.
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.parameters, processorRef.params[(size_t) tempoParam]->paramID, tempoKnob));
    content.addChildComponent (tempoKnob);
    tempoKnob.setVisible (standalone);

    content.addAndMakeVisible (boardView);
    boardView.setOpaque (false);

    for (int n = 0; n < (int) lineFaders.size(); ++n)
    {
        auto fader = std::make_unique<vorn::tembra::ui::Learnable<juce::Slider>>();
        fader->setSliderStyle (juce::Slider::LinearVertical);
        showsItsValue (*fader);
        fader->setTooltip ("LINE " + juce::String (n + 1) + " LEVEL (CENTRAL)");
        // The colour is stored as a signed int, so an opaque one turns negative; a reader must
        // cast it back to unsigned.
        fader->getProperties().set ("tint", (int) vorn::tembra::lineColour (n).getARGB());
        // The third fader, n = 2, gets 2 * 50 + 1 = 101; the last gets 351.
        const int index = n * paramsPerLine + lineLevelK;
        fader->getProperties().set ("midiTarget", index);
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processorRef.parameters, processorRef.params[(size_t) index]->paramID, *fader));
        content.addAndMakeVisible (*fader);
        // Moving the pointer leaves the slider at the same address, so the attachment's reference
        // stays good. The local fader is null from here on.
        lineFaders[(size_t) n] = std::move (fader);
    }

    content.addChildComponent (sequenceGrid);

    for (auto* key : { &boardTab, &sequenceTab })
        key->getProperties().set ("style", "tab");
    for (auto* key : { &boardTab, &sequenceTab, &outsKey, &recordKey })
        content.addAndMakeVisible (key);
    wireTopBar();

    buildBoard();
    buildSequence();
    buildDesk();

    newTrigStep.note = 48;
    deskSection = 0;
    deskPage = 1;
    // Needs the page keys to exist already, as each pointer is dereferenced. No notification is
    // sent, so setting the lights doesn't count as a click; bindDesk below does the binding once.
    for (int k = 0; k < (int) pageKeys.size(); ++k)
        pageKeys[(size_t) k]->setToggleState (k == 1, juce::dontSendNotification);

    bindDesk();
    boardView.repaint();

    showSequence (vorn::tembra::storedSequenceView (settings.get()));

    setResizable (true, true);
    setResizeLimits (vorn::fit::minWidth, vorn::fit::minHeight, vorn::fit::maxWidth, vorn::fit::maxHeight);
    getConstrainer()->setFixedAspectRatio ((double) vorn::fit::canvasWidth / (double) vorn::fit::canvasHeight);

    // The true also brings in presses on nested children, so the editor hears of clicks on its
    // controls.
    addMouseListener (this, true);
    setWantsKeyboardFocus (true);

    setSize (vorn::fit::canvasWidth, vorn::fit::canvasHeight);
    // The stored scale is cut down if the free area is too small for it. A stored 0.85 that fits
    // gives 1054 x 765.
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
    // Ends an encoder stroke still open as its own undo step; the history belongs to the processor
    // and stays after the window.
    closeDeskStroke();
    // An open RANDOM or RESET dock keeps its ticks for the next window as a closed one does.
    storeDockState();
    processorRef.onStatus = nullptr;
    deskAttachments.clear();
    lookAndFeel.releaseDesktopDefault();
    // The look and feel is a member, so the editor must let go of it before it is destroyed.
    setLookAndFeel (nullptr);
}
