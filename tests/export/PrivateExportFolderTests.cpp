/*
 * Exercises PrivateExportFolder against real folders, links and permissions on disk. The fixture
 * gives the tests a fresh scratch root and clears XDG_RUNTIME_DIR, so the expected order is the
 * shared name, then the runtime folder, then the name with the user id. The first tests put
 * something in the way of locate and check which folder comes back and with what mode. The later
 * ones write through replaceFile, ending with a reader thread that races two hundred or more
 * replacements, and a write cut short by ScopedFileSizeLimit.
 */
#include "export/PrivateExportFolder.h"

#include "ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Uses lstat so that a link reports its own mode and not that of its target. If the call
    // fails, info stays zeroed and the result is 0, which cannot pass for 0700.
    mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        ::lstat (f.getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 07777;
    }

    // A scratch temporary root, with XDG_RUNTIME_DIR pointed away so that the
    // fallback order is predictable.
    struct ExportFolderFixture : ::testing::Test
    {
        void SetUp() override
        {
            // createTempFile only picks an unused name; the folder itself is made on the next
            // line.
            root = juce::File::createTempFile ("quillfold-export-test");
            ASSERT_TRUE (root.createDirectory());
            // Only a path at this point. A test that wants a runtime folder creates it and sets
            // the variable itself.
            runtime = root.getChildFile ("runtime");

            // The value is copied into a juce::String because the pointer from getenv may no
            // longer be valid once the environment changes.
            if (const auto* old = ::getenv ("XDG_RUNTIME_DIR"))
                savedRuntime = old;
            ::unsetenv ("XDG_RUNTIME_DIR");
        }

        void TearDown() override
        {
            if (savedRuntime.isNotEmpty())
                ::setenv ("XDG_RUNTIME_DIR", savedRuntime.toRawUTF8(), 1);
            root.deleteRecursively();
        }

        juce::File shared() const  { return root.getChildFile ("ZentropeMIDI"); }
        juce::File perUser() const { return root.getChildFile ("ZentropeMIDI-" + juce::String ((int) ::geteuid())); }

        juce::File root, runtime;
        juce::String savedRuntime;
    };
}

TEST_F (ExportFolderFixture, CreatesThePrivateFolderOnFirstUseAndReusesIt)
{
    EXPECT_EQ (PrivateExportFolder::locate (root), shared());
    EXPECT_TRUE (shared().isDirectory());
    EXPECT_EQ (modeOf (shared()), 0700u);

    EXPECT_EQ (PrivateExportFolder::locate (root), shared());
}

TEST_F (ExportFolderFixture, CreatesAMissingTemporaryFolder)
{
    const auto nested = root.getChildFile ("not/yet/there");
    EXPECT_EQ (PrivateExportFolder::locate (nested), nested.getChildFile ("ZentropeMIDI"));
}

TEST_F (ExportFolderFixture, TightensAFolderOfOursThatOthersCouldEnter)
{
    // The mode is opened with chmod after creation, since the umask could strip bits from a mode
    // given while creating.
    ASSERT_TRUE (shared().createDirectory());
    ::chmod (shared().getFullPathName().toRawUTF8(), 0777);

    EXPECT_EQ (PrivateExportFolder::locate (root), shared());
    EXPECT_EQ (modeOf (shared()), 0700u);
}

TEST_F (ExportFolderFixture, NeverUsesAPlantedLink)
{
    // The link leads to a real folder of the same user, so a check that follows links would accept
    // it.
    const auto elsewhere = root.getChildFile ("attacker");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.createSymbolicLink (shared(), true));

    EXPECT_EQ (PrivateExportFolder::locate (root), perUser());
    EXPECT_EQ (modeOf (perUser()), 0700u);
    EXPECT_TRUE (shared().isSymbolicLink());   // left alone
}

TEST_F (ExportFolderFixture, PrefersTheRuntimeFolderWhenTheSharedOneIsTaken)
{
    // This link dangles, as its target is never created, yet the name still counts as taken.
    ASSERT_TRUE (root.getChildFile ("attacker").createSymbolicLink (shared(), true));
    ASSERT_TRUE (runtime.createDirectory());
    ::setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);

    EXPECT_EQ (PrivateExportFolder::locate (root), runtime.getChildFile ("ZentropeMIDI"));
}

TEST_F (ExportFolderFixture, NeverUsesAFolderOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";

    ASSERT_TRUE (shared().createDirectory());
    ASSERT_EQ (::chown (shared().getFullPathName().toRawUTF8(), 65534, 65534), 0);

    EXPECT_EQ (PrivateExportFolder::locate (root), perUser());
}

TEST_F (ExportFolderFixture, ReplacesAFileWithoutFollowingALinkInItsPlace)
{
    const auto folder = PrivateExportFolder::locate (root);
    const auto victim = root.getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("precious"));

    const auto target = folder.getChildFile ("Zentrope_melody.mid");
    ASSERT_TRUE (victim.createSymbolicLink (target, true));

    // The array holds five bytes with its closing zero; the length 4 leaves that one out.
    const char bytes[] = "MThd";
    EXPECT_TRUE (PrivateExportFolder::replaceFile (target, bytes, 4));

    EXPECT_FALSE (target.isSymbolicLink());
    EXPECT_EQ (target.getSize(), 4);
    EXPECT_EQ (victim.loadFileAsString(), "precious");

    // A second export replaces the first.
    EXPECT_TRUE (PrivateExportFolder::replaceFile (target, "MThdMTrk", 8));
    // Appending would give 4 + 8 = 12 bytes.
    EXPECT_EQ (target.getSize(), 8);
}

TEST_F (ExportFolderFixture, ReportsAFileThatCannotBeWritten)
{
    EXPECT_FALSE (PrivateExportFolder::replaceFile (root.getChildFile ("missing/dir/x.mid"), "x", 1));
    EXPECT_FALSE (PrivateExportFolder::replaceFile (juce::File(), "x", 1));
}

// A drag may read the file while the next export replaces it: it finds the old file or
// the new one whole, never no file or a part of one; a failed write keeps the old file.
TEST_F (ExportFolderFixture, AReplacedFileIsTheOldOrTheNewOneWholeAtEveryMoment)
{
    const auto folder = PrivateExportFolder::locate (root);
    const auto target = folder.getChildFile ("Zentrope_all.mid");

    const juce::MemoryBlock oldContent (256 * 1024, true);
    juce::MemoryBlock newContent (256 * 1024);
    std::memset (newContent.getData(), 'n', newContent.getSize());
    // The file has to exist before the reader starts, or its first reads would count as torn.
    ASSERT_TRUE (PrivateExportFolder::replaceFile (target, oldContent.getData(), oldContent.getSize()));

    std::atomic<bool> writing { true };
    std::atomic<int> reads { 0 }, torn { 0 };
    std::thread reader ([&]
    {
        while (writing)
        {
            juce::MemoryBlock seen;
            // A missing file makes loadFileAsData return false, so it counts as torn just like a
            // mixture, which equals neither buffer.
            const bool whole = target.loadFileAsData (seen) && (seen == oldContent || seen == newContent);
            torn += whole ? 0 : 1;
            ++reads;
        }
    });

    // Runs until both 200 writes and 50 reads are done, so a slow reader still overlaps with
    // writes.
    for (int i = 0; i < 200 || reads < 50; ++i)
    {
        const auto& content = i % 2 == 0 ? newContent : oldContent;
        ASSERT_TRUE (PrivateExportFolder::replaceFile (target, content.getData(), content.getSize()));
    }

    // The flag is cleared before the join, as the reader loops until it sees this.
    writing = false;
    reader.join();
    EXPECT_EQ (torn.load(), 0) << "of " << reads.load() << " reads";

    // A write that fails (the disk full) keeps the last whole file, and leaves nothing beside it.
    ASSERT_TRUE (PrivateExportFolder::replaceFile (target, oldContent.getData(), oldContent.getSize()));
    {
        const ScopedFileSizeLimit limit (4096);
        EXPECT_FALSE (PrivateExportFolder::replaceFile (target, newContent.getData(), newContent.getSize()));
    }
    juce::MemoryBlock kept;
    ASSERT_TRUE (target.loadFileAsData (kept));
    // The old content was written again before the limit because the loop can stop after either
    // buffer.
    EXPECT_TRUE (kept == oldContent);
    // One entry is the target itself; a leftover partial file would make it two.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
