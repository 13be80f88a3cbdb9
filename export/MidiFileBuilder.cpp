#include "export/MidiFileBuilder.h"
#include "export/ExportNames.h"
#include "export/KeyMetaEvents.h"
#include "export/PrivateExportFolder.h"

#include "analysis/ChordNaming.h"
#include "feel/IdeaFeel.h"
#include "model/NoteOverlaps.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
    const std::vector<NoteEvent>* notesOfPart (const MusicalState& state, const juce::String& partName)
    {
        const auto part = partNamed (partName);
        return part.has_value() ? noteListFor (state, *part) : nullptr;
    }

    // The tick of a step, an off-beat step delayed by the idea's swing, in whole ticks.
    double tickAt (std::int64_t step, std::int32_t swing)
    {
        return std::round (swungStep (step, swing) * midiExport::ticksPerStep);
    }

    juce::MidiMessage textEvent (int metaType, const juce::String& text)
    {
        return juce::MidiMessage::textMetaEvent (metaType, text);
    }

    // A note as the file can hold it: a MIDI pitch, from step 0 (an earlier start is cut
    // there) to midiExport::latestStep at the latest, at least a step long; nothing else.
    std::optional<NoteEvent> writable (const NoteEvent& note)
    {
        const auto start = std::max<std::int64_t> (note.start, 0);
        const auto end = std::min<std::int64_t> ((std::int64_t) note.start + note.length, midiExport::latestStep);
        if (note.pitch < 0 || note.pitch > 127 || end <= start)
            return std::nullopt;

        return NoteEvent { note.pitch, (std::int32_t) start, (std::int32_t) (end - start), juce::jlimit (1, 127, note.velocity) };
    }

    // The events of one part, in the order they were added: each chord's marker, then its notes.
    struct PartEvents
    {
        std::vector<NoteEvent> notes;
        std::vector<std::int32_t> chordOfEach;                            // chord notes only: the chord of each
        std::vector<std::pair<std::size_t, juce::MidiMessage>> markers;   // before notes[first]
    };

    PartEvents eventsOfPart (const MusicalState& state, const juce::String& partName, bool markChords)
    {
        PartEvents events;

        if (const auto* notes = notesOfPart (state, partName))
            events.notes = *notes;

        if (partNamed (partName) == Part::Chords)
        {
            for (std::size_t c = 0; c < state.chords.size(); ++c)
            {
                const auto& chord = state.chords[c];
                if (markChords)
                    events.markers.emplace_back (events.notes.size(),
                                                 textEvent (midiExport::markerMetaType,
                                                            quillfold::chordName (chord, state.key, modeOf (state)))
                                                     .withTimeStamp (tickAt (std::max (chord.start, 0), state.swing)));

                for (const auto pitch : chord.pitches)
                {
                    events.notes.push_back ({ juce::jlimit (midiExport::lowestChordPitch, midiExport::highestChordPitch, pitch),
                                              chord.start, chord.length, midiExport::chordVelocity });
                    events.chordOfEach.push_back ((std::int32_t) c);
                }
            }
        }

        return events;
    }

    bool isNoteOf (const juce::MidiMessage& message, bool on, int pitch)
    {
        return (on ? message.isNoteOn() : message.isNoteOff()) && message.getNoteNumber() == pitch;
    }

    // Events in time order, those of one tick in the order they were added, except that a
    // note-off goes before a note-on of its pitch on its tick: a note ending where the next
    // one of its pitch starts.
    std::vector<juce::MidiMessage> inFileOrder (std::vector<juce::MidiMessage> events)
    {
        std::stable_sort (events.begin(), events.end(), [] (const juce::MidiMessage& a, const juce::MidiMessage& b)
        {
            return a.getTimeStamp() < b.getTimeStamp();
        });

        for (std::size_t tickStart = 0, j = 0; j < events.size(); ++j)
        {
            if (events[j].getTimeStamp() != events[tickStart].getTimeStamp())
                tickStart = j;

            if (! events[j].isNoteOff())
                continue;

            const auto pitch = events[j].getNoteNumber();
            const auto first = events.begin() + (std::ptrdiff_t) tickStart;
            const auto here = events.begin() + (std::ptrdiff_t) j;
            const auto on = std::find_if (first, here, [pitch] (const juce::MidiMessage& m) { return isNoteOf (m, true, pitch); });
            std::rotate (on, here, here + 1);
        }

        return events;
    }

    // The notes of a part on one channel, as the file can hold them (writable) and sounding
    // a pitch once at a time (noteOverlaps), so that every note-on has its note-off on a
    // later tick and every note-off its note-on; each note where and as loud as the idea's
    // feel plays the notes so settled (a chord's at its chord's strum), its marker staying
    // at the chord's start. Each event added at a tick that already has events goes after
    // them, so a chord's marker, added just before its notes, follows the previous chord's
    // note-offs and precedes its own note-ons.
    void addPartNotes (juce::MidiMessageSequence& sequence, const MusicalState& state, const juce::String& partName,
                       int channel, bool markChords)
    {
        const auto events = eventsOfPart (state, partName, markChords);

        std::vector<NoteEvent> kept;
        std::vector<std::int32_t> keptChords;
        std::vector<int> keptIndex (events.notes.size(), -1);
        for (std::size_t i = 0; i < events.notes.size(); ++i)
        {
            if (const auto note = writable (events.notes[i]))
            {
                keptIndex[i] = (int) kept.size();
                kept.push_back (*note);
                if (! events.chordOfEach.empty())
                    keptChords.push_back (events.chordOfEach[i]);
            }
        }

        std::vector<int> placeOfEach;
        const auto settled = noteOverlaps::withoutOverlapsOfOnePitch (kept, &placeOfEach);

        // A merged note is in the chord of the first of the notes it was made of.
        std::vector<std::int32_t> settledChords;
        if (! keptChords.empty())
        {
            settledChords.assign (settled.size(), -1);
            for (std::size_t k = kept.size(); k-- > 0;)
                settledChords[(std::size_t) placeOfEach[k]] = keptChords[k];
        }

        const auto part = partNamed (partName);
        const auto feel = part.has_value() ? ideaFeel::feelOfNotes (state, *part, settled, settledChords)
                                           : std::vector<NoteFeel> (settled.size());

        std::vector<juce::MidiMessage> messages;
        std::vector<bool> written (settled.size(), false);
        auto marker = events.markers.begin();

        for (std::size_t i = 0; i <= events.notes.size(); ++i)
        {
            for (; marker != events.markers.end() && marker->first == i; ++marker)
                messages.push_back (marker->second);

            if (i == events.notes.size() || keptIndex[i] < 0)
                continue;

            // A note merged into another is written where that note is.
            const auto place = (std::size_t) placeOfEach[(std::size_t) keptIndex[i]];
            if (written[place])
                continue;

            written[place] = true;
            const auto& note = settled[place];
            const auto& played = feel[place];
            messages.push_back (juce::MidiMessage::noteOn (channel, note.pitch, (juce::uint8) played.velocityFrom (note.velocity))
                                    .withTimeStamp (tickAt (note.start, state.swing) + played.startTicks));
            messages.push_back (juce::MidiMessage::noteOff (channel, note.pitch, (juce::uint8) 0)
                                    .withTimeStamp (tickAt ((std::int64_t) note.start + note.length, state.swing) + played.endTicks));
        }

        for (const auto& message : inFileOrder (std::move (messages)))
            sequence.addEvent (message);

        sequence.updateMatchedPairs();
    }

    // A part's own file: the pitched parts on channel 1, as they always were; the drums on
    // their channel (10), where every host and General MIDI instrument expects drums.
    int singleFileChannel (const juce::String& partName)
    {
        const auto part = partNamed (partName);
        return part == Part::Drums ? partInfo (Part::Drums).midiChannel : midiExport::channel;
    }

    bool replaceWithBytes (const juce::File& target, const juce::MemoryOutputStream& bytes)
    {
        // An existing file, or a link planted in its place, is removed rather than written through.
        return PrivateExportFolder::replaceFile (target, bytes.getData(), bytes.getDataSize());
    }
}

juce::MidiMessageSequence buildPartSequence (const MusicalState& state, const juce::String& partName)
{
    juce::MidiMessageSequence sequence;
    addPartNotes (sequence, state, partName, singleFileChannel (partName), false);
    return sequence;
}

bool writeMidiFile (const MusicalState& state, const juce::String& partName, juce::OutputStream& out)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (midiExport::ticksPerQuarterNote);
    file.addTrack (buildPartSequence (state, partName));
    return file.writeTo (out, 1);
}

bool writeMidiFile (const MusicalState& state, const juce::String& partName, const juce::File& target)
{
    if (target.isDirectory())
        return false;

    // The whole file is built in memory first, then written in one go.
    juce::MemoryOutputStream bytes (midiExport::streamBufferSize);
    return writeMidiFile (state, partName, bytes) && replaceWithBytes (target, bytes);
}

juce::MidiFile buildCombinedMidiFile (const MusicalState& state)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (midiExport::ticksPerQuarterNote);

    juce::MidiMessageSequence nameTrack;
    nameTrack.addEvent (textEvent (midiExport::trackNameMetaType, exportNames::ideaName (state)), 0.0);
    nameTrack.addEvent (keyMetaEvents::keySignature (state.key, modeOf (state)), 0.0);
    nameTrack.addEvent (keyMetaEvents::keyText (state.key, modeOf (state)), 0.0);
    file.addTrack (nameTrack);

    for (const auto& part : partTable)
    {
        juce::MidiMessageSequence track;
        track.addEvent (textEvent (midiExport::trackNameMetaType, part.name), 0.0);
        addPartNotes (track, state, part.name, part.midiChannel, true);
        file.addTrack (track);
    }

    return file;
}

bool writeCombinedMidiFile (const MusicalState& state, juce::OutputStream& out)
{
    return buildCombinedMidiFile (state).writeTo (out, 1);
}

bool writeCombinedMidiFile (const MusicalState& state, const juce::File& target)
{
    if (target.isDirectory())
        return false;

    juce::MemoryOutputStream bytes (midiExport::streamBufferSize);
    return writeCombinedMidiFile (state, bytes) && replaceWithBytes (target, bytes);
}
