/*
 * Drives an IdeaSession through its commands and checks the state, the history and the attached
 * preview afterwards. Generation repeats exactly for a given seed, so several tests rebuild the
 * expected state by calling the generators by hand on a juce::Random of the same seed, in the
 * order the session uses. That makes the order and number of random draws part of what is tested.
 * The preview tests pull audio blocks through a PreviewPlayer themselves, so time passes only when
 * they ask for it. The last tests cover locks, which Generate All respects and single-part
 * commands do not.
 */
#include "session/IdeaSession.h"
#include "session/IdeaCode.h"

#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/DrumGenerator.h"
#include "generation/MelodyGenerator.h"
#include "generation/IdeaGenerator.h"
#include "model/PartLength.h"
#include "preview/PreviewPlayer.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    constexpr juce::int64 seed = 20261216;
}

TEST (IdeaSession, SettersClampAndChangeNoPart)
{
    IdeaSession session ({}, seed);
    session.generateAll();
    const auto before = session.getState();

    // Values on each limit, one step outside and, for most, further out, so a limit that is off by
    // one fails. Keys are held to 24 to 108, and bars to 2 to 32.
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
    // An unknown style is kept as it was given, neither refused nor replaced.
    EXPECT_EQ (session.getState().style, "not a style");

    EXPECT_EQ (session.getState().chords, before.chords);
    EXPECT_EQ (session.getState().melody, before.melody);
    EXPECT_EQ (session.getState().bass, before.bass);
    EXPECT_EQ (session.getState().arp, before.arp);
    // Still the one entry from generateAll: changing settings stores nothing in the history.
    EXPECT_EQ (session.getHistory().size(), 1);
}

// Settings changed since the parts were written do not describe them: the state as written
// keeps the key, mode, length and style the parts were made in until the next generation,
// and after an undo is the entry's own.
TEST (IdeaSession, TheStateAsWrittenKeepsTheSettingsThePartsWereMadeIn)
{
    IdeaSession session ({}, seed);
    session.generateAll();
    const auto made = session.getState();
    EXPECT_EQ (session.getStateAsWritten(), made);

    session.setBars (4);
    session.setKey (65);
    session.setMode (Mode::Dorian);
    session.setStyle ("Deep House");
    // Starts from the present state and puts back only the five settings the parts depend on.
    // Whatever else the state holds has to come through as it is now.
    auto expected = session.getState();
    expected.key = made.key;
    expected.isMinor = made.isMinor;
    expected.mode = made.mode;
    expected.bars = made.bars;
    expected.style = made.style;
    EXPECT_EQ (session.getStateAsWritten(), expected);

    // New parts are written in the new settings, so the two states agree again, now at 4 bars.
    session.generateAll();
    EXPECT_EQ (session.getStateAsWritten(), session.getState());
    EXPECT_EQ (session.getStateAsWritten().bars, 4);

    ASSERT_TRUE (session.previousState());
    // Stepping back adopts the first entry, so the settings changed since then no longer show.
    EXPECT_EQ (session.getStateAsWritten(), made);

    // Parts no entry holds are described by the settings as they are.
    IdeaSession fresh ({}, seed);
    // Nothing has been generated or stored, so there is no earlier set of settings to fall back
    // on.
    EXPECT_EQ (fresh.getStateAsWritten(), fresh.getState());
}

TEST (IdeaSession, GenerateAllRunsChordsBassArpMelodyFromOneRandomSourceAndTheDrumsFromItsSeed)
{
    IdeaSession session ({}, seed);
    session.generateAll();

    MusicalState expected;
    expected.seed = seed;
    juce::Random random (seed);
    // Taken before the first draw, because a juce::Random's seed moves on with each number drawn.
    // After generateChords it would give the drums a different source.
    auto drumRandom = drumRandomFor (random);
    // The calls share one stream, so each part's notes depend on how many numbers the parts before
    // it took. Swapping two calls, or adding one draw to a generator, changes the parts that
    // follow.
    generateChords (expected, random);
    generateBass (expected, random);
    generateArp (expected, random);
    generateMelody (expected, random);
    expected.drums = generateDrums (expected.style, expected.bars, expected.drumsDensity, drumRandom);
    // Keeps the comparison from passing on two empty drum parts.
    EXPECT_FALSE (expected.drums.empty());

    EXPECT_EQ (session.getState(), expected);
    EXPECT_EQ (session.getHistory().labels(), juce::StringArray ({ "1. Generate All" }));
}

TEST (IdeaSession, InitialHookLeavesOneEntry)
{
    IdeaSession session ({}, seed);
    session.generateInitialHook();

    EXPECT_EQ (session.getHistory().labels(), juce::StringArray ({ "1. Initial hook" }));
    EXPECT_EQ (session.getHistory().index(), 0);
    // The single entry holds the same state the session shows, so going back to it loses nothing.
    EXPECT_EQ (session.getHistory()[0].state, session.getState());
}

TEST (IdeaSession, GenerateCurrentWithoutChordsGeneratesChordsFirst)
{
    using Generator = void (*) (MusicalState&, juce::Random&);
    // The generators expected to run, in order, on one random source.
    struct Case { const char* name; TrackKind kind; std::vector<Generator> expectedRuns; };
    const Case cases[] = {
        // The chords, then the part, from the same draws.
        { "melody", TrackKind::Melody, { generateChords, generateMelody } },
        // The chord generator runs twice and the second result stays.
        { "chords", TrackKind::Chords, { generateChords, generateChords } },
        // A kind outside the parts generates only the chords that are needed.
        { "no part", static_cast<TrackKind> (9), { generateChords } },
    };

    for (const auto& c : cases)
    {
        IdeaSession session ({}, seed);
        session.generateCurrent (c.kind);

        // The seed field stays at its default. The whole state is compared, so this also checks
        // that Generate Current doesn't record a seed, as Generate All does.
        MusicalState expected;
        juce::Random random (seed);
        for (const auto run : c.expectedRuns)
            run (expected, random);

        EXPECT_EQ (session.getState(), expected) << c.name;
        EXPECT_EQ (session.getHistory().labels(), juce::StringArray ({ "1. Generate Current" })) << c.name;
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

    // A new snapshot, because the chords have just changed. Comparing the bass command with the
    // first one would fail on the chords.
    const auto afterChords = session.getState();
    session.generateCurrent (TrackKind::Bass);
    EXPECT_EQ (session.getState().chords, afterChords.chords);
    EXPECT_EQ (session.getState().melody, afterChords.melody);
    EXPECT_EQ (session.getState().arp, afterChords.arp);
}

// The history's own rules (its ends, positions it refuses, the redo branch) are
// StateHistory's; here, that the session adopts what the history hands back.
TEST (IdeaSession, RestoringAndSteppingAdoptTheStoredStates)
{
    IdeaSession session ({}, seed);
    session.generateInitialHook();
    // Changing the key between the two entries gives them different settings, so a restore that
    // brought back only the notes would be noticed.
    session.setKey (60);
    session.generateAll();
    const auto second = session.getState();

    // A stored state brings back its settings too.
    EXPECT_TRUE (session.restoreHistory (0));
    EXPECT_EQ (session.getState(), session.getHistory()[0].state);
    // 54 is the key the first entry was made in, before it was set to 60.
    EXPECT_EQ (session.getState().key, 54);

    EXPECT_TRUE (session.nextState());
    EXPECT_EQ (session.getState(), second);
    EXPECT_TRUE (session.previousState());
    EXPECT_EQ (session.getState().key, 54);

    // What the history refuses leaves the state alone.
    EXPECT_FALSE (session.previousState());
    EXPECT_FALSE (session.restoreHistory (2));
    EXPECT_EQ (session.getState(), session.getHistory()[0].state);
}

TEST (IdeaSession, RegeneratingASelectionStoresOneEntryOnlyWhenSomethingChanged)
{
    IdeaSession session ({}, seed);
    session.generateInitialHook();

    // An empty selection returns a count of 0 and adds no entry, so undo has no step that does
    // nothing.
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
    // The root is compared to show that the chord was replaced; a count of 1 alone would not prove
    // it.
    EXPECT_NE (session.getState().chords[0].root, before.chords[0].root);
    EXPECT_EQ (session.getState().melody, before.melody);
}

namespace
{
    constexpr double previewRate = 44100.0;
    constexpr int blockSize = 512;

    void playBlocks (PreviewPlayer& preview, int numBlocks)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int i = 0; i < numBlocks; ++i)
            preview.process (buffer);
    }

    // Plays until the preview has passed the given step.
    void playUntilStep (PreviewPlayer& preview, float step)
    {
        // The guard ends the loop if the preview never gets there, as when it has stopped and
        // reports -1. 10000 blocks of 512 samples at 44100 Hz are about 116 seconds of sound. The
        // step reached can overshoot the wanted one by up to a block.
        for (int guard = 0; guard < 10000 && preview.getPlayStep() < step; ++guard)
            playBlocks (preview, 1);
    }

    // A session with three stored ideas, standing on the middle one, so that every
    // command has something to change, and its preview playing everything.
    struct PlayingSession
    {
        // Declared before the session, which keeps a pointer to it. Members are destroyed in
        // reverse order, so the session goes first and its pointer stays good until then.
        PreviewPlayer preview;
        IdeaSession session { {}, seed, &preview };

        PlayingSession()
        {
            session.generateInitialHook();
            session.generateAll();
            session.generateAll();
            // Position 1 of 0 to 2 leaves an entry on either side, so both previousState and
            // nextState have somewhere to go.
            session.restoreHistory (1);
            // The sample rate has to be known before playback starts, since the length of a step
            // in samples follows from it.
            preview.prepare (previewRate);
            preview.startPlayback (TrackKind::All, session.getState());
        }
    };
}

TEST (IdeaSession, EveryCommandThatChangesThePartsContinuesAPlayingPreviewAtItsStep)
{
    using Command = std::function<void (IdeaSession&)>;
    const std::pair<const char*, Command> commands[] = {
        { "Generate All",          [] (IdeaSession& s) { s.generateAll(); } },
        { "Generate Current",      [] (IdeaSession& s) { s.generateCurrent (TrackKind::Melody); } },
        { "chords",                [] (IdeaSession& s) { s.generateChords(); } },
        { "melody",                [] (IdeaSession& s) { s.generateMelody(); } },
        { "bass",                  [] (IdeaSession& s) { s.generateBass(); } },
        { "arp",                   [] (IdeaSession& s) { s.generateArp(); } },
        { "Regenerate Selection",  [] (IdeaSession& s) { s.regenerateSelection (TrackKind::Chords, { 1 }); } },
        { "restore",               [] (IdeaSession& s) { s.restoreHistory (0); } },
        { "previous",              [] (IdeaSession& s) { s.previousState(); } },
        { "next",                  [] (IdeaSession& s) { s.nextState(); } },
        { "From Code",             [] (IdeaSession& s) { juce::String e; s.openIdea (*ideaFromCode ("QF1-Ahm-8-TRNC-0GQ61H6GAK0H", e), "From Code"); } },
    };

    for (const auto& [name, command] : commands)
    {
        // A new session for each command, so that one command's history and position don't carry
        // over into the next.
        PlayingSession p;
        playUntilStep (p.preview, 37.5f);
        // The position must still be inside step 37, or the whole step expected below would be
        // another one.
        ASSERT_LT (p.preview.getPlayStep(), 38.0f) << name;
        const auto before = p.session.getState();

        command (p.session);
        // A command that left the state as it was would prove nothing about continuing after a
        // change.
        ASSERT_NE (p.session.getState(), before) << name;
        playBlocks (p.preview, 1);

        EXPECT_TRUE (p.preview.isPlaying()) << name;
        EXPECT_EQ (p.preview.getPlayTrack(), TrackKind::All) << name;
        // Continued from the whole step 37, one block further on; not from step 0
        // and not on from 37.5 as if nothing had been rebuilt.
        const float blockInSteps = (float) (blockSize / PreviewTiming::samplesPerStep (previewRate));
        // The tolerance is far smaller than the half step between a restart at 37 and playing on
        // from 37.5, so the two can't be confused.
        EXPECT_NEAR (p.preview.getPlayStep(), 37.0f + blockInSteps, 0.01f) << name;
    }
}

TEST (IdeaSession, CommandsThatChangeNothingLeaveThePreviewAlone)
{
    PlayingSession p;
    playUntilStep (p.preview, 20.5f);
    const float before = p.preview.getPlayStep();

    p.session.regenerateSelection (TrackKind::Melody, {});
    p.session.restoreHistory (-1);
    // The session stood on the middle of three entries. Storing from there drops the entry after
    // it, which is why nextState finds nothing newer.
    p.session.storeHistory ("Kept");   // stores, but replaces no part
    EXPECT_FALSE (p.session.nextState());   // at the newest entry
    EXPECT_EQ (p.preview.getPlayStep(), before);

    // An accepted restore does rebuild the preview: from a little past 20.5 it goes back to 20.0.
    p.session.restoreHistory (0);
    EXPECT_NEAR (p.preview.getPlayStep(), 20.0f, 0.01f);   // rebuilt at the whole step
    // Moves the position off the whole step. Without it, a needless rebuild by the refused command
    // below would land on the same 20.0 and go unseen.
    playBlocks (p.preview, 1);
    const float moved = p.preview.getPlayStep();

    EXPECT_FALSE (p.session.previousState());   // at the oldest entry
    EXPECT_EQ (p.preview.getPlayStep(), moved);
    EXPECT_TRUE (p.preview.isPlaying());
}

TEST (IdeaSession, AStoppedPreviewStaysStoppedThroughCommands)
{
    PlayingSession p;
    p.preview.stopPlayback();

    p.session.generateAll();
    p.session.generateCurrent (TrackKind::Bass);
    p.session.previousState();
    p.session.nextState();
    // Gives a preview that was wrongly started again the blocks it would need to show it.
    playBlocks (p.preview, 4);

    EXPECT_FALSE (p.preview.isPlaying());
    // -1 is the position a stopped preview reports, apart from 0, which is the first step.
    EXPECT_EQ (p.preview.getPlayStep(), -1.0f);
}

TEST (IdeaSession, ThePreviewLoopsWithTheLengthSetting)
{
    // A looped pass takes the state's length at its start, also when only the
    // setting changed: two bars (32 steps) running, then four.
    PreviewPlayer preview;
    // The idea has no notes at all, so the length of a pass can come only from the bars setting.
    MusicalState twoBars;
    twoBars.bars = 2;
    IdeaSession session (twoBars, seed, &preview);
    preview.prepare (previewRate);
    preview.setLoopEnabled (true);
    preview.startPlayback (TrackKind::All, session.getState());
    // Changed while the first pass is running. That pass must still end after 2 * 16 = 32 steps,
    // and only the next one take 4 * 16 = 64.
    session.setBars (4);

    std::vector<int> restartBlocks;   // the blocks in which a new pass started
    float previous = 0.0f;
    // The block limit, about 46 seconds of sound, ends the test if the preview doesn't loop.
    for (int block = 1; restartBlocks.size() < 2 && block < 4000; ++block)
    {
        playBlocks (preview, 1);
        // The position only falls when a new pass has begun, so a smaller value than the last
        // marks a restart.
        if (preview.getPlayStep() < previous)
            restartBlocks.push_back (block);
        previous = preview.getPlayStep();
    }

    const double samplesPerStep = PreviewTiming::samplesPerStep (previewRate);
    ASSERT_EQ (restartBlocks.size(), 2u);
    // A restart is noticed at the end of the block it falls in, so the measured length can be off
    // by up to one block.
    EXPECT_NEAR (restartBlocks[0] * blockSize, 32 * samplesPerStep, blockSize);
    EXPECT_NEAR ((restartBlocks[1] - restartBlocks[0]) * blockSize, 64 * samplesPerStep, blockSize);
}

TEST (IdeaSession, GenerateAllKeepsLockedPartsAndSkipsTheirDraws)
{
    MusicalState idea;
    juce::Random first (seed);
    generateAllParts (idea, first);

    using Generator = void (*) (MusicalState&, juce::Random&);
    // generateDrums returns its notes and doesn't write them to the state, so this wrapper gives
    // it the form of the other generators.
    const Generator drums = [] (MusicalState& state, juce::Random& random)
    {
        state.drums = generateDrums (state.style, state.bars, state.drumsDensity, random);
    };
    struct Case { Part locked; std::vector<Generator> others; bool newDrums; };
    // The locked part is missing from its row's list. Its draws are skipped, not made and thrown
    // away, so with the bass locked the arp takes the numbers that come straight after the chords.
    const std::vector<Case> cases {
        { Part::Chords, { &generateBass, &generateArp, &generateMelody }, true },
        { Part::Bass,   { &generateChords, &generateArp, &generateMelody }, true },
        { Part::Melody, { &generateChords, &generateBass, &generateArp }, true },
        { Part::Drums,  { &generateChords, &generateBass, &generateArp, &generateMelody }, false },
    };

    for (const auto& c : cases)
    {
        auto locked = idea;
        setLocked (locked, c.locked, true);

        auto viaGenerateAll = locked;
        // Another seed than the first idea's, so that parts left unlocked come out new and a kept
        // part stands out.
        juce::Random random (seed + 1);
        generateAllParts (viaGenerateAll, random);

        auto byHand = locked;
        // generateAllParts records the seed it was given, so the copy made by hand needs it too
        // for the whole states to be equal.
        byHand.seed = seed + 1;
        juce::Random sameRandom (seed + 1);
        auto drumRandom = drumRandomFor (sameRandom);
        for (const auto generator : c.others)
            generator (byHand, sameRandom);
        if (c.newDrums)
            drums (byHand, drumRandom);

        EXPECT_EQ (viaGenerateAll, byHand) << partInfo (c.locked).name;
        // The chords are a list of chords and not of notes, so they are compared directly and not
        // through noteListFor.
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
    // The chords differ, which shows that the command really ran and the bass was kept by its
    // lock.
    EXPECT_NE (session.getState().chords, before.chords);

    // A lock holds against Generate All only. Asking for the part by name replaces it, and the
    // lock stays on for the next Generate All.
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
    // Two bars go four times into eight, so the list is four times as long and covers 8 * 16 = 128
    // steps.
    ASSERT_EQ (chords.size(), twoBars.size() * 4);
    EXPECT_EQ (chordsLength (chords), 128);
    // The index wraps at the length of the first list: if two bars held 2 chords, chord 5 would
    // equal chord 1.
    for (std::size_t i = 0; i < chords.size(); ++i)
        EXPECT_EQ (chords[i].pitches, twoBars[i % twoBars.size()].pitches);
    // The parts written over the repeated chords must end inside the eight bars as well.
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
    chords.mode = Mode::Major;
    // Each chord has its root, its pitches, its start and its length in steps; two of 16 fill the
    // 2 bars. Both triads are minor although the mode given is Major, so a mode guessed from the
    // notes would fail the check below.
    chords.chords = { { 57, { 57, 60, 64 }, 0, 16 }, { 62, { 62, 65, 69 }, 16, 16 } };
    session.importPart (chords);

    const auto& state = session.getState();
    EXPECT_EQ (state.chords, chords.chords);
    EXPECT_EQ (state.bars, 2);
    EXPECT_EQ (state.key, 57);
    EXPECT_EQ (modeOf (state), Mode::Major);
    EXPECT_TRUE (session.isPartLocked (TrackKind::Chords));
    // The import is an entry of its own after the first Generate All, so it can be undone.
    EXPECT_EQ (session.getHistory().size(), 2);
    EXPECT_EQ (session.getHistory()[1].label, "Import Chords");

    // The imported chords survive because of the lock, and the new bass follows the imported
    // length: 2 bars are 32 steps.
    session.generateAll();
    EXPECT_EQ (session.getState().chords, chords.chords);
    for (const auto& note : session.getState().bass)
        EXPECT_LE (note.start + note.length, 32);
}
