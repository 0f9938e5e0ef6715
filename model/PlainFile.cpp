/*
 * Asks stat for the file's type before opening it, and hands over the bytes only after the size
 * check.
 */
#include "model/PlainFile.h"

#include <sys/stat.h>

namespace vorn
{
    bool isPlainFile (const juce::File& file)
    {
        struct stat info
        {
        };
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }

    bool readPlainFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
    {
        if (maxBytes < 0 || ! isPlainFile (file))
            return false;

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return false;

        juce::MemoryBlock data;
        // The one extra byte tells a file that is too large from one that just fits.
        in.readIntoMemoryBlock (data, (::ssize_t) maxBytes + 1);
        if ((juce::int64) data.getSize() > maxBytes)
            return false;

        bytes = std::move (data);
        return true;
    }
}
