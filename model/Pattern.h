#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vorn::tembra
{
    inline constexpr int kStepsPerLine = 64;
    inline constexpr int kMaxLocks = 12;
    inline constexpr int kMaxCableLocks = 4;
    inline constexpr int kMaxCords = 32;
    inline constexpr int kNumPatternLines = 8;

    // One step of one line. Only the first lockCount / cableLockCount slots mean anything; every
    // slot past the count stays {-1, 0}.
    struct Step
    {
        struct Lock
        {
            int param = -1;     // per-line index k 0..49
            float value = 0.0f; // plain value within row k's range
        };

        struct CableLock
        {
            int cord = -1;       // index 0..31 into the cords
            float amount = 0.0f; // -1..1
        };

        // The big records have user-provided default constructors: GCC 12 at -O1 and above can
        // leave parts of an aggregate of this size uninitialised when it is built and returned
        // from a lambda.
        Step() noexcept {}

        bool trig = false;
        bool lockTrig = false;
        int note = 48;
        float velocity = 0.8f;
        float length = 1.0f;      // steps, 0.0625..64
        float micro = 0.0f;       // steps, -0.5..0.5
        int retrigCount = 0;      // 0..16
        int retrigRate = 1;       // 0..5
        float retrigSlope = 0.0f; // -1..1
        int condition = 0;        // 0..25
        float probability = 1.0f;
        bool slide = false;
        std::array<Lock, kMaxLocks> locks;
        int lockCount = 0;
        std::array<CableLock, kMaxCableLocks> cableLocks;
        int cableLockCount = 0;

        // Field by field with plain float equality; slots past the counts are not compared.
        bool operator== (const Step& other) const noexcept;
    };

    // One line of a pattern: 64 steps, the number it plays before looping, and its speed index.
    struct LineSeq
    {
        LineSeq() noexcept {}

        std::array<Step, kStepsPerLine> steps;
        int length = 16; // 1..64
        int speed = 4;   // 0..6, 4 = "1x"

        bool operator== (const LineSeq& other) const noexcept
        {
            return length == other.length && speed == other.speed && steps == other.steps;
        }
    };

    struct Pattern
    {
        Pattern() noexcept {}

        std::array<LineSeq, kNumPatternLines> lines;

        bool operator== (const Pattern& other) const noexcept { return lines == other.lines; }
    };

    // One modulation cord: a source of fromLine into a destination of toLine.
    struct Cord
    {
        int fromLine = 0;
        int fromSource = 4; // ESPERA LFO
        int toLine = 0;
        int toDest = 5; // CUTOFF
        float amount = 0.5f;
        bool anchored = false; // CRUCE hops leave it alone

        bool operator== (const Cord&) const = default;
    };

    // Up to 32 cords; slots past count hold the default cord.
    struct Cords
    {
        Cords() noexcept {}

        std::array<Cord, kMaxCords> cords;
        int count = 0;

        bool operator== (const Cords&) const = default;
    };

    static_assert (std::is_trivially_copyable_v<Step>);
    static_assert (std::is_trivially_copyable_v<LineSeq>);
    static_assert (std::is_trivially_copyable_v<Pattern>);
    static_assert (std::is_trivially_copyable_v<Cord>);
    static_assert (std::is_trivially_copyable_v<Cords>);

    // Updates every step's cable locks after cord c was removed from the cords: the lock on c goes,
    // locks on cords above c move down by one.
    void cordRemoved (Pattern& pattern, int c) noexcept;
}
