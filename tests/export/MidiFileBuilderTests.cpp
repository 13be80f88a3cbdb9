/*
 * Checks the MIDI builder byte by byte: a small MusicalState goes through writeMidiFile into
 * memory, and the result is compared with a file assembled by hand from wholeFile, join and
 * endOfTrack. Further tests look at the event sequence before it is encoded, read a file back with
 * JUCE's own reader, and write to real paths. Times in the state are in steps of 120 ticks, four
 * to a quarter note of 480, and the expected delta times follow from that.
 */
#include "export/MidiFileBuilder.h"

#include "../support/TestTempFolder.h"

#include <gtest/gtest.h>

#include <initializer_list>

// The MIDI file builder.

namespace
{
    using Bytes = std::vector<int>;

    // The block yields plain char, which may be signed. Going through uint8 first makes 0x90 come
    // out as 144 rather than -112, so it equals the int in the expected list.
    Bytes bytesOf (const juce::MemoryBlock& block)
    {
        Bytes result;
        for (size_t i = 0; i < block.getSize(); ++i)
            result.push_back ((int) (juce::uint8) block[i]);
        return result;
    }

    // Also expects writeMidiFile to report success, so the tests for unknown names and empty parts
    // below require true as well as an empty track.
    Bytes fileBytes (const MusicalState& state, const juce::String& partName)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (writeMidiFile (state, partName, out));
        return bytesOf (out.getMemoryBlock());
    }

    // The fixed header chunk and a track chunk around the given track body.
    Bytes wholeFile (const Bytes& trackBody)
    {
        Bytes result { 0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x01, 0xE0,
                       0x4D, 0x54, 0x72, 0x6B };
        const auto size = (int) trackBody.size();
        // The track length is stored in four bytes, highest first: a body of 13 bytes gives 00 00
        // 00 0D.
        for (const int shift : { 24, 16, 8, 0 })
            result.push_back ((size >> shift) & 0xFF);
        result.insert (result.end(), trackBody.begin(), trackBody.end());
        return result;
    }

    // A delta time of 0 and the end-of-track event. Alone it is the whole body of an empty track,
    // whose length is then 4.
    const Bytes endOfTrack { 0x00, 0xFF, 0x2F, 0x00 };

    Bytes join (std::initializer_list<Bytes> parts)
    {
        Bytes result;
        for (const auto& part : parts)
            result.insert (result.end(), part.begin(), part.end());
        return result;
    }

    MusicalState withMelody (std::vector<NoteEvent> melody)
    {
        MusicalState state;
        state.melody = std::move (melody);
        return state;
    }

    // The unnamed namespace keeps this type apart from the TempFolder in IdeaFolderSaveTests.cpp,
    // so both can be linked into one program.
    struct TempFolder
    {
        TempFolder() { folder.createDirectory(); }
        ~TempFolder() { folder.deleteRecursively(); }
        juce::File folder { testTempFolder().getNonexistentChildFile ("quillfold-midi-test", "", false) };
    };
}

// The Part calls this "39 bytes", but the bytes it lists are 35: a 14-byte header
// chunk, an 8-byte track chunk header and the 13-byte track (0x0D) that header announces.
TEST (MidiFileBuilder, SingleNoteGivesExactlyTheBytesOfThePart)
{
    // A note is pitch, start step, length in steps and velocity. Four steps are 480 ticks = 3 *
    // 128 + 96, written as 0x83 0x60 in the note-off's delta time.
    const auto state = withMelody ({ { 60, 0, 4, 100 } });
    const Bytes expected { 0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x01, 0xE0,
                           0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x0D,
                           0x00, 0x90, 0x3C, 0x64,
                           0x83, 0x60, 0x80, 0x3C, 0x00,
                           0x00, 0xFF, 0x2F, 0x00 };
    const auto bytes = fileBytes (state, "Melody");
    EXPECT_EQ (bytes.size(), 35u);
    EXPECT_EQ (bytes, expected);
}

// Part names must match exactly: another case or a trailing space selects nothing, and All does
// not stand for the combined file here. The lists are filled so that a wrong match would show up
// as notes.
TEST (MidiFileBuilder, OtherPartNamesGiveAnEmptyTrack)
{
    MusicalState state;
    state.melody = { { 60, 0, 4, 100 } };
    state.bass = { { 36, 0, 4, 100 } };
    state.arp = { { 72, 0, 2, 100 } };
    state.chords = { { 54, { 66, 69, 73 }, 0, 16 } };

    for (const auto* name : { "chords", "All", "", "melody", "Arp ", "MELODY" })
        EXPECT_EQ (fileBytes (state, name), wholeFile (endOfTrack)) << name;
}

TEST (MidiFileBuilder, EmptyPartsGiveAnEmptyTrack)
{
    const MusicalState state;
    for (const auto* name : { "Bass", "Melody", "Arp", "Chords", "Drums" })
        EXPECT_EQ (fileBytes (state, name), wholeFile (endOfTrack)) << name;

    // A chord without pitches writes no event; its root 54 does not sound in its place.
    MusicalState silentChord;
    silentChord.chords = { { 54, {}, 0, 16 } };
    EXPECT_EQ (fileBytes (silentChord, "Chords"), wholeFile (endOfTrack));
}

// Pitch and velocity differ from list to list, so notes taken from the wrong one would change the
// bytes.
TEST (MidiFileBuilder, EachNamedPartSelectsItsOwnList)
{
    MusicalState state;
    state.melody = { { 60, 0, 4, 100 } };
    state.bass = { { 36, 0, 4, 90 } };
    state.arp = { { 72, 0, 4, 80 } };
    state.drums = { { 38, 0, 1, 70 } };

    EXPECT_EQ (fileBytes (state, "Melody"), wholeFile (join ({ { 0x00, 0x90, 60, 100 }, { 0x83, 0x60, 0x80, 60, 0 }, endOfTrack })));
    EXPECT_EQ (fileBytes (state, "Bass"), wholeFile (join ({ { 0x00, 0x90, 36, 90 }, { 0x83, 0x60, 0x80, 36, 0 }, endOfTrack })));
    EXPECT_EQ (fileBytes (state, "Arp"), wholeFile (join ({ { 0x00, 0x90, 72, 80 }, { 0x83, 0x60, 0x80, 72, 0 }, endOfTrack })));
    // The drums on General MIDI's drum channel, 10.
    EXPECT_EQ (fileBytes (state, "Drums"), wholeFile (join ({ { 0x00, 0x99, 38, 70 }, { 0x78, 0x89, 38, 0 }, endOfTrack })));
}

// Chord pitches are held within 24 to 108, so 110 becomes 108 and 20 becomes 24, while the same
// 110 in the melody passes unchanged. The roots 100 and 30 do not appear in the output, and chord
// notes get the fixed velocity 60, as a chord event carries none here.
TEST (MidiFileBuilder, ChordPitchesAreClampedMelodyPitchesAreNot)
{
    MusicalState state;
    state.chords = { { 100, { 110 }, 0, 1 } };
    state.melody = { { 110, 0, 1, 100 } };
    EXPECT_EQ (fileBytes (state, "Chords"), wholeFile (join ({ { 0x00, 0x90, 108, 60 }, { 0x78, 0x80, 108, 0 }, endOfTrack })));
    EXPECT_EQ (fileBytes (state, "Melody"), wholeFile (join ({ { 0x00, 0x90, 110, 100 }, { 0x78, 0x80, 110, 0 }, endOfTrack })));

    MusicalState low;
    low.chords = { { 30, { 20 }, 0, 1 } };
    EXPECT_EQ (fileBytes (low, "Chords"), wholeFile (join ({ { 0x00, 0x90, 24, 60 }, { 0x78, 0x80, 24, 0 }, endOfTrack })));
}

// The lower bound is 1 because MIDI reads a note-on with velocity 0 as a note-off, so the note
// would vanish. The upper bound is the largest value of a 7-bit data byte.
TEST (MidiFileBuilder, VelocitiesAreClampedIntoOneTo127)
{
    EXPECT_EQ (fileBytes (withMelody ({ { 60, 0, 1, 0 } }), "Melody"),
               wholeFile (join ({ { 0x00, 0x90, 60, 1 }, { 0x78, 0x80, 60, 0 }, endOfTrack })));
    EXPECT_EQ (fileBytes (withMelody ({ { 60, 0, 1, 200 } }), "Melody"),
               wholeFile (join ({ { 0x00, 0x90, 60, 127 }, { 0x78, 0x80, 60, 0 }, endOfTrack })));
    EXPECT_EQ (fileBytes (withMelody ({ { 60, 0, 1, -5 } }), "Melody"),
               wholeFile (join ({ { 0x00, 0x90, 60, 1 }, { 0x78, 0x80, 60, 0 }, endOfTrack })));
}

// The first note ends on the tick where the second starts, and its note-off comes first. That
// changes the status from 0x90 to 0x80, so the next note-on has to spell out its 0x90 again.
TEST (MidiFileBuilder, TouchingNotesKeepTheSecondNoteOnsStatusByte)
{
    const auto state = withMelody ({ { 60, 0, 4, 100 }, { 62, 4, 4, 90 } });
    EXPECT_EQ (fileBytes (state, "Melody"),
               wholeFile (join ({ { 0x00, 0x90, 60, 100 },
                                  { 0x83, 0x60, 0x80, 60, 0 },
                                  { 0x00, 0x90, 62, 90 },
                                  { 0x83, 0x60, 0x80, 62, 0 },
                                  endOfTrack })));
}

// Within a run of equal events only the first carries the status byte; the others are just delta
// time, pitch and velocity. Pitches 66 and 69 occur in both chords, so the old note-offs must
// precede the new note-ons on tick 1920, or they would cut off the notes just started.
TEST (MidiFileBuilder, ChordsUseRunningStatusAndWriteNoteOffsBeforeTheNextChord)
{
    MusicalState state;
    state.chords = { { 54, { 66, 69, 73 }, 0, 16 }, { 62, { 66, 69, 74 }, 16, 8 } };

    // Step 16 is tick 1920 = 0x0F 0x00 as a variable-length quantity: 0x8F 0x00.
    // Step 24 is 960 ticks later: 0x87 0x40.
    const Bytes expected = wholeFile (join ({
        { 0x00, 0x90, 66, 60 }, { 0x00, 69, 60 }, { 0x00, 73, 60 },
        { 0x8F, 0x00, 0x80, 66, 0 }, { 0x00, 69, 0 }, { 0x00, 73, 0 },
        { 0x00, 0x90, 66, 60 }, { 0x00, 69, 60 }, { 0x00, 74, 60 },
        { 0x87, 0x40, 0x80, 66, 0 }, { 0x00, 69, 0 }, { 0x00, 74, 0 },
        endOfTrack }));

    EXPECT_EQ (fileBytes (state, "Chords"), expected);
}

TEST (MidiFileBuilder, SequenceIsInTicksWithMatchedPairs)
{
    MusicalState state;
    state.chords = { { 54, { 66, 69 }, 0, 16 }, { 62, { 66 }, 16, 16 } };
    const auto sequence = buildPartSequence (state, "Chords");

    // Two notes and one note make three pairs, so six events: note-ons at 0 and 1, their note-offs
    // at 2 and 3, then the second chord at 4 and 5. The fixed indices below depend on this count,
    // hence the ASSERT.
    ASSERT_EQ (sequence.getNumEvents(), 6);
    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const auto* event = sequence.getEventPointer (i);
        EXPECT_EQ (event->message.getChannel(), 1);
        if (event->message.isNoteOn())
        {
            ASSERT_NE (event->noteOffObject, nullptr) << i;
            EXPECT_EQ (event->noteOffObject->message.getNoteNumber(), event->message.getNoteNumber());
            // Both chords last 16 steps, and 16 * 120 = 1920 ticks.
            EXPECT_DOUBLE_EQ (event->noteOffObject->message.getTimeStamp() - event->message.getTimeStamp(), 1920.0);
        }
    }
    EXPECT_DOUBLE_EQ (sequence.getEventTime (0), 0.0);
    EXPECT_TRUE (sequence.getEventPointer (2)->message.isNoteOff());
    EXPECT_DOUBLE_EQ (sequence.getEventTime (2), 1920.0);
    EXPECT_TRUE (sequence.getEventPointer (4)->message.isNoteOn());
    EXPECT_DOUBLE_EQ (sequence.getEndTime(), 3840.0);
}

TEST (MidiFileBuilder, FrameworksReaderReadsItBack)
{
    MusicalState state;
    // The notes leave gaps and the last one is long, so starts and lengths have to survive
    // separately instead of following from one another.
    state.melody = { { 71, 0, 6, 100 }, { 73, 8, 2, 110 }, { 66, 30, 34, 64 } };

    juce::MemoryOutputStream out;
    ASSERT_TRUE (writeMidiFile (state, "Melody", out));

    // With false the stream reads out's memory without copying it, so out must stay alive and
    // unchanged while the file is read.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    juce::MidiFile file;
    int format = -1;
    // The true makes the reader pair each note-on with its note-off, which the loop below needs to
    // get the lengths.
    ASSERT_TRUE (file.readFrom (in, true, &format));
    EXPECT_EQ (format, 1);
    EXPECT_EQ (file.getTimeFormat(), 480);
    ASSERT_EQ (file.getNumTracks(), 1);

    const auto* track = file.getTrack (0);
    std::vector<NoteEvent> notes;
    for (int i = 0; i < track->getNumEvents(); ++i)
    {
        const auto* event = track->getEventPointer (i);
        if (event->message.isNoteOn())
        {
            ASSERT_NE (event->noteOffObject, nullptr);
            // Timestamps are still in ticks, so dividing by 120 gives steps: the last note starts
            // at 3600 / 120 = 30 and lasts 4080 / 120 = 34.
            notes.push_back ({ event->message.getNoteNumber(),
                               juce::roundToInt (event->message.getTimeStamp()) / 120,
                               juce::roundToInt (event->noteOffObject->message.getTimeStamp() - event->message.getTimeStamp()) / 120,
                               (int) event->message.getVelocity() });
        }
    }
    EXPECT_EQ (notes, state.melody);
}

TEST (MidiFileBuilder, FileIsReplacedWhole)
{
    TempFolder temp;
    const auto target = temp.folder.getChildFile ("Zentrope_melody.mid");
    // The old content is 1200 bytes, far more than the new 35. Writing over its start without
    // cutting the rest would leave a tail, which the size check below would catch.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old content ", 100)));

    ASSERT_TRUE (writeMidiFile (withMelody ({ { 60, 0, 4, 100 } }), "Melody", target));

    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (written.getSize(), 35u);
    EXPECT_EQ (bytesOf (written), fileBytes (withMelody ({ { 60, 0, 4, 100 } }), "Melody"));
}

// Three targets cannot be written: a path whose parent folder is missing, a path that is itself a
// folder, and an empty path. The call must return false without creating the missing parent or
// removing the folder in the way.
TEST (MidiFileBuilder, TargetThatCannotBeOpenedGivesFalseAndNoFile)
{
    TempFolder temp;
    const auto state = withMelody ({ { 60, 0, 4, 100 } });

    const auto inMissingFolder = temp.folder.getChildFile ("missing").getChildFile ("Zentrope_melody.mid");
    EXPECT_FALSE (writeMidiFile (state, "Melody", inMissingFolder));
    EXPECT_FALSE (inMissingFolder.exists());

    const auto folder = temp.folder.getChildFile ("a folder");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (writeMidiFile (state, "Melody", folder));
    EXPECT_TRUE (folder.isDirectory());

    EXPECT_FALSE (writeMidiFile (state, "Melody", juce::File()));
}
