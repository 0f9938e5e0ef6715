#include "editor/VornTembraEditor.h"

// The docks open one at a time over the editor. What each dock shows, its keys and its stored
// state come with the dock itself; here they are opened, closed and laid out.

namespace
{
    using vorn::tembra::ui::RandomDock;

    std::unique_ptr<RandomDock> makeToolDock()
    {
        return std::make_unique<RandomDock> (std::vector<RandomDock::Chip> {}, std::vector<RandomDock::Quick> {}, juce::StringArray {}, RandomDock::Words {});
    }
}

// Opens the dock held by slot with make, after closing every other open dock, or closes it.
template <typename Dock, typename Make>
void VornTembraEditor::toggleDock (std::unique_ptr<Dock>& slot, Make make)
{
    if (slot != nullptr)
        slot.reset();
    else
    {
        // The slot opened is empty, so closing every dock closes the others.
        if (padPanel != nullptr)
            toggleWxyz();
        randomDock.reset();
        resetPanel.reset();
        vaivenDock.reset();
        historyPanel.reset();
        slot = make();
        content.addAndMakeVisible (*slot);
    }
    layoutContent();
}

void VornTembraEditor::toggleRandomDock() { toggleDock (randomDock, makeToolDock); }

void VornTembraEditor::toggleResetPanel() { toggleDock (resetPanel, makeToolDock); }

void VornTembraEditor::toggleVaiven()
{
    toggleDock (vaivenDock, []
                { return std::make_unique<vorn::tembra::ui::VaivenDock>(); });
}

void VornTembraEditor::toggleHistory()
{
    toggleDock (historyPanel, []
                { return std::make_unique<vorn::tembra::ui::HistoryPanel>(); });
}

void VornTembraEditor::toggleWxyz()
{
    const bool opening = padPanel == nullptr;
    toggleDock (padPanel, []
                { return std::make_unique<vorn::pad::Panel>(); });
    wxyzKey.setToggleState (opening, juce::dontSendNotification);
    if (opening)
        padPanel->grabKeyboardFocus();
}

// Starts a WAV recording of what the instrument plays into the user's Recordings folder, or
// stops the one that runs. Showing the file in the file manager comes with the RECORD key.
void VornTembraEditor::toggleRecording()
{
    auto& recorder = processorRef.recorder;
    const double rate = processorRef.getSampleRate() > 0.0 ? processorRef.getSampleRate() : vorn::tembra::Recorder::fallbackSampleRate;
    if (recorder.isRecording())
    {
        recorder.stop();
        say ("RECORDED  |  " + juce::File (recorder.lastRecording()).getFileName().toUpperCase() + "  |  "
             + juce::String ((double) recorder.samplesRecorded() / rate, 1) + " S  |  MUSIC / KARVOLAB / VORN TEMBRA / RECORDINGS");
        return;
    }

    const auto folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Karvolab").getChildFile ("VORN TEMBRA").getChildFile ("Recordings");
    const auto file = folder.getNonexistentChildFile ("TEMBRA " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H-%M-%S"), ".wav", true);
    if (folder.createDirectory() && recorder.start (file, rate))
        say ("RECORDING  |  EVERYTHING TEMBRA PLAYS  |  CLICK RECORD AGAIN TO STOP");
    else
        say ("RECORD  |  COULD NOT WRITE INTO MUSIC / KARVOLAB / VORN TEMBRA / RECORDINGS");
}
