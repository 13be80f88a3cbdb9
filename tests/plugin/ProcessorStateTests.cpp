// The idea saved with the host's project and restored from it: the whole idea
// comes back, bad data changes nothing, and a restore from another thread
// reaches an open editor whole.

#include "EditorTestSupport.h"

#include "session/SavedIdeaRules.h"
#include "session/SavedIdeaTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    using Access = EditorTestAccess;
    constexpr std::array<TrackKind, numParts> parts { TrackKind::Chords, TrackKind::Melody, TrackKind::Bass, TrackKind::Arp, TrackKind::Drums };

    // A processor with everything changed from a fresh one: settings, preview sounds,
    // volumes and loop, and a history of five entries positioned at the third.
    void changeEverything (SorvelAudioProcessor& p)
    {
        p.setKey (61);
        p.setMinor (false);
        p.setStyle ("Deep House");
        p.setBars (16);
        p.generateAll();
        p.generateCurrent (TrackKind::Melody);
        p.setStyle ("Lo-Fi");
        p.generateAll();
        p.storeHistory ("Keeper");
        p.restoreHistory (2);
        p.setBars (4);

        p.setTrackVolume (TrackKind::Chords, 0.3f);
        p.setTrackVolume (TrackKind::Arp, 0.0f);
        p.setTrackSound (TrackKind::Melody, 5);
        p.setTrackSound (TrackKind::Bass, 1);
        p.setTrackSound (TrackKind::Drums, 4);
        p.setTrackVolume (TrackKind::Drums, 0.8f);
        p.setLoopEnabled (true);
    }

    void expectSameIdea (SorvelAudioProcessor& restored, SorvelAudioProcessor& original)
    {
        EXPECT_EQ (restored.getState(), original.getState());
        EXPECT_EQ (restored.getHistoryLabels(), original.getHistoryLabels());
        EXPECT_EQ (restored.getHistoryIndex(), original.getHistoryIndex());
        EXPECT_EQ (restored.isLoopEnabled(), original.isLoopEnabled());
        for (auto kind : parts)
        {
            EXPECT_EQ (restored.getTrackVolume (kind), original.getTrackVolume (kind));
            EXPECT_EQ (restored.getTrackSound (kind), original.getTrackSound (kind));
        }
    }

    //==============================================================================
    // Building bad data from good: the saved tree with one thing broken.
    juce::ValueTree child (juce::ValueTree tree, const char* path)
    {
        for (const auto& name : juce::StringArray::fromTokens (path, "/", {}))
            tree = tree.getChildWithName (name);
        return tree;
    }

    // A column's values: one byte or two (16-bit little-endian) per event.
    std::vector<std::int16_t> column (const juce::ValueTree& part, const char* name)
    {
        const auto* block = part.getProperty (name).getBinaryData();
        const auto count = (size_t) (int) part.getProperty ("count");
        std::vector<std::int16_t> values (std::strcmp (name, "pitches") == 0 ? block->getSize() : count);

        if (block->getSize() == values.size())
            std::copy_n (static_cast<const std::uint8_t*> (block->getData()), values.size(), values.begin());
        else
            std::memcpy (values.data(), block->getData(), block->getSize());

        return values;
    }

    // Writes a column two bytes per value; the part's count stays.
    void setColumn (juce::ValueTree part, const char* name, const std::vector<std::int16_t>& values)
    {
        part.setProperty (name, juce::MemoryBlock (values.data(), values.size() * 2), nullptr);
    }

    // Changes value `index` of a column.
    std::function<void (juce::ValueTree&)> changeValue (const char* path, const char* name, size_t index, std::int16_t value)
    {
        return [=] (juce::ValueTree& tree)
        {
            auto part = child (tree, path);
            auto values = column (part, name);
            values.at (index) = value;
            setColumn (part, name, values);
        };
    }

    std::function<void (juce::ValueTree&)> setProperty (const char* path, const char* name, juce::var value)
    {
        return [=] (juce::ValueTree& tree) { child (tree, path).setProperty (name, value, nullptr); };
    }

    std::function<void (juce::ValueTree&)> removeChild (const char* path, const char* name)
    {
        return [=] (juce::ValueTree& tree) { auto parent = child (tree, path); parent.removeChild (parent.getChildWithName (name), nullptr); };
    }

    juce::MemoryBlock treeData (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    // Tree data written by hand, as ValueTree::writeToStream lays it out, with counts
    // that no writer produces.
    juce::MemoryBlock handWritten (std::function<void (juce::MemoryOutputStream&)> write)
    {
        juce::MemoryOutputStream out;
        write (out);
        return SavedIdeaFormat::writeTreeData (out.getMemoryBlock());
    }

    juce::MemoryBlock randomBytes (juce::Random& rng, size_t size)
    {
        juce::MemoryBlock data (size);
        rng.fillBitsRandomly (data.getData(), data.getSize());
        return data;
    }

    juce::MemoryBlock withByte (juce::MemoryBlock data, size_t index, std::uint8_t value)
    {
        data[index] = (char) value;
        return data;
    }

    // Everything a damaged project, another plug-in's data or a forged state may hand
    // back, built from `good`, a valid saved idea.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> badData (const juce::MemoryBlock& good)
    {
        juce::Random rng (31);
        std::vector<std::pair<juce::String, juce::MemoryBlock>> cases;
        auto add = [&] (juce::String name, juce::MemoryBlock data) { cases.emplace_back (std::move (name), std::move (data)); };

        // Bytes that are not a saved idea.
        add ("one random byte", randomBytes (rng, 1));
        add ("random bytes", randomBytes (rng, 4096));
        add ("huge random data", randomBytes (rng, 16u << 20));
        add ("huge data behind a valid start", [&] { auto d = good; d.append (randomBytes (rng, 8u << 20).getData(), 8u << 20); return d; }());
        const char text[] = "<?xml version=\"1.0\"?><QuillfoldIdea/>";
        add ("text", juce::MemoryBlock (text, sizeof (text) - 1));

        // A saved idea cut short or damaged.
        for (size_t cut : { (size_t) 3, (size_t) 12, (size_t) 24, (size_t) 25, good.getSize() / 2, good.getSize() - 1 })
            add ("cut to " + juce::String ((int) cut) + " bytes", juce::MemoryBlock (good.getData(), cut));
        add ("a byte more", [&] { auto d = good; d.append ("\0", 1); return d; }());
        add ("other magic tag", withByte (good, 0, 'X'));
        add ("format version 0", withByte (good, 4, 0));
        add ("compressed size changed", withByte (good, 8, (std::uint8_t) (good[8] - 1)));
        add ("size before compression changed", withByte (good, 12, (std::uint8_t) (good[12] + 1)));
        add ("checksum changed", withByte (good, 16, (std::uint8_t) (good[16] ^ 1)));
        add ("compressed data changed", withByte (good, good.getSize() / 2, (std::uint8_t) (good[good.getSize() / 2] ^ 0x10)));

        // Trees the framework would trust too far: counts far beyond the data, deep nesting.
        add ("two billion children", handWritten ([] (auto& out) { out.writeString ("QuillfoldIdea"); out.writeCompressedInt (0); out.writeCompressedInt (0x7fffffff); }));
        add ("two billion properties", handWritten ([] (auto& out) { out.writeString ("QuillfoldIdea"); out.writeCompressedInt (0x7fffffff); }));
        add ("an array of two billion values", handWritten ([] (auto& out)
        {
            out.writeString ("QuillfoldIdea"); out.writeCompressedInt (1); out.writeString ("x");
            out.writeCompressedInt (2); out.writeByte (7); out.writeCompressedInt (0x7fffffff);
        }));
        add ("a two-gigabyte binary value", handWritten ([] (auto& out)
        {
            out.writeString ("QuillfoldIdea"); out.writeCompressedInt (1); out.writeString ("x");
            out.writeCompressedInt (0x7fffffff); out.writeByte (8);
        }));
        // A name that decodes to nothing makes the framework skip the value after it and
        // read that value's bytes as trees: here, one that claims two billion children.
        add ("a name that decodes to nothing", handWritten ([] (auto& out)
        {
            juce::MemoryOutputStream hidden;
            hidden.writeString ("x"); hidden.writeCompressedInt (0); hidden.writeCompressedInt (0x7fffffff);

            out.writeString ("QuillfoldIdea"); out.writeCompressedInt (1);
            out.write ("\xc0\x80", 3);   // an overlong zero, then the end of the name
            out.writeCompressedInt ((int) hidden.getDataSize() + 1); out.writeByte (8); out << hidden.getMemoryBlock();
            out.writeCompressedInt (0);
        }));
        add ("trees nested 100000 deep", handWritten ([] (auto& out)
        {
            for (int i = 0; i < 100000; ++i) { out.writeString ("QuillfoldIdea"); out.writeCompressedInt (0); out.writeCompressedInt (1); }
        }));

        // Valid data whose idea breaks the model's rules.

        const std::pair<const char*, std::function<void (juce::ValueTree&)>> broken[] = {
            { "melody pitch 128",           changeValue ("State/Melody", "pitch", 0, 128) },
            { "bass pitch -1",              changeValue ("State/Bass", "pitch", 0, -1) },
            { "arp velocity 0",             changeValue ("State/Arp", "velocity", 0, 0) },
            { "melody velocity 128",        changeValue ("State/Melody", "velocity", 0, 128) },
            { "note length 0",              changeValue ("State/Melody", "length", 0, 0) },
            { "note length -16",            changeValue ("State/Bass", "length", 0, -16) },
            { "note start -1",              changeValue ("State/Arp", "start", 0, -1) },
            { "note start beyond 32 bars",  changeValue ("State/Arp", "start", 0, 512) },
            { "chord length 0",             changeValue ("State/Chords", "length", 0, 0) },
            { "chords with a gap",          [] (juce::ValueTree& tree)
                                            {
                                                auto chords = child (tree, "State/Chords");
                                                auto start = column (chords, "start");
                                                start.at (1) += 1;
                                                setColumn (chords, "start", start);
                                            } },
            { "chord pitch 200",            changeValue ("State/Chords", "pitches", 0, 200) },
            { "chord without pitches",      changeValue ("State/Chords", "voices", 0, 0) },
            { "more voices than pitches",   changeValue ("State/Chords", "voices", 0, 1000) },
            { "chords ending within a bar", [] (juce::ValueTree& tree)
                                            {
                                                auto chords = child (tree, "State/Chords");
                                                auto length = column (chords, "length");
                                                length.back() -= 1;
                                                setColumn (chords, "length", length);
                                            } },
            { "chords beyond 32 bars",      [] (juce::ValueTree& tree)
                                            {
                                                auto chords = child (tree, "State/Chords");
                                                auto length = column (chords, "length");
                                                length.back() += 32 * 16;
                                                setColumn (chords, "length", length);
                                            } },
            { "columns of unequal length",  [] (juce::ValueTree& tree)
                                            {
                                                auto melody = child (tree, "State/Melody");
                                                auto velocity = column (melody, "velocity");
                                                velocity.pop_back();
                                                setColumn (melody, "velocity", velocity);
                                            } },
            { "a column cut within a value", [] (juce::ValueTree& tree)
                                            {
                                                auto bass = child (tree, "State/Bass");
                                                const auto* block = bass.getProperty ("pitch").getBinaryData();
                                                bass.setProperty ("pitch", juce::MemoryBlock (block->getData(), block->getSize() - 1), nullptr);
                                            } },
            { "a column as text",           setProperty ("State/Arp", "pitch", "60 62 64") },
            { "a history entry's bad note", changeValue ("History/Entry/State/Melody", "pitch", 0, 300) },
            { "key as text",                setProperty ("State", "key", "F#") },
            { "no style",                   [] (juce::ValueTree& tree) { child (tree, "State").removeProperty ("style", nullptr); } },
            { "loop as a number",           setProperty ("Preview", "loop", 1) },
            { "sound as text",              setProperty ("Preview/Bass", "sound", "Pad") },
            { "no melody",                  removeChild ("State", "Melody") },
            { "no current state",           removeChild ("", "State") },
            { "no preview settings",        removeChild ("", "Preview") },
            { "a history entry without state", removeChild ("History/Entry", "State") },
            { "position -1",                setProperty ("History", "position", -1) },
            { "position beyond the history", setProperty ("History", "position", 5) },
            { "no history entries",         [] (juce::ValueTree& tree) { child (tree, "History").removeAllChildren (nullptr); } },
            { "31 history entries",         [] (juce::ValueTree& tree)
                                            {
                                                auto history = child (tree, "History");
                                                while (history.getNumChildren() < 31)
                                                    history.appendChild (history.getChild (0).createCopy(), nullptr);
                                            } },
            { "another root",               [] (juce::ValueTree& tree) { tree = tree.getChildWithName ("State").createCopy(); } },
        };

        // The tree of `good`, rebuilt from the idea it holds.
        const auto goodTree = SavedIdeaTree::write (SavedIdeaFormat::read (good.getData(), good.getSize()).value());

        for (const auto& [name, change] : broken)
        {
            auto tree = goodTree.createCopy();
            change (tree);
            add (name, SavedIdeaFormat::writeTreeData (treeData (tree)));
        }

        return cases;
    }
}

TEST (ProcessorState, TheWholeIdeaComesBackInANewProcessorAndSavesToTheSameBytes)
{
    SorvelAudioProcessor original;
    changeEverything (original);
    ASSERT_EQ (original.getHistoryLabels().size(), 5);
    ASSERT_EQ (original.getHistoryIndex(), 2);

    const auto saved = save (original);
    SorvelAudioProcessor restored;
    restore (restored, saved);

    expectSameIdea (restored, original);
    EXPECT_FALSE (restored.isPlaying());
    EXPECT_EQ (save (restored), saved);

    // The restored history works as the original's: one step forward is the "Keeper" entry.
    restored.nextState();
    original.nextState();
    EXPECT_EQ (restored.getState(), original.getState());
}

// The folder the last import read from is saved with the project and comes back with it.
// A project saved before it was kept restores none (and saves the same bytes again), and a
// saved value that is not an absolute path, or longer than any path, is ignored while the
// rest of the idea comes back.
TEST (ProcessorState, TheLastImportFolderComesBackWithTheProjectAndBadValuesAreIgnored)
{
    SorvelAudioProcessor original;
    changeEverything (original);
    EXPECT_EQ (original.getLastImportFolder(), juce::File());
    const auto withoutFolder = save (original);

    const juce::File folder ("/home/producer/Samples/Akkorde 2");
    original.setLastImportFolder (folder);
    EXPECT_EQ (original.getLastImportFolder(), folder);
    const auto withFolder = save (original);
    ASSERT_NE (withFolder, withoutFolder);

    SorvelAudioProcessor p;
    restore (p, withFolder);
    expectSameIdea (p, original);
    EXPECT_EQ (p.getLastImportFolder(), folder);
    EXPECT_EQ (save (p), withFolder);

    restore (p, withoutFolder);
    expectSameIdea (p, original);
    EXPECT_EQ (p.getLastImportFolder(), juce::File());
    EXPECT_EQ (save (p), withoutFolder);

    const auto savedTree = SavedIdeaTree::write (*SavedIdeaFormat::read (withFolder.getData(), withFolder.getSize()));
    const juce::var badValues[] = { "Samples/Akkorde", "", "/" + juce::String::repeatedString ("d", SavedIdeaRules::longestPath), 7 };
    for (const auto& bad : badValues)
    {
        SCOPED_TRACE (bad.toString().substring (0, 20));
        restore (p, withFolder);
        auto tree = savedTree.createCopy();
        tree.setProperty ("importFolder", bad, nullptr);
        restore (p, SavedIdeaFormat::writeTreeData (treeData (tree)));
        expectSameIdea (p, original);
        EXPECT_EQ (p.getLastImportFolder(), juce::File());
        EXPECT_EQ (save (p), withoutFolder);
    }

    // Nor does the processor keep a path no project could.
    p.setLastImportFolder (juce::File ("/" + juce::String::repeatedString ("d", SavedIdeaRules::longestPath)));
    EXPECT_EQ (p.getLastImportFolder(), juce::File());
}

TEST (ProcessorState, NoDataLeavesTheFreshIdeaOfConstruction)
{
    SorvelAudioProcessor p;
    const auto fresh = save (p);
    const auto freshState = p.getState();

    p.setStateInformation (nullptr, 0);
    p.setStateInformation (fresh.getData(), 0);
    p.setStateInformation (fresh.getData(), -5);

    EXPECT_EQ (p.getState(), freshState);
    EXPECT_EQ (p.getHistoryLabels(), juce::StringArray ("1. Initial hook"));
    EXPECT_EQ (save (p), fresh);
}

TEST (ProcessorState, BadDataOfEveryKindLeavesTheProcessorExactlyAsItWasAndUsable)
{
    SorvelAudioProcessor source;
    changeEverything (source);
    const auto good = save (source);

    SorvelAudioProcessor p;
    p.setKey (40);
    p.setTrackVolume (TrackKind::Melody, 0.5f);
    p.generateAll();
    const auto before = save (p);
    const auto stateBefore = p.getState();
    const auto labelsBefore = p.getHistoryLabels();

    const auto cases = badData (good);
    ASSERT_GT (cases.size(), 40u);

    for (const auto& [name, data] : cases)
    {
        restore (p, data);
        EXPECT_EQ (save (p), before) << name;
        EXPECT_EQ (p.getState(), stateBefore) << name;
        EXPECT_EQ (p.getHistoryLabels(), labelsBefore) << name;
    }

    // Still usable: it generates, and takes the good data afterwards.
    p.generateAll();
    EXPECT_EQ (p.getHistoryLabels().size(), labelsBefore.size() + 1);
    restore (p, good);
    expectSameIdea (p, source);
}

TEST (ProcessorState, ARestoreFromAnotherThreadStopsThePreviewAndReachesTheOpenEditorWhole)
{
    SorvelAudioProcessor source;
    changeEverything (source);
    const auto good = save (source);

    SorvelAudioProcessor p;
    p.prepareToPlay (44100.0, 256);
    auto editor = std::make_unique<SorvelAudioProcessorEditor> (p);
    pumpMessages();
    auto& e = *editor;

    p.setLoopEnabled (true);   // the preview runs until something stops it
    click (Access::playAll (e));
    ASSERT_TRUE (p.isPlaying());

    // The host's audio thread keeps processing throughout.
    std::atomic<bool> processing { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (processing)
        {
            p.processBlock (buffer, midi);
            ++blocks;
        }
    });

    std::thread host ([&] { restore (p, good); });
    host.join();

    // Checked on the host's thread and handed to the message thread: saving already
    // gives the restored idea; the current one is untouched until the message thread runs.
    EXPECT_EQ (save (p), good);
    EXPECT_TRUE (p.isPlaying());

    const auto blocksBefore = blocks.load();
    while (blocks.load() < blocksBefore + 20) { std::this_thread::yield(); }
    pumpMessages();

    processing = false;
    audio.join();

    expectSameIdea (p, source);
    EXPECT_FALSE (p.isPlaying());

    // The editor shows all of it: header, preview controls, history and rolls.
    EXPECT_EQ (Access::keyBox (e).getText(), "C#");
    EXPECT_EQ (Access::modeBox (e).getText(), "Major");
    EXPECT_EQ (Access::styleBox (e).getText(), "Deep House");
    EXPECT_EQ ((int) Access::barsSlider (e).getValue(), 4);
    EXPECT_EQ (Access::sound (e, 1).getSelectedId(), 6);
    EXPECT_EQ (Access::sound (e, 2).getSelectedId(), 2);
    EXPECT_NEAR (Access::volume (e, 0).getValue(), 0.3, 1e-6);
    EXPECT_TRUE (Access::loop (e).getToggleState());
    EXPECT_EQ (Access::historyBox (e).getNumItems(), 5);
    EXPECT_EQ (Access::historyBox (e).getSelectedId(), 3);
    EXPECT_TRUE (Access::previous (e).isEnabled());
    EXPECT_TRUE (Access::next (e).isEnabled());
    EXPECT_EQ (Access::playAll (e).getButtonText(), "PLAY ALL");
    EXPECT_EQ (Access::roll (e, 1).getNotes().size(), source.getState().melody.size());

    // Nothing the editor showed went back to the processor as a change.
    pumpMessages();
    expectSameIdea (p, source);

    editor.reset();
}

TEST (ProcessorState, AnEditorOpenedAfterARestoreShowsTheRestoredIdea)
{
    SorvelAudioProcessor source;
    changeEverything (source);

    SorvelAudioProcessor p;
    restore (p, save (source));

    SorvelAudioProcessorEditor e (p);
    pumpMessages();

    expectSameIdea (p, source);
    EXPECT_EQ (Access::keyBox (e).getText(), "C#");
    EXPECT_EQ (Access::styleBox (e).getText(), "Deep House");
    EXPECT_EQ (Access::historyBox (e).getSelectedId(), 3);
    EXPECT_TRUE (Access::loop (e).getToggleState());
}

namespace
{
    // Everything saved differs from changeEverything's idea.
    void changeEverythingElse (SorvelAudioProcessor& p)
    {
        p.setKey (50);
        p.setMode (Mode::Dorian);
        p.setStyle ("Lo-Fi");
        p.setBars (6);
        p.generateAll();
        p.generateAll();
        p.setTrackVolume (TrackKind::Melody, 0.6f);
        p.setTrackSound (TrackKind::Chords, 3);
        p.setTrackSound (TrackKind::Arp, 2);
        p.setHostSync (true);
        p.setMidiOut (true);
        p.setExportFolder ("/home/producer/else");
    }
}

// A restore from the host's thread waits for the message thread; until it is made current,
// a save gives that restore's idea whole, whatever the message thread changes meanwhile.
TEST (ProcessorState, BetweenARestoreFromAnotherThreadAndItsTakingOverASaveIsTheRestoredIdea)
{
    SorvelAudioProcessor a, b;
    changeEverything (a);
    a.setExportFolder ("/home/producer/one");
    changeEverythingElse (b);
    const auto savedA = save (a), savedB = save (b);

    SorvelAudioProcessor p;
    restore (p, savedA);
    ASSERT_EQ (save (p), savedA);

    std::thread ([&] { restore (p, savedB); }).join();

    // Changes of the settings, the parts and the preview before the message thread takes it.
    p.setLoopEnabled (! p.isLoopEnabled());
    p.setTrackVolume (TrackKind::Bass, 0.1f);
    p.setTrackSound (TrackKind::Melody, 1);
    p.generateAll();
    p.setKey (70);
    EXPECT_EQ (save (p), savedB);

    pumpMessages();
    expectSameIdea (p, b);
    EXPECT_EQ (save (p), savedB);

    // A folder chosen meanwhile outlasts the restore.
    std::thread ([&] { restore (p, savedA); }).join();
    p.setExportFolder ("/home/producer/chosen");
    pumpMessages();
    expectSameIdea (p, a);
    EXPECT_EQ (p.getExportFolder(), "/home/producer/chosen");
}

// Saves from another thread while restores come in from the message thread and from
// others: every save is one of the two ideas whole, never part of each.
TEST (ProcessorState, ASaveDuringRestoresIsAlwaysOneIdeaWhole)
{
    // Full histories of long ideas, so that a restore takes long enough to be caught in the middle.
    SorvelAudioProcessor a, b;
    changeEverything (a);
    a.setExportFolder ("/home/producer/one");
    changeEverythingElse (b);
    for (auto* each : { &a, &b })
    {
        each->setBars (32);
        for (int i = 0; i < 30; ++i)
            each->generateAll();
    }
    const auto savedA = save (a), savedB = save (b);

    SorvelAudioProcessor p;
    restore (p, savedA);

    std::atomic<bool> running { true };
    std::atomic<int> saves { 0 }, mixed { 0 };
    std::thread host ([&]
    {
        while (running)
        {
            const auto data = save (p);
            mixed += (data == savedA || data == savedB) ? 0 : 1;
            ++saves;
        }
    });

    for (int round = 0; round < 150 || saves < 300; ++round)
    {
        restore (p, round % 2 == 0 ? savedB : savedA);
        std::thread ([&] { restore (p, round % 2 == 0 ? savedA : savedB); }).join();
        pumpMessages();
    }

    running = false;
    host.join();
    EXPECT_EQ (mixed.load(), 0) << "of " << saves.load() << " saves";
}

// Dense imports make an idea whose history would exceed the 4 MB a project restores: the
// save keeps the newest entries that fit, reopens as that, and says what it left out.
TEST (ProcessorState, AProjectTooLargeToRestoreKeepsItsNewestHistoryAndSaysSo)
{
    // 32 bars with all 128 pitches on every step.
    juce::MidiMessageSequence track;
    for (int step = 0; step < 32 * 16; ++step)
        for (int pitch = 0; pitch < 128; ++pitch)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) (1 + (step + pitch) % 127)), step * 24.0);
            track.addEvent (juce::MidiMessage::noteOff (1, pitch), step * 24.0 + 12.0);
        }
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    juce::MemoryOutputStream dense;
    file.writeTo (dense, 1);

    SorvelAudioProcessor p;
    EXPECT_EQ (p.getSaveMessage(), "");
    save (p);
    EXPECT_EQ (p.getSaveMessage(), "");

    for (const auto kind : { TrackKind::Melody, TrackKind::Bass, TrackKind::Arp })
        ASSERT_TRUE (p.importPart (kind, dense.getData(), dense.getDataSize()).imported.has_value());
    for (int i = 0; i < 3; ++i)
        p.generateAll();

    SorvelAudioProcessorEditor editor (p);
    const auto data = save (p);
    EXPECT_LE (data.getSize(), 4u << 20);
    const auto message = p.getSaveMessage();
    EXPECT_TRUE (message.startsWith ("The project keeps ")) << message;
    editor.timerCallback();   // an open window says so in its status line
    EXPECT_EQ (Access::status (editor).getText(), message);

    SorvelAudioProcessor reopened;
    restore (reopened, data);
    EXPECT_EQ (reopened.getState(), p.getState());

    // The newest entries, the current one among them, as many as the message says.
    const auto labels = p.getHistoryLabels(), kept = reopened.getHistoryLabels();
    ASSERT_LT (kept.size(), labels.size());
    EXPECT_TRUE (message.contains ("keeps " + juce::String (kept.size()) + " of " + juce::String (labels.size())));
    const auto text = [] (const juce::String& label) { return label.fromFirstOccurrenceOf (". ", false, false); };
    for (int i = 0; i < kept.size(); ++i)
        EXPECT_EQ (text (kept[i]), text (labels[labels.size() - kept.size() + i]));
    EXPECT_EQ (reopened.getHistoryIndex(), kept.size() - 1);

    // Saved from the reopened project, it fits whole.
    save (reopened);
    EXPECT_EQ (reopened.getSaveMessage(), "");
}
