#pragma once

#include <juce_core/juce_core.h>

#include <limits>

namespace vorn::tembra::ui
{
    // The whole number at the start of a text, read as the C library's atoll reads it: leading
    // white space skipped, an optional sign, then the digits up to the first other character;
    // 0 when there are none. Saturates at the int64 limits instead of overflowing.
    inline juce::int64 leadingNumber (juce::String const& text) noexcept
    {
        auto p = text.getCharPointer();
        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = *p++ == '-';

        constexpr auto most = std::numeric_limits<juce::int64>::max();
        juce::int64 value = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const int digit = (int) (*p - '0');
            value = value > (most - digit) / 10 ? most : value * 10 + digit;
        }
        return negative ? -value : value;
    }
}
