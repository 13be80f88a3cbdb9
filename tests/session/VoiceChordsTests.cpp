#include "session/IdeaSession.h"

#include "generation/ArpGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/ChordRevoicing.h"
#include "generation/IdeaGenerator.h"
#include "model/Parts.h"

#include <gtest/gtest.h>

// The session's voicing setting and its VOICE command.

namespace
{
    constexpr juce::int64 seed = 4417;
}

TEST (VoiceChords, RevoicesTheChordsAndGeneratesTheArpeggioAgainAsOneEntry)
{
    IdeaSession session ({}, seed);
    session.generateAll();
    const auto before = session.getState();

    session.setVoicing (ChordVoicing::Smooth);
    EXPECT_EQ (session.getState().chords, before.chords) << "the setting alone changes no chord";

    ASSERT_TRUE (session.voiceChords());
    const auto& after = session.getState();

    EXPECT_EQ (after.chords, revoiceChords (before.chords, ChordVoicing::Smooth));
    EXPECT_EQ (after.melody, before.melody);
    EXPECT_EQ (after.bass, before.bass);

    // The arpeggio is the arp generator's over the voiced chords, drawing from the session's
    // random source as GENERATE CURRENT does: a session from the same seed reproduces it.
    IdeaSession twin ({}, seed);
    twin.generateAll();
    twin.setVoicing (ChordVoicing::Smooth);
    twin.voiceChords();
    EXPECT_EQ (twin.getState(), after);

    MusicalState expected = after;
    juce::Random random (seed);
    {
        MusicalState scratch;   // the draws Generate All made first
        generateAllParts (scratch, random);
    }
    generateArp (expected, random);
    EXPECT_EQ (after.arp, expected.arp);

    ASSERT_EQ (session.getHistory().size(), 2);
    EXPECT_EQ (session.getHistory()[1].label, "Voice Chords");

    // Voiced so already, the chords change no more: no entry, no new arpeggio.
    EXPECT_FALSE (session.voiceChords());
    EXPECT_EQ (session.getState(), after);
    EXPECT_EQ (session.getHistory().size(), 2);

    // Back in the history, the chords stand as generated again.
    ASSERT_TRUE (session.previousState());
    EXPECT_EQ (session.getState().chords, before.chords);
}

TEST (VoiceChords, LockedChordsAreVoicedAndALockedArpeggioStays)
{
    IdeaSession session ({}, seed);
    session.generateAll();
    session.setPartLocked (TrackKind::Chords, true);
    session.setPartLocked (TrackKind::Arp, true);
    const auto before = session.getState();

    session.setVoicing (ChordVoicing::Open);
    ASSERT_TRUE (session.voiceChords());

    EXPECT_EQ (session.getState().chords, revoiceChords (before.chords, ChordVoicing::Open));
    EXPECT_EQ (session.getState().arp, before.arp);
    EXPECT_TRUE (session.isPartLocked (TrackKind::Chords));

    // Generate All keeps the locked chords as they now stand.
    const auto voiced = session.getState().chords;
    session.setVoicing (ChordVoicing::Close);
    session.generateAll();
    EXPECT_EQ (session.getState().chords, voiced);
}

TEST (VoiceChords, AsGeneratedChangesNothing)
{
    IdeaSession session ({}, seed);
    session.generateAll();
    const auto before = session.getState();

    EXPECT_FALSE (session.voiceChords());
    EXPECT_EQ (session.getState(), before);
    EXPECT_EQ (session.getHistory().size(), 1);

    // Nor do chords that are not there.
    IdeaSession empty ({}, seed);
    empty.setVoicing (ChordVoicing::Close);
    EXPECT_FALSE (empty.voiceChords());
    EXPECT_EQ (empty.getHistory().size(), 0);
}

TEST (VoiceChords, EveryCommandThatGeneratesChordsVoicesThem)
{
    // The chords a command makes under As generated, voiced, are what it makes under Close.
    using Command = void (*) (IdeaSession&);
    const Command commands[] = {
        [] (IdeaSession& s) { s.generateChords(); },
        [] (IdeaSession& s) { s.generateCurrent (TrackKind::Chords); },
        [] (IdeaSession& s) { s.generateAll(); },
        [] (IdeaSession& s) { s.generateCurrent (TrackKind::Melody); },   // chords first when there are none
    };

    for (const auto command : commands)
    {
        IdeaSession plain ({}, seed);
        command (plain);

        IdeaSession voiced ({}, seed);
        voiced.setVoicing (ChordVoicing::Close);
        command (voiced);

        ASSERT_FALSE (plain.getState().chords.empty());
        EXPECT_EQ (voiced.getState().chords, revoiceChords (plain.getState().chords, ChordVoicing::Close));
    }
}
