/*
 * Works out independently where each note of an idea should fall once swing and feel are applied,
 * and compares that with the notes read from the part sequences and from the combined file.
 * Generated ideas with a strong feel go through expectedNotes on one side and notesOf on the
 * other, both sorted so that writing order does not matter. A second test compares whole files
 * byte for byte, to show that a feel with all its amounts at zero changes nothing.
 */
#include "export/MidiFileBuilder.h"

#include "feel/IdeaFeel.h"
#include "generation/IdeaGenerator.h"
#include "model/NoteOverlaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

// The files hold the notes as the idea's feel plays them: each note-on at its swung step
// plus its feel's startTicks, its note-off at its swung end plus endTicks, at the played
// velocity; a chord's marker stays at the chord's start; a straight feel writes the bytes
// the idea always wrote.

namespace
{
    struct FileNote
    {
        int pitch;
        double on, off;
        int velocity;

        // Time comes first, then pitch, end and velocity, so sorted lists read in playing order.
        // Equality is built from this ordering: two notes are equal when neither sorts before the
        // other, which requires all four fields to match.
        bool operator< (const FileNote& o) const { return std::tie (on, pitch, off, velocity) < std::tie (o.on, o.pitch, o.off, o.velocity); }
        bool operator== (const FileNote& o) const { return ! (*this < o) && ! (o < *this); }
    };

    // Lets a failed comparison print notes readably, for example {60 12..480 v90}.
    std::ostream& operator<< (std::ostream& os, const FileNote& n)
    {
        return os << "{" << n.pitch << " " << n.on << ".." << n.off << " v" << n.velocity << "}";
    }

    // The note-offs are found through the links between matched events, so the sequence must have
    // its pairs matched before it is passed in. A note-on without a partner gets the end -1, which
    // shows up as a mismatch instead of being skipped.
    std::vector<FileNote> notesOf (const juce::MidiMessageSequence& sequence)
    {
        std::vector<FileNote> notes;
        for (const auto* event : sequence)
            if (event->message.isNoteOn())
                notes.push_back ({ event->message.getNoteNumber(), event->message.getTimeStamp(),
                                   event->noteOffObject != nullptr ? event->noteOffObject->message.getTimeStamp() : -1.0,
                                   event->message.getVelocity() });
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    // Rounds to a whole tick before any feel is added: a swung position of 1.3 steps is tick 156.
    // Adding the feel's offset first could round differently.
    double tickOf (std::int64_t step, std::int32_t swing) { return std::round (swungStep (step, swing) * 120.0); }

    // What the file of a part must hold: its notes as played (settled, the chords as
    // feelOfChords strums them at the files' chord velocity), moved by the feel.
    std::vector<FileNote> expectedNotes (const MusicalState& state, Part part)
    {
        // The two lists run in parallel, feel[i] belonging to notes[i], so both branches must fill
        // them in the same order and to the same length.
        std::vector<NoteEvent> notes;
        std::vector<NoteFeel> feel;
        if (part == Part::Chords)
        {
            std::vector<std::int32_t> chordOfEach;
            notes = ideaFeel::chordNotes (state, midiExport::chordVelocity, chordOfEach);
            // The feel comes as one list for each chord; joining them in chord order lines them up
            // with the flat list of chord notes.
            for (const auto& ofChord : ideaFeel::feelOfChords (state))
                feel.insert (feel.end(), ofChord.begin(), ofChord.end());
        }
        else
        {
            // Overlaps are settled before the feel is asked for, since settling can drop or
            // shorten notes and the feel must match the notes that are left.
            notes = noteOverlaps::withoutOverlapsOfOnePitch (*noteListFor (state, part));
            feel = ideaFeel::feelOfNotes (state, part, notes);
        }

        std::vector<FileNote> expected;
        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            const auto& n = notes[i];
            // Start and end are swung separately, so the length in ticks can differ from the
            // length in steps times 120.
            expected.push_back ({ n.pitch, tickOf (n.start, state.swing) + feel[i].startTicks,
                                  tickOf (n.start + n.length, state.swing) + feel[i].endTicks, feel[i].velocityFrom (n.velocity) });
        }
        std::sort (expected.begin(), expected.end());
        return expected;
    }

    MusicalState feltIdea (std::int64_t seed, StrumDirection direction, int swing)
    {
        MusicalState state;
        state.swing = swing;
        juce::Random random (seed);
        generateAllParts (state, random);
        // Set after the parts are generated, so the feel alters only how the notes are played. The
        // third of the five flags is off, and it belongs to the bass.
        state.feel = { 75, direction, 70, 60, { true, true, false, true, true } };
        return state;
    }

    juce::MemoryBlock combinedBytes (const MusicalState& state)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (writeCombinedMidiFile (state, out));
        return out.getMemoryBlock();
    }

    juce::MemoryBlock partBytes (const MusicalState& state, const char* part)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (writeMidiFile (state, part, out));
        return out.getMemoryBlock();
    }
}

TEST (MidiFileFeel, EveryNoteIsWrittenWhereAndAsLoudAsItsFeelPlaysIt)
{
    struct Case { std::int64_t seed; StrumDirection direction; int swing; };
    // Each strum direction is paired with a different swing, from none to 75, so both effects are
    // also tested together.
    for (const auto& c : { Case { 3, StrumDirection::Up, 0 }, Case { 11, StrumDirection::Down, 40 },
                           Case { 29, StrumDirection::Alternating, 75 } })
    {
        const auto state = feltIdea (c.seed, c.direction, c.swing);
        const auto bytes = combinedBytes (state);
        juce::MemoryInputStream in (bytes, false);
        juce::MidiFile combined;
        ASSERT_TRUE (combined.readFrom (in));
        ASSERT_EQ (combined.getNumTracks(), 6);

        for (const auto& info : partTable)
        {
            SCOPED_TRACE (testing::Message() << "seed " << c.seed << ", " << info.name);
            const auto expected = expectedNotes (state, info.part);
            // Guards against two empty lists comparing equal.
            ASSERT_FALSE (expected.empty());
            EXPECT_EQ (notesOf (buildPartSequence (state, info.name)), expected);

            // A copy, because the file hands out its tracks as const and matching the pairs
            // changes the sequence. Track 0 holds no part, hence the + 1.
            auto track = *combined.getTrack (partIndex (info.part) + 1);
            track.updateMatchedPairs();
            EXPECT_EQ (notesOf (track), expected) << "in the combined file";

            // The feel moved notes off the grid (the bass is not humanized: only its settling holds).
            const auto offGrid = std::count_if (expected.begin(), expected.end(), [&state] (const FileNote& n)
                                                { return std::fmod (n.on, 120.0) != std::fmod (tickOf (0, state.swing), 120.0)
                                                         && std::fmod (n.on, 120.0) != std::fmod (tickOf (1, state.swing), 120.0); });
            // A start counts as on the grid if its remainder by 120 equals that of step 0 or of
            // step 1, which covers straight and swung steps. If step 1 fell on tick 150,
            // remainders 0 and 30 would be on the grid and a note at 487, remainder 7, off it.
            if (info.part != Part::Bass)
            {
                EXPECT_GT (offGrid, 0);
            }
        }

        // Each chord's marker stays at its chord's start, before the strum.
        std::vector<double> markers, starts;
        for (const auto* event : *combined.getTrack (1))
            if (event->message.isTextMetaEvent() && event->message.getMetaEventType() == midiExport::markerMetaType)
                markers.push_back (event->message.getTimeStamp());
        for (const auto& chord : state.chords)
            starts.push_back (tickOf (chord.start, state.swing));
        // The expected ticks include swing but no strum offset, and neither list is sorted, so the
        // markers must also come in chord order.
        EXPECT_EQ (markers, starts);
    }
}

// Both ideas share the notes and the swing of 30. They differ in strum direction, flags and seed,
// and none of these may reach the file while the three amounts are 0.
TEST (MidiFileFeel, AStraightFeelWritesTheBytesOfTheDefaultOne)
{
    const auto plain = feltIdea (5, StrumDirection::Up, 30);
    auto asBefore = plain;
    asBefore.feel = Feel {};

    auto straight = plain;
    straight.feel = { 0, StrumDirection::Alternating, 0, 0, { false, true, false, true, false } };
    straight.seed = 424242;

    EXPECT_EQ (combinedBytes (straight), combinedBytes (asBefore));
    for (const auto& info : partTable)
        EXPECT_EQ (partBytes (straight, info.name), partBytes (asBefore, info.name)) << info.name;
}
