/*
 * Runs one click of the RECORD key: it either starts a new recording or ends the running one, and
 * reports the outcome on the status line. A start prepares the folder, picks a free file name and
 * hands both file and sample rate to the processor's recorder. A stop then asks that same recorder
 * for the file, its length and any gap, so the editor keeps no recording state of its own.
 */
#include "editor/Recorder.h"
#include "editor/VornTembraEditor.h"

// The RECORD key's recording: the file and its name come from here, the writer's hand-over to the
// audio thread is the processor's recorder, which outlives the editor.

namespace vorn::tembra
{
    namespace
    {
        constexpr const char* recordingsPlace = "MUSIC / KARVOLAB / VORN TEMBRA / RECORDINGS";
    }

    juce::File recordingsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
            .getChildFile ("Karvolab")
            .getChildFile ("VORN TEMBRA")
            .getChildFile ("Recordings");
    }

    juce::File recordingFile (juce::File const& folder, juce::Time const& when)
    {
        return folder.getNonexistentChildFile ("TEMBRA " + when.formatted ("%Y-%m-%d %H-%M-%S"), ".wav", true);
    }

    juce::String recordingStopNotice (juce::String const& fileName, juce::String const& seconds, Recorder::Gap gap)
    {
        const auto name = fileName.toUpperCase();
        // Only a refused write withholds the length as a fact: the seconds become an upper bound,
        // "LESS THAN 12.5 S".
        switch (gap)
        {
            case Recorder::Gap::fellBehind:
                return "RECORDING INCOMPLETE  |  " + name + "  |  " + seconds + " S  |  THE DISK FELL BEHIND: SOME OF IT IS MISSING";
            case Recorder::Gap::diskRefused:
                return "RECORDING INCOMPLETE  |  " + name + "  |  THE DISK REFUSED DATA: THE FILE HOLDS LESS THAN " + seconds + " S";
            case Recorder::Gap::none: break;
        }
        return "RECORDED  |  " + name + "  |  " + seconds + " S  |  " + recordingsPlace;
    }

    juce::String recordingFailedNotice() { return "RECORD  |  COULD NOT WRITE INTO " + juce::String (recordingsPlace); }
}

void VornTembraEditor::toggleRecording()
{
    auto& recorder = processorRef.recorder;

    if (recorder.isRecording())
    {
        // Stop comes first, because the notice below reads the file, length and gap of the
        // finished recording.
        recorder.stop();
        const juce::File file (recorder.lastRecording());
        say (vorn::tembra::recordingStopNotice (file.getFileName(), recorder.lengthText(), recorder.gap()));
        // Revealing is optional: it needs both a file on disk and a handler that has been set.
        if (file.existsAsFile() && revealFile)
            revealFile (file);
        return;
    }

    const auto folder = vorn::tembra::recordingsFolder();
    // An existing folder counts as success, so later recordings pass here too. On failure the
    // recorder is never started.
    if (! folder.createDirectory() || ! folder.isDirectory())
    {
        say (vorn::tembra::recordingFailedNotice());
        return;
    }

    if (! recorder.start (vorn::tembra::recordingFile (folder, juce::Time::getCurrentTime()), processorRef.getSampleRate()))
    {
        say (vorn::tembra::recordingFailedNotice());
        return;
    }
    say ("RECORDING  |  EVERYTHING TEMBRA PLAYS  |  CLICK RECORD AGAIN TO STOP");
}
