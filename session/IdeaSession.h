#pragma once

#include "concurrency/ThreadOwner.h"
#include "model/MusicalState.h"
#include "model/SongSections.h"
#include "session/StateHistory.h"
#include "generation/ChordAlternatives.h"
#include "generation/SelectionRegenerator.h"
#include "export/MidiImport.h"

class PreviewPlayer;

// The current idea: the musical state, the one random source every generator
// draws from, and the history of generated states.
//
// It keeps a preview in step when it is given one: every command that replaces
// the parts lets a playing preview continue at its step with the new material, and
// ends what the keys hold (KEYS) whether or not the preview plays; the preview always
// knows the state's length.
//
// Message thread only: its commands assert in debug builds that they come from
// the thread that issued the first command (see releaseThreadOwner).
class IdeaSession
{
public:
    // Starts from the given settings and parts; the random source is seeded randomly.
    // `preview`, if any, must outlive the session.
    explicit IdeaSession (MusicalState initialState = {}, PreviewPlayer* preview = nullptr);
    IdeaSession (MusicalState initialState, juce::int64 seed, PreviewPlayer* preview = nullptr);

    const MusicalState& getState() const noexcept { return state; }

    // The state as its parts were written: the key, mode, length and style of the history
    // entry that holds these very parts, since a change of those settings takes effect only
    // at the next generation (8 bars of parts stay 8 bars after LENGTH 4). The state as it
    // is when no entry holds them. What a saved or exported idea is named after.
    MusicalState getStateAsWritten() const;

    // The state as its parts were generated: as written, and with the densities and voicing
    // of that entry too; the swing, the feel and the seed as they are, since the swing and
    // the feel play at once and only Generate All sets the seed. What the idea's code
    // (session/IdeaCode.h) is made of.
    MusicalState getStateAsGenerated() const;

    // Settings are clamped (key 24..108, bars 2..32, and in a song to what keeps it within
    // 256 bars; a style's name is cut to 256 characters, as are history labels) and take
    // effect at the next generation.
    void setKey (int key);
    void setMinor (bool isMinor);
    void setMode (Mode mode);
    void setPartDensity (TrackKind part, PartDensity density);   // Melody, Bass or Arp; others are ignored
    void setBars (int bars);
    void setStyle (const juce::String& style);

    // Swing of preview and export, clamped to 0..75 %; it changes no part.
    void setSwing (int percent);

    // The strum and humanizing of preview and export (Feel.h), amounts clamped to 0..100 %;
    // it changes no part and stores no history entry, and a playing preview continues with it.
    void setFeel (Feel feel);

    // How chords are voiced: every command that generates chords voices the new ones so
    // (locked chords that Generate All keeps stay as they are); voiceChords applies it to
    // the current chords.
    void setVoicing (ChordVoicing voicing);

    // VOICE: the current chords, locked or not, voiced as the voicing says (revoiceChords),
    // and the arpeggio, unless locked, generated again over them; stored as "Voice Chords".
    // False, changing nothing, when the chords already stand so (always under AsGenerated).
    bool voiceChords();

    // Each generator replaces its own part only.
    void generateChords();
    void generateMelody();
    void generateBass();
    void generateArp();

    // Chords, bass, arpeggio, melody (this order fixes which random numbers each part
    // receives), stored as "Generate All".
    void generateAll();

    // Locked parts are kept by generateAll (the lock is part of the state, so it is kept in
    // the history with it); the single-part commands still change them. All is ignored.
    void setPartLocked (TrackKind part, bool shouldLock);
    bool isPartLocked (TrackKind part) const;

    // The imported part becomes the state's part, locked, stored as "Import Chords",
    // "Import Melody" and so on (`action` names how it came: "Capture Chords"). A chords
    // import also brings its key, mode and length (in a song, cut to what keeps it within
    // 256 bars).
    void importPart (const ImportedPart& imported, const juce::String& action = "Import");

    // One part (chords first when there are none), stored as "Generate Current".
    void generateCurrent (TrackKind kind);

    // Re-rolls the selected items of one part in the context of the chords, stored as
    // "Regenerate Selection" when anything changed.
    RegeneratedSelection regenerateSelection (TrackKind part, const std::vector<int>& selected);

    // Other chords for chord `chordIndex` (none for an index out of range), and putting
    // one of them in its place: the unlocked note parts are regenerated inside its span
    // and the state is stored as "Swap Chord". False, changing nothing, when either index
    // is out of range.
    std::vector<ChordAlternative> chordAlternatives (int chordIndex) const;
    bool swapChord (int chordIndex, int alternativeIndex);

    // Edits by hand. The part becomes `notes` in start order, notes of one pitch that
    // meet settled as noteOverlaps says (editNotes: Melody, Bass, Arp or Drums), or the
    // chords become `chords` with their voicings ascending and their roots
    // as handEdits::withRoots gives them; the part is locked and the state stored as
    // "Edit Melody", "Edit Chords" and so on. With continuesLastEdit, an edit that
    // follows the same part's edit directly (that entry is current and the newest)
    // replaces it instead, so that a run of nudges is one entry. Material that
    // handEdits refuses for the idea's length changes nothing and returns false.
    bool editNotes (Part part, const std::vector<NoteEvent>& notes, bool continuesLastEdit = false);
    bool editChords (const std::vector<ChordEvent>& chords, bool continuesLastEdit = false);

    // The song's sections (model/SongSections.h), each change stored as one history entry with
    // the label given; false, changing nothing, when refused (an index out of range, more than
    // 16 sections or 256 bars, a length outside 2..32).
    //   addSection        "Add Section": a section of the kind generated from the idea
    //                     (songIdea), right after the shown one, and shown.
    //   duplicateSection  "Duplicate Section": a copy right after it, shown.
    //   deleteSection     "Delete Section": refused for the last one left. A song left with
    //                     one section "A" is the idea again, without sections.
    //   moveSection       "Move Section": the section at `from` put at `to`; the one shown
    //                     stays shown.
    //   setSectionBars    "Section Length": its parts repeated or cut to the new length.
    //   showSection       no entry: the state's fields take that section's parts.
    bool addSection (SectionKind kind, int bars);
    bool duplicateSection (int index);
    bool deleteSection (int index);
    bool moveSection (int from, int to);
    bool setSectionBars (int index, int bars);
    bool showSection (int index);

    // SONG: whether a playing preview plays the whole song (joinedSong) or the section shown.
    // The preview of every later change follows it.
    void setSong (bool playWholeSong);
    bool isSong() const noexcept { return playsSong; }

    // What the preview plays of the state: the whole song with SONG on, else the state.
    MusicalState playedState() const;
    std::int32_t playedBars() const;   // its length in bars

    // Builds the first idea of a new instance and leaves the single entry "Initial hook".
    void generateInitialHook();

    void storeHistory (const juce::String& label);

    // Makes an idea made elsewhere (an idea code's) current, settings and parts, stored as
    // `label` ("From Code"). The random source goes on as it was.
    void openIdea (MusicalState idea, const juce::String& label);

    // Makes a saved idea current: its state, and its history with the position in it.
    // The random source goes on as it was.
    void restoreSaved (MusicalState savedState, std::vector<HistoryEntry> savedHistory, int historyIndex);

    // These return whether the state changed.
    bool restoreHistory (int index);
    bool previousState();
    bool nextState();

    const StateHistory& getHistory() const noexcept { return history; }

    // For a session built on one thread and then used on another: the next
    // thread that issues a command becomes its owner.
    void releaseThreadOwner() noexcept { owner.release(); }

private:
    // Every command that may replace the parts runs through here: `change` returns
    // whether it changed them, and then a playing preview continues where it was.
    // A change that plays the same parts anew (the swing, the feel) is not new material: the
    // chords the keys hold go on sounding.
    template <typename Change>
    bool changeParts (Change&& change, bool newMaterial = true);

    // Stores an edit of `part` as a new entry, or in place of the last edit's (see editNotes).
    void storeEdit (Part part, bool continuesLastEdit);

    // Section commands: the song with the shown section's fields written into its entry.
    // `change` edits that list and the shown index and returns whether to keep it; the state
    // then shows the section at the new index and stores `label` (none when empty).
    template <typename Change>
    bool changeSections (const juce::String& label, Change&& change);

    // The longest the section shown may be: 32 bars, less in a song that has fewer left of 256.
    std::int32_t mostBarsShown() const;

    // The history entry that holds the parts shown, as they are; none when no entry does.
    const MusicalState* entryWithTheseParts() const;

    // Makes a state from the history current; false for none.
    bool adopt (const MusicalState* restored);

    MusicalState state;
    juce::Random random;
    StateHistory history;
    PreviewPlayer* const preview;
    bool playsSong = false;
    ThreadOwner owner;
};
