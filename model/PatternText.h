#pragma once

#include "model/Pattern.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vorn::tembra
{
    // The one-line text form of a pattern: eight "length x speed" tokens, "|", then one token per
    // step that carries a trig, a lock trig, locks or cable locks.
    juce::String patternToText (const Pattern& p);

    // Reads any text into a pattern: starts from the default pattern, clamps every value into its
    // field's range, reads non-finite numbers as the field's default and skips what it cannot use.
    Pattern patternFromText (const juce::String& text);

    // Stored-text number readers shared by every reader of the instrument's texts.
    namespace text
    {
        // atoi's rules (leading white space, optional sign, digits up to the first other
        // character; none gives 0), saturating into int32 instead of overflowing.
        int readInt (const juce::String& t) noexcept;

        // The decimal number at the start of the text (after white space): optional sign,
        // digits with an optional point, optional exponent, or "inf" / "nan"; trailing
        // characters are ignored. Empty when the text does not start with one. Locale-independent
        // like JUCE's reader, but without its integer overflow on long exponents: a number too
        // large for a double reads as an infinity, one too small as zero.
        std::optional<double> readNumber (const juce::String& t) noexcept;

        // readNumber as a float: text without a number gives 0, a non-finite result fallback.
        float readFloat (const juce::String& t, float fallback) noexcept;

        // The text with every byte outside ASCII replaced by '?'. For texts whose grammar is
        // ASCII this keeps what they mean, and it hands JUCE's string functions well-formed text
        // even when the string was built from damaged bytes (broken UTF-8 kept inside a
        // juce::String makes its substring functions write past their buffers).
        juce::String asciiOnly (const juce::String& t);
    }
}
