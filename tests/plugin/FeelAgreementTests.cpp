// A strummed and humanized idea sounds the same everywhere: the combined MIDI file, the
// preview's schedule and the processor's MIDI OUT hold the same notes at the same times
// (the schedule's and MIDI OUT's samples counted back to ticks at the preview's samples
// per step) and the same velocities.

#include "EditorTestSupport.h"

#include "export/MidiFileBuilder.h"
#include "preview/PreviewSchedule.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;

    // One note, its times in ticks (as counted back from samples, or as the file holds them).
    struct HeardNote
    {
        int pitch;
        double on, off;
        int velocity;
    };

    using NotesOfChannel = std::map<int, std::vector<HeardNote>>;   // by MIDI channel, in note-on order

    // Pairs each note-on with the next note-off of its pitch on its channel.
    struct NotePairer
    {
        NotesOfChannel notes;
        std::map<std::pair<int, int>, std::size_t> sounding;

        void add (int channel, int pitch, bool isOn, int velocity, double tick)
        {
            auto& list = notes[channel];
            if (isOn)
            {
                ASSERT_EQ (sounding.count ({ channel, pitch }), 0u) << "a note-on over a sounding note at tick " << tick;
                sounding[{ channel, pitch }] = list.size();
                list.push_back ({ pitch, tick, -1.0, velocity });
                return;
            }

            const auto on = sounding.find ({ channel, pitch });
            ASSERT_NE (on, sounding.end()) << "a note-off without its note-on at tick " << tick;
            list[on->second].off = tick;
            sounding.erase (on);
        }
    };

    NotesOfChannel notesOfFile (const juce::MidiFile& file)
    {
        NotePairer pairer;
        for (int t = 1; t < file.getNumTracks(); ++t)
            for (const auto* event : *file.getTrack (t))
                if (event->message.isNoteOnOrOff())
                    pairer.add (event->message.getChannel(), event->message.getNoteNumber(), event->message.isNoteOn(),
                                event->message.getVelocity(), event->message.getTimeStamp());
        return pairer.notes;
    }

    NotesOfChannel notesOfSchedule (const std::vector<ScheduledNote>& events, double samplesPerStep)
    {
        NotePairer pairer;
        for (const auto& e : events)
            pairer.add (partInfo (e.part).midiChannel, e.pitch, e.isNoteOn, e.velocity, (double) e.sampleTime / samplesPerStep * 120.0);
        return pairer.notes;
    }

    // The chords play at the preview's chord velocity and are written at the files': the
    // feel changes both alike.
    int velocityAsWritten (int channel, int velocity)
    {
        return channel == partInfo (Part::Chords).midiChannel ? velocity - PreviewTiming::chordVelocity + midiExport::chordVelocity
                                                              : velocity;
    }

    void expectSameNotes (const NotesOfChannel& file, const NotesOfChannel& heard, const char* what)
    {
        ASSERT_EQ (heard.size(), file.size()) << what;
        for (const auto& [channel, notes] : file)
        {
            const auto& other = heard.at (channel);
            ASSERT_EQ (other.size(), notes.size()) << what << ", channel " << channel;

            // Notes that start together may come in another order: match each by pitch and time.
            for (const auto& note : notes)
            {
                const auto match = std::find_if (other.begin(), other.end(), [&note] (const HeardNote& n)
                                                 { return n.pitch == note.pitch && std::abs (n.on - note.on) <= 1.0; });
                ASSERT_NE (match, other.end()) << what << ": channel " << channel << ", pitch " << note.pitch << " at tick " << note.on;
                EXPECT_NEAR (match->off, note.off, 1.0) << what << ": channel " << channel << ", pitch " << note.pitch << " at tick " << note.on;
                EXPECT_EQ (velocityAsWritten (channel, match->velocity), note.velocity)
                    << what << ": channel " << channel << ", pitch " << note.pitch << " at tick " << note.on;
            }
        }
    }
}

TEST (FeelAgreement, ThePreviewMidiOutAndTheFilesAgreeNoteForNote)
{
    SorvelAudioProcessor processor;
    processor.prepareToPlay (rate, block);
    processor.generateAll();
    processor.setSwing (40);
    processor.setFeel ({ 80, StrumDirection::Alternating, 70, 60, { true, true, true, true, true } });
    for (const auto& info : partTable)
        processor.setTrackVolume (info.trackKind, 1.0f);
    const auto state = processor.getState();

    // The file, as the drag-out buttons write it.
    const auto file = notesOfFile (buildCombinedMidiFile (state));
    int moved = 0;
    for (const auto& [channel, notes] : file)
        for (const auto& note : notes)
            moved += std::fmod (note.on, 120.0) != 0.0 && std::fmod (note.on, 120.0) != 48.0 ? 1 : 0;
    EXPECT_GT (moved, 20) << "the feel moves notes";

    const auto sps = PreviewTiming::samplesPerStep (rate);
    std::vector<ScheduledNote> schedule;
    buildSchedule (state, TrackKind::All, sps, schedule);
    expectSameNotes (file, notesOfSchedule (schedule, sps), "the preview's schedule");

    // MIDI OUT: one pass of PLAY ALL at the preview's tempo, block by block.
    processor.setMidiOut (true);
    processor.startPlayback (TrackKind::All);
    NotePairer midiOut;
    juce::AudioBuffer<float> buffer (2, block);
    for (std::int64_t clock = 0; processor.isPlaying() && clock < 100 * (std::int64_t) rate; clock += block)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOnOrOff())
                midiOut.add (m.getChannel(), m.getNoteNumber(), m.isNoteOn(), m.getVelocity(),
                             (double) (clock + metadata.samplePosition) / sps * 120.0);
        }
    }
    EXPECT_FALSE (processor.isPlaying());
    EXPECT_TRUE (midiOut.sounding.empty());
    expectSameNotes (file, midiOut.notes, "MIDI OUT");
}
