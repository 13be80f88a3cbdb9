#pragma once

#include "model/MusicalState.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The library: ideas the producer keeps, shared by every instance, every project and the
// tool. One folder per idea under the library's root, holding the idea's combined MIDI file
// ("idea.mid", the whole song for an idea with sections) and "idea.json": its name, key,
// mode, style, bars, date, tags, code and the idea itself in a form this program restores
// exactly. Other programs can read both.
//
// Writers never meet half-written entries: an entry is written into a temporary folder (a
// dot-name in the root, unique to the process and the call) and renamed into place under
// "<date>_<time>_<name's slug>_<random suffix>", a new suffix drawn while the name is taken,
// so that writers in any number of instances and processes lose nothing. A rename or new tags
// replace idea.json whole (written beside it, then renamed over it); of two at once the later
// stands. The trash is the root's ".trash" folder. Reading the library changes nothing in it;
// a writer clears the temporary folders left a day ago by writers that died.
//
// An entry that cannot be read is listed with the reason ("idea.json is missing", "idea.json
// is empty", "idea.json is not JSON", "idea.json does not hold an object", "idea.json is of a
// newer format (2)", "idea.json has no name", "idea.json has no date", "idea.json holds no
// idea", "the idea in idea.json cannot be read") and refused by every other use but the trash.
//
// Any thread, no shared state: every call works on the files alone.

struct LibraryEntry
{
    juce::File folder;                 // the entry's own folder
    juce::String name;
    juce::String key;                  // "F#", "Bb": the key's name in its mode
    juce::String mode;                 // "Minor", "Dorian", ...
    juce::String style;
    std::int32_t bars = 0;             // the song's bars for an idea with sections
    juce::Time date;                   // when it was kept
    juce::StringArray tags;
    juce::String code;                 // the idea's code, "QF1-..."; empty when the idea has none
    bool edited = false;               // the idea is more than its code (hand edits, imports, ...)

    juce::String damage;               // why the entry cannot be read; empty for a good entry (a
                                       // damaged one holds what could be read: a name at least, its folder's)
    bool isDamaged() const noexcept { return damage.isNotEmpty(); }
};

class IdeaLibrary
{
public:
    // $XDG_DATA_HOME/Zentrope Quillfold/library when XDG_DATA_HOME is set and absolute,
    // else ~/.local/share/Zentrope Quillfold/library.
    static juce::File defaultRoot();

    explicit IdeaLibrary (juce::File root = defaultRoot());

    const juce::File& getRoot() const noexcept { return root; }

    // Every entry, newest first, the damaged ones after the good; entries in the trash and
    // folders still being written are left out. Nothing for a root that does not exist.
    std::vector<LibraryEntry> list() const;

    // The code an entry keeps of its idea, and whether the idea is more than it.
    struct KeptCode
    {
        juce::String code;
        bool edited = false;
    };

    // Keeps the idea under the name (empty: a name made of its key, mode, style and bars) at
    // the given time, with the code given (the one the window shows) or, without one, the
    // idea's own (ideaCodeOf, isMoreThanItsCode). The new entry, or nothing with error set.
    std::optional<LibraryEntry> add (const MusicalState& idea, const juce::String& name, juce::Time when,
                                     juce::String& error, const std::optional<KeptCode>& code = std::nullopt) const;

    // The idea an entry keeps, exactly as it was added; nothing with error set for a
    // damaged entry.
    std::optional<MusicalState> load (const LibraryEntry& entry, juce::String& error) const;

    // Rewrite the entry's name or tags (its JSON file replaced whole, never half-written).
    bool rename (const LibraryEntry& entry, const juce::String& newName, juce::String& error) const;
    bool setTags (const LibraryEntry& entry, const juce::StringArray& tags, juce::String& error) const;

    // Moves the entry into the trash (a folder of the root the list leaves out); emptyTrash
    // deletes what the trash holds. trashCount: the entries the trash holds.
    bool moveToTrash (const LibraryEntry& entry, juce::String& error) const;
    bool emptyTrash (juce::String& error) const;
    int trashCount() const;

    // The entries whose name is `name` (any case), or whose folder's name is.
    std::vector<LibraryEntry> find (const juce::String& name) const;

private:
    juce::File root;
};
