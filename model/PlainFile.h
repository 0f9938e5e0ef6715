#pragma once

#include <juce_core/juce_core.h>

namespace vorn
{
    // True for a plain file, also one reached through a symbolic link; false for folders, pipes,
    // devices, sockets, missing files and dangling links. A reader of user files asks first: a
    // pipe blocks the one that opens it until a writer comes.
    bool isPlainFile (const juce::File& file);

    // The bytes of a plain file of at most maxBytes, read without taking more than maxBytes + 1
    // of it, whatever it grows to meanwhile. False (bytes left alone) when the file is not a
    // plain file, cannot be opened or is larger.
    bool readPlainFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);
}
