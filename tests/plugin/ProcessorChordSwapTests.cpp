/*
 * Follows one chord swap through the processor: requests with bad indices must leave state and
 * history untouched, then a valid swap is compared with snapshots taken around it. The swapped
 * state must survive saving, MIDI export, and a step back and forward in the history.
 */
#include "processor/PluginProcessor.h"

#include "export/MidiFileBuilder.h"
#include "export/MidiImport.h"

#include <gtest/gtest.h>

TEST (ProcessorChordSwap, ASwapIsOneHistoryEntrySavedAndExportedAsShown)
{
    SorvelAudioProcessor p;
    p.setBars (8);
    p.generateAll();
    p.setPartLocked (TrackKind::Melody, true);
    const auto before = p.getState();
    // Counted after generating and locking, so this number is also the index of the label the swap
    // appends.
    const auto entries = p.getHistoryLabels().size();

    EXPECT_TRUE (p.getChordAlternatives (-1).empty());
    EXPECT_TRUE (p.getChordAlternatives ((int) before.chords.size()).empty());
    EXPECT_FALSE (p.swapChord (1, -1));
    EXPECT_FALSE (p.swapChord (1, 1000));
    EXPECT_FALSE (p.swapChord (99, 0));
    EXPECT_EQ (p.getState(), before);
    EXPECT_EQ (p.getHistoryLabels().size(), entries);

    // Fetched before swapping, since swapChord takes an index into this list; the size check keeps
    // alternatives[3] in range.
    const auto alternatives = p.getChordAlternatives (1);
    ASSERT_GE (alternatives.size(), 8u);
    const auto chosen = alternatives[3];
    ASSERT_TRUE (p.swapChord (1, 3));

    const auto after = p.getState();
    EXPECT_EQ (after.chords[1].pitches, chosen.pitches);
    EXPECT_EQ (after.melody, before.melody);   // locked
    EXPECT_EQ (p.getHistoryLabels().size(), entries + 1);
    EXPECT_TRUE (p.getHistoryLabels()[entries].endsWith ("Swap Chord"));

    // Saved with the project and reopened as it is.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    // A fresh processor that never generated anything, so a match can only come from the saved
    // block.
    SorvelAudioProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (reopened.getState(), after);


    // The chords file carries the new chord.
    const auto file = juce::File::createTempFile (".mid");
    ASSERT_TRUE (p.writeMidiFile ("Chords", file));
    const auto imported = importMidiPart (file, Part::Chords);
    // Deleted before the assertion, which would leave the test at once on failure.
    file.deleteFile();
    ASSERT_TRUE (imported.imported.has_value());
    EXPECT_EQ (imported.imported->chords[1].pitches, chosen.pitches);

    // Back and forward through the history (the lock is no entry of its own).
    p.previousState();
    EXPECT_EQ (p.getState().chords, before.chords);
    EXPECT_EQ (p.getState().bass, before.bass);
    EXPECT_EQ (p.getState().arp, before.arp);
    p.nextState();
    EXPECT_EQ (p.getState(), after);
}
