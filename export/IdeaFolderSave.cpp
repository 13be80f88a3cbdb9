/*
 * Checks the parent folder, makes a fresh folder in it and writes each part's MIDI file, then the
 * combined one, building each in memory before it goes to disk. The list of written files is
 * filled by the writing steps and read by save's failure path, which deletes just those and then
 * the folder. Problems travel upwards as text, from errno or a Result, into the Outcome.
 */
#include "export/IdeaFolderSave.h"

#include "export/ExportNames.h"
#include "export/FileWriting.h"
#include "export/MidiFileBuilder.h"
#include "export/SongMidiFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace ideaFolderSave
{
    namespace
    {
        // Bounds the search, so that a parent full of folders with the same name ends in an error
        // message.
        constexpr int maximumNameAttempts = 1000;

        Outcome failed (juce::String problem)
        {
            return { false, {}, std::move (problem) };
        }

        // Makes a new folder named after the idea; an existing folder of that name
        // is never reused. Sets problem and returns an invalid File on failure.
        juce::File makeNewFolder (const juce::File& parent, const juce::String& name, juce::String& problem)
        {
            for (int attempt = 1; attempt <= maximumNameAttempts; ++attempt)
            {
                // The first attempt uses the bare name and the second appends " 2", so the number
                // equals the attempt.
                const auto folder = parent.getChildFile (attempt == 1 ? name : name + " " + juce::String (attempt));

                // mkdir tests for the name and takes it in one step, so two saves racing for a
                // name cannot both get it, as they could with a separate check first.
                if (::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0)
                    return folder;

                // Only a taken name is worth another attempt; a denied permission would fail again
                // under the next number.
                if (errno != EEXIST)
                {
                    problem = fileWriting::describeError (errno);
                    return {};
                }
            }

            problem = "too many folders named " + name;
            return {};
        }

        juce::Result writeFile (const juce::File& target, const juce::MemoryOutputStream& bytes, juce::Array<juce::File>& written)
        {
            const auto result = fileWriting::writeThroughTemporary (target, bytes.getData(), bytes.getDataSize(),
                                                                    fileWriting::Existing::keep);
            // Listed only after success: Existing::keep fails on a file that is already there, and
            // the cleanup in save must not delete a file this save did not write.
            if (result.wasOk())
                written.add (target);

            return result;
        }

        juce::Result writeFiles (const MusicalState& state, const Arrangement* song, const juce::File& folder,
                                 juce::Array<juce::File>& written)
        {
            for (const auto& part : partTable)
            {
                juce::MemoryOutputStream bytes (midiExport::streamBufferSize);
                if (! writeMidiFile (state, part.name, bytes))
                    return juce::Result::fail ("the MIDI file could not be made");

                if (const auto result = writeFile (folder.getChildFile (part.fileName), bytes, written); result.failed())
                    return result;
            }

            juce::MemoryOutputStream bytes (midiExport::streamBufferSize);
            if (! (song != nullptr ? writeSongMidiFile (state, *song, bytes) : writeCombinedMidiFile (state, bytes)))
                return juce::Result::fail ("the MIDI file could not be made");

            return writeFile (folder.getChildFile (combinedPartsFileName), bytes, written);
        }
    }

    Outcome save (const MusicalState& state, const juce::File& parent, juce::Time when, const Arrangement* song)
    {
        // Tested before the directory check, which an empty File would also fail, with a message
        // about a missing folder instead.
        if (parent == juce::File())
            return failed ("no folder was chosen");

        if (! parent.isDirectory())
            return failed (parent.exists() ? "it is not a folder" : "the folder does not exist");

        juce::String problem;
        const auto folder = makeNewFolder (parent, exportNames::ideaFolderName (state, when), problem);
        if (folder == juce::File())
            return failed (problem);

        juce::Array<juce::File> written;
        if (const auto result = writeFiles (state, song, folder, written); result.failed())
        {
            // Only what this save made is removed; the folder goes only when nothing else is in it.
            for (const auto& file : written)
                file.deleteFile();
            ::rmdir (folder.getFullPathName().toRawUTF8());
            return failed (result.getErrorMessage());
        }

        return { true, folder, {} };
    }

    juce::File defaultParent()
    {
        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        if (music.isDirectory())
            return music;

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }
}
