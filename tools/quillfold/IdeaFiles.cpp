/*
 * Writes an idea to disk as one MIDI file per entry of the part table plus a combined file. The
 * folder is made ready first, then each file is written and handed to a shared step that records
 * its path or, on a failure, undoes the files recorded so far. The caller therefore ends with the
 * whole set or an empty list and an error.
 */
#include "IdeaFiles.h"

#include "CommandLine.h"

#include "export/ExportNames.h"
#include "export/MidiFileBuilder.h"
#include "export/SongMidiFile.h"

namespace quillfold
{
    bool writeIdeaFiles (const MusicalState& state, const juce::File& folder, juce::StringArray& written, juce::String& error,
                         const Arrangement* sections)
    {
        if (folder.existsAsFile())
        {
            error = "cannot create the output folder " + quoted (folder.getFullPathName()) + ": a file of that name exists";
            return false;
        }

        if (const auto created = folder.createDirectory(); created.failed() || ! folder.isDirectory())
        {
            juce::String reason = created.failed() ? created.getErrorMessage() : juce::String ("it was not created");

            // Looks for a nearer cause than the system's message: with /a a file and /a/b/c asked
            // for, the walk reaches /a and names it. The root is its own parent, which ends the
            // loop.
            for (auto parent = folder.getParentDirectory(); parent != parent.getParentDirectory(); parent = parent.getParentDirectory())
                if (parent.existsAsFile())
                {
                    reason = quoted (parent.getFullPathName()) + " is a file, not a folder";
                    break;
                }

            error = "cannot create the output folder " + quoted (folder.getFullPathName()) + ": " + reason;
            return false;
        }

        const auto writeOne = [&] (const juce::File& target, bool ok)
        {
            if (! ok)
            {
                for (const auto& path : written)
                    juce::File (path).deleteFile();
                written.clear();

                error = "cannot write " + quoted (target.getFullPathName()) + " (is the folder writable?)";
                return false;
            }

            written.add (target.getFullPathName());
            return true;
        };

        for (const auto& part : partTable)
        {
            // The file is written while the arguments are evaluated, so writeOne sees the outcome.
            const auto target = folder.getChildFile (part.fileName);
            if (! writeOne (target, writeMidiFile (state, part.name, target)))
                return false;
        }

        const auto combined = folder.getChildFile (combinedPartsFileName);
        return writeOne (combined, sections != nullptr ? writeSongMidiFile (state, *sections, combined)
                                                       : writeCombinedMidiFile (state, combined));
    }
}
