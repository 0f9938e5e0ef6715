#include "model/UserFiles.h"

#include "model/TextBytes.h"

#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace vorn
{
    namespace
    {
        // Which folder on disk a path names, whatever links it goes through: device and inode.
        using FolderIdentity = std::pair<unsigned long long, unsigned long long>;

        std::optional<FolderIdentity> folderIdentity (const juce::File& folder)
        {
            struct stat info
            {
            };
            if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
                return std::nullopt;
            return FolderIdentity { (unsigned long long) info.st_dev, (unsigned long long) info.st_ino };
        }

        // The entries of a folder (not "." and ".."), with whether each is a folder, links
        // followed. The names are read here rather than through JUCE's directory iterator, which
        // copies a name's bytes into a string sized by its decoded characters and so writes past
        // the string for a name with an overlong or cut-short UTF-8 sequence. A name that is not
        // well-formed UTF-8 cannot be held as text and is skipped.
        std::vector<std::pair<juce::File, bool>> entriesOf (const juce::File& folder)
        {
            std::vector<std::pair<juce::File, bool>> entries;
            const std::unique_ptr<DIR, int (*) (DIR*)> dir (::opendir (folder.getFullPathName().toRawUTF8()), ::closedir);
            if (dir == nullptr)
                return entries;

            while (const auto* entry = ::readdir (dir.get()))
            {
                const auto* name = entry->d_name;
                const auto length = std::strlen (name);
                if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0 || ! tembra::text::isWellFormedUtf8 (name, length))
                    continue;

                const auto file = folder.getChildFile (tembra::text::fromBytes (name, length));
                struct stat info
                {
                };
                const bool isFolder = ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
                entries.emplace_back (file, isFolder);
            }
            return entries;
        }
    }

    bool readUserText (const juce::File& file, juce::int64 maxBytes, juce::String& text)
    {
        juce::MemoryBlock data;
        if (! readPlainFile (file, maxBytes, data))
            return false;

        text = tembra::text::fromBytes (data);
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

            const auto identity = folderIdentity (dir);
            if (! identity || ! entered.insert (*identity).second)
                continue;

            for (const auto& [file, isFolder] : entriesOf (dir))
            {
                if (isFolder)
                    pending.push_back (file);
                else if (file.getFileName().matchesWildcard (pattern, ignoreCase))
                    found.push_back (file);
            }
        }

        return found;
    }
}
