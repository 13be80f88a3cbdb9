#include "export/PrivateExportFolder.h"

#include "export/FileWriting.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateExportFolder
{
    namespace
    {
        // Creates the folder (mode 0700) when nothing of that name exists, then checks it.
        bool createOrCheck (const juce::File& folder)
        {
            if (folder == juce::File())
                return false;

            const auto path = folder.getFullPathName().toRawUTF8();
            struct stat info {};

            if (::lstat (path, &info) != 0)
            {
                if (errno != ENOENT)
                    return false;

                // The parent may be missing too; it is not ours to make private.
                if (! folder.getParentDirectory().createDirectory())
                    return false;

                if (::mkdir (path, 0700) != 0 && errno != EEXIST)
                    return false;
            }

            return makePrivate (folder);
        }
    }

    bool makePrivate (const juce::File& folder)
    {
        const auto path = folder.getFullPathName().toRawUTF8();
        struct stat info {};

        if (::lstat (path, &info) != 0)
            return false;

        if (! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
            return false;

        if ((info.st_mode & 077) != 0 && ::chmod (path, 0700) != 0)
            return false;

        return true;
    }

    juce::File locate (const juce::File& tempRoot)
    {
        const auto shared = tempRoot.getChildFile (folderName);
        if (createOrCheck (shared))
            return shared;

        if (const auto* runtimeDir = ::getenv ("XDG_RUNTIME_DIR"); runtimeDir != nullptr && *runtimeDir == '/')
        {
            const auto runtime = juce::File (juce::String::fromUTF8 (runtimeDir)).getChildFile (folderName);
            if (createOrCheck (runtime))
                return runtime;
        }

        const auto perUser = tempRoot.getChildFile (juce::String (folderName) + "-" + juce::String ((int) ::geteuid()));
        if (createOrCheck (perUser))
            return perUser;

        return {};
    }

    juce::File locate()
    {
        return locate (juce::File::getSpecialLocation (juce::File::tempDirectory));
    }

    bool replaceFile (const juce::File& target, const void* data, size_t size)
    {
        // The new file is written beside the target under a name of its own, created
        // exclusively and never through a link, and then renamed over the target: a
        // link planted in its place is replaced itself, never followed, and a reader
        // finds the old file or the new one whole, never none or a part.
        return fileWriting::writeThroughTemporary (target, data, size, fileWriting::Existing::replace).wasOk();
    }
}
