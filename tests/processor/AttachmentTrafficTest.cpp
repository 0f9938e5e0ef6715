#include "ProcessorRig.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <vector>

// JUCE's own step of its Linux message loop; the build forbids the modal loops whose public
// form would pump messages for a test.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// What a MIDI-mapped move costs the audio thread once the window's parameter attachments listen.
// The instrument's own part of the path takes no lock and allocates nothing; JUCE's part, which
// these tests measure and pin (JUCE 7.0.5, Linux):
// - setValueNotifyingHost enters two mutexes for every move: the parameter's listener lock and
//   the lock of the parameter tree's listener list for that parameter;
// - an attachment on the parameter (ParameterAttachment, and the slider, button and combo-box
//   attachments built on it) asks MessageManager::isThisTheMessageThread, which enters a mutex,
//   and posts its AsyncUpdater's message through MessageManager::postMessageToSystemQueue, which
//   enters the message queue's lock twice (around the write that wakes the message thread);
// - the queue gives its storage back whenever the message thread empties it, so the first post
//   after that allocates: one allocation per block while an idle editor keeps up.
// So each mapped move takes 2 locks without attachments and 5 with one, and each block with
// moves allocates once. The audio thread waits only when the message thread holds the queue's
// lock at that moment: rarely (up to 4 waits in 8000 locks in these runs).
namespace
{
    constexpr int blockSize = 256;
    constexpr int numMapped = 8;
    constexpr int numBlocks = 200;
    constexpr int numAttachments = VornTembraProcessor::numParams; // an editor's worth

    // Mapped control c, CC 20 + c on channel 1, drives line c's CUTOFF.
    int targetOf (int c) { return c * vorn::tembra::kParamsPerLine + 17; }

    struct Figures
    {
        long moves = 0, allocations = 0, locks = 0, waits = 0;
    };

    void pumpMessages()
    {
        for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    // The device's thread: runs blocks in which every mapped control arrives at a new value and
    // counts, around processBlock alone, what the thread allocated and which locks it entered.
    class AudioThread : public juce::Thread
    {
    public:
        AudioThread (VornTembraProcessor& p, bool lockstep) : juce::Thread ("test audio"), processor (p), inStep (lockstep) {}
        ~AudioThread() override { stopThread (-1); }

        void run() override
        {
            auto buffer = vorn::test::blockFor (processor, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            for (int b = 0; b < numBlocks && ! threadShouldExit(); ++b)
            {
                if (inStep)
                    go.wait (-1);

                midi.clear();
                for (int c = 0; c < numMapped; ++c)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + c, (b % 2 == 0 ? 20 : 100) + c), c);
                {
                    const vorn::test::AllocationCounter counter;
                    processor.processBlock (buffer, midi);
                    figures.allocations += counter.count();
                    figures.locks += counter.locks();
                    figures.waits += counter.lockWaits();
                }
                figures.moves += numMapped;

                if (inStep)
                    blockDone.signal();
                else
                    juce::Thread::sleep (1);
            }
            finished.store (true);
        }

        VornTembraProcessor& processor;
        const bool inStep;
        juce::WaitableEvent go, blockDone;
        std::atomic<bool> finished { false };
        Figures figures;
    };

    class AttachmentTraffic : public testing::Test
    {
    protected:
        void SetUp() override
        {
            for (int c = 0; c < numMapped; ++c)
                processor->midiMap->linkUser (vorn::MidiMap::controlChange, 1, 20 + c, targetOf (c));
            processor->prepareToPlay (48000.0, blockSize);
        }

        // Made on the message thread, as the editor makes its knobs' and keys' attachments.
        void attachEveryParameter()
        {
            for (int i = 0; i < numAttachments; ++i)
                attachments.push_back (std::make_unique<juce::ParameterAttachment> (*processor->params[(size_t) i], [this] (float)
                                                                                    { ++delivered; }));
            pumpMessages();
            delivered = 0;
        }

        // In lockstep the message thread delivers everything posted after each block, as an idle
        // editor does within a tick; free-running it delivers all along, meeting the audio thread
        // at the queue's lock.
        Figures play (bool lockstep)
        {
            AudioThread audio (*processor, lockstep);
            EXPECT_TRUE (audio.startThread (juce::Thread::Priority::highest));
            for (int b = 0; lockstep && b < numBlocks; ++b)
            {
                audio.go.signal();
                EXPECT_TRUE (audio.blockDone.wait (10000));
                pumpMessages();
            }
            const auto end = juce::Time::getMillisecondCounter() + 20000;
            while (! audio.finished.load() && juce::Time::getMillisecondCounter() < end)
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
            EXPECT_TRUE (audio.waitForThreadToExit (10000));
            pumpMessages();

            // The moves did reach their parameters.
            for (int c = 0; c < numMapped; ++c)
                EXPECT_NEAR (processor->params[(size_t) targetOf (c)]->getValue(), (float) (100 + c) / 127.0f, 1.0e-6f);
            return audio.figures;
        }

        static void report (const char* what, const Figures& f)
        {
            std::cout << "[ FIGURES  ] " << what << ": " << f.moves << " mapped moves, " << f.allocations
                      << " allocations, " << f.locks << " locks entered, " << f.waits << " of them waited\n";
        }

        std::unique_ptr<VornTembraProcessor> processor = vorn::test::makeProcessor();
        std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
        std::atomic<int> delivered { 0 };
    };
}

TEST_F (AttachmentTraffic, withoutListenersAMappedMoveAllocatesNothingAndEntersOnlyTheParametersListenerLock)
{
    const auto f = play (true);
    report ("no attachments", f);

    EXPECT_EQ (f.moves, numBlocks * numMapped);
    EXPECT_EQ (f.allocations, 0);
    if (vorn::test::AllocationCounter::countsLocks())
    {
        // setValueNotifyingHost's two locks; nothing of ours locks.
        EXPECT_EQ (f.locks, 2 * f.moves);
        EXPECT_EQ (f.waits, 0);
    }
}

TEST_F (AttachmentTraffic, withAnEditorsAttachmentsEachMappedMovePostsAMessageThroughTheQueuesLock)
{
    attachEveryParameter();
    ASSERT_EQ ((int) attachments.size(), numAttachments);

    const auto f = play (true);
    report ("440 attachments, delivered after every block", f);

    EXPECT_EQ (f.moves, numBlocks * numMapped);
    EXPECT_EQ (delivered.load(), f.moves) << "every move woke its attachment on the message thread";
    if (vorn::test::AllocationCounter::countsMalloc())
    {
        // JUCE's message queue gives its storage back when the message thread empties it, so the
        // first post of each block grows it again: one allocation per block for eight posts, a
        // second one when a timer's message was already waiting.
        EXPECT_GE (f.allocations, numBlocks);
        EXPECT_LE (f.allocations, 2 * numBlocks);
    }
    if (vorn::test::AllocationCounter::countsLocks())
    {
        // setValueNotifyingHost's two locks, the message-thread check and the queue's lock twice.
        EXPECT_EQ (f.locks, 5 * f.moves);
    }
}

TEST_F (AttachmentTraffic, aMessageThreadDeliveringAllAlongMeetsTheAudioThreadAtTheQueuesLock)
{
    attachEveryParameter();

    const auto f = play (false);
    report ("440 attachments, delivered all along", f);

    EXPECT_EQ (f.moves, numBlocks * numMapped);
    EXPECT_GT (delivered.load(), 0);
    // A move whose attachment still waits for delivery posts nothing more.
    EXPECT_LE (f.allocations, f.moves);
    if (vorn::test::AllocationCounter::countsLocks())
    {
        EXPECT_GE (f.locks, 2 * f.moves);
        EXPECT_LE (f.locks, 5 * f.moves);
        EXPECT_LE (f.waits, f.locks);
    }
}
