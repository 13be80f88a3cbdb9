/*
 * Checks how a session generates, locks, imports and restores an idea, largely by replaying its
 * random draws by hand. Several tests run the free generator functions on a plain MusicalState
 * with a juce::Random of the same seed and expect an equal state, which pins down both which
 * generators ran and in what order. Others copy the state before a command and compare its parts
 * afterwards. History labels, size and index show whether a command stored an entry.
 */
#include "session/IdeaSession.h"

#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/MelodyGenerator.h"
#include "generation/IdeaGenerator.h"
#include "model/PartLength.h"

#include <gtest/gtest.h>

namespace
{
    // With a fixed seed juce::Random repeats its sequence, so a session and a hand-run expectation
    // get the same draws, and the checks for changed results come out alike on every run.
    constexpr juce::int64 seed = 20261216;
}

TEST (IdeaSession, SettersClampAndChangeNoPart)
{
    IdeaSession session ({}, seed);
    session.generateAll();
    // A copy, not a reference, so the setter calls below cannot alter the values compared at the
    // end.
    const auto before = session.getState();

    struct Case { int value; int expected; };
    // Both limits are tried on and just outside the edge: 23 becomes 24, 108 stays, 109 becomes
    // 108.
    for (auto c : { Case { 0, 24 }, Case { 23, 24 }, Case { 24, 24 }, Case { 108, 108 }, Case { 109, 108 }, Case { 200, 108 } })
    {
        session.setKey (c.value);
        EXPECT_EQ (session.getState().key, c.expected) << c.value;
    }
    // The last case leaves the session at 32 bars, so the comparisons below also show that a new
    // length neither stretches nor cuts existing parts.
    for (auto c : { Case { -5, 2 }, Case { 1, 2 }, Case { 2, 2 }, Case { 32, 32 }, Case { 33, 32 } })
    {
        session.setBars (c.value);
        EXPECT_EQ (session.getState().bars, c.expected) << c.value;
    }
    session.setMinor (false);
    // Unlike key and bars, the style is stored as given, even when it names no known style.
    session.setStyle ("not a style");
    EXPECT_EQ (session.getState().style, "not a style");

    EXPECT_EQ (session.getState().chords, before.chords);
    EXPECT_EQ (session.getState().melody, before.melody);
    EXPECT_EQ (session.getState().bass, before.bass);
    EXPECT_EQ (session.getState().arp, before.arp);
    // The one entry comes from generateAll; the thirteen setter calls add none.
    EXPECT_EQ (session.getHistory().size(), 1);
}

TEST (IdeaSession, GenerateAllRunsChordsBassArpMelodyFromOneRandomSource)
{
    IdeaSession session ({}, seed);
    session.generateAll();

    MusicalState expected;
    // One Random serves all four calls. Each generator starts where the previous one stopped, so
    // another order or an extra draw would shift the later parts.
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
    // Indexes count from 0 while the numbers in the labels count from 1.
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
        // This call continues from the advanced Random instead of starting again at the seed, so
        // leaving out the first call would change the draws it gets.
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
        // The command still stores an entry, although no part was requested that it could
        // generate.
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

    // A fresh baseline is needed because the chords have been regenerated since the first copy.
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
    // The key changes between generations, so the three stored states can be told apart: 54, the
    // starting key, then 60, then 62.
    session.setKey (60);
    session.generateAll();
    session.setKey (62);
    session.generateAll();

    const auto third = session.getState();
    EXPECT_TRUE (session.restoreHistory (0));
    EXPECT_EQ (session.getState(), session.getHistory()[0].state);
    // The key was set to 60 after the hook was stored. Getting 54 back shows that setters change
    // the current state and not the stored entry.
    EXPECT_EQ (session.getState().key, 54);

    EXPECT_FALSE (session.previousState());
    EXPECT_EQ (session.getHistory().index(), 0);

    EXPECT_TRUE (session.nextState());
    EXPECT_TRUE (session.nextState());
    EXPECT_EQ (session.getState(), third);
    EXPECT_FALSE (session.nextState());

    // Three entries make 0 to 2 the valid indexes. A refused restore returns false and leaves both
    // state and index alone.
    EXPECT_FALSE (session.restoreHistory (-1));
    EXPECT_FALSE (session.restoreHistory (3));
    EXPECT_FALSE (session.restoreHistory (30));
    EXPECT_EQ (session.getState(), third);
    EXPECT_EQ (session.getHistory().index(), 2);

    // Restore the first of three, then generate: the redo branch is gone.
    EXPECT_TRUE (session.restoreHistory (0));
    session.generateCurrent (TrackKind::Melody);
    // The new entry takes position 2, so its label reuses that number after the old second and
    // third entries are dropped.
    EXPECT_EQ (session.getHistory().labels(), juce::StringArray ({ "1. Initial hook", "2. Generate Current" }));
    EXPECT_EQ (session.getHistory().index(), 1);
}

TEST (IdeaSession, RegeneratingASelectionStoresOneEntryOnlyWhenSomethingChanged)
{
    IdeaSession session ({}, seed);
    session.generateInitialHook();

    // An empty selection changes nothing, so it must not add a step to the history.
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
    // The regenerated chord must have a new root; another voicing on the same root would not be
    // enough.
    EXPECT_NE (session.getState().chords[0].root, before.chords[0].root);
    EXPECT_EQ (session.getState().melody, before.melody);
}

TEST (IdeaSession, GenerateAllKeepsLockedPartsAndSkipsTheirDraws)
{
    MusicalState idea;
    juce::Random first (seed);
    generateAllParts (idea, first);

    using Generator = void (*) (MusicalState&, juce::Random&);
    struct Case { Part locked; std::vector<Generator> others; };
    // The unlocked generators are listed in the order generateAllParts runs them. The order
    // matters because they share one Random.
    const std::vector<Case> cases {
        { Part::Chords, { &generateBass, &generateArp, &generateMelody } },
        { Part::Bass,   { &generateChords, &generateArp, &generateMelody } },
        { Part::Melody, { &generateChords, &generateBass, &generateArp } },
    };

    for (const auto& c : cases)
    {
        auto locked = idea;
        setLocked (locked, c.locked, true);

        auto viaGenerateAll = locked;
        // The seed differs from the one that made the idea. With the same seed, an ignored chord
        // lock could go unnoticed, since the chords would be regenerated identically.
        juce::Random random (seed + 1);
        generateAllParts (viaGenerateAll, random);

        auto byHand = locked;
        juce::Random sameRandom (seed + 1);
        for (const auto generator : c.others)
            generator (byHand, sameRandom);

        EXPECT_EQ (viaGenerateAll, byHand) << partInfo (c.locked).name;
        // Chords have their own element type and are compared directly; noteListFor gives a
        // pointer to the list of a note part.
        if (c.locked == Part::Chords)
            EXPECT_EQ (viaGenerateAll.chords, idea.chords);
        else
            EXPECT_EQ (*noteListFor (viaGenerateAll, c.locked), *noteListFor (idea, c.locked));
    }
}

TEST (IdeaSession, LocksBelongToTheStateAndSingleCommandsStillChangeLockedParts)
{
    IdeaSession session ({}, seed);
    session.generateAll();
    session.setPartLocked (TrackKind::Bass, true);
    session.setPartLocked (TrackKind::All, true);   // ignored
    EXPECT_TRUE (session.isPartLocked (TrackKind::Bass));
    EXPECT_FALSE (session.isPartLocked (TrackKind::Chords));
    EXPECT_FALSE (session.isPartLocked (TrackKind::All));
    EXPECT_TRUE (isLocked (session.getState(), Part::Bass));

    const auto before = session.getState();
    session.generateAll();
    EXPECT_EQ (session.getState().bass, before.bass);
    // Changed chords prove that generation really ran, so the unchanged bass is due to its lock.
    EXPECT_NE (session.getState().chords, before.chords);

    // A lock guards against generateAll only as far as this test goes: asking for the bass by name
    // replaces it, and the lock stays set.
    session.generateCurrent (TrackKind::Bass);
    EXPECT_NE (session.getState().bass, before.bass);
    EXPECT_TRUE (session.isPartLocked (TrackKind::Bass));
}

TEST (IdeaSession, LockedChordsOfAnotherLengthAreRepeatedToTheBars)
{
    IdeaSession session ({}, seed);
    session.setBars (2);
    session.generateAll();
    const auto twoBars = session.getState().chords;
    session.setPartLocked (TrackKind::Chords, true);
    session.setBars (8);
    session.generateAll();

    const auto& chords = session.getState().chords;
    // Going from 2 to 8 bars repeats the progression four times. At 16 steps a bar the total is 8
    // * 16 = 128.
    ASSERT_EQ (chords.size(), twoBars.size() * 4);
    EXPECT_EQ (chordsLength (chords), 128);
    // Chord i repeats chord i modulo the original count: with two original chords, chord 5 has the
    // pitches of chord 1. Starts are left out because they move with each repeat.
    for (std::size_t i = 0; i < chords.size(); ++i)
        EXPECT_EQ (chords[i].pitches, twoBars[i % twoBars.size()].pitches);
    for (const auto& note : session.getState().melody)
        EXPECT_LE (note.start + note.length, 128);
}

TEST (IdeaSession, ImportBecomesTheLockedPartInTheHistory)
{
    IdeaSession session ({}, seed);
    session.generateAll();

    ImportedPart chords;
    chords.part = Part::Chords;
    chords.bars = 2;
    chords.key = 57;
    chords.isMinor = false;
    // Each chord is root, pitches, start and length in steps. Two chords of 16 steps fill the 2
    // imported bars.
    chords.chords = { { 57, { 57, 60, 64 }, 0, 16 }, { 62, { 62, 65, 69 }, 16, 16 } };
    session.importPart (chords);

    const auto& state = session.getState();
    EXPECT_EQ (state.chords, chords.chords);
    EXPECT_EQ (state.bars, 2);
    EXPECT_EQ (state.key, 57);
    EXPECT_EQ (modeOf (state), Mode::Major);
    EXPECT_TRUE (session.isPartLocked (TrackKind::Chords));
    EXPECT_EQ (session.getHistory().size(), 2);
    // The stored label has no number; labels() puts the position in front.
    EXPECT_EQ (session.getHistory()[1].label, "Import Chords");

    session.generateAll();
    EXPECT_EQ (session.getState().chords, chords.chords);
    // The bass must end within 2 * 16 = 32 steps, so generation follows the imported length.
    for (const auto& note : session.getState().bass)
        EXPECT_LE (note.start + note.length, 32);
}
