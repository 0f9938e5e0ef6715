/*
 * Checks recording from the editor's toggle down to the file on disk. Audio passes from
 * processBlock into the processor's recorder, which writes a stereo 24-bit wave file, while the
 * editor starts and stops it and shows the notices. The file is read back through JUCE and through
 * Python, so a second implementation judges its header. Other tests provoke trouble: a block too
 * large for the fifo, a folder that cannot be made and a file deleted during recording. The
 * recorder belongs to the processor, so it must keep running when the editor closes.
 */
#include "EditorRig.h"

#include "editor/Recorder.h"

#include <cmath>
#include <regex>
#include <vector>

using vorn::test::EditorRig;

namespace
{
    constexpr int blockSize = 512;

    // Plays blocks of the processor with a note at the start, keeping what the main output gave.
    juce::AudioBuffer<float> play (VornTembraProcessor& p, int blocks)
    {
        juce::AudioBuffer<float> out (2, blocks * blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            // The buffer needs a channel for each output of the processor, although only the first
            // two are kept. The note below starts with the first block of each call, and no
            // note-off follows.
            juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
            buffer.clear();
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, b * blockSize, buffer, c, 0, blockSize);
        }
        return out;
    }

    // What Python's own wave module reads in the file's header: channels, bytes per sample, rate
    // and frames.
    juce::String pythonWave (juce::File const& file)
    {
        juce::ChildProcess python;
        const juce::StringArray command { "python3", "-c",
                                          "import sys, wave\n"
                                          "w = wave.open(sys.argv[1], 'rb')\n"
                                          "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())",
                                          file.getFullPathName() };
        if (! python.start (command))
            return "python3 did not start";
        // Reading to the end of the output comes before the wait, so the child cannot get stuck on
        // a full pipe. A Python error comes back as text too and fails the comparison in the
        // caller.
        const auto text = python.readAllProcessOutput().trim();
        python.waitForProcessToFinish (10000);
        return text;
    }

    std::unique_ptr<juce::AudioFormatReader> readBack (juce::File const& file)
    {
        // The reader takes over the stream. The true argument has the stream deleted as well when
        // the file cannot be opened as a wave, and the result is then null.
        return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
    }
}

TEST (Recorder, namesFilesAfterTheLocalTimeAndNumbersASecondOneOfTheSameSecond)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("names");
    ASSERT_TRUE (folder.createDirectory());
    // juce::Time counts months from 0, so the 2 here becomes 03 in the file name.
    const juce::Time when (2031, 2, 4, 5, 6, 7, 0, true); // 4 March 2031, 05:06:07 local time

    const auto first = vorn::tembra::recordingFile (folder, when);
    EXPECT_EQ (first.getFileName(), "TEMBRA 2031-03-04 05-06-07.wav");
    // The number depends on which files exist, so this one must be created before the next call
    // can move on to (2), and that one before (3).
    ASSERT_TRUE (first.create());
    const auto second = vorn::tembra::recordingFile (folder, when);
    EXPECT_EQ (second.getFileName(), "TEMBRA 2031-03-04 05-06-07(2).wav");
    ASSERT_TRUE (second.create());
    EXPECT_EQ (vorn::tembra::recordingFile (folder, when).getFileName(), "TEMBRA 2031-03-04 05-06-07(3).wav");
}

TEST (Recorder, aRecordingHoldsTheMainOutputAsA24BitStereoFileThatPythonReads)
{
    EditorRig rig;
    auto& p = *rig.processor;
    // As a host starts it: the rate first, then the preparation.
    p.setRateAndBufferSizeDetails (44100.0, blockSize);
    p.prepareToPlay (44100.0, blockSize);

    rig.editor->toggleRecording();
    ASSERT_TRUE (p.recorder.isRecording());
    EXPECT_EQ (rig.editor->statusText(), "RECORDING  |  EVERYTHING TEMBRA PLAYS  |  CLICK RECORD AGAIN TO STOP");
    const juce::File file (p.recorder.lastRecording());
    EXPECT_EQ (file.getParentDirectory(), vorn::tembra::recordingsFolder());
    EXPECT_TRUE (std::regex_match (file.getFileName().toStdString(), std::regex (R"(TEMBRA \d{4}-\d\d-\d\d \d\d-\d\d-\d\d(\(\d+\))?\.wav)")))
        << file.getFileName();

    const auto played = play (p, 40);
    ASSERT_GT (played.getMagnitude (0, 0, played.getNumSamples()), 1.0e-3f) << "the test needs sound";

    rig.editor->toggleRecording();
    EXPECT_FALSE (p.recorder.isRecording());
    // 40 blocks of 512 make 20480 samples, and 20480 / 44100 is about 0.46 s, which the notice
    // below rounds to 0.5.
    EXPECT_EQ (p.recorder.samplesRecorded(), 40 * blockSize);
    EXPECT_EQ (rig.editor->statusText(), "RECORDED  |  " + file.getFileName().toUpperCase() + "  |  0.5 S  |  MUSIC / KARVOLAB / VORN TEMBRA / RECORDINGS");
    ASSERT_EQ (rig.revealed.size(), 1);
    EXPECT_EQ (rig.revealed[0], file);

    EXPECT_EQ (pythonWave (file), "2 3 44100 " + juce::String (40 * blockSize));

    auto reader = readBack (file);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> take (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&take, 0, take.getNumSamples(), 0, true, true));
    // A 24-bit sample has 2^23 steps between zero and full scale, so storing a value may shift it
    // by one step at most. A larger gap means the file holds other audio than was played.
    const float step = 1.0f / 8388608.0f; // 2^-23
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < take.getNumSamples(); ++s)
            ASSERT_LE (std::abs (take.getSample (c, s) - played.getSample (c, s)), step) << c << " " << s;
}

TEST (Recorder, beforeTheDeviceHasARateTheFileIs48000Hz)
{
    EditorRig rig;
    // Nothing has prepared the processor, so it has no rate to offer. No block is played either,
    // and the header must still be readable with 0 frames.
    ASSERT_LE (rig.processor->getSampleRate(), 0.0);
    rig.editor->toggleRecording();
    ASSERT_TRUE (rig.processor->recorder.isRecording());
    rig.editor->toggleRecording();
    EXPECT_EQ (pythonWave (juce::File (rig.processor->recorder.lastRecording())), "2 3 48000 0");
}

TEST (Recorder, theStopNoticeGivesTenthsOfASecondOrSaysWhatIsMissing)
{
    // 12.34 s at 1000 Hz.
    vorn::tembra::Recorder recorder;
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("tenths.wav");
    ASSERT_TRUE (recorder.start (file, 1000.0));
    const std::vector<float> block (1234, 0.1f);
    for (int b = 0; b < 10; ++b)
        recorder.feed (block.data(), block.data(), (int) block.size());
    recorder.stop();
    EXPECT_EQ (recorder.lengthText(), "12.3");

    using Gap = vorn::tembra::Recorder::Gap;
    EXPECT_EQ (vorn::tembra::recordingStopNotice ("take.wav", "12.3", Gap::none), "RECORDED  |  TAKE.WAV  |  12.3 S  |  MUSIC / KARVOLAB / VORN TEMBRA / RECORDINGS");
    // Either kind of gap must change the opening words. RECORDING does not contain RECORDED, so
    // the second check rules out just the wording of a complete take.
    for (const auto gap : { Gap::fellBehind, Gap::diskRefused })
    {
        const auto text = vorn::tembra::recordingStopNotice ("take.wav", "12.3", gap);
        EXPECT_TRUE (text.startsWith ("RECORDING INCOMPLETE  |  TAKE.WAV  |  ")) << text;
        EXPECT_FALSE (text.contains ("RECORDED"));
    }
}

TEST (Recorder, aRecordingTheDiskFellBehindOnStopsAsIncomplete)
{
    EditorRig rig;
    auto& p = *rig.processor;
    p.prepareToPlay (48000.0, blockSize);
    rig.editor->toggleRecording();
    play (p, 4);
    // One sample more than the fifo holds, handed over in a single feed, cannot fit however fast
    // the disk is, so the gap does not depend on timing.
    const std::vector<float> huge ((size_t) vorn::tembra::Recorder::fifoSamples + 1, 0.0f);
    p.recorder.feed (huge.data(), huge.data(), (int) huge.size());
    rig.editor->toggleRecording();
    EXPECT_TRUE (rig.editor->statusText().startsWith ("RECORDING INCOMPLETE  |  ")) << rig.editor->statusText();
}

TEST (Recorder, aPlainFileWhereTheFolderShouldBeGivesTheFailureNoticeAndNoFile)
{
    const auto folder = vorn::tembra::recordingsFolder();
    // The folder goes with its contents. Its parent must exist afterwards, because the plain file
    // that takes the folder's name is written into it.
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    EditorRig rig;
    rig.editor->toggleRecording();
    EXPECT_FALSE (rig.processor->recorder.isRecording());
    EXPECT_EQ (rig.editor->statusText(), "RECORD  |  COULD NOT WRITE INTO MUSIC / KARVOLAB / VORN TEMBRA / RECORDINGS");
    EXPECT_TRUE (folder.existsAsFile());
    EXPECT_EQ (folder.getParentDirectory().findChildFiles (juce::File::findFiles, true, "*.wav").size(), 0);
    EXPECT_TRUE (rig.revealed.isEmpty());
    // The plain file has to go, or later recordings could not create their folder. The checks
    // above are EXPECTs, which carry on after a failure and so still reach this line.
    folder.deleteFile();
}

TEST (Recorder, closingAndReopeningTheEditorKeepsTheRecording)
{
    EditorRig rig;
    auto& p = *rig.processor;
    p.prepareToPlay (48000.0, blockSize);
    rig.editor->toggleRecording();
    play (p, 5);
    // The path is kept to show that the reopened editor carries on with the same file. The three
    // calls of play, one of them without an editor, add up to 15 * 512 = 7680 frames.
    const auto path = p.recorder.lastRecording();

    rig.close();
    play (p, 5);
    EXPECT_TRUE (p.recorder.isRecording());
    rig.open();
    play (p, 5);
    rig.editor->toggleRecording();
    EXPECT_EQ (p.recorder.lastRecording(), path);
    EXPECT_EQ (pythonWave (juce::File (path)), "2 3 48000 " + juce::String (15 * blockSize));
    EXPECT_EQ (rig.revealed.size(), 1);
}

TEST (Recorder, aFileRemovedWhileRecordingIsNotRevealed)
{
    EditorRig rig;
    rig.editor->toggleRecording();
    ASSERT_TRUE (juce::File (rig.processor->recorder.lastRecording()).deleteFile());
    // The recorder itself met no gap, so the notice still says RECORDED. Only the reveal depends
    // on the file being there.
    rig.editor->toggleRecording();
    EXPECT_TRUE (rig.editor->statusText().startsWith ("RECORDED  |  "));
    EXPECT_TRUE (rig.revealed.isEmpty());
}
