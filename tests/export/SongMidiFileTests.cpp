#include "export/MidiFileBuilder.h"
#include "export/SongMidiFile.h"
#include "generation/IdeaGenerator.h"
#include "generation/SectionGenerator.h"

#include <gtest/gtest.h>

// The song's file: the combined file of the song's state, with a marker naming each section
// at its first bar in the first track.

TEST (SongMidiFile, MarksEachSectionAtItsFirstBarAndHoldsTheSongsNotes)
{
    MusicalState idea;
    idea.swing = 30;   // bars start on beats, which swing leaves where they are
    juce::Random random (7);
    generateAllParts (idea, random);

    const Arrangement arrangement { { SectionKind::Intro, 4 }, { SectionKind::A, 8 }, { SectionKind::Drop, 2 } };
    const auto song = joinSections (idea, generateSections (idea, arrangement));
    const auto file = buildSongMidiFile (song, arrangement);
    const auto combined = buildCombinedMidiFile (song);

    ASSERT_EQ (file.getNumTracks(), combined.getNumTracks());
    juce::StringArray names;
    juce::Array<double> ticks;
    for (const auto* event : *file.getTrack (0))
        if (event->message.isTextMetaEvent() && event->message.getMetaEventType() == midiExport::markerMetaType)
        {
            names.add (event->message.getTextFromTextMetaEvent());
            ticks.add (event->message.getTimeStamp());
        }
    EXPECT_EQ (names, juce::StringArray ({ "Intro", "A", "Drop" }));
    EXPECT_EQ (ticks, juce::Array<double> ({ 0.0, 4 * 1920.0, 12 * 1920.0 }));

    for (int t = 1; t < file.getNumTracks(); ++t)
    {
        const auto& track = *file.getTrack (t);
        const auto& expected = *combined.getTrack (t);
        ASSERT_EQ (track.getNumEvents(), expected.getNumEvents()) << t;
        for (int e = 0; e < track.getNumEvents(); ++e)
            EXPECT_EQ (track.getEventPointer (e)->message.getDescription(), expected.getEventPointer (e)->message.getDescription());
    }
}
