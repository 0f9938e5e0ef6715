#include "EditorRig.h"

#include "support/StandaloneApplication.h"

#include <juce_gui_basics/juce_gui_basics.h>

using vorn::test::EditorRig;

namespace
{
    // Starts the application on a virtual screen where the canvas is drawn at its own size. For
    // each key given as "name x y button" (canvas units, button 1 or 3) it pictures the screen,
    // clicks the key, pictures the menu and lets it go with Escape ("$2.<name>.0.png" and
    // ".1.png"). Last it opens the MIDI menu, takes its last item (the devices) with the keyboard
    // and looks for the device dialog.
    const juce::String script = "shot=\"$2\"; out=\"$2.out\"; keys=\"$3\"" + juce::String (vorn::test::startApplicationScript) + R"(
sleep 2
fit=$(grep "VORN FIT" "$out" | tail -n 1)
ex=$(echo "$fit" | sed 's/.*editor \([-0-9]*\) \([-0-9]*\) .*/\1/')
ey=$(echo "$fit" | sed 's/.*editor \([-0-9]*\) \([-0-9]*\) .*/\2/')
[ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5
echo "$keys" | tr ';' '\n' | while read -r name x y button; do
    [ -z "$name" ] && continue
    xdotool mousemove $((ex + 600)) $((ey + 330))
    sleep 0.6
    import -window root "$shot.$name.0.png"
    xdotool mousemove $((ex + x)) $((ey + y)) click "$button"
    sleep 0.8
    import -window root "$shot.$name.1.png"
    xdotool key Escape
    sleep 0.5
done
xdotool mousemove $((ex + $4)) $((ey + $5)) click 1
sleep 0.8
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
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "WINDOW ${window:-none}"
echo OUTPUT
cat "$out"
exit 0
)";

    juce::Rectangle<int> editorOf (juce::String const& fitLine)
    {
        const auto numbers = juce::StringArray::fromTokens (fitLine.fromFirstOccurrenceOf ("editor ", false, false).upToFirstOccurrenceOf ("  ", false, false), " ", "");
        if (numbers.size() != 4)
            return {};
        return { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue() };
    }

    // The share of pixels in area (screen coordinates) that differ between the two pictures.
    double changed (juce::Image const& a, juce::Image const& b, juce::Rectangle<int> area)
    {
        int differ = 0, all = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x, ++all)
                differ += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return all > 0 ? (double) differ / all : 0.0;
    }
}

TEST (StandaloneMenus, eachTopBarMenuOpensAtItsKeyAndTheMidiMenuOpensTheDevices)
{
    const auto app = vorn::test::standaloneApplication();
    ASSERT_TRUE (app.existsAsFile()) << "the standalone application is not built";
    const auto shot = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("menus");

    // Where the keys are, from the layout itself.
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> keys;
    juce::String keyList;
    juce::Rectangle<int> midi;
    {
        EditorRig rig (true);
        auto& e = *rig.editor;
        keys = { { "outs", e.outsKey.getBounds() }, { "midi", e.midiKey.getBounds() }, { "skin", e.skinKey.getBounds() }, { "previous", e.previousKey.getBounds() } };
        for (const auto& [name, r] : keys)
            keyList << name << " " << r.getCentreX() << " " << r.getCentreY() << " " << (name == "previous" ? 3 : 1) << ";";
        midi = e.midiKey.getBounds();
    }

    ::setenv ("VORN_WINDOW_CHECK", "1", 1);
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", "bash", "-c", script, "menus-check", app.getFullPathName(),
                                                  shot.getFullPathName(), keyList, juce::String (midi.getCentreX()), juce::String (midi.getCentreY()) }));
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (90000));
    ::unsetenv ("VORN_WINDOW_CHECK");
    ASSERT_TRUE (output.contains ("WINDOW ") && ! output.contains ("WINDOW none")) << output;

    juce::Rectangle<int> editor;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("VORN FIT"))
            editor = editorOf (line);
    ASSERT_EQ (editor.getWidth(), 1240) << output;

    for (const auto& [name, key] : keys)
    {
        const auto before = juce::ImageFileFormat::loadFrom (shot.getSiblingFile ("menus." + name + ".0.png"));
        const auto after = juce::ImageFileFormat::loadFrom (shot.getSiblingFile ("menus." + name + ".1.png"));
        ASSERT_TRUE (before.isValid() && after.isValid()) << name;
        const auto onScreen = key + editor.getPosition();
        // The menu hangs from the key: the canvas just under it is covered, the canvas well to
        // the left of it is not.
        const juce::Rectangle<int> under (onScreen.getX() + 4, onScreen.getBottom() + 8, 40, 30);
        const juce::Rectangle<int> aside (onScreen.getX() - 120, onScreen.getBottom() + 8, 60, 30);
        EXPECT_GT (changed (before, after, under), 0.3) << name;
        EXPECT_LT (changed (before, after, aside), 0.05) << name;
    }

    EXPECT_TRUE (output.contains ("DIALOG ") && ! output.contains ("DIALOG none")) << output;
}
