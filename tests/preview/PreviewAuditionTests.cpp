// An audition: one note of a part, heard once through the part's sound or sent to the
// MIDI output, whether or not the preview plays, and ended like every other note.

#include "AudioThreadAudit.h"
#include "PreviewTestSupport.h"
#include "preview/MidiOutputBuffers.h"

#include <gtest/gtest.h>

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

            hostMidi.clear();
            auto& midi = output.begin (hostMidi);
            player.process (buffer, {}, player.needsMidiOutput() ? &midi : nullptr);
            output.finish (hostMidi);
        }
        const auto audit = audioThreadAudit::end();
        allocations += audit.allocations;
        frees += audit.frees;
        for (int i = 0; i < audit.locks; ++i)
        {
            const auto* mutex = static_cast<const char*> (audioThreadAudit::lockedMutex (i));
            bool ownedBySynth = false;
            for (int sound = 0; sound < numPreviewSounds; ++sound)
            {
                const auto* synth = reinterpret_cast<const char*> (&player.getSynthesiser (sound));
                ownedBySynth = ownedBySynth || (mutex >= synth && mutex < synth + sizeof (juce::Synthesiser));
            }
            foreign += ownedBySynth ? 0 : 1;
        }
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
