// Editing by hand through the processor: what an edit refuses, what it stores, locks,
// saves and exports, and how a playing preview follows it.

#include "EditorTestSupport.h"

#include "analysis/ChordNaming.h"
#include "export/MidiFileBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
    juce::MemoryBlock saved (SorvelAudioProcessor& processor)
    {
        juce::MemoryBlock data;
        processor.getStateInformation (data);
        return data;
    }

    // The notes of an exported part file, as the part holds them (120 ticks a step, no swing).
    std::vector<NoteEvent> notesOfFile (const juce::File& file)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        EXPECT_TRUE (midi.readFrom (in));
        std::vector<NoteEvent> notes;
        auto track = *midi.getTrack (0);
        track.updateMatchedPairs();
        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto* event = track.getEventPointer (i);
            if (! event->message.isNoteOn())
                continue;
            const auto start = (int) event->message.getTimeStamp();
            const auto end = (int) event->noteOffObject->message.getTimeStamp();
            notes.push_back ({ event->message.getNoteNumber(), start / midiExport::ticksPerStep,
                               (end - start) / midiExport::ticksPerStep, (int) event->message.getVelocity() });
        }
        return notes;
    }

    // An eight-bar melody: one note on each beat.
    std::vector<NoteEvent> beatMelody()
    {
        std::vector<NoteEvent> notes;
        for (int beat = 0; beat < 32; ++beat)
            notes.push_back ({ 72 + beat % 5, beat * 4, 2, 90 + beat });
        return notes;
    }

    // Eight bars of chords tiling the idea: a bar each of Am, F, G and Em, twice.
    std::vector<ChordEvent> fourChords()
    {
        const std::vector<std::vector<int>> voicings { { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 }, { 52, 55, 59 } };
        std::vector<ChordEvent> chords;
        for (int bar = 0; bar < 8; ++bar)
            chords.push_back ({ 0, voicings[(size_t) bar % 4], bar * 16, 16 });
        return chords;
    }

    std::vector<juce::String> chordNames (const MusicalState& state)
    {
        std::vector<juce::String> names;
        for (const auto& chord : state.chords)
            names.push_back (quillfold::chordName (chord, state.key, modeOf (state)));
        return names;
    }
}

// Material that does not fit the idea is refused whole: the state, the history and
// the saved project stay exactly as they were.
TEST (ProcessorEdits, RefusesMaterialThatDoesNotFitTheIdeaAndChangesNothing)
{
    SorvelAudioProcessor p;
    p.setKey (57);
    p.setMode (Mode::Minor);
    p.generateAll();   // eight bars
    const auto state = p.getState();
    const auto bytes = saved (p);
    const auto labels = p.getHistoryLabels();
    ASSERT_EQ (state.totalSteps(), 128);

    const auto withNote = [] (NoteEvent note) { auto notes = beatMelody(); notes.push_back (note); return notes; };
    const auto chordsWith = [] (std::function<void (std::vector<ChordEvent>&)> change) { auto c = fourChords(); change (c); return c; };

    using Edit = std::function<bool (SorvelAudioProcessor&)>;
    const std::pair<const char*, Edit> refused[] = {
        { "a note starting at the end", [&] (auto& q) { return q.editPart (TrackKind::Melody, withNote ({ 60, 128, 1, 100 })); } },
        { "a note ending past the end", [&] (auto& q) { return q.editPart (TrackKind::Bass, withNote ({ 40, 120, 9, 100 })); } },
        { "a note before step 0",       [&] (auto& q) { return q.editPart (TrackKind::Arp, withNote ({ 60, -1, 2, 100 })); } },
        { "a note of no length",        [&] (auto& q) { return q.editPart (TrackKind::Melody, withNote ({ 60, 4, 0, 100 })); } },
        { "pitch 128",                  [&] (auto& q) { return q.editPart (TrackKind::Melody, withNote ({ 128, 4, 1, 100 })); } },
        { "pitch -1",                   [&] (auto& q) { return q.editPart (TrackKind::Melody, withNote ({ -1, 4, 1, 100 })); } },
        { "velocity 0",                 [&] (auto& q) { return q.editPart (TrackKind::Melody, withNote ({ 60, 4, 1, 0 })); } },
        { "velocity 128",               [&] (auto& q) { return q.editPart (TrackKind::Melody, withNote ({ 60, 4, 1, 128 })); } },
        { "notes as chords",            [&] (auto& q) { return q.editPart (TrackKind::Chords, beatMelody()); } },
        { "notes as all parts",         [&] (auto& q) { return q.editPart (TrackKind::All, beatMelody()); } },
        { "no chords",                  [&] (auto& q) { return q.editChords ({}); } },
        { "chords ending early",        [&] (auto& q) { return q.editChords (chordsWith ([] (auto& c) { c.pop_back(); })); } },
        { "chords ending late",         [&] (auto& q) { return q.editChords (chordsWith ([] (auto& c) { c.back().length += 1; })); } },
        { "chords from step 1",         [&] (auto& q) { return q.editChords (chordsWith ([] (auto& c) { c[0].start = 1; c[0].length = 15; })); } },
        { "a gap between chords",       [&] (auto& q) { return q.editChords (chordsWith ([] (auto& c) { c[2].length = 8; })); } },
        { "overlapping chords",         [&] (auto& q) { return q.editChords (chordsWith ([] (auto& c) { c[2].length = 20; })); } },
        { "a chord of no length",       [&] (auto& q) { return q.editChords (chordsWith ([] (auto& c) { c.insert (c.begin() + 1, ChordEvent { 0, { 60 }, 16, 0 }); })); } },
        { "a silent chord",             [&] (auto& q) { return q.editChords (chordsWith ([] (auto& c) { c[3].pitches.clear(); })); } },
        { "a chord pitch of 128",       [&] (auto& q) { return q.editChords (chordsWith ([] (auto& c) { c[3].pitches.push_back (128); })); } },
    };

    for (const auto& [what, edit] : refused)
    {
        EXPECT_FALSE (edit (p)) << what;
        EXPECT_EQ (p.getState(), state) << what;
        EXPECT_EQ (p.getHistoryLabels(), labels) << what;
        EXPECT_EQ (saved (p), bytes) << what;
    }

    // The edges themselves fit: a note on the last step, one filling the idea, pitches 0 and 127, velocities 1 and 127.
    EXPECT_TRUE (p.editPart (TrackKind::Melody, { { 0, 127, 1, 1 }, { 127, 0, 128, 127 } }));
}

// An edit is one history entry named after the part, locks the part, and comes back
// with the project; a run of nudges joins one entry, anything between them ends the run.
TEST (ProcessorEdits, StoresOneLabelledEntryLocksThePartAndComesBackWithTheProject)
{
    SorvelAudioProcessor p;
    p.generateAll();

    const std::pair<TrackKind, const char*> parts[] = {
        { TrackKind::Melody, "3. Edit Melody" }, { TrackKind::Bass, "4. Edit Bass" }, { TrackKind::Arp, "5. Edit Arp" } };
    for (const auto& [part, label] : parts)
    {
        ASSERT_FALSE (p.isPartLocked (part));
        ASSERT_TRUE (p.editPart (part, beatMelody()));
        EXPECT_TRUE (p.isPartLocked (part));
        EXPECT_EQ (p.getHistoryLabels()[p.getHistoryIndex()], label);
    }
    ASSERT_TRUE (p.editChords (fourChords()));
    EXPECT_TRUE (p.isPartLocked (TrackKind::Chords));
    EXPECT_EQ (p.getHistoryLabels()[p.getHistoryIndex()], "6. Edit Chords");

    const auto edited = p.getState();
    EXPECT_EQ (edited.melody, beatMelody());
    EXPECT_EQ (edited.arp, beatMelody());
    EXPECT_EQ (chordNames (edited), (std::vector<juce::String> { "Am", "F", "G", "Em", "Am", "F", "G", "Em" }));

    // Locked, the edits survive GENERATE ALL; unlocked, the part is generated anew.
    p.setPartLocked (TrackKind::Arp, false);
    p.generateAll();
    EXPECT_EQ (p.getState().melody, beatMelody());
    EXPECT_EQ (p.getState().bass, beatMelody());
    EXPECT_EQ (p.getState().chords, edited.chords);
    EXPECT_NE (p.getState().arp, beatMelody());

    // Undo steps back through the edits one at a time.
    p.previousState();
    EXPECT_EQ (p.getState(), edited);
    p.previousState();
    EXPECT_NE (p.getState().chords, edited.chords);
    EXPECT_EQ (p.getState().arp, beatMelody());

    // The project keeps the edits and their history.
    p.nextState();
    SorvelAudioProcessor restored;
    const auto bytes = saved (p);
    restored.setStateInformation (bytes.getData(), (int) bytes.getSize());
    EXPECT_EQ (restored.getState(), edited);
    EXPECT_EQ (restored.getHistoryLabels(), p.getHistoryLabels());
    EXPECT_EQ (restored.getHistoryIndex(), p.getHistoryIndex());
}

TEST (ProcessorEdits, ARunOfNudgesOfOnePartIsOneEntry)
{
    SorvelAudioProcessor p;
    auto melody = beatMelody();
    ASSERT_TRUE (p.editPart (TrackKind::Melody, melody));
    const auto firstEntries = p.getHistoryLabels().size();

    for (int nudge = 1; nudge <= 3; ++nudge)
    {
        melody[4].pitch += 1;
        ASSERT_TRUE (p.editPart (TrackKind::Melody, melody, true));
    }
    EXPECT_EQ (p.getHistoryLabels().size(), firstEntries);
    EXPECT_EQ (p.getState().melody, melody);

    // A nudge of another part, or after a step back, starts an entry of its own.
    ASSERT_TRUE (p.editPart (TrackKind::Bass, melody, true));
    EXPECT_EQ (p.getHistoryLabels().size(), firstEntries + 1);
    p.previousState();
    melody[5].pitch -= 1;
    ASSERT_TRUE (p.editPart (TrackKind::Melody, melody, true));
    EXPECT_EQ (p.getHistoryLabels().size(), firstEntries + 1);
    EXPECT_EQ (p.getHistoryLabels()[p.getHistoryIndex()], juce::String (firstEntries + 1) + ". Edit Melody");
    p.previousState();
    EXPECT_EQ (p.getState().melody[4].pitch, beatMelody()[4].pitch + 3);
}

// What DRAG exports is what the edit made, and REGENERATE SELECTION of other notes
// keeps the edited ones.
TEST (ProcessorEdits, TheExportHoldsTheEditAndRegeneratingOtherNotesKeepsIt)
{
    SorvelAudioProcessor p;
    p.generateAll();
    auto melody = p.getState().melody;
    ASSERT_GT (melody.size(), 4u);
    melody[0] = { 101, melody[0].start, 3, 17 };
    melody.push_back ({ 30, 127, 1, 127 });
    ASSERT_TRUE (p.editPart (TrackKind::Melody, melody));

    const auto file = juce::File::createTempFile (".mid");
    ASSERT_TRUE (p.writeMidiFile ("Melody", file));
    auto exported = notesOfFile (file);
    const auto shown = p.getState().melody;
    EXPECT_EQ (exported.size(), shown.size());
    for (const auto& note : shown)
        EXPECT_NE (std::find (exported.begin(), exported.end(), note), exported.end()) << note.pitch << " at " << note.start;
    file.deleteFile();

    // The last notes re-rolled: the edited first note stays as it was.
    const auto count = (int) shown.size();
    const auto result = p.regenerateSelection (TrackKind::Melody, { count - 3, count - 2 });
    ASSERT_GT (result.count, 0);
    EXPECT_EQ (p.getState().melody.front(), (NoteEvent { 101, shown.front().start, 3, 17 }));

    // Chords: the edited first chord stays when the third is re-rolled.
    auto chords = p.getState().chords;
    ASSERT_GT (chords.size(), 2u);
    chords[0].pitches = { 50, 54, 57, 61 };
    ASSERT_TRUE (p.editChords (chords));
    const auto editedFirst = p.getState().chords[0];
    ASSERT_GT (p.regenerateSelection (TrackKind::Chords, { 2 }).count, 0);
    EXPECT_EQ (p.getState().chords[0], editedFirst);
}

// A playing preview goes on at its step with the edit, into MIDI OUT too: the notes it
// sounded end, the new ones play, and nothing is left hanging.
TEST (ProcessorEdits, APlayingPreviewFollowsAnEditWithoutAHangingNote)
{
    SorvelAudioProcessor p;
    p.setMidiOut (true);
    p.prepareToPlay (44100.0, 512);
    p.startPlayback (TrackKind::All);

    juce::AudioBuffer<float> buffer (2, 512);
    std::map<std::pair<int, int>, int> sounding;   // (channel, pitch) -> note-ons not yet ended
    int newNoteOns = 0;
    const auto playBlock = [&]
    {
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOn())
            {
                ++sounding[{ m.getChannel(), m.getNoteNumber() }];
                newNoteOns += m.getChannel() == 2 && m.getNoteNumber() == 99 ? 1 : 0;
            }
            else if (m.isNoteOff())
                sounding[{ m.getChannel(), m.getNoteNumber() }] = std::max (0, sounding[{ m.getChannel(), m.getNoteNumber() }] - 1);
        }
    };

    for (int guard = 0; guard < 2000 && p.getPlayStep() < 33.5f; ++guard)
        playBlock();
    const auto stepBefore = p.getPlayStep();

    // The melody becomes one note, two steps on.
    ASSERT_TRUE (p.editPart (TrackKind::Melody, { { 99, 36, 4, 100 } }));
    playBlock();
    EXPECT_TRUE (p.isPlaying());
    EXPECT_GE (p.getPlayStep(), (float) (int) stepBefore);
    EXPECT_LT (p.getPlayStep(), stepBefore + 1.0f);
    for (const auto& [key, count] : sounding)
    {
        if (key.first == 2)
        {
            EXPECT_EQ (count, 0) << "melody pitch " << key.second << " still sounds";
        }
    }

    for (int guard = 0; guard < 2000 && p.getPlayStep() < 37.0f; ++guard)
        playBlock();
    EXPECT_EQ (newNoteOns, 1);

    p.stopPlayback();
    playBlock();
    for (const auto& [key, count] : sounding)
        EXPECT_EQ (count, 0) << "channel " << key.first << " pitch " << key.second;
}
