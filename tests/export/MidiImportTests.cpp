#include "export/MidiFileBuilder.h"
#include "export/MidiImport.h"
#include "generation/IdeaGenerator.h"
#include "generation/StyleCatalogue.h"
#include "model/PartLength.h"

#include <gtest/gtest.h>

namespace
{
    struct FileNote
    {
        int pitch;
        double startTick, endTick;
        int velocity = 100;
        int channel = 0;   // 0: the track's channel
    };

    struct FileTrack
    {
        juce::String name;                                    // no track name when empty
        std::vector<FileNote> notes;
        std::vector<std::pair<double, juce::String>> markers; // tick, text
        int channel = 1;
        double endOfTrackTick = -1.0;                         // an end-of-track event there, when not negative
    };

    juce::MemoryBlock midiBytes (const std::vector<FileTrack>& tracks, int ticksPerQuarterNote, int format = 1)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (ticksPerQuarterNote);
        for (const auto& track : tracks)
        {
            juce::MidiMessageSequence sequence;
            if (track.name.isNotEmpty())
                sequence.addEvent (juce::MidiMessage::textMetaEvent (3, track.name), 0.0);
            for (const auto& [tick, text] : track.markers)
                sequence.addEvent (juce::MidiMessage::textMetaEvent (6, text), tick);
            for (const auto& note : track.notes)
            {
                const auto channel = note.channel > 0 ? note.channel : track.channel;
                sequence.addEvent (juce::MidiMessage::noteOn (channel, note.pitch, (juce::uint8) note.velocity), note.startTick);
                sequence.addEvent (juce::MidiMessage::noteOff (channel, note.pitch), note.endTick);
            }
            if (track.endOfTrackTick >= 0.0)
                sequence.addEvent (juce::MidiMessage::endOfTrack(), track.endOfTrackTick);
            sequence.updateMatchedPairs();
            file.addTrack (sequence);
        }

        juce::MemoryOutputStream out;
        EXPECT_TRUE (file.writeTo (out, format));
        return out.getMemoryBlock();
    }

    MidiImportResult importBytes (const juce::MemoryBlock& bytes, Part part)
    {
        return importMidiPart (bytes.getData(), bytes.getSize(), part);
    }

    // A chord of pitches all starting at startStep and lasting steps, in 480-tick quarters.
    void addChord (FileTrack& track, std::initializer_list<int> pitches, int startStep, int steps)
    {
        for (const auto pitch : pitches)
            track.notes.push_back ({ pitch, startStep * 120.0, (startStep + steps) * 120.0 });
    }

    void expectChordsTile (const std::vector<ChordEvent>& chords, int totalSteps)
    {
        ASSERT_FALSE (chords.empty());
        int expectedStart = 0;
        for (const auto& chord : chords)
        {
            EXPECT_EQ (chord.start, expectedStart);
            EXPECT_GE (chord.length, 1);
            expectedStart += chord.length;
        }
        EXPECT_EQ (expectedStart, totalSteps);
    }
}

TEST (MidiImport, NotesAreQuantisedToStepsAtAnyResolutionAndFormat)
{
    // Ticks per quarter note, and times given in quarters so that the same music is
    // written at each resolution; 0.3 of a step off the grid rounds back, 0.6 rounds on.
    for (const auto ticksPerQuarter : { 96, 480, 960, 24 })
    {
        for (const auto format : { 0, 1 })
        {
            const auto tick = [ticksPerQuarter] (double steps) { return steps * ticksPerQuarter / 4.0; };
            FileTrack track;
            track.notes = { { 60, tick (0.3), tick (3.7), 90 },      // 0..4
                            { 62, tick (4.6), tick (4.8), 80 },       // 5, shorter than a step: 1
                            { 64, tick (20.0), tick (36.0), 127 } }; // 20..36, into the third bar
            const auto result = importBytes (midiBytes ({ track }, ticksPerQuarter, format), Part::Melody);
            ASSERT_TRUE (result.imported.has_value()) << ticksPerQuarter << " " << result.error;

            const auto& imported = *result.imported;
            EXPECT_EQ (imported.bars, 3) << ticksPerQuarter;
            EXPECT_FALSE (imported.wasCut);
            const std::vector<NoteEvent> expected { { 60, 0, 4, 90 }, { 62, 5, 1, 80 }, { 64, 20, 16, 127 } };
            EXPECT_EQ (imported.notes, expected) << ticksPerQuarter << " format " << format;
        }
    }
}

TEST (MidiImport, LengthIsAtLeastTwoBarsAndLongFilesAreCutAtThirtyTwo)
{
    FileTrack shortTrack;
    addChord (shortTrack, { 60 }, 0, 4);
    const auto shortResult = importBytes (midiBytes ({ shortTrack }, 480), Part::Bass);
    ASSERT_TRUE (shortResult.imported.has_value());
    EXPECT_EQ (shortResult.imported->bars, 2);

    FileTrack longTrack;
    addChord (longTrack, { 48 }, 0, 16);
    addChord (longTrack, { 50 }, 31 * 16 + 8, 16);   // runs past bar 32
    addChord (longTrack, { 52 }, 40 * 16, 16);       // starts after it
    const auto longResult = importBytes (midiBytes ({ longTrack }, 480), Part::Bass);
    ASSERT_TRUE (longResult.imported.has_value());
    EXPECT_EQ (longResult.imported->bars, 32);
    EXPECT_TRUE (longResult.imported->wasCut);
    const std::vector<NoteEvent> expected { { 48, 0, 16, 100 }, { 50, 31 * 16 + 8, 8, 100 } };
    EXPECT_EQ (longResult.imported->notes, expected);
}

TEST (MidiImport, CombinedFileGivesEachPartItsOwnTrackAndChordsTheirMarkedRoots)
{
    FileTrack chords { "Chords", {}, { { 0.0, "F#m9" }, { 16 * 120.0, "Amaj9" }, { 32 * 120.0, "C#m7b5" } } };
    addChord (chords, { 54, 57, 61, 64, 68 }, 0, 16);
    addChord (chords, { 57, 61, 64, 68, 71 }, 16, 16);
    addChord (chords, { 49, 52, 55, 59 }, 32, 32);
    FileTrack melody { "Melody", {}, {} };
    addChord (melody, { 73 }, 2, 2);
    FileTrack bass { "Bass", {}, {} };
    addChord (bass, { 30 }, 0, 8);
    addChord (bass, { 33 }, 16, 8);
    FileTrack arp { "Arp", {}, {} };
    addChord (arp, { 66 }, 1, 1);
    const auto bytes = midiBytes ({ chords, melody, bass, arp }, 480);

    const auto importedBass = importBytes (bytes, Part::Bass);
    ASSERT_TRUE (importedBass.imported.has_value());
    const std::vector<NoteEvent> expectedBass { { 30, 0, 8, 100 }, { 33, 16, 8, 100 } };
    EXPECT_EQ (importedBass.imported->notes, expectedBass);

    // A file whose tracks are named after other parts gives the track chosen for the part:
    // of Chords and Bass, the Bass plays one note at a time, as an arpeggio does.
    const auto withoutArp = importBytes (midiBytes ({ chords, bass }, 480), Part::Arp);
    ASSERT_TRUE (withoutArp.imported.has_value()) << withoutArp.error;
    EXPECT_EQ (withoutArp.trackNumber, 2);
    EXPECT_EQ (withoutArp.imported->notes, expectedBass);

    // The part's own track is read even when it is empty: our own file of an idea without
    // an arpeggio has none to give.
    EXPECT_FALSE (importBytes (midiBytes ({ chords, bass, FileTrack { "Arp", {}, {} } }, 480), Part::Arp).imported.has_value());

    const auto importedChords = importBytes (bytes, Part::Chords);
    ASSERT_TRUE (importedChords.imported.has_value());
    const auto& imported = *importedChords.imported;
    EXPECT_EQ (imported.bars, 4);
    EXPECT_GE (imported.key, 48);
    EXPECT_LE (imported.key, 59);
    ASSERT_EQ (imported.chords.size(), 3u);
    expectChordsTile (imported.chords, 64);
    EXPECT_EQ (imported.chords[0].pitches, (std::vector<int> { 54, 57, 61, 64, 68 }));
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto& chord = imported.chords[i];
        EXPECT_GE (chord.root, imported.key);
        EXPECT_LE (chord.root, imported.key + 11);
        EXPECT_EQ (chord.root % 12, (std::array<int, 3> { 6, 9, 1 })[i]) << i;
    }
}

namespace
{
    // Four bars of a song as a sequencer writes it: a conductor track whose end lies 64 bars
    // away, drums on channel 10 (a triangle on every step: high, one note at a time and the
    // most notes of all), a string pad of four chords with a side stick on channel 10 in it,
    // a bass line of eighths, and a lead of 48 notes played legato (each overlapping the next).
    juce::MemoryBlock songFile()
    {
        FileTrack conductor { "Song", {}, { { 0.0, "Intro" } } };
        conductor.endOfTrackTick = 64 * 16 * 120.0;

        FileTrack drums { "Drums", {}, {} };
        drums.channel = 10;
        for (int step = 0; step < 64; ++step)
            addChord (drums, { 81 }, step, 1);

        FileTrack pad { "Strings", {}, {} };
        pad.channel = 2;
        addChord (pad, { 57, 60, 64, 69 }, 0, 16);
        addChord (pad, { 53, 57, 60, 65 }, 16, 16);
        addChord (pad, { 48, 55, 60, 64 }, 32, 16);
        addChord (pad, { 55, 59, 62, 67 }, 48, 16);
        for (int bar = 0; bar < 4; ++bar)
            pad.notes.push_back ({ 37, (bar * 16 + 4) * 120.0, (bar * 16 + 5) * 120.0, 100, 10 });

        FileTrack bass { "Low Synth", {}, {} };
        bass.channel = 3;
        for (int eighth = 0; eighth < 32; ++eighth)
            addChord (bass, { (std::array<int, 4> { 33, 29, 36, 31 })[(std::size_t) eighth / 8] }, eighth * 2, 2);

        FileTrack lead { "Lead", {}, {} };
        lead.channel = 4;
        for (int i = 0; i < 48; ++i)
        {
            const auto step = i / 3 * 4 + i % 3;
            lead.notes.push_back ({ 72 + i % 3 * 2, step * 120.0, (step + 1) * 120.0 + 10.0 });
        }

        return midiBytes ({ conductor, drums, pad, bass, lead }, 480);
    }
}

// The pad is summed up by its chords, its side sticks counted apart as drums; the drums'
// track by its drums.
TEST (MidiImport, ASongsTracksAreSummedUpWithTheDrumsApart)
{
    const auto song = songFile();
    const auto tracks = listMidiTracks (song.getData(), song.getSize());

    // The conductor holds no notes.
    ASSERT_EQ (tracks.size(), 4u);
    const auto& drums = tracks[0];
    EXPECT_EQ (drums.number, 2);
    EXPECT_TRUE (drums.onlyDrums);
    EXPECT_EQ (drums.drumNoteCount, 64);
    EXPECT_EQ (describeMidiTrack (drums), juce::String (juce::CharPointer_UTF8 ("2. Drums - ch 10 - 64 notes - A5..A5 - bars 1\xe2\x80\x93" "4")));

    const auto& pad = tracks[1];
    EXPECT_EQ (pad.number, 3);
    EXPECT_EQ (pad.name, "Strings");
    EXPECT_EQ (pad.channel, 2);
    EXPECT_EQ (pad.noteCount, 16);
    EXPECT_EQ (pad.drumNoteCount, 4);
    EXPECT_FALSE (pad.onlyDrums);
    EXPECT_EQ (pad.lowestPitch, 48);
    EXPECT_EQ (pad.highestPitch, 69);
    EXPECT_EQ (pad.mostAtOnce, 4);
    EXPECT_DOUBLE_EQ (pad.averageAtOnce, 4.0);
    EXPECT_FALSE (pad.playsOneNoteAtATime());
    EXPECT_EQ (describeMidiTrack (pad), juce::String (juce::CharPointer_UTF8 ("3. Strings - ch 2 - 16 notes - C3..A4 - bars 1\xe2\x80\x93" "4 - 4 drum notes")));

    EXPECT_EQ (tracks[2].number, 4);
    EXPECT_DOUBLE_EQ (tracks[2].monophonicShare, 1.0);
    EXPECT_EQ (tracks[3].number, 5);
    EXPECT_EQ (tracks[3].mostAtOnce, 2);
    EXPECT_TRUE (tracks[3].playsOneNoteAtATime()) << tracks[3].monophonicShare;

    EXPECT_TRUE (listMidiTracks ("not MIDI", 8).empty());
}

// Each part takes the track that suits it, the pitched parts never the drums; the length is
// the notes' four bars, however far the conductor track runs.
TEST (MidiImport, EachPartTakesTheTrackThatSuitsItOrTheOneTheUserNames)
{
    const auto song = songFile();

    const std::pair<Part, std::int32_t> defaults[] = { { Part::Chords, 3 }, { Part::Melody, 5 }, { Part::Bass, 4 },
                                                       { Part::Arp, 5 }, { Part::Drums, 2 } };
    for (const auto& [part, track] : defaults)
    {
        const auto result = importMidiPart (song.getData(), song.getSize(), part);
        ASSERT_TRUE (result.imported.has_value()) << result.error;
        EXPECT_EQ (result.trackNumber, track) << partInfo (part).name;
        EXPECT_EQ (result.imported->bars, 4) << partInfo (part).name;
        EXPECT_FALSE (result.imported->wasCut);
    }

    const auto chords = importMidiPart (song.getData(), song.getSize(), Part::Chords);
    ASSERT_EQ (chords.imported->chords.size(), 4u);
    EXPECT_EQ (chords.imported->chords[0].root % 12, 9);
    for (const auto& chord : chords.imported->chords)
        EXPECT_EQ (std::count (chord.pitches.begin(), chord.pitches.end(), 37), 0);

    // The user names the bass line's track for the melody.
    const auto named = importMidiPart (song.getData(), song.getSize(), Part::Melody, 4);
    ASSERT_TRUE (named.imported.has_value()) << named.error;
    EXPECT_EQ (named.trackNumber, 4);
    ASSERT_EQ (named.imported->notes.size(), 32u);
    EXPECT_EQ (named.imported->notes.front(), (NoteEvent { 33, 0, 2, 100 }));

    const std::pair<std::int32_t, const char*> refused[] = {
        { 0, "The MIDI file has no track 0: it has 5 tracks." },
        { 6, "The MIDI file has no track 6: it has 5 tracks." },
        { 1, "Track 1 of the MIDI file holds no notes." },
        { 2, "Track 2 of the MIDI file holds only drums (channel 10): import it into the Drums." },
    };
    for (const auto& [track, error] : refused)
    {
        const auto result = importMidiPart (song.getData(), song.getSize(), Part::Melody, track);
        EXPECT_FALSE (result.imported.has_value()) << track;
        EXPECT_EQ (result.error, error);
    }
}

// The drums read the track named Drums, else the one with the most notes on channel 10, and
// from it the notes on channel 10, or all its notes when none is there (a drum loop written
// on another channel). A pitched part passes a track named Drums by while another suits it.
TEST (MidiImport, TheDrumsReadChannelTenOrTheTrackNamedDrums)
{
    const auto song = songFile();
    const auto drumsOf = [&song] (std::optional<std::int32_t> track) { return importMidiPart (song.getData(), song.getSize(), Part::Drums, track); };

    auto result = drumsOf (std::nullopt);
    ASSERT_TRUE (result.imported.has_value()) << result.error;
    ASSERT_EQ (result.imported->notes.size(), 64u);
    EXPECT_EQ (result.imported->notes[5], (NoteEvent { 81, 5, 1, 100 }));

    result = drumsOf (3);   // the pad's side sticks, not its chords
    ASSERT_TRUE (result.imported.has_value()) << result.error;
    EXPECT_EQ (result.imported->notes, (std::vector<NoteEvent> { { 37, 4, 1, 100 }, { 37, 20, 1, 100 }, { 37, 36, 1, 100 }, { 37, 52, 1, 100 } }));

    result = drumsOf (4);   // nothing on channel 10: every note
    ASSERT_TRUE (result.imported.has_value()) << result.error;
    EXPECT_EQ (result.imported->notes.size(), 32u);
    EXPECT_EQ (drumsOf (1).error, "Track 1 of the MIDI file holds no notes.");

    // A beat named Drums on channel 1, low and one note at a time, beside a bass line and a
    // lead: the bass takes the bass line, the drums their own track, wherever it stands.
    FileTrack lead { "Lead", {}, {} };
    addChord (lead, { 76 }, 0, 8);
    addChord (lead, { 79 }, 8, 8);
    FileTrack bass { "Synth", {}, {} };
    addChord (bass, { 40 }, 0, 16);
    FileTrack beat { "drums", {}, {} };
    for (int step = 0; step < 32; step += 4)
        addChord (beat, { 36 }, step, 1);
    const auto beatFile = midiBytes ({ lead, beat, bass }, 480);
    EXPECT_EQ (importBytes (beatFile, Part::Bass).trackNumber, 3);
    EXPECT_EQ (importBytes (beatFile, Part::Drums).trackNumber, 2);

    // Alone, the beat is what the melody reads.
    EXPECT_EQ (importBytes (midiBytes ({ FileTrack { "Song", {}, {} }, beat }, 480), Part::Melody).trackNumber, 2);

    // One track of everything, as a file of format 0 holds it: the drums take channel 10,
    // the melody the rest.
    FileTrack everything { "", { { 60, 0.0, 480.0 }, { 42, 0.0, 120.0, 90, 10 }, { 64, 480.0, 960.0 }, { 38, 480.0, 600.0, 80, 10 } }, {} };
    const auto formatZero = midiBytes ({ everything }, 480, 0);
    EXPECT_EQ (importBytes (formatZero, Part::Drums).imported.value().notes, (std::vector<NoteEvent> { { 42, 0, 1, 90 }, { 38, 4, 1, 80 } }));
    EXPECT_EQ (importBytes (formatZero, Part::Melody).imported.value().notes, (std::vector<NoteEvent> { { 60, 0, 4, 100 }, { 64, 4, 4, 100 } }));

    // Several tracks, none of drums: nothing is guessed.
    const auto noDrums = importBytes (midiBytes ({ lead, bass }, 480), Part::Drums);
    EXPECT_FALSE (noDrums.imported.has_value());
    EXPECT_EQ (noDrums.error, "The MIDI file holds no drums: no notes on channel 10 and no track named Drums. Choose a track to read.");
}

// Our own drums come back exactly from their file and from the combined file: the same
// notes, the same length, and the idea as it was.
TEST (MidiImport, OwnDrumsComeBackExactlyFromTheirFileAndTheCombinedFile)
{
    for (const auto& style : styleNames())
    {
        for (juce::int64 seed = 1; seed <= 6; ++seed)
        {
            MusicalState state;
            state.style = style;
            state.bars = 2 + static_cast<int> (seed * 5 % 31);
            state.drumsDensity = partDensityFromIndex ((std::int32_t) seed % partDensityCount);
            state.swing = seed % 3 == 0 ? 50 : 0;
            juce::Random random (seed);
            generateAllParts (state, random);
            ASSERT_FALSE (state.drums.empty());

            juce::MemoryOutputStream single, combined;
            ASSERT_TRUE (writeMidiFile (state, "Drums", single));
            ASSERT_TRUE (writeCombinedMidiFile (state, combined));

            for (const auto* out : { &single, &combined })
            {
                const auto result = importMidiPart (out->getData(), out->getDataSize(), Part::Drums);
                ASSERT_TRUE (result.imported.has_value()) << result.error;
                EXPECT_EQ (result.trackNumber, out == &single ? 1 : 1 + numParts);
                EXPECT_EQ (result.imported->notes, state.drums) << style << " " << seed;
                EXPECT_EQ (result.imported->bars, state.bars) << style << " " << seed;
                EXPECT_EQ (withImportedPart (state, *result.imported), state) << style << " " << seed;
            }
        }
    }
}

// Drums keep the idea's key and mode, even from a file naming another, and take the file's
// length as the other parts do; notes off the General MIDI drum map are kept as they are.
TEST (MidiImport, ImportedDrumsKeepTheKeyAndModeAndTheirNotesOffTheDrumMap)
{
    const auto ideaOf = [] (std::int32_t key, Mode mode, std::int32_t bars, juce::int64 seed)
    {
        MusicalState idea;
        idea.key = key;
        setMode (idea, mode);
        idea.bars = bars;
        juce::Random random (seed);
        generateAllParts (idea, random);
        return idea;
    };

    const auto source = ideaOf (60, Mode::Major, 4, 3);
    juce::MemoryOutputStream combined;
    ASSERT_TRUE (writeCombinedMidiFile (source, combined));

    const auto state = ideaOf (57, Mode::Dorian, 2, 4);

    const auto result = importMidiPart (combined.getData(), combined.getDataSize(), Part::Drums);
    ASSERT_TRUE (result.imported.has_value()) << result.error;
    const auto imported = withImportedPart (state, *result.imported);
    EXPECT_EQ (imported.key, 57);
    EXPECT_EQ (modeOf (imported), Mode::Dorian);
    EXPECT_EQ (imported.bars, 4);
    EXPECT_EQ (imported.drums, source.drums);
    EXPECT_EQ (imported.chords, loopedToLength (state.chords, 32, 64));

    FileTrack kit { "Kit", { { 56, 0.0, 120.0, 100, 10 }, { 81, 240.0, 360.0, 70, 10 }, { 35, 480.0, 600.0, 90, 10 } }, {} };
    const std::vector<NoteEvent> offTheMap { { 56, 0, 1, 100 }, { 81, 2, 1, 70 }, { 35, 4, 1, 90 } };
    EXPECT_EQ (importBytes (midiBytes ({ kit }, 480), Part::Drums).imported.value().notes, offTheMap);
}

// A single track with notes is read whatever its name, and its length is its notes', not
// where its end-of-track event stands.
TEST (MidiImport, ASingleTrackIsReadWhateverItsNameAndItsNotesGiveTheLength)
{
    for (const auto* name : { "Bass", "Piano", "" })
    {
        FileTrack track { name, {}, {} };
        addChord (track, { 64 }, 0, 4);
        addChord (track, { 67 }, 20, 4);
        track.endOfTrackTick = 20 * 16 * 120.0;
        const auto result = importBytes (midiBytes ({ FileTrack { "Song", {}, {} }, track }, 480), Part::Melody);
        ASSERT_TRUE (result.imported.has_value()) << name << ": " << result.error;
        EXPECT_EQ (result.trackNumber, 2);
        EXPECT_EQ (result.imported->bars, 2) << name;
        EXPECT_EQ (result.imported->notes.size(), 2u);
    }
}

// A note held over a chord change belongs to the next chord too: C E G, then C and E
// held while G moves to A, gives C and then Am, not a bare A.
TEST (MidiImport, ANoteHeldOverAChordChangeBelongsToTheNextChord)
{
    FileTrack track;
    track.notes = { { 60, 0.0, 16 * 120.0 }, { 64, 0.0, 16 * 120.0 }, { 67, 0.0, 8 * 120.0 }, { 69, 8 * 120.0, 16 * 120.0 } };
    const auto result = importBytes (midiBytes ({ track }, 480), Part::Chords);
    ASSERT_TRUE (result.imported.has_value()) << result.error;

    const auto& chords = result.imported->chords;
    ASSERT_EQ (chords.size(), 2u);
    EXPECT_EQ (chords[0].pitches, (std::vector<std::int32_t> { 60, 64, 67 }));
    EXPECT_EQ (chords[0].root % 12, 0);
    EXPECT_EQ (chords[1].pitches, (std::vector<std::int32_t> { 60, 64, 69 }));
    EXPECT_EQ (chords[1].root % 12, 9);
}

TEST (MidiImport, ChordsStartWhereTheirNotesStartAndTheFirstReachesBackToTheStart)
{
    FileTrack track;
    addChord (track, { 60, 64, 67 }, 4, 4);     // a rest before the first chord
    addChord (track, { 57, 60, 64 }, 12, 2);    // lasts until the next chord, not its notes' end
    addChord (track, { 53, 57, 60 }, 20, 12);
    const auto result = importBytes (midiBytes ({ track }, 480), Part::Chords);
    ASSERT_TRUE (result.imported.has_value());
    const auto& chords = result.imported->chords;
    ASSERT_EQ (chords.size(), 3u);
    expectChordsTile (chords, 32);
    EXPECT_EQ (chords[0].length, 12);
    EXPECT_EQ (chords[1].start, 12);
    EXPECT_EQ (chords[1].length, 8);
    EXPECT_EQ (chords[2].length, 12);
}

TEST (MidiImport, BadFilesGiveAnErrorAndNoPart)
{
    FileTrack notes;
    addChord (notes, { 60 }, 0, 4);
    const auto good = midiBytes ({ notes }, 480);

    juce::MemoryBlock truncated (good.getData(), good.getSize() - 5);

    auto smpte = good;   // division word: negative frames per second and ticks per frame
    static_cast<juce::uint8*> (smpte.getData())[12] = 0xe7;
    static_cast<juce::uint8*> (smpte.getData())[13] = 40;

    FileTrack empty;
    empty.markers = { { 0.0, "Am" } };
    const auto noNotes = midiBytes ({ empty }, 480);

    juce::MemoryBlock huge (good);
    huge.setSize (static_cast<std::size_t> (midiImport::largestFileBytes) + 1, true);

    const juce::String text ("This is a text file, not a MIDI file.");

    struct Case { juce::MemoryBlock bytes; const char* what; };
    const std::vector<Case> cases {
        { juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), "not MIDI" },
        { juce::MemoryBlock(), "empty" },
        { truncated, "truncated" },
        { smpte, "SMPTE time division" },
        { noNotes, "no notes" },
        { huge, "huge" },
    };
    for (const auto& c : cases)
    {
        const auto result = importBytes (c.bytes, Part::Chords);
        EXPECT_FALSE (result.imported.has_value()) << c.what;
        EXPECT_TRUE (result.error.isNotEmpty()) << c.what;
    }

    EXPECT_FALSE (importMidiPart (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-file.mid"),
                                  Part::Chords).imported.has_value());
}

// How note-ons and note-offs pair up, in events as they stand in a file (a step is 120
// ticks): each note-on ends at the next note-off of its pitch and channel, or at the
// next note-on of that pitch and channel; a note-on of velocity 0 is a note-off; a note
// that never ends lasts a step; another channel's note-off ends nothing.
TEST (MidiImport, NoteOnsPairWithTheNextNoteOffOfTheirPitchAndChannel)
{
    juce::MidiMessageSequence track;
    const auto at = [&track] (int step, const juce::MidiMessage& m) { track.addEvent (m, step * 120.0); };
    at (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    at (4, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));     // ends the first 60
    at (6, juce::MidiMessage::noteOff (2, 60));                        // another channel's
    at (8, juce::MidiMessage::noteOff (1, 60));
    at (8, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80));
    at (11, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 0));     // a note-off
    at (12, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 70));    // never ends
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);

    const auto result = importBytes (out.getMemoryBlock(), Part::Melody);
    ASSERT_TRUE (result.imported.has_value()) << result.error;
    const std::vector<NoteEvent> expected {
        { 60, 0, 4, 100 }, { 60, 4, 4, 90 }, { 64, 8, 3, 80 }, { 67, 12, 1, 70 },
    };
    EXPECT_EQ (result.imported->notes, expected);
}

// A damaged file whose note-ons carry note numbers of 128 and more (a data byte with its
// top bit set): those notes are left out, the rest is imported.
TEST (MidiImport, NoteNumbersAbove127AreLeftOut)
{
    const auto bytes = [] (const char* hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return block;
    };

    // One note, number 134 (0x86).
    EXPECT_FALSE (importBytes (bytes ("4d546864000000060000000101e04d54726b000000080090866400ff2f00"), Part::Melody).imported.has_value());

    // Note 60, and note 190 (0xbe) beside it.
    const auto chords = bytes ("4d546864000000060000000101e04d54726b0000001500903c640090be648360803c000080be0000ff2f00");
    for (const auto part : { Part::Chords, Part::Melody })
    {
        const auto result = importBytes (chords, part);
        ASSERT_TRUE (result.imported.has_value()) << result.error;
        const auto& imported = *result.imported;
        if (part == Part::Chords)
        {
            ASSERT_EQ (imported.chords.size(), 1u);
            EXPECT_EQ (imported.chords[0].pitches, (std::vector<std::int32_t> { 60 }));
        }
        else
        {
            ASSERT_EQ (imported.notes.size(), 1u);
            EXPECT_EQ (imported.notes[0].pitch, 60);
        }
    }
}

TEST (MidiImport, OwnExportedChordsComeBackUnchanged)
{
    for (const auto& style : styleNames())
    {
        for (juce::int64 seed = 1; seed <= 12; ++seed)
        {
            MusicalState state;
            state.style = style;
            state.bars = 2 + static_cast<int> (seed % 5) * 2;
            juce::Random random (seed);
            generateAllParts (state, random);

            juce::MemoryOutputStream out;
            ASSERT_TRUE (writeMidiFile (state, "Chords", out));
            const auto result = importMidiPart (out.getData(), out.getDataSize(), Part::Chords);
            ASSERT_TRUE (result.imported.has_value()) << style;

            const auto& imported = *result.imported;
            EXPECT_EQ (imported.bars, state.bars) << style << " " << seed;
            ASSERT_EQ (imported.chords.size(), state.chords.size()) << style << " " << seed;
            for (std::size_t i = 0; i < state.chords.size(); ++i)
            {
                EXPECT_EQ (imported.chords[i].start, state.chords[i].start) << style << " " << seed;
                EXPECT_EQ (imported.chords[i].length, state.chords[i].length) << style << " " << seed;
                EXPECT_EQ (imported.chords[i].pitches, state.chords[i].pitches) << style << " " << seed;
            }
        }
    }
}

TEST (MidiImport, OtherPartsFollowAnImportOfAnotherLength)
{
    MusicalState state;
    state.bars = 2;
    juce::Random random (7);
    generateAllParts (state, random);

    ImportedPart melody;
    melody.part = Part::Melody;
    melody.bars = 4;
    melody.notes = { { 70, 40, 4, 100 } };

    const auto result = withImportedPart (state, melody);
    EXPECT_EQ (result.bars, 4);
    EXPECT_EQ (result.key, state.key);
    EXPECT_EQ (result.melody, melody.notes);
    expectChordsTile (result.chords, 64);
    EXPECT_EQ (result.chords.size(), state.chords.size() * 2);
    EXPECT_EQ (result.bass.size(), state.bass.size() * 2);
    for (const auto& note : result.arp)
        EXPECT_LE (note.start + note.length, 64);
}

// The other parts, generated around imported chords of uneven lengths (not the lengths
// the chord generator writes), keep what they promise about ranges and chord changes.
TEST (MidiImport, PartsGeneratedAroundImportedChordsKeepTheirInvariants)
{
    FileTrack track;
    addChord (track, { 52, 55, 59 }, 0, 6);
    addChord (track, { 53, 57, 60, 64 }, 6, 10);
    addChord (track, { 55, 59, 62 }, 16, 3);
    addChord (track, { 48, 52, 55, 62 }, 19, 29);
    addChord (track, { 45, 48, 52 }, 48, 7);
    const auto result = importBytes (midiBytes ({ track }, 480), Part::Chords);
    ASSERT_TRUE (result.imported.has_value());

    for (const auto& style : styleNames())
    {
        for (juce::int64 seed = 1; seed <= 5; ++seed)
        {
            MusicalState state;
            state.style = style;
            state = withImportedPart (state, *result.imported);
            setLocked (state, Part::Chords, true);
            juce::Random random (seed);
            generateAllParts (state, random);

            EXPECT_EQ (state.chords, result.imported->chords);
            const auto total = state.totalSteps();
            for (const auto* notes : { &state.melody, &state.bass, &state.arp })
            {
                for (const auto& note : *notes)
                {
                    EXPECT_GE (note.start, 0) << style;
                    EXPECT_GE (note.length, 1) << style;
                    EXPECT_LE (note.start + note.length, total) << style << " " << seed;
                    EXPECT_GE (note.pitch, 0);
                    EXPECT_LE (note.pitch, 127);
                }
            }
            for (const auto& note : state.arp)
            {
                const auto& chord = *std::find_if (state.chords.rbegin(), state.chords.rend(),
                                                   [&note] (const ChordEvent& c) { return c.start <= note.start; });
                EXPECT_LE (note.start + note.length, chord.start + chord.length) << style << " arp past its chord at " << note.start;
            }
        }
    }
}

TEST (MidiImport, SwungFilesComeBackOnTheStepsTheyWereWrittenFrom)
{
    for (const auto swing : { 17, 33, 50, 75 })
    {
        for (juce::int64 seed = 1; seed <= 6; ++seed)
        {
            MusicalState state;
            state.style = styleNames()[(int) seed * 3];
            state.bars = 4;
            state.swing = swing;
            juce::Random random (seed);
            generateAllParts (state, random);

            for (const auto& info : partTable)
            {
                juce::MemoryOutputStream out;
                ASSERT_TRUE (writeMidiFile (state, info.name, out));
                const auto result = importMidiPart (out.getData(), out.getDataSize(), info.part);
                ASSERT_TRUE (result.imported.has_value()) << result.error;

                if (info.part == Part::Chords)
                {
                    ASSERT_EQ (result.imported->chords.size(), state.chords.size()) << swing << " " << seed;
                    for (std::size_t i = 0; i < state.chords.size(); ++i)
                    {
                        EXPECT_EQ (result.imported->chords[i].start, state.chords[i].start) << swing << " " << seed;
                        EXPECT_EQ (result.imported->chords[i].length, state.chords[i].length) << swing << " " << seed;
                    }
                }
                else
                {
                    EXPECT_EQ (result.imported->notes, *noteListFor (state, info.part)) << info.name << " swing " << swing << " seed " << seed;
                }
            }
        }
    }
}

// A song's track is read from the first bar it plays in, for as long as its notes sound
// there, up to 32 bars: a part that enters late is not read as bars of silence.
TEST (MidiImport, ATrackIsReadFromTheFirstBarItPlaysIn)
{
    FileTrack conductor { "Song", {}, {} };
    conductor.endOfTrackTick = 100 * 16 * 120.0;

    // Am chords in bars 53..60; a flute on every beat from bar 36 to bar 80.
    FileTrack pad { "Pad", {}, {} };
    for (int bar = 52; bar < 60; ++bar)
        addChord (pad, { 57, 60, 64 }, bar * 16, 16);

    FileTrack flute { "Flute", {}, {} };
    flute.channel = 2;
    for (int beat = 35 * 4; beat < 80 * 4; ++beat)
        addChord (flute, { 72 + beat % 3 * 2 }, beat * 4, 2);

    const auto song = midiBytes ({ conductor, pad, flute }, 480);

    const auto chords = importMidiPart (song.getData(), song.getSize(), Part::Chords);
    ASSERT_TRUE (chords.imported.has_value()) << chords.error;
    EXPECT_EQ (chords.trackNumber, 2);
    EXPECT_EQ (chords.window, (ImportWindow { 53, 8, false }));
    EXPECT_EQ (chords.imported->bars, 8);
    EXPECT_FALSE (chords.imported->wasCut);
    expectChordsTile (chords.imported->chords, 8 * 16);
    EXPECT_EQ (chords.imported->chords.front().root % 12, 9);

    const auto melody = importMidiPart (song.getData(), song.getSize(), Part::Melody);
    ASSERT_TRUE (melody.imported.has_value()) << melody.error;
    EXPECT_EQ (melody.trackNumber, 3);
    EXPECT_EQ (melody.window, (ImportWindow { 36, 32, true }));
    EXPECT_TRUE (melody.imported->wasCut);
    ASSERT_EQ (melody.imported->notes.size(), 32u * 4u);
    EXPECT_EQ (melody.imported->notes.front(), (NoteEvent { 72 + 140 % 3 * 2, 0, 2, 100 }));
    EXPECT_EQ (melody.imported->notes.back().start, 31 * 16 + 12);

    // A loop (every note in the first 32 bars) is read from bar 1: a bass entering after a
    // bar of rest keeps its place and the loop its four bars.
    FileTrack loopPad { "Pad", {}, {} };
    for (int bar = 0; bar < 4; ++bar)
        addChord (loopPad, { 57, 60, 64 }, bar * 16, 16);
    FileTrack loopBass { "Bass", {}, {} };
    loopBass.channel = 2;
    for (int bar = 1; bar < 4; ++bar)
        addChord (loopBass, { 33 }, bar * 16, 8);
    const auto loop = midiBytes ({ loopPad, loopBass }, 480);
    const auto bass = importMidiPart (loop.getData(), loop.getSize(), Part::Bass);
    ASSERT_TRUE (bass.imported.has_value()) << bass.error;
    EXPECT_EQ (bass.window, (ImportWindow { 1, 4, false }));
    EXPECT_EQ (bass.imported->notes.front(), (NoteEvent { 33, 16, 8, 100 }));
}

// The user may name the bar to read from; the window runs for as long as the notes that
// start in its first 32 bars sound, and a window in which none start is refused with
// where the track plays.
TEST (MidiImport, TheReadingStartsAtTheBarTheUserNamesAndBarsWithoutNotesAreRefused)
{
    // A riff in bars 1..4 and again in bars 60..64, one note a beat.
    FileTrack riff { "Riff", {}, {} };
    for (const auto& [first, last] : { std::pair { 1, 4 }, std::pair { 60, 64 } })
        for (int bar = first; bar <= last; ++bar)
            for (int beat = 0; beat < 4; ++beat)
                addChord (riff, { 48 + beat * 2 }, (bar - 1) * 16 + beat * 4, 4);
    const auto song = midiBytes ({ riff }, 480);

    const struct { std::optional<std::int32_t> firstBar; ImportWindow window; std::int32_t firstNoteStep; } read[] = {
        { std::nullopt, { 1, 4, true }, 0 },
        { 3, { 3, 2, true }, 0 },         // two bars at least
        { 58, { 58, 7, false }, 32 },     // two empty bars first, as asked
        { 60, { 60, 5, false }, 0 },
    };
    for (const auto& [firstBar, window, firstNoteStep] : read)
    {
        const auto result = importMidiPart (song.getData(), song.getSize(), Part::Bass, std::nullopt, firstBar);
        ASSERT_TRUE (result.imported.has_value()) << firstBar.value_or (0) << ": " << result.error;
        EXPECT_EQ (result.window, window) << firstBar.value_or (0);
        EXPECT_EQ (result.imported->bars, window.bars);
        EXPECT_EQ (result.imported->notes.front().start, firstNoteStep);
        EXPECT_EQ (result.imported->notes.size(), (std::size_t) (window.bars * 4 - firstNoteStep / 4)) << firstBar.value_or (0);
    }

    const std::pair<std::int32_t, const char*> refused[] = {
        { 10, "Track 1 of the MIDI file has no notes in bars 10\xe2\x80\x93" "41: it plays in bars 1\xe2\x80\x93" "4 and 60\xe2\x80\x93" "64." },
        { 65, "Track 1 of the MIDI file has no notes in bars 65\xe2\x80\x93" "96: it plays in bars 1\xe2\x80\x93" "4 and 60\xe2\x80\x93" "64." },
        { 1000000, "Track 1 of the MIDI file has no notes in bars 1000000\xe2\x80\x93" "1000031: it plays in bars 1\xe2\x80\x93" "4 and 60\xe2\x80\x93" "64." },
    };
    for (const auto& [firstBar, error] : refused)
    {
        const auto result = importMidiPart (song.getData(), song.getSize(), Part::Bass, 1, firstBar);
        EXPECT_FALSE (result.imported.has_value()) << firstBar;
        EXPECT_EQ (result.error, juce::String (juce::CharPointer_UTF8 (error)));
    }
}

// Where a track plays, in stretches parted by four or more silent bars.
TEST (MidiImport, WhereATrackPlaysIsToldInStretches)
{
    const auto notesInBars = [] (std::initializer_list<int> bars)
    {
        std::vector<NoteEvent> notes;
        for (const auto bar : bars)
            notes.push_back ({ 60, (bar - 1) * 16, 16, 100 });
        return TrackBars (notes).describe();
    };
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };

    EXPECT_EQ (notesInBars ({}), "");
    EXPECT_EQ (notesInBars ({ 3 }), "bar 3");
    EXPECT_EQ (notesInBars ({ 1, 2, 3, 4 }), utf8 ("bars 1\xe2\x80\x93" "4"));
    EXPECT_EQ (notesInBars ({ 1, 5 }), utf8 ("bars 1\xe2\x80\x93" "5"));     // three silent bars between
    EXPECT_EQ (notesInBars ({ 1, 6 }), "bars 1 and 6");
    EXPECT_EQ (notesInBars ({ 1, 9, 17, 25, 33 }), "bars 1, 9, 17 and 2 more stretches up to bar 33");
}

// A melody is the highest voice that plays mostly one note at a time, never a bass line
// while a higher track plays, and a track named as a lead first; a bass line likewise
// never a track above middle C while a lower one plays.
TEST (MidiImport, TheMelodyAndTheBassTakeTheVoicesThatSuitThem)
{
    // Two bars of a one-note-a-beat line over the pitches given, double stops (a third
    // above) on every other beat when asked; or two bars of held triads.
    const auto line = [] (const char* name, std::initializer_list<int> pitches, bool doubleStops = false)
    {
        FileTrack track { name, {}, {} };
        int beat = 0;
        for (int repeat = 0; repeat < 8 / (int) pitches.size() + 1 && beat < 8; ++repeat)
            for (const auto pitch : pitches)
                if (beat < 8)
                {
                    addChord (track, { pitch }, beat * 4, 4);
                    if (doubleStops && beat % 2 == 0)
                        addChord (track, { pitch + 4 }, beat * 4, 4);
                    ++beat;
                }
        return track;
    };
    FileTrack pad { "Pad", {}, {} };
    addChord (pad, { 48, 52, 55 }, 0, 16);
    addChord (pad, { 53, 57, 60 }, 16, 16);

    const auto solo = line ("Solo", { 62, 65, 69, 77 }, true);   // D4..F5 with double stops
    const auto bass = line ("Bass", { 31, 36, 43, 48 });         // G1..C3
    const auto keys = line ("Keys", { 62, 65, 69, 77 }, true);
    const auto low = line ("Synth", { 31, 36, 43, 48 });
    const auto vocals = line ("Lead Vocals", { 60, 62, 64, 65 });
    const auto pluck = line ("Pluck", { 72, 76, 79, 84 });

    const struct { const char* what; std::vector<FileTrack> tracks; Part part; std::int32_t expected; } cases[] = {
        { "a solo with double stops over a bass", { solo, bass }, Part::Melody, 1 },
        { "double-stopped keys over a low line", { keys, low }, Part::Melody, 1 },
        { "a lead named so under a higher line", { pluck, vocals }, Part::Melody, 2 },
        { "the highest line", { pad, pluck, low }, Part::Melody, 2 },
        { "a pad under a high line", { pluck, pad }, Part::Bass, 2 },
        { "the lowest line", { pluck, pad, low }, Part::Bass, 3 },
    };
    for (const auto& [what, tracks, part, expected] : cases)
    {
        const auto song = midiBytes (tracks, 480);
        const auto listed = listMidiTracks (song.getData(), song.getSize());
        EXPECT_EQ (defaultMidiTrack (listed, part), expected) << what;
        EXPECT_EQ (importMidiPart (song.getData(), song.getSize(), part).trackNumber, expected) << what;
    }
}
