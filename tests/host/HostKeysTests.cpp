// KEYS through the built bundle: a project with KEYS and MIDI OUT on, restored as a host
// restores it, turns the notes the host plays into the plug-in into the idea's chords, bass
// and melody notes on the plug-in's MIDI output.

#include "HostedIdea.h"
#include "HostTestSupport.h"

#include "generation/KeyChordMapBuilder.h"
#include "preview/PreviewNoteRouter.h"
#include "session/SavedIdea.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;

    // sample, channel, pitch, velocity (0 for a note-off)
    using Note = std::tuple<std::int64_t, int, int, int>;

    void collectNotes (const juce::MidiBuffer& midi, std::int64_t clock, std::vector<Note>& notes)
    {
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            if (m.isNoteOnOrOff())
                notes.emplace_back (clock + metadata.samplePosition, m.getChannel(), m.getNoteNumber(), m.isNoteOn() ? (int) m.getVelocity() : 0);
        }
    }

    // The plug-in's own idea saved with KEYS and MIDI OUT on and restored into it, as a host
    // restores a project. The plug-in's message thread takes it over soon after: a bass key
    // pressed into it then comes back on the bass's channel, not as it went in. Returns the idea
    // once it does, the plug-in prepared afresh.
    std::optional<SavedIdea> restoreWithKeysAndMidiOut (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        auto idea = hosttest::savedIdeaIn (saved);
        if (! idea)
            return std::nullopt;

        idea->keys = true;
        idea->midiOut = true;
        const auto state = hosttest::hostStateWithComponentData (SavedIdeaFormat::write (*idea));
        plugin.setStateInformation (state.getData(), (int) state.getSize());
        plugin.prepareToPlay (rate, block);

        juce::AudioBuffer<float> buffer (2, block);
        for (int attempt = 0; attempt < 400; ++attempt)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36), 10);
            plugin.processBlock (buffer, midi);
            std::vector<Note> notes;
            collectNotes (midi, 0, notes);
            if (std::find (notes.begin(), notes.end(), Note { 0, partInfo (Part::Bass).midiChannel, 36, 100 }) != notes.end())
            {
                // A fresh start for the test's own blocks.
                plugin.releaseResources();
                plugin.prepareToPlay (rate, block);
                return idea;
            }
            juce::Thread::sleep (25);
        }
        return std::nullopt;
    }
}

// The host plays two chord keys one after the other, a bass key and a melody key into the
// bundle: the chords leave on channel 1 at the samples of their note-ons, the bass note on 3,
// the melody note on 2, and nothing of what the host played comes back as it went in.
TEST (HostKeys, NotesPlayedIntoTheBundleComeOutAsTheIdeasChords)
{
    auto plugin = hosttest::instantiate (rate, block);
    ASSERT_NE (plugin, nullptr);
    const auto idea = restoreWithKeysAndMidiOut (*plugin);
    ASSERT_TRUE (idea.has_value()) << "the restored KEYS never played";

    const auto map = keyChordMapFor (idea->state, KeyMapKind::Idea);
    const auto volume = [&idea] (Part part) { return idea->parts[(size_t) partIndex (part)].volume; };
    std::vector<Note> expected;
    const auto chord = [&] (int key, std::int64_t from, std::int64_t to, int velocity)
    {
        const auto& voicing = map.chordFor (key).voicings[0];
        for (int i = 0; i < voicing.count; ++i)
        {
            expected.emplace_back (from, 1, voicing.pitches[(size_t) i], PreviewNoteRouter::scaledVelocity (velocity, volume (Part::Chords)));
            expected.emplace_back (to, 1, voicing.pitches[(size_t) i], 0);
        }
    };

    // Key 48 from sample 1000 to 6000, then key 52 from the sample 48 lets go on to 9000, the
    // bass and melody keys meanwhile.
    const std::vector<std::pair<std::int64_t, juce::MidiMessage>> played {
        { 1000, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) },
        { 1500, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90) },
        { 1600, juce::MidiMessage::noteOn (1, 90, (juce::uint8) 80) },
        { 2600, juce::MidiMessage::noteOff (1, 40) },
        { 3600, juce::MidiMessage::noteOff (1, 90) },
        { 6000, juce::MidiMessage::noteOff (1, 48) },
        { 6000, juce::MidiMessage::noteOn (1, 52, (juce::uint8) 70) },
        { 9000, juce::MidiMessage::noteOff (1, 52) },
    };
    chord (48, 1000, 6000, 100);
    chord (52, 6000, 9000, 70);
    expected.emplace_back (1500, 3, 40, PreviewNoteRouter::scaledVelocity (90, volume (Part::Bass)));
    expected.emplace_back (2600, 3, 40, 0);
    expected.emplace_back (1600, 2, 90, PreviewNoteRouter::scaledVelocity (80, volume (Part::Melody)));
    expected.emplace_back (3600, 2, 90, 0);

    std::vector<Note> sent;
    juce::AudioBuffer<float> buffer (2, block);
    float loudest = 0.0f;
    for (std::int64_t now = 0; now < 12000; now += block)
    {
        juce::MidiBuffer midi;
        for (const auto& [sample, message] : played)
            if (sample >= now && sample < now + block)
                midi.addEvent (message, (int) (sample - now));
        buffer.clear();
        plugin->processBlock (buffer, midi);
        loudest = std::max (loudest, buffer.getMagnitude (0, block));
        collectNotes (midi, now, sent);
    }
    plugin->releaseResources();

    std::sort (sent.begin(), sent.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (sent, expected);
    EXPECT_EQ (loudest, 0.0f);
}

// VST3 carries a controller as a parameter of the plug-in's MIDI mapping: the host's sustain
// pedal reaches KEYS that way and holds a chord let go under it until it lifts.
TEST (HostKeys, TheSustainPedalHoldsAChordThroughTheBundle)
{
    auto plugin = hosttest::instantiate (rate, block);
    ASSERT_NE (plugin, nullptr);
    const auto idea = restoreWithKeysAndMidiOut (*plugin);
    ASSERT_TRUE (idea.has_value()) << "the restored KEYS never played";

    // Key 48 down at 1000 and up at 2000 under the pedal, down from 1024 to 4096 (block starts).
    const std::vector<std::pair<std::int64_t, juce::MidiMessage>> played {
        { 1000, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) },
        { 1024, juce::MidiMessage::controllerEvent (1, 64, 127) },
        { 2000, juce::MidiMessage::noteOff (1, 48) },
        { 4096, juce::MidiMessage::controllerEvent (1, 64, 0) },
    };

    std::vector<Note> sent;
    juce::AudioBuffer<float> buffer (2, block);
    for (std::int64_t now = 0; now < 8192; now += block)
    {
        juce::MidiBuffer midi;
        for (const auto& [sample, message] : played)
            if (sample >= now && sample < now + block)
                midi.addEvent (message, (int) (sample - now));
        plugin->processBlock (buffer, midi);
        collectNotes (midi, now, sent);
    }
    plugin->releaseResources();

    const auto map = keyChordMapFor (idea->state, KeyMapKind::Idea);
    const auto& voicing = map.chordFor (48).voicings[0];
    ASSERT_GT (voicing.count, 0);
    int ended = 0;
    for (const auto& [sample, channel, pitch, velocity] : sent)
    {
        if (channel != 1 || velocity != 0)
            continue;
        EXPECT_EQ (sample, 4096) << "pitch " << pitch << " ended before the pedal lifted";
        ++ended;
    }
    EXPECT_EQ (ended, voicing.count);
}
