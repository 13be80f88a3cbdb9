/*
 * Turns played notes into chords that tile the whole length, each with a root. Notes are grouped
 * by start step first, then the key is taken as given or estimated from those groups. Roots come
 * last, because both recognising a root and choosing its octave depend on the key.
 */
#include "analysis/ChordReading.h"

#include <algorithm>
#include <array>

namespace
{
    // The pitches of each chord in time, without roots, the first starting at step 0.
    std::vector<ChordEvent> groupIntoChords (const std::vector<NoteEvent>& notes, std::int32_t totalSteps)
    {
        std::array<std::int32_t, 128> soundsUntil {};   // per pitch: the step the notes started so far end at

        std::vector<ChordEvent> chords;
        // Each pass takes in the run of notes sharing one start, so notes out of start order would
        // split a chord.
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

            // A note ending exactly on this step is not held over.
            for (std::int32_t pitch = 0; pitch < 128; ++pitch)
                if (soundsUntil[(std::size_t) pitch] > chord.start)
                    addPitch (pitch);

            for (std::size_t n = i; n-- > 0 && notes[n].start == chord.start;)
            {
                // The later end is kept, so a short repeat does not cut off a longer note: one
                // sounding from 0 to 16 and struck again at 4 for 2 steps still counts at 8.
                auto& until = soundsUntil[(std::size_t) (notes[n].pitch & 127)];
                until = std::max (until, notes[n].start + notes[n].length);
            }

            std::sort (chord.pitches.begin(), chord.pitches.end());
            chords.push_back (std::move (chord));
        }

        // Done before the lengths are worked out, so that the first one covers the lead-in: first
        // notes at 4 and a next chord at 16 give 16 steps, not 12.
        if (! chords.empty())
            chords.front().start = 0;

        for (std::size_t i = 0; i < chords.size(); ++i)
            chords[i].length = (i + 1 < chords.size() ? chords[i + 1].start : totalSteps) - chords[i].start;

        return chords;
    }

    std::int32_t namedRootAt (const std::map<std::int32_t, std::int32_t>& namedRoots, std::int32_t step)
    {
        const auto found = namedRoots.find (step);
        return found != namedRoots.end() ? found->second : -1;
    }
}

ReadChords readChords (const std::vector<NoteEvent>& notes, std::int32_t totalSteps,
                       const std::map<std::int32_t, std::int32_t>& namedRoots,
                       const std::optional<EstimatedKey>& knownKey)
{
    ReadChords read;
    read.chords = groupIntoChords (notes, totalSteps);

    // A chord stretched back to step 0 is named by a marker where its notes start.
    const auto firstNotes = notes.empty() ? 0 : notes.front().start;
    const auto namedRootOf = [&] (std::size_t i)
    {
        return namedRootAt (namedRoots, i == 0 ? firstNotes : read.chords[i].start);
    };

    if (knownKey.has_value())
    {
        read.key = *knownKey;
    }
    else
    {
        std::vector<HeardChord> heard;
        heard.reserve (read.chords.size());
        for (std::size_t i = 0; i < read.chords.size(); ++i)
            heard.push_back ({ read.chords[i].pitches, read.chords[i].length, namedRootOf (i) });
        read.key = estimateKey (heard);
    }

    const auto keyPitch = keyPitchOf (read.key);
    for (std::size_t i = 0; i < read.chords.size(); ++i)
    {
        auto& chord = read.chords[i];
        const auto named = namedRootOf (i);
        const auto rootClass = named >= 0 ? named : recogniseChordRoot (chord.pitches, read.key);
        // Puts the root at the first pitch at or above the key's: in A minor keyPitch is 57, so C
        // becomes 57 + 3 = 60.
        chord.root = keyPitch + pitchClassOf (rootClass - keyPitch);
    }

    return read;
}
