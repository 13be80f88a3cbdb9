/*
 * Builds small ideas by hand and larger ones from fixed random seeds, writes each as one six-track
 * MIDI file, and compares the result with literal bytes, with the single-part files and with what
 * the importer reads back. The helpers at the top turn memory and tracks into plain lists of
 * numbers, so that a whole file or track can be compared in one expectation. The remaining tests
 * cover the text around the notes: idea and folder names, the key text and the key signature.
 * These must agree on spelling, because the importer takes the key and mode from the file itself.
 */
#include "export/ExportNames.h"
#include "export/KeyMetaEvents.h"
#include "export/MidiFileBuilder.h"
#include "export/MidiImport.h"

#include "generation/IdeaGenerator.h"
#include "analysis/ChordNaming.h"
#include "model/DrumMap.h"

#include "../support/TestTempFolder.h"

#include <gtest/gtest.h>

// The combined MIDI file of a whole idea, and the names exports carry.

namespace
{
    using Bytes = std::vector<int>;

    // The bytes are widened to int, so they compare directly with the literals and masks used
    // here; a status byte such as 0x90 stays 144 and does not turn negative.
    Bytes bytesOf (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        return Bytes (bytes, bytes + size);
    }

    // Writes to memory and fails the calling test if the writer reports an error; what was written
    // is still returned, so the byte comparison runs as well.
    Bytes combinedBytes (const MusicalState& state)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (writeCombinedMidiFile (state, out));
        return bytesOf (out.getData(), out.getDataSize());
    }

    // The input stream reads straight from the memory of out, without a copy, so out must stay
    // alive and unchanged until the file has been parsed. The returned MidiFile owns its events
    // and no longer needs out.
    juce::MidiFile readBack (const juce::MemoryOutputStream& out)
    {
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        juce::MidiFile file;
        EXPECT_TRUE (file.readFrom (in, true));
        return file;
    }

    // A track chunk around the given body.
    Bytes track (std::initializer_list<Bytes> events)
    {
        Bytes body;
        for (const auto& event : events)
            body.insert (body.end(), event.begin(), event.end());

        // A chunk is its four-byte tag, the body's length in four bytes with the highest first,
        // then the body. The length is taken from the joined events, so the expected tracks need
        // no hand-counted sizes: a body of 300 bytes gives 00 00 01 2C.
        Bytes chunk { 0x4D, 0x54, 0x72, 0x6B };
        for (const int shift : { 24, 16, 8, 0 })
            chunk.push_back (((int) body.size() >> shift) & 0xFF);
        chunk.insert (chunk.end(), body.begin(), body.end());
        return chunk;
    }

    // A meta event at delta 0 with a text of fewer than 128 bytes.
    Bytes meta (int type, const char* text)
    {
        Bytes event { 0x00, 0xFF, type, (int) std::strlen (text) };
        for (const char* c = text; *c != 0; ++c)
            event.push_back ((juce::uint8) *c);
        // The cast to an unsigned byte keeps a character above 127 positive; a plain char could
        // widen to a negative int and never match a byte of the file.
        return event;
    }

    // A meta event with no data at delta 0. It closes every expected track, the empty Bass track
    // included.
    const Bytes endOfTrack { 0x00, 0xFF, 0x2F, 0x00 };

    // The channel-voice events of a track, as (tick, bytes with the channel cleared).
    std::vector<std::pair<int, Bytes>> notesOf (const juce::MidiMessageSequence& sequence, int expectedChannel)
    {
        std::vector<std::pair<int, Bytes>> notes;
        for (const auto* event : sequence)
        {
            const auto& message = event->message;
            if (message.isMetaEvent())
                continue;

            // The channel is checked here and then masked out of the status byte, so the same note
            // compares equal in two files that use different channels: 0x93 in the combined file
            // and 0x90 in the single file both become 0x90.
            EXPECT_EQ (message.getChannel(), expectedChannel);
            auto bytes = bytesOf (message.getRawData(), (size_t) message.getRawDataSize());
            bytes[0] &= 0xF0;
            notes.emplace_back (juce::roundToInt (message.getTimeStamp()), bytes);
        }
        return notes;
    }
}

// Markers follow the previous chord's note-offs and precede their chord's
// note-ons; every track starts with its name; the first names the key (three sharps,
// minor, and the exact mode in a text); there is no tempo anywhere.
TEST (CombinedMidiFile, TinyIdeaGivesExactlyTheseBytes)
{
    // Starts and lengths are in steps of 120 ticks. The first chord lasts 16 steps, 1920 ticks,
    // which as a variable-length number is 15 * 128 + 0, the bytes 8F 00 below. The melody's 4
    // steps are 480 ticks, 3 * 128 + 96, or 83 60.
    MusicalState state;
    state.bars = 2;
    state.style = "Lo-Fi";
    state.chords = { { 54, { 54, 57, 61 }, 0, 16 }, { 50, { 50, 54, 57 }, 16, 16 } };
    state.melody = { { 66, 0, 4, 100 } };
    // Velocity 0 is deliberate input: a note-on with velocity 0 means a note-off in MIDI, so the
    // expected track has this note at velocity 1.
    state.arp = { { 73, 4, 2, 0 } };
    state.drums = { { 36, 0, 1, 110 }, { 42, 2, 1, 70 } };

    // The header says format 1, six tracks and 0x01E0 = 480 ticks per quarter note, which makes a
    // quarter note four steps.
    Bytes expected { 0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x06, 0x01, 0xE0 };
    // Inside a track, an event with the same status byte as the one before leaves it out, as the
    // second and third notes of each chord do. A marker interrupts that, so the status is written
    // again after it. The Bass part has no notes and still gets its named track, which keeps the
    // track positions fixed.
    const Bytes tracks[] = {
        track ({ meta (0x03, "F#m Lo-Fi 2 bars"), { 0x00, 0xFF, 0x59, 0x02, 3, 1 }, meta (0x01, "Key: F# Minor"), endOfTrack }),
        track ({ meta (0x03, "Chords"),
                 meta (0x06, "F#m"), { 0x00, 0x90, 54, 60 }, { 0x00, 57, 60 }, { 0x00, 61, 60 },
                 { 0x8F, 0x00, 0x80, 54, 0 }, { 0x00, 57, 0 }, { 0x00, 61, 0 },
                 meta (0x06, "D"), { 0x00, 0x90, 50, 60 }, { 0x00, 54, 60 }, { 0x00, 57, 60 },
                 { 0x8F, 0x00, 0x80, 50, 0 }, { 0x00, 54, 0 }, { 0x00, 57, 0 },
                 endOfTrack }),
        track ({ meta (0x03, "Melody"), { 0x00, 0x91, 66, 100 }, { 0x83, 0x60, 0x81, 66, 0 }, endOfTrack }),
        track ({ meta (0x03, "Bass"), endOfTrack }),
        track ({ meta (0x03, "Arp"), { 0x83, 0x60, 0x93, 73, 1 }, { 0x81, 0x70, 0x83, 73, 0 }, endOfTrack }),
        track ({ meta (0x03, "Drums"), { 0x00, 0x99, 36, 110 }, { 0x78, 0x89, 36, 0 },
                 { 0x78, 0x99, 42, 70 }, { 0x78, 0x89, 42, 0 }, endOfTrack }),
    };
    for (const auto& t : tracks)
        expected.insert (expected.end(), t.begin(), t.end());

    EXPECT_EQ (combinedBytes (state), expected);
}

// Each part track holds exactly the notes of that part's own file, moved to its
// channel (the drums' own file is on theirs already), and the Chords track one marker
// per chord, named as the tool names it.
TEST (CombinedMidiFile, PartTracksCarryTheSingleFilesNotesOnTheirChannels)
{
    // The seed depends only on the number of bars (2007, 8007 and 32007), so each run generates
    // the same three ideas and a failure can be repeated.
    for (const auto bars : { 2, 8, 32 })
    {
        MusicalState state;
        state.bars = bars;
        state.style = "Neuro DnB";
        juce::Random random (bars * 1000 + 7);
        generateAllParts (state, random);

        juce::MemoryOutputStream out;
        ASSERT_TRUE (writeCombinedMidiFile (state, out));
        const auto file = readBack (out);

        // One leading track for the name and key, then one for each entry of partTable in its
        // order; part p is therefore track p + 1 throughout this test.
        ASSERT_EQ (file.getNumTracks(), 6);
        juce::MidiMessageSequence tempos;
        file.findAllTempoEvents (tempos);
        EXPECT_EQ (tempos.getNumEvents(), 0);

        for (int t = 0; t < 6; ++t)
        {
            const auto& first = file.getTrack (t)->getEventPointer (0)->message;
            ASSERT_TRUE (first.isTrackNameEvent());
            EXPECT_EQ (first.getTextFromTextMetaEvent(),
                       t == 0 ? exportNames::ideaName (state) : juce::String (partTable[t - 1].name));
        }

        // Without drums the comparison for that part would match two empty lists and prove nothing
        // about its channel.
        ASSERT_FALSE (state.drums.empty());
        for (int p = 0; p < numParts; ++p)
        {
            const auto& part = partTable[(size_t) p];
            const auto single = buildPartSequence (state, part.name);
            const auto singleChannel = part.part == Part::Drums ? drumMap::channel : 1;
            EXPECT_EQ (notesOf (*file.getTrack (p + 1), part.midiChannel), notesOf (single, singleChannel)) << part.name << " " << bars;
        }

        // Ticks and names are compared together and in file order, so a missing, extra, misplaced
        // or misnamed marker fails. A chord at step 16 must have its marker at tick 1920.
        std::vector<std::pair<int, juce::String>> markers, expectedMarkers;
        for (const auto* event : *file.getTrack (1))
            if (event->message.isMetaEvent() && event->message.getMetaEventType() == midiExport::markerMetaType)
                markers.emplace_back (juce::roundToInt (event->message.getTimeStamp()), event->message.getTextFromTextMetaEvent());
        for (const auto& chord : state.chords)
            expectedMarkers.emplace_back (chord.start * 120, quillfold::chordName (chord, state.key, modeOf (state)));
        EXPECT_EQ (markers, expectedMarkers) << bars;
    }
}

// The old content is 6000 bytes, far longer than a file with one note. Writing over it without
// cutting off the rest would leave a stale tail, which the comparison with the in-memory bytes
// would show. Given a folder as its target, the writer must return false.
TEST (CombinedMidiFile, ReplacesTheTargetWholeAndRefusesAFolder)
{
    const auto folder = testTempFolder().getNonexistentChildFile ("quillfold-combined-test", "", false);
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile (combinedPartsFileName);
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("stale ", 1000)));

    MusicalState state;
    state.melody = { { 60, 0, 4, 100 } };
    EXPECT_TRUE (writeCombinedMidiFile (state, target));

    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (bytesOf (written.getData(), written.getSize()), combinedBytes (state));

    EXPECT_FALSE (writeCombinedMidiFile (state, folder));
    EXPECT_TRUE (folder.deleteRecursively());
}

// The octave of the key does not show in the name: 72 is a C like any other. The folder name adds
// the date and the time to the minute, with a hyphen between hour and minute.
TEST (ExportNames, IdeaAndFolderNames)
{
    MusicalState state;
    EXPECT_EQ (exportNames::ideaName (state), "F#m Liquid DnB 8 bars");

    state.key = 72;
    state.isMinor = false;
    state.bars = 32;
    state.style = "R&B";
    EXPECT_EQ (exportNames::ideaName (state), "C R&B 32 bars");

    const juce::Time when (2026, 11, 16, 18, 33, 59);   // months count from 0
    EXPECT_EQ (exportNames::ideaFolderName (state, when), "C R&B 32 bars 2026-12-16 18-33");

    // A style from outside the catalogue cannot name a folder elsewhere.
    state.style = "../up\\and/away\n";
    // Both slashes, the backslash and the line feed each become a hyphen while the dots stay, so
    // the result is one folder name and not a path.
    EXPECT_EQ (exportNames::ideaFolderName (state, when), "C ..-up-and-away- 32 bars 2026-12-16 18-33");

    // The key is spelt as its signature is: flats where it has flats, sharps elsewhere.
    state.style = "Deep House";
    state.bars = 4;
    // The spelling follows the signature of the mode, not of the major key on that tonic. Pitch 63
    // in Dorian has five flats and is Eb; 54 in Dorian has four sharps and is F#. Where six sharps
    // and six flats would both do, sharps win: D#m and F#. Major adds nothing to the tonic, minor
    // adds an m, the other modes add their name.
    const struct { int key; Mode mode; const char* name; } keys[] = {
        { 58, Mode::Minor, "Bbm" }, { 51, Mode::Minor, "D#m" }, { 63, Mode::Major, "Eb" }, { 66, Mode::Major, "F#" },
        { 63, Mode::Dorian, "Eb Dorian" }, { 61, Mode::Lydian, "Db Lydian" }, { 68, Mode::Mixolydian, "Ab Mixolydian" },
        { 54, Mode::Dorian, "F# Dorian" },
    };
    for (const auto& k : keys)
    {
        state.key = k.key;
        setMode (state, k.mode);
        EXPECT_EQ (exportNames::ideaName (state), juce::String (k.name) + " Deep House 4 bars");
    }
}

// Writing yields one spelling for each key, while reading takes either: Bb and A# both give pitch
// class 10.
TEST (CombinedMidiFile, KeyTextIsSpeltInTheKeyAndReadInEitherSpelling)
{
    EXPECT_EQ (keyMetaEvents::keyText (58, Mode::Major).getTextFromTextMetaEvent(), "Key: Bb Major");
    EXPECT_EQ (keyMetaEvents::keyText (51, Mode::Minor).getTextFromTextMetaEvent(), "Key: D# Minor");
    EXPECT_EQ (keyMetaEvents::keyText (54, Mode::Dorian).getTextFromTextMetaEvent(), "Key: F# Dorian");

    const struct { const char* text; int pitchClass; Mode mode; } read[] = {
        { "Key: Bb Major", 10, Mode::Major }, { "Key: A# Major", 10, Mode::Major },
        { "Key: Db Harmonic Minor", 1, Mode::HarmonicMinor }, { "Key: F# Dorian", 6, Mode::Dorian },
    };
    for (const auto& r : read)
    {
        const auto key = keyMetaEvents::readKeyText (juce::String (r.text));
        ASSERT_TRUE (key.has_value()) << r.text;
        EXPECT_EQ (key->pitchClass, r.pitchClass) << r.text;
        EXPECT_EQ (key->mode, r.mode) << r.text;
    }
    // Refused in turn: a letter that is no note name here, a tonic without a mode, a double flat,
    // and lower-case spelling.
    for (const auto* text : { "Key: H Major", "Key: Bb", "Key: Bbb Major", "Key: bb major" })
        EXPECT_FALSE (keyMetaEvents::readKeyText (juce::String (text)).has_value()) << text;
}

// Every mode on every tonic: the key signature has the sharps or flats of the mode's scale
// and says whether its third is minor, and importing the combined file's chords gives
// back the idea's key and mode exactly, from the file rather than from an estimate.
TEST (CombinedMidiFile, TheKeyAndModeComeBackFromTheFile)
{
    // Positive numbers count sharps, negative ones flats. Harmonic minor is signed like natural
    // minor, so A harmonic minor has 0 and its raised seventh is not counted. F# Dorian shares the
    // notes of E major, hence 4.
    const struct { int key; Mode mode; int sharpsOrFlats; } signatures[] = {
        { 60, Mode::Major, 0 }, { 65, Mode::Major, -1 }, { 66, Mode::Major, 6 }, { 61, Mode::Major, -5 },
        { 54, Mode::Minor, 3 }, { 51, Mode::Minor, 6 }, { 58, Mode::Minor, -5 }, { 57, Mode::HarmonicMinor, 0 },
        { 62, Mode::Dorian, 0 }, { 64, Mode::Phrygian, 0 }, { 65, Mode::Lydian, 0 }, { 67, Mode::Mixolydian, 0 },
        { 54, Mode::Dorian, 4 },
    };
    for (const auto& s : signatures)
        EXPECT_EQ (keyMetaEvents::sharpsOrFlats (s.key, s.mode), s.sharpsOrFlats) << s.key << " " << modeName (s.mode);

    for (int key = 48; key < 60; ++key)
        for (int m = 0; m < modeCount; ++m)
        {
            const auto mode = modeFromIndex (m);
            MusicalState state;
            // Every second mode is put an octave higher. The file carries the tonic without its
            // octave, so the keys are compared modulo 12 below: 60 and 48 are both C.
            state.key = key + 12 * (m % 2);
            setMode (state, mode);
            state.style = "Deep House";
            juce::Random random (key * 10 + m);
            generateAllParts (state, random);

            juce::MemoryOutputStream out;
            ASSERT_TRUE (writeCombinedMidiFile (state, out));
            const auto result = importMidiPart (out.getData(), out.getDataSize(), Part::Chords);
            ASSERT_TRUE (result.imported.has_value()) << result.error;
            EXPECT_EQ (result.imported->key % 12, key % 12) << modeName (mode);
            EXPECT_EQ (result.imported->mode, mode) << key;
            // A correct key alone could also be a lucky estimate from the chords; this flag shows
            // that it was read from the file.
            EXPECT_TRUE (result.imported->keyFromFile);
            EXPECT_EQ (withImportedPart (state, *result.imported).mode, mode);
        }
}
