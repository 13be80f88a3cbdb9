#include "session/IdeaSession.h"
#include "session/SavedIdea.h"
#include "session/SavedIdeaTree.h"

#include "generation/StyleCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>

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
            session.setSwing (i * 13);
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
        idea.parts = { { { 0.25f, 3 }, { 1.0f, 0 }, { 0.0f, 6 }, { 0.7f, 2 } } };
        idea.loopEnabled = true;
        idea.exportFolder = juce::String (juce::CharPointer_UTF8 ("/home/producer/Ideen f\xc3\xbcr Lo-Fi"));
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
        { "sound below", partSetting ("Melody", "sound", -1), [] (SavedIdea& i) { i.parts[1].sound = 0; } },
        { "sound above", partSetting ("Arp", "sound", 7), [] (SavedIdea& i) { i.parts[3].sound = 6; } },
        { "volume above", partSetting ("Chords", "volume", 1.5), [] (SavedIdea& i) { i.parts[0].volume = 1.0f; } },
        { "volume below", partSetting ("Bass", "volume", -0.5), [] (SavedIdea& i) { i.parts[2].volume = 0.0f; } },
        { "volume NaN", partSetting ("Bass", "volume", std::nan ("")), [] (SavedIdea& i) { i.parts[2].volume = 0.0f; } },
        { "volume as an integer", partSetting ("Chords", "volume", 0), [] (SavedIdea& i) { i.parts[0].volume = 0.0f; } },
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
