#include "EditorTestSupport.h"

#include "../support/TestTempFolder.h"

#include <gtest/gtest.h>

// Importing from a file of several tracks: the processor reads the track named, and the
// editor asks which track to read through a menu of them, the suggested one ticked.

namespace
{
    using Access = EditorTestAccess;

    // Two bars at 96 ticks per quarter note (24 a step): a conductor track, a pad of chords
    // on channel 2, a bass line on channel 3 and a lead on channel 4.
    juce::MemoryBlock songBytes()
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);

        // A note is { pitch, start step, length in steps }: at 24 ticks a step, { 57, 0, 16 }
        // sounds from tick 0 to 384, which is one bar.
        const auto track = [&file] (const char* name, int channel, std::initializer_list<std::array<int, 3>> notes)
        {
            juce::MidiMessageSequence sequence;
            // Meta event type 3 holds a track's name in the MIDI file standard; the menu labels
            // are expected to show it.
            sequence.addEvent (juce::MidiMessage::textMetaEvent (3, name), 0.0);
            for (const auto& [pitch, start, steps] : notes)
            {
                sequence.addEvent (juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) 100), start * 24.0);
                // addEvent puts an event after those already at the same tick. The bass repeats
                // pitch 33 at step 8, so the first note's off and the second's on both fall on
                // tick 192, and the off must come first for two notes to be read.
                sequence.addEvent (juce::MidiMessage::noteOff (channel, pitch), (start + steps) * 24.0);
            }
            sequence.updateMatchedPairs();
            file.addTrack (sequence);
        };

        // Without notes this track still takes number 1, but it is left out of the lists, so the
        // first track listed is number 2.
        track ("Conductor", 1, {});
        track ("Pad", 2, { { 57, 0, 16 }, { 60, 0, 16 }, { 64, 0, 16 }, { 53, 16, 16 }, { 57, 16, 16 }, { 60, 16, 16 } });
        track ("Bass", 3, { { 33, 0, 8 }, { 33, 8, 8 }, { 29, 16, 16 } });
        track ("Lead", 4, { { 72, 0, 4 }, { 76, 4, 4 }, { 79, 8, 8 }, { 77, 16, 16 } });

        juce::MemoryOutputStream out;
        // Format 1 keeps the tracks separate and playing together, which gives the import
        // something to choose from.
        file.writeTo (out, 1);
        return out.getMemoryBlock();
    }

    juce::File writeTemporary (const juce::MemoryBlock& bytes, const juce::String& name)
    {
        const auto file = testTempFolder().getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    // A track named `name` of the notes given (channel, pitch, on and off ticks).
    struct TrackNote { int channel; int pitch; double on, off; };
    juce::MidiMessageSequence trackOf (const juce::String& name, const std::vector<TrackNote>& notes)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::textMetaEvent (3, name), 0.0);
        for (const auto& note : notes)
        {
            track.addEvent (juce::MidiMessage::noteOn (note.channel, note.pitch, (juce::uint8) (note.channel == 1 ? 90 : 100)), note.on);
            track.addEvent (juce::MidiMessage::noteOff (note.channel, note.pitch), note.off);
        }
        track.updateMatchedPairs();
        return track;
    }

    // A pad holding a chord of `pitches` for two bars at 96 ticks a quarter, on channel 1.
    juce::MidiMessageSequence padOf (std::initializer_list<int> pitches)
    {
        std::vector<TrackNote> notes;
        for (const auto pitch : pitches)
            notes.push_back ({ 1, pitch, 0.0, 32 * 24.0 });
        return trackOf ("Pad", notes);
    }

    // The tracks as a Standard MIDI File at 96 ticks a quarter (format 0 for one track).
    juce::File writeSong (std::initializer_list<juce::MidiMessageSequence> tracks, const juce::String& fileName)
    {
        juce::MidiFile song;
        song.setTicksPerQuarterNote (96);
        for (const auto& track : tracks)
            song.addTrack (track);
        juce::MemoryOutputStream out;
        song.writeTo (out, tracks.size() == 1 ? 0 : 1);
        return writeTemporary (out.getMemoryBlock(), fileName);
    }

    // The parts of a menu item that the tests compare. Equality lets a whole menu be checked in
    // one expectation, and the stream operator makes a failed one print readable items.
    struct MenuItem
    {
        int itemId;
        juce::String text;
        bool ticked;
        bool operator== (const MenuItem& other) const { return itemId == other.itemId && text == other.text && ticked == other.ticked; }
    };

    std::ostream& operator<< (std::ostream& out, const MenuItem& item)
    {
        return out << item.itemId << " \"" << item.text << "\"" << (item.ticked ? " ticked" : "");
    }

    // Reads the top level of a menu in order. Id 0 is skipped because JUCE gives it to entries
    // that cannot be chosen, such as separators, and returns it for a dismissed menu.
    std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.itemID != 0)
                items.push_back ({ item.itemID, item.text, item.isTicked });
        }
        return items;
    }

    // Keeps the stored order, so a comparison checks the sequence of notes as well as their
    // pitches, but not their starts or lengths.
    std::vector<int> pitchesOf (const std::vector<NoteEvent>& notes)
    {
        std::vector<int> pitches;
        for (const auto& note : notes)
            pitches.push_back (note.pitch);
        return pitches;
    }
}

TEST (ImportTrackChoice, TheProcessorListsTheTracksAndReadsTheOneNamed)
{
    SorvelAudioProcessor processor;
    const auto song = songBytes();
    const auto file = writeTemporary (song, "quillfold-import-song.mid");

    const auto tracks = processor.listImportTracks (file);
    ASSERT_EQ (tracks.size(), 3u);
    EXPECT_EQ (tracks[0].number, 2);

    // The bass line's track, read as the melody; by default the melody is the lead's.
    auto result = processor.importPart (TrackKind::Melody, song.getData(), song.getSize(), 3);
    ASSERT_TRUE (result.imported.has_value()) << result.error;
    EXPECT_EQ (pitchesOf (processor.getState().melody), (std::vector<int> { 33, 33, 29 }));

    result = processor.importPart (TrackKind::Melody, file);
    ASSERT_TRUE (result.imported.has_value()) << result.error;
    // With no track named, importPart chooses one itself and reports which.
    EXPECT_EQ (result.trackNumber, 4);
    EXPECT_EQ (pitchesOf (processor.getState().melody), (std::vector<int> { 72, 76, 79, 77 }));

    // A track without notes changes nothing.
    const auto before = processor.getState();
    // Track 1 is the conductor. A track that is named is taken literally: there is no falling back
    // to one that has notes.
    result = processor.importPart (TrackKind::Bass, file, 1);
    EXPECT_FALSE (result.imported.has_value());
    EXPECT_EQ (result.error, "Track 1 of the MIDI file holds no notes.");
    EXPECT_EQ (processor.getState(), before);
    EXPECT_TRUE (processor.listImportTracks (file.getSiblingFile ("quillfold-no-such-song.mid")).empty());

    file.deleteFile();
}

TEST (ImportTrackChoice, TheMenuListsEachTrackWithTheSuggestedOneTicked)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    const auto song = songBytes();
    const auto tracks = listMidiTracks (song.getData(), song.getSize());

    const juce::String twoBars (juce::CharPointer_UTF8 (" - bars 1\xe2\x80\x93" "2"));
    const std::vector<MenuItem> forBass {
        { 2, "2. Pad - ch 2 - 6 notes - F3..E4" + twoBars, false },
        { 3, "3. Bass - ch 3 - 3 notes - F1..A1" + twoBars, true },   // named after the part
        { 4, "4. Lead - ch 4 - 4 notes - C5..G5" + twoBars, false },
    };
    EXPECT_EQ (itemsOf (Access::importTrackMenu (editor, Part::Bass, tracks)), forBass);

    const auto ticked = [&] (Part part)
    {
        std::vector<int> ids;
        for (const auto& item : itemsOf (Access::importTrackMenu (editor, part, tracks)))
            if (item.ticked)
                ids.push_back (item.itemId);
        return ids;
    };
    EXPECT_EQ (ticked (Part::Chords), (std::vector<int> { 2 }));
    EXPECT_EQ (ticked (Part::Melody), (std::vector<int> { 4 }));
    EXPECT_EQ (ticked (Part::Arp), (std::vector<int> { 4 }));
}

// IMPORT with a file of several tracks asks through the menu and reads the track chosen;
// dismissing the menu imports nothing; a file of one track is read without asking.
TEST (ImportTrackChoice, ImportAsksForTheTrackWhenTheFileHasSeveral)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    const auto file = writeTemporary (songBytes(), "quillfold-import-song-editor.mid");
    Access::setMidiFileChooser (editor, [&file] (Part, std::function<void (const juce::File&)> chosen) { chosen (file); });

    int menusShown = 0;
    int answer = 3;
    Access::setImportTrackMenu (editor, [&] (const juce::PopupMenu& menu, std::function<void (int)> chosen)
    {
        ++menusShown;
        EXPECT_EQ (itemsOf (menu).size(), 3u);
        chosen (answer);
    });

    click (Access::import (editor, 1));
    EXPECT_EQ (menusShown, 1);
    EXPECT_EQ (pitchesOf (processor.getState().melody), (std::vector<int> { 33, 33, 29 }));
    EXPECT_EQ (Access::status (editor).getText(),
               juce::String (juce::CharPointer_UTF8 ("Imported Melody from bars 1\xe2\x80\x93" "2 of track 3 of quillfold-import-song-editor.mid")));

    const auto before = processor.getState();
    const auto status = Access::status (editor).getText();
    answer = 0;
    click (Access::import (editor, 3));
    EXPECT_EQ (menusShown, 2);
    EXPECT_EQ (processor.getState(), before);
    EXPECT_EQ (Access::status (editor).getText(), status);

    // One track with notes: no menu.
    juce::MidiMessageSequence single;
    single.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90), 0.0);
    single.addEvent (juce::MidiMessage::noteOff (1, 50), 96.0);
    juce::MidiFile singleFile;
    singleFile.setTicksPerQuarterNote (96);
    singleFile.addTrack (single);
    juce::MemoryOutputStream out;
    singleFile.writeTo (out, 1);
    const auto one = writeTemporary (out.getMemoryBlock(), "quillfold-import-one-track.mid");
    Access::setMidiFileChooser (editor, [&one] (Part, std::function<void (const juce::File&)> chosen) { chosen (one); });
    click (Access::import (editor, 2));
    EXPECT_EQ (menusShown, 2);
    EXPECT_EQ (pitchesOf (processor.getState().bass), (std::vector<int> { 50 }));
    EXPECT_EQ (Access::status (editor).getText(),
               juce::String (juce::CharPointer_UTF8 ("Imported Bass from bars 1\xe2\x80\x93" "2 of quillfold-import-one-track.mid")));

    file.deleteFile();
    one.deleteFile();
}

// The drums import through the processor as any part does: from the track of drums, which
// the menu ticks for them alone; the idea keeps its key and mode, and the drums are locked.
TEST (ImportTrackChoice, TheDrumsReadTheTrackOfDrumsAndKeepTheKey)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);

    std::vector<TrackNote> hits;
    for (int step = 0; step < 32; step += 4)
        hits.push_back ({ 10, step % 8 == 0 ? 36 : 38, step * 24.0, (step + 1) * 24.0 });
    const auto song = writeSong ({ padOf ({ 60, 64, 67 }), trackOf ("Kit", hits) }, "quillfold-import-kit.mid");

    const auto tracks = processor.listImportTracks (song);
    ASSERT_EQ (tracks.size(), 2u);
    const auto tickedFor = [&] (Part part)
    {
        for (const auto& item : itemsOf (Access::importTrackMenu (editor, part, tracks)))
            if (item.ticked)
                return item.itemId;
        return 0;
    };
    EXPECT_EQ (tickedFor (Part::Drums), 2);
    EXPECT_EQ (tickedFor (Part::Melody), 1);

    // A track of drums alone is listed for every part, but only the drums can take it.
    const auto enabledFor = [&] (Part part)
    {
        std::vector<int> ids;
        const auto menu = Access::importTrackMenu (editor, part, tracks);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID != 0 && it.getItem().isEnabled)
                ids.push_back (it.getItem().itemID);
        return ids;
    };
    EXPECT_EQ (enabledFor (Part::Drums), (std::vector<int> { 1, 2 }));
    for (const auto part : pitchedParts)
        EXPECT_EQ (enabledFor (part), (std::vector<int> { 1 })) << partInfo (part).name;

    const auto before = processor.getState();
    const auto result = processor.importPart (TrackKind::Drums, song);
    ASSERT_TRUE (result.imported.has_value()) << result.error;
    EXPECT_EQ (result.trackNumber, 2);
    const auto& state = processor.getState();
    EXPECT_EQ (pitchesOf (state.drums), (std::vector<int> { 36, 38, 36, 38, 36, 38, 36, 38 }));
    EXPECT_EQ (state.key, before.key);
    EXPECT_EQ (modeOf (state), modeOf (before));
    EXPECT_TRUE (processor.isPartLocked (TrackKind::Drums));

    song.deleteFile();
}

// A track that plays longer than one import reads opens the bars it can be read from: the
// track itself reads from where it starts, a choice of bars from there. A song of one
// such track asks too.
TEST (ImportTrackChoice, TheMenuOffersTheBarsOfALongTrack)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);

    // A pad of two bars and a lead on every beat of bars 3..42.
    std::vector<TrackNote> beats;
    for (int beat = 2 * 4; beat < 42 * 4; ++beat)
        beats.push_back ({ 2, 72 + beat % 4, beat * 96.0, beat * 96.0 + 48.0 });
    const auto lead = trackOf ("Lead", beats);
    const auto file = writeSong ({ padOf ({ 57, 60, 64 }), lead }, "quillfold-import-long-lead.mid");

    const auto en = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };
    const auto menu = Access::importTrackMenu (editor, Part::Melody, processor.listImportTracks (file));
    std::vector<MenuItem> bars;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID == 1)
        {
            EXPECT_EQ (item.subMenu, nullptr);
        }
        if (item.itemID == 2)
        {
            EXPECT_EQ (item.text, en ("2. Lead - ch 2 - 160 notes - C5..D#5 - bars 3\xe2\x80\x93" "42"));
            EXPECT_TRUE (item.isTicked);
            ASSERT_NE (item.subMenu, nullptr);
            bars = itemsOf (*item.subMenu);
        }
    }
    const std::vector<MenuItem> expected { { 2 + 3 * 65536, "Bars 3" + en ("\xe2\x80\x93") + "34", false },
                                           { 2 + 35 * 65536, "Bars 35" + en ("\xe2\x80\x93") + "42", false } };
    EXPECT_EQ (bars, expected);

    Access::setMidiFileChooser (editor, [&file] (Part, std::function<void (const juce::File&)> chosen) { chosen (file); });
    int answer = 2 + 35 * 65536;
    Access::setImportTrackMenu (editor, [&answer] (const juce::PopupMenu&, std::function<void (int)> chosen) { chosen (answer); });
    click (Access::import (editor, 1));
    EXPECT_EQ (processor.getState().bars, 8);
    EXPECT_EQ (processor.getState().melody.size(), 32u);
    EXPECT_EQ (Access::status (editor).getText(), en ("Imported Melody from bars 35\xe2\x80\x93" "42 of track 2 of quillfold-import-long-lead.mid"));

    answer = 2;
    click (Access::import (editor, 1));
    EXPECT_EQ (processor.getState().bars, 32);
    EXPECT_EQ (processor.getState().melody.front().start, 0);
    EXPECT_EQ (Access::status (editor).getText(), en ("Imported Melody from bars 3\xe2\x80\x93" "34 of track 2 of quillfold-import-long-lead.mid, "
                                                      "the track plays on after bar 34"));

    // The lead alone, as a file of one track: the menu offers its bars all the same.
    const auto single = writeSong ({ lead }, "quillfold-import-lead-alone.mid");
    Access::setMidiFileChooser (editor, [&single] (Part, std::function<void (const juce::File&)> chosen) { chosen (single); });
    int menusShown = 0;
    Access::setImportTrackMenu (editor, [&menusShown] (const juce::PopupMenu&, std::function<void (int)> chosen)
    {
        ++menusShown;
        chosen (1 + 35 * 65536);
    });
    click (Access::import (editor, 1));
    EXPECT_EQ (menusShown, 1);
    EXPECT_EQ (processor.getState().bars, 8);

    file.deleteFile();
    single.deleteFile();
}
