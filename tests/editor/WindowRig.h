#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

#include <cstdlib>

// JUCE's own step of its Linux message loop: the build forbids the modal loops that would pump
// messages for a test.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace vorn::test
{
    // Whether the test runs with an X display (make test runs every suite under Xvfb).
    inline bool haveDisplay() { return std::getenv ("DISPLAY") != nullptr; }

    // JUCE installs its X error handler only in a standalone application; a test process that
    // puts a window on screen keeps Xlib's default one, which ends the process at the first
    // harmless error, such as a window-manager property a bare virtual screen has no atom for.
    // Windows of a test go through this, which lets such errors pass.
    inline void tolerateXErrors()
    {
        static const bool done = []
        {
            using Handler = int (*) (void*, void*);
            if (void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY))
                if (auto set = reinterpret_cast<Handler (*) (Handler)> (::dlsym (x11, "XSetErrorHandler")))
                    set ([] (void*, void*)
                         { return 0; });
            return true;
        }();
        (void) done;
    }

    // Delivers the messages that arrive in the next ms milliseconds.
    inline void pumpMessages (int ms = 200)
    {
        tolerateXErrors();
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
    }

    // The modal alert window on screen, if one is.
    inline juce::AlertWindow* openAlert()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                return alert;
        return nullptr;
    }
}
