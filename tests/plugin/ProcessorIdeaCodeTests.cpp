// Idea codes through the processor: the code of the idea shown and whether it is edited,
// opening a code as a history entry, and the plug-in and the tool writing the same combined
// file for the same code.

#include "EditorTestSupport.h"
#include "../support/TestTempFolder.h"

#include "model/Arrangement.h"
#include "model/Parts.h"
#include "session/IdeaCode.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock bytesOfFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // DRAG ALL's file: the song's with SONG on for a song, as the tool writes one.
    juce::MemoryBlock combinedFileOf (SorvelAudioProcessor& p, const juce::String& name)
    {
        p.setSong (! p.getState().sections.empty());
        const auto file = testTempFolder().getChildFile (name + "-plugin.mid");
        EXPECT_TRUE (p.writeCombinedFile (file));
        return bytesOfFile (file);
    }

    // Zentrope_all.mid of `quillfold generate --code CODE --out DIR`.
    juce::MemoryBlock toolFileOf (const juce::String& code, const juce::String& name)
    {
        const auto folder = testTempFolder().getChildFile (name + "-tool");
        juce::ChildProcess tool;
        EXPECT_TRUE (tool.start (juce::StringArray { QUILLFOLD_TOOL, "generate", "--code", code, "--out", folder.getFullPathName() }));
        const auto said = tool.readAllProcessOutput();
        EXPECT_EQ (tool.getExitCode(), 0u) << said;
        EXPECT_TRUE (said.contains ("code: " + code + "\n")) << said;
        return bytesOfFile (folder.getChildFile ("Zentrope_all.mid"));
    }
}

TEST (ProcessorIdeaCode, ThePluginAndTheToolWriteTheSameFileForACode)
{
    const juce::StringArray codes {
        "QF1-F#m-8-LDNB-00Q0",
        "QF1-Ddor-16-DEEP-ZFQZZZZZZZZZZZZDB6S8WY36R8",
        "QF1-Gphr-2-NDNB-TFZZZZZZZZZZZZB0060",
        "QF1-Ahm-8-TRNC-0GQ61H6GAK0H",
        "QF1-Fmix-8-UKGA-FP4TMR6356AHSW6DK4C1H6CA1ADH0K",
    };
    for (int i = 0; i < codes.size(); ++i)
    {
        SCOPED_TRACE (codes[i]);
        SorvelAudioProcessor p;
        juce::String error;
        ASSERT_TRUE (p.openIdeaCode (codes[i], error)) << error;
        EXPECT_EQ (p.getIdeaCode(), codes[i]);
        EXPECT_FALSE (p.isIdeaEdited());
        EXPECT_EQ (combinedFileOf (p, "code" + juce::String (i)), toolFileOf (codes[i], "code" + juce::String (i)));
    }

    // The plug-in's own ideas: a fresh one with its settings changed, and a song of it.
    SorvelAudioProcessor p;
    p.setKey (61);
    p.setMode (Mode::Lydian);
    p.setStyle ("Synthwave");
    p.setPartDensity (TrackKind::Bass, PartDensity::Busy);
    p.setSwing (30);
    p.generateAll();
    ASSERT_FALSE (p.isIdeaEdited()) << p.getIdeaCode();
    EXPECT_EQ (combinedFileOf (p, "own"), toolFileOf (p.getIdeaCode(), "own"));

    ASSERT_TRUE (p.addSection (SectionKind::Breakdown, 4));
    ASSERT_TRUE (p.addSection (SectionKind::Drop, 8));
    ASSERT_FALSE (p.isIdeaEdited()) << p.getIdeaCode();
    EXPECT_EQ (combinedFileOf (p, "ownSong"), toolFileOf (p.getIdeaCode(), "ownSong"));
}

// A song the tool made of an idea of another length than its "A" section, or without one,
// keeps the code it was opened with, unedited, until it is changed.
TEST (ProcessorIdeaCode, ASongOpenedFromTheToolsCodeKeepsThatCode)
{
    MusicalState idea;
    idea.bars = 8;
    idea.seed = 5;
    for (const auto& sections : { Arrangement { { SectionKind::Intro, 4 }, { SectionKind::Drop, 4 } },
                                  Arrangement { { SectionKind::B, 8 }, { SectionKind::A, 4 } } })
    {
        const auto code = ideaCodeOf (idea, sections);
        SCOPED_TRACE (code);
        SorvelAudioProcessor p;
        juce::String error;
        ASSERT_TRUE (p.openIdeaCode (code.toLowerCase(), error)) << error;
        EXPECT_EQ (p.getIdeaCode(), code);
        EXPECT_FALSE (p.isIdeaEdited());
        EXPECT_EQ (combinedFileOf (p, "tool-song"), toolFileOf (code, "tool-song"));

        p.showSection (1);
        EXPECT_EQ (p.getIdeaCode(), code);
        auto drums = p.getState().drums;
        ASSERT_FALSE (drums.empty());
        drums.front().velocity = drums.front().velocity == 1 ? 2 : 1;
        ASSERT_TRUE (p.editPart (TrackKind::Drums, drums));
        EXPECT_TRUE (p.isIdeaEdited());
        p.previousState();
        EXPECT_EQ (p.getIdeaCode(), code);
        EXPECT_FALSE (p.isIdeaEdited());
    }
}

TEST (ProcessorIdeaCode, OpeningACodeIsAHistoryEntryAndAnUnreadableOneChangesNothing)
{
    SorvelAudioProcessor p;
    const auto before = p.getState();
    const auto labels = p.getHistoryLabels();
    const auto code = p.getIdeaCode();

    for (const auto* text : { "QF2-F#m-8-LDNB-00Q0", "QF1-F#m-8-LDNB-00Q1", "not a code" })
    {
        juce::String error;
        EXPECT_FALSE (p.openIdeaCode (text, error)) << text;
        EXPECT_TRUE (error.isNotEmpty()) << text;
        EXPECT_EQ (p.getState(), before) << text;
        EXPECT_EQ (p.getHistoryLabels(), labels) << text;
        EXPECT_EQ (p.getIdeaCode(), code) << text;
    }

    juce::String error;
    ASSERT_TRUE (p.openIdeaCode ("qf1-ahm-8-trnc-0gq61h6gak0h", error)) << error;
    EXPECT_EQ (p.getHistoryLabels().size(), labels.size() + 1);
    EXPECT_TRUE (p.getHistoryLabels()[labels.size()].endsWith ("From Code"));
    EXPECT_EQ (p.getState(), *ideaFromCode ("QF1-Ahm-8-TRNC-0GQ61H6GAK0H", error));

    p.previousState();
    EXPECT_EQ (p.getState(), before);
    EXPECT_EQ (p.getIdeaCode(), code);
}

TEST (ProcessorIdeaCode, AnEditMakesTheIdeaEditedAndASettingForTheNextGenerationDoesNot)
{
    SorvelAudioProcessor p;
    const auto code = p.getIdeaCode();
    ASSERT_FALSE (p.isIdeaEdited());

    // Settings that take effect at the next generation leave the code as it is.
    p.setKey (50);
    p.setStyle ("Pop");
    p.setPartDensity (TrackKind::Melody, PartDensity::Sparse);
    p.setVoicing (ChordVoicing::Close);
    EXPECT_EQ (p.getIdeaCode(), code);
    EXPECT_FALSE (p.isIdeaEdited());

    // The swing and the feel play at once: they are in the code, and edit nothing.
    p.setSwing (20);
    Feel feel;
    feel.strum = 40;
    p.setFeel (feel);
    EXPECT_NE (p.getIdeaCode(), code);
    EXPECT_FALSE (p.isIdeaEdited());

    auto melody = p.getState().melody;
    ASSERT_FALSE (melody.empty());
    melody.front().velocity = melody.front().velocity == 1 ? 2 : 1;
    ASSERT_TRUE (p.editPart (TrackKind::Melody, melody));
    EXPECT_TRUE (p.isIdeaEdited());

    p.previousState();
    EXPECT_FALSE (p.isIdeaEdited());

    p.generateMelody();
    EXPECT_TRUE (p.isIdeaEdited());
    p.generateAll();
    EXPECT_FALSE (p.isIdeaEdited());
}
