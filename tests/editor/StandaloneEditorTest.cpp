/*
 * Runs the standalone application on virtual screens of a chosen size and checks how its window
 * opens: the reported window properties, the fitted size, the stored skin and scale, and that it
 * prints nothing unless asked. Each test calls runStandalone, which runs the script and returns
 * the printed lines with a picture of the screen. The script writes "PICTURE" into the same file
 * as the application's output, so the order of lines tells which fit belongs to the picture and
 * which came after the move. Pixels are then looked up through that fit.
 */
#include "EditorRig.h"

#include "support/StandaloneApplication.h"

#include <juce_gui_basics/juce_gui_basics.h>

using vorn::test::editorOf;
using vorn::test::EditorRig;

namespace
{
    // Starts the application on a virtual X server of its own with the given screen, waits for
    // its window and its first fit, takes a picture of the screen, moves the window until a fit
    // follows the move and stops the application. Every wait has a bound and none
    // is a fixed guess of how fast a loaded machine is. The application's standard output
    // follows the line "OUTPUT".
    const juce::String script = "shot=\"$2\"; out=\"$2.out\"" + juce::String (vorn::test::startApplicationScript) + R"sh(
fits() { grep -c "^VORN FIT" "$out" 2>/dev/null || true; }
# Waits up to 60 s for more than $1 "VORN FIT" lines; without the check variable nothing is
# printed, so it only gives the window time to paint.
await_fit() {
    if [ -z "$VORN_WINDOW_CHECK" ]; then sleep 2; return; fi
    for i in $(seq 1 240); do
        [ "$(fits)" -gt "$1" ] && return
        kill -0 "$pid" 2>/dev/null || return
        sleep 0.25
    done
}
await_fit 0
sleep 1
import -window root "$shot"
echo PICTURE >>"$shot.out"
# The move is tried again at another place while no fit follows it, so a move the window
# missed while the machine was busy cannot end the run without one. The window is looked up
# again for each move: setting it up can give it a new X window after the first search.
before=$(fits)
if [ -n "$window" ]; then
    for place in "40 60" "90 110" "140 160" "190 210"; do
        now=$(xdotool search --onlyvisible --name "VORN TEMBRA" 2>/dev/null | tail -n 1)
        xdotool windowmove "${now:-$window}" $place
        for i in $(seq 1 30); do
            [ "$(fits)" -gt "$before" ] && break 2
            kill -0 "$pid" 2>/dev/null || break 2
            sleep 0.25
        done
    done
    echo "MOVES  windows $(xdotool search --name "VORN TEMBRA" 2>/dev/null | tr '\n' ' ') $(xdotool getwindowgeometry "$window" 2>&1 | tr '\n' ' ') display $DISPLAY alive $(kill -0 "$pid" 2>/dev/null && echo yes || echo no)" >>"$out"
fi
)sh" + juce::String (vorn::test::stopApplicationScript);

    // What one run leaves for the tests to judge. The window's result has a field of its own
    // because it is read from the whole output, while the lines start after the "OUTPUT" marker.
    struct Run
    {
        // Also holds the script's own "PICTURE" and "MOVES" lines, which it appends to the same
        // file.
        juce::StringArray lines; // the application's output
        // Not valid when the picture could not be loaded, so check isValid before reading pixels.
        juce::Image screen;
        bool windowFound = false;
    };

    // The check text becomes VORN_WINDOW_CHECK: "1" makes the application print its "VORN" lines,
    // an empty text keeps it quiet. The screen is given as width x height x depth. GoogleTest's
    // ASSERT macros cannot be used in a function that returns a value, so failures here are only
    // recorded and a Run comes back regardless; callers must assert windowFound themselves before
    // they rely on the rest.
    Run runStandalone (juce::String const& check, juce::String const& screen = "1000x700x24")
    {
        Run run;
        const auto app = vorn::test::standaloneApplication();
        EXPECT_TRUE (app.existsAsFile()) << "the standalone application is not built";
        const auto shot = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("screen.png");

        ::setenv ("VORN_WINDOW_CHECK", check.toRawUTF8(), 1);
        juce::ChildProcess child;
        EXPECT_TRUE (child.start (juce::StringArray { "bash", VORN_OWN_SCREEN, screen, "bash", "-c", script, "window-check",
                                                      app.getFullPathName(), shot.getFullPathName() }));
        // Blocks until the child closes its output, so by the time the picture is loaded below the
        // script has written it.
        const auto output = child.readAllProcessOutput();
        EXPECT_TRUE (child.waitForProcessToFinish (120000));
        ::unsetenv ("VORN_WINDOW_CHECK");

        run.windowFound = output.contains ("WINDOW ") && ! output.contains ("WINDOW none");
        // Without the marker this gives an empty text and so no lines; a test that expects lines
        // to be absent must also prove that the output was read.
        run.lines = juce::StringArray::fromLines (output.fromFirstOccurrenceOf ("OUTPUT\n", false, false));
        run.lines.removeEmptyStrings();
        run.screen = juce::ImageFileFormat::loadFrom (shot);
        return run;
    }

    // Keeps the printed order, so the first entry is the earliest and the last the latest. The
    // result is empty when nothing matches.
    juce::StringArray linesStarting (Run const& run, juce::String const& start)
    {
        juce::StringArray found;
        for (const auto& line : run.lines)
            if (line.startsWith (start))
                found.add (line);
        return found;
    }

    // Where the editor was when the screen was pictured: the last "VORN FIT" line before.
    juce::Rectangle<int> editorAtPicture (Run const& run)
    {
        // Stays empty, with width 0, when no fit was printed before the picture.
        juce::Rectangle<int> editor;
        for (const auto& line : run.lines)
        {
            // Fits after this line belong to the moved window and would give a position the
            // picture does not show.
            if (line == "PICTURE")
                break;
            if (line.startsWith ("VORN FIT"))
                editor = editorOf (line);
        }
        return editor;
    }

    // The screen's colour at a point of the canvas, the canvas being the editor's whole area.
    juce::uint32 canvasPixel (Run const& run, juce::Rectangle<int> editor, float x, float y)
    {
        // The canvas is 1240 units wide. With an editor 876 wide s is about 0.706, so canvas point
        // (600, 5) lies at (423, 3) from the editor's corner; the casts cut the fraction off.
        const float s = (float) editor.getWidth() / 1240.0f;
        return run.screen.getPixelAt (editor.getX() + (int) (x * s), editor.getY() + (int) (y * s)).getARGB();
    }
}

TEST (StandaloneEditor, opensFittedToTheScreenAndReportsItsWindow)
{
    const auto run = runStandalone ("1");
    ASSERT_TRUE (run.windowFound) << run.lines.joinIntoString ("\n");

    const auto windows = linesStarting (run, "VORN WINDOW");
    // A mere expectation is enough here: indexing a StringArray out of range gives an empty
    // string, so the next check fails with a message instead of crashing.
    EXPECT_EQ (windows.size(), 1) << run.lines.joinIntoString ("\n");
    // The framework's title bar stays, with its Options button (the device settings).
    EXPECT_TRUE (windows[0].startsWith ("VORN WINDOW  native no  close yes  minimise yes  zoom yes  edges resize yes")) << windows[0];
    const auto fits = linesStarting (run, "VORN FIT");
    // The script moves the window until the count of fits grows, so a second line shows that the
    // move was noticed.
    ASSERT_GE (fits.size(), 2) << "one at the start, one after the move:\n"
                               << run.lines.joinIntoString ("\n");
    EXPECT_TRUE (fits[0].endsWith ("inside yes")) << fits[0];

    for (const auto& fit : fits)
    {
        // The same size is wanted from every fit, so the move must not resize the editor. 876 by
        // 636 is the 1240 by 900 canvas at about 0.706, small enough for the 1000 by 700 screen.
        EXPECT_EQ (editorOf (fit).getWidth(), 876) << fit;
        EXPECT_EQ (editorOf (fit).getHeight(), 636) << fit;
    }
    const auto pictured = editorAtPicture (run);
    // The picture is taken before the move and the last fit comes after it, so equal positions
    // would mean that the editor stayed where it was.
    EXPECT_NE (editorOf (fits[fits.size() - 1]).getPosition(), pictured.getPosition()) << "moved";

    ASSERT_TRUE (run.screen.isValid());
    EXPECT_EQ (canvasPixel (run, pictured, 600, 5), 0xff151a21u) << run.lines.joinIntoString ("\n");
}

TEST (StandaloneEditor, anEmptyCheckVariablePrintsNothing)
{
    // With no fits to count, the script tries all four places and waits 30 times 0.25 s at each,
    // so this run spends about 30 s on the moves while the application lives.
    const auto run = runStandalone ("");
    ASSERT_TRUE (run.windowFound);
    EXPECT_TRUE (linesStarting (run, "VORN").isEmpty()) << run.lines.joinIntoString ("\n");
    // Empty lines would pass the check above as well; this line proves that the script got as far
    // as the picture and that its output arrived.
    EXPECT_TRUE (run.lines.contains ("PICTURE")) << "the output was read";
}

TEST (StandaloneEditor, theStoredSkinAndScaleOpenTheWindow)
{
    // Both values have to be stored before the run, as the application is to open with them.
    EditorRig::store ("skin", 0);
    EditorRig::store ("scale", 0.5);
    // This screen has room for the whole 1240 by 900 canvas, so the size is set by the stored
    // scale: 1240 * 0.5 = 620 and 900 * 0.5 = 450.
    const auto run = runStandalone ("1", "1600x1200x24");
    ASSERT_TRUE (run.windowFound);
    const auto fits = linesStarting (run, "VORN FIT");
    ASSERT_FALSE (fits.isEmpty()) << run.lines.joinIntoString ("\n");
    const auto editor = editorAtPicture (run);
    EXPECT_EQ (editor.getWidth(), 620) << fits[0];
    EXPECT_EQ (editor.getHeight(), 450) << fits[0];
    ASSERT_TRUE (run.screen.isValid());
    // The first test finds 0xff151a21 at this same canvas point, so the colour tells the stored
    // skin from the one shown there.
    EXPECT_EQ (canvasPixel (run, editor, 600, 5), 0xff1a1917u);
}
