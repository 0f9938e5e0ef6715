#pragma once

#include "processor/Recorder.h"

#include <juce_core/juce_core.h>

namespace vorn::tembra
{
    // Music / "Karvolab" / "VORN TEMBRA" / "Recordings" (not created by the call).
    juce::File recordingsFolder();

    // "TEMBRA YYYY-MM-DD HH-MM-SS.wav" in folder for that local time, or the next free name with
    // " (2)", " (3)" ... before ".wav" when one of that name exists.
    juce::File recordingFile (juce::File const& folder, juce::Time const& when);

    // What stopping says: "RECORDED ..." for a whole file, "RECORDING INCOMPLETE ..." with the
    // reason for one that lacks audio.
    juce::String recordingStopNotice (juce::String const& fileName, juce::String const& seconds, Recorder::Gap gap);

    // The notice of a recording that could not start.
    juce::String recordingFailedNotice();
}
