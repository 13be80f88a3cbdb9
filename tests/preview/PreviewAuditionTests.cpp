// An audition: one note of a part, heard once through the part's sound or sent to the
// MIDI output, whether or not the preview plays, and ended like every other note.

#include "AudioThreadAudit.h"
#include "PreviewTestSupport.h"
#include "preview/MidiOutputBuffers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace previewtest;

namespace
{
    const auto auditionSamples = (std::int64_t) (rate * PreviewPlayer::auditionSeconds);

    std::vector<juce::MidiMessage> messagesOf (const juce::MidiBuffer& midi, std::vector<int>* positions = nullptr)
    {
        std::vector<juce::MidiMessage> messages;
        for (const auto metadata : midi)
        {
            messages.push_back (metadata.getMessage());
            if (positions != nullptr)
                positions->push_back (metadata.samplePosition);
        }
        return messages;
    }

    // A chord heard between its neighbours: three chords of the Chords part, the middle
    // one of four notes, sharing a pitch (67) with each neighbour.
    const std::vector<std::vector<std::int32_t>> contextChords { { 60, 64, 67 }, { 62, 65, 67, 71 }, { 59, 67 } };
    const auto chordSamples = (std::int64_t) (rate * AuditionPhrase::chordInContextSeconds);

    AuditionPhrase contextPhrase (Part part = Part::Chords)
    {
        AuditionPhrase phrase (part, 80, AuditionPhrase::chordInContextSeconds);
        for (const auto& chord : contextChords)
            phrase.addChord (chord);
        return phrase;
    }

    // The phrase's notes as a synthesiser's voices see them, the note-offs of a chord
    // before the note-ons of the next at the same sample.
    std::vector<LoggedNote> expectedPhrase (int sound)
    {
        std::vector<LoggedNote> log;
        for (size_t c = 0; c < contextChords.size(); ++c)
        {
            const auto start = (std::int64_t) c * chordSamples;
            if (c > 0)
                for (const auto pitch : contextChords[c - 1])
                    log.push_back ({ sound, start, pitch, 0, LoggedNote::off });
            for (const auto pitch : contextChords[c])
                log.push_back ({ sound, start, pitch, 80, LoggedNote::on });
        }
        for (const auto pitch : contextChords.back())
            log.push_back ({ sound, 3 * chordSamples, pitch, 0, LoggedNote::off });
        return log;
    }

    // A MIDI message as (sample, note-on?, channel, pitch), for comparing whole blocks.
    struct SentEvent
    {
        std::int64_t sample;
        bool on;
        int channel, pitch;
        bool operator== (const SentEvent& o) const { return sample == o.sample && on == o.on && channel == o.channel && pitch == o.pitch; }
    };

    std::ostream& operator<< (std::ostream& os, const SentEvent& e)
    {
        return os << "{" << e.sample << (e.on ? " on " : " off ") << e.channel << ":" << e.pitch << "}";
    }
}

TEST (PreviewAudition, SoundsOnceThroughThePartsSoundWhileStopped)
{
    PreviewPlayer player;
    player.prepare (rate);
    std::vector<LoggedNote> log;
    recordInto (player, log);
    player.setTrackSound (Part::Bass, pluckSound);

    player.audition (Part::Bass, 40, 100);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 200; ++i)
        player.process (buffer);

    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (log, (std::vector<LoggedNote> { { pluckSound, 0, 40, 100, LoggedNote::on },
                                               { pluckSound, auditionSamples, 40, 0, LoggedNote::off } }));

    // Out of range pitches and velocities are kept within MIDI's; a new audition ends the one before.
    log.clear();
    player.audition (Part::Melody, 200, 0);
    player.process (buffer);
    player.audition (Part::Melody, 62, 90);
    player.process (buffer);
    const auto on = onlyKind (log, LoggedNote::on);
    ASSERT_EQ (on.size(), 2u);
    EXPECT_EQ (on[0].pitch, 127);
    EXPECT_EQ (on[0].velocity, 1);
    EXPECT_EQ (onlyKind (log, LoggedNote::off).front().pitch, 127);
}

TEST (PreviewAudition, GoesToTheMidiOutputWithMidiOutAndEndsWithABypass)
{
    PreviewPlayer player;
    player.prepare (rate);
    player.setMidiOut (true);
    juce::AudioBuffer<float> buffer (2, 512);

    player.audition (Part::Arp, 72, 110);
    juce::MidiBuffer midi;
    player.process (buffer, {}, &midi);
    std::vector<int> positions;
    auto messages = messagesOf (midi, &positions);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_TRUE (messages[0].isNoteOn());
    EXPECT_EQ (messages[0].getChannel(), partInfo (Part::Arp).midiChannel);
    EXPECT_EQ (messages[0].getNoteNumber(), 72);
    EXPECT_EQ (messages[0].getVelocity(), 110);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);

    // Its note-off falls on its own sample.
    int offs = 0;
    for (std::int64_t block = 1; block * 512 <= auditionSamples + 512; ++block)
    {
        midi.clear();
        positions.clear();
        player.process (buffer, {}, &midi);
        messages = messagesOf (midi, &positions);
        for (size_t m = 0; m < messages.size(); ++m)
        {
            EXPECT_TRUE (messages[m].isNoteOff());
            EXPECT_EQ (block * 512 + positions[m], auditionSamples);
            ++offs;
        }
    }
    EXPECT_EQ (offs, 1);

    // A bypass ends an audition that still sounds, and nothing is sent twice.
    player.audition (Part::Arp, 60, 100);
    midi.clear();
    player.process (buffer, {}, &midi);
    midi.clear();
    player.processBypassed (&midi);
    int sounding = 1;
    for (const auto& m : messagesOf (midi))
        sounding -= m.isNoteOff() && m.getNoteNumber() == 60 ? 1 : 0;
    EXPECT_EQ (sounding, 0);
    for (int i = 0; i < 100; ++i)
    {
        midi.clear();
        player.process (buffer, {}, &midi);
        for (const auto& m : messagesOf (midi))
            EXPECT_FALSE (m.isNoteOn() || m.isNoteOff());
    }
}

TEST (PreviewAudition, SoundsAlongAPlayingPreview)
{
    PreviewPlayer player;
    player.prepare (rate);
    std::vector<LoggedNote> log;
    recordInto (player, log);
    player.startPlayback (TrackKind::All, denseState());
    juce::AudioBuffer<float> buffer (2, 512);
    player.process (buffer);

    player.audition (Part::Melody, 99, 100);
    player.process (buffer);
    EXPECT_TRUE (player.isPlaying());
    const auto on = onlyKind (log, LoggedNote::on);
    EXPECT_NE (std::find_if (on.begin(), on.end(), [] (const LoggedNote& n) { return n.pitch == 99; }), on.end());
}

// Auditions before anything ever played (no pass built yet), while stopped and while
// playing, into the synthesisers and into a MIDI output: the audio thread's blocks
// allocate nothing and take no lock but the synthesisers' own.
TEST (PreviewAudition, NeitherAllocatesNorTakesForeignLocks)
{
    if (! audioThreadAudit::isAvailable())
        GTEST_SKIP() << "a sanitizer owns the allocator; the audit runs in the normal build.";

    PreviewPlayer player;
    player.prepare (rate);
    juce::AudioBuffer<float> buffer (2, 512);
    MidiOutputBuffers output;
    juce::MidiBuffer hostMidi;
    hostMidi.ensureSize (4096);
    long allocations = 0, frees = 0;
    int foreign = 0;

    const auto playAudited = [&] (int firstPitch)
    {
        audioThreadAudit::begin();
        for (int block = 0; block < 300; ++block)
        {
            if (block % 37 == 0)
                player.audition (allParts[(size_t) (block / 37) % 4], firstPitch + block / 37, 100);
            else if (block % 37 == 20)
                player.audition (contextPhrase (allParts[(size_t) (block / 37) % 4]));

            hostMidi.clear();
            auto& midi = output.begin (hostMidi);
            player.process (buffer, {}, player.needsMidiOutput() ? &midi : nullptr);
            output.finish (hostMidi);
        }
        const auto audit = audioThreadAudit::end();
        allocations += audit.allocations;
        frees += audit.frees;
        foreign += foreignLocks (player, audit);
    };

    playAudited (40);
    player.setMidiOut (true);
    playAudited (50);
    player.setMidiOut (false);
    player.startPlayback (TrackKind::All, denseState());
    playAudited (60);
    player.stopPlayback();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (frees, 0);
    EXPECT_EQ (foreign, 0);
}

TEST (PreviewAudition, APhrasePlaysItsChordsOneAfterAnotherWhileStopped)
{
    PreviewPlayer player;
    player.prepare (rate);
    std::vector<LoggedNote> log;
    recordInto (player, log);
    player.setTrackSound (Part::Chords, padSound);

    player.audition (contextPhrase());
    playBlocks (player, 200);

    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (log, expectedPhrase (padSound));

    // A phrase holds at most three chords of twelve pitches, each pitch kept within MIDI's.
    AuditionPhrase full (Part::Chords, 300, 0.4);
    std::vector<std::int32_t> fourteen;
    for (int p = 0; p < 14; ++p)
        fourteen.push_back (p == 0 ? -5 : 120 + p);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE (full.addChord (fourteen));
    EXPECT_FALSE (full.addChord (fourteen));
    EXPECT_EQ (full.numChords, 3);
    EXPECT_EQ (full.chords[2].size, 12);
    EXPECT_EQ (full.chords[2].pitches[0], 0);
    EXPECT_EQ (full.chords[2].pitches[11], 127);
    EXPECT_EQ (full.velocity, 127);
}

// Whatever breaks in ends the phrase at once: what sounds ends by the end of that block
// and no later chord starts.
TEST (PreviewAudition, ANewAuditionAStopNewMaterialOrASoundChangeEndsAPhrase)
{
    struct Break { const char* name; std::function<void (PreviewPlayer&)> apply; };
    const std::vector<Break> breaks {
        { "new audition", [] (PreviewPlayer& p) { p.audition (Part::Chords, 90, 100); } },
        { "stop",         [] (PreviewPlayer& p) { p.stopPlayback(); } },
        { "new material", [] (PreviewPlayer& p) { p.rebuildSchedule (TrackKind::All, 0, emptyState (2)); } },
        { "sound change", [] (PreviewPlayer& p) { p.setTrackSound (Part::Chords, padSound); } },
    };

    for (const auto& each : breaks)
    {
        SCOPED_TRACE (each.name);
        PreviewPlayer player;
        player.prepare (rate);
        std::vector<LoggedNote> log;
        recordInto (player, log);

        // Into the middle chord, then the break.
        player.audition (contextPhrase());
        const auto blocksIntoSecondChord = (int) (chordSamples / 512) + 4;
        playBlocks (player, blocksIntoSecondChord);
        ASSERT_EQ (onlyKind (log, LoggedNote::on).size(), contextChords[0].size() + contextChords[1].size());
        each.apply (player);
        playBlocks (player, 1);

        // Every note of the phrase that started has ended.
        std::map<int, int> down;
        for (const auto& n : log)
            if (n.pitch != 90)
                down[n.pitch] += n.kind == LoggedNote::on ? 1 : -1;
        for (const auto& [pitch, count] : down)
            EXPECT_EQ (count, 0) << "pitch " << pitch;

        // The last chord never starts.
        const auto heard = log.size();
        playBlocks (player, 200);
        for (size_t i = heard; i < log.size(); ++i)
            EXPECT_TRUE (log[i].pitch == 90 || log[i].kind != LoggedNote::on) << log[i];
    }
}

// A note drawn and STOP pressed before the audio thread's next block: the stop came
// last, so nothing sounds. Drawn after the stop, it sounds.
TEST (PreviewAudition, AStopAskedForAfterAnAuditionThatHasNotStartedDropsIt)
{
    for (const bool stopFirst : { false, true })
    {
        SCOPED_TRACE (stopFirst ? "stop, then audition" : "audition, then stop");
        PreviewPlayer player;
        player.prepare (rate);
        std::vector<LoggedNote> log;
        recordInto (player, log);

        if (stopFirst)
            player.stopPlayback();
        player.audition (Part::Melody, 72, 100);
        if (! stopFirst)
            player.stopPlayback();
        playBlocks (player, 100);

        EXPECT_EQ (onlyKind (log, LoggedNote::on).size(), stopFirst ? 1u : 0u);
    }
}

TEST (PreviewAudition, APhraseGoesToTheMidiOutputOnThePartsChannelAtItsExactSamples)
{
    PreviewPlayer player;
    player.prepare (rate);
    player.setMidiOut (true);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    player.audition (contextPhrase (Part::Bass));
    const auto channel = partInfo (Part::Bass).midiChannel;
    std::vector<SentEvent> sent;
    for (std::int64_t block = 0; block < 200; ++block)
    {
        midi.clear();
        player.process (buffer, {}, &midi);
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOnOrOff())
                sent.push_back ({ block * 512 + metadata.samplePosition, m.isNoteOn(), m.getChannel(), m.getNoteNumber() });
        }
    }
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);

    std::vector<SentEvent> expected;
    for (const auto& n : expectedPhrase (0))
        expected.push_back ({ n.sample, n.kind == LoggedNote::on, channel, n.pitch });
    EXPECT_EQ (sent, expected);
}

// The phrase's notes are its own: the music's loop, which ends the music's notes at its
// end, leaves the phrase sounding to its own times.
TEST (PreviewAudition, APhraseSoundsThroughTheLoopOfAPlayingPreview)
{
    PreviewPlayer player;
    player.prepare (rate);
    player.setMidiOut (true);
    player.setLoopEnabled (true);
    player.startPlayback (TrackKind::Melody, denseState());
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // The phrase starts half a second before the two bars end and the preview loops.
    const auto loopSample = sampleAt (2 * MusicalState::stepsPerBar);
    const auto startBlock = (loopSample - (std::int64_t) (rate * 0.5)) / 512;
    std::vector<SentEvent> sent;
    for (std::int64_t block = 0; block < startBlock + 200; ++block)
    {
        if (block == startBlock)
            player.audition (contextPhrase());

        midi.clear();
        player.process (buffer, {}, &midi);
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOnOrOff() && m.getChannel() == partInfo (Part::Chords).midiChannel)
                sent.push_back ({ (block - startBlock) * 512 + metadata.samplePosition, m.isNoteOn(), m.getChannel(), m.getNoteNumber() });
        }
    }
    EXPECT_TRUE (player.isPlaying());

    std::vector<SentEvent> expected;
    for (const auto& n : expectedPhrase (0))
        expected.push_back ({ n.sample, n.kind == LoggedNote::on, partInfo (Part::Chords).midiChannel, n.pitch });
    EXPECT_EQ (sent, expected);
    player.stopPlayback();
}
