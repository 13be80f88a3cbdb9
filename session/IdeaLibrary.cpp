/*
 * Stores ideas as folders on disk and gives them back. An add encodes the idea, builds its files
 * in a temporary folder, renames that into place and reads the result back. Listing, finding and
 * loading go through readEntry, which turns a folder into an entry with either its data or the
 * reason it is damaged. Renaming and tagging go through changeJson, which checks the folder again
 * and swaps idea.json for a changed copy. The object holds nothing but the root's path, so a
 * LibraryEntry is a snapshot, and the calls that act on one look at the disk afresh.
 */
#include "session/IdeaLibrary.h"

#include "model/MusicText.h"
#include "model/SongSections.h"
#include "session/CombinedIdeaFile.h"
#include "session/IdeaCode.h"
#include "session/SavedIdea.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

#if JUCE_WINDOWS
 #include <process.h>
 #define QUILLFOLD_PROCESS_ID _getpid
#else
 #include <unistd.h>
 #define QUILLFOLD_PROCESS_ID getpid
#endif

// An entry's folder:
//   idea.mid   the combined MIDI file (the song's, for an idea with sections)
//   idea.json  {"format":1,"name":..,"key":..,"mode":..,"style":..,"bars":..,"date":ISO 8601,
//               "tags":[..],"code":..,"edited":..,"idea": base64 of SavedIdeaFormat::write of a
//               SavedIdea holding the state}
// The root also holds dot-named folders that the list leaves out: entries being written
// (".writing-..."), the trash (".trash") and a trash being emptied (".emptying-...").
namespace
{
    // Written by add and compared by readEntry, which refuses a higher number. Raise it when the
    // layout changes in a way this reader would misread.
    constexpr int jsonFormat = 1;
    const juce::String jsonFileName { "idea.json" };
    // Written by add and not looked at by readEntry, so an entry whose MIDI file is gone still
    // counts as good.
    const juce::String midiFileName { "idea.mid" };
    // The leading dot is what keeps the trash out of list and makes isLibraryFolder refuse it as
    // an entry.
    const juce::String trashFolderName { ".trash" };

    // The longest part of a folder's name its entry's name gives.
    constexpr int longestSlug = 40;

    // How often add() draws a new suffix when a folder's name is taken.
    constexpr int namingAttempts = 64;

    namespace field
    {
        // These spellings are part of the file format: after a change here, entries already on
        // disk would read as damaged or with blank fields.
        const juce::Identifier format { "format" }, name { "name" }, key { "key" }, mode { "mode" }, style { "style" },
            bars { "bars" }, date { "date" }, tags { "tags" }, code { "code" }, edited { "edited" }, idea { "idea" };
    }

    // Unique in this process; with the process's id, unique on this machine.
    juce::String uniqueToken()
    {
        // Atomic, because calls on several threads must each draw a different number.
        static std::atomic<std::uint64_t> calls { 0 };
        // The random part covers a process id that the system hands out again while folders of the
        // earlier process still lie in the root.
        return juce::String ((int) QUILLFOLD_PROCESS_ID()) + "-" + juce::String ((juce::int64) ++calls) + "-"
             + juce::String::toHexString (juce::Random().nextInt64()).paddedLeft ('0', 16);
    }

    // Six characters of base 36, drawn afresh each time.
    juce::String randomSuffix()
    {
        // Lower case only, so two suffixes cannot differ by case alone, which some file systems
        // ignore. The 36 characters must match the bound of nextInt below, which gives 0 to 35.
        static const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
        juce::Random random;
        juce::String suffix;
        // Six draws from 36 characters give 36^6 = 2,176,782,336 suffixes, so a clash is rare, but
        // callers still have to test for one.
        for (int i = 0; i < 6; ++i)
            suffix << digits[random.nextInt (36)];
        return suffix;
    }

    // "F# Minor": lower case letters and digits, the rest one hyphen: "f-minor".
    juce::String slugOf (const juce::String& name)
    {
        juce::String slug;
        bool hyphen = false;
        for (auto c : name.toLowerCase())
        {
            // Letters outside ASCII count as separators, keeping folder names plain: "Été" gives
            // "t", and a name with no ASCII letter or digit gives an empty slug.
            if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            {
                // A hyphen is written only once another kept character follows, so a run of
                // separators gives one hyphen and none stands at the start or the end.
                if (hyphen && slug.isNotEmpty())
                    slug << '-';
                slug << juce::String::charToString (c);
                hyphen = false;
            }
            else
            {
                hyphen = true;
            }
        }
        // The cut at 40 characters can fall right after a hyphen, hence the trim after it.
        return slug.substring (0, longestSlug).trimCharactersAtEnd ("-");
    }

    // Renames a file or folder, never replacing a folder that holds anything: false when
    // the target is taken.
    bool renameInPlace (const juce::File& from, const juce::File& to)
    {
        // A rename works only within one file system, so temporaries must be made under the root.
        // On POSIX an existing file is replaced in one step, which replaceJson needs, and an empty
        // folder is replaced too, so callers moving folders test exists() first.
        return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
    }

    // Writes text whole into a file that does not exist yet.
    bool writeNewFile (const juce::File& file, const juce::String& text)
    {
        // FileOutputStream appends to a file that already exists, so the caller must pass a fresh
        // path or the old text would stay in front.
        juce::FileOutputStream out (file);
        if (out.failedToOpen())
            return false;
        // UTF-8 without a byte order mark, with "\n" line ends on every platform.
        out.writeText (text, false, false, "\n");
        out.flush();
        // Asked after the flush, so that a failure while the buffer goes to disk, such as a full
        // disk, is reported too. Callers rename the file into place only on true.
        return out.getStatus().wasOk();
    }

    // Replaces the folder's idea.json with `json`: written beside it, then renamed over it.
    bool replaceJson (const juce::File& folder, const juce::var& json, juce::String& error)
    {
        // Made in the entry's own folder, so the rename stays on one file system, and under a
        // unique name, so two writers changing the same entry do not write into one file.
        const auto temporary = folder.getChildFile ("." + jsonFileName + "-" + uniqueToken());
        if (! writeNewFile (temporary, juce::JSON::toString (json) + "\n"))
        {
            temporary.deleteFile();
            error = "cannot write into " + folder.getFullPathName();
            return false;
        }

        if (! renameInPlace (temporary, folder.getChildFile (jsonFileName)))
        {
            temporary.deleteFile();
            error = "cannot replace " + folder.getChildFile (jsonFileName).getFullPathName();
            return false;
        }
        return true;
    }

    juce::String keyNameOf (const MusicalState& idea)
    {
        return quillfold::pitchClassName (idea.key, idea.key, modeOf (idea));
    }

    // Used for both the stored bars and the default name, so the two agree for a song.
    std::int32_t songBarsOf (const MusicalState& idea)
    {
        return arrangement::totalBars (arrangementOf (songSections (idea)));
    }

    // "F# Minor Liquid DnB 8 bars"
    juce::String defaultNameOf (const MusicalState& idea)
    {
        return keyNameOf (idea) + " " + modeName (modeOf (idea)) + " " + idea.style + " " + juce::String (songBarsOf (idea)) + " bars";
    }

    juce::var tagsVar (const juce::StringArray& tags)
    {
        juce::Array<juce::var> list;
        for (const auto& tag : tags)
            list.add (tag);
        return list;
    }

    // The tags as kept: trimmed, the empty ones and repeats (any case) left out, in order.
    juce::StringArray keptTags (const juce::StringArray& tags)
    {
        // The first spelling wins: " Dark", "dark" and "" are kept as "Dark" alone.
        juce::StringArray kept;
        for (const auto& tag : tags)
            if (const auto trimmed = tag.trim(); trimmed.isNotEmpty() && ! kept.contains (trimmed, true))
                kept.add (trimmed);
        return kept;
    }

    // An empty result means failure, with error set; add tests for that before it writes an entry.
    juce::String encodedIdea (const MusicalState& idea, juce::String& error)
    {
        SavedIdea saved;
        saved.state = idea;
        const auto written = SavedIdeaFormat::writeRestorable (saved);
        // Data written without the state could not give the idea back, so it counts as a failure
        // even though there are bytes.
        if (written.data.isEmpty() || written.stateLeftOut)
        {
            error = "the idea is too large or out of range to keep";
            return {};
        }
        return juce::Base64::toBase64 (written.data.getData(), written.data.getSize());
    }

    // Text of the wrong type, bad base64 and bytes the format refuses all give nothing; readEntry
    // reports them with one message.
    std::optional<MusicalState> decodedIdea (const juce::var& value)
    {
        if (! value.isString())
            return std::nullopt;

        juce::MemoryOutputStream bytes;
        if (! juce::Base64::convertFromBase64 (bytes, value.toString()))
            return std::nullopt;

        auto saved = SavedIdeaFormat::read (bytes.getData(), bytes.getDataSize());
        if (! saved.has_value())
            return std::nullopt;
        return std::move (saved->state);
    }

    // An entry's JSON as its file holds it, with why it cannot be read.
    struct ReadJson
    {
        juce::var json;
        juce::String damage;
    };

    // On success damage is empty and json is sure to hold an object; otherwise json is void and
    // damage says why.
    ReadJson readJson (const juce::File& folder)
    {
        const auto file = folder.getChildFile (jsonFileName);
        if (! file.existsAsFile())
            return { {}, jsonFileName + " is missing" };

        // JUCE gives an empty string for a file it cannot open, so an unreadable file is reported
        // as empty too.
        const auto text = file.loadFileAsString();
        if (text.trim().isEmpty())
            return { {}, jsonFileName + " is empty" };

        juce::var json;
        if (juce::JSON::parse (text, json).failed())
            return { {}, jsonFileName + " is not JSON" };
        if (json.getDynamicObject() == nullptr)   // a list is an object to juce::var too
            return { {}, jsonFileName + " does not hold an object" };
        return { json, {} };
    }

    // The entry a folder holds, damaged or not. `idea`, where given, receives the idea.
    LibraryEntry readEntry (const juce::File& folder, std::optional<MusicalState>* idea = nullptr)
    {
        LibraryEntry entry;
        entry.folder = folder;
        // The folder's name stands in until a stored name is read, so a damaged entry can still be
        // shown and found.
        entry.name = folder.getFileName();

        const auto [json, damage] = readJson (folder);
        if (damage.isNotEmpty())
        {
            entry.damage = damage;
            return entry;
        }

        // A missing property reads as void and fails here, as does a number stored as text.
        const auto format = json[field::format];
        if (! (format.isInt() || format.isInt64() || format.isDouble()))
        {
            entry.damage = jsonFileName + " has no format";
            return entry;
        }
        // Tested before the other fields, so nothing of a newer layout is interpreted. Numbers up
        // to the current one pass.
        if ((int) format > jsonFormat)
        {
            entry.damage = jsonFileName + " is of a newer format (" + format.toString() + ")";
            return entry;
        }

        if (const auto name = json[field::name]; name.isString() && name.toString().isNotEmpty())
            entry.name = name.toString();
        else
        {
            entry.damage = jsonFileName + " has no name";
            return entry;
        }

        // Missing values do not count as damage here: texts become empty, bars 0 and edited false.
        // They are filled before the later checks, so an entry damaged further on still shows
        // them.
        entry.key = json[field::key].toString();
        entry.mode = json[field::mode].toString();
        entry.style = json[field::style].toString();
        entry.bars = (std::int32_t) (int) json[field::bars];
        entry.code = json[field::code].toString();
        entry.edited = (bool) json[field::edited];

        if (const auto* tags = json[field::tags].getArray())
            for (const auto& tag : *tags)
                if (tag.isString())
                    entry.tags.add (tag.toString());

        // Text that does not parse gives time 0, so 0 stands for "no date".
        entry.date = juce::Time::fromISO8601 (json[field::date].toString());
        if (entry.date.toMilliseconds() == 0)
        {
            entry.damage = jsonFileName + " has no date";
            return entry;
        }

        if (! json.hasProperty (field::idea))
        {
            entry.damage = jsonFileName + " holds no idea";
            return entry;
        }

        // Decoded even when the caller wants no idea, since only this shows whether the stored
        // idea can be read.
        auto decoded = decodedIdea (json[field::idea]);
        if (! decoded.has_value())
        {
            entry.damage = "the idea in " + jsonFileName + " cannot be read";
            return entry;
        }

        // Reached only after every check has passed, so a damaged entry leaves the caller's idea
        // untouched.
        if (idea != nullptr)
            *idea = std::move (decoded);
        return entry;
    }

    // What writers and emptyings that died left behind: their temporary folders, once a day
    // old (no writer takes that long). Only a writer clears them, never a reader.
    void removeLeftovers (const juce::File& root)
    {
        const auto dayAgo = juce::Time::getCurrentTime() - juce::RelativeTime::days (1);
        for (const auto* pattern : { ".writing-*", ".emptying-*" })
            for (const auto& folder : root.findChildFiles (juce::File::findDirectories, false, pattern))
                if (folder.getLastModificationTime() < dayAgo)
                    folder.deleteRecursively();
    }

    // An entry's folder as the library can act on it: inside the root and there now.
    bool isLibraryFolder (const juce::File& root, const juce::File& folder)
    {
        // The direct parent must be the root, which refuses entries already in the trash; the dot
        // test refuses the trash itself and folders still being written.
        return folder.getParentDirectory() == root && folder.isDirectory() && ! folder.getFileName().startsWithChar ('.');
    }

    // Shared path of rename and setTags: check the folder, refuse a damaged entry, apply `change`
    // to the parsed object and write it back. Properties that `change` does not touch, even ones
    // this program does not know, are carried over.
    bool changeJson (const juce::File& root, const LibraryEntry& entry, juce::String& error,
                     const std::function<void (juce::DynamicObject&)>& change)
    {
        if (! isLibraryFolder (root, entry.folder))
        {
            error = "the entry " + entry.folder.getFileName() + " is no longer in the library";
            return false;
        }

        // Refusing damaged entries keeps a file of a newer format from being rewritten by this
        // program.
        if (const auto current = readEntry (entry.folder); current.isDamaged())
        {
            error = "the entry " + entry.folder.getFileName() + " is damaged: " + current.damage;
            return false;
        }

        // Taken from the disk, not from the caller's entry, which may be old: tags set since it
        // was listed survive a rename.
        auto json = readJson (entry.folder).json;
        change (*json.getDynamicObject());
        return replaceJson (entry.folder, json, error);
    }
}

juce::File IdeaLibrary::defaultRoot()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An unset variable gives an empty string, which is not absolute, so it takes the same
    // fallback as a relative path.
    const auto base = juce::File::isAbsolutePath (dataHome)
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Zentrope Quillfold").getChildFile ("library");
}

// Touches no files: the root may not exist yet, and the first add creates it.
IdeaLibrary::IdeaLibrary (juce::File libraryRoot) : root (std::move (libraryRoot)) {}

// Reads and decodes every entry in full, so its cost grows with the number and size of the ideas
// kept.
std::vector<LibraryEntry> IdeaLibrary::list() const
{
    std::vector<LibraryEntry> entries;
    if (! root.isDirectory())
        return entries;

    // The search also returns dot-named folders, so they are skipped by hand; it does not descend
    // into subfolders.
    for (const auto& folder : root.findChildFiles (juce::File::findDirectories, false, "*"))
        if (! folder.getFileName().startsWithChar ('.'))
            entries.push_back (readEntry (folder));

    // Newest first; damaged entries, whose date may be unknown, after the good ones; the
    // folders' names settle the rest.
    std::sort (entries.begin(), entries.end(), [] (const LibraryEntry& a, const LibraryEntry& b)
    {
        if (a.isDamaged() != b.isDamaged())
            return ! a.isDamaged();
        if (a.date != b.date)
            return a.date > b.date;
        // Names are unique within the root, so this makes the order complete and repeatable even
        // for equal dates.
        return a.folder.getFileName() > b.folder.getFileName();
    });
    return entries;
}

std::optional<LibraryEntry> IdeaLibrary::add (const MusicalState& idea, const juce::String& name, juce::Time when,
                                              juce::String& error, const std::optional<KeptCode>& code) const
{
    // Another writer may create it at the same moment: what counts is that it is there.
    root.createDirectory();
    if (! root.isDirectory())
    {
        error = "cannot create the library " + root.getFullPathName();
        return std::nullopt;
    }

    removeLeftovers (root);

    // Comes before any entry folder is made, so an idea that cannot be kept leaves nothing behind.
    const auto encoded = encodedIdea (idea, error);
    if (encoded.isEmpty())
        return std::nullopt;

    const auto entryName = name.trim().isNotEmpty() ? name.trim() : defaultNameOf (idea);

    // The var owns the object by reference count; the bare pointer is for filling it in and is
    // valid while json lives.
    auto* object = new juce::DynamicObject();
    juce::var json (object);
    object->setProperty (field::format, jsonFormat);
    object->setProperty (field::name, entryName);
    object->setProperty (field::key, keyNameOf (idea));
    object->setProperty (field::mode, modeName (modeOf (idea)));
    object->setProperty (field::style, idea.style);
    object->setProperty (field::bars, songBarsOf (idea));
    // Holds milliseconds and the offset from UTC, whereas the folder's name has local time in
    // whole seconds; list sorts by this value, so a change of time zone does not upset the order.
    object->setProperty (field::date, when.toISO8601 (true));
    object->setProperty (field::tags, tagsVar ({}));
    // The idea's own code and the comparison with it are worked out only when the caller gives
    // none.
    const auto kept = code.has_value() ? *code : KeptCode { ideaCodeOf (idea), isMoreThanItsCode (idea) };
    object->setProperty (field::code, kept.code);
    object->setProperty (field::edited, kept.edited);
    object->setProperty (field::idea, encoded);

    // Inside the root, not the system's temporary folder, so that the final rename stays on one
    // file system.
    const auto temporary = root.getChildFile (".writing-" + uniqueToken());
    if (temporary.createDirectory().failed()
        || ! writeCombinedIdeaFile (idea, ! idea.sections.empty(), temporary.getChildFile (midiFileName))
        || ! writeNewFile (temporary.getChildFile (jsonFileName), juce::JSON::toString (json) + "\n"))
    {
        temporary.deleteRecursively();
        error = "cannot write into the library " + root.getFullPathName();
        return std::nullopt;
    }

    const auto slug = slugOf (entryName);
    // "F# Minor" gives "<date>_<time>_f-minor_"; with an empty slug its underscore goes too,
    // leaving "<date>_<time>_". The random suffix follows.
    const auto stem = when.formatted ("%Y-%m-%d_%H%M%S") + (slug.isEmpty() ? juce::String() : "_" + slug) + "_";

    for (int attempt = 0; attempt < namingAttempts; ++attempt)
    {
        const auto folder = root.getChildFile (stem + randomSuffix());
        // Needed besides the rename's own failure, because a rename may replace an empty folder.
        if (folder.exists())
            continue;

        // Read back from disk, so the caller gets the entry as list would show it. A failed rename
        // draws another suffix, whatever the cause, until the attempts run out.
        if (renameInPlace (temporary, folder))
            return readEntry (folder);
    }

    temporary.deleteRecursively();
    error = "cannot move the new entry into the library " + root.getFullPathName();
    return std::nullopt;
}

std::optional<MusicalState> IdeaLibrary::load (const LibraryEntry& entry, juce::String& error) const
{
    std::optional<MusicalState> idea;
    const auto current = readEntry (entry.folder, &idea);
    // A vanished folder also reads as damaged ("idea.json is missing"), so this test comes first
    // to give the truer reason.
    if (! entry.folder.isDirectory())
        error = "the entry " + entry.folder.getFileName() + " is no longer in the library";
    else if (current.isDamaged())
        error = "the entry " + entry.folder.getFileName() + " is damaged: " + current.damage;
    return idea;
}

// Changes only the stored name: the folder keeps the slug of its first name, so find still matches
// the folder's old name, and the date and place in the list stay.
bool IdeaLibrary::rename (const LibraryEntry& entry, const juce::String& newName, juce::String& error) const
{
    const auto trimmed = newName.trim();
    if (trimmed.isEmpty())
    {
        error = "an entry's name cannot be empty";
        return false;
    }
    return changeJson (root, entry, error, [&] (juce::DynamicObject& json) { json.setProperty (field::name, trimmed); });
}

// Replaces the whole list of tags, so a caller adding one must pass the existing ones too; an
// empty list clears them.
bool IdeaLibrary::setTags (const LibraryEntry& entry, const juce::StringArray& tags, juce::String& error) const
{
    return changeJson (root, entry, error, [&] (juce::DynamicObject& json) { json.setProperty (field::tags, tagsVar (keptTags (tags))); });
}

// Does not read idea.json, so damaged entries can be thrown away as well.
bool IdeaLibrary::moveToTrash (const LibraryEntry& entry, juce::String& error) const
{
    if (! isLibraryFolder (root, entry.folder))
    {
        error = "the entry " + entry.folder.getFileName() + " is no longer in the library";
        return false;
    }

    const auto trash = root.getChildFile (trashFolderName);
    trash.createDirectory();
    if (! trash.isDirectory())
    {
        error = "cannot create the trash " + trash.getFullPathName();
        return false;
    }

    for (int attempt = 0; attempt < namingAttempts; ++attempt)
    {
        // A second suffix is added to the folder's name, so it does not clash with a folder of the
        // same name trashed before.
        const auto target = trash.getChildFile (entry.folder.getFileName() + "_" + randomSuffix());
        if (! target.exists() && renameInPlace (entry.folder, target))
            return true;
        // Once the source is gone, for example trashed by another instance, more attempts cannot
        // succeed.
        if (! entry.folder.isDirectory())
            break;
    }

    error = "cannot move the entry " + entry.folder.getFileName() + " into the trash";
    return false;
}

bool IdeaLibrary::emptyTrash (juce::String& error) const
{
    const auto trash = root.getChildFile (trashFolderName);
    // No trash counts as an empty one, so this is a success.
    if (! trash.isDirectory())
        return true;

    // Out of the way first, so that entries trashed meanwhile land in a new trash.
    const auto emptying = root.getChildFile (".emptying-" + uniqueToken());
    if (! renameInPlace (trash, emptying))
    {
        if (! trash.exists())
            return true;   // another call emptied it meanwhile
        error = "cannot empty the trash " + trash.getFullPathName();
        return false;
    }

    // On failure the remains stay under the ".emptying-" name: trashCount no longer counts them,
    // and a later add clears them once they are a day old.
    if (! emptying.deleteRecursively())
    {
        error = "cannot empty the trash " + trash.getFullPathName();
        return false;
    }
    return true;
}

int IdeaLibrary::trashCount() const
{
    const auto trash = root.getChildFile (trashFolderName);
    // Counts the folders directly in the trash, without reading them, so damaged entries count
    // too.
    return trash.isDirectory() ? trash.getNumberOfChildFiles (juce::File::findDirectories) : 0;
}

// Names need not be unique, so several entries can match; they come in list's order. The folder's
// name must match exactly, and a damaged entry without a readable name is found by it.
std::vector<LibraryEntry> IdeaLibrary::find (const juce::String& name) const
{
    std::vector<LibraryEntry> found;
    for (auto& entry : list())
        if (entry.name.equalsIgnoreCase (name) || entry.folder.getFileName() == name)
            found.push_back (std::move (entry));
    return found;
}
