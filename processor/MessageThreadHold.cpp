/*
 * Takes JUCE's message manager lock for the calling thread within a time limit. hold() tries the
 * lock while a LockWatchdog thread counts down and aborts the attempt when time runs out. A lock
 * gained moves into held, and the destructor releases it; runWithMessageThreadHeld wraps its work
 * in one such object.
 */
#include "processor/MessageThreadHold.h"

#include <juce_events/juce_events.h>

namespace vorn::tembra
{
    namespace
    {
        // Gives up a wait for the message manager lock once the time has passed.
        class LockWatchdog : public juce::Thread
        {
        public:
            LockWatchdog (const juce::MessageManager::Lock& lockToAbort, int waitMs)
                : juce::Thread ("VORN TEMBRA state wait"), lock (lockToAbort), timeoutMs (waitMs)
            {
            }

            ~LockWatchdog() override { finish(); }

            void run() override
            {
                if (! done.wait (timeoutMs))
                    lock.abort();
            }

            // Ends the watch and waits for the thread, so it never touches the lock afterwards.
            void finish()
            {
                // Signalled before the join, so run() wakes at once instead of sleeping out its
                // timeout; -1 then waits without a limit.
                done.signal();
                stopThread (-1);
            }

        private:
            const juce::MessageManager::Lock& lock;
            const int timeoutMs;
            juce::WaitableEvent done;
        };
    }

    struct MessageThreadHold::Held
    {
        juce::MessageManager::Lock lock;
    };

    MessageThreadHold::MessageThreadHold() = default;

    MessageThreadHold::~MessageThreadHold()
    {
        if (held != nullptr)
            held->lock.exit();
    }

    bool MessageThreadHold::hold (int timeoutMs)
    {
        // A repeated call takes no second lock, which keeps the destructor's single exit matched.
        if (held != nullptr)
            return true;

        // These cases return true with held still null, so the destructor has nothing to release.
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        if (messages == nullptr || messages->isThisTheMessageThread()
            || messages->currentThreadHasLockedMessageManager())
            return true;

        auto attempt = std::make_unique<Held>();
        bool gained = false;
        {
            // Declared after attempt, in an inner scope, so the thread is joined before its lock
            // can be destroyed, on the early return too.
            LockWatchdog watchdog (attempt->lock, timeoutMs);
            if (! watchdog.startThread())
                return false;
            gained = attempt->lock.tryEnter();
            watchdog.finish();
        }

        if (gained)
            held = std::move (attempt);
        return gained;
    }

    bool runWithMessageThreadHeld (const std::function<void()>& work, int timeoutMs)
    {
        MessageThreadHold hold;
        if (! hold.hold (timeoutMs))
            return false;
        work();
        return true;
    }
}
