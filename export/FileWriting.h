#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// Writing files so that a failure never passes for success and never leaves a
// partly written file behind. Each function returns the system's reason for a
// failure ("No space left on device", "Permission denied") in its Result.
namespace fileWriting
{
    // The system's write(2), or a stand-in for tests.
    using WriteCall = ssize_t (*) (int fd, const void* data, size_t size);

    // Writes all of data to an open file descriptor, however many calls it takes. A
    // write that takes nothing (as a full device may answer) fails with ENOSPC rather
    // than being tried forever; an interrupted one is tried again.
    juce::Result writeAll (int fd, const void* data, size_t size, WriteCall write = nullptr);

    // What to do when a file of the target's name exists when the new one is ready.
    enum class Existing
    {
        replace,   // the new file takes its place
        keep       // the write fails and the existing file stays as it is
    };

    // Writes data into a new temporary file in target's folder, flushes it to the
    // disk and renames it to target, so that target is either untouched or holds
    // the whole new content. On failure the temporary file is removed.
    juce::Result writeThroughTemporary (const juce::File& target, const void* data, size_t size, Existing existing);

    // Writes data into something that exists and is not a regular file, such as a
    // named pipe or a device: opened for writing as it is, never created,
    // truncated or replaced. Opening a pipe waits for its reader.
    juce::Result writeInto (const juce::File& target, const void* data, size_t size);

    // The system's text for an errno value.
    juce::String describeError (int errorNumber);
}
