#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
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
        track.updateMatchedPairs();

        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (track);
        juce::MemoryOutputStream out;
        file.writeTo (out, 1);
        return out.getMemoryBlock();
    }

    juce::File writeTemporary (const juce::MemoryBlock& bytes, const juce::String& name)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    using Access = EditorTestAccess;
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
