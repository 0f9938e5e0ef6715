/*
 * Runs the standalone application on a virtual X screen and checks, with mouse and key events sent
 * from outside, that the last item of its MIDI menu opens the device dialog. An editor made in the
 * test's own process only tells where the MIDI key lies. The script adds that point to the
 * editor's screen position, which it cuts from the last "VORN FIT" line. The result comes back as
 * text, so the test judges the "WINDOW", "VORN FIT" and "DIALOG" lines of the output.
 */
#include "EditorRig.h"

#include "support/StandaloneApplication.h"

#include <juce_gui_basics/juce_gui_basics.h>

using vorn::test::EditorRig;

namespace
{
    // Starts the application on a virtual screen, opens the MIDI menu at the key given in canvas
    // units, takes its last item (the devices) with the keyboard and looks for the device dialog.
    const juce::String script = "out=\"$2.out\"" + juce::String (vorn::test::startApplicationScript) + R"sh(
sleep 1
fit=$(grep "VORN FIT" "$out" | tail -n 1)
ex=$(echo "$fit" | sed 's/.*editor \([-0-9]*\) \([-0-9]*\) .*/\1/')
ey=$(echo "$fit" | sed 's/.*editor \([-0-9]*\) \([-0-9]*\) .*/\2/')
[ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5
# A menu is a window of its own at least 60 high (a tooltip is lower); the keys go to it once it
# shows, and the click is tried again while none came.
menu_shows() {
    local id
    for id in $(xdotool search --onlyvisible --maxdepth 1 --name "^" 2>/dev/null); do
        [ "$id" = "$window" ] && continue
        [ "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed -n 's/^HEIGHT=//p')" -ge 60 ] 2>/dev/null && return 0
    done
    return 1
}
for click in 1 2 3; do
    xdotool mousemove $((ex + $3)) $((ey + $4)) click 1
    for i in $(seq 1 40); do
        menu_shows && break 2
        sleep 0.25
    done
done
sleep 0.3
xdotool key Up
sleep 0.2
xdotool key Return
dialog=""
for i in $(seq 1 20); do
    dialog=$(xdotool search --onlyvisible --name "Audio/MIDI Settings" 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    sleep 0.25
done
echo "DIALOG ${dialog:-none}"
)sh" + juce::String (vorn::test::stopApplicationScript);
}

TEST (StandaloneDevices, theMidiMenuOpensTheStandalonesDeviceDialog)
{
    const auto app = vorn::test::standaloneApplication();
    ASSERT_TRUE (app.existsAsFile()) << "the standalone application is not built";
    const auto shot = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("devices");

    // Where the MIDI key is, from the layout itself.
    juce::Rectangle<int> midi;
    {
        // The rig is gone at the end of this block, before the application starts; only the
        // rectangle is kept.
        EditorRig rig (true);
        midi = rig.editor->midiKey.getBounds();
    }

    ::setenv ("VORN_WINDOW_CHECK", "1", 1);
    juce::ChildProcess child;
    // After "bash -c" and the script the next word becomes $0, so "devices-check" is just a name:
    // $1 is the application, $2 the base path of the output file, $3 and $4 the key's centre.
    ASSERT_TRUE (child.start (juce::StringArray { "bash", VORN_OWN_SCREEN, "1600x1200x24", "bash", "-c", script, "devices-check", app.getFullPathName(),
                                                  shot.getFullPathName(), juce::String (midi.getCentreX()), juce::String (midi.getCentreY()) }));
    // Reads until the child closes its output and only then waits, so a full pipe cannot block the
    // child. The 90 s bound starts after the reading.
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (90000));
    ::unsetenv ("VORN_WINDOW_CHECK");
    // "WINDOW none" contains "WINDOW " too, so the second condition is what tells a found window
    // from a missing one.
    ASSERT_TRUE (output.contains ("WINDOW ") && ! output.contains ("WINDOW none")) << output;

    // The last fit wins, the same one the script takes with "tail -n 1".
    juce::Rectangle<int> editor;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("VORN FIT"))
            editor = vorn::test::editorOf (line);
    // The script adds the key's canvas position without scaling it, which hits the key only when
    // the editor is drawn at the canvas's full width of 1240.
    ASSERT_EQ (editor.getWidth(), 1240) << output;

    EXPECT_TRUE (output.contains ("DIALOG ") && ! output.contains ("DIALOG none")) << output;
}
