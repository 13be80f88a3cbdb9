#include "export/MidiImport.h"

#include "export/ChordRecognition.h"
#include "export/KeyMetaEvents.h"
#include "export/MidiFileBuilder.h"
#include "model/PartLength.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

namespace
{
    constexpr std::int32_t stepsPerBar = MusicalState::stepsPerBar;
    constexpr std::int32_t longestSteps = MusicalState::mostBars * stepsPerBar;
    constexpr std::int32_t lowestEstimatedKey = 48;

    using midiExport::markerMetaType;
    using midiExport::trackNameMetaType;

    MidiImportResult failure (const juce::String& error) { return { std::nullopt, error }; }

    struct ReadNote
    {
        std::int32_t pitch, start, end, velocity;
    };

    struct ReadTracks
    {
        std::vector<ReadNote> notes;
        std::map<std::int32_t, std::int32_t> markedRoots;   // step -> pitch class named by a marker there
        std::int32_t lastStep = 0;                          // the latest event, in steps
    };

    juce::String trackName (const juce::MidiMessageSequence& track)
    {
        for (const auto* holder : track)
            if (holder->message.isMetaEvent() && holder->message.getMetaEventType() == trackNameMetaType)
                return holder->message.getTextFromTextMetaEvent().trim();
        return {};
    }

    bool isPartName (const juce::String& name)
    {
        for (const auto& info : partTable)
            if (name.equalsIgnoreCase (info.name))
                return true;
        return false;
    }

    // The tracks to read: the one named after the part when there is one; none when other
    // tracks are named after parts (a combined file without this part); else all.
    std::vector<const juce::MidiMessageSequence*> tracksFor (const juce::MidiFile& file, Part part)
    {
        std::vector<const juce::MidiMessageSequence*> tracks;
        bool namesParts = false;
        for (int i = 0; i < file.getNumTracks(); ++i)
        {
            const auto name = trackName (*file.getTrack (i));
            if (name.equalsIgnoreCase (partInfo (part).name))
                return { file.getTrack (i) };
            namesParts = namesParts || isPartName (name);
        }

        if (namesParts)
            return tracks;

        for (int i = 0; i < file.getNumTracks(); ++i)
            tracks.push_back (file.getTrack (i));
        return tracks;
    }

    // The key and mode a text event of the file names (our own combined file names them).
    std::optional<keyMetaEvents::FileKey> keyNamedIn (const juce::MidiFile& file)
    {
        for (int t = 0; t < file.getNumTracks(); ++t)
            for (const auto* holder : *file.getTrack (t))
                if (auto key = keyMetaEvents::readKeyText (holder->message))
                    return key;
        return std::nullopt;
    }

    // Reads the notes and chord markers of the tracks. Each note-on is paired with the next
    // note-off of its pitch and channel, in one pass over the events: a note-on of a pitch
    // that still sounds on its channel ends the earlier note there, and a note that never
    // ends lasts a step.
    ReadTracks readTracks (const std::vector<const juce::MidiMessageSequence*>& tracks, int ticksPerQuarterNote)
    {
        const auto ticksPerStep = ticksPerQuarterNote / 4.0;
        const auto toStep = [ticksPerStep] (double ticks)
        {
            // Far-off times are held to a range that cannot overflow; they are cut later.
            return static_cast<std::int32_t> (std::clamp (std::round (ticks / ticksPerStep), 0.0, 1.0e7));
        };

        constexpr std::size_t noNote = SIZE_MAX;
        std::array<std::size_t, 16 * 128> soundingNote;   // per channel and pitch: the note that sounds there

        ReadTracks read;
        const auto endNote = [&read] (std::size_t index, std::int32_t step)
        {
            auto& note = read.notes[index];
            note.end = std::max (step, note.start + 1);
            read.lastStep = std::max (read.lastStep, note.end);
        };

        for (const auto* track : tracks)
        {
            soundingNote.fill (noNote);

            for (int i = 0; i < track->getNumEvents(); ++i)
            {
                const auto& message = track->getEventPointer (i)->message;
                const auto step = toStep (message.getTimeStamp());
                read.lastStep = std::max (read.lastStep, step);

                // A note number above 127 is no MIDI note: only a damaged file holds one.
                const bool isNote = (message.isNoteOn() || message.isNoteOff()) && message.getNoteNumber() <= 127;
                auto& sounding = soundingNote[isNote ? (std::size_t) ((message.getChannel() - 1) * 128 + message.getNoteNumber()) : 0];

                if (isNote && sounding != noNote)
                {
                    endNote (sounding, step);
                    sounding = noNote;
                }

                if (isNote && message.isNoteOn())
                {
                    sounding = read.notes.size();
                    read.notes.push_back ({ message.getNoteNumber(), step, step + 1,
                                            std::clamp (static_cast<std::int32_t> (message.getVelocity()), 1, 127) });
                    read.lastStep = std::max (read.lastStep, step + 1);
                }
                else if (message.isMetaEvent() && message.getMetaEventType() == markerMetaType)
                {
                    const auto root = rootOfChordName (message.getTextFromTextMetaEvent());
                    if (root >= 0)
                        read.markedRoots[step] = root;
                }
            }
        }

        std::stable_sort (read.notes.begin(), read.notes.end(), [] (const ReadNote& a, const ReadNote& b)
        {
            return a.start != b.start ? a.start < b.start : a.pitch < b.pitch;
        });
        return read;
    }

    // A pitch sounds once at a time, as on one MIDI channel: a note that starts while the
    // same pitch sounds ends the earlier one there, and notes of one pitch that start on
    // the same step become one, as long as the longest and as loud as the first.
    // `notes` are in start order.
    std::vector<NoteEvent> withoutOverlapsOfOnePitch (const std::vector<NoteEvent>& notes)
    {
        std::vector<NoteEvent> result;
        result.reserve (notes.size());
        std::array<std::size_t, 128> lastOfPitch;
        lastOfPitch.fill (SIZE_MAX);

        for (const auto& note : notes)
        {
            auto& last = lastOfPitch[(std::size_t) (note.pitch & 127)];

            if (last != SIZE_MAX)
            {
                auto& earlier = result[last];

                if (earlier.start == note.start)
                {
                    earlier.length = std::max (earlier.length, note.length);
                    continue;
                }

                earlier.length = std::min (earlier.length, note.start - earlier.start);
            }

            last = result.size();
            result.push_back (note);
        }

        return result;
    }

    // Notes that start on the same step form one chord, lasting until the next chord starts;
    // a note held over from earlier belongs to it too (C E G, then C and E held while G moves
    // to A, gives C then Am). The first chord is stretched back to step 0 so that the chords
    // tile the whole length. `notes` are in start order.
    std::vector<ChordEvent> chordsFrom (const std::vector<NoteEvent>& notes, const ReadTracks& read,
                                        const EstimatedKey& key, std::int32_t keyPitch, std::int32_t totalSteps)
    {
        std::array<std::int32_t, 128> soundsUntil {};   // per pitch: the step the notes started so far end at

        std::vector<ChordEvent> chords;
        for (std::size_t i = 0; i < notes.size();)
        {
            ChordEvent chord;
            chord.start = notes[i].start;
            const auto addPitch = [&chord] (std::int32_t pitch)
            {
                if (std::find (chord.pitches.begin(), chord.pitches.end(), pitch) == chord.pitches.end())
                    chord.pitches.push_back (pitch);
            };

            for (; i < notes.size() && notes[i].start == chord.start; ++i)
                addPitch (notes[i].pitch);

            for (std::int32_t pitch = 0; pitch < 128; ++pitch)
                if (soundsUntil[(std::size_t) pitch] > chord.start)
                    addPitch (pitch);

            for (std::size_t n = i; n-- > 0 && notes[n].start == chord.start;)
            {
                auto& until = soundsUntil[(std::size_t) (notes[n].pitch & 127)];
                until = std::max (until, notes[n].start + notes[n].length);
            }

            std::sort (chord.pitches.begin(), chord.pitches.end());

            const auto marked = read.markedRoots.find (chord.start);
            const auto rootClass = marked != read.markedRoots.end() ? marked->second
                                                                    : recogniseChordRoot (chord.pitches, key);
            chord.root = keyPitch + (((rootClass - keyPitch) % 12) + 12) % 12;
            chords.push_back (std::move (chord));
        }

        if (! chords.empty())
            chords.front().start = 0;

        for (std::size_t i = 0; i < chords.size(); ++i)
            chords[i].length = (i + 1 < chords.size() ? chords[i + 1].start : totalSteps) - chords[i].start;

        return chords;
    }
}

MidiImportResult importMidiPart (const void* data, std::size_t size, Part part)
{
    if (static_cast<juce::int64> (size) > midiImport::largestFileBytes)
        return failure ("The file is too large for a MIDI file (over 4 MB).");

    juce::MemoryInputStream stream (data, size, false);
    juce::MidiFile file;
    int format = -1;
    if (size == 0 || ! file.readFrom (stream, false, &format))   // notes are paired in readTracks
        return failure ("This is not a MIDI file, or it is damaged.");

    if (format != 0 && format != 1)
        return failure ("Only MIDI files of format 0 or 1 can be imported.");

    const auto ticksPerQuarterNote = static_cast<int> (file.getTimeFormat());
    if (ticksPerQuarterNote <= 0)
        return failure ("MIDI files timed in SMPTE frames cannot be imported.");

    const auto read = readTracks (tracksFor (file, part), ticksPerQuarterNote);
    if (read.notes.empty())
        return failure (juce::String ("The MIDI file holds no notes for the ") + partInfo (part).name + ".");

    ImportedPart imported;
    imported.part = part;
    imported.wasCut = read.lastStep > longestSteps;

    const auto lengthSteps = std::min (read.lastStep, longestSteps);
    imported.bars = MusicalState::clampBars ((lengthSteps + stepsPerBar - 1) / stepsPerBar);
    const auto totalSteps = imported.bars * stepsPerBar;

    std::vector<NoteEvent> notes;
    std::vector<WeightedPitch> weighted;
    for (const auto& note : read.notes)
    {
        if (note.start >= totalSteps)
            continue;
        const auto length = std::min (note.end, totalSteps) - note.start;
        notes.push_back ({ note.pitch, note.start, length, note.velocity });
        weighted.push_back ({ note.pitch, length });
    }

    const auto fileKey = keyNamedIn (file);
    const auto key = fileKey.has_value() ? EstimatedKey { fileKey->pitchClass, hasMinorThird (fileKey->mode) }
                                         : estimateKey (weighted);
    imported.key = lowestEstimatedKey + key.pitchClass;
    imported.mode = fileKey.has_value() ? fileKey->mode : plainMode (key.isMinor);
    imported.keyFromFile = fileKey.has_value();

    if (part == Part::Chords)
        imported.chords = chordsFrom (notes, read, key, imported.key, totalSteps);
    else
        imported.notes = withoutOverlapsOfOnePitch (notes);

    return { std::move (imported), {} };
}

MidiImportResult importMidiPart (const juce::File& file, Part part)
{
    if (! file.existsAsFile())
        return failure ("The file " + file.getFileName() + " cannot be found.");

    if (file.getSize() > midiImport::largestFileBytes)
        return failure ("The file is too large for a MIDI file (over 4 MB).");

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return failure ("The file " + file.getFileName() + " cannot be read.");

    return importMidiPart (bytes.getData(), bytes.getSize(), part);
}

MusicalState withImportedPart (const MusicalState& state, const ImportedPart& imported)
{
    auto result = state;

    if (imported.part == Part::Chords)
    {
        result.key = imported.key;
        setMode (result, imported.mode);
    }

    // The other parts are carried over from the length the chords were made for, as
    // generation carries them: a length setting changed since has not changed them.
    result.bars = imported.bars;
    loopPartsToLength (result, state.chords.empty() ? state.totalSteps() : chordsLength (state.chords));

    if (imported.part == Part::Chords)
        result.chords = imported.chords;
    else
        *noteListFor (result, imported.part) = imported.notes;

    return result;
}
