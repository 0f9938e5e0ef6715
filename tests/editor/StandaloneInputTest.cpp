#include "EditorRig.h"

#include "support/StandaloneApplication.h"

#include <juce_gui_basics/juce_gui_basics.h>

using vorn::test::editorOf;

namespace
{
    // Starts the application on a virtual screen where the canvas is drawn at its own size, clicks
    // the status line and pictures the screen ("$2.0.png"), then after each step of the script's input: "q" (trig key
    // 1), ctrl-z (its undo), a click on the FLTR page key ("$2.1.png" .. "$2.3.png"). Each picture
    // is retaken until the pixel the step should change has changed, within a bound, so a loaded
    // machine only makes it wait longer.
    const juce::String script = "shot=\"$2\"; out=\"$2.out\"" + juce::String (vorn::test::startApplicationScript) + R"sh(
for i in $(seq 1 120); do
    grep -q "^VORN FIT" "$out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
sleep 1
fit=$(grep "^VORN FIT" "$out" | tail -n 1)
ex=$(echo "$fit" | sed 's/.*editor \([-0-9]*\) \([-0-9]*\) .*/\1/')
ey=$(echo "$fit" | sed 's/.*editor \([-0-9]*\) \([-0-9]*\) .*/\2/')
[ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
# A click on the status line, where nothing is, puts the focus inside the editor before the first
# key comes, however long the application takes to get to its events.
xdotool mousemove $((ex + 600)) $((ey + 56)) click 1
# picture N X Y: pictures the screen into "$shot.N.png" and prints the pixel at canvas (X, Y).
picture() { import -window root "$shot.$1.png"; convert "$shot.$1.png" -format "%[hex:p{$((ex + $2)),$((ey + $3))}]" info:; }
# await N X Y BEFORE: pictures again until the pixel differs from BEFORE, for up to 30 s.
await() {
    for i in $(seq 1 120); do
        [ "$(picture "$1" "$2" "$3")" != "$4" ] && return
        sleep 0.25
    done
}
unlit=$(picture 0 80 828)
xdotool key q
await 1 80 828 "$unlit"
lit=$(picture 1 80 828)
xdotool key ctrl+z
await 2 80 828 "$lit"
before=$(picture 2 341 771)
xdotool mousemove $((ex + 354)) $((ey + 771)) click 1
await 3 341 771 "$before"
)sh" + juce::String (vorn::test::stopApplicationScript);

}

TEST (StandaloneInput, keysAndAClickReachTheDeskThroughTheWindow)
{
    const auto app = vorn::test::standaloneApplication();
    ASSERT_TRUE (app.existsAsFile()) << "the standalone application is not built";
    const auto shot = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("input");

    ::setenv ("VORN_WINDOW_CHECK", "1", 1);
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "bash", VORN_OWN_SCREEN, "1600x1200x24", "bash", "-c", script, "input-check",
                                                  app.getFullPathName(), shot.getFullPathName() }));
    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE (child.waitForProcessToFinish (180000));
    ::unsetenv ("VORN_WINDOW_CHECK");
    ASSERT_TRUE (output.contains ("WINDOW ") && ! output.contains ("WINDOW none")) << output;

    juce::Rectangle<int> editor;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("VORN FIT"))
            editor = editorOf (line);
    ASSERT_EQ (editor.getWidth(), 1240) << output;

    juce::Image pictures[4];
    for (int i = 0; i < 4; ++i)
    {
        pictures[i] = juce::ImageFileFormat::loadFrom (shot.getSiblingFile ("input." + juce::String (i) + ".png"));
        ASSERT_TRUE (pictures[i].isValid()) << i;
    }
    const auto at = [&] (int picture, int x, int y)
    { return pictures[picture].getPixelAt (editor.getX() + x, editor.getY() + y); };
    // The lamps' gradients may round a channel differently from one drawing to the next.
    const auto near = [] (juce::Colour c, juce::uint32 wanted)
    {
        const juce::Colour w (wanted);
        return std::abs (c.getRed() - w.getRed()) <= 2 && std::abs (c.getGreen() - w.getGreen()) <= 2 && std::abs (c.getBlue() - w.getBlue()) <= 2;
    };

    constexpr juce::uint32 unlit = 0xff3a1a16, lineOne = 0xffe9b45c, fltrLamp = 0xff6fb9e4, srcLamp = 0xffeb8c4b;
    EXPECT_EQ (at (0, 80, 828).getARGB(), unlit);
    EXPECT_TRUE (near (at (1, 80, 828), lineOne)) << "q set step 1's trig: " << at (1, 80, 828).toString();
    EXPECT_EQ (at (2, 80, 828).getARGB(), unlit) << "ctrl-z took it back";

    EXPECT_TRUE (near (at (2, 292, 771), srcLamp)) << "SRC is the first page: " << at (2, 292, 771).toString();
    EXPECT_FALSE (near (at (2, 341, 771), fltrLamp));
    EXPECT_TRUE (near (at (3, 341, 771), fltrLamp)) << at (3, 341, 771).toString();
    EXPECT_FALSE (near (at (3, 292, 771), srcLamp)) << at (3, 292, 771).toString();
}
