#pragma once

#include <functional>
#include <memory>

namespace vorn::tembra
{
    // Runs work while no message-thread code runs: at once on the message thread itself (or when
    // there is no message manager), otherwise on the calling thread while JUCE's message manager
    // lock holds the message thread still between two messages. The wait for that lock ends
    // after timeoutMs; work then does not run and the result is false, so a message thread that
    // is itself waiting for the caller cannot hang it.
    bool runWithMessageThreadHeld (const std::function<void()>& work, int timeoutMs);

    // The same hold for a stretch of code: hold() waits up to timeoutMs as above and is true
    // when the calling thread may go on with the message thread still (at once on the message
    // thread, or when there is no message manager); the hold ends with the object.
    class MessageThreadHold
    {
    public:
        MessageThreadHold();
        ~MessageThreadHold();
        bool hold (int timeoutMs);

        MessageThreadHold (const MessageThreadHold&) = delete;
        MessageThreadHold& operator= (const MessageThreadHold&) = delete;

    private:
        struct Held;
        std::unique_ptr<Held> held;
    };
}
