/*
 * Turns the value of an output option into a target and writes a finished block of bytes to it. A
 * subcommand calls outputTargetFor while reading its arguments and writeOutput once the data is
 * complete. writeOutput sends the bytes to standard output or hands the path to writeToPath, which
 * picks the way to write from what already exists there. The failure message joins a description
 * of what went wrong, which writeToPath may replace, with the reason in the result.
 */
#include "OutputFile.h"

#include "CommandLine.h"

#include "export/FileWriting.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace quillfold
{
    namespace
    {
        // A link is written through to the file it names, as the shell's ">" does,
        // so that the link itself stays; a link to nothing yet is replaced.
        juce::File followLinks (const juce::File& file)
        {
            struct stat info {};
            // lstat looks at the link itself, where stat would report on the file behind it. When
            // it fails, as for a path that does not exist yet, the path is used unchanged.
            if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return file;

            char resolved[PATH_MAX];
            if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
                return file;

            return juce::File (juce::String::fromUTF8 (resolved));
        }

        // On entry, what holds the caller's "cannot write" text; it is overwritten only when the
        // parent folder is the problem, so that the message names the folder.
        juce::Result writeToPath (const juce::File& file, const juce::MemoryBlock& data, juce::String& what)
        {
            // stat follows links, so a link to a folder or a device is treated like the folder or
            // device itself.
            struct stat info {};
            const bool exists = ::stat (file.getFullPathName().toRawUTF8(), &info) == 0;

            if (exists && S_ISDIR (info.st_mode))
                return juce::Result::fail ("it is a folder");

            // Has to come before the temporary file is used: renaming one into place would put a
            // regular file where the pipe or device was.
            if (exists && ! S_ISREG (info.st_mode))
                return fileWriting::writeInto (file, data.getData(), data.getSize());

            // The link is resolved before the parent is taken, so the folder checked and created
            // is that of the real file, not that of the link.
            const auto target = followLinks (file);
            const auto folder = target.getParentDirectory();

            if (const auto created = folder.createDirectory(); created.failed() || ! folder.isDirectory())
            {
                what = "cannot create the folder " + quoted (folder.getFullPathName());
                return juce::Result::fail (created.failed() ? created.getErrorMessage() : juce::String ("it is not a folder"));
            }

            return fileWriting::writeThroughTemporary (target, data.getData(), data.getSize(),
                                                       fileWriting::Existing::replace);
        }
    }

    juce::String OutputTarget::describe() const
    {
        return file.has_value() ? file->getFullPathName() : juce::String ("standard output");
    }

    OutputTarget outputTargetFor (const juce::String& value)
    {
        if (value == "-")
            return {};

        // getChildFile returns an absolute path as it is, so the working folder matters for
        // relative values only.
        return { juce::File::getCurrentWorkingDirectory().getChildFile (value) };
    }

    bool writeOutput (const OutputTarget& target, const juce::MemoryBlock& data, juce::String& error)
    {
        juce::String what = "cannot write " + (target.file.has_value() ? quoted (target.describe()) : target.describe());

        const auto result = target.file.has_value() ? writeToPath (*target.file, data, what)
                                                    : fileWriting::writeAll (STDOUT_FILENO, data.getData(), data.getSize());

        if (result.wasOk())
            return true;

        error = what + ": " + result.getErrorMessage();
        return false;
    }
}
