/*
 * Turns the bytes of a MIDI file into one part of an idea and puts that part into a state. The
 * import runs as a chain: parse the bytes, pick a track, put its notes on the step grid, choose a
 * window of bars, shift notes and chord markers to that window, and let partFromNotes build the
 * result. Each stage that can fail fills an error string and returns nothing, and the chain stops
 * there with that sentence. partFromNotes knows nothing of files, so notes from another source can
 * enter there. The file overloads load the bytes and hand them to the byte overloads, and no state
 * is kept between calls.
 */
#include "export/MidiImport.h"

#include "analysis/ChordReading.h"
#include "export/KeyMetaEvents.h"
#include "export/MidiFileBuilder.h"
#include "export/MidiFileReader.h"
#include "export/TrackNotesOnSteps.h"
#include "model/NoteOverlaps.h"
#include "model/PartLength.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace
{
    constexpr std::int32_t stepsPerBar = MusicalState::stepsPerBar;
    // With 32 bars of 16 steps this is 512 steps, the longest part partFromNotes builds.
    constexpr std::int32_t longestSteps = MusicalState::mostBars * stepsPerBar;

    MidiImportResult failure (const juce::String& error) { return { std::nullopt, error }; }

    // The file's contents; nothing, with the error set, for a file that cannot be read.
    std::optional<midiFileReader::Contents> readMidiFile (const void* data, std::size_t size, juce::String& error)
    {
        // Bytes can arrive here without passing loadMidiFile, so the limit is checked again before
        // parsing. A size equal to the limit is accepted.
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
        // The order of the tests matters: a folder is not an existing file either, so testing for
        // it later would report it as not found. The size is tested before loading so that an
        // oversized file is never read into memory.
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

    juce::String trackName (const midiFileReader::Track& track)
    {
        // Trimmed so that spaces around a name in the file do not stop trackToRead from matching
        // it to a part.
        return juce::String::fromUTF8 (track.name.data(), (int) track.name.size()).trim();
    }

    juce::String textOf (const midiFileReader::Text& text)
    {
        return juce::String::fromUTF8 (text.text.data(), (int) text.text.size());
    }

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
            // The first track whose name matches wins, whatever its case. Its notes are not looked
            // at, so importMidiPart has to cope with an empty track. Indices count from 0 and
            // track numbers from 1, hence the + 1.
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

            // This can come back empty for the drums although withNotes holds several tracks,
            // which is why the error below tells a file without drums from one without notes for
            // the part.
            if (auto chosen = defaultMidiTrack (summariseMidiTracks (file), part))
                return chosen;

            error = part == Part::Drums && ! withNotes.empty()
                        ? juce::String ("The MIDI file holds no drums: no notes on channel 10 and no track named Drums. Choose a track to read.")
                        : juce::String ("The MIDI file holds no notes for the ") + partInfo (part).name + ".";
            return std::nullopt;
        }

        const auto count = (std::int32_t) file.tracks.size();
        // Checked before the number is used as an index: with 3 tracks, 1 to 3 pass and become
        // indices 0 to 2, while 0 and negative numbers are refused.
        if (*trackNumber < 1 || *trackNumber > count)
        {
            error = "The MIDI file has no track " + juce::String (*trackNumber) + ": it has "
                  + juce::String (count) + (count == 1 ? " track." : " tracks.");
            return std::nullopt;
        }

        const auto& track = file.tracks[(std::size_t) (*trackNumber - 1)];
        // A track the user picks must hold notes the part reads, unlike one found by its name. If
        // it has notes and still fails here, they are all on channel 10 and the part is a pitched
        // one.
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
        // The search goes track by track in file order, not by time, and stops at the first text
        // that reads as a key.
        for (const auto& track : file.tracks)
            for (const auto& text : track.texts)
                if (auto key = keyMetaEvents::readKeyText (textOf (text)))
                    return key;
        return std::nullopt;
    }

    // The chord-name markers of the track read and of the tracks without notes (a song's
    // conductor track): where each stands, on the read track's grid, and the root it names.
    std::vector<std::pair<std::int32_t, std::int32_t>> namedRootsFor (const midiFileReader::Contents& file,
                                                                       const midiFileReader::Track& track,
                                                                       const TrackNotesOnSteps& grid)
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> roots;
        for (const auto& markerTrack : file.tracks)
        {
            // Tracks are compared by address, so the track passed in must be the element of
            // file.tracks itself; a copy would count as another track and lose its own markers.
            if (&markerTrack != &track && ! markerTrack.notes.empty())
                continue;

            for (const auto& marker : markerTrack.markers)
            {
                const auto root = rootOfChordName (textOf (marker));
                // A negative root means the text names no chord, and the marker is dropped. The
                // others go through the read track's grid, so a conductor track's markers land on
                // the same steps as the notes they belong to.
                if (root >= 0)
                    roots.emplace_back (grid.stepOf (marker.tick), root);
            }
        }
        return roots;
    }

    // "Track 3 of the MIDI file has no notes in bars 300–331: it plays in bars 36–241."
    juce::String emptyWindowError (std::int32_t trackNumber, const ImportWindow& window, const TrackBars& bars)
    {
        // The message names the longest span a window can cover, not window.bars: from bar 300
        // that is 300 + 32 - 1 = 331.
        return "Track " + juce::String (trackNumber) + " of the MIDI file has no notes in "
             + describeBars (window.firstBar, window.firstBar + MusicalState::mostBars - 1)
             + ": it plays in " + bars.describe() + ".";
    }
}

MidiImportResult importMidiPart (const void* data, std::size_t size, Part part, std::optional<std::int32_t> trackNumber,
                                 std::optional<std::int32_t> firstBar)
{
    juce::String error;
    const auto file = readMidiFile (data, size, error);
    if (! file.has_value())
        return failure (error);

    const auto number = trackToRead (*file, part, trackNumber, error);
    if (! number.has_value())
        return failure (error);

    // A reference into the parsed file, not a copy, because namedRootsFor recognises the track by
    // its address.
    const auto& track = file->tracks[(std::size_t) (*number - 1)];
    const TrackNotesOnSteps onSteps (*file, track, part);
    // Reached when trackToRead took a track for its name alone and it holds nothing for the part.
    if (onSteps.getNotes().empty())
        return failure (juce::String ("The MIDI file holds no notes for the ") + partInfo (part).name + ".");

    const TrackBars bars (onSteps.getNotes(), isLoopFile (*file));
    const auto window = bars.windowFrom (firstBar);
    if (! window.holdsNotes())
        return failure (emptyWindowError (*number, window, bars));

    // The window's notes and markers, timed from its first bar.
    std::vector<NoteEvent> notes;
    // Each note is copied because its start is shifted. Only the start decides: a note that begins
    // before the window and sounds into it is left out. With a first step of 64, a note at step 70
    // becomes step 6.
    for (auto note : onSteps.getNotes())
    {
        if (note.start < window.firstStep() || note.start >= window.endStep())
            continue;
        note.start -= window.firstStep();
        notes.push_back (note);
    }

    // Keyed by step from the window's start, as the notes are. When two markers round to the same
    // step, the one read later replaces the earlier.
    std::map<std::int32_t, std::int32_t> namedRoots;
    for (const auto& [step, root] : namedRootsFor (*file, track, onSteps))
        if (step >= window.firstStep() && step < window.endStep())
            namedRoots[step - window.firstStep()] = root;

    const auto namedKey = keyNamedIn (*file);
    auto imported = partFromNotes (part, notes, window.bars * stepsPerBar, namedRoots,
                                   namedKey.has_value() ? std::optional<EstimatedKey> ({ namedKey->pitchClass, namedKey->mode })
                                                        : std::nullopt);
    // partFromNotes sees only the window's length, which cannot tell it that the track plays on,
    // so its own answer is replaced by the window's.
    imported.wasCut = window.cut;

    MidiImportResult result { std::move (imported), {}, *number };
    result.window = window;
    return result;
}

ImportedPart partFromNotes (Part part, const std::vector<NoteEvent>& notes, std::int32_t lengthSteps,
                            const std::map<std::int32_t, std::int32_t>& namedRoots,
                            const std::optional<EstimatedKey>& namedKey)
{
    ImportedPart imported;
    imported.part = part;
    imported.wasCut = lengthSteps > longestSteps;
    // Rounds up to whole bars: 70 steps give (70 + 15) / 16 = 5 bars, so 80 steps. 600 steps are
    // first limited to 512 and give 32 bars, with wasCut set. A length of 0 gives 0 bars, which
    // clampBars raises to the fewest allowed.
    imported.bars = MusicalState::clampBars ((std::min (lengthSteps, longestSteps) + stepsPerBar - 1) / stepsPerBar);
    const auto totalSteps = imported.bars * stepsPerBar;

    std::vector<NoteEvent> kept;
    kept.reserve (notes.size());
    // Notes starting at or after the end are dropped and those running over it are shortened: with
    // 80 steps, a note at 76 lasting 10 keeps min(86, 80) - 76 = 4. The order of the notes is
    // unchanged.
    for (const auto& note : notes)
        if (note.start < totalSteps)
            kept.push_back ({ note.pitch, note.start, std::min (note.start + note.length, totalSteps) - note.start, note.velocity });

    imported.keyFromFile = namedKey.has_value();

    // A drum's pitch names an instrument, not a note of a key: the drums suggest no key.
    if (part == Part::Drums)
    {
        // Without a named key the drums leave key and mode at the defaults of ImportedPart, and
        // keyFromFile stays false.
        if (namedKey.has_value())
        {
            imported.key = keyPitchOf (*namedKey);
            imported.mode = namedKey->mode;
        }
        imported.notes = noteOverlaps::withoutOverlapsOfOnePitch (kept);
        return imported;
    }

    // Run for the melody, bass and arp too, since the key and mode come out of this reading; for
    // them the chords it finds are discarded.
    auto read = readChords (kept, totalSteps, namedRoots, namedKey);
    imported.key = keyPitchOf (read.key);
    imported.mode = read.key.mode;

    if (part == Part::Chords)
        imported.chords = std::move (read.chords);
    else
        imported.notes = noteOverlaps::withoutOverlapsOfOnePitch (kept);

    return imported;
}

MidiImportResult importMidiPart (const juce::File& file, Part part, std::optional<std::int32_t> trackNumber,
                                 std::optional<std::int32_t> firstBar)
{
    juce::MemoryBlock bytes;
    juce::String error;
    if (! loadMidiFile (file, bytes, error))
        return failure (error);

    // The result holds its own notes and strings, so the loaded bytes may go when this returns.
    return importMidiPart (bytes.getData(), bytes.getSize(), part, trackNumber, firstBar);
}

std::vector<MidiTrackSummary> listMidiTracks (const void* data, std::size_t size, juce::String* error)
{
    juce::String problem;
    const auto file = readMidiFile (data, size, problem);
    // Written on success too, as an empty string, so a caller can tell a readable file that lists
    // no tracks from one that could not be read.
    if (error != nullptr)
        *error = problem;
    return file.has_value() ? summariseMidiTracks (*file) : std::vector<MidiTrackSummary>();
}

std::vector<MidiTrackSummary> listMidiTracks (const juce::File& file, juce::String* error)
{
    juce::MemoryBlock bytes;
    juce::String problem;
    // Once the bytes are loaded, the byte overload sets the error; only a failed load is reported
    // from here.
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
        // Only chords bring their key along. The key partFromNotes found for another part is
        // ignored here, so importing a melody does not move the idea to a new key.
        result.key = imported.key;
        setMode (result, imported.mode);
    }

    // The other parts are carried over from the length the chords were made for, as
    // generation carries them: a length setting changed since has not changed them.
    result.bars = imported.bars;
    // If the chords run 64 steps and the length setting has since become 8 bars, the parts are
    // looped from 64 steps, not from 128. This comes before the imported part is stored, because
    // that part already has the new length and must not be looped or cut from the old one.
    loopPartsToLength (result, state.chords.empty() ? state.totalSteps() : chordsLength (state.chords));

    if (imported.part == Part::Chords)
        result.chords = imported.chords;
    else
        *noteListFor (result, imported.part) = imported.notes;

    return result;
}
