// HOST SYNC and MIDI OUT through the built bundle: a host that plays its transport
// at a tempo of its own, and reads the notes the plug-in sends to its MIDI output.

#include "HostedIdea.h"
#include "HostTestSupport.h"
#include "../preview/PreviewTestSupport.h"

#include "preview/PreviewPlayer.h"
#include "session/SavedIdea.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
    std::optional<SavedIdea> switchOnHostSyncAndMidiOut (juce::AudioPluginInstance& plugin)
    {
        return hosttest::restoreWithHostSync (plugin, true);
    }

    // The channel the host sends its own MIDI on, which no part uses.
    constexpr int hostsOwnChannel = 16;

    using Events = std::vector<std::tuple<std::int64_t, int, int, int, bool>>;   // sample, channel, pitch, velocity, on

    void collect (const juce::MidiBuffer& midi, std::int64_t clock, Events& events)
    {
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOnOrOff() && m.getChannel() != hostsOwnChannel)
                events.emplace_back (clock + metadata.samplePosition, m.getChannel(), m.getNoteNumber(),
                                     m.isNoteOn() ? (int) m.getVelocity() : 0, m.isNoteOn());
        }
    }

    // The engine in this process set up as the restored idea sets up the plug-in's preview.
    void prepareLikeThePlugin (PreviewPlayer& engine, const SavedIdea& idea)
    {
        engine.prepare (44100.0);
        engine.setMidiOut (idea.midiOut);
        engine.setLoopEnabled (idea.loopEnabled);
        for (size_t i = 0; i < idea.parts.size(); ++i)
        {
            engine.setTrackSound (allParts[i], idea.parts[i].sound);
            engine.setTrackVolume (allParts[i], idea.parts[i].volume);
        }
        engine.setStateBars (idea.state.bars);
        engine.setHostSync (true, idea.state);
    }
}

// The host plays at 124 from the middle of bar 2: the notes leave the bundle at the
// samples the engine computes for that transport, on the parts' channels, the built-in
// sound stays silent, and the host's own MIDI passes through beside them.
TEST (HostSyncAndMidiOut, NotesLeaveTheBundleWhereTheHostsTransportPutsThem)
{
    auto plugin = hosttest::instantiate (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto idea = switchOnHostSyncAndMidiOut (*plugin);
    ASSERT_TRUE (idea.has_value());

    previewtest::ScriptedPlayHead playHead;   // 124 quarter notes per minute, playing
    playHead.ppq = 5.5;
    plugin->setPlayHead (&playHead);
    plugin->prepareToPlay (44100.0, 512);

    // The same idea and transport through the engine in this process.
    PreviewPlayer engine;
    prepareLikeThePlugin (engine, *idea);
    juce::MidiBuffer engineMidi;
    engineMidi.ensureSize (64 * 1024);

    Events fromBundle, fromEngine;
    juce::AudioBuffer<float> buffer (2, 512), engineBuffer (2, 512);
    float loudest = 0.0f;
    int passedThrough = 0;

    for (std::int64_t block = 0; block < 400; ++block)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (hostsOwnChannel, 100, (juce::uint8) 64), 7);   // the host's own
        buffer.clear();
        plugin->processBlock (buffer, midi);
        loudest = std::max (loudest, buffer.getMagnitude (0, 512));
        collect (midi, block * 512, fromBundle);
        for (const auto metadata : midi)
            passedThrough += metadata.getMessage().getChannel() == hostsOwnChannel && metadata.samplePosition == 7 ? 1 : 0;

        engineMidi.clear();
        engine.process (engineBuffer, { playHead.tempo, playHead.ppq, true }, &engineMidi);
        collect (engineMidi, block * 512, fromEngine);

        playHead.advance (512, 44100.0);
    }

    plugin->releaseResources();

    EXPECT_GT (fromBundle.size(), 20u);
    EXPECT_EQ (fromBundle, fromEngine);
    EXPECT_EQ (loudest, 0.0f);
    EXPECT_EQ (passedThrough, 400);

    // The five parts, the drums on channel 10.
    ASSERT_FALSE (idea->state.drums.empty());
    std::set<int> channels;
    for (const auto& e : fromBundle)
        channels.insert (std::get<1> (e));
    EXPECT_EQ (channels, (std::set<int> { 1, 2, 3, 4, 10 }));
}

// PLAY ALL through the bundle's own sound, the transport starting it (a host cannot press
// PLAY): the five parts, then the drums alone (the other four at volume 0), sound exactly
// as the engine in this process plays the same idea, the drums through the drum kit, and
// the audio stays clean and within the preview's bound.
TEST (HostSyncAndMidiOut, PlayAllWithTheDrumsSoundsThroughTheBundleCleanAndBounded)
{
    for (const bool drumsAlone : { false, true })
    {
        SCOPED_TRACE (drumsAlone ? "the drums alone" : "all five parts");
        auto plugin = hosttest::instantiate (44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        const auto idea = hosttest::restoreWithHostSync (*plugin, false, [drumsAlone] (SavedIdea& i)
        {
            if (drumsAlone)
                for (const auto part : pitchedParts)
                    i.parts[(size_t) partIndex (part)].volume = 0.0f;
        });
        ASSERT_TRUE (idea.has_value());
        ASSERT_FALSE (idea->state.drums.empty());
        ASSERT_EQ (idea->parts[(size_t) partIndex (Part::Drums)].sound, drumKitSound);

        previewtest::ScriptedPlayHead playHead;   // 124 quarter notes per minute, playing
        plugin->setPlayHead (&playHead);
        plugin->prepareToPlay (44100.0, 512);

        PreviewPlayer engine;
        prepareLikeThePlugin (engine, *idea);

        juce::AudioBuffer<float> buffer (2, 512), engineBuffer (2, 512);
        hosttest::SignalStats stats;
        float largestDifference = 0.0f;
        const auto blocks = (int) (PreviewTiming::passEndSample (idea->state.bars, PreviewTiming::samplesPerStep (44100.0, playHead.tempo)) / 512) + 1;

        for (int block = 0; block < blocks; ++block)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            plugin->processBlock (buffer, midi);
            stats.add (buffer);

            engine.process (engineBuffer, { playHead.tempo, playHead.ppq, true });
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    largestDifference = std::max (largestDifference, std::abs (buffer.getSample (ch, i) - engineBuffer.getSample (ch, i)));

            playHead.advance (512, 44100.0);
        }

        plugin->releaseResources();

        EXPECT_TRUE (stats.isClean()) << stats;
        EXPECT_GT (stats.peak, 0.01f) << "nothing sounded";
        EXPECT_LE (stats.peak, hosttest::maxPreviewPeak);
        EXPECT_LT (largestDifference, 1e-5f);
    }
}

// A producer's session through the bundle: the transport plays with HOST SYNC and MIDI
// OUT, the host bypasses the plug-in and takes it back at random blocks, and saves the
// project at random moments between blocks. Nothing
// starts while bypassed, every note sent ends (the first bypassed block ends them all),
// and every save holds the whole idea.
TEST (HostSyncAndMidiOut, BypassOnAndOffWhilePlayingAndSavesAtRandomMoments)
{
    auto plugin = hosttest::instantiate (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (switchOnHostSyncAndMidiOut (*plugin).has_value());

    previewtest::ScriptedPlayHead playHead;
    plugin->setPlayHead (&playHead);
    plugin->prepareToPlay (44100.0, 512);

    juce::Random random (17);
    juce::AudioBuffer<float> buffer (2, 512);
    std::map<std::pair<int, int>, int> sounding;
    std::vector<juce::MemoryBlock> saves;
    bool bypassed = false;
    int bypassedBlocks = 0, notesStarted = 0;

    for (int block = 0; block < 1500; ++block)
    {
        if (random.nextInt (40) == 0)
            bypassed = ! bypassed;
        if (random.nextInt (300) == 0)
            playHead.ppq = random.nextInt (64);   // the host jumps

        juce::MidiBuffer midi;
        buffer.clear();
        if (bypassed)
            plugin->processBlockBypassed (buffer, midi);
        else
            plugin->processBlock (buffer, midi);

        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            const std::pair key { m.getChannel(), m.getNoteNumber() };
            if (m.isNoteOn())
            {
                ASSERT_FALSE (bypassed) << "a note started in a bypassed block";
                ++sounding[key];
                ++notesStarted;
            }
            else if (m.isNoteOff())
            {
                ASSERT_GT (sounding[key], 0) << "a note-off without its note-on";
                --sounding[key];
            }
            else if (m.isAllNotesOff())
            {
                for (auto& [k, count] : sounding)
                    if (k.first == m.getChannel())
                        count = 0;
            }
        }

        if (bypassed)
        {
            ++bypassedBlocks;
            for (const auto& [key, count] : sounding)
                ASSERT_EQ (count, 0) << "channel " << key.first << " pitch " << key.second << " sounds on while bypassed";
        }

        if (random.nextInt (100) == 0)
        {
            juce::MemoryBlock saved;
            plugin->getStateInformation (saved);
            saves.push_back (std::move (saved));
        }

        playHead.advance (512, 44100.0);
    }

    plugin->releaseResources();

    EXPECT_GT (bypassedBlocks, 100);
    EXPECT_GT (notesStarted, 50);

    EXPECT_GT (saves.size(), 5u);
    for (const auto& saved : saves)
    {
        const auto idea = hosttest::savedIdeaIn (saved);
        ASSERT_TRUE (idea.has_value());
        EXPECT_TRUE (idea->hostSync && idea->midiOut);
    }
}
