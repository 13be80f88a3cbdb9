/*
 * Saves a generated idea into a scratch folder and compares what lands on disk with what the MIDI
 * builder writes to memory. Name clashes have to be settled by counting up, with the user's own
 * files untouched, and a save that breaks off midway has to leave no folder behind. The last tests
 * call the writing functions under the save directly, forcing failures with a size limit, a device
 * that is full and a write call that stalls. They all work in a TempFolder, which removes its
 * contents when the test ends, even after a failed ASSERT.
 */
#include "export/ExportNames.h"
#include "export/FileWriting.h"
#include "export/IdeaFolderSave.h"
#include "export/MidiFileBuilder.h"

#include "generation/IdeaGenerator.h"

#include "ScopedFileSizeLimit.h"

#include "../support/TestTempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

// Saving an idea into a folder of the user's, and the file writing under it.

namespace
{
    struct TempFolder
    {
        TempFolder() { folder.createDirectory(); }
        ~TempFolder() { folder.deleteRecursively(); }
        // The initialiser runs before the constructor's body, so a free name is picked first and
        // the folder is then created under it. A name not yet in use keeps the destructor's
        // recursive delete away from folders that were there before.
        juce::File folder { testTempFolder().getNonexistentChildFile ("quillfold-save-test", "", false) };
    };

    // Sets no key, style or length, so the folder name the tests expect, F#m Liquid DnB 8 bars,
    // rests on the defaults of MusicalState. The fixed seed gives the generator the same random
    // numbers on each run.
    MusicalState generatedIdea()
    {
        MusicalState state;
        juce::Random random (42);
        generateAllParts (state, random);
        return state;
    }

    // A failed load is reported with the path but does not end the test: ASSERT macros return
    // without a value, which a function returning a block cannot do.
    juce::MemoryBlock contentOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
        return block;
    }

    // Lists files and folders one level deep, so a leftover temporary file shows up too. Directory
    // order is not defined, hence the case-sensitive sort before the names are compared with a
    // fixed list.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }

    // juce::Time counts months from 0, so 11 is December and the folder name reads 2026-12-16.
    const juce::Time savedAt (2026, 11, 16, 18, 33, 0);
    // Keep these in the order namesIn sorts to: string arrays are compared element by element.
    const juce::StringArray allFiles { "Zentrope_all.mid", "Zentrope_arp.mid", "Zentrope_bass.mid",
                                       "Zentrope_chords.mid", "Zentrope_drums.mid", "Zentrope_melody.mid" };
}

TEST (IdeaFolderSave, WritesTheSixFilesIntoANewFolderNamedAfterTheIdea)
{
    TempFolder temp;
    // The literal is split after \x87 because a hex escape takes in all hex digits that follow,
    // and the next letter, a, is one.
    const auto parent = temp.folder.getChildFile (juce::CharPointer_UTF8 ("My Ideen f\xc3\xbcr S\xc3\xa4tze \xc3\x87" "a va"));
    ASSERT_TRUE (parent.createDirectory());
    const auto state = generatedIdea();

    const auto outcome = ideaFolderSave::save (state, parent, savedAt);

    ASSERT_TRUE (outcome.saved) << outcome.problem;
    EXPECT_EQ (outcome.folder, parent.getChildFile ("F#m Liquid DnB 8 bars 2026-12-16 18-33"));
    EXPECT_EQ (namesIn (outcome.folder), allFiles);   // no temporary file is left either
    EXPECT_EQ (allFiles.size(), ideaFolderSave::numFiles);
    // With no drums, the saved and the expected drum file would both be an empty track and the
    // comparison below would prove little.
    ASSERT_FALSE (state.drums.empty());

    // The expected bytes come from the same builder, so this checks the way to disk and the
    // pairing of part with file name, not the MIDI encoding itself.
    for (const auto& part : partTable)
    {
        juce::MemoryOutputStream expected;
        ASSERT_TRUE (writeMidiFile (state, part.name, expected));
        EXPECT_EQ (contentOf (outcome.folder.getChildFile (part.fileName)), expected.getMemoryBlock()) << part.name;
    }

    juce::MemoryOutputStream combined;
    ASSERT_TRUE (writeCombinedMidiFile (state, combined));
    EXPECT_EQ (contentOf (outcome.folder.getChildFile ("Zentrope_all.mid")), combined.getMemoryBlock());
}

// The base name is a folder and the name ending in 2 is a plain file, yet both count as taken. The
// first save therefore goes to 3, and the second, which now finds 3 taken as well, to 4.
TEST (IdeaFolderSave, AnExistingNameGetsANumberAndIsLeftAlone)
{
    TempFolder temp;
    const auto state = generatedIdea();
    const auto taken = temp.folder.getChildFile ("F#m Liquid DnB 8 bars 2026-12-16 18-33");
    ASSERT_TRUE (taken.createDirectory());
    ASSERT_TRUE (taken.getChildFile ("Zentrope_chords.mid").replaceWithText ("the user's own"));
    // A file, not a folder, holding the second name.
    ASSERT_TRUE (temp.folder.getChildFile (taken.getFileName() + " 2").replaceWithText ("also the user's"));

    const auto third = ideaFolderSave::save (state, temp.folder, savedAt);
    const auto fourth = ideaFolderSave::save (state, temp.folder, savedAt);

    ASSERT_TRUE (third.saved && fourth.saved);
    EXPECT_EQ (third.folder.getFileName(), taken.getFileName() + " 3");
    EXPECT_EQ (fourth.folder.getFileName(), taken.getFileName() + " 4");
    EXPECT_EQ (taken.getChildFile ("Zentrope_chords.mid").loadFileAsString(), "the user's own");
    EXPECT_EQ (namesIn (taken), juce::StringArray ("Zentrope_chords.mid"));
    EXPECT_EQ (temp.folder.getChildFile (taken.getFileName() + " 2").loadFileAsString(), "also the user's");
    EXPECT_EQ (namesIn (fourth.folder), allFiles);
}

TEST (IdeaFolderSave, AFolderThatCannotTakeTheFilesSavesNothingAndSaysWhy)
{
    TempFolder temp;
    const auto state = generatedIdea();
    const auto file = temp.folder.getChildFile ("a file");
    ASSERT_TRUE (file.replaceWithText ("x"));

    struct Case { juce::File parent; juce::String problem; };
    // An existing file is refused for not being a folder, whereas a path below that file counts as
    // missing. The empty juce::File has a message of its own.
    const Case cases[] = {
        { file, "it is not a folder" },
        { file.getChildFile ("below"), "the folder does not exist" },
        { temp.folder.getChildFile ("gone"), "the folder does not exist" },
        { juce::File(), "no folder was chosen" },
    };

    for (const auto& c : cases)
    {
        const auto outcome = ideaFolderSave::save (state, c.parent, savedAt);
        EXPECT_FALSE (outcome.saved) << c.parent.getFullPathName();
        EXPECT_EQ (outcome.problem, c.problem);
    }

    // Permission bits hold only for users other than root.
    if (::geteuid() != 0)
    {
        const auto readOnly = temp.folder.getChildFile ("read only");
        ASSERT_TRUE (readOnly.createDirectory());
        ASSERT_TRUE (readOnly.setReadOnly (true));
        const auto outcome = ideaFolderSave::save (state, readOnly, savedAt);
        EXPECT_FALSE (outcome.saved);
        EXPECT_EQ (outcome.problem, "Permission denied");
        EXPECT_EQ (readOnly.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        readOnly.setReadOnly (false);
    }

    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("a file"));
}

// The first files fit, a later one does not: the files already written, the
// temporary file and the new folder all go, and the reason is the system's.
TEST (IdeaFolderSave, AFailedWriteLeavesNothingBehind)
{
    TempFolder temp;
    auto state = generatedIdea();
    // A single chord keeps the chords file well under the 400 bytes allowed below, while the long
    // melody exceeds them.
    state.chords.resize (1);
    state.melody.resize (200, { 60, 0, 1, 100 });   // a melody file of about 1.4 kB

    // Declared outside the block so that it can be checked once the limit's scope has ended.
    ideaFolderSave::Outcome outcome;
    {
        const ScopedFileSizeLimit limit (400);
        outcome = ideaFolderSave::save (state, temp.folder, savedAt);
    }

    EXPECT_FALSE (outcome.saved);
    EXPECT_EQ (outcome.problem, fileWriting::describeError (EFBIG));
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// Three writes of the same 2000 bytes ("new " 500 times) meet a file holding "old". Keep fails
// because the target exists, replace fails under a limit of 1000 bytes, and replace succeeds once
// that limit's block is left. The old text must survive both failures, and no temporary file may
// remain beside the target.
TEST (FileWriting, KeepNeverReplacesAndAFailedWriteKeepsTheOldFile)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("file.mid");
    ASSERT_TRUE (target.replaceWithText ("old"));
    const juce::String fresh = juce::String::repeatedString ("new ", 500);

    EXPECT_TRUE (fileWriting::writeThroughTemporary (target, fresh.toRawUTF8(), 2000, fileWriting::Existing::keep).failed());
    EXPECT_EQ (target.loadFileAsString(), "old");

    {
        const ScopedFileSizeLimit limit (1000);
        const auto result = fileWriting::writeThroughTemporary (target, fresh.toRawUTF8(), 2000, fileWriting::Existing::replace);
        EXPECT_EQ (result.getErrorMessage(), fileWriting::describeError (EFBIG));
    }
    EXPECT_EQ (target.loadFileAsString(), "old");

    EXPECT_TRUE (fileWriting::writeThroughTemporary (target, fresh.toRawUTF8(), 2000, fileWriting::Existing::replace).wasOk());
    EXPECT_EQ (target.loadFileAsString(), fresh);
    EXPECT_EQ (namesIn (temp.folder), juce::StringArray ("file.mid"));

    // Linux offers /dev/full, where writes fail with ENOSPC; on systems without it this step is
    // skipped.
    if (juce::File ("/dev/full").exists())
    {
        EXPECT_EQ (fileWriting::writeInto (juce::File ("/dev/full"), "x", 1).getErrorMessage(), fileWriting::describeError (ENOSPC));
    }
}

// A write call that takes nothing never gives up by itself: the loop must.
TEST (FileWriting, AWriteThatTakesNothingEndsWithAnErrorAndAShortOneIsContinued)
{
    // Static variables can be used in the lambda without a capture. They also outlive the test
    // body, so they are reset in case the test is repeated in one process.
    static int calls = 0;
    static std::string received;
    calls = 0;
    received.clear();

    // Takes three bytes at most, then nothing from the fourth call on.
    const fileWriting::WriteCall stalling = [] (int, const void* data, size_t size) -> ssize_t
    {
        if (++calls > 3)
            return 0;
        const auto n = std::min<size_t> (size, 3);
        received.append (static_cast<const char*> (data), n);
        return (ssize_t) n;
    };

    // Eight bytes go out as 3 + 3 + 2, so three calls suffice and the stall is not reached. The
    // descriptor can be -1 because the lambda ignores it.
    EXPECT_TRUE (fileWriting::writeAll (-1, "abcdefgh", 8, stalling).wasOk());
    EXPECT_EQ (received, "abcdefgh");

    calls = 0;
    received.clear();
    // Sixteen bytes would need six calls. Three deliver nine bytes, up to i, and the fourth
    // returns 0, which must end the loop at once and be reported as a full disk.
    const auto result = fileWriting::writeAll (-1, "abcdefghijklmnop", 16, stalling);
    EXPECT_EQ (result.getErrorMessage(), fileWriting::describeError (ENOSPC));
    EXPECT_EQ (received, "abcdefghi");
    EXPECT_EQ (calls, 4);
}
