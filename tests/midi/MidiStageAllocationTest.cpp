#include "TestProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Counts every heap allocation made on the test's thread while counting is switched on: the
// global operator new, and malloc, calloc and realloc, which JUCE's containers (the MidiBuffer
// among them) use directly. Outside a counting scope every call goes straight to the C library,
// so the other tests of this binary are unaffected.
namespace
{
    thread_local bool counting = false;
    thread_local long allocations = 0;

    void noteAllocation() noexcept
    {
        if (counting)
            ++allocations;
    }

    struct CountAllocations
    {
        CountAllocations() { allocations = 0; counting = true; }
        ~CountAllocations() { counting = false; }
        long count() const { return allocations; }
    };
}

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }
    void* calloc (size_t n, size_t size)
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }
    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }
    void free (void* p)
    {
        __libc_free (p);
    }
}

void* operator new (std::size_t size)
{
    noteAllocation();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }

namespace vorn::test
{
    TEST (MidiStageAllocation, TheCounterSeesNewAndContainerGrowth)
    {
        juce::MidiBuffer buffer;
        long counted = 0;
        {
            CountAllocations scope;
            auto* p = new int (3);
            delete p;
            buffer.addEvent (juce::MidiMessage::controllerEvent (1, 1, 1), 0);
            counted = scope.count();
        }
        EXPECT_GE (counted, 2);
    }

    TEST (MidiStageAllocation, TheStageAllocatesNothingAfterWarmUp)
    {
        TestProcessor proc;
        auto map = proc.makeMap (false);

        // Links of every kind the stage handles.
        auto& u = map->userLayer;
        u.storeCc (MidiMap::cellIndex (1, 7), 10 + 1, MidiMap::packFlags (4, 0.0f, 1.0f, false, true));
        u.storeCc (MidiMap::cellIndex (1, 20), 0 + 1, 0);
        u.storeCc (MidiMap::cellIndex (1, 21), 7 + 1, MidiMap::packFlags (1, 0.0f, 1.0f, false, false));
        u.storeCc (MidiMap::cellIndex (1, 22), 11 + 1, MidiMap::packFlags (2, 0.2f, 0.9f, true, false));
        u.storeCc (MidiMap::cellIndex (1, 23), 100002 + 1, 0);
        u.noteTarget[(size_t) MidiMap::cellIndex (1, 60)].store (15 + 1);
        u.storeNrpn (1, 300, 12 + 1, 0);
        map->nrpnLinkCount = 1;

        // A busy block on the listen channel, with messages for other channels the filter drops.
        juce::MidiBuffer block;
        int pos = 0;
        for (int round = 0; round < 16; ++round)
        {
            block.addEvent (juce::MidiMessage::controllerEvent (1, 7, (round * 8) & 127), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 39, round), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 20, round % 2 == 0 ? 100 : 0), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 21, round % 2 == 0 ? 1 : 127), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 22, 60 + round), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 23, round % 2 == 0 ? 127 : 0), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 99, 2), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 98, 44), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 6, round * 4), pos++);
            block.addEvent (juce::MidiMessage::controllerEvent (1, 38, round), pos++);
            block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), pos++);
            block.addEvent (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 100), pos++);
            block.addEvent (juce::MidiMessage::programChange (1, round), pos++);
            block.addEvent (juce::MidiMessage::midiClock(), pos++);
            block.addEvent (juce::MidiMessage::pitchWheel (3, 9000), pos++);
        }

        juce::MidiBuffer scratch;
        juce::MidiBuffer midi;
        auto runBlock = [&] (int listenChannel, bool programChange)
        {
            midi = block; // the host's buffer refilled; copied outside the counted scope
            CountAllocations scope;
            map->midiStage (midi, scratch, listenChannel, programChange);
            return scope.count();
        };

        // Warm-up: both buffers grow to the largest block once.
        for (int i = 0; i < 3; ++i)
        {
            runBlock (1, false);
            runBlock (0, true);
        }

        long total = 0;
        for (int i = 0; i < 20; ++i)
        {
            map->raiseGeneration();
            if (i == 5)
                map->armLearn (17, 0u); // a learn captured on the audio thread allocates nothing either
            total += runBlock (1, false);
            total += runBlock (0, true);
            total += runBlock (1, true);
        }
        EXPECT_EQ (total, 0);
        EXPECT_EQ (map->learnTarget.load(), -1);
        EXPECT_GT (map->midiBlocks.load(), 60);
    }
}
