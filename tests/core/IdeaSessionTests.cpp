#include "session/IdeaSession.h"

#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/MelodyGenerator.h"

#include <gtest/gtest.h>

namespace
{
    constexpr juce::int64 seed = 20261216;
}

TEST (IdeaSession, SettersClampAndChangeNoPart)
{
    IdeaSession session ({}, seed);
    session.generateAll();
    const auto before = session.getState();

    struct Case { int value; int expected; };
    for (auto c : { Case { 0, 24 }, Case { 23, 24 }, Case { 24, 24 }, Case { 108, 108 }, Case { 109, 108 }, Case { 200, 108 } })
    {
        session.setKey (c.value);
        EXPECT_EQ (session.getState().key, c.expected) << c.value;
    }
    for (auto c : { Case { -5, 2 }, Case { 1, 2 }, Case { 2, 2 }, Case { 32, 32 }, Case { 33, 32 } })
    {
        session.setBars (c.value);
        EXPECT_EQ (session.getState().bars, c.expected) << c.value;
    }
    session.setMinor (false);
    session.setStyle ("not a style");
    EXPECT_EQ (session.getState().style, "not a style");

    EXPECT_EQ (session.getState().chords, before.chords);
    EXPECT_EQ (session.getState().melody, before.melody);
    EXPECT_EQ (session.getState().bass, before.bass);
    EXPECT_EQ (session.getState().arp, before.arp);
    EXPECT_EQ (session.getHistory().size(), 1);
}

TEST (IdeaSession, GenerateAllRunsChordsBassArpMelodyFromOneRandomSource)
{
    IdeaSession session ({}, seed);
    session.generateAll();

    MusicalState expected;
    juce::Random random (seed);
    generateChords (expected, random);
    generateBass (expected, random);
    generateArp (expected, random);
    generateMelody (expected, random);

    EXPECT_EQ (session.getState(), expected);
    EXPECT_EQ (session.getHistory().labels(), juce::StringArray ({ "1. Generate All" }));
}

TEST (IdeaSession, InitialHookLeavesOneEntry)
{
    IdeaSession session ({}, seed);
    session.generateInitialHook();

    EXPECT_EQ (session.getHistory().labels(), juce::StringArray ({ "1. Initial hook" }));
    EXPECT_EQ (session.getHistory().index(), 0);
    EXPECT_EQ (session.getHistory()[0].state, session.getState());
}

TEST (IdeaSession, GenerateCurrentWithoutChordsGeneratesChordsFirst)
{
    // Melody: chords, then the melody, from the same draws.
    {
        IdeaSession session ({}, seed);
        session.generateCurrent (TrackKind::Melody);

        MusicalState expected;
        juce::Random random (seed);
        generateChords (expected, random);
        generateMelody (expected, random);

        EXPECT_EQ (session.getState(), expected);
        EXPECT_EQ (session.getHistory().labels(), juce::StringArray ({ "1. Generate Current" }));
    }

    // Chords: the chord generator runs twice and the second result stays.
    {
        IdeaSession session ({}, seed);
        session.generateCurrent (TrackKind::Chords);

        MusicalState expected;
        juce::Random random (seed);
        generateChords (expected, random);
        generateChords (expected, random);

        EXPECT_EQ (session.getState(), expected);
    }

    // A kind outside the parts generates only the chords that are needed.
    {
        IdeaSession session ({}, seed);
        session.generateCurrent (static_cast<TrackKind> (9));

        MusicalState expected;
        juce::Random random (seed);
        generateChords (expected, random);

        EXPECT_EQ (session.getState(), expected);
        EXPECT_EQ (session.getHistory().size(), 1);
    }
}

TEST (IdeaSession, RegeneratingOnePartLeavesTheOthers)
{
    IdeaSession session ({}, seed);
    session.generateAll();
    const auto before = session.getState();

    session.generateCurrent (TrackKind::Chords);
    EXPECT_EQ (session.getState().melody, before.melody);
    EXPECT_EQ (session.getState().bass, before.bass);
    EXPECT_EQ (session.getState().arp, before.arp);

    const auto afterChords = session.getState();
    session.generateCurrent (TrackKind::Bass);
    EXPECT_EQ (session.getState().chords, afterChords.chords);
    EXPECT_EQ (session.getState().melody, afterChords.melody);
    EXPECT_EQ (session.getState().arp, afterChords.arp);
}

TEST (IdeaSession, RestoringAndSteppingMoveThroughStoredStates)
{
    IdeaSession session ({}, seed);
    session.generateInitialHook();
    session.setKey (60);
    session.generateAll();
    session.setKey (62);
    session.generateAll();

    const auto third = session.getState();
    EXPECT_TRUE (session.restoreHistory (0));
    EXPECT_EQ (session.getState(), session.getHistory()[0].state);
    EXPECT_EQ (session.getState().key, 54);

    EXPECT_FALSE (session.previousState());
    EXPECT_EQ (session.getHistory().index(), 0);

    EXPECT_TRUE (session.nextState());
    EXPECT_TRUE (session.nextState());
    EXPECT_EQ (session.getState(), third);
    EXPECT_FALSE (session.nextState());

    EXPECT_FALSE (session.restoreHistory (-1));
    EXPECT_FALSE (session.restoreHistory (3));
    EXPECT_FALSE (session.restoreHistory (30));
    EXPECT_EQ (session.getState(), third);
    EXPECT_EQ (session.getHistory().index(), 2);

    // Restore the first of three, then generate: the redo branch is gone.
    EXPECT_TRUE (session.restoreHistory (0));
    session.generateCurrent (TrackKind::Melody);
    EXPECT_EQ (session.getHistory().labels(), juce::StringArray ({ "1. Initial hook", "2. Generate Current" }));
    EXPECT_EQ (session.getHistory().index(), 1);
}

TEST (IdeaSession, RegeneratingASelectionStoresOneEntryOnlyWhenSomethingChanged)
{
    IdeaSession session ({}, seed);
    session.generateInitialHook();

    const auto nothing = session.regenerateSelection (TrackKind::Melody, {});
    EXPECT_EQ (nothing.count, 0);
    EXPECT_EQ (session.getHistory().size(), 1);

    // All, or a value that names no part, is no part to regenerate.
    const auto initial = session.getState();
    for (const auto notAPart : { TrackKind::All, static_cast<TrackKind> (9) })
    {
        const auto none = session.regenerateSelection (notAPart, { 0, 1 });
        EXPECT_EQ (none.count, 0);
        EXPECT_TRUE (none.indexes.empty());
        EXPECT_EQ (session.getState(), initial);
        EXPECT_EQ (session.getHistory().size(), 1);
    }

    const auto before = session.getState();
    const auto result = session.regenerateSelection (TrackKind::Chords, { 0 });
    EXPECT_EQ (result.count, 1);
    EXPECT_EQ (session.getHistory().labels(), juce::StringArray ({ "1. Initial hook", "2. Regenerate Selection" }));
    EXPECT_NE (session.getState().chords[0].root, before.chords[0].root);
    EXPECT_EQ (session.getState().melody, before.melody);
}
