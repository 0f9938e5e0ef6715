// The display's own declarations (its queue, its lock), before the first JUCE header; they stay
// in this file, away from the tests' own names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DisplayQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorn::test
{
    int readDisplayEventsIntoQueue()
    {
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = system != nullptr ? system->getDisplay() : nullptr;
        if (display == nullptr)
            return 0;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto& x = *juce::X11Symbols::getInstance();
        x.xSync (display, False);
        return x.xEventsQueued (display, QueuedAlready);
    }

    int awaitEventsInQueue (int count)
    {
        int queued = 0;
        for (int attempt = 0; attempt < 50 && queued < count; ++attempt)
        {
            queued = readDisplayEventsIntoQueue();
            if (queued < count)
                juce::Thread::sleep (40);
        }
        return queued;
    }
}
