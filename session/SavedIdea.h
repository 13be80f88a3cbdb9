#pragma once

#include "model/KeyChordMap.h"
#include "model/Parts.h"
#include "model/SongSections.h"

#include <array>
#include <optional>
#include <vector>

// Everything of an idea that is saved with the host's project: the current
// state, the history with its position, and the preview's per-part volume and
// sound, its loop, host sync, MIDI out and KEYS switches with the keys' map. Whether the preview plays is not part of it: a
// restored idea is silent until the user starts the preview.
struct SavedIdea
{
    struct PartPreview
    {
        float volume = 1.0f;
        std::int32_t sound = 0;

        bool operator== (const PartPreview& other) const { return volume == other.volume && sound == other.sound; }
    };

    MusicalState state;
    std::vector<HistoryEntry> history;   // oldest first, 1 to 30 entries
    std::int32_t historyIndex = 0;       // the entry the state was last stored to or restored from
    std::array<PartPreview, numParts> parts;   // Chords, Melody, Bass, Arp, Drums
    bool loopEnabled = false;
    bool hostSync = false;               // the preview follows the host's tempo and transport
    bool midiOut = false;                // the preview plays into the host's instruments, not its own sound
    bool keys = false;                   // KEYS: a keyboard plays the idea's chords
    KeyMapKind keyMap = KeyMapKind::Idea;
    bool song = false;                   // SONG: PLAY ALL, DRAG ALL and SAVE take the whole song
    juce::String exportFolder;           // where SAVE last wrote; empty: the default folder
    juce::String importFolder;           // the folder IMPORT last read a file from (absolute); empty: none yet

    bool operator== (const SavedIdea& other) const;
    bool operator!= (const SavedIdea& other) const { return ! (*this == other); }
};

// The saved form of an idea: a magic tag and the format version, then a
// zlib-compressed juce::ValueTree (SavedIdeaTree.h describes the tree). What it may
// hold, the writer and the reader take from SavedIdeaRules.
namespace SavedIdeaFormat
{
    constexpr std::int32_t version = 1;

    // What writeRestorable saved of an idea, and what it left out.
    struct Written
    {
        juce::MemoryBlock data;          // empty only when not even the current idea fits
        int entriesKept = 0;             // history entries saved...
        int entriesLeftOutForSize = 0;   // ...and left out, the oldest first, so that the rest fits
        int entriesLeftOutBroken = 0;    // ...and left out for breaking the rules
        bool stateLeftOut = false;       // the current state broke the rules: saved at its history entry

        bool isWhole() const noexcept
        {
            return ! data.isEmpty() && entriesLeftOutForSize == 0 && entriesLeftOutBroken == 0 && ! stateLeftOut;
        }

        // A sentence for the status line about what was left out; empty when the whole idea was saved.
        juce::String describe() const;
    };

    // Writes the idea so that read() restores it, within SavedIdeaRules. What breaks the
    // rules is left out: history entries, or the current state, which is then saved as
    // the history entry at its position. When the idea would be larger than
    // SavedIdeaRules::largestSavedBytes, history entries are left out until it fits:
    // the oldest first, then the newest after the position; the entry at the position
    // stays. An idea without history is saved with its state as the one entry.
    Written writeRestorable (const SavedIdea&);

    // writeRestorable (idea).data
    juce::MemoryBlock write (const SavedIdea&);

    // The same from a tree's data (ValueTree::writeToStream), of any content: for
    // checking how read() treats trees and data that write() never produces.
    juce::MemoryBlock writeTreeData (const juce::MemoryBlock& treeData, std::int32_t formatVersion = version);

    // The idea in `data`, or nothing when the data is not a complete, valid saved
    // idea: any data that does not pass is refused whole. Values out of range are
    // kept within it as the setters keep them; data of a newer format version is
    // read as far as this version understands it. Safe from any thread.
    std::optional<SavedIdea> read (const void* data, size_t numBytes);
}
