#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace vorn::tembra::text
{
    // U+FFFD, the character that stands in for bytes that are not text.
    inline constexpr juce::juce_wchar kReplacementChar = 0xfffd;

    // Bytes from outside (a file, a host's state block, a stream) as a string that holds only
    // well-formed UTF-8, whatever the bytes are. JUCE's own conversions copy UTF-8 bytes as they
    // are, and its character pointer steps over the continuation bytes a lead byte promises
    // without looking at them, so a string built from damaged bytes makes later string and
    // parser functions read or write past their buffers.
    //
    // - Well-formed UTF-8 is kept byte for byte, so a good text reads exactly as before.
    // - Each ill-formed piece (a stray continuation byte, a byte that never starts a character,
    //   an overlong form, a surrogate, a value above U+10FFFF, a sequence cut short by another
    //   byte or by the end) becomes one U+FFFD: the longest start of a well-formed sequence is
    //   replaced as one, reading goes on at the byte that broke it.
    // - A zero byte becomes U+FFFD too, so a stray zero costs one character instead of cutting
    //   off the rest of the text.
    // - A leading UTF-8 byte order mark is skipped; text after a UTF-16 byte order mark (either
    //   byte order) is read as UTF-16, pairs of surrogates joined, a lone surrogate or a last
    //   odd byte replaced by U+FFFD.
    juce::String fromBytes (const void* data, size_t numBytes);

    juce::String fromBytes (const juce::MemoryBlock& bytes);

    // True when the bytes are well-formed UTF-8 with no zero byte: what fromBytes keeps as it is.
    bool isWellFormedUtf8 (const void* data, size_t numBytes) noexcept;
}
