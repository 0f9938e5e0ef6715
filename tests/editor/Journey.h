#pragma once

#include "EditorRig.h"

#include "editor/WindowFit.h"
#include "editor/style/Mark.h"
#include "support/StandaloneApplication.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vorn::test
{
    // A program started in the background with its output in a file, stopped by its process id.
    struct Background
    {
        pid_t pid = -1;
        int status = 0;

        // Starts args with extra variables added to this process's environment; standard output and
        // error go to log, and file descriptor 3 to fd3 when one is given.
        bool start (juce::StringArray const& args, juce::StringPairArray const& variables, juce::File const& log, juce::File const& fd3 = {})
        {
            std::vector<std::string> argText, envText;
            for (const auto& a : args)
                argText.push_back (a.toStdString());
            for (char** e = environ; *e != nullptr; ++e)
            {
                const juce::String line (*e);
                if (! variables.containsKey (line.upToFirstOccurrenceOf ("=", false, false)))
                    envText.push_back (*e);
            }
            for (const auto& key : variables.getAllKeys())
                envText.push_back ((key + "=" + variables[key]).toStdString());
            std::vector<char*> argv, envp;
            for (auto& a : argText)
                argv.push_back (a.data());
            argv.push_back (nullptr);
            for (auto& e : envText)
                envp.push_back (e.data());
            envp.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            const auto logPath = log.getFullPathName().toStdString();
            posix_spawn_file_actions_addopen (&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            posix_spawn_file_actions_adddup2 (&actions, 1, 2);
            const auto fd3Path = fd3.getFullPathName().toStdString();
            if (fd3 != juce::File())
                posix_spawn_file_actions_addopen (&actions, 3, fd3Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
            const bool started = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
            posix_spawn_file_actions_destroy (&actions);
            if (! started)
                pid = -1;
            return started;
        }

        // True while it runs; reaps it once it has ended.
        bool running()
        {
            if (pid <= 0)
                return false;
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return false;
            }
            return true;
        }

        // Waits up to ms for it to end by itself.
        bool awaitEnd (int ms)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
            while (running() && juce::Time::getMillisecondCounter() < end)
                juce::Thread::sleep (50);
            return ! running();
        }

        // Asks it to end, waits up to ms, then kills it.
        void stop (int ms = 20000)
        {
            if (! running())
                return;
            ::kill (pid, SIGTERM);
            if (! awaitEnd (ms))
            {
                ::kill (pid, SIGKILL);
                awaitEnd (5000);
            }
        }

        bool endedCleanly() const { return pid == -1 && WIFEXITED (status) && WEXITSTATUS (status) == 0; }
    };

    // Waits up to ms for done, checking every tenth of a second; no wait is a guess of how fast
    // the machine is, only a bound on how long it may take.
    template <typename Done>
    bool awaitCondition (Done done, int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return done();
            juce::Thread::sleep (100);
        }
        return true;
    }

    // Runs a program to its end (within ms); its output, and whether it exited with 0.
    inline bool runProgram (juce::StringArray const& args, juce::String* output = nullptr, int ms = 60000)
    {
        juce::ChildProcess child;
        if (! child.start (args))
            return false;
        const auto text = child.readAllProcessOutput();
        if (output != nullptr)
            *output = text;
        return child.waitForProcessToFinish (ms) && child.getExitCode() == 0;
    }

    // One musician's journey through the built standalone application: a virtual screen of its own,
    // a JACK server of its own with the dummy driver (when asked for), the application started
    // with a fresh home folder, driven with xdotool and pictured with ImageMagick's import. The
    // application keeps its state where a user's copy does: it writes "filterState" into its
    // settings file when its window is closed, and the journey reads it back into a processor.
    class Journey
    {
    public:
        static constexpr int timeoutMs = 120000; // the bound of every wait for the application

        explicit Journey (bool withJack)
        {
            work = juce::File::createTempFile ("journey");
            work.createDirectory();
            home = work.getChildFile ("home");
            home.getChildFile (".config").createDirectory();
            for (const auto& tool : { "Xvfb", "xdotool", "xprop", "import", "python3" })
                if (! runProgram ({ "sh", "-c", juce::String ("command -v ") + tool }))
                    skipped = juce::String (tool) + " is not installed";
            if (skipped.isEmpty())
                startScreen();
            if (skipped.isEmpty() && withJack)
                startJack();
        }

        ~Journey()
        {
            releaseJackLock();
            app.stop (5000);
            if (jack.pid > 0)
            {
                // A server asked to stop while a client's end is not yet cleared hangs: one
                // request goes to it first.
                jackPorts();
                jack.stop();
            }
            screen.stop();
            work.deleteRecursively();
        }

        // Why the journey cannot run here; empty when it can.
        juce::String skipped;
        juce::File work, home;
        juce::Rectangle<int> editor; // the canvas on the screen
        float scale = 1.0f;          // screen pixels per canvas unit
        juce::Point<float> canvasAt; // where the canvas starts inside the editor

        // Starts the application and waits for its window's first fit (and, with a JACK server,
        // for its JACK outputs); false when none came.
        bool open()
        {
            // JUCE looks for JACK servers once, as the application starts; a look that meets
            // the registry busy with another server finds none, and a user starts it again.
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                if (! start())
                    return false;
                if (server.isEmpty())
                    break;
                awaitCondition ([this]
                                { return ! app.running() || jackPorts().contains ("VORN TEMBRA:out_2"); },
                                timeoutMs);
                if (jackPorts().contains ("VORN TEMBRA:out_2"))
                {
                    skipped.clear();
                    break;
                }
                problem = "the application's JACK outputs did not appear: " + jackPorts();
                if (! appLog().loadFileAsString().contains ("Cannot open JuceJackDummy client"))
                    return false;
                // A server whose clients cannot open, time after time, is a JACK that cannot run
                // here.
                skipped = "the application could not open a JACK client on the dummy server: " + appLog().loadFileAsString();
                if (attempt == 0)
                    app.stop (timeoutMs);
            }
            releaseJackLock();
            if (server.isNotEmpty() && ! jackPorts().contains ("VORN TEMBRA:out_2"))
                return false;
            awaitCondition ([this]
                            { return windowId().isNotEmpty(); },
                            timeoutMs);
            // A click where nothing is, the status line, gives the editor the keyboard.
            xdotool ({ "windowfocus", "--sync", windowId() });
            click ({ 600, 56 });
            return app.running();
        }

        // Closes the window with its close button, as a user quits, and waits for the application
        // to end; true when it ended by itself with 0.
        bool quit()
        {
            xdotool ({ "mousemove", juce::String (editor.getRight() + 4 - 20), juce::String (editor.getY() - 13), "click", "1" });
            return app.awaitEnd (timeoutMs) && app.endedCleanly();
        }

        // Asks the window to close as a window manager does (WM_DELETE_WINDOW), whatever is open
        // in it, and waits for the application to end; true when it ended by itself with 0.
        bool closeByWindowManager()
        {
            const juce::String script = R"py(
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(2)
e = Event()
e.client.type = 33
e.client.window = int(sys.argv[1])
e.client.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.client.format = 32
e.client.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
e.client.data[1] = 0
if not x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(e)):
    sys.exit(3)
x.XFlush(d)
x.XCloseDisplay(d)
)py";
            const auto file = work.getChildFile ("close_window.py");
            file.replaceWithText (script);
            if (! runProgram ({ "env", "DISPLAY=" + display, "python3", file.getFullPathName(), windowId() }))
                return false;
            return app.awaitEnd (timeoutMs) && app.endedCleanly();
        }

        bool running() { return app.running(); }

        // Why open, a recording or a picture failed, with the application's output.
        juce::String log() const { return problem + "\n" + appLog().loadFileAsString(); }

        // Input, at canvas coordinates --------------------------------------------------------

        juce::Point<int> onScreen (juce::Point<float> canvas) const
        {
            return { editor.getX() + juce::roundToInt (canvasAt.x + canvas.x * scale), editor.getY() + juce::roundToInt (canvasAt.y + canvas.y * scale) };
        }

        bool xdotool (juce::StringArray args)
        {
            args.insert (0, "DISPLAY=" + display);
            args.insert (0, "env");
            args.insert (2, "xdotool");
            return runProgram (args);
        }

        juce::StringArray moveTo (juce::Point<float> canvas) const
        {
            const auto p = onScreen (canvas);
            return { "mousemove", juce::String (p.x), juce::String (p.y) };
        }

        // A click with a button (1 left, 3 right) and modifier keys held ("alt", "shift", "ctrl").
        bool click (juce::Point<float> canvas, int button = 1, juce::String const& modifiers = {})
        {
            auto args = moveTo (canvas);
            if (modifiers.isNotEmpty())
                args.addArray ({ "keydown", modifiers });
            args.addArray ({ "click", juce::String (button) });
            if (modifiers.isNotEmpty())
                args.addArray ({ "keyup", modifiers });
            return xdotool (args);
        }

        // A drag with the left button through a few points between from and to.
        bool drag (juce::Point<float> from, juce::Point<float> to, int steps = 8)
        {
            auto args = moveTo (from);
            args.addArray ({ "mousedown", "1" });
            for (int i = 1; i <= steps; ++i)
            {
                args.addArray ({ "sleep", "0.05" });
                args.addArray (moveTo (from + (to - from) * ((float) i / (float) steps)));
            }
            args.addArray ({ "sleep", "0.05", "mouseup", "1" });
            return xdotool (args);
        }

        // Keys as xdotool names them ("space", "ctrl+z", "Down").
        bool key (juce::StringArray const& keys)
        {
            juce::StringArray args { "key", "--delay", "60" };
            args.addArray (keys);
            return xdotool (args);
        }

        bool type (juce::String const& text) { return xdotool ({ "type", "--delay", "60", text }); }

        // The editor's places ----------------------------------------------------------------

        // The top bar's keys begin after the wordmark, whose width comes from its lettering.
        static float wordmark()
        {
            return std::ceil ((vorn::mark::wordUnits ("VORN") + vorn::mark::wordUnits ("TEMBRA")) * 15.0f / 48.0f + 16.5f);
        }
        static juce::Point<float> presetKey() { return { wordmark() + 88.0f + 75.0f, 29.0f }; }
        static juce::Point<float> saveKey() { return { wordmark() + 88.0f + 150.0f + 2.0f + 24.0f + 8.0f + 23.0f, 29.0f }; }
        static juce::Point<float> sequenceTab() { return { wordmark() + 583.0f, 29.0f }; }
        static juce::Point<float> recordKey() { return { wordmark() + 721.0f, 29.0f }; }
        static juce::Point<float> iconKey (int i) { return { 1008.0f + 26.0f * (float) i + 13.0f, 29.0f }; } // RANDOM, UNDO, REDO, HISTORY, RESET, WXYZ, MIDI
        static juce::Point<float> skinKey() { return { 1204.0f, 29.0f }; }
        // Trig key j (0..15) of the desk.
        static juce::Point<float> trigKey (int j) { return { 8.0f + 41.0f + 290.0f * (float) (j / 4) + 70.0f * (float) (j % 4) + 31.0f, 568.0f + 270.0f }; }
        // Encoder i (0..7) of the desk.
        static juce::Point<float> encoder (int i) { return { 8.0f + 634.0f + 70.0f * (float) (i % 4) + 30.0f, 568.0f + (i < 4 ? 18.0f : 100.0f) + 30.0f }; }
        // A point of the middle view, in the view's own pixels.
        static juce::Point<float> inView (juce::Point<float> p) { return p + juce::Point<float> (8.0f, 64.0f); }

        // Pictures ---------------------------------------------------------------------------

        // The whole screen as it is now; invalid when it could not be taken.
        juce::Image picture()
        {
            const auto file = work.getChildFile ("screen.png");
            file.deleteFile();
            if (! runProgram ({ "env", "DISPLAY=" + display, "import", "-window", "root", file.getFullPathName() }))
                return {};
            return juce::ImageFileFormat::loadFrom (file);
        }

        juce::Colour at (juce::Image const& image, juce::Point<float> canvas) const
        {
            const auto p = onScreen (canvas);
            return image.isValid() ? image.getPixelAt (p.x, p.y) : juce::Colour();
        }

        // Pictures the screen again until seen holds for the picture, within the bound: that
        // picture, or an invalid image when seen never held.
        template <typename Seen>
        juce::Image awaitPicture (Seen seen, int ms = timeoutMs)
        {
            juce::Image image;
            if (awaitCondition ([&]
                                { image = picture();
                                  return image.isValid() && seen (image); },
                                ms))
                return image;
            return {};
        }

        // Waits until the pixel at a canvas point differs from before; true when it did.
        bool awaitChange (juce::Point<float> canvas, juce::Colour before, int ms = timeoutMs)
        {
            return awaitPicture ([&] (juce::Image const& i)
                                 { return at (i, canvas) != before; },
                                 ms)
                .isValid();
        }

        // Whether any pixel within radius canvas units of centre differs between two pictures.
        bool differsNear (juce::Image const& now, juce::Image const& before, juce::Point<float> centre, int radius = 28) const
        {
            for (int dy = -radius; dy <= radius; dy += 2)
                for (int dx = -radius; dx <= radius; dx += 2)
                    if (at (now, centre + juce::Point<float> ((float) dx, (float) dy)) != at (before, centre + juce::Point<float> ((float) dx, (float) dy)))
                        return true;
            return false;
        }

        // Waits until the screen near a canvas point differs from before (a menu opened there, a
        // knob turned); true when it did.
        bool awaitChangeNear (juce::Point<float> centre, juce::Image const& before, int radius = 28)
        {
            return awaitPicture ([&] (juce::Image const& now)
                                 { return differsNear (now, before, centre, radius); })
                .isValid();
        }

        // The window ---------------------------------------------------------------------------

        // The "VORN FIT" lines the application wrote so far.
        juce::StringArray fitLines() const
        {
            juce::StringArray lines;
            for (const auto& line : juce::StringArray::fromLines (appLog().loadFileAsString()))
                if (line.startsWith ("VORN FIT"))
                    lines.add (line);
            return lines;
        }

        // Waits for more than count fits and takes the last one as the editor's place.
        bool awaitFit (int count)
        {
            if (! awaitCondition ([&]
                                  { return ! app.running() || fitLines().size() > count; },
                                  timeoutMs))
                return false;
            const auto lines = fitLines();
            if (lines.size() <= count)
                return false;
            fits = lines.size();
            editor = editorOf (lines[lines.size() - 1]);
            const auto placement = vorn::fit::placeCanvas (editor.getWidth(), editor.getHeight());
            scale = placement.scale;
            canvasAt = { placement.x, placement.y };
            return ! editor.isEmpty();
        }
        int fits = 0;

        // The first window named name (a regular expression); empty while there is none.
        juce::String windowId (juce::String const& name = "^VORN TEMBRA$")
        {
            juce::String out;
            runProgram ({ "env", "DISPLAY=" + display, "xdotool", "search", "--name", name }, &out);
            return juce::StringArray::fromLines (out.trim())[0];
        }

        // Waits for a window named name to show; its place on the screen, empty when none came.
        juce::Rectangle<int> awaitWindow (juce::String const& name)
        {
            juce::Rectangle<int> area;
            awaitCondition ([&]
                            {
                                const auto id = windowId (name);
                                juce::String out;
                                if (id.isEmpty() || ! runProgram ({ "env", "DISPLAY=" + display, "xdotool", "getwindowgeometry", "--shell", id }, &out))
                                    return false;
                                juce::StringPairArray v;
                                for (const auto& line : juce::StringArray::fromLines (out))
                                    v.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
                                area = { v["X"].getIntValue(), v["Y"].getIntValue(), v["WIDTH"].getIntValue(), v["HEIGHT"].getIntValue() };
                                return ! area.isEmpty(); },
                            timeoutMs);
            return area;
        }

        // How many windows show on the screen: the application's, and each menu, dialog or
        // tooltip it opens over it ("^" matches every name, an empty one too).
        int visibleWindows()
        {
            juce::String out;
            runProgram ({ "env", "DISPLAY=" + display, "xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", "^" }, &out);
            return juce::StringArray::fromLines (out.trim()).size();
        }

        // Whether a window at least 60 pixels high shows beside the application's: a menu of a
        // few lines or a dialog, never a tooltip.
        bool menuShows()
        {
            juce::String out;
            runProgram ({ "env", "DISPLAY=" + display, "xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", "^" }, &out);
            const auto main = windowId();
            for (const auto& id : juce::StringArray::fromLines (out.trim()))
            {
                juce::String shape;
                if (id == main || ! runProgram ({ "env", "DISPLAY=" + display, "xdotool", "getwindowgeometry", "--shell", id }, &shape))
                    continue;
                if (shape.fromFirstOccurrenceOf ("HEIGHT=", false, false).getIntValue() >= 60)
                    return true;
            }
            return false;
        }

        // Waits for a menu opened by the last click: a window more than windowsBefore shows, one
        // of them a menu's size, and the screen near a point changes from before, so keys sent
        // next reach the menu.
        bool awaitMenu (int windowsBefore, juce::Image const& before, juce::Point<float> near)
        {
            return awaitCondition ([&]
                                   { return visibleWindows() > windowsBefore && menuShows(); },
                                   timeoutMs)
                   && awaitChangeNear (near, before);
        }

        // A click at a point of the screen.
        bool clickScreen (juce::Point<int> p) { return xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y), "click", "1" }); }

        // What the application keeps ---------------------------------------------------------

        // The wrapper's settings file and the editor's.
        juce::File wrapperSettings() const { return home.getChildFile (".config/VORN TEMBRA.settings"); }
        juce::File editorSettings() const { return home.getChildFile (".config/Karvolab/VORN TEMBRA.settings"); }
        juce::File musicFolder (juce::String const& sub) const { return home.getChildFile ("Music/Karvolab/VORN TEMBRA").getChildFile (sub); }

        // A value of a JUCE properties file; empty when the file or the key is missing.
        static juce::String setting (juce::File const& file, juce::String const& key)
        {
            if (auto xml = juce::parseXML (file.loadFileAsString()))
                for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                    if (value->getStringAttribute ("name") == key)
                        return value->getStringAttribute ("val");
            return {};
        }

        // A processor holding the state the application saved when it ended; null when none.
        std::unique_ptr<VornTembraProcessor> savedProcessor() const
        {
            juce::MemoryBlock state;
            if (! state.fromBase64Encoding (setting (wrapperSettings(), "filterState")) || state.isEmpty())
                return nullptr;
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
            auto processor = std::make_unique<VornTembraProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            processor->setStateInformation (state.getData(), (int) state.getSize());
            return processor;
        }

        // Writes the wrapper's audio settings before the application starts: JACK, on the
        // server's system ports, as a user chooses it in the Options.
        void chooseJack() const
        {
            wrapperSettings().replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
)");
        }

        // Sound --------------------------------------------------------------------------------

        juce::String jackPorts()
        {
            juce::String out;
            runProgram ({ "env", "JACK_DEFAULT_SERVER=" + server, "timeout", "20", "jack_lsp" }, &out);
            return out;
        }

        // Records seconds of the application's main output from JACK; empty when it failed.
        juce::AudioBuffer<float> recordOutput (int seconds)
        {
            const auto file = work.getChildFile ("output.wav");
            file.deleteFile();
            juce::String out;
            // The buffer holds the whole recording, so a disk thread late on a loaded machine
            // drops nothing.
            const bool done = runProgram ({ "env", "JACK_DEFAULT_SERVER=" + server, "timeout", juce::String (seconds + 30), "jack_rec", "-f",
                                            file.getFullPathName(), "-d", juce::String (seconds), "-b", "32", "-B",
                                            juce::String (seconds * 48000 * 2 + 65536), "VORN TEMBRA:out_1", "VORN TEMBRA:out_2" },
                                          &out, (seconds + 40) * 1000);
            if (! done || out.containsIgnoreCase ("overrun"))
            {
                problem = "jack_rec: " + out;
                return {};
            }
            return readWav (file);
        }

        static juce::AudioBuffer<float> readWav (juce::File const& file)
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
            if (reader == nullptr || reader->lengthInSamples <= 0)
                return {};
            juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
            return buffer;
        }

        static float peak (juce::AudioBuffer<float> const& b)
        {
            float p = 0.0f;
            for (int c = 0; c < b.getNumChannels(); ++c)
                p = std::max (p, b.getMagnitude (c, 0, b.getNumSamples()));
            return p;
        }

        juce::String display, server;

    private:
        // Starts the application and waits for its window's first fit.
        bool start()
        {
            fits = 0;
            const auto program = standaloneApplication();
            if (! program.existsAsFile())
            {
                problem = "the standalone application is not built";
                return false;
            }
            appLog().deleteFile();
            juce::StringPairArray variables;
            variables.set ("HOME", home.getFullPathName());
            variables.set ("DISPLAY", display);
            variables.set ("VORN_WINDOW_CHECK", "1");
            if (server.isNotEmpty())
                variables.set ("JACK_DEFAULT_SERVER", server);
            if (! app.start ({ program.getFullPathName() }, variables, appLog()))
            {
                problem = "the application did not start";
                return false;
            }
            // Setting the window up after its first fit gives it a new X window: the journey
            // looks for it once that is done ("VORN WINDOW").
            if (! awaitFit (0)
                || ! awaitCondition ([this]
                                     { return ! app.running() || appLog().loadFileAsString().contains ("VORN WINDOW"); },
                                     timeoutMs))
            {
                problem = "its window did not show: " + appLog().loadFileAsString();
                return false;
            }
            return true;
        }

        void startScreen()
        {
            const auto numberFile = work.getChildFile ("display");
            if (! screen.start ({ "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1200x24", "-noreset", "-nolisten", "tcp" }, {},
                                work.getChildFile ("xvfb.log"), numberFile)
                || ! awaitCondition ([&]
                                     { return ! screen.running() || numberFile.loadFileAsString().trim().isNotEmpty(); },
                                     timeoutMs)
                || ! screen.running())
            {
                skipped = "the virtual screen (Xvfb) did not start: " + work.getChildFile ("xvfb.log").loadFileAsString();
                return;
            }
            display = ":" + numberFile.loadFileAsString().trim();
            // JUCE reads a window manager's atoms once, as it opens the display; a bare server has
            // none until a client asks for them.
            for (const auto* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                                      "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE" })
                runProgram ({ "env", "DISPLAY=" + display, "xprop", "-root", "-f", "VORN_TEST_ATOM", "32a", "-set", "VORN_TEST_ATOM", atom });
        }

        void startJack()
        {
            for (const auto& tool : { "jackd", "jack_wait", "jack_lsp", "jack_rec" })
                if (! runProgram ({ "sh", "-c", juce::String ("command -v ") + tool }))
                {
                    skipped = juce::String (tool) + " is not installed";
                    return;
                }
            // Servers and clients that start at the same time share JACK's registry, where one may
            // find another half made: the journeys start theirs one at a time, until the
            // application's outputs show.
            jackLock = ::open ("/tmp/vorn-journey-jack.lock", O_RDWR | O_CREAT, 0666);
            awaitCondition ([this]
                            { return jackLock < 0 || ::flock (jackLock, LOCK_EX | LOCK_NB) == 0; },
                            timeoutMs);
            static int count = 0;
            server = "vorn-journey-" + juce::String ((int) ::getpid()) + "-" + juce::String (++count);
            juce::StringPairArray variables;
            variables.set ("JACK_NO_AUDIO_RESERVATION", "1");
            const auto log = work.getChildFile ("jackd.log");
            // -S: each cycle waits for every client, so a client late on a loaded machine still
            // gives every block; clients get two seconds per cycle.
            // Servers starting at the same time share JACK's registry, and a client may find it
            // busy: the check is asked again while the server runs.
            if (jack.start ({ "jackd", "--no-realtime", "-S", "-t", "2000", "-n", server, "-d", "dummy", "-r", "48000", "-p", "512" }, variables, log)
                && awaitCondition ([&]
                                   {
                                       // jack_wait -c exits with 0 either way and says which.
                                       juce::String said;
                                       runProgram ({ "env", "JACK_DEFAULT_SERVER=" + server, "timeout", "20", "jack_wait", "-c" }, &said);
                                       return ! jack.running() || juce::StringArray::fromLines (said).contains ("running"); },
                                   timeoutMs)
                && jack.running())
                return;
            jack.stop();
            skipped = "the JACK server with the dummy driver did not start: " + log.loadFileAsString();
        }

        juce::File appLog() const { return work.getChildFile ("app.log"); }
        void releaseJackLock()
        {
            if (jackLock >= 0)
                ::close (jackLock);
            jackLock = -1;
        }

        int jackLock = -1;
        Background screen, jack, app;
        juce::String problem;
    };
}
