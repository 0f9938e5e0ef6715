/*
 * Fills in a Preset step by step: the constructor lays down defaults, and the other methods
 * overwrite single values, steps, locks and cords. Order matters in two places: steps has to run
 * before notes, which looks for trigs already placed, and cord has to run before cableLock, which
 * needs the index it returns. Tables of fixed size refuse new entries when full instead of
 * growing.
 */
#include "presets/Build.h"

#include "model/ParamTable.h"

namespace vorn::tembra::factory
{
    namespace
    {
        // Gives the slot with this key the value, or appends {key, value} while a slot is free.
        template <typename Slot, size_t N>
        void putSlot (std::array<Slot, N>& slots, int& count, int Slot::*keyOf, float Slot::*valueOf, int key,
                      float value)
        {
            for (int i = 0; i < count; ++i)
            {
                if (slots[(size_t) i].*keyOf == key)
                {
                    slots[(size_t) i].*valueOf = value;
                    return;
                }
            }
            // The search comes first, so a full table still accepts a new value for a key it
            // holds; only a new key is dropped.
            if (count >= (int) N)
                return;
            slots[(size_t) count].*keyOf = key;
            slots[(size_t) count].*valueOf = value;
            ++count;
        }
    }

    Build::Build (const char* presetName, const char* bankName)
    {
        // The names contain accented letters, which need decoding as UTF-8 to come out right.
        name = presetName != nullptr ? juce::String::fromUTF8 (presetName) : juce::String();
        bank = bankName != nullptr ? juce::String::fromUTF8 (bankName) : juce::String();
        for (int i = 0; i < kNumParams; ++i)
            values[(size_t) i] = getParamSpec (i).defaultValue;
        pattern = Pattern();
        cords = Cords();
    }

    void Build::set (int lineIndex, int k, float value)
    {
        // Parameters of one line lie together, line after line, so the caller must keep k below
        // kParamsPerLine or it lands in the next line.
        values[(size_t) (lineIndex * kParamsPerLine + k)] = value;
    }

    void Build::set (int index, float value)
    {
        values[(size_t) index] = value;
    }

    float Build::get (int lineIndex, int k) const
    {
        return values[(size_t) (lineIndex * kParamsPerLine + k)];
    }

    Step& Build::step (int lineIndex, int index)
    {
        return pattern.lines[(size_t) lineIndex].steps[(size_t) index];
    }

    LineSeq& Build::line (int lineIndex)
    {
        return pattern.lines[(size_t) lineIndex];
    }

    void Build::steps (int lineIndex, std::string_view text, int note)
    {
        const int used = juce::jmin ((int) text.size(), kStepsPerLine);
        for (int i = 0; i < used; ++i)
        {
            const char c = text[(size_t) i];
            if (c == '.')
                continue;
            Step& s = step (lineIndex, i);
            // Both flags are written, so a step set earlier as a trig becomes purely lock-only on
            // 'l', and the reverse.
            s.trig = c != 'l';
            s.lockTrig = c == 'l';
            s.note = note;
            s.velocity = c == 'o' ? 0.5f : (c == '!' ? 1.0f : 0.8f);
        }
        // A line plays at least one step, so an empty text leaves a one-step line.
        line (lineIndex).length = juce::jmax (1, used);
    }

    // Call after steps. With trigs at 2, 6, 9 and 14, the list { 62, 69, 62, 74 } fills them in
    // that order. A shorter list leaves later trigs on the note steps gave them, and surplus notes
    // are ignored.
    void Build::notes (int lineIndex, std::initializer_list<int> list)
    {
        auto next = list.begin();
        for (int i = 0; i < kStepsPerLine && next != list.end(); ++i)
        {
            Step& s = step (lineIndex, i);
            if (s.trig)
                s.note = *next++;
        }
    }

    void Build::lock (int lineIndex, int index, int k, float value)
    {
        Step& s = step (lineIndex, index);
        putSlot (s.locks, s.lockCount, &Step::Lock::param, &Step::Lock::value, k, value);
    }

    void Build::cableLock (int lineIndex, int index, int cordIndex, float amount)
    {
        // A cord that could not be added (index -1) gets no cable lock.
        if (cordIndex < 0)
            return;
        Step& s = step (lineIndex, index);
        putSlot (s.cableLocks, s.cableLockCount, &Step::CableLock::cord, &Step::CableLock::amount, cordIndex,
                 amount);
    }

    int Build::cord (int fromLine, int fromSource, int toLine, int toDest, float amount)
    {
        for (int i = 0; i < cords.count; ++i)
        {
            const Cord& c = cords.cords[(size_t) i];
            // A repeated cord keeps its first amount; the new amount is ignored.
            if (c.fromLine == fromLine && c.fromSource == fromSource && c.toLine == toLine && c.toDest == toDest)
                return i;
        }
        if (cords.count >= kMaxCords)
            return -1;
        Cord& c = cords.cords[(size_t) cords.count];
        c.fromLine = fromLine;
        c.fromSource = fromSource;
        c.toLine = toLine;
        c.toDest = toDest;
        c.amount = amount;
        c.anchored = false;
        // Returns the index just filled, then counts it.
        return cords.count++;
    }

    void Build::off (int lineIndex)
    {
        // The line's steps and sound settings stay in place.
        set (lineIndex, kLineOn, 0.0f);
    }
}
