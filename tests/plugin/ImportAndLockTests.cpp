#include "EditorTestSupport.h"

#include "export/IdeaFolderSave.h"
#include "model/PartLength.h"
#include "preview/MidiOutputBuffers.h"

#include "../support/TestTempFolder.h"

#include <gtest/gtest.h>

namespace
{
    // A one-track Standard MIDI File at 96 ticks per quarter note (24 a step).
    juce::MemoryBlock fileBytes (juce::MidiMessageSequence& track)
    {
        track.updateMatchedPairs();
        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (track);
        juce::MemoryOutputStream out;
        file.writeTo (out, 1);
        return out.getMemoryBlock();
    }

    // Two bars of chords: Am for a bar, then F and G for two beats each, then Am.
    juce::MemoryBlock chordFile()
    {
        juce::MidiMessageSequence track;
        const auto chord = [&track] (std::initializer_list<int> pitches, int startStep, int steps)
        {
            for (const auto pitch : pitches)
            {
                track.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 90), startStep * 24.0);
                track.addEvent (juce::MidiMessage::noteOff (1, pitch), (startStep + steps) * 24.0);
            }
        };
        chord ({ 57, 60, 64 }, 0, 16);
        chord ({ 53, 57, 60 }, 16, 8);
        chord ({ 55, 59, 62 }, 24, 4);
        chord ({ 57, 60, 64 }, 28, 4);
        return fileBytes (track);
    }

    juce::File writeTemporary (const juce::MemoryBlock& bytes, const juce::String& name)
    {
        const auto file = testTempFolder().getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    // A melody of `bars` bars: one note on each beat.
    juce::MemoryBlock melodyFile (int bars)
    {
        juce::MidiMessageSequence track;
        for (int beat = 0; beat < bars * 4; ++beat)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, 72 + beat % 5, (juce::uint8) 100), beat * 96.0);
            track.addEvent (juce::MidiMessage::noteOff (1, 72 + beat % 5), beat * 96.0 + 48.0);
        }
        return fileBytes (track);
    }

    // Very dense chords: on every step all 128 pitches on each of 8 channels, a step long.
    juce::MemoryBlock denseChordsFile (int bars)
    {
        juce::MidiMessageSequence track;
        for (int step = 0; step < bars * 16; ++step)
            for (int channel = 1; channel <= 8; ++channel)
                for (int pitch = 0; pitch < 128; ++pitch)
                {
                    track.addEvent (juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) 100), step * 24.0);
                    track.addEvent (juce::MidiMessage::noteOff (channel, pitch), (step + 1) * 24.0);
                }
        return fileBytes (track);
    }

    juce::MemoryBlock saved (SorvelAudioProcessor& processor)
    {
        juce::MemoryBlock data;
        processor.getStateInformation (data);
        return data;
    }

    // What a project saved from `processor` reopens as, in a new instance.
    void expectReopensAsTheSameIdea (SorvelAudioProcessor& processor)
    {
        const auto data = saved (processor);
        SorvelAudioProcessor reopened;
        reopened.setStateInformation (data.getData(), (int) data.getSize());
        EXPECT_EQ (reopened.getState(), processor.getState());
        EXPECT_EQ (reopened.getHistoryLabels(), processor.getHistoryLabels());
        EXPECT_EQ (reopened.getHistoryIndex(), processor.getHistoryIndex());
    }

    using Access = EditorTestAccess;
}

// Chords made for 8 bars, the length lowered to 2, then a 4-bar melody imported: the
// other parts are carried over from the length the chords really have, as generation
// carries them, so the chords still tile the new length and the project reopens whole.
TEST (ImportAndLock, AnImportAfterTheLengthWasLoweredCarriesThePartsFromTheChordsLength)
{
    SorvelAudioProcessor processor;
    processor.setStyle ("Liquid DnB");
    processor.setBars (8);

    // An idea with a chord sounding across step 32, the end of the lowered length.
    const auto crossesStep32 = [] (const MusicalState& state)
    {
        return std::any_of (state.chords.begin(), state.chords.end(),
                            [] (const ChordEvent& c) { return c.start < 32 && c.start + c.length > 32; });
    };
    for (int attempt = 0; attempt < 500 && ! crossesStep32 (processor.getState()); ++attempt)
        processor.generateAll();
    ASSERT_TRUE (crossesStep32 (processor.getState()));

    processor.setBars (2);
    const auto before = processor.getState();
    const auto melody = melodyFile (4);
    ASSERT_TRUE (processor.importPart (TrackKind::Melody, melody.getData(), melody.getSize()).imported.has_value());

    const auto state = processor.getState();
    ASSERT_EQ (state.bars, 4);
    EXPECT_EQ (state.chords, loopedToLength (before.chords, 128, 64));
    EXPECT_EQ (state.bass, loopedToLength (before.bass, 128, 64));
    EXPECT_EQ (chordsLength (state.chords), 64);
    for (size_t i = 1; i < state.chords.size(); ++i)
        EXPECT_EQ (state.chords[i].start, state.chords[i - 1].start + state.chords[i - 1].length);

    expectReopensAsTheSameIdea (processor);

    // Later saves, with the import in the history, reopen too.
    processor.generateAll();
    expectReopensAsTheSameIdea (processor);
}

TEST (ImportAndLock, AnImportedChordsPartIsStoredLockedAndGenerateAllFillsInTheRest)
{
    SorvelAudioProcessor processor;
    const auto bytes = chordFile();
    const auto result = processor.importPart (TrackKind::Chords, bytes.getData(), bytes.getSize());
    ASSERT_TRUE (result.imported.has_value()) << result.error;

    auto state = processor.getState();
    EXPECT_EQ (state.bars, 2);
    EXPECT_EQ (state.key % 12, 9);   // A minor
    EXPECT_TRUE (state.isMinor);
    ASSERT_EQ (state.chords.size(), 4u);
    EXPECT_EQ (state.chords[1].root % 12, 5);
    EXPECT_TRUE (processor.isPartLocked (TrackKind::Chords));
    EXPECT_EQ (processor.getHistoryLabels()[processor.getHistoryIndex()], "2. Import Chords");

    const auto imported = state.chords;
    processor.generateAll();
    state = processor.getState();
    EXPECT_EQ (state.chords, imported);
    EXPECT_FALSE (state.bass.empty());
    EXPECT_FALSE (state.melody.empty());
    for (const auto& note : state.bass)
        EXPECT_LE (note.start + note.length, 32);
}

TEST (ImportAndLock, AFailedImportChangesNothing)
{
    SorvelAudioProcessor processor;
    const auto before = processor.getState();
    const juce::String text ("not a MIDI file");
    const auto result = processor.importPart (TrackKind::Melody, text.toRawUTF8(), text.getNumBytesAsUTF8());
    EXPECT_FALSE (result.imported.has_value());
    EXPECT_TRUE (result.error.isNotEmpty());
    EXPECT_EQ (processor.getState(), before);
    EXPECT_EQ (processor.getHistoryLabels().size(), 1);
    EXPECT_FALSE (processor.importPart (TrackKind::All, text.toRawUTF8(), text.getNumBytesAsUTF8()).imported.has_value());
}

// Bars the track does not play in are refused, and the idea, its locks and its history
// stay as they were; bars it plays in are read at their own length, whatever LENGTH says.
TEST (ImportAndLock, ARefusedWindowOfBarsChangesNothing)
{
    SorvelAudioProcessor processor;
    processor.generateAll();
    processor.setPartLocked (TrackKind::Bass, true);
    processor.setBars (16);

    const auto before = processor.getState();
    const auto labels = processor.getHistoryLabels();
    const auto index = processor.getHistoryIndex();

    const auto melody = melodyFile (4);
    for (const auto firstBar : { 5, 40, 1000000 })
    {
        const auto result = processor.importPart (TrackKind::Melody, melody.getData(), melody.getSize(), std::nullopt, firstBar);
        EXPECT_FALSE (result.imported.has_value()) << firstBar;
        EXPECT_TRUE (result.error.endsWith (juce::String (juce::CharPointer_UTF8 ("it plays in bars 1\xe2\x80\x93" "4.")))) << result.error;
        EXPECT_EQ (processor.getState(), before);
        EXPECT_EQ (processor.getHistoryLabels(), labels);
        EXPECT_EQ (processor.getHistoryIndex(), index);
        EXPECT_TRUE (processor.isPartLocked (TrackKind::Bass));
        EXPECT_FALSE (processor.isPartLocked (TrackKind::Melody));
    }

    const auto result = processor.importPart (TrackKind::Melody, melody.getData(), melody.getSize(), std::nullopt, 3);
    ASSERT_TRUE (result.imported.has_value()) << result.error;
    EXPECT_EQ (processor.getState().bars, 2);
    EXPECT_EQ (processor.getState().melody.size(), 8u);
    EXPECT_EQ (processor.getState().melody.front().pitch, 72 + 8 % 5);
    EXPECT_TRUE (processor.isPartLocked (TrackKind::Melody));
    EXPECT_EQ (processor.getHistoryLabels()[processor.getHistoryIndex()].fromFirstOccurrenceOf (". ", false, false), "Import Melody");
}

TEST (ImportAndLock, EditorLocksImportsThroughItsChooserAndTakesDroppedFiles)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);

    // LOCK
    click (Access::lock (editor, 2));
    EXPECT_TRUE (processor.isPartLocked (TrackKind::Bass));
    const auto bass = processor.getState().bass;
    click (Access::lock (editor, 0));
    click (Access::generateAll (editor));
    EXPECT_EQ (processor.getState().bass, bass);
    EXPECT_EQ (Access::status (editor).getText(), "Generated a new idea around your Chords and Bass");
    click (Access::lock (editor, 0));
    click (Access::lock (editor, 2));
    EXPECT_FALSE (processor.isPartLocked (TrackKind::Bass));

    // IMPORT through the chooser.
    const auto file = writeTemporary (chordFile(), "quillfold-import-test.mid");
    Part askedFor = Part::Arp;
    Access::setMidiFileChooser (editor, [&askedFor, file] (Part part, std::function<void (const juce::File&)> chosen)
    {
        askedFor = part;
        chosen (file);
    });
    click (Access::import (editor, 0));
    EXPECT_EQ (askedFor, Part::Chords);
    EXPECT_EQ (processor.getState().chords.size(), 4u);
    EXPECT_TRUE (Access::lock (editor, 0).getToggleState());
    EXPECT_TRUE (Access::status (editor).getText().startsWith ("Imported Chords"));

    // A bad file: the status says so and nothing changes.
    const auto bad = writeTemporary (juce::MemoryBlock ("garbage", 7), "quillfold-import-bad.mid");
    const auto before = processor.getState();
    Access::setMidiFileChooser (editor, [bad] (Part, std::function<void (const juce::File&)> chosen) { chosen (bad); });
    click (Access::import (editor, 1));
    EXPECT_EQ (processor.getState(), before);
    EXPECT_EQ (Access::status (editor).getText(), "This is not a MIDI file, or it is damaged.");

    // Dropping onto the shown Chords roll imports into Chords.
    EXPECT_TRUE (editor.isInterestedInFileDrag ({ file.getFullPathName() }));
    EXPECT_FALSE (editor.isInterestedInFileDrag ({ "/tmp/song.wav" }));
    const auto centre = Access::roll (editor, 0).getBounds().getCentre();
    editor.filesDropped ({ file.getFullPathName() }, centre.x, centre.y);
    EXPECT_EQ (processor.getHistoryLabels()[processor.getHistoryIndex()].fromFirstOccurrenceOf (". ", false, false), "Import Chords");

    file.deleteFile();
    bad.deleteFile();
}

// The IMPORT chooser opens in the folder a file was last imported from while that is
// still a folder, else in the user's music folder (home without one). Only a successful
// import from a file, through the editor or not, moves it.
TEST (ImportAndLock, TheImportChooserStartsInTheFolderLastImportedFrom)
{
    const auto temp = testTempFolder().getChildFile ("quillfold-import-folders");
    temp.deleteRecursively();
    const auto loops = temp.getChildFile ("loops"), songs = temp.getChildFile ("songs");
    ASSERT_TRUE (loops.createDirectory() && songs.createDirectory());
    const auto chords = writeTemporary (chordFile(), "quillfold-import-folders/loops/chords.mid");
    const auto moreChords = writeTemporary (chordFile(), "quillfold-import-folders/songs/chords.mid");
    const auto bad = writeTemporary (juce::MemoryBlock ("garbage", 7), "quillfold-import-folders/bad.mid");

    const auto fallback = ideaFolderSave::defaultParent();
    ASSERT_TRUE (fallback.isDirectory());

    struct Case { const char* name; juce::File saved, expected; };
    const Case cases[] = {
        { "saved folder exists", loops, loops },
        { "saved folder is gone", temp.getChildFile ("gone"), fallback },
        { "saved path is a file", chords, fallback },
        { "nothing saved", juce::File(), fallback },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SorvelAudioProcessorEditor::importStartFolder (c.saved), c.expected) << c.name;

    SorvelAudioProcessor processor;
    ASSERT_TRUE (processor.importPart (TrackKind::Chords, chords).imported.has_value());
    EXPECT_EQ (processor.getLastImportFolder(), loops);

    EXPECT_FALSE (processor.importPart (TrackKind::Melody, bad).imported.has_value());
    const auto bytes = chordFile();
    EXPECT_TRUE (processor.importPart (TrackKind::Chords, bytes.getData(), bytes.getSize()).imported.has_value());
    EXPECT_EQ (processor.getLastImportFolder(), loops);

    SorvelAudioProcessorEditor editor (processor);
    Access::setMidiFileChooser (editor, [moreChords] (Part, std::function<void (const juce::File&)> chosen) { chosen (moreChords); });
    click (Access::import (editor, 0));
    EXPECT_EQ (processor.getLastImportFolder(), songs);

    temp.deleteRecursively();
}

// Two step changes of every part at the densest an import brings (each pitch ending and
// starting) fit in the preview's share of the MIDI output's reserve, with the releases of
// a stop and a loop besides; a MidiBuffer event of three bytes takes nine.
static_assert ((2 * numParts * 2 * 128 + PreviewPlayer::mostReleaseEventsPerBlock) * 9 <= MidiOutputBuffers::reservedBytes / 2);

// However dense the file, an imported part sounds each pitch once at a time, so the
// preview's notes always fit the MIDI output's reserve: it never grows on the audio thread.
TEST (ImportAndLock, TheDensestImportPlaysIntoTheMidiOutputsReserve)
{
    SorvelAudioProcessor processor;
    const auto dense = denseChordsFile (2);
    for (const auto kind : { TrackKind::Chords, TrackKind::Melody, TrackKind::Bass, TrackKind::Arp, TrackKind::Drums })
        ASSERT_TRUE (processor.importPart (kind, dense.getData(), dense.getSize()).imported.has_value());

    const auto state = processor.getState();
    for (const auto* notes : { &state.melody, &state.bass, &state.arp, &state.drums })
    {
        EXPECT_EQ (notes->size(), 32u * 128u);
        for (const auto& note : *notes)
            EXPECT_EQ (note.length, 1);
    }

    // Blocks of two or three steps each, over more than a pass.
    constexpr int blockSize = 8192;
    processor.setMidiOut (true);
    processor.setLoopEnabled (true);
    processor.prepareToPlay (44100.0, blockSize);
    processor.startPlayback (TrackKind::All);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int noteOns = 0;
    for (int block = 0; block < 24; ++block)
    {
        midi.clear();
        processor.processBlock (buffer, midi);
        // The host sends no MIDI: every byte is the preview's, within its share of the reserve.
        EXPECT_LE (midi.data.size(), MidiOutputBuffers::reservedBytes / 2) << "block " << block;
        for (const auto metadata : midi)
            noteOns += metadata.getMessage().isNoteOn() ? 1 : 0;
    }

    processor.stopPlayback();
    EXPECT_GE (noteOns, 5 * 32 * 128);
}
