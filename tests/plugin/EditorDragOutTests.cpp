// Dragging a part out of the window: the real DRAG buttons driven with mouse
// events, the file they write into the private export folder, and the system
// drag (replaced by a recorder) started once per press.

#include "EditorTestSupport.h"

#include "export/MidiFileBuilder.h"

#include "../support/TestTempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace
{
    using Access = EditorTestAccess;

    // Sets or unsets an environment variable for the life of the object.
    class ScopedEnvironmentVariable
    {
    public:
        ScopedEnvironmentVariable (const char* variableName, std::optional<juce::String> value)
            : name (variableName)
        {
            if (const auto* old = std::getenv (name))
                previous = juce::String::fromUTF8 (old);

            if (value)
                ::setenv (name, value->toRawUTF8(), 1);
            else
                ::unsetenv (name);
        }

        ~ScopedEnvironmentVariable()
        {
            if (previous)
                ::setenv (name, previous->toRawUTF8(), 1);
            else
                ::unsetenv (name);
        }

    private:
        const char* name;
        std::optional<juce::String> previous;
    };

    juce::MemoryBlock expectedFile (const SorvelAudioProcessor& processor, const juce::String& part)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (writeMidiFile (processor.getState(), part, out));
        return out.getMemoryBlock();
    }

    struct EditorDragOutTest : ::testing::Test
    {
        // A temporary folder of our own, standing in for the system's.
        juce::File tempRoot = testTempFolder().getNonexistentChildFile ("quillfold-drag-test", {}, false);
        std::unique_ptr<ScopedEnvironmentVariable> tmpdir;

        SorvelAudioProcessor processor;
        std::unique_ptr<SorvelAudioProcessorEditor> editor;
        std::vector<juce::StringArray> drags;   // every system drag started, with its files

        void SetUp() override
        {
            ASSERT_TRUE (tempRoot.createDirectory());
            tmpdir = std::make_unique<ScopedEnvironmentVariable> ("TMPDIR", tempRoot.getFullPathName());

            editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
            pumpMessages();
            Access::setFileDrag (*editor, [this] (const juce::StringArray& files) { drags.push_back (files); });
        }

        void TearDown() override
        {
            editor.reset();
            tmpdir.reset();
            tempRoot.deleteRecursively();
        }

        juce::File exportFolder() const { return tempRoot.getChildFile ("ZentropeMIDI"); }
        juce::String status() { return Access::status (*editor).getText(); }
        void setStatusProbe() { Access::status (*editor).setText ("probe", juce::dontSendNotification); }

        // Presses DRAG button `part` and moves the pointer by each distance in turn, then releases.
        void press (int part, std::initializer_list<float> moves)
        {
            auto& button = Access::drag (*editor, part);
            juce::Component& asComponent = button;   // the button's own mouseUp is not public
            const juce::Point<float> down { 30.0f, 14.0f };
            auto last = down;

            button.mouseDown (mouseEvent (button, down, down));
            for (auto dx : moves)
            {
                last = down.translated (dx, 0.0f);
                button.mouseDrag (mouseEvent (button, last, down));
            }
            asComponent.mouseUp (mouseEvent (button, last, down));
        }
    };
}

TEST_F (EditorDragOutTest, SixPixelsWriteThePartAndStartOneDragForThePress)
{
    const auto tagline = status();

    press (1, {});          // released without moving
    press (1, { 3, 5 });    // 5 pixels
    EXPECT_TRUE (drags.empty());
    EXPECT_FALSE (exportFolder().exists());
    EXPECT_EQ (status(), tagline);

    press (1, { 5, 6, 40, 2 });
    const auto file = exportFolder().getChildFile ("Zentrope_melody.mid");
    ASSERT_EQ (drags.size(), 1u);   // once for the whole press
    EXPECT_EQ (drags[0], juce::StringArray (file.getFullPathName()));
    EXPECT_TRUE (exportFolder().isDirectory());   // made on first use

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, expectedFile (processor, "Melody"));
    EXPECT_EQ (status(), juce::String (juce::CharPointer_UTF8 ("Dragging Melody.mid \xe2\x80\x94 drop it into Ableton")));
}

TEST_F (EditorDragOutTest, EachButtonExportsItsOwnPartAndASecondDragReplacesTheFile)
{
    const juce::StringArray parts { "Chords", "Melody", "Bass", "Arp", "Drums" };
    for (int i = 0; i < numParts; ++i)
        press (i, { 8 });

    ASSERT_EQ (drags.size(), (size_t) numParts);
    for (int i = 0; i < numParts; ++i)
    {
        const auto file = exportFolder().getChildFile ("Zentrope_" + parts[i].toLowerCase() + ".mid");
        EXPECT_EQ (drags[(size_t) i], juce::StringArray (file.getFullPathName()));
    }

    juce::MemoryBlock drums;
    ASSERT_TRUE (exportFolder().getChildFile ("Zentrope_drums.mid").loadFileAsData (drums));
    EXPECT_EQ (drums, expectedFile (processor, "Drums"));

    click (Access::generateAll (*editor));
    press (2, { 6 });

    ASSERT_EQ (drags.size(), (size_t) numParts + 1);
    juce::MemoryBlock written;
    ASSERT_TRUE (exportFolder().getChildFile ("Zentrope_bass.mid").loadFileAsData (written));
    EXPECT_EQ (written, expectedFile (processor, "Bass"));   // the later export
    EXPECT_EQ (exportFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), numParts);
    EXPECT_EQ (status(), juce::String (juce::CharPointer_UTF8 ("Dragging Bass.mid \xe2\x80\x94 drop it into Ableton")));
}

TEST_F (EditorDragOutTest, DragAllExportsTheCombinedFileThroughTheSameFolder)
{
    auto& button = Access::dragAll (*editor);
    const juce::Point<float> down { 20.0f, 10.0f };
    button.mouseDown (mouseEvent (button, down, down));
    button.mouseDrag (mouseEvent (button, down.translated (5.0f, 0.0f), down));
    EXPECT_TRUE (drags.empty());
    button.mouseDrag (mouseEvent (button, down.translated (6.0f, 0.0f), down));
    button.mouseDrag (mouseEvent (button, down.translated (30.0f, 0.0f), down));

    const auto file = exportFolder().getChildFile ("Zentrope_all.mid");
    ASSERT_EQ (drags.size(), 1u);
    EXPECT_EQ (drags[0], juce::StringArray (file.getFullPathName()));

    juce::MemoryOutputStream expected;
    ASSERT_TRUE (writeCombinedMidiFile (processor.getState(), expected));
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, expected.getMemoryBlock());
    EXPECT_TRUE (status().startsWith ("Dragging all five parts")) << status();

    // A file that cannot be written starts no drag and leaves the status alone.
    ASSERT_TRUE (file.deleteFile() && file.createDirectory());
    setStatusProbe();
    button.mouseDown (mouseEvent (button, down, down));
    button.mouseDrag (mouseEvent (button, down.translated (10.0f, 0.0f), down));
    EXPECT_EQ (drags.size(), 1u);
    EXPECT_EQ (status(), "probe");
}

TEST_F (EditorDragOutTest, NoSafeFolderMeansNoFileNoDragAndNoStatus)
{
    // A regular file where the export folder's parent should be, and no runtime folder.
    const auto blocker = tempRoot.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    ScopedEnvironmentVariable blockedTemp ("TMPDIR", blocker.getFullPathName());
    ScopedEnvironmentVariable noRuntimeDir ("XDG_RUNTIME_DIR", std::nullopt);
    const auto tagline = status();

    press (1, { 10 });

    EXPECT_TRUE (drags.empty());
    EXPECT_EQ (status(), tagline);
    EXPECT_TRUE (blocker.existsAsFile());
}

TEST_F (EditorDragOutTest, AFileThatCannotBeWrittenStartsNoDrag)
{
    // A folder in the way of the file makes the write fail.
    ASSERT_TRUE (exportFolder().getChildFile ("Zentrope_arp.mid").createDirectory());
    const auto tagline = status();

    press (3, { 10 });

    EXPECT_TRUE (drags.empty());
    EXPECT_EQ (status(), tagline);
}
