// The drums through the processor's part commands: sound and volume, PLAY DRUMS and MIDI
// OUT, an audition, LOCK, GENERATE CURRENT, an edit, an import and the saved project.

#include "processor/PluginProcessor.h"

#include "model/DrumMap.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    // The channels of the notes the processor sends in `blocks` blocks, and how many.
    std::multiset<int> noteOnChannels (SorvelAudioProcessor& p, int blocks)
    {
        std::multiset<int> channels;
        juce::AudioBuffer<float> buffer (2, 512);
        for (int i = 0; i < blocks; ++i)
        {
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
            for (const auto metadata : midi)
                if (metadata.getMessage().isNoteOn())
                    channels.insert (metadata.getMessage().getChannel());
        }
        return channels;
    }
}

TEST (ProcessorDrums, EveryPartCommandTakesTheDrums)
{
    SorvelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    ASSERT_FALSE (p.getState().drums.empty());
    EXPECT_EQ (p.getSoundNames()[p.getTrackSound (TrackKind::Drums)], "Drum Kit");

    p.setTrackSound (TrackKind::Drums, padSound);
    p.setTrackVolume (TrackKind::Drums, 0.4f);
    EXPECT_EQ (p.getTrackSound (TrackKind::Drums), padSound);
    EXPECT_EQ (p.getTrackVolume (TrackKind::Drums), 0.4f);

    // PLAY DRUMS into MIDI OUT: the drums alone, on channel 10.
    p.setMidiOut (true);
    p.startPlayback (TrackKind::Drums);
    EXPECT_EQ (p.getPlayTrack(), TrackKind::Drums);
    const auto channels = noteOnChannels (p, 200);
    EXPECT_FALSE (channels.empty());
    EXPECT_EQ (channels.count (drumMap::channel), channels.size());
    p.stopPlayback();
    noteOnChannels (p, 1);

    // A drum drawn is auditioned on the drums' channel.
    p.auditionNote (TrackKind::Drums, drumMap::snare, 100);
    EXPECT_EQ (noteOnChannels (p, 1), (std::multiset<int> { drumMap::channel }));

    // LOCK keeps them through GENERATE ALL; GENERATE CURRENT makes new ones and nothing else.
    p.setPartLocked (TrackKind::Drums, true);
    EXPECT_TRUE (p.isPartLocked (TrackKind::Drums));
    const auto before = p.getState();
    p.generateAll();
    EXPECT_EQ (p.getState().drums, before.drums);
    p.setPartLocked (TrackKind::Drums, false);

    const auto beforeCurrent = p.getState();
    p.generateCurrent (TrackKind::Drums);
    EXPECT_NE (p.getState().drums, beforeCurrent.drums);
    EXPECT_EQ (p.getState().melody, beforeCurrent.melody);
    EXPECT_EQ (p.getState().chords, beforeCurrent.chords);

    // An edit by hand becomes the drums, locked.
    const std::vector<NoteEvent> beat { { drumMap::kick, 0, 1, 110 }, { drumMap::closedHat, 2, 1, 80 }, { drumMap::snare, 4, 1, 100 } };
    ASSERT_TRUE (p.editPart (TrackKind::Drums, beat));
    EXPECT_EQ (p.getState().drums, beat);
    EXPECT_TRUE (p.isPartLocked (TrackKind::Drums));

    // An import is the drums' own (no file here: the importer says why, not the processor).
    const char notAFile[] = "not a MIDI file";
    const auto imported = p.importPart (TrackKind::Drums, notAFile, sizeof (notAFile));
    EXPECT_FALSE (imported.imported.has_value());
    EXPECT_NE (imported.error, "Choose one part to import into.");

    // The project brings back the drums, their sound and their volume.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    SorvelAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.getState().drums, beat);
    EXPECT_EQ (restored.getTrackSound (TrackKind::Drums), padSound);
    EXPECT_EQ (restored.getTrackVolume (TrackKind::Drums), 0.4f);
}
