// What the preview exchanges with the host: the transport read from the play head
// (also from hosts that report it only now and then) and the MIDI handed back.

#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

using namespace previewtest;

namespace
{
    std::vector<std::pair<int, std::vector<juce::uint8>>> eventsOf (const juce::MidiBuffer& midi)
    {
        std::vector<std::pair<int, std::vector<juce::uint8>>> events;
        for (const auto metadata : midi)
            events.push_back ({ metadata.samplePosition, { metadata.data, metadata.data + metadata.numBytes } });
        return events;
    }
}

// A host that reports its position only on some blocks (JUCE's LV2 wrapper passes on
// only what the host sends): in between the last position advances by the blocks
// played, at the last tempo, while the transport plays.
TEST (HostTransportReader, KeepsTheLastPositionGoingBetweenReports)
{
    ScriptedPlayHead playHead;
    playHead.tempo = 120.0;
    playHead.ppq = 3.0;
    playHead.reportEvery = 4;
    HostTransportReader reader;

    for (int block = 0; block < 12; ++block)
    {
        const auto transport = reader.read (&playHead, 441, rate);
        SCOPED_TRACE (block);
        ASSERT_TRUE (transport.ppqPosition.has_value());
        EXPECT_NEAR (*transport.ppqPosition, playHead.ppq, 1e-9);
        EXPECT_EQ (transport.quarterNotesPerMinute, 120.0);
        EXPECT_TRUE (transport.isPlaying);
        playHead.advance (441, rate);
    }

    // Stopped: the position stays where the host left it.
    playHead.playing = false;
    reader.read (&playHead, 441, rate);
    playHead.advance (441, rate);
    const auto stopped = reader.read (&playHead, 441, rate);
    EXPECT_FALSE (stopped.isPlaying);
    EXPECT_NEAR (*stopped.ppqPosition, playHead.ppq, 1e-9);

    // No play head, or one that never told anything: nothing known.
    HostTransportReader fresh;
    EXPECT_FALSE (fresh.read (nullptr, 512, rate).ppqPosition.has_value());
    playHead.block = 1;
    EXPECT_FALSE (fresh.read (&playHead, 512, rate).quarterNotesPerMinute.has_value());
}

// A host reporting every fourth block hears exactly what a host reporting every block hears.
TEST (PreviewHostConnection, ASparselyReportingHostHearsTheSameNotes)
{
    const auto state = denseState();
    std::vector<std::pair<int, std::vector<juce::uint8>>> heard[2];

    for (int sparse = 0; sparse < 2; ++sparse)
    {
        PreviewPlayer player;
        player.prepare (rate);
        player.setMidiOut (true);
        player.setHostSync (true, state);
        PreviewHostConnection host;
        ScriptedPlayHead playHead;
        playHead.ppq = 1.25;
        playHead.reportEvery = sparse == 1 ? 4 : 1;
        juce::AudioBuffer<float> buffer (2, 512);

        for (int block = 0; block < 300; ++block)
        {
            juce::MidiBuffer midi;
            host.play (player, buffer, midi, host.readTransport (&playHead, 512, rate));
            for (auto& event : eventsOf (midi))
                heard[sparse].push_back ({ event.first + block * 512, event.second });
            playHead.advance (512, rate);
        }
    }

    EXPECT_GT (heard[0].size(), 100u);
    EXPECT_EQ (heard[1], heard[0]);
}

// The host's own events come back unchanged and in order, with the preview's notes
// among them at their samples; with MIDI out off the host's buffer is not touched.
TEST (PreviewHostConnection, TheHostsMidiPassesThroughBesideThePreviews)
{
    auto state = emptyState (2);
    state.bass = { note (40, 0, 4, 100) };
    PreviewPlayer player;
    player.prepare (rate);
    PreviewHostConnection host;
    juce::AudioBuffer<float> buffer (2, 512);

    juce::MidiBuffer incoming;
    incoming.addEvent (juce::MidiMessage::noteOn (5, 64, (juce::uint8) 90), 0);
    incoming.addEvent (juce::MidiMessage::controllerEvent (5, 7, 100), 3);
    const juce::uint8 sysex[] = { 0xf0, 0x7d, 0x01, 0x02, 0xf7 };
    incoming.addEvent (sysex, (int) sizeof (sysex), 200);

    juce::MidiBuffer midi (incoming);
    player.startPlayback (TrackKind::All, state);
    host.play (player, buffer, midi, {});
    EXPECT_EQ (eventsOf (midi), eventsOf (incoming));

    player.setMidiOut (true);
    player.startPlayback (TrackKind::All, state);
    for (int block = 0; block < 3; ++block)   // the storage changes hands each block
    {
        midi = incoming;
        host.play (player, buffer, midi, {});
        auto events = eventsOf (midi);
        std::vector<std::pair<int, std::vector<juce::uint8>>> fromHost, fromPreview;
        for (auto& e : events)
            (e.second[0] == 0xf0 || (e.second[0] & 0x0f) == 4 ? fromHost : fromPreview).push_back (e);
        EXPECT_EQ (fromHost, eventsOf (incoming));
        EXPECT_TRUE (std::is_sorted (events.begin(), events.end(), [] (auto& a, auto& b) { return a.first < b.first; }));
        if (block == 0)
        {
            EXPECT_EQ (fromPreview, (std::vector<std::pair<int, std::vector<juce::uint8>>> { { 0, { 0x92, 40, 100 } } }));
        }
    }
}
