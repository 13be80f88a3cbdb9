/*
 * Calls a processor's commands directly and checks the answers through its getters, its audio
 * buffer and its MIDI buffer. Each test builds its own processors, so no idea, history or preview
 * carries over from one to the next. The playback tests call prepareToPlay, start a preview and
 * then push blocks through by hand, since the tests themselves stand in for a host's audio
 * callback.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>

TEST (ProcessorCommands, ANewProcessorHoldsACompleteIdeaAndOneHistoryLine)
{
    SorvelAudioProcessor p;
    const auto s = p.getState();

    EXPECT_EQ (s.key, 54);
    EXPECT_TRUE (s.isMinor);
    EXPECT_EQ (s.bars, 8);
    EXPECT_EQ (s.style, "Liquid DnB");
    EXPECT_FALSE (s.chords.empty());
    EXPECT_FALSE (s.melody.empty());
    EXPECT_FALSE (s.bass.empty());
    EXPECT_FALSE (s.arp.empty());

    // Labels count from 1 while the index counts from 0, so entry "1." is index 0.
    EXPECT_EQ (p.getHistoryLabels(), juce::StringArray ({ "1. Initial hook" }));
    EXPECT_EQ (p.getHistoryIndex(), 0);
    EXPECT_FALSE (p.canGoBack());
    EXPECT_FALSE (p.canGoForward());
    EXPECT_EQ (p.getStyleNames().size(), 20);
}

TEST (ProcessorCommands, TwoInstancesStartFromDifferentRandomIdeas)
{
    SorvelAudioProcessor a, b;
    EXPECT_NE (a.getState(), b.getState());
}

// The history's rules are StateHistory's and the session's; here, that the
// processor's commands and questions reach them.
TEST (ProcessorCommands, HistoryCommandsReachTheSessionsHistory)
{
    SorvelAudioProcessor p;
    // A copy, so the commands that follow cannot change what is compared later.
    const auto first = p.getState();
    p.generateAll();
    const auto second = p.getState();

    EXPECT_EQ (p.getHistoryLabels(), juce::StringArray ({ "1. Initial hook", "2. Generate All" }));
    EXPECT_EQ (p.getHistoryIndex(), 1);
    EXPECT_TRUE (p.canGoBack());
    EXPECT_FALSE (p.canGoForward());

    p.previousState();
    EXPECT_EQ (p.getState(), first);
    EXPECT_TRUE (p.canGoForward());
    p.nextState();
    EXPECT_EQ (p.getState(), second);

    // Two entries have indices 0 and 1, so 2 is the first index past the end and must be refused.
    EXPECT_FALSE (p.restoreHistory (2));
    EXPECT_TRUE (p.restoreHistory (0));
    EXPECT_EQ (p.getState(), first);

    // Stored while standing on index 0: the new entry replaces "2. Generate All", which lay ahead,
    // and takes its number.
    p.storeHistory ("Kept");
    EXPECT_EQ (p.getHistoryLabels(), juce::StringArray ({ "1. Initial hook", "2. Kept" }));
}

namespace
{
    void processBlocks (SorvelAudioProcessor& p, int numBlocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < numBlocks; ++i)
            p.processBlock (buffer, midi);
    }

    // Plays until the preview has passed the given step.
    void playUntilStep (SorvelAudioProcessor& p, float step)
    {
        // The guard ends the loop after 10000 blocks if the preview never reaches the step, so a
        // stuck preview cannot hang the test run.
        for (int guard = 0; guard < 10000 && p.getPlayStep() < step; ++guard)
            processBlocks (p, 1);
    }
}

// Which commands continue a playing preview, and how, is the session's rule;
// here, that the processor's session keeps the processor's own preview in step.
TEST (ProcessorCommands, ACommandThatChangesThePartsContinuesThePlayingPreview)
{
    using Command = std::function<void (SorvelAudioProcessor&)>;
    const std::pair<const char*, Command> commands[] = {
        { "Generate All",     [] (SorvelAudioProcessor& p) { p.generateAll(); } },
        { "melody",           [] (SorvelAudioProcessor& p) { p.generateMelody(); } },
        { "Import Melody",     [] (SorvelAudioProcessor& p)
            {
                // Eight bars, one long note each, as the idea's own length.
                juce::MidiMessageSequence track;
                for (int bar = 0; bar < 8; ++bar)
                {
                    // At 480 ticks a quarter note a 4/4 bar is 1920 ticks; each note ends 20 ticks
                    // before the next begins.
                    track.addEvent (juce::MidiMessage::noteOn (1, 70 + bar, (juce::uint8) 100), bar * 1920.0);
                    track.addEvent (juce::MidiMessage::noteOff (1, 70 + bar), bar * 1920.0 + 1900.0);
                }
                juce::MidiFile file;
                file.setTicksPerQuarterNote (480);
                file.addTrack (track);
                juce::MemoryOutputStream out;
                file.writeTo (out, 1);
                // A fatal assertion leaves only this lambda; the loop below still runs its own
                // checks.
                ASSERT_TRUE (p.importPart (TrackKind::Melody, out.getData(), out.getDataSize()).imported.has_value());
            } },
    };

    for (const auto& [name, command] : commands)
    {
        SorvelAudioProcessor p;
        p.prepareToPlay (44100.0, 512);
        p.startPlayback (TrackKind::All);
        // Stops in mid-step on purpose, so that continuing from the whole step can be told from
        // carrying on at the exact position.
        playUntilStep (p, 37.5f);
        ASSERT_LT (p.getPlayStep(), 38.0f) << name;

        command (p);
        processBlocks (p, 1);

        EXPECT_TRUE (p.isPlaying()) << name;
        // Continued from the whole step 37, one block further on; not from step 0.
        const float blockInSteps = 512.0f / (44100.0f * 60.0f / 174.0f * 0.25f);
        // A step is about 3802 samples, so a block is about 0.135 steps and 37.135 is expected.
        // Carrying on from 37.5 or later would give at least 37.63, well outside the tolerance.
        EXPECT_NEAR (p.getPlayStep(), 37.0f + blockInSteps, 0.01f) << name;
    }
}

TEST (ProcessorCommands, APreviewPlaysTheCurrentStateThroughTheHostsBuffer)
{
    SorvelAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    p.startPlayback (TrackKind::All);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int i = 0; i < 400; ++i)
    {
        p.processBlock (buffer, midi);
        // The peak is taken over both channels and all 400 blocks, about 2.1 seconds, so a quiet
        // opening does not fail the test.
        peak = juce::jmax (peak, buffer.getMagnitude (0, 256));
    }
    EXPECT_GT (peak, 0.01f);
    EXPECT_LT (peak, 4.0f);
    EXPECT_TRUE (midi.isEmpty());

    p.stopPlayback();
    processBlocks (p, 100);   // release tails are cut at a stop
    // Refills this test's own buffer, which still holds sound from before the stop, because
    // processBlocks renders into a buffer of its own.
    p.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}
