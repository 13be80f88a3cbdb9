/*
 * Boils each track of a MIDI file down to figures about its notes, then uses those figures to pick
 * the track a part reads or to describe one in a line. summariseMidiTracks must run first: the
 * choice and the description work from its summaries alone and don't go back to the notes. The
 * choice tries a name equal to the part's, then, for drums, a count of drum notes, and for other
 * parts a chain of filters that each keep the whole pool when nothing passes. A track is
 * identified by its place in the file counted from 1, not by its index among the summaries.
 */
#include "export/MidiTrackChoice.h"

#include "export/TrackNotesOnSteps.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <functional>
#include <queue>

namespace
{
    // Sums up one track's notes other than drums, or its drums when it holds nothing else;
    // nothing when it holds no notes. The notes come in start order, so one sweep over their
    // starts, with the ends of the notes that sound in a queue, measures how many sound
    // together and for how long.
    std::optional<MidiTrackSummary> summarise (const midiFileReader::Track& track, std::int32_t number, std::int64_t ticksPerStep)
    {
        MidiTrackSummary summary;
        summary.number = number;
        summary.name = juce::String::fromUTF8 (track.name.data(), (int) track.name.size()).trim();
        // Starts at the top of the range so that the first note counted lowers it; highestPitch
        // can start from its default of 0.
        summary.lowestPitch = 127;
        summary.drumNoteCount = (std::int32_t) std::count_if (track.notes.begin(), track.notes.end(), midiTrackChoice::isDrumNote);
        // An empty track has 0 drum notes out of 0, so the count must also be above zero.
        summary.onlyDrums = summary.drumNoteCount > 0 && (std::size_t) summary.drumNoteCount == track.notes.size();

        // Slot 0 stays unused so that channels 1 to 16 index directly.
        std::array<std::int32_t, 17> notesOnChannel {};
        std::int32_t belowC3 = 0, aboveMiddleC = 0;
        double pitchSum = 0.0, soundingTicks = 0.0, aloneTicks = 0.0, noteTicks = 0.0;
        // Holds end ticks with the earliest on top, so notes leave in the order they stop.
        std::priority_queue<std::int64_t, std::vector<std::int64_t>, std::greater<>> sounding;
        std::int64_t now = 0;

        // Credits the time since the last event to the notes now in the queue, so it must run
        // before each push or pop. Notes at 0..480 and 240..480 give 480 sounding ticks, 240 alone
        // and 720 note ticks: a monophonic share of 0.5 and 1.5 notes on average.
        const auto advanceTo = [&] (std::int64_t tick)
        {
            const auto span = (double) (tick - now);
            if (! sounding.empty())
            {
                soundingTicks += span;
                noteTicks += span * (double) sounding.size();
                aloneTicks += sounding.size() == 1 ? span : 0.0;
            }
            now = tick;
        };

        for (const auto& note : track.notes)
        {
            // Keeps drum notes in a track of drums alone, and the other notes in any other track.
            if (midiTrackChoice::isDrumNote (note) != summary.onlyDrums)
                continue;

            ++summary.noteCount;
            ++notesOnChannel[note.channel];   // 1..16
            summary.lowestPitch = std::min<std::int32_t> (summary.lowestPitch, note.pitch);
            summary.highestPitch = std::max<std::int32_t> (summary.highestPitch, note.pitch);
            pitchSum += note.pitch;
            belowC3 += note.pitch < 48 ? 1 : 0;
            aboveMiddleC += note.pitch > 60 ? 1 : 0;

            // Notes ending at or before this start leave first, so two that merely touch don't
            // count as sounding together.
            while (! sounding.empty() && sounding.top() <= note.startTick)
            {
                advanceTo (sounding.top());
                sounding.pop();
            }
            // After a silence the queue is empty, so this moves the clock on without adding any
            // time.
            advanceTo (note.startTick);
            // A negative end marks a note that never ends. A note of no length gets one tick, so
            // its end always lies after its start.
            sounding.push (note.endTick < 0 ? note.startTick + ticksPerStep : std::max (note.endTick, note.startTick + 1));
            summary.mostAtOnce = std::max (summary.mostAtOnce, (std::int32_t) sounding.size());
        }

        // Also keeps the divisions below from dividing by zero.
        if (summary.noteCount == 0)
            return std::nullopt;

        // The notes still sounding after the last start have their remaining time counted here.
        while (! sounding.empty())
        {
            advanceTo (sounding.top());
            sounding.pop();
        }

        // The search skips slot 0, but the distance is taken from it, so the result is the channel
        // itself. On a tie the lowest channel wins.
        summary.channel = (std::int32_t) (std::max_element (notesOnChannel.begin() + 1, notesOnChannel.end()) - notesOnChannel.begin());
        summary.averagePitch = pitchSum / summary.noteCount;
        summary.shareBelowC3 = (double) belowC3 / summary.noteCount;
        summary.shareAboveMiddleC = (double) aboveMiddleC / summary.noteCount;
        summary.monophonicShare = soundingTicks > 0.0 ? aloneTicks / soundingTicks : 1.0;
        summary.averageAtOnce = soundingTicks > 0.0 ? noteTicks / soundingTicks : 1.0;
        return summary;
    }

    // The first track that no later one beats.
    template <typename Better>
    const MidiTrackSummary& bestOf (const std::vector<const MidiTrackSummary*>& tracks, Better isBetter)
    {
        // The pool must not be empty. isBetter must be a strict comparison, or a later equal track
        // would replace the first.
        const auto* best = tracks.front();
        for (const auto* track : tracks)
            if (isBetter (*track, *best))
                best = track;
        return *best;
    }

    // The tracks that pass the test, or all of them when none does.
    template <typename Test>
    std::vector<const MidiTrackSummary*> preferring (const std::vector<const MidiTrackSummary*>& tracks, Test passes)
    {
        // Copying keeps file order, which bestOf relies on for ties, and a pool that holds tracks
        // never comes back empty.
        std::vector<const MidiTrackSummary*> passing;
        std::copy_if (tracks.begin(), tracks.end(), std::back_inserter (passing), [&passes] (const auto* track) { return passes (*track); });
        return passing.empty() ? tracks : passing;
    }

    // The lowercase words of a track's name: "Lead Vox 2" -> lead, vox.
    juce::StringArray wordsOf (const juce::String& name)
    {
        juce::StringArray words;
        // Dropped characters leave no space behind: "Lead-Vox" becomes the single word leadvox.
        words.addTokens (name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz "), " ", {});
        words.removeEmptyStrings();
        return words;
    }

    // The list must hold at least one track, as the result of the search is dereferenced;
    // defaultMidiTrack returns earlier for an empty one. A mixed track competes by its drum notes
    // alone.
    std::optional<std::int32_t> drumsTrack (const std::vector<MidiTrackSummary>& tracks)
    {
        const auto most = std::max_element (tracks.begin(), tracks.end(), [] (const auto& a, const auto& b)
        {
            return a.drumNoteCount < b.drumNoteCount;
        });
        if (most->drumNoteCount > 0)
            return most->number;

        // No track has notes on channel 10 here. A single track can still serve, because the drums
        // then read all of its notes.
        return tracks.size() == 1 ? std::optional<std::int32_t> (tracks.front().number) : std::nullopt;
    }
}

namespace midiTrackChoice
{
    bool isNamedDrums (const juce::String& trackName)
    {
        // The whole name has to match, so "Drums 2" does not count.
        return trackName.trim().equalsIgnoreCase (partInfo (Part::Drums).name);
    }

    bool isNamedLead (const juce::String& trackName)
    {
        for (const auto& word : wordsOf (trackName))
            for (const auto* lead : { "melod", "lead", "solo", "vocal", "voice", "vox", "flute", "sax", "trumpet", "whistle", "singer" })
                if (word.startsWith (lead))
                    return true;
        return false;
    }

    bool isNamedBass (const juce::String& trackName)
    {
        const auto words = wordsOf (trackName);
        // Whole words only, so "Bassoon" is no bass, while "Bass 2" is one because its digit is
        // dropped.
        return words.contains ("bass") || words.contains ("bassline") || words.contains ("sub");
    }
}

std::vector<MidiTrackSummary> summariseMidiTracks (const midiFileReader::Contents& contents)
{
    // At 480 ticks per quarter note a step is 120. The floor of 1 covers resolutions below 4,
    // where the division gives 0.
    const auto ticksPerStep = std::max<std::int64_t> (1, contents.ticksPerQuarterNote / 4);

    // Decided once from the whole file, so the bars of all its tracks are counted the same way.
    const auto loop = isLoopFile (contents);
    std::vector<MidiTrackSummary> summaries;
    for (std::size_t i = 0; i < contents.tracks.size(); ++i)
    {
        const auto& track = contents.tracks[i];
        // The number comes from the place in the file, so skipped tracks leave gaps in the
        // numbering.
        auto summary = summarise (track, (std::int32_t) i + 1, ticksPerStep);
        if (! summary.has_value())
            continue;

        // The notes a pitched part reads, and the drums', are the same unless the track
        // holds both.
        if (! summary->onlyDrums)
            summary->bars = TrackBars (TrackNotesOnSteps (contents, track, Part::Chords).getNotes(), loop);
        summary->drumBars = summary->drumNoteCount > 0 ? TrackBars (TrackNotesOnSteps (contents, track, Part::Drums).getNotes(), loop)
                                                       : summary->bars;
        summaries.push_back (std::move (*summary));
    }
    return summaries;
}

std::optional<std::int32_t> defaultMidiTrack (const std::vector<MidiTrackSummary>& tracks, Part part)
{
    if (tracks.empty())
        return std::nullopt;

    for (const auto& track : tracks)
        if (track.name.equalsIgnoreCase (partInfo (part).name))
            return track.number;

    if (part == Part::Drums)
        return drumsTrack (tracks);

    // A pitched part reads no track of drums alone, and one named Drums only when no other
    // track has notes for it.
    std::vector<const MidiTrackSummary*> all;
    // The pool points into the caller's list, which stays unchanged throughout the choice.
    for (const auto& track : tracks)
        if (! track.onlyDrums && ! midiTrackChoice::isNamedDrums (track.name))
            all.push_back (&track);
    if (all.empty())
        for (const auto& track : tracks)
            if (! track.onlyDrums)
                all.push_back (&track);
    if (all.empty())
        return std::nullopt;

    // A melody is no line mostly below C3 while a higher one plays, a bass line none mostly
    // above middle C while a lower one does; a track named as one is preferred.
    const auto linesOf = [] (const std::vector<const MidiTrackSummary*>& pool)
    {
        // Applied after the name filter, so a lone track named Lead with a monophonic share of 0.6
        // still beats an unnamed one at 1.0.
        return preferring (pool, [] (const MidiTrackSummary& track) { return track.playsOneNoteAtATime(); });
    };

    switch (part)
    {
        case Part::Melody:
        {
            // The order of the filters ranks them: register, then name, then one note at a time. A
            // track exactly half below C3 still passes.
            const auto high = preferring (all, [] (const auto& track) { return track.shareBelowC3 <= 0.5; });
            const auto leads = preferring (high, [] (const auto& track) { return midiTrackChoice::isNamedLead (track.name); });
            return bestOf (linesOf (leads), [] (const auto& a, const auto& b) { return a.averagePitch > b.averagePitch; }).number;
        }
        case Part::Bass:
        {
            const auto low = preferring (all, [] (const auto& track) { return track.shareAboveMiddleC <= 0.5; });
            const auto basses = preferring (low, [] (const auto& track) { return midiTrackChoice::isNamedBass (track.name); });
            return bestOf (linesOf (basses), [] (const auto& a, const auto& b) { return a.averagePitch < b.averagePitch; }).number;
        }
        case Part::Arp:
            // Neither register nor name narrows the pool here.
            return bestOf (linesOf (all), [] (const auto& a, const auto& b) { return a.noteCount > b.noteCount; }).number;
        case Part::Chords:
        case Part::Drums:
            break;
    }

    return bestOf (all, [] (const auto& a, const auto& b)
    {
        // The note count decides only between equal averages: at 3.0 each, 90 notes beat 40.
        return a.averageAtOnce != b.averageAtOnce ? a.averageAtOnce > b.averageAtOnce : a.noteCount > b.noteCount;
    }).number;
}

juce::String describeMidiTrack (const MidiTrackSummary& track)
{
    const auto noteName = [] (std::int32_t pitch) { return juce::MidiMessage::getMidiNoteName (pitch, true, true, 4); };
    // A track of drums alone has no pitched bars, so its drum bars are shown.
    const auto& bars = track.onlyDrums ? track.drumBars : track.bars;

    // The drum count is added only for a mixed track, whose note count leaves the drums out.
    return juce::String (track.number) + ". " + (track.name.isNotEmpty() ? track.name : juce::String ("(no name)"))
         + " - ch " + juce::String (track.channel)
         + " - " + juce::String (track.noteCount) + (track.noteCount == 1 ? " note" : " notes")
         + " - " + noteName (track.lowestPitch) + ".." + noteName (track.highestPitch)
         + " - " + describeBars (bars.firstBar(), bars.lastBar())
         + (track.drumNoteCount > 0 && ! track.onlyDrums
                ? " - " + juce::String (track.drumNoteCount) + (track.drumNoteCount == 1 ? " drum note" : " drum notes")
                : juce::String());
}
