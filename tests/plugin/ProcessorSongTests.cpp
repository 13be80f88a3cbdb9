// The song through the processor: its sections, SONG saved with the project, the preview
// following the host's bars through the song, and the files DRAG ALL, the part buttons and
// SAVE write with SONG on and off.

#include "EditorTestSupport.h"
#include "../preview/PreviewTestSupport.h"

#include "export/MidiFileBuilder.h"
#include "export/SongMidiFile.h"
#include "generation/SectionGenerator.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock bytesOfFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    juce::MemoryBlock bytesOf (const juce::MidiFile& file)
    {
        juce::MemoryOutputStream out;
        file.writeTo (out, 1);
        return out.getMemoryBlock();
    }

    // A processor with a song of A 8, Drop 4 (shown), Intro 4.
    void makeSong (SorvelAudioProcessor& p)
    {
        ASSERT_TRUE (p.addSection (SectionKind::Drop, 4));
        ASSERT_TRUE (p.addSection (SectionKind::Intro, 4));
        ASSERT_TRUE (p.showSection (1));
    }
}

TEST (ProcessorSong, ANewIdeaIsOneSectionAndTheSongListsEverySectionAtItsBar)
{
    SorvelAudioProcessor p;
    const auto song = p.getSong();
    ASSERT_EQ (song.size(), 1u);
    EXPECT_EQ (song[0].kind, SectionKind::A);
    EXPECT_EQ (song[0].bars, p.getState().bars);
    EXPECT_EQ (song[0].startBar, 0);
    EXPECT_EQ (p.getShownSection(), 0);
    EXPECT_FALSE (p.isSong());

    makeSong (p);
    const auto made = p.getSong();
    ASSERT_EQ (made.size(), 3u);
    const std::array<std::pair<SectionKind, int>, 3> expected { { { SectionKind::A, 0 }, { SectionKind::Drop, 8 }, { SectionKind::Intro, 12 } } };
    for (size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_EQ (made[i].kind, expected[i].first) << i;
        EXPECT_EQ (made[i].startBar, expected[i].second) << i;
    }
    EXPECT_EQ (p.getShownSection(), 1);
    EXPECT_EQ (p.getState().bars, 4);
    EXPECT_FALSE (p.deleteSection (3));
    EXPECT_EQ (p.getHistoryLabels()[p.getHistoryLabels().size() - 1], juce::String (p.getHistoryLabels().size()) + ". Add Section");
}

TEST (ProcessorSong, TheSongAndSongAreSavedWithTheProject)
{
    SorvelAudioProcessor p;
    makeSong (p);
    p.setSong (true);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    SorvelAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.getState(), p.getState());
    EXPECT_EQ (restored.getHistoryLabels(), p.getHistoryLabels());
    EXPECT_TRUE (restored.isSong());
    EXPECT_EQ (restored.getSong().size(), 3u);

    // Undo steps through the song's history: before the second section was added.
    restored.restoreHistory (1);
    EXPECT_EQ (restored.getSong().size(), 2u);
}

TEST (ProcessorSong, WithHostSyncTheSongsBarNPlaysTheArrangementsBarN)
{
    SorvelAudioProcessor p;
    makeSong (p);   // 16 bars in all
    p.setSong (true);
    p.setHostSync (true);
    p.setMidiOut (true);

    previewtest::ScriptedPlayHead playHead;
    playHead.tempo = 120.0;
    p.setPlayHead (&playHead);
    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);

    // Bar 11 (from 1) of the host: the song's step 160, past the shown section's 4 bars;
    // bar 19: the song again from its bar 3.
    for (const auto& [quarters, step] : { std::pair { 40.0, 160.0f }, std::pair { 72.0, 32.0f } })
    {
        playHead.ppq = quarters;
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_TRUE (p.isPlaying()) << quarters;
        EXPECT_NEAR (p.getPlayStep(), step, 1.0f) << quarters;
    }
    p.setPlayHead (nullptr);
}

TEST (ProcessorSong, FilesAreTheShownSectionsWithSongOffAndTheSongsWithSongOn)
{
    SorvelAudioProcessor p;
    makeSong (p);
    juce::TemporaryFile combined (".mid"), part (".mid");

    // SONG off: today's files of the section shown.
    ASSERT_TRUE (p.writeCombinedFile (combined.getFile()));
    juce::MemoryOutputStream today;
    ASSERT_TRUE (writeCombinedMidiFile (p.getStateAsWritten(), today));
    EXPECT_EQ (bytesOfFile (combined.getFile()), today.getMemoryBlock());
    ASSERT_TRUE (p.writeMidiFile ("Drums", part.getFile()));
    juce::MemoryOutputStream todayDrums;
    ASSERT_TRUE (writeMidiFile (p.getState(), "Drums", todayDrums));
    EXPECT_EQ (bytesOfFile (part.getFile()), todayDrums.getMemoryBlock());

    // SONG on: the song's, with its markers; a part over the whole song.
    p.setSong (true);
    const auto song = joinedSong (p.getStateAsWritten());
    EXPECT_EQ (song.bars, 16);
    Arrangement sections;
    for (const auto& s : p.getSong())
        sections.push_back ({ s.kind, s.bars });
    ASSERT_TRUE (p.writeCombinedFile (combined.getFile()));
    EXPECT_EQ (bytesOfFile (combined.getFile()), bytesOf (buildSongMidiFile (song, sections)));
    ASSERT_TRUE (p.writeMidiFile ("Drums", part.getFile()));
    juce::MemoryOutputStream songDrums;
    ASSERT_TRUE (writeMidiFile (song, "Drums", songDrums));
    EXPECT_EQ (bytesOfFile (part.getFile()), songDrums.getMemoryBlock());

    // SAVE: six files, the combined one the song's.
    juce::TemporaryFile parentFile;
    const auto parent = parentFile.getFile();
    ASSERT_TRUE (parent.createDirectory());
    const auto outcome = p.saveIdeaFolder (parent, juce::Time (2027, 0, 4, 12, 0));
    ASSERT_TRUE (outcome.saved) << outcome.problem;
    EXPECT_EQ (outcome.folder.getNumberOfChildFiles (juce::File::findFiles), ideaFolderSave::numFiles);
    EXPECT_EQ (bytesOfFile (outcome.folder.getChildFile (combinedPartsFileName)), bytesOf (buildSongMidiFile (song, sections)));
    EXPECT_EQ (bytesOfFile (outcome.folder.getChildFile (partInfo (Part::Drums).fileName)), songDrums.getMemoryBlock());
    parent.deleteRecursively();

    // LENGTH changed since the shown section was made: the files keep the length it was made
    // in, the markers with it, until the next generation.
    p.setBars (8);
    ASSERT_TRUE (p.writeCombinedFile (combined.getFile()));
    EXPECT_EQ (bytesOfFile (combined.getFile()), bytesOf (buildSongMidiFile (song, sections)));
}
