// The display's own declarations (its queue, its lock) come with JUCE's window headers only when
// asked for, before the first JUCE header.
#if defined(__linux__) || defined(__FreeBSD__)
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "editor/WindowEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace vorn::window
{
    void deliverWaitingEvents()
    {
#if JUCE_LINUX || JUCE_BSD
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = system != nullptr && system->isX11Available() ? system->getDisplay() : nullptr;
        if (display == nullptr)
            return;

        int waiting = 0, connection = -1;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            auto& x = *juce::X11Symbols::getInstance();
            // Only what the queue holds already: this reads nothing from the connection.
            waiting = x.xEventsQueued (display, QueuedAlready);
            connection = x.xConnectionNumber (display);
        }
        // The loop's own handler for the connection takes every queued event and returns once
        // none is left, so the events go exactly where a readable connection would send them.
        if (waiting > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
#endif
    }
}
