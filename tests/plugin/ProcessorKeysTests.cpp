// KEYS through the processor as a host drives it: the notes a keyboard plays into the
// plug-in's MIDI input become the idea's chords, bass and melody notes on MIDI OUT, the
// switch and its map are saved with the project, CAPTURE records the chords the keys play,
// and new material ends what the keys hold.

#include "EditorTestSupport.h"
#include "../preview/PreviewTestSupport.h"

#include "generation/KeyChordMapBuilder.h"
#include "session/SavedIdeaTree.h"

#include "SentMidiEvent.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    constexpr double rate = 44100.0;

    using Event = SentMidiEvent;

    Event eventOf (std::int64_t sample, const juce::MidiMessage& m) { return sentMidiEventOf (sample, m); }

    juce::MidiMessage on (int channel, int note, int velocity = 100) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
    juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note); }

    // A host playing the processor block by block, with the user's keyboard (its events at
    // samples) in the MIDI input; it records what the plug-in hands back. It hands in a MIDI
    // buffer of its own each block, or one it keeps (as the VST3 and LV2 wrappers do).
    struct KeyboardHost
    {
        SorvelAudioProcessor& processor;
        int blockSize;
        bool keepsItsBuffer = false;
        juce::MidiBuffer keptBuffer;
        std::multimap<std::int64_t, juce::MidiMessage> keyboard;
        std::vector<Event> out;
        std::int64_t now = 0;
        float loudest = 0.0f;

        KeyboardHost (SorvelAudioProcessor& p, int block, double sampleRate = rate) : processor (p), blockSize (block)
        {
            processor.prepareToPlay (sampleRate, blockSize);
        }

        void play (std::int64_t samples)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (const auto end = now + samples; now < end; now += blockSize)
            {
                juce::MidiBuffer fresh;
                auto& midi = keepsItsBuffer ? keptBuffer : fresh;
                midi.clear();
                for (auto it = keyboard.lower_bound (now); it != keyboard.end() && it->first < now + blockSize; ++it)
                    midi.addEvent (it->second, (int) (it->first - now));

                processor.processBlock (buffer, midi);
                loudest = std::max (loudest, buffer.getMagnitude (0, blockSize));
                for (const auto metadata : midi)
                    out.push_back (eventOf (now + metadata.samplePosition, metadata.getMessage()));
            }
        }

        std::vector<Event> notesOut() const
        {
            std::vector<Event> notes;
            for (const auto& e : out)
                if ((e.bytes[0] & 0xf0) == 0x90 || (e.bytes[0] & 0xf0) == 0x80)
                    notes.push_back (e);
            return notes;
        }

        // Notes sent and not yet ended, by channel and pitch.
        int soundingCount() const
        {
            std::map<std::pair<int, int>, int> count;
            for (const auto& e : out)
            {
                const juce::MidiMessage m (e.bytes.data(), (int) e.bytes.size());
                if (m.isNoteOnOrOff())
                    count[{ m.getChannel(), m.getNoteNumber() }] += m.isNoteOn() ? 1 : -1;
            }
            int sounding = 0;
            for (const auto& [key, n] : count)
                sounding += std::max (n, 0);
            return sounding;
        }
    };

    KeyChordMap mapOf (const SorvelAudioProcessor& p) { return keyChordMapFor (p.getState(), p.getKeyMap()); }

    const KeyVoicing& chordOf (const KeyChordMap& map, int key) { return map.chordFor (key).voicings[0]; }

    // The keyboard of a short phrase on channel 2: a chord key held over a bass and a melody
    // key, the mod wheel and pitch bend moved meanwhile.
    void playPhrase (KeyboardHost& host)
    {
        host.keyboard.emplace (2000, juce::MidiMessage::controllerEvent (2, 1, 90));
        host.keyboard.emplace (2500, juce::MidiMessage::pitchWheel (2, 12000));
        host.keyboard.emplace (3001, on (2, 48));
        host.keyboard.emplace (4000, on (2, 36));
        host.keyboard.emplace (4500, on (2, 84, 70));
        host.keyboard.emplace (5000, off (2, 36));
        host.keyboard.emplace (6000, off (2, 84));
        host.keyboard.emplace (9000, off (2, 48));
    }
}

// KEYS and MIDI OUT on: each chord key's chord leaves on channel 1 at the very sample of its
// note-on, bass keys on 3 and melody keys on 2 as themselves, the controller and the pitch
// bend pass through unchanged, and the keyboard's own notes do not, at every block size, for a
// host that hands in a MIDI buffer of its own each block as for one that keeps one.
TEST (ProcessorKeys, NotesInBecomeTheMapsChordsOutAtTheirSamplesAtEveryBlockSize)
{
    for (const bool keepsItsBuffer : { false, true })
        for (const int blockSize : { 1, 2, 3, 7, 64, 100, 256, 511, 512, 1000, 1024, 2048 })
        {
            SCOPED_TRACE ("blocks of " + std::to_string (blockSize) + (keepsItsBuffer ? ", one MIDI buffer" : ", a MIDI buffer a block"));
            SorvelAudioProcessor processor;
            processor.setKeys (true);
            processor.setMidiOut (true);
            KeyboardHost host (processor, blockSize);
            host.keepsItsBuffer = keepsItsBuffer;
            playPhrase (host);
            host.play (12000);

            std::vector<Event> expected { eventOf (2000, juce::MidiMessage::controllerEvent (2, 1, 90)),
                                          eventOf (2500, juce::MidiMessage::pitchWheel (2, 12000)) };
            const auto map = mapOf (processor);
            const auto& chord = chordOf (map, 48);
            ASSERT_GE (chord.count, 3);
            for (int i = 0; i < chord.count; ++i)
            {
                expected.push_back (eventOf (3001, on (1, chord.pitches[(size_t) i])));
                expected.push_back (eventOf (9000, off (1, chord.pitches[(size_t) i])));
            }
            expected.push_back (eventOf (4000, on (3, 36)));
            expected.push_back (eventOf (4500, on (2, 84, 70)));
            expected.push_back (eventOf (5000, off (3, 36)));
            expected.push_back (eventOf (6000, off (2, 84)));

            auto sent = host.out;
            std::sort (sent.begin(), sent.end());
            std::sort (expected.begin(), expected.end());
            EXPECT_EQ (sent, expected);
            EXPECT_EQ (host.loudest, 0.0f);
        }
}

// KEYS off: the input passes through as it always has, with MIDI OUT on or off, and nothing
// is played. KEYS on without MIDI OUT: the keys sound through the built-in sound and the
// input passes through too.
TEST (ProcessorKeys, KeysOffPassesTheInputAsItIsAndKeysOnWithoutMidiOutSoundsTheKeys)
{
    struct Case { bool keys, midiOut, sounds; };
    for (const auto c : { Case { false, false, false }, Case { false, true, false }, Case { true, false, true } })
    {
        SCOPED_TRACE (juce::String ("KEYS ") + (c.keys ? "on" : "off") + ", MIDI OUT " + (c.midiOut ? "on" : "off"));
        SorvelAudioProcessor processor;
        processor.setKeys (c.keys);
        processor.setMidiOut (c.midiOut);
        KeyboardHost host (processor, 512);
        playPhrase (host);
        host.play (12000);

        std::vector<Event> in;
        for (const auto& [sample, message] : host.keyboard)
            in.push_back (eventOf (sample, message));
        EXPECT_EQ (host.out, in);
        EXPECT_EQ (host.loudest > 0.0f, c.sounds) << host.loudest;
    }
}

// KEYS and its map are saved with the project; a project saved before KEYS existed (no such
// properties) opens with KEYS off and the Idea map, whatever the processor had before.
TEST (ProcessorKeys, KeysAndTheMapComeBackWithTheProjectAndAnOlderProjectOpensWithKeysOff)
{
    SorvelAudioProcessor processor;
    EXPECT_FALSE (processor.isKeys());
    EXPECT_EQ (processor.getKeyMap(), KeyMapKind::Idea);

    processor.setKeys (true);
    processor.setKeyMap (KeyMapKind::Scale);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    SorvelAudioProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (reopened.isKeys());
    EXPECT_EQ (reopened.getKeyMap(), KeyMapKind::Scale);
    EXPECT_EQ (reopened.getKeyChordNames(), processor.getKeyChordNames());

    // The same project as it was written before KEYS: the preview's properties without them.
    const auto idea = SavedIdeaFormat::read (saved.getData(), saved.getSize());
    ASSERT_TRUE (idea.has_value());
    auto tree = SavedIdeaTree::write (*idea);
    auto preview = tree.getChildWithName ("Preview");
    ASSERT_TRUE (preview.hasProperty ("keys") && preview.hasProperty ("keyMap"));
    preview.removeProperty ("keys", nullptr);
    preview.removeProperty ("keyMap", nullptr);
    juce::MemoryOutputStream treeData;
    tree.writeToStream (treeData);
    const auto older = SavedIdeaFormat::writeTreeData (treeData.getMemoryBlock());

    reopened.setStateInformation (older.getData(), (int) older.getSize());
    EXPECT_FALSE (reopened.isKeys());
    EXPECT_EQ (reopened.getKeyMap(), KeyMapKind::Idea);
    EXPECT_EQ (reopened.getState(), processor.getState());

    // And KEYS off with the Idea map saves as such a project does.
    juce::MemoryBlock resaved;
    reopened.getStateInformation (resaved);
    EXPECT_EQ (resaved, older);
}

// CAPTURE with KEYS on, HOST SYNC on and the host's transport playing: one chord key a bar
// records the chords those keys play, not the single keys pressed.
TEST (ProcessorKeys, CaptureRecordsTheChordsTheKeysPlayNotTheKeys)
{
    SorvelAudioProcessor processor;
    processor.setBars (4);
    processor.setHostSync (true);
    processor.setKeys (true);
    const auto map = mapOf (processor);

    previewtest::ScriptedPlayHead playHead;
    playHead.tempo = 120.0;
    playHead.ppq = 1.5;
    processor.setPlayHead (&playHead);
    KeyboardHost host (processor, 512);
    processor.setCapture (true);
    ASSERT_TRUE (processor.isCapture());

    // From quarter note 4 (the next bar line), a bar each, a little late as played.
    const std::vector<int> keys { 48, 52, 50, 53 };
    const double samplesPerQuarter = rate * 60.0 / playHead.tempo;
    for (size_t bar = 0; bar < keys.size(); ++bar)
    {
        const auto start = (std::int64_t) ((4.0 * (double) bar + 2.5 + 0.02) * samplesPerQuarter);
        host.keyboard.emplace (start, on (1, keys[bar]));
        host.keyboard.emplace (start + (std::int64_t) (3.8 * samplesPerQuarter), off (1, keys[bar]));
    }

    for (int block = 0; block < 900; ++block)
    {
        host.play (512);
        playHead.advance (512, rate);
    }
    for (int i = 0; i < 1000 && processor.isCapture(); ++i)
    {
        juce::Thread::sleep (10);
        pumpMessages();
    }
    processor.setPlayHead (nullptr);

    ASSERT_FALSE (processor.isCapture()) << processor.getCaptureMessage();
    const auto captured = processor.getState().chords;
    ASSERT_EQ (captured.size(), keys.size()) << processor.getCaptureMessage();
    for (size_t bar = 0; bar < keys.size(); ++bar)
    {
        const auto& played = chordOf (map, keys[bar]);
        const std::set<std::int32_t> expected (played.pitches.begin(), played.pitches.begin() + played.count);
        const std::set<std::int32_t> got (captured[bar].pitches.begin(), captured[bar].pitches.end());
        EXPECT_EQ (got, expected) << "bar " << bar + 1;
    }
}

// GENERATE ALL while a chord key is held ends the key's notes on MIDI OUT at the next block,
// whether or not the preview follows the parts, and the key's note-off then sends nothing;
// the key pressed again plays the new idea's chord.
TEST (ProcessorKeys, NewMaterialEndsTheNotesOfAHeldKeyAndItsNoteOffSendsNothing)
{
    for (const bool hostSync : { false, true })
    {
        SCOPED_TRACE (hostSync ? "HOST SYNC on, transport stopped" : "preview stopped");
        SorvelAudioProcessor processor;
        processor.setKeys (true);
        processor.setMidiOut (true);
        processor.setHostSync (hostSync);
        KeyboardHost host (processor, 256);

        host.keyboard.emplace (100, on (1, 48));
        host.keyboard.emplace (110, on (1, 30));
        host.play (1024);
        EXPECT_EQ (host.soundingCount(), mapOf (processor).chordFor (48).voicings[0].count + 1);

        processor.generateAll();
        host.play (256);
        EXPECT_EQ (host.soundingCount(), 0);

        const auto sentBefore = host.notesOut().size();
        host.keyboard.emplace (host.now + 20, off (1, 48));
        host.keyboard.emplace (host.now + 20, off (1, 30));
        host.play (1024);
        EXPECT_EQ (host.notesOut().size(), sentBefore) << "no note-off without its note-on";

        host.out.clear();
        host.keyboard.emplace (host.now + 5, on (1, 48));
        host.play (256);
        const auto map = mapOf (processor);
        const auto& chord = chordOf (map, 48);
        std::vector<Event> expected;
        for (int i = 0; i < chord.count; ++i)
            expected.push_back (eventOf (host.now - 256 + 5, on (1, chord.pitches[(size_t) i])));
        EXPECT_EQ (host.notesOut(), expected);
    }
}

// Moving the swing or the feel while a chord key is held plays the same parts anew: the
// chord sounds on, playing or not, and ends at the key's own note-off.
TEST (ProcessorKeys, TheSwingOrTheFeelChangedUnderAHeldKeyLeaveItsChordSounding)
{
    for (const bool playing : { false, true })
    {
        SCOPED_TRACE (playing ? "PLAY ALL" : "preview stopped");
        SorvelAudioProcessor processor;
        processor.setKeys (true);
        processor.setMidiOut (true);
        KeyboardHost host (processor, 256);
        if (playing)
            processor.startPlayback (TrackKind::All);

        host.keyboard.emplace (100, on (1, 120));   // a melody key above every part of the idea
        host.play (512);

        auto feel = processor.getFeel();
        feel.strum = 60;
        feel.humanizeTiming = 40;
        processor.setFeel (feel);
        processor.setSwing (33);
        host.play (1024);

        // The melody key's own note on its channel: note-ons less note-offs.
        const auto melodyKeySounds = [&host]
        {
            int sounding = 0;
            for (const auto& event : host.notesOut())
            {
                const auto m = juce::MidiMessage (event.bytes.data(), (int) event.bytes.size());
                if (m.getChannel() == partInfo (Part::Melody).midiChannel && m.getNoteNumber() == 120)
                    sounding += m.isNoteOn() ? 1 : -1;
            }
            return sounding;
        };
        EXPECT_EQ (melodyKeySounds(), 1) << "the key's note sounds on";

        host.keyboard.emplace (host.now + 10, off (1, 120));
        host.play (512);
        EXPECT_EQ (melodyKeySounds(), 0);
    }
}
