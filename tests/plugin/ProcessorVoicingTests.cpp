#include "processor/PluginProcessor.h"

#include "generation/ChordRevoicing.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

// The processor's VOICING setting and VOICE command, and the voicing saved with the project.

namespace
{
}

TEST (ProcessorVoicing, VoiceRevoicesTheChordsAsOneEntryAndTheSaveKeepsTheVoicing)
{
    SorvelAudioProcessor processor;
    EXPECT_EQ (processor.getVoicing(), ChordVoicing::AsGenerated);
    EXPECT_FALSE (processor.voiceChords()) << "as generated, VOICE has nothing to do";

    // A copy, not a reference: the expected chords are worked out from these after voiceChords has
    // changed the state.
    const auto before = processor.getState();
    processor.setVoicing (ChordVoicing::Close);
    EXPECT_EQ (processor.getVoicing(), ChordVoicing::Close);

    ASSERT_TRUE (processor.voiceChords());
    EXPECT_EQ (processor.getState().chords, revoiceChords (before.chords, ChordVoicing::Close));
    EXPECT_EQ (processor.getState().melody, before.melody);
    // The index counts from 0 and the label from 1, so at index 1 the entry reads "2. Voice
    // Chords".
    EXPECT_EQ (processor.getHistoryLabels()[processor.getHistoryIndex()], juce::String (processor.getHistoryIndex() + 1) + ". Voice Chords");

    // The project keeps the voicing, the voiced chords and the entry.
    const auto saved = save (processor);
    SorvelAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.getVoicing(), ChordVoicing::Close);
    EXPECT_EQ (restored.getState(), processor.getState());
    EXPECT_EQ (restored.getHistoryLabels(), processor.getHistoryLabels());

    // New chords take the voicing.
    processor.setVoicing (ChordVoicing::Open);
    processor.generateAll();
    const auto& chords = processor.getState().chords;
    // The new chords aren't known beforehand, so the check is that voicing them Open again changes
    // nothing.
    EXPECT_EQ (revoiceChords (chords, ChordVoicing::Open), chords);
}
