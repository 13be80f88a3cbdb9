// The processor with a host's play head and MIDI input: HOST SYNC, MIDI OUT and
// CAPTURE as the host drives them block by block.

#include "EditorTestSupport.h"
#include "../preview/PreviewTestSupport.h"

#include "analysis/ChordNaming.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;

    // A host playing the processor: its transport runs and the user plays chords (one
    // per bar, from quarter note `firstChordAt`) into the plug-in's MIDI input.
    struct CapturingHost
    {
        SorvelAudioProcessor& processor;
        previewtest::ScriptedPlayHead playHead;
        std::vector<std::vector<int>> chords;
        double firstChordAt = 4.0;

        explicit CapturingHost (SorvelAudioProcessor& p) : processor (p)
        {
            playHead.tempo = 120.0;
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (rate, block);
        }

        ~CapturingHost() { processor.setPlayHead (nullptr); }

        void play (int blocks)
        {
            juce::AudioBuffer<float> buffer (2, block);
            const double quartersPerSample = playHead.tempo / (60.0 * rate);

            for (int i = 0; i < blocks; ++i)
            {
                juce::MidiBuffer midi;
                for (size_t c = 0; c < chords.size(); ++c)
                {
                    const double on = firstChordAt + 4.0 * (double) c + 0.02;   // a little late, as played
                    const double off = on + 3.8;
                    for (const auto& [at, isOn] : { std::pair { on, true }, std::pair { off, false } })
                    {
                        const auto offset = (int) std::floor ((at - playHead.ppq) / quartersPerSample);
                        if (offset >= 0 && offset < block)
                            for (const int pitch : chords[c])
                                midi.addEvent (isOn ? juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 96)
                                                    : juce::MidiMessage::noteOff (1, pitch), offset);
                    }
                }

                processor.processBlock (buffer, midi);
                playHead.advance (block, rate);
            }
        }

        // The message thread meanwhile: the processor's timer makes a finished capture the
        // chords. However busy the machine, it has ten seconds to.
        void letTheMessageThreadRun()
        {
            for (int i = 0; i < 1000 && processor.isCapture(); ++i)
            {
                juce::Thread::sleep (10);
                pumpMessages();
            }
        }
    };

    std::vector<juce::String> chordNamesOf (const MusicalState& state)
    {
        std::vector<juce::String> names;
        for (const auto& chord : state.chords)
            names.push_back (quillfold::chordName (chord, state.key, modeOf (state)));
        return names;
    }
}

// CAPTURE with HOST SYNC on: armed in the middle of a bar, it records the chords played
// from the next bar line for the idea's four bars; they become the chords, locked, stored
// as "Capture Chords", and CAPTURE turns itself off.
TEST (ProcessorCapture, RecordsTheChordsPlayedFromTheNextBarLine)
{
    SorvelAudioProcessor processor;
    processor.setBars (4);
    processor.setHostSync (true);
    CapturingHost host (processor);
    host.playHead.ppq = 1.5;
    host.chords = { { 60, 64, 67 }, { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } };

    processor.setCapture (true);
    EXPECT_TRUE (processor.isCapture());
    EXPECT_TRUE (processor.getCaptureMessage().contains ("next bar line"));

    host.play (302);   // to quarter note 8.5: the capture's second bar
    EXPECT_TRUE (processor.getCaptureMessage().startsWith ("Capturing bar 2 of 4")) << processor.getCaptureMessage();

    host.play (520);   // past quarter note 20, the capture's end
    host.letTheMessageThreadRun();

    EXPECT_FALSE (processor.isCapture());
    const auto state = processor.getState();
    EXPECT_EQ (chordNamesOf (state), (std::vector<juce::String> { "C", "Am", "F", "G" }));
    EXPECT_EQ (state.bars, 4);
    EXPECT_TRUE (processor.isPartLocked (TrackKind::Chords));
    EXPECT_TRUE (processor.getHistoryLabels()[processor.getHistoryIndex()].endsWith ("Capture Chords"));
    EXPECT_TRUE (processor.getCaptureMessage().startsWith ("Captured your chords: 4 bars in C major")) << processor.getCaptureMessage();
}

// Without HOST SYNC there is nothing to capture in time with; switching HOST SYNC off or
// CAPTURE off cancels a capture and leaves the chords as they were; nothing played gives
// a clear sentence.
TEST (ProcessorCapture, NeedsHostSyncAndCancelsCleanly)
{
    SorvelAudioProcessor processor;
    CapturingHost host (processor);
    const auto before = processor.getState().chords;

    processor.setCapture (true);
    EXPECT_FALSE (processor.isCapture());
    EXPECT_TRUE (processor.getCaptureMessage().contains ("HOST SYNC"));

    processor.setHostSync (true);
    processor.setCapture (true);
    host.chords = { { 60, 64, 67 } };
    host.play (40);
    processor.setHostSync (false);
    EXPECT_FALSE (processor.isCapture());

    processor.setHostSync (true);
    processor.setCapture (true);
    host.play (20);
    processor.setCapture (false);
    EXPECT_FALSE (processor.isCapture());
    EXPECT_TRUE (processor.getCaptureMessage().startsWith ("Capture cancelled"));
    EXPECT_EQ (processor.getState().chords, before);

    host.chords.clear();
    processor.setBars (2);
    processor.setCapture (true);
    host.play (520);
    host.letTheMessageThreadRun();
    EXPECT_FALSE (processor.isCapture());
    EXPECT_EQ (processor.getCaptureMessage(), "Nothing was played during the capture.");
    EXPECT_EQ (processor.getState().chords, before);
}

// HOST SYNC and MIDI OUT in the processor: off at first, both saved with the project and
// restored, and a restore ends whatever the preview sent.
TEST (ProcessorHostSync, SwitchesAreSavedWithTheProject)
{
    SorvelAudioProcessor processor;
    EXPECT_FALSE (processor.isHostSync());
    EXPECT_FALSE (processor.isMidiOut());

    processor.setHostSync (true);
    processor.setMidiOut (true);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    SorvelAudioProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (reopened.isHostSync());
    EXPECT_TRUE (reopened.isMidiOut());

    processor.setHostSync (false);
    processor.setMidiOut (false);
    processor.getStateInformation (saved);
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FALSE (reopened.isHostSync());
    EXPECT_FALSE (reopened.isMidiOut());
}

// Through the processor: the transport starts the preview of the part last played, its
// notes leave on the part's channel, and a restore ends them with note-offs and All Notes Off.
TEST (ProcessorHostSync, TheTransportPlaysThePartLastChosenIntoTheMidiOutput)
{
    SorvelAudioProcessor processor;
    processor.setHostSync (true);
    processor.setMidiOut (true);
    processor.startPlayback (TrackKind::Bass);
    processor.stopPlayback();
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    CapturingHost host (processor);
    juce::AudioBuffer<float> buffer (2, block);
    std::map<int, int> onsPerChannel;
    int sounding = 0;

    for (int i = 0; i < 200; ++i)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        host.playHead.advance (block, rate);
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOn())
                ++onsPerChannel[m.getChannel()];
            sounding += m.isNoteOn() ? 1 : m.isNoteOff() ? -1 : 0;
        }
        EXPECT_EQ (buffer.getMagnitude (0, block), 0.0f);
    }

    EXPECT_TRUE (processor.isPlaying());
    EXPECT_EQ (processor.getPlayTrack(), TrackKind::Bass);
    EXPECT_GT (onsPerChannel[3], 0);
    EXPECT_EQ (onsPerChannel.size(), 1u);

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    int allNotesOff = 0;
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        sounding += m.isNoteOn() ? 1 : m.isNoteOff() ? -1 : 0;
        allNotesOff += m.isAllNotesOff() ? 1 : 0;
    }
    EXPECT_EQ (sounding, 0);
    EXPECT_EQ (allNotesOff, numParts);
}

// The host bypasses the plug-in while its notes sound on the MIDI output: the host's own
// MIDI passes through unchanged, every note sent ends in the first bypassed block (with All
// Notes Off), nothing starts while bypassed, and the preview goes on after the bypass.
TEST (ProcessorHostSync, ABypassEndsTheNotesSentAndPassesTheHostsMidiThrough)
{
    SorvelAudioProcessor processor;
    processor.setMidiOut (true);
    processor.setLoopEnabled (true);
    processor.prepareToPlay (rate, block);
    processor.startPlayback (TrackKind::All);

    juce::AudioBuffer<float> buffer (2, block);
    int sounding = 0, notesStarted = 0, drumsStarted = 0;
    const auto playBlock = [&] (bool bypassed)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (9, 7, 100), 3);
        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        int hostEvents = 0, allNotesOff = 0;
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            hostEvents += m.isController() && m.getChannel() == 9 && metadata.samplePosition == 3 ? 1 : 0;
            allNotesOff += m.isAllNotesOff() ? 1 : 0;
            notesStarted += m.isNoteOn() ? 1 : 0;
            drumsStarted += m.isNoteOn() && m.getChannel() == 10 ? 1 : 0;
            sounding += m.isNoteOn() ? 1 : m.isNoteOff() ? -1 : 0;
        }
        EXPECT_EQ (hostEvents, 1);
        return allNotesOff;
    };

    for (int i = 0; i < 30; ++i)
        playBlock (false);
    ASSERT_GT (sounding, 0);
    EXPECT_GT (drumsStarted, 0);   // PLAY ALL sends the new idea's drums on channel 10

    EXPECT_EQ (playBlock (true), numParts);
    EXPECT_EQ (sounding, 0);

    const auto startedBefore = notesStarted;
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ (playBlock (true), 0);
    EXPECT_EQ (notesStarted, startedBefore);
    EXPECT_TRUE (processor.isPlaying());

    for (int i = 0; i < 300; ++i)
        playBlock (false);
    EXPECT_GT (notesStarted, startedBefore);
}
