// Window benchmark: paints the editor's whole 1240 x 900 canvas into an image, again and again,
// for each scene (a middle view, a desk page, an open dock) and prints the frames painted per
// second of CPU, one line per scene: scene=<name> fps=<frames>. The board shows a factory preset
// that has played for a second, so its lamps, levels and cords are those of a playing board.
//
// Usage: bench_window [seconds] [scene ...]. Without arguments every scene paints for 3 s of
// CPU, in nine slices taken in turns with the other scenes; a shorter time and a choice of scenes
// serve profiling.
//
// bench_window --standalone-settings <file> writes the standalone application's settings file
// for bench/standalone_cpu.sh instead: JACK as the audio device and, as the state it opens with,
// the same factory preset the board shows here.

#include "bench/BenchClock.h"
#include "editor/VornTembraEditor.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    using vorn::tembra::bench::threadCpuSeconds;

    constexpr double kDefaultSeconds = 3.0;
    constexpr int kWarmUpFrames = 3;
    constexpr int kSlices = 9;
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    const char* const kPreset = "GRAVE DE MINA";

    // How a scene sets the window up before its frames are painted. A scene is one line here.
    struct Scene
    {
        const char* name;
        std::function<void (VornTembraEditor&)> setUp;
    };

    std::function<void (VornTembraEditor&)> deskPage (int page)
    {
        return [page] (VornTembraEditor& e)
        {
            e.showSequence (false);
            e.selectPage (page);
        };
    }

    const std::vector<Scene>& scenes()
    {
        static const std::vector<Scene> all {
            { "board", [] (VornTembraEditor& e)
              { e.showSequence (false); } },
            { "sequence", [] (VornTembraEditor& e)
              { e.showSequence (true); } },
            { "desk_trig", deskPage (0) },
            { "desk_src", deskPage (1) },
            { "desk_fltr", deskPage (2) },
            { "desk_amp", deskPage (3) },
            { "desk_env", deskPage (4) },
            { "desk_lfo", deskPage (5) },
            { "desk_line", deskPage (6) },
            { "desk_fx", deskPage (7) },
            { "dock_random", [] (VornTembraEditor& e)
              { e.toggleRandomDock(); } },
            { "dock_reset", [] (VornTembraEditor& e)
              { e.toggleResetPanel(); } },
            { "dock_history", [] (VornTembraEditor& e)
              { e.toggleHistory(); } },
            { "dock_vaiven", [] (VornTembraEditor& e)
              { e.toggleVaiven(); } },
            { "dock_pad", [] (VornTembraEditor& e)
              { e.toggleWxyz(); } },
        };
        return all;
    }

    // A processor as the standalone application makes it, with the preset loaded.
    std::unique_ptr<VornTembraProcessor> presetProcessor()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto p = std::make_unique<VornTembraProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        for (int i = 0; i < p->getNumPrograms(); ++i)
            if (p->getProgramName (i) == kPreset)
                p->setCurrentProgram (i);
        return p;
    }

    // The preset playing for a second.
    std::unique_ptr<VornTembraProcessor> playingProcessor()
    {
        auto p = presetProcessor();
        p->prepareToPlay (kRate, kBlock);
        p->standalonePlay().store (true);
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        juce::ScopedNoDenormals noDenormals;
        for (int b = 0; b < (int) (kRate / kBlock); ++b)
            p->processBlock (buffer, midi);
        return p;
    }

    // One scene's window, painting its whole canvas on demand.
    struct Painter
    {
        explicit Painter (Scene const& s) : scene (s), processor (playingProcessor()), editor (std::make_unique<VornTembraEditor> (*processor))
        {
            editor->setSize (1240, 900);
            scene.setUp (*editor);
            editor->timerCallback(); // the refresh: the display record and every lamp
            for (int i = 0; i < kWarmUpFrames; ++i)
                paint();
        }

        ~Painter()
        {
            editor.reset();
            processor->releaseResources();
        }

        void paint()
        {
            juce::Graphics g (image);
            editor->content.paintEntireComponent (g, true);
        }

        // Paints for about seconds of CPU; the frames per CPU second of this slice.
        double slice (double seconds)
        {
            long frames = 0;
            const double start = threadCpuSeconds();
            double used = 0.0;
            while (used < seconds)
            {
                paint();
                ++frames;
                used = threadCpuSeconds() - start;
            }
            return (double) frames / used;
        }

        Scene const& scene;
        std::unique_ptr<VornTembraProcessor> processor;
        std::unique_ptr<VornTembraEditor> editor;
        juce::Image image { juce::Image::ARGB, 1240, 900, true };
        std::vector<double> rates;
    };

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 == 1 ? v[v.size() / 2]
                                                   : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    }

    // The standalone application's settings, in the framework's format: JACK on the server's
    // system ports, and the preset as the state the application restores.
    bool writeStandaloneSettings (juce::File const& file)
    {
        juce::MemoryBlock state;
        presetProcessor()->getStateInformation (state);
        juce::PropertiesFile settings (file, {});
        juce::XmlElement device ("DEVICESETUP");
        device.setAttribute ("deviceType", "JACK");
        device.setAttribute ("audioOutputDeviceName", "system");
        device.setAttribute ("audioInputDeviceName", "system");
        settings.setValue ("audioSetup", &device);
        settings.setValue ("filterState", state.toBase64Encoding());
        return state.getSize() > 0 && settings.save();
    }

    // The editor and the processor write their settings and files under HOME: a folder of the
    // run's own, removed at the end.
    struct TemporaryHome
    {
        TemporaryHome()
        {
            char pattern[] = "/tmp/vorn-bench-home-XXXXXX";
            if (const char* made = ::mkdtemp (pattern); made != nullptr)
            {
                folder = made;
                ::setenv ("HOME", made, 1);
                ::unsetenv ("XDG_MUSIC_DIR");
                ::unsetenv ("XDG_CONFIG_HOME");
            }
        }
        ~TemporaryHome()
        {
            if (folder.isNotEmpty())
                juce::File (folder).deleteRecursively();
        }
        juce::String folder;
    };
}

int main (int argc, char** argv)
{
    TemporaryHome home;
    if (home.folder.isEmpty())
    {
        std::fprintf (stderr, "no temporary folder for HOME\n");
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc == 3 && std::strcmp (argv[1], "--standalone-settings") == 0)
        return writeStandaloneSettings (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])) ? 0 : 1;

    double seconds = kDefaultSeconds;
    std::vector<const Scene*> chosen;
    for (int i = 1; i < argc; ++i)
    {
        if (const double s = std::atof (argv[i]); s > 0.0)
        {
            seconds = s;
            continue;
        }
        const Scene* found = nullptr;
        for (const auto& scene : scenes())
            if (std::strcmp (scene.name, argv[i]) == 0)
                found = &scene;
        if (found == nullptr)
        {
            std::fprintf (stderr, "usage: %s [seconds] [scene ...]; scenes:", argv[0]);
            for (const auto& scene : scenes())
                std::fprintf (stderr, " %s", scene.name);
            std::fprintf (stderr, "\n");
            return 2;
        }
        chosen.push_back (found);
    }
    if (chosen.empty())
        for (const auto& scene : scenes())
            chosen.push_back (&scene);

    // The scenes paint in turns, slice by slice, so a change in the machine's speed during the
    // run touches all alike; each scene's figure is the median of its slices.
    std::vector<std::unique_ptr<Painter>> painters;
    for (const auto* scene : chosen)
        painters.push_back (std::make_unique<Painter> (*scene));
    for (int s = 0; s < kSlices; ++s)
        for (auto& painter : painters)
            painter->rates.push_back (painter->slice (seconds / kSlices));
    for (auto& painter : painters)
        std::printf ("scene=%s fps=%.1f\n", painter->scene.name, median (painter->rates));
    return 0;
}
