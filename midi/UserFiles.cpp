/*
 * Finds user files below a folder and reads one as text within a byte limit. findUserFiles matches
 * names only; whether a hit is a regular file is settled by isPlainFile when readUserText comes to
 * open it. isPlainFile and folderIdentity ask stat, which follows links, so a link counts as what
 * it points at.
 */
#include "midi/UserFiles.h"

#include "model/PatternText.h"

#include <optional>
#include <set>
#include <utility>

#include <sys/stat.h>

namespace vorn
{
    namespace
    {
        // Which folder on disk a path names, whatever links it goes through: device and inode.
        using FolderIdentity = std::pair<unsigned long long, unsigned long long>;

        std::optional<FolderIdentity> folderIdentity (const juce::File& folder)
        {
            struct stat info {};
            if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
                return std::nullopt;
            return FolderIdentity { (unsigned long long) info.st_dev, (unsigned long long) info.st_ino };
        }
    }

    bool isPlainFile (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }

    bool readUserText (const juce::File& file, juce::int64 maxBytes, juce::String& text)
    {
        // Checked before opening, because opening a named pipe can block until something writes to
        // it.
        if (maxBytes < 0 || ! isPlainFile (file))
            return false;

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return false;

        juce::MemoryBlock data;
        // One byte beyond the limit is asked for, so an oversized file shows itself: with maxBytes
        // 100, getting 101 bytes means refusal, 100 or fewer pass. text is untouched on failure.
        in.readIntoMemoryBlock (data, (::ssize_t) maxBytes + 1);
        if ((juce::int64) data.getSize() > maxBytes)
            return false;

        text = tembra::text::fromBytes (data.getData(), data.getSize());
        return true;
    }

    std::vector<juce::File> findUserFiles (const juce::File& folder, const juce::String& pattern)
    {
        const bool ignoreCase = ! juce::File::areFileNamesCaseSensitive();
        std::vector<juce::File> found;
        std::set<FolderIdentity> entered;
        std::vector<juce::File> pending { folder };

        while (! pending.empty())
        {
            const auto dir = pending.back();
            pending.pop_back();

            // A folder reached twice, say through a link back to its parent, is entered once,
            // which keeps a loop of links from running forever. A missing folder has no identity
            // and is skipped.
            const auto identity = folderIdentity (dir);
            if (! identity || ! entered.insert (*identity).second)
                continue;

            for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories))
            {
                const auto file = entry.getFile();
                if (entry.isDirectory())
                    pending.push_back (file);
                else if (file.getFileName().matchesWildcard (pattern, ignoreCase))
                    found.push_back (file);
            }
        }

        return found;
    }
}
