#include "processor/MessageThreadHold.h"

#include "StateRig.h"

#include <atomic>

// JUCE's own step of its Linux message loop; the build forbids the modal loops whose public
// form would pump messages for a test.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace vorn::test
{
    namespace
    {
        // A thread that runs one job once.
        class Worker : public juce::Thread
        {
        public:
            explicit Worker (std::function<void()> jobToRun) : juce::Thread ("test worker"), job (std::move (jobToRun)) {}
            ~Worker() override { stopThread (-1); }

            void run() override
            {
                job();
                done.store (true);
            }

            std::function<void()> job;
            std::atomic<bool> done { false };
        };

        // Delivers messages on this, the message thread, until flag is set or ten seconds passed.
        void pumpUntil (const std::atomic<bool>& flag)
        {
            const auto end = juce::Time::getMillisecondCounter() + 10000;
            while (! flag.load() && juce::Time::getMillisecondCounter() < end)
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
        }

        void pumpPending()
        {
            for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
            {
            }
        }

        TEST (MessageThreadHold, OnTheMessageThreadTheWorkRunsAtOnce)
        {
            bool ran = false;
            EXPECT_TRUE (tembra::runWithMessageThreadHeld ([&ran]
                                                           { ran = true; },
                                                           10));
            EXPECT_TRUE (ran);
        }

        TEST (MessageThreadHold, AnotherThreadRunsItsWorkWhileTheMessageThreadWaits)
        {
            std::atomic<bool> messageRan { false }, seenDuringWork { true }, held { false };

            Worker worker ([&]
                           { held.store (tembra::runWithMessageThreadHeld ([&]
                                                                           {
                    // A message posted now is not delivered until the work is over.
                    juce::MessageManager::callAsync ([&messageRan] { messageRan.store (true); });
                    juce::Thread::sleep (50);
                    seenDuringWork.store (messageRan.load()); },
                                                                           5000)); });
            ASSERT_TRUE (worker.startThread());
            pumpUntil (worker.done);
            pumpUntil (messageRan);

            EXPECT_TRUE (held.load());
            EXPECT_FALSE (seenDuringWork.load());
            EXPECT_TRUE (messageRan.load());
        }

        TEST (MessageThreadHold, AMessageThreadThatNeverComesRoundEndsTheWaitWithoutTheWork)
        {
            std::atomic<bool> ran { false }, held { true };
            Worker worker ([&]
                           { held.store (tembra::runWithMessageThreadHeld ([&ran]
                                                                           { ran.store (true); },
                                                                           50)); });
            ASSERT_TRUE (worker.startThread());

            // The message thread waits for the worker instead of dispatching.
            EXPECT_TRUE (worker.waitForThreadToExit (10000));
            EXPECT_FALSE (held.load());
            EXPECT_FALSE (ran.load());

            // The message that was posted for the lock is harmless afterwards.
            pumpPending();
        }

        using HostStateThreads = StateTest;

        // Long enough for a message thread that pumps to come round, short enough that a test
        // which sits out a stuck one stays quick.
        constexpr int shortWaitMs = 200;

        TEST_F (HostStateThreads, AStateAskedOffTheMessageThreadIsTheSameAsOnIt)
        {
            auto p = newProcessor();
            fillRichState (*p);
            const auto onMessageThread = saveState (*p);

            juce::MemoryBlock offThread;
            Worker worker ([&]
                           { p->getStateInformation (offThread); });
            ASSERT_TRUE (worker.startThread());
            pumpUntil (worker.done);

            ASSERT_TRUE (worker.done.load());
            EXPECT_TRUE (offThread == onMessageThread);

            // A state read off the message thread takes effect too.
            auto target = newProcessor();
            Worker reader ([&]
                           { target->setStateInformation (onMessageThread.getData(), (int) onMessageThread.getSize()); });
            ASSERT_TRUE (reader.startThread());
            pumpUntil (reader.done);
            EXPECT_EQ (target->held.currentPattern, 9);
        }

        TEST_F (HostStateThreads, AStuckMessageThreadGivesTheHostTheLastStateWritten)
        {
            auto p = newProcessor();
            p->offThreadWaitMs = shortWaitMs;
            const auto saved = saveState (*p);
            p->held.presetName = "NOT YET SAVED";

            juce::MemoryBlock offThread;
            Worker worker ([&]
                           { p->getStateInformation (offThread); });
            ASSERT_TRUE (worker.startThread());
            EXPECT_TRUE (worker.waitForThreadToExit (20000));
            pumpPending();

            EXPECT_TRUE (offThread == saved);
        }

        TEST_F (HostStateThreads, AStateGivenWhileTheMessageThreadIsStuckIsReadOnceItComesRound)
        {
            auto source = newProcessor();
            fillRichState (*source);
            const auto saved = saveState (*source);

            for (const bool goneBefore : { false, true })
            {
                SCOPED_TRACE (goneBefore ? "processor gone before" : "processor still there");
                auto p = newProcessor();
                p->offThreadWaitMs = shortWaitMs;
                Worker worker ([&]
                               { p->setStateInformation (saved.getData(), (int) saved.getSize()); });
                ASSERT_TRUE (worker.startThread());

                // The message thread waits for the host's thread instead of dispatching.
                EXPECT_TRUE (worker.waitForThreadToExit (20000));
                EXPECT_EQ (p->held.currentPattern, 0);

                if (goneBefore)
                {
                    // The read left behind finds no processor and does nothing.
                    p.reset();
                    pumpPending();
                    continue;
                }

                pumpPending();
                EXPECT_EQ (p->held.currentPattern, 9);
                EXPECT_TRUE (saveState (*p) == saved);
            }
        }

        // JUCE's LV2 wrapper chooses programs on the host's thread while its own message thread
        // runs the timers: the load runs while the message thread is held, like a state read, and
        // one chosen while that thread is stuck is loaded once it comes round.
        TEST_F (HostStateThreads, AProgramChosenOffTheMessageThreadLoadsWhileTheMessageThreadIsHeld)
        {
            auto p = newProcessor();
            Worker chooser ([&]
                            { p->setCurrentProgram (5); });
            ASSERT_TRUE (chooser.startThread());
            pumpUntil (chooser.done);
            ASSERT_TRUE (chooser.done.load());
            EXPECT_EQ (p->held.program, 5);
            EXPECT_EQ (p->getCurrentProgram(), 5);

            p->offThreadWaitMs = shortWaitMs;
            Worker stuck ([&]
                          { p->setCurrentProgram (7); });
            ASSERT_TRUE (stuck.startThread());
            EXPECT_TRUE (stuck.waitForThreadToExit (20000));
            EXPECT_EQ (p->held.program, 5) << "not loaded while the message thread is away";
            pumpPending();
            EXPECT_EQ (p->held.program, 7);
        }

        // Values set on a host's thread that holds the message thread still are not the user's:
        // they stay out of the history, and setValues says it recorded nothing.
        TEST_F (HostStateThreads, ValuesSetOffTheMessageThreadAreNotRecorded)
        {
            auto p = newProcessor();
            auto values = p->currentValues();
            values[17] = 2500.0f;
            const int units = p->undoManager.getNumberOfUnitsTakenUpByStoredCommands();

            std::atomic<bool> said { true };
            Worker worker ([&]
                           { tembra::runWithMessageThreadHeld ([&]
                                                               { said.store (p->setValues (values, "OFF THREAD")); },
                                                               5000); });
            ASSERT_TRUE (worker.startThread());
            pumpUntil (worker.done);
            ASSERT_TRUE (worker.done.load());

            EXPECT_FALSE (said.load());
            EXPECT_NEAR (p->currentValues()[17], 2500.0f, 0.5f) << "the value is set all the same";
            EXPECT_EQ (p->undoManager.getNumberOfUnitsTakenUpByStoredCommands(), units);
        }

        // JUCE's LV2 wrapper also makes and destroys the processor on the host's thread while its
        // message thread runs the timers: the destruction holds that thread still while the timer
        // stops, and a destruction while it is stuck still ends.
        TEST_F (HostStateThreads, AProcessorDestroyedOffTheMessageThreadStopsItsTimerFirst)
        {
            for (int round = 0; round < 3; ++round)
            {
                std::unique_ptr<VornTembraProcessor> p;
                Worker owner ([&]
                              {
                    p = newProcessor();
                    juce::Thread::sleep (3 * VornTembraProcessor::timerMs);
                    p.reset(); });
                ASSERT_TRUE (owner.startThread());
                pumpUntil (owner.done);
                EXPECT_TRUE (owner.done.load()) << round;
            }

            auto p = newProcessor();
            p->offThreadWaitMs = shortWaitMs;
            Worker stuck ([&]
                          { p.reset(); });
            ASSERT_TRUE (stuck.startThread());
            EXPECT_TRUE (stuck.waitForThreadToExit (20000));
            EXPECT_EQ (p, nullptr);
            pumpPending();
        }
    }
}
