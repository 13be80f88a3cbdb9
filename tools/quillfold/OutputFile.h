#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Where a subcommand writes a file it was asked for with --out, as Unix tools do:
// "-" is standard output; an existing named pipe or device is written into as
// it is (never replaced by a regular file); anything else is written whole
// through a temporary file that is then renamed into place.
namespace quillfold
{
    struct OutputTarget
    {
        std::optional<juce::File> file;   // none: standard output

        bool isStandardOutput() const { return ! file.has_value(); }

        // "standard output" or the file's full path.
        juce::String describe() const;
    };

    // The target an --out value names: "-" for standard output, otherwise a path
    // relative to the working folder.
    OutputTarget outputTargetFor (const juce::String& value);

    // Writes data to the target. False, with error set to one line naming the
    // target and the reason, when it cannot be written completely.
    bool writeOutput (const OutputTarget& target, const juce::MemoryBlock& data, juce::String& error);
}
