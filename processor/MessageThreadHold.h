#pragma once

#include <functional>

namespace vorn::tembra
{
    // Runs work while no message-thread code runs: at once on the message thread itself (or when
    // there is no message manager), otherwise on the calling thread while JUCE's message manager
    // lock holds the message thread still between two messages. The wait for that lock ends
    // after timeoutMs; work then does not run and the result is false, so a message thread that
    // is itself waiting for the caller cannot hang it.
    bool runWithMessageThreadHeld (const std::function<void()>& work, int timeoutMs);
}
