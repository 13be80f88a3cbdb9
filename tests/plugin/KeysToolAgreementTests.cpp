// The tool's `quillfold perform` writes what the plug-in sends on MIDI OUT with KEYS on: the
// same performance played into the processor, with the same idea, leaves it at the same
// ticks with the same pitches, channels and velocities, and the same controllers passed
// through, at any block size.

#include "EditorTestSupport.h"
#include "../preview/PreviewTestSupport.h"
#include "../support/TestTempFolder.h"

#include "IdeaOptions.h"
#include "export/MidiFileBuilder.h"
#include "generation/KeyChordMapBuilder.h"
#include "session/SavedIdea.h"

#include "SentMidiEvent.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int ticksPerQuarter = midiExport::ticksPerQuarterNote;

    // A performance in ticks at 480 a quarter note: overlapping chord keys that share
    // pitches, a black key, a bass and a melody key, the sustain pedal holding keys let go,
    // a key pressed again while it sounds, two keys struck together and an octave higher, the
    // mod wheel, pitch bend and channel pressure.
    juce::MidiMessageSequence performance()
    {
        juce::MidiMessageSequence played;
        const auto at = [&played] (int tick, juce::MidiMessage m) { m.setTimeStamp (tick); played.addEvent (m); };
        const auto on = [&at] (int tick, int note, int velocity) { at (tick, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity)); };
        const auto off = [&at] (int tick, int note) { at (tick, juce::MidiMessage::noteOff (1, note)); };
        const auto pedal = [&at] (int tick, bool down) { at (tick, juce::MidiMessage::controllerEvent (1, 64, down ? 127 : 0)); };

        on (0, 48, 100);
        on (61, 50, 90);
        on (200, 36, 110);
        off (300, 48);
        off (333, 36);
        on (410, 49, 80);
        pedal (480, true);
        off (505, 50);
        off (530, 49);
        on (600, 84, 70);
        off (701, 84);
        on (760, 52, 100);
        pedal (907, false);
        on (1000, 52, 60);
        off (1111, 52);
        on (1250, 53, 100);
        on (1250, 55, 100);
        off (1400, 53);
        off (1420, 55);
        on (1500, 62, 95);
        at (1550, juce::MidiMessage::controllerEvent (1, 1, 70));
        at (1600, juce::MidiMessage::pitchWheel (1, 10000));
        at (1650, juce::MidiMessage::channelPressureChange (1, 40));
        off (1700, 62);
        return played;
    }

    // One event sent, at its tick: a note-off as 0x80 with velocity 0, as both write it.
    using Sent = SentMidiEvent;

    Sent sentOf (std::int64_t tick, const juce::MidiMessage& m) { return sentMidiEventOf (tick, m); }

    // Runs the built tool; returns the events of its output file, sorted.
    std::vector<Sent> toolPerformance (const juce::StringArray& ideaArgs, const juce::String& map)
    {
        const auto in = testTempFolder().getChildFile ("keys-played.mid");
        const auto out = testTempFolder().getChildFile ("keys-sent.mid");
        out.deleteFile();
        {
            juce::MidiFile file;
            file.setTicksPerQuarterNote (ticksPerQuarter);
            file.addTrack (performance());
            in.deleteFile();
            juce::FileOutputStream stream (in);
            EXPECT_TRUE (file.writeTo (stream));
        }

        juce::StringArray command { QUILLFOLD_TOOL, "perform", "--keys", in.getFullPathName(), "--map", map, "--out", out.getFullPathName() };
        command.addArray (ideaArgs);
        juce::ChildProcess tool;
        EXPECT_TRUE (tool.start (command));
        const auto said = tool.readAllProcessOutput();
        EXPECT_EQ (tool.getExitCode(), 0u) << said;

        std::vector<Sent> notes;
        juce::FileInputStream stream (out);
        juce::MidiFile file;
        if (! stream.openedOk() || ! file.readFrom (stream))
        {
            ADD_FAILURE() << "the tool wrote no MIDI file: " << said;
            return notes;
        }
        EXPECT_EQ (file.getTimeFormat(), ticksPerQuarter);
        for (int t = 0; t < file.getNumTracks(); ++t)
            for (const auto* event : *file.getTrack (t))
                if (! event->message.isMetaEvent())
                    notes.push_back (sentOf ((std::int64_t) event->message.getTimeStamp(), event->message));
        std::sort (notes.begin(), notes.end());
        return notes;
    }

    // How a host runs the processor: its rate, the tempo (the preview's own 174 without
    // HOST SYNC, else the host's, its transport stopped) and its block size.
    struct HostSetup
    {
        double sampleRate;
        double tempo;
        bool hostSync;
        int blockSize;

        std::int64_t samplesPerTick() const { return (std::int64_t) std::llround (sampleRate * 60.0 / (tempo * ticksPerQuarter)); }
    };

    // The same performance played into the processor with KEYS and MIDI OUT on, holding
    // `state`; the events it sends, in ticks, sorted.
    std::vector<Sent> pluginPerformance (const MusicalState& state, KeyMapKind map, const HostSetup& setup)
    {
        SavedIdea idea;
        idea.state = state;
        idea.history = { { state, "Generate All" } };
        idea.keys = true;
        idea.keyMap = map;
        idea.midiOut = true;
        idea.hostSync = setup.hostSync;
        const auto saved = SavedIdeaFormat::write (idea);

        SorvelAudioProcessor processor;
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_TRUE (processor.isKeys());

        previewtest::ScriptedPlayHead playHead;
        playHead.tempo = setup.tempo;
        playHead.playing = false;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (setup.sampleRate, setup.blockSize);

        // The block after a restore ends whatever the preview sent before it (All Notes Off).
        juce::AudioBuffer<float> buffer (2, setup.blockSize);
        {
            juce::MidiBuffer restoreBlock;
            processor.processBlock (buffer, restoreBlock);
        }

        const auto played = performance();
        const auto perTick = setup.samplesPerTick();
        const auto end = (std::int64_t) (played.getEndTime() + 2 * ticksPerQuarter) * perTick;
        std::vector<Sent> notes;
        int next = 0;

        for (std::int64_t now = 0; now < end; now += setup.blockSize)
        {
            juce::MidiBuffer midi;
            for (; next < played.getNumEvents(); ++next)
            {
                const auto& m = played.getEventPointer (next)->message;
                const auto sample = (std::int64_t) m.getTimeStamp() * perTick;
                if (sample >= now + setup.blockSize)
                    break;
                midi.addEvent (m, (int) (sample - now));
            }

            processor.processBlock (buffer, midi);
            for (const auto metadata : midi)
                notes.push_back (sentOf (std::llround ((double) (now + metadata.samplePosition) / (double) perTick), metadata.getMessage()));
            playHead.advance (setup.blockSize, setup.sampleRate);
        }

        processor.setPlayHead (nullptr);
        std::sort (notes.begin(), notes.end());
        return notes;
    }
}

TEST (KeysToolAgreement, PerformWritesWhatThePluginSendsTickForTick)
{
    struct Case { const char* ideaArgs; KeyMapKind map; };
    const Case cases[] {
        { "--seed 7 --strum 0.6", KeyMapKind::Idea },
        { "--seed 7", KeyMapKind::Idea },
        { "--seed 11 --style House --strum 1:alternate --voicing smooth", KeyMapKind::Idea },
        { "--seed 3 --key D --mode dorian --strum 0.35:down --voicing open", KeyMapKind::Scale },
    };
    // A tick a sample at the preview's own tempo; fifty and thirty samples a tick at a host's.
    const HostSetup setups[] { { 1392.0, 174.0, false, 64 }, { 48000.0, 120.0, true, 512 }, { 44100.0, 183.75, true, 1000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ideaArgs);
        const auto args = juce::StringArray::fromTokens (c.ideaArgs, " ", "");
        quillfold::IdeaSettings settings;
        bool help = false;
        juce::String error;
        ASSERT_TRUE (quillfold::parseIdeaCommandArguments (args, "perform", settings, help,
                                                           [] (const juce::String&, quillfold::ArgumentCursor&, juce::String&)
                                                           { return quillfold::OptionParse::notThisOption; }, error)) << error;
        const auto state = quillfold::generateIdea (settings, *settings.seed);

        // The performance holds what it is meant to: two keys that share a pitch.
        const auto map = keyChordMapFor (state, c.map);
        const auto& first = map.chordFor (48).voicings[0];
        const auto& second = map.chordFor (50).voicings[0];
        ASSERT_TRUE (std::find_first_of (first.pitches.begin(), first.pitches.begin() + first.count,
                                         second.pitches.begin(), second.pitches.begin() + second.count) != first.pitches.begin() + first.count);

        const auto fromTool = toolPerformance (args, c.map == KeyMapKind::Scale ? "scale" : "idea");
        ASSERT_GT (fromTool.size(), 30u);
        ASSERT_EQ (std::count_if (fromTool.begin(), fromTool.end(), [] (const Sent& e) { return (e.bytes[0] & 0xf0) == 0xb0; }), 3);

        for (const auto& setup : setups)
        {
            SCOPED_TRACE (juce::String (setup.sampleRate) + " Hz at " + juce::String (setup.tempo) + " in blocks of " + juce::String (setup.blockSize));
            EXPECT_EQ (pluginPerformance (state, c.map, setup), fromTool);
        }
    }
}
