#include "session/IdeaSession.h"
#include "session/SavedIdea.h"
#include "session/SavedIdeaRules.h"
#include "session/SavedIdeaTree.h"

#include "generation/IdeaGenerator.h"
#include "generation/StyleCatalogue.h"
#include "preview/PreviewPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    // An idea as a session leaves it: `entries` generations of `bars` bars in changing
    // styles and modes, some of one part only, the history positioned one entry
    // before the newest, and the length changed since (so that the current chords
    // no longer match it).
    SavedIdea ideaWithHistory (juce::int64 seed, int entries, int bars)
    {
        IdeaSession session ({}, seed);
        session.setBars (bars);
        session.generateInitialHook();

        for (int i = 1; i < entries; ++i)
        {
            session.setStyle (styleNames()[(int) ((seed + i) % numStyles)]);
            session.setMode (modeFromIndex (i % modeCount));
            session.setPartDensity (TrackKind::Bass, partDensityFromIndex (i % partDensityCount));
            session.setPartDensity (TrackKind::Drums, partDensityFromIndex ((i + 1) % partDensityCount));
            session.setSwing (i * 13);
            session.setVoicing (chordVoicingFromIndex (i % chordVoicingCount));
            session.setPartLocked (TrackKind::Melody, i % 2 == 0);
            session.setKey (30 + 7 * i);
            session.setBars (bars);

            if (i % 4 == 3)
                session.generateCurrent (TrackKind::Bass);
            else
                session.generateAll();
        }

        session.previousState();
        session.setBars (bars == 2 ? 4 : bars - 2);

        SavedIdea idea;
        idea.state = session.getState();
        for (int i = 0; i < session.getHistory().size(); ++i)
            idea.history.push_back (session.getHistory()[i]);
        idea.historyIndex = session.getHistory().index();
        idea.parts = { { { 0.25f, 3 }, { 1.0f, 0 }, { 0.0f, 6 }, { 0.7f, 2 }, { 0.5f, 1 } } };
        idea.loopEnabled = true;
        idea.exportFolder = juce::String (juce::CharPointer_UTF8 ("/home/producer/Ideen f\xc3\xbcr Lo-Fi"));
        idea.importFolder = juce::String (juce::CharPointer_UTF8 ("/home/producer/Samples/Akkorde \xc3\xa4lter"));
        return idea;
    }

    juce::MemoryBlock bytesOf (const juce::ValueTree& tree, std::int32_t formatVersion = SavedIdeaFormat::version)
    {
        juce::MemoryBlock treeData;
        {
            juce::MemoryOutputStream out (treeData, false);
            tree.writeToStream (out);
        }
        return SavedIdeaFormat::writeTreeData (treeData, formatVersion);
    }

    std::optional<SavedIdea> readBack (const juce::MemoryBlock& bytes)
    {
        return SavedIdeaFormat::read (bytes.getData(), bytes.getSize());
    }
}

TEST (SavedIdea, GeneratedIdeasOfEveryLengthComeBackExactlyAndWriteTheSameBytesAgain)
{
    for (int bars : { 2, 3, 8, 13, 32 })
    {
        for (juce::int64 seed : { 1, 2, 3 })
        {
            const auto idea = ideaWithHistory (seed * 100 + bars, 6, bars);
            ASSERT_EQ (idea.history.size(), 6u);
            ASSERT_NE (idea.state.bars * 16, idea.state.chords.back().start + idea.state.chords.back().length);

            const auto bytes = SavedIdeaFormat::write (idea);
            const auto restored = readBack (bytes);
            ASSERT_TRUE (restored.has_value()) << bars << " bars, seed " << seed;
            EXPECT_TRUE (*restored == idea) << bars << " bars, seed " << seed;
            EXPECT_EQ (SavedIdeaFormat::write (*restored), bytes);
        }
    }

    // Labels of any text, and an entry with empty parts.
    auto idea = ideaWithHistory (9, 2, 8);
    idea.history[0].label = juce::String (juce::CharPointer_UTF8 ("Hook \xe2\x80\x94 \xf0\x9f\x8e\xb9 \"quoted\"\n"));
    idea.history[1].state.melody.clear();
    idea.history[1].state.chords.clear();
    const auto restored = readBack (SavedIdeaFormat::write (idea));
    ASSERT_TRUE (restored.has_value());
    EXPECT_TRUE (*restored == idea);
}

TEST (SavedIdea, AFullHistoryOfThirtyIdeasOfThirtyTwoBarsStaysUnder64KB)
{
    const auto idea = ideaWithHistory (20261216, 30, 32);
    ASSERT_EQ (idea.history.size(), 30u);

    const auto bytes = SavedIdeaFormat::write (idea);
    EXPECT_LT (bytes.getSize(), 64u * 1024u);
    EXPECT_TRUE (readBack (bytes).has_value());
}

// Settings out of range are kept within it exactly as the setters keep them, and
// names this version does not know are read as the setters and the generators
// would take them; none of these refuses the idea.
TEST (SavedIdea, SettingsOutOfRangeAreKeptWithinItAsTheSettersKeepThem)
{
    const auto original = ideaWithHistory (5, 3, 8);

    struct Case
    {
        const char* name;
        std::function<void (juce::ValueTree&)> change;
        std::function<void (SavedIdea&)> expected;
    };

    auto setting = [] (const char* property, juce::var value)
    {
        return [property, value] (juce::ValueTree& tree) { tree.getChildWithName ("State").setProperty (property, value, nullptr); };
    };
    auto partSetting = [] (const char* part, const char* property, juce::var value)
    {
        return [=] (juce::ValueTree& tree) { tree.getChildWithName ("Preview").getChildWithName (part).setProperty (property, value, nullptr); };
    };
    auto importFolder = [] (juce::var value)
    {
        return [value] (juce::ValueTree& tree) { tree.setProperty ("importFolder", value, nullptr); };
    };
    const auto noImportFolder = [] (SavedIdea& i) { i.importFolder = {}; };

    const Case cases[] = {
        { "key below", setting ("key", 3), [] (SavedIdea& i) { i.state.key = 24; } },
        { "key above", setting ("key", 200), [] (SavedIdea& i) { i.state.key = 108; } },
        { "bars below", setting ("bars", -4), [] (SavedIdea& i) { i.state.bars = 2; } },
        { "bars above", setting ("bars", 33), [] (SavedIdea& i) { i.state.bars = 32; } },
        { "style outside the catalogue", setting ("style", "liquid dnb "), [] (SavedIdea& i) { i.state.style = "liquid dnb "; } },
        { "mode of a newer version", setting ("mode", "super-locrian"), [] (SavedIdea& i) { setMode (i.state, Mode::Minor); } },
        { "one of the seven modes", setting ("mode", "dorian"), [] (SavedIdea& i) { setMode (i.state, Mode::Dorian); } },
        { "swing above", setting ("swing", 90), [] (SavedIdea& i) { i.state.swing = 75; } },
        { "density of a newer version", setting ("bassDensity", "frantic"), [] (SavedIdea& i) { i.state.bassDensity = PartDensity::Normal; } },
        { "voicing of a newer version", setting ("voicing", "drop-3"), [] (SavedIdea& i) { i.state.voicing = ChordVoicing::AsGenerated; } },
        { "voicing missing (saved before it was kept)",
          [] (juce::ValueTree& tree) { tree.getChildWithName ("State").removeProperty ("voicing", nullptr); },
          [] (SavedIdea& i) { i.state.voicing = ChordVoicing::AsGenerated; } },
        { "sound below", partSetting ("Melody", "sound", -1), [] (SavedIdea& i) { i.parts[1].sound = 0; } },
        { "sound above", partSetting ("Arp", "sound", 8), [] (SavedIdea& i) { i.parts[3].sound = 7; } },
        { "volume above", partSetting ("Chords", "volume", 1.5), [] (SavedIdea& i) { i.parts[0].volume = 1.0f; } },
        { "volume below", partSetting ("Bass", "volume", -0.5), [] (SavedIdea& i) { i.parts[2].volume = 0.0f; } },
        { "volume NaN", partSetting ("Bass", "volume", std::nan ("")), [] (SavedIdea& i) { i.parts[2].volume = 0.0f; } },
        { "volume as an integer", partSetting ("Chords", "volume", 0), [] (SavedIdea& i) { i.parts[0].volume = 0.0f; } },
        { "import folder relative", importFolder ("Music/loops"), noImportFolder },
        { "import folder empty", importFolder (""), noImportFolder },
        { "import folder beyond the limit", importFolder ("/" + juce::String::repeatedString ("d", SavedIdeaRules::longestPath)), noImportFolder },
        { "import folder not a text", importFolder (42), noImportFolder },
        { "import folder missing (saved before it was kept)",
          [] (juce::ValueTree& tree) { tree.removeProperty ("importFolder", nullptr); }, noImportFolder },
    };

    for (const auto& c : cases)
    {
        auto tree = SavedIdeaTree::write (original);
        c.change (tree);
        auto expected = original;
        c.expected (expected);

        const auto restored = readBack (bytesOf (tree));
        ASSERT_TRUE (restored.has_value()) << c.name;
        EXPECT_TRUE (*restored == expected) << c.name;
    }
}

// The import folder is one optional property: an idea without one saves exactly the
// bytes it saved before the folder was kept, and an idea with one differs only by it.
TEST (SavedIdea, AnIdeaWithoutAnImportFolderSavesAsBeforeItWasKept)
{
    const auto withFolder = ideaWithHistory (7, 3, 8);
    auto withoutFolder = withFolder;
    withoutFolder.importFolder = {};

    EXPECT_FALSE (SavedIdeaTree::write (withoutFolder).hasProperty ("importFolder"));

    auto tree = SavedIdeaTree::write (withFolder);
    EXPECT_EQ (tree.getProperty ("importFolder").toString(), withFolder.importFolder);
    tree.removeProperty ("importFolder", nullptr);
    EXPECT_EQ (bytesOf (tree), SavedIdeaFormat::write (withoutFolder));
}

// Likewise the voicing: a state voiced as generated writes none.
// A project saved before the drums were a part holds no Drums trees and no drums
// density: it opens with no drums in the state and in every history entry, the drums
// at normal density, and the drums' preview as a new idea has it.
TEST (SavedIdea, AProjectSavedBeforeTheDrumsOpensWithoutDrumsUntilTheNextGeneration)
{
    const auto idea = ideaWithHistory (11, 6, 8);
    ASSERT_FALSE (idea.state.drums.empty());

    auto tree = SavedIdeaTree::write (idea);
    std::function<void (juce::ValueTree&)> removeDrums = [&] (juce::ValueTree& node)
    {
        node.removeProperty ("drumsDensity", nullptr);
        node.removeChild (node.getChildWithName ("Drums"), nullptr);
        for (auto child : node)
            removeDrums (child);
    };
    removeDrums (tree);

    const auto restored = readBack (bytesOf (tree));
    ASSERT_TRUE (restored.has_value());

    auto expected = idea;
    const auto withoutDrums = [] (MusicalState& state)
    {
        state.drums.clear();
        state.drumsDensity = PartDensity::Normal;
    };
    withoutDrums (expected.state);
    for (auto& entry : expected.history)
        withoutDrums (entry.state);
    expected.parts[(size_t) partIndex (Part::Drums)] = { 1.0f, PreviewPlayer::initialSoundOf (Part::Drums) };
    EXPECT_EQ (*restored, expected);

    // Broken drums refuse the idea as any other part's would.
    tree = SavedIdeaTree::write (idea);
    tree.getChildWithName ("State").getChildWithName ("Drums").setProperty ("count", 1000, nullptr);
    EXPECT_FALSE (readBack (bytesOf (tree)).has_value());
}

TEST (SavedIdea, AStateVoicedAsGeneratedSavesNoVoicing)
{
    auto idea = ideaWithHistory (8, 1, 8);
    ASSERT_EQ (idea.state.voicing, ChordVoicing::AsGenerated);
    EXPECT_FALSE (SavedIdeaTree::write (idea).getChildWithName ("State").hasProperty ("voicing"));

    idea.state.voicing = ChordVoicing::Open;
    EXPECT_EQ (SavedIdeaTree::write (idea).getChildWithName ("State").getProperty ("voicing").toString(), "open");
}

TEST (SavedIdea, DataOfANewerVersionIsReadAsFarAsItIsUnderstood)
{
    const auto original = ideaWithHistory (11, 4, 16);
    auto tree = SavedIdeaTree::write (original);

    // Settings, nodes and per-note columns that later versions may add.
    tree.setProperty ("hostSync", true, nullptr);
    tree.getChildWithName ("State").setProperty ("density", 0.7, nullptr);
    tree.getChildWithName ("State").setProperty ("humanise", 12, nullptr);
    tree.getChildWithName ("State").getChildWithName ("Melody").setProperty ("probability", juce::MemoryBlock (64), nullptr);
    tree.getChildWithName ("Preview").getChildWithName ("Bass").setProperty ("locked", true, nullptr);
    tree.appendChild (juce::ValueTree ("MidiOut", { { "channel", 3 } }, { juce::ValueTree ("Route") }), nullptr);
    tree.getChildWithName ("History").addChild (juce::ValueTree ("Bookmark"), 0, nullptr);

    const auto restored = readBack (bytesOf (tree, SavedIdeaFormat::version + 5));
    ASSERT_TRUE (restored.has_value());
    EXPECT_TRUE (*restored == original);
}

namespace
{
    // An idea's state with `notesPerPart` notes in each of melody, bass and arp, all
    // within the rules: dense material as only imports bring it.
    MusicalState denseState (int notesPerPart, int seed)
    {
        MusicalState state;
        juce::Random random (seed);
        generateAllParts (state, random);

        for (auto* notes : { &state.melody, &state.bass, &state.arp })
        {
            notes->clear();
            for (int i = 0; i < notesPerPart; ++i)
                notes->push_back ({ (i * 7 + seed) % 128, (i / 128) % SavedIdeaRules::longestSpan, 1 + i % 16, 1 + (i + seed) % 127 });
        }
        return state;
    }

    // `count` dense entries labelled "1", "2", ..., positioned at `position`, the state the
    // one at the position.
    SavedIdea denseIdea (int count, int position, int notesPerPart)
    {
        SavedIdea idea;
        for (int i = 0; i < count; ++i)
            idea.history.push_back ({ denseState (notesPerPart, i + 1), juce::String (i + 1) });
        idea.historyIndex = position;
        idea.state = idea.history[(size_t) position].state;
        return idea;
    }

    size_t treeBytes (const SavedIdea& idea)
    {
        juce::MemoryOutputStream out;
        SavedIdeaTree::write (idea).writeToStream (out);
        return out.getDataSize();
    }

    std::vector<HistoryEntry> entries (const std::vector<HistoryEntry>& all, size_t from, size_t to)
    {
        return { all.begin() + (std::ptrdiff_t) from, all.begin() + (std::ptrdiff_t) to };
    }
}

// Whatever the generators write, at the edges of every setting, the reader takes back.
TEST (SavedIdea, IdeasGeneratedAtTheEdgesOfEverySettingAreRestored)
{
    for (const auto& style : styleNames())
    {
        for (int i = 0; i < modeCount; ++i)
        {
            for (const auto& [key, bars] : { std::pair { MusicalState::lowestKey, MusicalState::mostBars },
                                             std::pair { MusicalState::highestKey, MusicalState::fewestBars } })
            {
                IdeaSession session ({}, (juce::int64) (key * 1000 + i));
                session.setStyle (style);
                session.setMode (modeFromIndex (i));
                session.setKey (key);
                session.setBars (bars);
                session.setPartDensity (TrackKind::Arp, partDensityFromIndex (i % partDensityCount));
                session.generateInitialHook();
                session.generateCurrent (TrackKind::Melody);

                SavedIdea idea;
                idea.state = session.getState();
                for (int e = 0; e < session.getHistory().size(); ++e)
                    idea.history.push_back (session.getHistory()[e]);
                idea.historyIndex = session.getHistory().index();

                const auto written = SavedIdeaFormat::writeRestorable (idea);
                EXPECT_TRUE (written.isWhole()) << style << " " << i << " " << key;
                const auto restored = readBack (written.data);
                ASSERT_TRUE (restored.has_value()) << style << " " << i << " " << key;
                EXPECT_TRUE (*restored == idea) << style << " " << i << " " << key;
            }
        }
    }
}

// What breaks the rules the reader keeps is left out when writing, never written for the
// reader to refuse the whole project; what stays is restored exactly, and the result says.
TEST (SavedIdea, TheWriterLeavesOutWhatTheReaderWouldRefuseAndSaysSo)
{
    const auto original = ideaWithHistory (3, 5, 8);
    ASSERT_EQ (original.historyIndex, 3);

    auto overlapping = original.history[1].state;
    overlapping.chords[1].start -= 1;   // overlaps the chord before it

    struct Case
    {
        const char* name;
        std::function<void (SavedIdea&)> change;      // the idea given to the writer
        std::function<void (SavedIdea&)> expected;    // from the original: the idea restored
        int leftOutBroken, leftOutForSize;
        bool stateLeftOut;
    };

    const Case cases[] = {
        { "an entry with overlapping chords",
          [&] (SavedIdea& i) { i.history[1].state = overlapping; },
          [&] (SavedIdea& i) { i.history.erase (i.history.begin() + 1); i.historyIndex = 2; }, 1, 0, false },
        { "the current entry broken",
          [&] (SavedIdea& i) { i.history[3].state = overlapping; },
          [&] (SavedIdea& i) { i.history.erase (i.history.begin() + 3); }, 1, 0, false },
        { "the current state broken",
          [&] (SavedIdea& i) { i.state = overlapping; },
          [&] (SavedIdea& i) { i.state = i.history[3].state; }, 0, 0, true },
        { "a note beyond 32 bars",
          [&] (SavedIdea& i) { i.history[0].state.melody.push_back ({ 60, SavedIdeaRules::longestSpan, 4, 90 }); },
          [&] (SavedIdea& i) { i.history.erase (i.history.begin()); i.historyIndex = 2; }, 1, 0, false },
        { "a velocity of 0",
          [&] (SavedIdea& i) { i.history[4].state.arp.push_back ({ 60, 0, 4, 0 }); },
          [&] (SavedIdea& i) { i.history.pop_back(); }, 1, 0, false },
        { "a label beyond the limit",
          [&] (SavedIdea& i) { i.history[2].label = juce::String::repeatedString ("x", SavedIdeaRules::longestName + 1); },
          [&] (SavedIdea& i) { i.history.erase (i.history.begin() + 2); i.historyIndex = 2; }, 1, 0, false },
        { "31 entries",
          [&] (SavedIdea& i) { while (i.history.size() < 31) i.history.insert (i.history.begin(), i.history.back()); i.historyIndex = 29; },
          [&] (SavedIdea& i) { while (i.history.size() < 30) i.history.insert (i.history.begin(), i.history.back()); i.historyIndex = 28; }, 0, 1, false },
        { "no history",
          [&] (SavedIdea& i) { i.history.clear(); i.historyIndex = -1; },
          [&] (SavedIdea& i) { i.history = { { i.state, "Saved idea" } }; i.historyIndex = 0; }, 0, 0, false },
        { "a folder path beyond the limit",
          [&] (SavedIdea& i) { i.exportFolder = "/" + juce::String::repeatedString ("d", SavedIdeaRules::longestPath); },
          [&] (SavedIdea& i) { i.exportFolder = {}; }, 0, 0, false },
        { "an import folder beyond the limit",
          [&] (SavedIdea& i) { i.importFolder = "/" + juce::String::repeatedString ("d", SavedIdeaRules::longestPath); },
          [&] (SavedIdea& i) { i.importFolder = {}; }, 0, 0, false },
        { "an import folder not absolute",
          [&] (SavedIdea& i) { i.importFolder = "Samples/chords"; },
          [&] (SavedIdea& i) { i.importFolder = {}; }, 0, 0, false },
    };

    for (const auto& c : cases)
    {
        auto given = original;
        c.change (given);
        auto expected = original;
        c.expected (expected);

        const auto written = SavedIdeaFormat::writeRestorable (given);
        const auto restored = readBack (written.data);
        ASSERT_TRUE (restored.has_value()) << c.name;
        EXPECT_TRUE (*restored == expected) << c.name;
        EXPECT_EQ (written.entriesLeftOutBroken, c.leftOutBroken) << c.name;
        EXPECT_EQ (written.entriesLeftOutForSize, c.leftOutForSize) << c.name;
        EXPECT_EQ (written.stateLeftOut, c.stateLeftOut) << c.name;
        EXPECT_EQ (written.describe().isEmpty(), c.leftOutBroken + c.leftOutForSize == 0 && ! c.stateLeftOut) << c.name;

        // What was left out is never written: the tree written for `expected` is the same.
        EXPECT_EQ (written.data, SavedIdeaFormat::write (expected)) << c.name;
    }
}

// An idea beyond the 4 MB a restore takes keeps as many of its history entries as fit:
// the oldest go first, then (positioned at the first) the newest; the position's entry stays.
TEST (SavedIdea, AnIdeaTooLargeToRestoreKeepsTheEntriesThatFitAndSaysSo)
{
    constexpr int notesPerPart = 40000;   // some 600 KB of tree per state
    constexpr int count = 17;             // some 10 MB in all

    for (const int position : { count - 2, 0 })
    {
        const auto idea = denseIdea (count, position, notesPerPart);
        ASSERT_GT (treeBytes (idea), SavedIdeaRules::largestTreeBytes);

        const auto written = SavedIdeaFormat::writeRestorable (idea);
        EXPECT_LE (written.data.getSize(), SavedIdeaRules::largestSavedBytes);
        const auto restored = readBack (written.data);
        ASSERT_TRUE (restored.has_value()) << position;
        EXPECT_GT (written.entriesLeftOutForSize, 0);
        EXPECT_EQ (written.entriesKept, (int) restored->history.size());
        EXPECT_EQ (written.entriesKept + written.entriesLeftOutForSize, (int) idea.history.size());
        EXPECT_TRUE (written.describe().contains ("keeps " + juce::String (written.entriesKept) + " of "
                                                  + juce::String (idea.history.size()))) << written.describe();

        // The state and the position's entry stay, with the entries nearest it.
        EXPECT_TRUE (restored->state == idea.state);
        const auto kept = (size_t) written.entriesKept;
        const auto from = position == 0 ? (size_t) 0 : idea.history.size() - kept;
        auto expected = idea;
        expected.history = entries (idea.history, from, from + kept);
        expected.historyIndex = position - (int) from;
        EXPECT_TRUE (*restored == expected) << position;

        // No more was left out than needed: one more entry would not fit.
        auto oneMore = expected;
        oneMore.history = entries (idea.history, position == 0 ? 0 : from - 1, position == 0 ? kept + 1 : from + kept);
        oneMore.historyIndex = position == 0 ? 0 : expected.historyIndex + 1;
        EXPECT_GT (treeBytes (oneMore), SavedIdeaRules::largestTreeBytes);
    }

    // A state that alone is beyond it saves nothing rather than what a restore refuses.
    const auto huge = denseIdea (1, 0, 400000);
    const auto written = SavedIdeaFormat::writeRestorable (huge);
    EXPECT_TRUE (written.data.isEmpty());
    EXPECT_FALSE (written.describe().isEmpty());
}

// Texts come in through the setters cut to what a saved idea holds, so they always save.
TEST (SavedIdea, TheSettersKeepTextsWithinWhatASavedIdeaHolds)
{
    const auto longText = juce::String::repeatedString ("Liquid ", 100);
    const auto kept = longText.substring (0, SavedIdeaRules::longestName);

    IdeaSession session ({}, 5);
    session.generateInitialHook();
    session.setStyle (longText);
    session.storeHistory (longText);
    EXPECT_EQ (session.getState().style, kept);
    EXPECT_EQ (session.getHistory()[1].label, kept);

    SavedIdea idea;
    idea.state = session.getState();
    idea.history = { session.getHistory()[0], session.getHistory()[1] };
    idea.historyIndex = 1;
    const auto written = SavedIdeaFormat::writeRestorable (idea);
    EXPECT_TRUE (written.isWhole());
    const auto restored = readBack (written.data);
    ASSERT_TRUE (restored.has_value());
    EXPECT_TRUE (*restored == idea);
}
