/*
 * Puts bytes on disk through POSIX calls and turns errno into a juce::Result as soon as a call
 * fails, before another call can change it. Both writers share writeAll and closeChecked.
 * writeThroughTemporary goes create, write, fsync, close, rename, and a failed step skips the
 * rename; writeInto opens what is there and only writes and closes.
 */
#include "export/FileWriting.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileWriting
{
    namespace
    {
        juce::Result failure (int errorNumber)
        {
            return juce::Result::fail (describeError (errorNumber));
        }

        // Closes fd once; a failing close (a full disk on some file systems) is a failed write.
        juce::Result closeChecked (int fd)
        {
            return ::close (fd) == 0 ? juce::Result::ok() : failure (errno);
        }

        // The same folder keeps both names on one file system, which rename needs.
        juce::File temporarySibling (const juce::File& target)
        {
            const auto suffix = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
            return target.getSiblingFile ("." + target.getFileName() + "." + suffix + ".part");
        }

        // Moves from onto to without ever replacing a file already at to. File systems
        // that cannot do that in one step get a check followed by a plain rename.
        int renameKeepingExisting (const char* from, const char* to)
        {
            if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
                return 0;

            // These two errors mean the file system or the kernel lacks the flag; others, EEXIST
            // among them, are the answer itself.
            if (errno != EINVAL && errno != ENOSYS)
                return -1;

            struct stat info {};
            // lstat does not follow links, so a dangling link at to also counts as existing.
            if (::lstat (to, &info) == 0)
            {
                errno = EEXIST;
                return -1;
            }

            return ::rename (from, to);
        }
    }

    juce::String describeError (int errorNumber)
    {
        return juce::String (std::strerror (errorNumber));
    }

    juce::Result writeAll (int fd, const void* data, size_t size, WriteCall write)
    {
        if (write == nullptr)
            write = ::write;

        const auto* bytes = static_cast<const char*> (data);
        size_t written = 0;

        while (written < size)
        {
            // A call may take only part: of 10 bytes with 4 taken, the next call starts at offset
            // 4 and asks for 6.
            const auto n = write (fd, bytes + written, size - written);

            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                return failure (errno);
            }

            if (n == 0)
                return failure (ENOSPC);

            written += (size_t) n;
        }

        return juce::Result::ok();
    }

    juce::Result writeThroughTemporary (const juce::File& target, const void* data, size_t size, Existing existing)
    {
        if (target == juce::File())
            return failure (ENOENT);

        juce::File temporary;
        int fd = -1;

        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
        {
            temporary = temporarySibling (target);
            // O_EXCL makes the open fail when the name is taken, so another file is never opened
            // here; only then is a new suffix tried.
            fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);

            if (fd < 0 && errno != EEXIST)
                return failure (errno);
        }

        if (fd < 0)
            return failure (EEXIST);

        auto result = writeAll (fd, data, size);

        // The data must be on disk before the rename, or a crash could leave target's name on
        // incomplete content.
        if (result.wasOk() && ::fsync (fd) != 0)
            result = failure (errno);

        // The close runs even after a failed write, so fd does not leak, but the first error is
        // the one kept.
        if (const auto closed = closeChecked (fd); result.wasOk())
            result = closed;

        const auto from = temporary.getFullPathName().toRawUTF8();
        const auto to = target.getFullPathName().toRawUTF8();

        if (result.wasOk())
        {
            const auto moved = existing == Existing::replace ? ::rename (from, to) : renameKeepingExisting (from, to);
            if (moved != 0)
                result = failure (errno);
        }

        if (result.failed())
            ::unlink (from);

        return result;
    }

    juce::Result writeInto (const juce::File& target, const void* data, size_t size)
    {
        // Without O_CREAT a missing target fails with ENOENT. There is no fsync, which a pipe
        // would refuse with EINVAL.
        const int fd = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return failure (errno);

        auto result = writeAll (fd, data, size);

        if (const auto closed = closeChecked (fd); result.wasOk())
            result = closed;

        return result;
    }
}
