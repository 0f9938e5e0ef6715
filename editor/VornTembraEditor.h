#pragma once

#include "desk/DeskReading.h"
#include "desk/DeskView.h"
#include "docks/ui/HistoryPanel.h"
#include "docks/ui/RandomDock.h"
#include "docks/ui/VaivenDock.h"
#include "editor/Thanks.h"
#include "editor/style/IconKey.h"
#include "editor/style/Learnable.h"
#include "editor/style/LookAndFeel.h"
#include "editor/style/RubberKey.h"
#include "editor/style/Skin.h"
#include "editor/style/SkinButton.h"
#include "editor/style/TrigKey.h"
#include "engine/View.h"
#include "model/Pattern.h"
#include "pad/ui/PadPanel.h"
#include "processor/VornTembraProcessor.h"
#include "views/BoardView.h"
#include "views/SequenceView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorn::tembra
{
    class GestureWatch;
}

// The instrument's window: one fixed 1240 x 900 canvas scaled into whatever size the window has,
// with the top bar, the two middle views, the CENTRAL faders, the desk and the docks. It owns every
// component, keeps the state the desk, the views and the docks share, and reaches the processor
// only on the message thread.
class VornTembraEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit VornTembraEditor (VornTembraProcessor& p);
    ~VornTembraEditor() override;

    void mouseDown (juce::MouseEvent const& e) override;
    void mouseUp (juce::MouseEvent const& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (juce::KeyPress const& key) override;
    void resized() override;
    void timerCallback() override;

    // The canvas: every visible child but the tooltip window, and every open dock.
    class Content : public juce::Component
    {
    public:
        explicit Content (VornTembraEditor& e) : editor (e) {}
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        VornTembraEditor& editor;
    };

    // Places every child on the canvas, in canvas units.
    void layoutContent();

    // Status line -------------------------------------------------------------------------------
    void say (juce::String const& text);
    // Clears a notice older than 5000 ms, unless a MIDI learn waits.
    void expireMessage();
    // Recomputes why the selected line is silent.
    void updateSilenceHint();
    // Stores a hover hint of the views.
    void setHint (juce::String const& text);
    // The text the status line shows now.
    juce::String statusText() const;
    // The status strip of the canvas, repainted alone when one of its texts changes.
    static juce::Rectangle<int> statusStrip();

    // Gestures: controls that name their own undo steps, and the naming of the others'.
    bool isOwnGesture (juce::Component* c) const;
    void nameGesture();

    // Keys and popup clicks ----------------------------------------------------------------------
    // Escape: backs out of the first thing that is open, armed or running, one per press.
    void escapeChain();
    // A popup click on encoder index removes the held step's lock on its control; false when
    // there was no such lock (nothing happens then).
    bool removeHeldLock (int index);

    // Docks -------------------------------------------------------------------------------------
    // Each opens its dock, closing any other first, or closes it when open.
    void toggleRandomDock();
    void toggleResetPanel();
    void toggleWxyz();
    void toggleVaiven();
    void toggleHistory();

    // What the toggles share. Opening: closeEveryDock, the dock built with its callbacks filled,
    // then showDock. Closing: the owner emptied, then dockClosed. A close the dock asks for itself
    // (its CLOSE key, Escape) is a postedClose, so no dock is destroyed inside its own handler.
    // Closes each open dock through its own toggle: RANDOM, RESET, WXYZ, VAIVÉN, HISTORY.
    void closeEveryDock();
    // Adds the dock as the canvas's last child, lights its key, lays the canvas out and gives the
    // dock the keyboard focus.
    void showDock (juce::Component& dock, juce::Button& key);
    // After a dock is gone: its key lit as given (dark unless something else lights it), the
    // canvas laid out again, and the focus back with the editor while it shows.
    void dockClosed (juce::Button& key, bool lit = false);
    // The close request of a dock: posted to the message loop, it calls toggle only while the
    // editor and that very dock still exist.
    std::function<void()> postedClose (juce::Component& dock, void (VornTembraEditor::*toggle)());

    // The top bar -------------------------------------------------------------------------------
    // Gives every key of the bar its tooltip, MIDI target and click.
    void wireTopBar();
    // The VIEW menu under the skin key: the skin and the window size for the free area.
    juce::PopupMenu viewMenu (juce::Rectangle<int> freeArea) const;
    void showViewMenu();
    void viewMenuChosen (int result);
    // Switches the whole window to skin and stores the choice.
    void applySkin (vorn::tembra::Skin skin);
    // UNDO or REDO of the one history, after what was turned just before is in it.
    void moveHistory (bool redo);
    // The OUTS menu's answer: the new line-output mask as one undo step, and its notice.
    void routeChosen (int mask, juce::String const& label);
    // The MIDI links menu under the MIDI key, or, while a learn is armed, the learn called off.
    void showMidiLinks();
    void midiLinksChosen (int result);
    // Opens the standalone's audio and MIDI device dialog; false when there is none to open.
    std::function<bool()> openDeviceSettings;

    // Presets, kits and sequences ---------------------------------------------------------------
    // The preset menu under presetKey; its result goes to presetMenuChosen with the files listed
    // as it opened.
    void showPresetMenu();
    void presetMenuChosen (int result, juce::Array<juce::File> const& files);
    // Loads the factory preset step places after the current program, wrapping round the list.
    void stepPreset (int step);
    // The save chooser for a user preset file.
    void savePreset();
    // The KITS (sequence false) or SEQUENCES menu under kitKey or seqKey; its result goes to
    // halfMenuChosen with the half's files followed by the preset files, as listed at opening.
    void showKitMenu (bool sequence);
    void halfMenuChosen (bool sequence, int result, juce::Array<juce::File> const& files);
    // The save chooser for the kit or the sequence alone.
    void saveHalf (bool sequence);
    // A save chooser's answer: the chosen file with the kind's extension, written at once, or
    // after asking when that makes it another file that exists already. An empty file does
    // nothing.
    void saveChosen (VornTembraProcessor::FileKind kind, juce::File const& chosen);
    // Writes the board (a preset renames the live preset after the file) or half as file and
    // says how it went; a write that fails changes nothing.
    void writeUserFile (VornTembraProcessor::FileKind kind, juce::File const& file);
    // Puts a new save chooser for kind into chooser, replacing one still open.
    void openSaveChooser (VornTembraProcessor::FileKind kind, juce::String const& title, juce::File const& suggested);

    // The thanks page over the canvas, after closing the open dock.
    void showThanks();

    // The recorder ------------------------------------------------------------------------------
    // Starts a WAV recording of the main output when none runs, else stops it and shows the file.
    void toggleRecording();
    // Shows a finished recording or a folder in the file manager; tests put their own in its
    // place.
    std::function<void (juce::File const&)> revealFile = [] (juce::File const& file)
    { file.revealToUser(); };

    // Steps, lines and views -------------------------------------------------------------------
    void stepClicked (int line, int step, juce::ModifierKeys const& modifiers);
    void holdStep (int step);
    void selectLine (int line);
    void showSequence (bool show);

    // The desk ---------------------------------------------------------------------------------
    void buildDesk();
    void bindDesk();
    void selectPage (int page);
    void encoderMoved (int index);
    void encoderLetGo (int index);
    // Ends an encoder stroke still open as the undo step of the step it began on, before the held
    // step is let go or something else edits the pattern.
    void closeDeskStroke();
    // Trig key key (0..15) pressed with these modifiers at where on the screen; with FUNC lit,
    // its legend's function.
    void trigKeyPressed (int key, juce::ModifierKeys const& modifiers, juce::Point<int> where = {});
    void deskFunction (int key);
    // HEAR went down or up; a release the engine's queue refused goes again at the next refresh.
    void hearChanged (bool down);
    void sendHearRelease();
    // Flips a module's, a line's or a global section's on switch as one undo step and one host
    // gesture: kind 0..4 the modules, 5 the line itself, 256..260 ECHO .. CRUCE.
    void togglePower (int line, int kind);

    // The BOARD ---------------------------------------------------------------------------------
    // Fills every callback member of the board; its required getters are checked here.
    void buildBoard();
    juce::String getEscuchaText() const;
    juce::String getOutText (int line) const;
    // The board's line and element selection: the line first, then the desk page or section.
    void boardSelect (int line, int element);

    // The board's menus: each is built by a function tests walk and handled by one they call with
    // an id; show* opens it over the board at a board point.
    juce::PopupMenu lengthMenu (int line) const;
    void lengthChosen (int line, int id);
    void showLengthMenu (int line, juce::Point<int> point);
    juce::PopupMenu slotMenu (int line, int slot) const;
    void slotChosen (int line, int slot, int id);
    void showSlotMenu (int line, int slot, juce::Point<int> point);

    // One input a dragged cord can go into, and what a drop offers: a refusal, or the menu with
    // the source line and the inputs its ids point into.
    struct ConnectInput
    {
        int line = 0;
        int dest = 0;
        juce::String label;
    };
    struct ConnectOffer
    {
        juce::String refusal;
        int sourceLine = 0;
        std::vector<int> sources;
        std::vector<ConnectInput> inputs;
        juce::PopupMenu menu;
    };
    ConnectOffer connectOffer (int fromLine, int source, int toLine, int element) const;
    void connectChosen (int sourceLine, std::vector<ConnectInput> const& inputs, int id);
    void showConnectMenu (int fromLine, int source, int toLine, int element, juce::Point<int> point);
    juce::PopupMenu cordMenu (int cord) const;
    // opened: the cord as it was when its menu opened.
    void cordChosen (int cord, vorn::tembra::Cord opened, int id);
    void showCordMenu (int cord, juce::Point<int> point);
    // A click on a cord: a cable lock on the held step while CABLE is lit.
    void cordClicked (int cord);
    // An amount drag's moves and its end; a cable-lock move while a step is held and CABLE lit.
    bool isCableMove (int cord) const;
    void cordAmountBegun (int cord);
    void cordAmountMoved (int cord, float amount);
    void cordAmountDone (int cord);
    // The undo step's name of an amount drag on the cord as things stand.
    juce::String cordStrokeLabel (int cord) const;
    // The refresh's repaint of the board: whenever anything the board draws from may have
    // changed since it was last repainted so, or its cords move with their sources.
    void refreshBoard();
    // Everything the board paints from, as the refresh last had it repainted.
    struct BoardShown
    {
        vorn::tembra::View view {};
        vorn::tembra::Pattern pattern;
        vorn::tembra::Cords cords;
        std::array<float, VornTembraProcessor::numParams> values {};
        std::array<std::int32_t, 12> state {};
    };
    std::unique_ptr<BoardShown> boardShown;

    // Why the held step of the selected line cannot take a cable lock of the cord; empty when it can.
    juce::String cableLockRefusal (int cord) const;

    // The SEQUENCE view ---------------------------------------------------------------------
    // Fills every callback member of the sequence view.
    void buildSequence();
    // A ctrl-click on a step: the accent on or off, setting a trig on an empty step.
    void accentClick (int line, int step);
    // The stroke edits of the grid: each changes the live pattern and hands it to the engine,
    // only inside an open stroke and for a line and step that exist.
    void strokePaintTrig (int line, int step, bool on);
    void strokeEditStep (int line, int step, std::function<void (vorn::tembra::Step&)> const& edit);
    void strokeSetLength (int line, int length);
    // Chooses a pattern (queued while playing) and lets go of the held step.
    void chooseSequencePattern (int slot);
    // The pattern of a bank slot: the live one for the current slot, else the stored one.
    vorn::tembra::Pattern const& patternOfSlot (int slot) const;
    bool patternHasSteps (int slot) const;
    juce::String getChangeText() const;

    // The sequence view's menus, built by functions tests walk and handled by functions they
    // call with an id; show* opens one over the view at a view point.
    juce::PopupMenu patternMenu (int slot) const;
    void patternChosen (int slot, bool wasCurrent, int id);
    void showPatternMenu (int slot, juce::Point<int> point);
    juce::PopupMenu changeMenu() const;
    void changeChosen (int id);
    void showChangeMenu (juce::Point<int> point);
    juce::PopupMenu rowMenu (int line) const;
    void rowChosen (int line, int id);
    void showRowMenu (int line, juce::Point<int> point);

    // The desk's screen: what it reads now, its texts and its picture, installed on the desk view.
    vorn::tembra::ui::DeskReading deskReading() const;
    void fillScreen (vorn::tembra::ui::DeskView::Screen& screen) const;
    void installDeskScreen();

    // The step and trig-condition menus, shown asynchronously. Their result handlers carry what
    // the menu was built from and do nothing once the editor is gone.
    void showStepMenu (int line, int step, juce::Point<int> where);
    void showConditionMenu (int line, int step, juce::Component* target);
    std::function<void (int)> stepMenuResult (int line, int step, vorn::tembra::Step const& copy, vorn::tembra::Cords const& cordsAtOpening);
    std::function<void (int)> conditionMenuResult (int line, int step);
    void stepMenuChosen (int line, int step, vorn::tembra::Step const& copy, vorn::tembra::Cords const& cordsAtOpening, int result);
    void conditionChosen (int line, int step, int result);

    // Members, in construction order -----------------------------------------------------------
    VornTembraProcessor& processorRef;
    vorn::tembra::LookAndFeel lookAndFeel;
    Content content { *this };

    vorn::tembra::ui::Learnable<juce::TextButton> previousKey { "<" };
    vorn::tembra::ui::Learnable<juce::TextButton> nextKey { ">" };
    juce::TextButton presetKey;
    juce::TextButton saveKey { "SAVE" };
    juce::TextButton kitKey { "KIT" };
    juce::TextButton seqKey { "SEQ" };
    juce::TextButton vaivenKey;
    vorn::tembra::ui::IconKey midiKey { 5 };
    SkinButton skinKey;
    vorn::tembra::ui::Learnable<vorn::tembra::ui::IconKey> randomKey;
    vorn::tembra::ui::Learnable<vorn::tembra::ui::IconKey> undoKey;
    vorn::tembra::ui::Learnable<vorn::tembra::ui::IconKey> redoKey;
    vorn::tembra::ui::Learnable<vorn::tembra::ui::IconKey> historyKey;
    vorn::tembra::ui::Learnable<vorn::tembra::ui::IconKey> resetKey;
    vorn::tembra::ui::IconKey wxyzKey;
    std::unique_ptr<vorn::pad::Panel> padPanel;
    std::unique_ptr<vorn::tembra::ui::VaivenDock> vaivenDock;
    vorn::tembra::ui::Learnable<juce::Slider> tempoKnob;
    vorn::tembra::ui::BoardView boardView;
    vorn::tembra::ui::DeskView deskView;
    vorn::tembra::ui::SequenceView sequenceGrid;
    juce::TextButton boardTab { "BOARD" };
    juce::TextButton sequenceTab { "SEQUENCE" };
    juce::TextButton outsKey { "OUTS" };
    juce::TextButton recordKey { "RECORD" };
    bool sequenceShown = false;
    std::optional<vorn::tembra::LineSeq> rowClipboard;
    std::array<std::unique_ptr<vorn::tembra::ui::Learnable<juce::Slider>>, 8> lineFaders;
    vorn::tembra::ui::Learnable<juce::Slider> levelKnob;
    std::array<std::unique_ptr<vorn::tembra::ui::Learnable<juce::Slider>>, 8> encoders;
    std::array<std::unique_ptr<RubberKey>, 8> pageKeys;
    std::array<std::unique_ptr<RubberKey>, 8> editKeys; // HOLD, CABLE, COND, CLR, the four step pages
    std::array<std::unique_ptr<TrigKey>, 16> trigKeys;
    RubberKey funcKey { "FUNC" }, fillKey { "FILL" }, recKey { "REC" }, hearKey { "HEAR" }, playKey { "PLAY" }, stopKey { "STOP" };
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> deskAttachments;
    juce::Rectangle<int> viewArea, mixerArea, deskArea;
    std::int32_t deskSection = 0;
    std::int32_t deskPage = 1; // SRC
    std::int32_t stepPage = 0;
    std::int32_t heldStepIndex = -1;
    bool holdMode = false;
    bool cableMode = true;
    bool funcMode = false;
    std::array<std::int32_t, 8> encoderParam {};
    bool bindingDesk = false;
    std::vector<vorn::tembra::Step> pageClipboard;
    vorn::tembra::Step newTrigStep;
    std::int32_t shownLine = -1;
    // What HEAR's press sounded, so its release stops that note whatever changed since.
    struct HearNote
    {
        bool down = false;
        std::int32_t line = 0, note = 0;
        bool releaseWaiting = false; // a release the full queue refused
    } hearNote;
    std::unique_ptr<vorn::tembra::ui::RandomDock> randomDock, resetPanel;
    std::unique_ptr<vorn::tembra::ui::HistoryPanel> historyPanel;
    juce::TooltipWindow tooltipWindow { nullptr, 650 };
    vorn::thanks::NameSpot thanksSpot;
    vorn::thanks::Page thanksPage { "VORN TEMBRA" };
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<juce::FileChooser> chooser;
    std::array<float, VornTembraProcessor::numParams> gestureStart {};
    std::int32_t gestureCount = 0;
    juce::String message;
    juce::String silenceHint;
    juce::String hint;
    std::uint32_t messageTime = 0;
    vorn::tembra::View view;

private:
    // The values of the table parameters as a press began their gestures: a fader has jumped to
    // the click before the editor hears of the press.
    std::unique_ptr<vorn::tembra::GestureWatch> gestureWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornTembraEditor)
};
