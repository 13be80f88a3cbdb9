#include "export/MidiImport.h"

#include "analysis/ChordReading.h"
#include "analysis/SwingReading.h"
#include "export/KeyMetaEvents.h"
#include "export/MidiFileBuilder.h"
#include "export/MidiFileReader.h"
#include "model/NoteOverlaps.h"
#include "model/PartLength.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace
{
    constexpr std::int32_t stepsPerBar = MusicalState::stepsPerBar;
    constexpr std::int32_t longestSteps = MusicalState::mostBars * stepsPerBar;

    MidiImportResult failure (const juce::String& error) { return { std::nullopt, error }; }

    // The file's contents; nothing, with the error set, for a file that cannot be read.
    std::optional<midiFileReader::Contents> readMidiFile (const void* data, std::size_t size, juce::String& error)
    {
        if (static_cast<juce::int64> (size) > midiImport::largestFileBytes)
        {
            error = "The file is too large for a MIDI file (over 4 MB).";
            return std::nullopt;
        }

        auto file = midiFileReader::read (data, size);
        switch (file.problem)
        {
            case midiFileReader::Problem::none:              return file;
            case midiFileReader::Problem::damaged:           error = "This is not a MIDI file, or it is damaged."; break;
            case midiFileReader::Problem::unsupportedFormat: error = "Only MIDI files of format 0 or 1 can be imported."; break;
            case midiFileReader::Problem::smpteTiming:       error = "MIDI files timed in SMPTE frames cannot be imported."; break;
        }
        return std::nullopt;
    }

    // The bytes of a file on disk; false, with the error set, for folders, unreadable and
    // oversized files.
    bool loadMidiFile (const juce::File& file, juce::MemoryBlock& bytes, juce::String& error)
    {
        if (file.isDirectory())
            error = file.getFileName() + " is a folder, not a MIDI file.";
        else if (! file.existsAsFile())
            error = "The file " + file.getFileName() + " cannot be found.";
        else if (file.getSize() > midiImport::largestFileBytes)
            error = "The file is too large for a MIDI file (over 4 MB).";
        else if (! file.loadFileAsData (bytes))
            error = "The file " + file.getFileName() + " cannot be read.";
        else
            return true;
        return false;
    }

    // Times in steps as the file gives them, before swing is undone and they are rounded.
    struct ReadNote
    {
        std::int32_t pitch;
        double start, end;   // end < 0: the note never ends
        std::int32_t velocity;
    };

    struct ReadTracks
    {
        std::vector<ReadNote> notes;
        std::vector<std::pair<double, std::int32_t>> namedRoots;   // where a chord-name marker stands, the root it names
        double lastPosition = 0.0;                                  // the latest note's start or end
    };

    juce::String trackName (const midiFileReader::Track& track)
    {
        return juce::String::fromUTF8 (track.name.data(), (int) track.name.size()).trim();
    }

    juce::String textOf (const midiFileReader::Text& text)
    {
        return juce::String::fromUTF8 (text.text.data(), (int) text.text.size());
    }

    // Which notes of a track a part reads: the drums its notes on channel 10, or all of them
    // when it has none there; the other parts its notes off channel 10.
    class NotesThePartReads
    {
    public:
        NotesThePartReads (const midiFileReader::Track& track, Part partReading)
            : part (partReading),
              trackHasDrums (std::any_of (track.notes.begin(), track.notes.end(), midiTrackChoice::isDrumNote))
        {
        }

        bool operator() (const midiFileReader::Note& note) const noexcept
        {
            if (part != Part::Drums)
                return ! midiTrackChoice::isDrumNote (note);
            return ! trackHasDrums || midiTrackChoice::isDrumNote (note);
        }

    private:
        Part part;
        bool trackHasDrums;
    };

    bool hasNotesFor (const midiFileReader::Track& track, Part part)
    {
        return std::any_of (track.notes.begin(), track.notes.end(), NotesThePartReads (track, part));
    }

    // The number of the track an import reads: the one the user names, else the one named
    // after the part (even when it holds no notes), else the one chosen for the part.
    // Nothing, with the error set, for a number the file has no track with notes for.
    std::optional<std::int32_t> trackToRead (const midiFileReader::Contents& file, Part part,
                                             std::optional<std::int32_t> trackNumber, juce::String& error)
    {
        if (! trackNumber.has_value())
        {
            for (std::size_t i = 0; i < file.tracks.size(); ++i)
                if (trackName (file.tracks[i]).equalsIgnoreCase (partInfo (part).name))
                    return (std::int32_t) i + 1;

            // Only a choice among several tracks needs them summed up.
            std::vector<std::int32_t> withNotes;
            for (std::size_t i = 0; i < file.tracks.size(); ++i)
                if (hasNotesFor (file.tracks[i], part))
                    withNotes.push_back ((std::int32_t) i + 1);

            if (withNotes.size() == 1)
                return withNotes.front();

            if (auto chosen = defaultMidiTrack (summariseMidiTracks (file), part))
                return chosen;

            error = part == Part::Drums && ! withNotes.empty()
                        ? juce::String ("The MIDI file holds no drums: no notes on channel 10 and no track named Drums. Choose a track to read.")
                        : juce::String ("The MIDI file holds no notes for the ") + partInfo (part).name + ".";
            return std::nullopt;
        }

        const auto count = (std::int32_t) file.tracks.size();
        if (*trackNumber < 1 || *trackNumber > count)
        {
            error = "The MIDI file has no track " + juce::String (*trackNumber) + ": it has "
                  + juce::String (count) + (count == 1 ? " track." : " tracks.");
            return std::nullopt;
        }

        const auto& track = file.tracks[(std::size_t) (*trackNumber - 1)];
        if (! hasNotesFor (track, part))
        {
            error = "Track " + juce::String (*trackNumber) + " of the MIDI file holds "
                  + (track.notes.empty() ? juce::String ("no notes.") : juce::String ("only drums (channel 10): import it into the Drums."));
            return std::nullopt;
        }

        return trackNumber;
    }

    // The key and mode a text event of the file names (our own combined file names them).
    std::optional<keyMetaEvents::FileKey> keyNamedIn (const midiFileReader::Contents& file)
    {
        for (const auto& track : file.tracks)
            for (const auto& text : track.texts)
                if (auto key = keyMetaEvents::readKeyText (textOf (text)))
                    return key;
        return std::nullopt;
    }

    // The notes of the track the part reads (NotesThePartReads), and the chord markers of the
    // track and of the tracks without notes, timed in steps. The reader has paired each
    // note-on with the next note-off of its pitch and channel (MidiFileReader.h).
    ReadTracks readTrack (const midiFileReader::Contents& file, std::int32_t trackNumber, Part part)
    {
        // Far-off times are held to a range that cannot overflow; they are cut later.
        const auto ticksPerStep = file.ticksPerQuarterNote / 4.0;
        const auto toSteps = [ticksPerStep] (std::int64_t ticks) { return std::clamp ((double) ticks / ticksPerStep, 0.0, 1.0e7); };

        ReadTracks read;
        const auto& track = file.tracks[(std::size_t) (trackNumber - 1)];
        const NotesThePartReads reads (track, part);

        read.notes.reserve (track.notes.size());
        for (const auto& note : track.notes)
        {
            if (! reads (note))
                continue;

            const auto start = toSteps (note.startTick);
            const auto end = note.endTick < 0 ? -1.0 : toSteps (note.endTick);
            read.notes.push_back ({ note.pitch, start, end, std::max<std::int32_t> (note.velocity, 1) });
            read.lastPosition = std::max (read.lastPosition, std::max (start, end));
        }

        for (const auto& markerTrack : file.tracks)
        {
            if (&markerTrack != &track && ! markerTrack.notes.empty())
                continue;

            for (const auto& marker : markerTrack.markers)
            {
                const auto root = rootOfChordName (textOf (marker));
                if (root >= 0)
                    read.namedRoots.emplace_back (toSteps (marker.tick), root);
            }
        }

        return read;
    }

    // The notes on the step grid in start order, the file's swing undone: each time goes to
    // the nearest step, every note lasts at least a step, and a note that never ends lasts
    // one. `lastStep` becomes the latest note end's step.
    std::vector<NoteEvent> onSteps (const ReadTracks& read, std::map<std::int32_t, std::int32_t>& namedRoots,
                                    std::int32_t& lastStep)
    {
        std::vector<double> onsets, ends;
        onsets.reserve (read.notes.size());
        ends.reserve (read.notes.size());
        for (const auto& note : read.notes)
        {
            onsets.push_back (note.start);
            if (note.end >= 0.0)
                ends.push_back (note.end);
        }

        const auto swing = readSwing (onsets, ends);
        const auto toStep = [swing] (double position) { return (std::int32_t) std::round (unswung (position, swing)); };

        std::vector<NoteEvent> notes;
        notes.reserve (read.notes.size());
        lastStep = toStep (read.lastPosition);
        for (const auto& note : read.notes)
        {
            const auto start = toStep (note.start);
            const auto end = note.end < 0.0 ? start + 1 : std::max (toStep (note.end), start + 1);
            notes.push_back ({ note.pitch, start, end - start, note.velocity });
            lastStep = std::max (lastStep, end);
        }

        for (const auto& [position, root] : read.namedRoots)
            namedRoots[toStep (position)] = root;

        std::stable_sort (notes.begin(), notes.end(), [] (const NoteEvent& a, const NoteEvent& b)
        {
            return a.start != b.start ? a.start < b.start : a.pitch < b.pitch;
        });
        return notes;
    }
}

MidiImportResult importMidiPart (const void* data, std::size_t size, Part part, std::optional<std::int32_t> trackNumber)
{
    juce::String error;
    const auto file = readMidiFile (data, size, error);
    if (! file.has_value())
        return failure (error);

    const auto number = trackToRead (*file, part, trackNumber, error);
    if (! number.has_value())
        return failure (error);

    const auto read = readTrack (*file, *number, part);
    if (read.notes.empty())
        return failure (juce::String ("The MIDI file holds no notes for the ") + partInfo (part).name + ".");

    std::map<std::int32_t, std::int32_t> namedRoots;
    std::int32_t lastStep = 0;
    const auto notes = onSteps (read, namedRoots, lastStep);

    const auto namedKey = keyNamedIn (*file);
    return { partFromNotes (part, notes, lastStep, namedRoots,
                            namedKey.has_value() ? std::optional<EstimatedKey> ({ namedKey->pitchClass, namedKey->mode })
                                                 : std::nullopt),
             {}, *number };
}

ImportedPart partFromNotes (Part part, const std::vector<NoteEvent>& notes, std::int32_t lengthSteps,
                            const std::map<std::int32_t, std::int32_t>& namedRoots,
                            const std::optional<EstimatedKey>& namedKey)
{
    ImportedPart imported;
    imported.part = part;
    imported.wasCut = lengthSteps > longestSteps;
    imported.bars = MusicalState::clampBars ((std::min (lengthSteps, longestSteps) + stepsPerBar - 1) / stepsPerBar);
    const auto totalSteps = imported.bars * stepsPerBar;

    std::vector<NoteEvent> kept;
    kept.reserve (notes.size());
    for (const auto& note : notes)
        if (note.start < totalSteps)
            kept.push_back ({ note.pitch, note.start, std::min (note.start + note.length, totalSteps) - note.start, note.velocity });

    imported.keyFromFile = namedKey.has_value();

    // A drum's pitch names an instrument, not a note of a key: the drums suggest no key.
    if (part == Part::Drums)
    {
        if (namedKey.has_value())
        {
            imported.key = keyPitchOf (*namedKey);
            imported.mode = namedKey->mode;
        }
        imported.notes = noteOverlaps::withoutOverlapsOfOnePitch (kept);
        return imported;
    }

    auto read = readChords (kept, totalSteps, namedRoots, namedKey);
    imported.key = keyPitchOf (read.key);
    imported.mode = read.key.mode;

    if (part == Part::Chords)
        imported.chords = std::move (read.chords);
    else
        imported.notes = noteOverlaps::withoutOverlapsOfOnePitch (kept);

    return imported;
}

MidiImportResult importMidiPart (const juce::File& file, Part part, std::optional<std::int32_t> trackNumber)
{
    juce::MemoryBlock bytes;
    juce::String error;
    if (! loadMidiFile (file, bytes, error))
        return failure (error);

    return importMidiPart (bytes.getData(), bytes.getSize(), part, trackNumber);
}

std::vector<MidiTrackSummary> listMidiTracks (const void* data, std::size_t size, juce::String* error)
{
    juce::String problem;
    const auto file = readMidiFile (data, size, problem);
    if (error != nullptr)
        *error = problem;
    return file.has_value() ? summariseMidiTracks (*file) : std::vector<MidiTrackSummary>();
}

std::vector<MidiTrackSummary> listMidiTracks (const juce::File& file, juce::String* error)
{
    juce::MemoryBlock bytes;
    juce::String problem;
    if (loadMidiFile (file, bytes, problem))
        return listMidiTracks (bytes.getData(), bytes.getSize(), error);

    if (error != nullptr)
        *error = problem;
    return {};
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
