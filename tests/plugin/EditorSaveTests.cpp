// SAVE: the real button clicked, the platform's folder chooser replaced by a
// stand-in that answers as the user would, and the files and status it leaves.

#include "EditorTestSupport.h"

#include "export/ExportNames.h"
#include "export/IdeaFolderSave.h"
#include "export/MidiFileBuilder.h"

#include "../support/TestTempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using Access = EditorTestAccess;
    using FolderCallback = std::function<void (const juce::File&)>;

    struct EditorSaveTest : ::testing::Test
    {
        juce::File temp = testTempFolder().getNonexistentChildFile ("quillfold-save-editor-test", {}, false);

        SorvelAudioProcessor processor;
        std::unique_ptr<SorvelAudioProcessorEditor> editor;

        std::vector<juce::File> startFolders;   // where each chooser opened
        FolderCallback pendingAnswer;           // the last chooser's callback, not yet answered

        void SetUp() override
        {
            ASSERT_TRUE (temp.createDirectory());
            editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
            pumpMessages();
            Access::setFolderChooser (*editor, [this] (const juce::File& start, FolderCallback onChosen)
            {
                startFolders.push_back (start);
                pendingAnswer = std::move (onChosen);
            });
        }

        void TearDown() override
        {
            editor.reset();
            temp.deleteRecursively();
        }

        juce::String status() { return Access::status (*editor).getText(); }

        // Clicks SAVE and answers the chooser with folder.
        void saveInto (const juce::File& folder)
        {
            click (Access::save (*editor));
            ASSERT_TRUE (pendingAnswer != nullptr);
            std::exchange (pendingAnswer, nullptr) (folder);
        }

        static juce::Array<juce::File> foldersIn (const juce::File& parent)
        {
            return parent.findChildFiles (juce::File::findDirectories, false);
        }
    };
}

// Settings changed after the parts were made take effect at the next generation: until then
// the folder and the combined file are named after the parts as they were made.
TEST_F (EditorSaveTest, NamesDescribeThePartsSavedNotSettingsChangedSince)
{
    processor.setKey (54);
    processor.setBars (8);
    click (Access::generateAll (*editor));
    const auto made = processor.getState();

    processor.setBars (4);
    processor.setKey (53);
    processor.setStyle ("Deep House");
    saveInto (temp);

    const auto saved = foldersIn (temp);
    ASSERT_EQ (saved.size(), 1);
    EXPECT_TRUE (saved[0].getFileName().startsWith (exportNames::ideaName (made) + " 20")) << saved[0].getFileName();
    EXPECT_TRUE (saved[0].getFileName().contains (" 8 bars ")) << saved[0].getFileName();

    juce::MemoryOutputStream combined;
    ASSERT_TRUE (writeCombinedMidiFile (made, combined));
    juce::MemoryBlock written;
    ASSERT_TRUE (saved[0].getChildFile ("Zentrope_all.mid").loadFileAsData (written));
    EXPECT_EQ (written, combined.getMemoryBlock());
}

TEST_F (EditorSaveTest, SavesTheSixFilesIntoANewFolderAndRemembersWhere)
{
    const auto parent = temp.getChildFile (juce::CharPointer_UTF8 ("Ideen f\xc3\xbcr den Club \xe2\x80\x94 \xc3\xa9t\xc3\xa9"));
    ASSERT_TRUE (parent.createDirectory());
    click (Access::generateAll (*editor));

    saveInto (parent);

    const auto saved = foldersIn (parent);
    ASSERT_EQ (saved.size(), 1);
    EXPECT_TRUE (saved[0].getFileName().startsWith (exportNames::ideaName (processor.getState()) + " 20"));
    EXPECT_EQ (status(), "Saved 6 MIDI files in " + saved[0].getFullPathName());
    EXPECT_EQ (saved[0].getNumberOfChildFiles (juce::File::findFiles), 6);

    juce::MemoryOutputStream combined;
    ASSERT_TRUE (writeCombinedMidiFile (processor.getState(), combined));
    juce::MemoryBlock written;
    ASSERT_TRUE (saved[0].getChildFile ("Zentrope_all.mid").loadFileAsData (written));
    EXPECT_EQ (written, combined.getMemoryBlock());

    // The next SAVE starts where this one went, even in a new window; saving the
    // same idea again makes another folder instead of touching the first.
    EXPECT_EQ (processor.getExportFolder(), parent.getFullPathName());
    editor.reset();
    editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
    pumpMessages();
    Access::setFolderChooser (*editor, [this] (const juce::File& start, FolderCallback onChosen)
    {
        startFolders.push_back (start);
        pendingAnswer = std::move (onChosen);
    });
    saveInto (parent);

    ASSERT_EQ (startFolders.size(), 2u);
    EXPECT_EQ (startFolders[1], parent);
    EXPECT_EQ (foldersIn (parent).size(), 2);
}

TEST_F (EditorSaveTest, StartsInTheMusicFolderOrHomeUntilAFolderIsChosen)
{
    click (Access::save (*editor));
    ASSERT_EQ (startFolders.size(), 1u);
    EXPECT_EQ (startFolders[0], ideaFolderSave::defaultParent());
    EXPECT_TRUE (startFolders[0].isDirectory());

    // A remembered folder that has gone since is not offered.
    processor.setExportFolder (temp.getChildFile ("gone").getFullPathName());
    click (Access::save (*editor));
    EXPECT_EQ (startFolders.back(), ideaFolderSave::defaultParent());
}

TEST_F (EditorSaveTest, AFolderThatCannotBeWrittenSaysSoAndWritesNothing)
{
    // A regular file where a folder should be fails for root too.
    const auto file = temp.getChildFile ("plain file");
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto unusable = file.getChildFile ("ideas");

    saveInto (unusable);

    EXPECT_EQ (status(), "Nothing saved: cannot write into " + unusable.getFullPathName() + " (the folder does not exist)");
    EXPECT_EQ (temp.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (file.loadFileAsString(), "x");
}

TEST_F (EditorSaveTest, CancellingOrClosingTheWindowFirstChangesNothing)
{
    const auto tagline = status();
    click (Access::save (*editor));
    pendingAnswer = nullptr;   // the user cancelled: the chooser never answers
    EXPECT_EQ (status(), tagline);

    // The window closes while the chooser is open; the late answer is dropped.
    click (Access::save (*editor));
    editor.reset();
    std::exchange (pendingAnswer, nullptr) (temp);
    EXPECT_EQ (temp.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
