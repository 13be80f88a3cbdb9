/*
 * Runs an on-disk library of ideas through adding, listing, finding, loading, editing and
 * trashing. An entry is a folder under the root, with the state and its plain fields in idea.json
 * and the notes in idea.mid. Each library test starts from its own emptied root, mostly fills it
 * with states from richIdea, and hands the entries it gets back to the library's other calls. Some
 * tests write broken folders straight to the disk, or read idea.json without the library, so that
 * its files are checked apart from its own view of them.
 */
#include "session/CombinedIdeaFile.h"
#include "session/IdeaCode.h"
#include "session/IdeaLibrary.h"
#include "session/IdeaSession.h"

#include "../support/TestTempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace
{
    // A fresh, empty library root of its own for each test.
    juce::File freshRoot (const juce::String& name)
    {
        // Deleting first removes what an earlier run left. The folder isn't created again, so the
        // first add has to make it. Two tests using one name would wipe each other's entries.
        auto root = testTempFolder().getChildFile ("library-" + name);
        root.deleteRecursively();
        return root;
    }

    // An idea with everything a state holds beyond its generated parts: a mode, swing,
    // voicing, feel, a lock, a hand edit and, with `song`, sections.
    MusicalState richIdea (bool song)
    {
        IdeaSession session ({}, 4242);
        // The settings come before generateAll, so the parts are written in them. Set afterwards,
        // they would not describe the notes, and getStateAsWritten would hand back the old ones.
        session.setMode (Mode::Dorian);
        session.setKey (58);
        session.setStyle ("Deep House");
        session.setSwing (30);
        session.setVoicing (ChordVoicing::Smooth);
        session.generateAll();
        Feel feel;
        feel.strum = 40;
        feel.humanizeTiming = 25;
        session.setFeel (feel);
        session.setPartLocked (TrackKind::Bass, true);
        auto melody = session.getState().melody;
        // Dropping one note is enough to make the idea differ from what its code gives, and that
        // is why its entries count as edited.
        melody.pop_back();
        session.editNotes (Part::Melody, melody);
        if (song)
        {
            // The idea's own 8 bars become the first section, so the song is 8 + 4 + 8 = 20 bars
            // long.
            session.addSection (SectionKind::Intro, 4);
            session.addSection (SectionKind::B, 8);
        }
        return session.getStateAsWritten();
    }

    // JUCE counts months from 0, so 11 is December. The 250 milliseconds matter: dates are
    // compared exactly, so an entry has to store more than whole seconds.
    const juce::Time someTime (2026, 11, 24, 17, 5, 9, 250, true);

    // Every file and folder under the root with its size and modification time.
    std::map<juce::String, juce::String> treeListing (const juce::File& root)
    {
        // A rewrite of the same length shows up only through the modification time, and a new or
        // lost folder through its key in the map.
        std::map<juce::String, juce::String> listing;
        for (const auto& file : root.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            listing[file.getRelativePathFrom (root)] = juce::String (file.getSize()) + " " + juce::String (file.getLastModificationTime().toMilliseconds());
        return listing;
    }

    juce::var jsonOf (const LibraryEntry& entry)
    {
        // Parses the file directly, so a field is checked as another program would find it.
        return juce::JSON::parse (entry.folder.getChildFile ("idea.json"));
    }
}

TEST (IdeaLibrary, AnAddedIdeaIsListedWithPlainFieldsAndLoadsExactly)
{
    const IdeaLibrary library (freshRoot ("roundtrip"));

    // Both passes add to the same library, which is why the final count includes them.
    for (const bool song : { false, true })
    {
        SCOPED_TRACE (song ? "song" : "idea");
        const auto idea = richIdea (song);
        juce::String error;
        const auto added = library.add (idea, song ? "  Night Song " : "", someTime, error);
        ASSERT_TRUE (added.has_value()) << error;

        // A given name is trimmed of the spaces around it; an empty one is replaced by key, mode,
        // style and length.
        EXPECT_EQ (added->name, song ? "Night Song" : "Bb Dorian Deep House 8 bars");
        EXPECT_EQ (added->key, "Bb");
        EXPECT_EQ (added->mode, "Dorian");
        EXPECT_EQ (added->style, "Deep House");
        EXPECT_EQ (added->bars, song ? 20 : 8);
        EXPECT_EQ (added->date, someTime);
        EXPECT_TRUE (added->tags.isEmpty());
        // The code of an edited idea leads back to the idea before the edit, so the edited flag
        // below is what tells a reader that the code isn't the whole idea.
        EXPECT_EQ (added->code, ideaCodeOf (idea));
        EXPECT_TRUE (added->code.startsWith ("QF1-"));
        EXPECT_TRUE (added->edited);   // the melody was edited by hand
        EXPECT_FALSE (added->isDamaged());
        // Only the start is compared, since more can follow the time to keep entries of the same
        // second apart.
        EXPECT_TRUE (added->folder.getFileName().startsWith (someTime.formatted ("%Y-%m-%d_%H%M%S")));

        // The top-level fields are plain JSON for other programs.
        const auto json = jsonOf (*added);
        EXPECT_EQ ((int) json["format"], 1);
        EXPECT_EQ (json["key"].toString(), "Bb");
        EXPECT_EQ ((int) json["bars"], song ? 20 : 8);
        EXPECT_TRUE (json["tags"].isArray());
        // The full state sits in one string beside the plain fields. Without a readable one the
        // entry counts as damaged, as a later test shows.
        EXPECT_TRUE (json["idea"].isString());

        const auto loaded = library.load (*added, error);
        ASSERT_TRUE (loaded.has_value()) << error;
        EXPECT_TRUE (*loaded == idea);

        // idea.mid is DRAG ALL's file: the song's for an idea with sections.
        const auto expected = testTempFolder().getChildFile ("expected.mid");
        // The expected file is written again on each pass, by the function that makes the combined
        // file outside the library, and then compared byte by byte.
        ASSERT_TRUE (writeCombinedIdeaFile (idea, song, expected));
        juce::MemoryBlock want, got;
        expected.loadFileAsData (want);
        added->folder.getChildFile ("idea.mid").loadFileAsData (got);
        EXPECT_TRUE (want == got);
    }

    // An idea as generated is no more than its code, which gives it back.
    IdeaSession session ({}, 77);
    session.generateAll();
    juce::String error;
    const auto plain = library.add (session.getStateAsWritten(), "Plain", someTime, error);
    ASSERT_TRUE (plain.has_value()) << error;
    // No hand edit and no setting changed after generateAll, so the flag stays off and the code
    // alone brings the chords and melody back.
    EXPECT_FALSE (plain->edited);
    const auto fromCode = ideaFromCode (plain->code, error);
    ASSERT_TRUE (fromCode.has_value()) << error;
    EXPECT_EQ (fromCode->chords, session.getState().chords);
    EXPECT_EQ (fromCode->melody, session.getState().melody);

    // Two entries from the loop and the plain one.
    EXPECT_EQ (library.list().size(), 3u);
}

TEST (IdeaLibrary, EntriesOfOneNameAndTimeNeverShareAFolderAndListNewestFirst)
{
    const IdeaLibrary library (freshRoot ("names"));
    const auto idea = richIdea (false);
    juce::String error;

    juce::StringArray folders;
    for (int i = 0; i < 20; ++i)
    {
        const auto added = library.add (idea, "Same", someTime, error);
        ASSERT_TRUE (added.has_value()) << error;
        // A folder used twice would not be added again, so the count of 20 further down proves
        // that all the folders differ.
        folders.addIfNotAlreadyThere (added->folder.getFileName());
    }
    // One second later than the others, which puts it first in a list ordered by date.
    const auto later = library.add (idea, "Later", someTime + juce::RelativeTime::seconds (1), error);
    ASSERT_TRUE (later.has_value()) << error;

    EXPECT_EQ (folders.size(), 20);
    const auto entries = library.list();
    ASSERT_EQ (entries.size(), 21u);
    EXPECT_EQ (entries.front().name, "Later");

    // find: the name in any case, or the folder's name.
    EXPECT_EQ (library.find ("same").size(), 20u);
    // Twenty entries answer to the same name, so the folder's name is the way to reach one of
    // them.
    ASSERT_EQ (library.find (folders[3]).size(), 1u);
    EXPECT_EQ (library.find (folders[3]).front().folder.getFileName(), folders[3]);
    EXPECT_TRUE (library.find ("nothing of that name").empty());
}

TEST (IdeaLibrary, DamagedEntriesAreListedWithTheirReasonAndRefusedByEveryOtherUse)
{
    const auto root = freshRoot ("damaged");
    const IdeaLibrary library (root);
    juce::String error;
    const auto good = library.add (richIdea (false), "Good", someTime, error);
    ASSERT_TRUE (good.has_value()) << error;

    auto goodJson = jsonOf (*good);
    const auto withIdea = [&] (const juce::var& idea)
    {
        // A juce::var that holds an object shares it when copied. Going through text makes a
        // separate object, so setting a property here leaves goodJson as it was for the next case.
        // The two helpers below do the same.
        auto copy = juce::JSON::parse (juce::JSON::toString (goodJson));
        copy.getDynamicObject()->setProperty ("idea", idea);
        return juce::JSON::toString (copy);
    };
    const auto withoutIdea = [&]
    {
        auto copy = juce::JSON::parse (juce::JSON::toString (goodJson));
        copy.getDynamicObject()->removeProperty ("idea");
        return juce::JSON::toString (copy);
    };
    const auto withFormat = [&] (int format)
    {
        auto copy = juce::JSON::parse (juce::JSON::toString (goodJson));
        copy.getDynamicObject()->setProperty ("format", format);
        return juce::JSON::toString (copy);
    };

    struct Case
    {
        const char* folder;
        std::optional<juce::String> json;   // none: no idea.json at all
        const char* reason;
    };
    // The rows built from goodJson differ from a good entry in one property, so the reason given
    // can only come from that one. The row with format 2 holds a readable idea and is still
    // refused for its number.
    const Case cases[] = {
        { "no-json",      std::nullopt,                    "idea.json is missing" },
        { "not-json",     juce::String ("{\"name\": \"x\""), "idea.json is not JSON" },
        { "empty-json",   juce::String (" \n"),            "idea.json is empty" },
        { "a-list",       juce::String ("[1, 2]"),         "idea.json does not hold an object" },
        { "no-idea",      withoutIdea(), "idea.json holds no idea" },
        { "garbled-idea", withIdea ("bm90IGFuIGlkZWE="),   "the idea in idea.json cannot be read" },
        { "idea-number",  withIdea (7),                    "the idea in idea.json cannot be read" },
        { "newer",        withFormat (2),                  "idea.json is of a newer format (2)" },
    };

    for (const auto& c : cases)
    {
        const auto folder = root.getChildFile (c.folder);
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // The extra file keeps the folder from being empty, even in the case without an idea.json.
        folder.getChildFile ("junk.bin").replaceWithText ("junk");
        if (c.json.has_value())
        {
            ASSERT_TRUE (folder.getChildFile ("idea.json").replaceWithText (*c.json));
        }
    }

    // A half-written entry and a loose file are no entries at all.
    root.getChildFile (".writing-123-1-abc").createDirectory();
    root.getChildFile (".writing-123-1-abc/idea.json").replaceWithText ("{");
    root.getChildFile ("notes.txt").replaceWithText ("not an entry");

    const auto stale = root.getChildFile (".writing-99-1-0");
    stale.createDirectory();
    // Two days is past the one-day limit for leftovers. The time is set after the folder is
    // created, because creating it stamps it with the present.
    stale.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (2));

    const auto entries = library.list();
    // All the damaged folders and the good entry. The loose file and both .writing- folders are
    // left out.
    ASSERT_EQ (entries.size(), std::size (cases) + 1);
    // Several damaged entries are copies of the good one's JSON, with its name and date, so the
    // name alone wouldn't prove which entry came first. That is why isDamaged is checked as well.
    EXPECT_EQ (entries.front().name, "Good");
    EXPECT_FALSE (entries.front().isDamaged());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder);
        // A damaged entry may have no readable name, but its folder's name still finds it.
        const auto found = library.find (c.folder);
        ASSERT_EQ (found.size(), 1u);
        EXPECT_EQ (found.front().damage, c.reason);

        EXPECT_FALSE (library.load (found.front(), error).has_value());
        EXPECT_TRUE (error.contains (c.reason)) << error;
        EXPECT_FALSE (library.rename (found.front(), "Renamed", error));
        EXPECT_FALSE (library.setTags (found.front(), { "tag" }, error));
        EXPECT_TRUE (error.contains (c.reason)) << error;
    }

    // A damaged entry can still go to the trash.
    ASSERT_TRUE (library.moveToTrash (library.find ("garbled-idea").front(), error)) << error;
    EXPECT_TRUE (library.find ("garbled-idea").empty());

    // The next writer clears what a writer that died a day ago left; a fresh one's stays.
    EXPECT_TRUE (stale.isDirectory());
    ASSERT_TRUE (library.add (richIdea (false), "Another", someTime, error).has_value()) << error;
    EXPECT_FALSE (stale.exists());
    // A young folder may belong to a writer still at work, and removing it would destroy an entry
    // in the making.
    EXPECT_TRUE (root.getChildFile (".writing-123-1-abc").isDirectory());
}

TEST (IdeaLibrary, RenameTagsTrashAndEmptyTrash)
{
    const auto root = freshRoot ("edits");
    const IdeaLibrary library (root);
    const auto idea = richIdea (false);
    juce::String error;
    const auto kept = library.add (idea, "First", someTime, error);
    const auto other = library.add (idea, "Second", someTime, error);
    ASSERT_TRUE (kept.has_value() && other.has_value()) << error;

    ASSERT_TRUE (library.rename (*kept, " Renamed ", error)) << error;
    // Tags are trimmed, empty ones dropped, and repeats removed without regard to case, keeping
    // the first spelling. The five given here come down to "dark" and "pads".
    ASSERT_TRUE (library.setTags (*kept, { " dark ", "pads", "", "Dark", "pads" }, error)) << error;
    // A name of spaces is empty once trimmed. It is refused, and the entry keeps the name from the
    // earlier call.
    EXPECT_FALSE (library.rename (*kept, "   ", error));

    const auto renamed = library.find ("renamed");
    ASSERT_EQ (renamed.size(), 1u);
    // Renaming changes the field in idea.json and not the folder, so the entry held in kept stays
    // usable in the calls that follow.
    EXPECT_EQ (renamed.front().folder, kept->folder);
    EXPECT_EQ (renamed.front().tags, juce::StringArray ({ "dark", "pads" }));
    EXPECT_EQ (renamed.front().date, someTime);
    EXPECT_TRUE (*library.load (renamed.front(), error) == idea);
    // The rewrite leaves no temporary file behind.
    EXPECT_EQ (kept->folder.getNumberOfChildFiles (juce::File::findFiles), 2);

    ASSERT_TRUE (library.moveToTrash (*kept, error)) << error;
    EXPECT_EQ (library.trashCount(), 1);
    ASSERT_EQ (library.list().size(), 1u);
    EXPECT_EQ (library.list().front().name, "Second");
    // The entry still names the folder it was moved from. Each use of it must now fail with a
    // result rather than act on a folder that is gone.
    EXPECT_FALSE (library.moveToTrash (*kept, error));
    EXPECT_FALSE (library.rename (*kept, "Gone", error));
    EXPECT_FALSE (library.load (*kept, error).has_value());

    // A second entry of the same folder name in the trash is kept beside the first.
    ASSERT_TRUE (library.moveToTrash (*other, error)) << error;
    EXPECT_EQ (library.trashCount(), 2);
    EXPECT_TRUE (library.list().empty());

    ASSERT_TRUE (library.emptyTrash (error)) << error;
    EXPECT_EQ (library.trashCount(), 0);
    // Emptying a trash that holds nothing counts as success, so a caller needn't ask trashCount
    // first.
    EXPECT_TRUE (library.emptyTrash (error));
    EXPECT_TRUE (library.list().empty());
    EXPECT_TRUE (root.isDirectory());
}

TEST (IdeaLibrary, ReadingChangesNoFile)
{
    const auto root = freshRoot ("reading");
    const IdeaLibrary library (root);
    juce::String error;
    ASSERT_TRUE (library.add (richIdea (true), "Song", someTime, error).has_value()) << error;
    ASSERT_TRUE (library.add (richIdea (false), "Idea", someTime, error).has_value()) << error;
    // The two broken entries are there because reading must not repair, complete or remove a
    // damaged entry either.
    root.getChildFile ("broken").createDirectory();
    root.getChildFile ("broken/idea.json").replaceWithText ("{\"format\":1,\"name\":\"Broken\"");
    root.getChildFile ("no-idea").createDirectory();
    root.getChildFile ("no-idea/idea.json").replaceWithText ("{\"format\":1,\"name\":\"No idea\",\"date\":\"2026-01-01T00:00:00Z\"}");

    const auto before = treeListing (root);
    // Times are compared in milliseconds. Without the pause, a rewrite right after the first
    // listing could carry the same time and go unnoticed.
    juce::Thread::sleep (20);

    for (const auto& entry : library.list())
        library.load (entry, error);
    library.find ("Song");
    // There is no trash yet. Counting it must not create a folder, which the second listing would
    // show.
    library.trashCount();

    EXPECT_EQ (treeListing (root), before);
}

TEST (IdeaLibrary, TheDefaultRootFollowsAnAbsoluteXdgDataHome)
{
    const auto* saved = std::getenv ("XDG_DATA_HOME");
    // Copied into a string at once, since the pointer from getenv may no longer hold after the
    // setenv calls below.
    const std::optional<std::string> previous = saved != nullptr ? std::optional<std::string> (saved) : std::nullopt;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto fallback = home.getChildFile (".local/share/Zentrope Quillfold/library");

    // The XDG base directory rules ask for an absolute path and treat an empty value as unset, so
    // only the first case moves the root.
    const std::pair<const char*, juce::File> cases[] = {
        { "/srv/data",  juce::File ("/srv/data/Zentrope Quillfold/library") },
        { "relative/x", fallback },
        { "",           fallback },
        { nullptr,      fallback },
    };

    for (const auto& [value, expected] : cases)
    {
        if (value != nullptr)
            ::setenv ("XDG_DATA_HOME", value, 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
        // EXPECT lets the loop run to its end on a failure. An ASSERT would leave the test here,
        // with the changed variable still set for the tests that follow in the same process.
        EXPECT_EQ (IdeaLibrary::defaultRoot(), expected) << (value != nullptr ? value : "unset");
    }

    // Unset and set to empty are kept apart, so the process gets back exactly the environment it
    // had.
    if (previous.has_value())
        ::setenv ("XDG_DATA_HOME", previous->c_str(), 1);
    else
        ::unsetenv ("XDG_DATA_HOME");
}
