#pragma once

#include <juce_core/juce_core.h>

namespace vorn::test
{
    // The standalone application of this build, found beside the test binary's folder.
    inline juce::File standaloneApplication()
    {
        const auto buildFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
        for (const auto& file : buildFolder.getChildFile ("VornTembra_artefacts").findChildFiles (juce::File::findFiles, true, "VORN TEMBRA"))
            if (file.getParentDirectory().getFileName() == "Standalone")
                return file;
        return {};
    }

    // The start of a shell script that runs the application given as its first argument with its
    // standard output going to the file in $out (none when empty) and waits up to 20 s for its
    // window (and, with the diagnostics on, up to 60 s more for its set-up): $pid is the
    // application, $window its window (empty when none came).
    constexpr const char* startApplicationScript = R"(
app="$1"
"$app" >>"${out:-/dev/null}" 2>/dev/null &
pid=$!
window=""
for i in $(seq 1 80); do
    window=$(xdotool search --name "VORN TEMBRA" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
# Setting the window up after its first fit gives it a new X window; with the diagnostics on,
# the window is looked for again once that is done ("VORN WINDOW").
if [ -n "$window" ] && [ -n "$VORN_WINDOW_CHECK" ] && [ -n "$out" ]; then
    for i in $(seq 1 240); do
        grep -q "^VORN WINDOW" "$out" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.25
    done
    window=$(xdotool search --name "VORN TEMBRA" 2>/dev/null | tail -n 1)
fi
)";

    // The end of such a script: stops the application and prints "WINDOW" with the window found
    // (or "none"), then "OUTPUT" and the application's standard output.
    constexpr const char* stopApplicationScript = R"(
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "WINDOW ${window:-none}"
echo OUTPUT
cat "$out"
exit 0
)";
}
