/*
 * Drives an IdeaSession through the commands that build and change a song of sections, and
 * compares the resulting state, history and playback with expected ones. The state's own fields
 * (bars, chords, melody, drums) hold the parts of the section shown, so songSections and partsOf
 * are used to read the song whichever section that is. The later tests send such a song through
 * SavedIdeaFormat and SavedIdeaTree, damage the tree, and push lengths against the 256-bar limit.
 * Many expected values rest on two sessions with the same seed making the same draws, so the order
 * of generating calls matters.
 */
#include "session/IdeaSession.h"
#include "session/SavedIdea.h"
#include "session/SavedIdeaRules.h"
#include "session/SavedIdeaTree.h"

#include "generation/SectionGenerator.h"
#include "model/PartLength.h"
#include "model/SongSections.h"
#include "preview/PreviewPlayer.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // Fixed, so that a second session given the same commands generates the same parts and can
    // stand as the expected result.
    constexpr juce::int64 seed = 20270104;

    Arrangement arrangementIn (const IdeaSession& session)
    {
        // Goes through songSections rather than state.sections, because that list is empty while
        // the idea is a single section A.
        return arrangementOf (songSections (session.getState()));
    }

    // A session with an idea and a song of three sections: A 8, Intro 4 (shown), B 8.
    struct Song
    {
        IdeaSession session { {}, seed };

        Song()
        {
            session.generateInitialHook();
            session.addSection (SectionKind::B, 8);
            // A new section goes in after the one shown and is then shown itself. With B shown,
            // the Intro would land last; going back to A first puts it at index 1 and moves B to
            // 2.
            session.showSection (0);
            session.addSection (SectionKind::Intro, 4);
        }
    };

    // A state's every section's parts, whichever is shown.
    std::vector<SectionParts> partsOf (const MusicalState& state) { return songSections (state); }
}

TEST (SongSections, ANewIdeaIsOneSectionAOfItsLength)
{
    IdeaSession session ({}, seed);
    session.generateInitialHook();
    const auto& state = session.getState();

    // A lone section A is stored as no sections at all. The arrangement then has to come from
    // state.bars, and joining the song or taking its idea must give back the very same state.
    EXPECT_TRUE (state.sections.empty());
    EXPECT_EQ (arrangementIn (session), arrangement::single (state.bars));
    EXPECT_EQ (joinedSong (state), state);
    EXPECT_EQ (songIdea (state), state);
}

TEST (SongSections, EachCommandIsOneEntryWithItsLabelAndShowsWhatItSays)
{
    Song song;
    auto& session = song.session;
    EXPECT_EQ (arrangementIn (session), (Arrangement { { SectionKind::A, 8 }, { SectionKind::Intro, 4 }, { SectionKind::B, 8 } }));
    EXPECT_EQ (session.getState().shownSection, 1);
    EXPECT_EQ (session.getState().bars, 4);

    // The added section is its kind generated from the idea, at its place.
    const auto idea = songIdea (session.getState());
    // The call takes the idea, the section and its place but nothing from the session, so it can
    // be repeated here to rebuild what the command made.
    const auto intro = generateSection (idea, { SectionKind::Intro, 4 }, 1);
    EXPECT_EQ (session.getState().chords, intro.chords);
    EXPECT_EQ (session.getState().drums, intro.drums);
    EXPECT_TRUE (session.getState().melody.empty());

    // Traced from A 8, Intro 4, B 8: the copy of B lands at 3, then moves to 0, giving B, A,
    // Intro, B. A at 1 grows to 16 bars, and deleting index 2 takes out the Intro.
    EXPECT_TRUE (session.duplicateSection (2));
    EXPECT_EQ (session.getState().shownSection, 3);
    EXPECT_TRUE (session.moveSection (3, 0));
    EXPECT_EQ (session.getState().shownSection, 0);
    EXPECT_TRUE (session.setSectionBars (1, 16));
    EXPECT_TRUE (session.deleteSection (2));
    EXPECT_EQ (arrangementIn (session), (Arrangement { { SectionKind::B, 8 }, { SectionKind::A, 16 }, { SectionKind::B, 8 } }));

    // Song's own showSection call leaves no entry, so its two additions are entries 2 and 3 and
    // the four commands here follow as 4 to 7.
    EXPECT_EQ (session.getHistory().labels(), juce::StringArray ({ "1. Initial hook", "2. Add Section", "3. Add Section",
                                                                  "4. Duplicate Section", "5. Move Section",
                                                                  "6. Section Length", "7. Delete Section" }));

    // Undo brings back the song as it was before each change.
    session.previousState();
    // The step back undoes only the deletion, so the Intro is in the song again: four sections,
    // not three.
    EXPECT_EQ (arrangementIn (session).size(), 4u);
}

TEST (SongSections, RefusedCommandsChangeNothing)
{
    Song song;
    auto& session = song.session;
    const auto before = session.getState();
    const auto entries = session.getHistory().size();

    // The song has indices 0 to 2 and is asked for lengths just outside 2 to 32 bars. Moving a
    // section to its own place and setting the length it already has are in range, but are refused
    // as well, so no entry is made for a change that changes nothing.
    const std::pair<const char*, std::function<bool()>> refused[] = {
        { "add too short",      [&] { return session.addSection (SectionKind::B, 1); } },
        { "add too long",       [&] { return session.addSection (SectionKind::B, 33); } },
        { "duplicate -1",       [&] { return session.duplicateSection (-1); } },
        { "duplicate 3",        [&] { return session.duplicateSection (3); } },
        { "delete 3",           [&] { return session.deleteSection (3); } },
        { "move out of range",  [&] { return session.moveSection (0, 3); } },
        { "move to itself",     [&] { return session.moveSection (1, 1); } },
        { "length 1",           [&] { return session.setSectionBars (0, 1); } },
        { "length 33",          [&] { return session.setSectionBars (0, 33); } },
        { "length same",        [&] { return session.setSectionBars (0, 8); } },
        { "show 3",             [&] { return session.showSection (3); } },
    };
    for (const auto& [name, command] : refused)
    {
        EXPECT_FALSE (command()) << name;
        EXPECT_EQ (session.getState(), before) << name;
        EXPECT_EQ (session.getHistory().size(), entries) << name;
    }

    // Sixteen sections at most, 256 bars at most; the last section left cannot go.
    IdeaSession full ({}, seed);
    full.generateInitialHook();
    for (int i = 1; i < arrangement::mostSections; ++i)
        ASSERT_TRUE (full.addSection (SectionKind::B, 16)) << i;
    // The total is 248 bars, so the two-bar section refused next would still fit in 256: it is the
    // count of sixteen that stops it. For the length changes the count plays no part: 240 + 17 is
    // one bar too many, 240 + 16 just fits.
    EXPECT_EQ (arrangement::totalBars (arrangementIn (full)), 8 + 15 * 16);
    EXPECT_FALSE (full.addSection (SectionKind::B, 2));
    EXPECT_FALSE (full.setSectionBars (0, 17));   // 257 bars
    EXPECT_TRUE (full.setSectionBars (0, 16));

    IdeaSession single ({}, seed);
    single.generateInitialHook();
    EXPECT_FALSE (single.deleteSection (0));
}

TEST (SongSections, EditsLocksAndGenerationStayInTheSectionShown)
{
    Song song;
    auto& session = song.session;
    // A copy of all three sections' parts, taken before any edit, so that later changes to the
    // session cannot reach it.
    const auto before = partsOf (session.getState());

    // Intro shown: an edit of its melody, a lock, then B shown and generated anew.
    ASSERT_TRUE (session.editNotes (Part::Melody, { { 72, 0, 4, 100 } }));
    session.showSection (2);
    EXPECT_EQ (session.getState().bars, 8);
    session.setPartLocked (TrackKind::Drums, true);
    // Has to be copied between the lock and Generate All, which works on this same state.
    const auto lockedDrums = session.getState().drums;
    session.generateAll();
    // Song leaves three entries and the edit adds the fourth. Generate All being the fifth shows
    // that neither showing a section nor locking a part adds one.
    EXPECT_EQ (session.getHistory().labels()[session.getHistory().size() - 1], "5. Generate All");

    const auto after = partsOf (session.getState());
    EXPECT_EQ (after[0], before[0]);                                            // A untouched
    EXPECT_EQ (after[1].melody, (std::vector<NoteEvent> { { 72, 0, 4, 100 } }));   // the edit kept in Intro
    // Nothing here locks the melody by command: the edit itself does, and the lock stays with the
    // Intro when B is shown.
    EXPECT_TRUE (after[1].locked[(std::size_t) partIndex (Part::Melody)]);
    EXPECT_EQ (after[1].chords, before[1].chords);
    EXPECT_EQ (after[2].drums, lockedDrums);                                    // B's lock kept
    EXPECT_NE (after[2].melody, before[2].melody);                              // a fresh draw of B
    EXPECT_EQ (after[2].chords, before[2].chords);                              // B keeps the idea's chords

    // Showing each section in turn and back changes no section.
    for (int i : { 0, 1, 2, 1 })
        ASSERT_TRUE (session.showSection (i));
    EXPECT_EQ (partsOf (session.getState()), after);
}

TEST (SongSections, GenerateAllOnSectionAIsTodaysAndTheOthersKeepTheirParts)
{
    Song song;
    auto& session = song.session;
    session.showSection (0);
    const auto before = partsOf (session.getState());

    // The same seed and generating commands without any sections. The parts match only as long as
    // adding and showing sections leaves undisturbed what Generate All draws next.
    IdeaSession plain ({}, seed);
    plain.generateInitialHook();
    plain.generateAll();

    session.generateAll();
    const auto after = partsOf (session.getState());
    EXPECT_EQ (session.getState().chords, plain.getState().chords);
    EXPECT_EQ (session.getState().melody, plain.getState().melody);
    EXPECT_EQ (session.getState().drums, plain.getState().drums);
    EXPECT_EQ (after[1], before[1]);
    EXPECT_EQ (after[2], before[2]);
}

TEST (SongSections, ASongLeftWithOneSectionAIsTheIdeaAgain)
{
    IdeaSession session ({}, seed);
    session.generateInitialHook();
    const auto idea = session.getState();

    ASSERT_TRUE (session.addSection (SectionKind::Drop, 4));
    ASSERT_TRUE (session.deleteSection (1));
    // Deleting the Drop must also bring back the empty list and the shown index and length of the
    // idea, or the whole-state comparison below fails.
    EXPECT_TRUE (session.getState().sections.empty());
    EXPECT_EQ (session.getState(), idea);

    // One section of another kind stays a song of it.
    ASSERT_TRUE (session.addSection (SectionKind::Drop, 4));
    ASSERT_TRUE (session.deleteSection (0));
    EXPECT_EQ (arrangementIn (session), (Arrangement { { SectionKind::Drop, 4 } }));
}

TEST (SongSections, ALengthChangeRepeatsOrCutsTheSectionsParts)
{
    Song song;
    auto& session = song.session;
    const auto intro = partsOf (session.getState())[1];   // 4 bars, shown
    const auto a = partsOf (session.getState())[0];       // 8 bars

    // One bar is 16 steps, so the Intro goes from 64 to 128 steps and its parts repeat once. A is
    // then cut from 128 steps to 32 while not shown, which must leave state.bars at the Intro's 8.
    ASSERT_TRUE (session.setSectionBars (1, 8));
    ASSERT_TRUE (session.setSectionBars (0, 2));
    const auto after = partsOf (session.getState());
    EXPECT_EQ (session.getState().bars, 8);
    EXPECT_EQ (after[1].chords, loopedToLength (intro.chords, 64, 128));
    EXPECT_EQ (after[1].drums, loopedToLength (intro.drums, 64, 128));
    EXPECT_EQ (after[0].melody, loopedToLength (a.melody, 128, 32));
    EXPECT_TRUE (SavedIdeaRules::stateFits (session.getState()));
}

TEST (SongSections, WithSongOnAPlayingPreviewPlaysTheJoinedSongAndKeepsPlayingItThroughChanges)
{
    // Declared before the session, which is given its address: locals are destroyed in reverse
    // order, so the player outlives the session.
    PreviewPlayer preview;
    IdeaSession session ({}, seed, &preview);
    session.generateInitialHook();
    session.addSection (SectionKind::B, 8);
    session.setSong (true);
    preview.prepare (44100.0);
    preview.startPlayback (TrackKind::All, session.playedState());

    EXPECT_EQ (session.playedState(), joinedSong (session.getState()));
    EXPECT_EQ (session.playedState().bars, 16);

    // Past the first section's 128 steps, the song goes on; an edit continues it at its step.
    juce::AudioBuffer<float> buffer (2, 512);
    // Step 140 lies 12 steps into B, which a preview of one 8-bar section could never reach. The
    // guard ends the loop if playback stalls, and the two assertions after it then report that.
    for (int guard = 0; guard < 100000 && preview.getPlayStep() < 140.0f; ++guard)
        preview.process (buffer);
    ASSERT_TRUE (preview.isPlaying());
    ASSERT_GE (preview.getPlayStep(), 140.0f);

    session.editNotes (Part::Melody, {});
    // One more block is processed so that the player has run with the edited song before its step
    // is checked. A restart would show as a step near 0.
    preview.process (buffer);
    EXPECT_TRUE (preview.isPlaying());
    EXPECT_GE (preview.getPlayStep(), 140.0f);

    // SONG off: the section shown again, 8 bars.
    session.setSong (false);
    EXPECT_EQ (session.playedState(), session.getState());
}

//==============================================================================
namespace
{
    SavedIdea savedSong()
    {
        Song song;
        song.session.editNotes (Part::Bass, { { 40, 0, 8, 90 } });
        SavedIdea idea;
        idea.state = song.session.getState();
        // Every entry is copied with its own state, so the saved history holds songs of different
        // sizes: one section at first, then two, then three.
        for (int i = 0; i < song.session.getHistory().size(); ++i)
            idea.history.push_back (song.session.getHistory()[i]);
        idea.historyIndex = song.session.getHistory().index();
        idea.song = true;
        return idea;
    }

    std::optional<SavedIdea> readTree (const juce::ValueTree& tree)
    {
        return SavedIdeaTree::read (tree);
    }
}

TEST (SongSections, ASavedSongComesBackWithItsSectionsHistoryAndSong)
{
    const auto idea = savedSong();
    const auto bytes = SavedIdeaFormat::write (idea);
    const auto restored = SavedIdeaFormat::read (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (restored.has_value());
    EXPECT_EQ (*restored, idea);
    // Entry 1 is the state after the first addition, A and B without the Intro, so sections are
    // restored for each history entry and not just for the current state.
    EXPECT_EQ (restored->history[1].state.sections.size(), 2u);

    // A new idea's tree has no sections and no song: as projects before them were saved.
    SavedIdea plain;
    plain.history.push_back ({ {}, "Initial hook" });
    const auto tree = SavedIdeaTree::write (plain);
    EXPECT_FALSE (tree.getChildWithName ("State").getChildWithName ("Sections").isValid());
    EXPECT_FALSE (tree.getChildWithName ("Preview").hasProperty ("song"));
}

TEST (SongSections, AProjectWithoutSectionsOpensAsOneSectionAAndBrokenSectionsAreRefused)
{
    const auto idea = savedSong();

    // Without the Sections trees: the idea, its shown section's parts, one section "A".
    auto tree = SavedIdeaTree::write (idea);
    // Recursive because history entries carry Sections trees of their own. It is a std::function
    // so that the lambda can call itself by name, and the copied child still refers to the same
    // node, so removals reach the real tree.
    std::function<void (juce::ValueTree&)> removeSections = [&] (juce::ValueTree& node)
    {
        node.removeChild (node.getChildWithName ("Sections"), nullptr);
        for (auto child : node)
            removeSections (child);
    };
    removeSections (tree);
    const auto old = readTree (tree);
    ASSERT_TRUE (old.has_value());
    EXPECT_TRUE (old->state.sections.empty());
    EXPECT_EQ (old->state.shownSection, 0);
    // The song was saved with the Intro shown, so the Intro's chords are what remains as the
    // single section.
    EXPECT_EQ (old->state.chords, idea.state.chords);

    using Break = std::function<void (juce::ValueTree&)>;
    // Each break does one kind of damage to a valid song of three sections. Index 3 is the first
    // one out of range, and 14 copies of the first section make 17 while the total is only 20 + 14
    // * 8 = 132 bars, so the count alone is at fault.
    const std::pair<const char*, Break> breaks[] = {
        { "shown out of range", [] (juce::ValueTree& s) { s.setProperty ("shown", 3, nullptr); } },
        { "shown missing",      [] (juce::ValueTree& s) { s.removeProperty ("shown", nullptr); } },
        { "bars 1",             [] (juce::ValueTree& s) { s.getChild (0).setProperty ("bars", 1, nullptr); } },
        { "bars missing",       [] (juce::ValueTree& s) { s.getChild (2).removeProperty ("bars", nullptr); } },
        { "broken notes",       [] (juce::ValueTree& s) { s.getChild (2).getChildWithName ("Melody").setProperty ("count", 999, nullptr); } },
        { "no drums",           [] (juce::ValueTree& s) { s.getChild (0).removeChild (s.getChild (0).getChildWithName ("Drums"), nullptr); } },
        { "seventeen sections", [] (juce::ValueTree& s) { for (int i = 0; i < 14; ++i) s.appendChild (s.getChild (0).createCopy(), nullptr); } },
    };
    for (const auto& [name, breakIt] : breaks)
    {
        // Written anew for each case, since a ValueTree is a handle to shared data: the change
        // made through `sections` alters `broken` itself and would carry over to the next case.
        auto broken = SavedIdeaTree::write (idea);
        auto sections = broken.getChildWithName ("State").getChildWithName ("Sections");
        ASSERT_TRUE (sections.isValid()) << name;
        breakIt (sections);
        EXPECT_FALSE (readTree (broken).has_value()) << name;
    }

    // A kind this version does not know reads as "A".
    auto unknown = SavedIdeaTree::write (idea);
    // Child 2 is B, so reading it back as A shows the fallback at work and not the kind it had
    // before.
    unknown.getChildWithName ("State").getChildWithName ("Sections").getChild (2).setProperty ("kind", "Chorus", nullptr);
    const auto read = readTree (unknown);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->state.sections[2].section.kind, SectionKind::A);
}

TEST (SongSections, TheLengthSettingKeepsASongWithin256Bars)
{
    IdeaSession session ({}, seed);
    session.generateInitialHook();
    for (int i = 1; i < arrangement::mostSections; ++i)
        ASSERT_TRUE (session.addSection (SectionKind::B, 16));   // 8 + 240 bars, the last shown

    session.setBars (32);
    // The other fifteen sections take 8 + 14 * 16 = 232 bars, which leaves 24 of the 256 for the
    // one shown.
    EXPECT_EQ (session.getState().bars, 24);
    session.generateAll();
    EXPECT_EQ (arrangement::totalBars (arrangementIn (session)), arrangement::mostBars);
    EXPECT_TRUE (SavedIdeaRules::stateFits (session.getState()));

    // Imported chords of 32 bars: cut to the 24 the song has room for.
    ImportedPart chords;
    chords.part = Part::Chords;
    chords.bars = 32;
    for (int bar = 0; bar < 32; bar += 2)
        chords.chords.push_back ({ 57, { 57, 60, 64 }, bar * 16, 32 });
    // Back to 16 bars first, so that the 24 expected below must come from the import and not from
    // the length set earlier.
    session.setSectionBars (15, 16);
    session.importPart (chords);
    EXPECT_EQ (session.getState().bars, 24);
    // The import holds sixteen chords of 32 steps, two bars each; 24 bars have room for the first
    // twelve.
    EXPECT_EQ (session.getState().chords.size(), 12u);
    EXPECT_EQ (arrangement::totalBars (arrangementIn (session)), arrangement::mostBars);
    EXPECT_TRUE (SavedIdeaRules::stateFits (session.getState()));
}

TEST (SongSections, ALengthChangeAfterLengthStartsFromTheLengthThePartsWereMadeFor)
{
    Song song;
    auto& session = song.session;
    const auto intro = partsOf (session.getState())[1];   // 4 bars, shown
    session.setBars (8);                                    // the setting only: the parts stay 4 bars

    ASSERT_TRUE (session.setSectionBars (1, 6));
    // The Intro's parts fill 64 steps although state.bars says 8 by now. Looping from 64 to 96
    // repeats their first two bars; taking 128 as the old length would merely cut, and leave the
    // last two of the six bars empty.
    EXPECT_EQ (session.getState().chords, loopedToLength (intro.chords, 64, 96));
    EXPECT_EQ (chordsLength (session.getState().chords), 96);
}
