#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Pinned values: a 64-bit fingerprint (FNV-1a) of the exact bytes of a result, compared with a
// table kept next to the test. With the environment variable VORN_REGENERATE set to a non-empty
// value other than 0, a pinned-value test also prints a fresh table to standard output; it never
// writes the table file itself.
namespace vorn::test
{
    class Fingerprint
    {
    public:
        void addByte (std::uint8_t byte) noexcept
        {
            hash ^= byte;
            hash *= kPrime;
        }

        void addBytes (const void* data, std::size_t size) noexcept
        {
            const auto* bytes = static_cast<const std::uint8_t*> (data);
            for (std::size_t i = 0; i < size; ++i)
                addByte (bytes[i]);
        }

        // Little-endian whatever the machine, so a table means the same everywhere.
        void addWord (std::uint32_t word) noexcept
        {
            for (int shift = 0; shift < 32; shift += 8)
                addByte ((std::uint8_t) (word >> shift));
        }

        void addInt (std::int32_t value) noexcept { addWord ((std::uint32_t) value); }

        // The float's exact bits: -0 and 0, and every NaN pattern, count as different values.
        void addFloat (float value) noexcept { addWord (std::bit_cast<std::uint32_t> (value)); }

        void addText (std::string_view text) noexcept
        {
            addInt ((std::int32_t) text.size());
            addBytes (text.data(), text.size());
        }

        std::uint64_t value() const noexcept { return hash; }

    private:
        static constexpr std::uint64_t kPrime = 0x100000001b3ULL;
        std::uint64_t hash = 0xcbf29ce484222325ULL;
    };

    // The regeneration switch: VORN_REGENERATE set, not empty and not "0".
    inline bool regeneratingPinnedValues()
    {
        const char* flag = std::getenv ("VORN_REGENERATE");
        return flag != nullptr && *flag != '\0' && std::string_view (flag) != "0";
    }
}
