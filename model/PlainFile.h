#pragma once

#include <juce_core/juce_core.h>

namespace vorn
{
    // True for a plain file, also one reached through a symbolic link; false for folders, pipes,
    // devices, sockets, missing files and dangling links. A reader of user files asks first: a
    // pipe blocks the one that opens it until a writer comes.
    bool isPlainFile (const juce::File& file);
}
