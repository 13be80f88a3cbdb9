#pragma once

#include "model/MusicalState.h"
#include "model/SongSections.h"
#include "processor/HostParameters.h"
#include "export/IdeaFolderSave.h"
#include "session/ChordCapture.h"
#include "session/IdeaLibrary.h"
#include "session/IdeaSession.h"
#include "session/KeyMapFollower.h"
#include "session/SavedIdea.h"
#include "preview/PreviewPlayer.h"
#include "preview/PreviewHostConnection.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <bitset>
#include <mutex>
#include <optional>

// The object the host talks to: identity and buses, the musical state and its
// history, the preview, and the host parameters (HostParameters.h: each part's volume,
// the swing, the strum and the humanizing). A new instance starts with freshly
// generated material; the host's project keeps the whole idea (SavedIdea) and
// restores it, the parameters' values with it.
//
// It announces (as a ChangeBroadcaster, on the message thread) when a restored
// idea has replaced the whole idea, or a capture the chords, so that an open editor
// can show all of it.
class SorvelAudioProcessor final : public juce::AudioProcessor,
                                   public juce::ChangeBroadcaster,
                                   private juce::AsyncUpdater,
                                   private juce::Timer
{
public:
    SorvelAudioProcessor();
    ~SorvelAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    // While the host bypasses the plug-in: the audio and MIDI pass through as the
    // framework passes them, and the preview ends every note it sounds or sent.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // Safe from any thread, the audio thread excepted; neither waits for the audio
    // thread nor blocks it. A restore replaces the whole idea (state, history,
    // preview volumes, sounds and loop, and with them the host parameters' values, of
    // whose changes it tells the host) or, for data that is not a valid saved idea,
    // nothing; no data at all leaves the idea as it is. It stops a running preview.
    // From another thread, the idea is checked there and made current on the message
    // thread soon after; saving in between already saves the restored idea.
    //
    // A save holds the idea before or after any change, never part of each; a restore
    // from another thread saves as the restored idea from the moment it is checked. A
    // save holds only what a restore takes back: what had to be left out (the oldest
    // history entries of an idea that would exceed the 4 MB a project restores) the
    // save message says.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // A sentence for the status line about what the last getStateInformation left out
    // of the project ("The project keeps 12 of 30 history entries: ..."); empty when it
    // saved the whole idea. Any thread.
    juce::String getSaveMessage() const;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Everything below runs on the message thread, unless it says otherwise. Every
    // command that changes the parts lets a running preview continue at its step
    // with the new material.

    // A deep copy of the current state.
    MusicalState getState() const;

    // The state with the settings its parts were written in (IdeaSession::getStateAsWritten):
    // what SAVE and DRAG ALL name and mark the files after. Message thread.
    MusicalState getStateAsWritten() const;

    // Settings, clamped (key 24..108, bars 2..32); they take effect at the next generation.
    void setKey (int key);
    void setMinor (bool isMinor);
    void setMode (Mode mode);
    void setBars (int bars);
    void setStyle (const juce::String& style);
    Mode getMode() const;

    // How busy the melody, bass and arpeggio are generated (Chords and All: Normal, ignored
    // when set); takes effect at the next generation of the part.
    void setPartDensity (TrackKind part, PartDensity density);
    PartDensity getPartDensity (TrackKind part) const;

    // Swing of the preview and of exported files, 0..75 % of a sixteenth; a running preview
    // continues at its step with the new timing. The host parameter "Swing" shows it.
    void setSwing (int percent);
    int getSwing() const;

    // FEEL's STRUM and HUMANIZE (Feel.h): how the preview, MIDI OUT and exported files play
    // the notes; a running preview continues at its step with the new timing. Not a history
    // entry. The host parameters "Strum", "Strum Direction", "Humanize Timing" and
    // "Humanize Velocity" show it.
    void setFeel (const Feel& feel);
    Feel getFeel() const;

    // A user's gesture on a control of the window that a host parameter shows (a slider
    // dragged, an item picked): a host recording automation records the changes made in
    // between as one move. Each begin needs its end.
    void beginParameterGesture (HostParameter parameter);
    void endParameterGesture (HostParameter parameter);

    // Takes what a host has set on the parameters into the idea: the swing and the feel into
    // the state (a running preview continues with them), the volumes into the saved idea.
    // A change a host makes on the message thread is taken at once, one from another thread
    // (automation from the audio thread) 30 times a second; this takes it now.
    void takeHostParameterChanges();

    // VOICING: how chords are voiced (ChordVoicing.h); new chords take it, locked chords that
    // generateAll keeps stay as they are. Saved with the project, with each history entry.
    void setVoicing (ChordVoicing voicing);
    ChordVoicing getVoicing() const;

    // VOICE: the current chords, locked or not, voiced as the voicing says, and the arpeggio
    // generated again over them unless it is locked; stored as "Voice Chords". False, changing
    // nothing, when the chords already stand so (always under As generated).
    bool voiceChords();

    // Generators: each replaces its own part of the state, drawing from the one random source.
    void generateChords();
    void generateMelody();
    void generateBass();
    void generateArp();

    // Commands that store a history entry.
    void generateAll();
    void generateCurrent (TrackKind kind);

    // Locked parts are kept as they are by generateAll; the lock is part of the state and
    // of its history. All is ignored.
    void setPartLocked (TrackKind part, bool shouldLock);
    bool isPartLocked (TrackKind part) const;

    // Reads the part from a Standard MIDI File (or its bytes) and makes it the current
    // state's part, locked, stored as "Import Chords" and so on; a chords import also
    // sets the estimated key, mode and length. A running preview continues at its step.
    // On failure nothing changes and the result's error says why. A successful import
    // from a file remembers the file's folder (getLastImportFolder).
    // `track` names the file's track to read (1 for its first, as listImportTracks numbers
    // them); without one the import chooses the track that suits the part. `firstBar` (1
    // for the file's first) starts the bars read there instead of where the track starts
    // to play (ImportWindow.h); bars without its notes are refused.
    MidiImportResult importPart (TrackKind part, const juce::File& file, std::optional<int> track = {},
                                 std::optional<int> firstBar = {});
    MidiImportResult importPart (TrackKind part, const void* data, std::size_t size, std::optional<int> track = {},
                                 std::optional<int> firstBar = {});

    // The tracks of a MIDI file a part can be imported from, for the user to choose one;
    // none when the file cannot be read.
    std::vector<MidiTrackSummary> listImportTracks (const juce::File& file) const;

    // Regenerates the selected items of one part (chord indexes for Chords, note indexes
    // for the others), stored as "Regenerate Selection". The result names the new
    // items, so the user can press again.
    RegeneratedSelection regenerateSelection (TrackKind part, const std::vector<int>& selected);

    // Other chords that could stand in chord `chordIndex`'s place (name, family, root,
    // pitches, common tones, voice movement), and swapping one in: the unlocked melody,
    // bass and arpeggio are regenerated inside its span, stored as "Swap Chord". False,
    // changing nothing, for an index out of range.
    std::vector<ChordAlternative> getChordAlternatives (int chordIndex) const;
    bool swapChord (int chordIndex, int alternativeIndex);

    // Sounds candidate `alternativeIndex` of chord `chordIndex` in context, once: the chord
    // before (where there is one), the candidate, the chord after (where there is one),
    // AuditionPhrase::chordInContextSeconds each, through the chords' preview sound (into
    // MIDI OUT when that is on), whether or not the preview plays. False, sounding
    // nothing, for an index out of range.
    bool auditionChordAlternative (int chordIndex, int alternativeIndex);

    //==============================================================================
    // Editing by hand (the piano rolls, and tests and tools). Each edit makes the material
    // the part as IdeaSession::editNotes and editChords describe: the part is locked and
    // stored as "Edit Melody", "Edit Chords" and so on, one entry per edit, and a running
    // preview (and MIDI OUT) continues at its step with it. With continuesLastEdit, an
    // edit that directly follows an edit of the same part replaces that entry (a run of
    // keyboard nudges is one entry). False, and nothing changes, for material that does
    // not fit the idea: outside its steps, pitches outside 0..127, velocities outside
    // 1..127, lengths below one step, chords that do not tile it from step 0 to its end.
    // editPart takes Melody, Bass, Arp and Drums; the chords' roots are the processor's to give
    // (the roots given are not read).
    bool editPart (TrackKind part, const std::vector<NoteEvent>& notes, bool continuesLastEdit = false);
    bool editChords (const std::vector<ChordEvent>& chords, bool continuesLastEdit = false);

    // Sounds a note drawn or moved once, through the part's preview sound (into MIDI OUT
    // when that is on), whether or not the preview plays (PreviewPlayer::audition). All is ignored.
    void auditionNote (TrackKind part, int pitch, int velocity);

    // History of the newest 30 states.
    void storeHistory (const juce::String& label);
    bool restoreHistory (int index);
    void previousState();
    void nextState();
    bool canGoBack() const;
    bool canGoForward() const;
    juce::StringArray getHistoryLabels() const;
    int getHistoryIndex() const;

    juce::StringArray getStyleNames() const;

    // Preview playback at 174 quarter notes per minute: All (PLAY ALL, the five parts) or
    // one part. A volume of All sets every part's and reads their average. A volume is its
    // host parameter's value ("Chords Volume" ...): 0..1 in whole percents (a value between
    // is rounded), and a host's automation of it reaches the preview at the next block.
    void startPlayback (TrackKind kind);
    void stopPlayback();
    void setTrackVolume (TrackKind kind, float value);
    float getTrackVolume (TrackKind kind) const;
    void setLoopEnabled (bool shouldLoop);
    bool isLoopEnabled() const;
    // Safe from any thread.
    bool isPlaying() const;
    TrackKind getPlayTrack() const;
    float getPlayStep() const;

    // HOST SYNC: the preview takes the host's tempo (174 where the host gives none) and,
    // while the host's transport plays, follows it: the part or parts last chosen with
    // startPlayback (all five at first) play locked to the song's position, the idea
    // repeating through the song. Off by default; saved with the project.
    void setHostSync (bool shouldSync);
    bool isHostSync() const;

    // MIDI OUT: the preview's notes go to the plug-in's MIDI output (Chords on channel 1,
    // Melody 2, Bass 3, Arp 4, Drums 10) instead of its own sound. Off by default; saved with the project.
    void setMidiOut (bool shouldSend);
    bool isMidiOut() const;

    // KEYS: the notes played into the plug-in's MIDI input play the idea (KeyChordMap.h):
    // the chord keys 48..71 its chords (the map: the idea's, or the scale's degrees), the keys
    // below bass notes and those above melody notes, through the parts' sounds at their
    // volumes or, with MIDI OUT, on their channels. Off by default; saved with the project.
    // The map follows every change of the idea.
    void setKeys (bool shouldPlay);
    bool isKeys() const;
    void setKeyMap (KeyMapKind kind);
    KeyMapKind getKeyMap() const;
    // The chord each chord key plays now (48..71; "" for none), and the keys held. Message thread.
    const std::array<juce::String, keyChords::chordKeyCount>& getKeyChordNames() const;
    std::bitset<128> getHeldKeys() const;
    // The idea's chord (an index into getState().chords) that chord key `note` (48..71) plays
    // now; -1 for a key that plays none of the idea's chords (every key of the Scale map, a
    // black key's colour chord) and for any other note. Message thread.
    int getKeyIdeaChord (int note) const;

    // CAPTURE (needs HOST SYNC): records the notes played into the plug-in's MIDI input
    // while the host's transport runs, from the next bar line for the idea's length;
    // they then become the chords part as an import would, stored as "Capture Chords",
    // and CAPTURE turns itself off. Turning it off earlier discards what was recorded.
    void setCapture (bool shouldCapture);
    bool isCapture() const;
    // A sentence for the status line about the capture: waiting, recording, or its result.
    juce::String getCaptureMessage() const;

    // Preview sounds: any part may take any of them, the drum kit included. All has no
    // sound of its own: it reads 0 and sets nothing.
    juce::StringArray getSoundNames() const;
    int getTrackSound (TrackKind kind) const;
    void setTrackSound (TrackKind kind, int soundIndex);

    //==============================================================================
    // The song (model/SongSections.h): its sections in order, each a kind and a length, one
    // of them shown in the rolls. Every change is one history entry with the label IdeaSession
    // gives it ("Add Section", "Duplicate Section", "Delete Section", "Move Section", "Section
    // Length"); false, changing nothing, when refused (an index out of range, over 16 sections
    // or 256 bars, a length outside 2..32). A new idea's song is one section "A", the idea.
    struct SongSection
    {
        SectionKind kind;
        int bars;
        int startBar;
    };
    std::vector<SongSection> getSong() const;
    int getShownSection() const;
    bool addSection (SectionKind kind, int bars);   // after the shown one, generated from the idea; shown
    bool duplicateSection (int index);              // a copy right after it, shown
    bool deleteSection (int index);                 // refused for the last one left
    bool moveSection (int from, int to);
    bool setSectionBars (int index, int bars);      // 2..32, its parts repeated or cut
    // No history entry: the rolls show it; LOCK, GENERATE ALL and the edits act on it.
    bool showSection (int index);

    // SONG: PLAY ALL (and HOST SYNC) play the whole song, and DRAG ALL and SAVE write it; off,
    // the section shown. Saved with the project.
    void setSong (bool playWholeSong);
    bool isSong() const;

    // Writes a part by its name ("Chords" ... "Drums") as a Standard MIDI File; false when it cannot be written.
    // With SONG on, that part over the whole song.
    bool writeMidiFile (const juce::String& partName, const juce::File& target) const;

    // DRAG ALL's file: the five parts of the state as written (getStateAsWritten) in one file
    // (writeCombinedMidiFile); with SONG on, the song's (export/SongMidiFile.h: a marker
    // naming each section at its first bar). False when it cannot be written.
    bool writeCombinedFile (const juce::File& target) const;

    // SAVE: the idea's folder of files under `parent` (ideaFolderSave::save) of the state as
    // written; with SONG on, of the song, its combined file the song's.
    ideaFolderSave::Outcome saveIdeaFolder (const juce::File& parent, juce::Time when) const;

    // The folder the user last chose to save ideas into (its full path); empty until one is
    // chosen. Safe from any thread but the audio thread (a host may save the project from another).
    void setExportFolder (const juce::String& path);
    juce::String getExportFolder() const;

    // The folder the last import from a file read it from, saved with the project so that
    // the IMPORT chooser opens there again; juce::File() until one is known. A folder whose
    // path a project cannot keep (longer than any folder's) is not kept.
    juce::File getLastImportFolder() const;
    void setLastImportFolder (const juce::File& folder);

    //==============================================================================
    // The library (session/IdeaLibrary.h): ideas kept across projects. Message thread.

    // The library this instance uses: under setLibraryRoot's folder, else IdeaLibrary::defaultRoot().
    IdeaLibrary getLibrary() const;
    void setLibraryRoot (const juce::File& root);

    // STAR: keeps the current idea (the state as written: settings, parts, sections, feel,
    // voicing) under the name (empty: one made of its key, mode, style and bars), with the
    // code getIdeaCode gives and isIdeaEdited. The new entry, or nothing with error set.
    // Changes nothing of the idea.
    std::optional<LibraryEntry> keepInLibrary (const juce::String& name, juce::String& error);

    // Makes the entry's idea the current state, stored as "From Library"; a running preview
    // (an audition's too, which it ends) continues at its step with it. False, changing
    // nothing, with error set for an entry that cannot be read.
    bool openFromLibrary (const LibraryEntry& entry, juce::String& error);

    // The preview plays the entry's idea (its whole song for one with sections), all parts,
    // looping, from its start, without changing the current idea or the saved project; false,
    // playing nothing, for an entry that cannot be read. A next audition replaces it.
    // isLoopEnabled meanwhile tells LOOP as the user set it.
    // stopLibraryAudition goes back to the current idea: playing as it did before the first
    // audition, or stopped when it did not play. startPlayback and stopPlayback end it, a
    // restore too, and so does every command that changes the idea (and what a project
    // saves with it: volumes, sounds, loop, sync, MIDI OUT, KEYS), before it applies.
    bool auditionLibraryEntry (const LibraryEntry& entry);
    void stopLibraryAudition();
    bool isAuditioningLibrary() const;
    // Idea codes (session/IdeaCode.h). Message thread.

    // The code of the idea as its parts were generated (IdeaSession::getStateAsGenerated), and
    // whether the idea is more than its code (its parts edited, imported, captured, swapped or
    // generated one by one since): both worked out on the message thread when the idea
    // changes and kept, so that asking costs nothing; never on the audio thread.
    juce::String getIdeaCode() const;
    bool isIdeaEdited() const;

    // Makes the idea a code gives current, settings and parts (a song's sections among them),
    // stored as "From Code", the preview continuing with it as after every command. False,
    // with error set to a sentence saying why and nothing changed, for text that is not a
    // code this program reads.
    bool openIdeaCode (const juce::String& code, juce::String& error);

private:
    friend struct ProcessorTestAccess;

    // Message thread, from publishIdea: works out the code and isIdeaEdited of the idea as it
    // now is. Whether it is edited is worked out again only when more than the swing and feel
    // changed since (the code's idea is generated anew for it).
    void refreshIdeaCode();
    juce::String ideaCode;
    bool ideaEdited = false;
    std::optional<MusicalState> ideaEditedFor;   // the state ideaEdited was worked out for

    // The code last opened and the idea it gave, which keeps that code while it stands as it
    // was opened: a song the tool made of an idea of another length than its first "A" section
    // (quillfold generate --sections "Intro:4,Drop:4") has a code of its own to the plug-in.
    struct OpenedCode
    {
        juce::String code;
        MusicalState idea;
    };
    std::optional<OpenedCode> openedCode;

    // Message thread: copies the whole idea (the state, the history, the preview's
    // settings and the last import folder) into the idea that getStateInformation saves,
    // after each change of it, with `exportFolder` in place of the saved one where given.
    // Nothing while a restore from another thread waits: the saved idea is that restore's.
    void publishIdea (std::optional<juce::String> exportFolder = std::nullopt);
    SavedIdea currentIdea();   // takes the volumes from the parameters (HostParameters::takeVolumes)

    // Message thread: makes a restored idea current, and announces it.
    void adoptSavedIdea (SavedIdea idea);
    void handleAsyncUpdate() override;

    // Makes a successful import the current state's part.
    MidiImportResult adoptImport (MidiImportResult result);

    // Message thread: the song as written, joined (joinedSong of getStateAsWritten), and its sections.
    MusicalState writtenSong() const;
    Arrangement writtenSections() const;   // the shown section as long as its parts were written

    // Message thread: after a section command, publishes the idea when it changed; returns `changed`.
    bool songChanged (bool changed);

    // Message thread: hands the preview the key map of the idea as it now is.
    void followKeyMap();

    // Message thread, while a capture runs: makes a finished capture the chords.
    void timerCallback() override;
    void cancelCapture();

    // Message thread: ends a library audition, the preview's loop and length back to the
    // current idea's and, with `resume`, the preview playing it as before the audition.
    void endLibraryAudition (bool resume);

    // Message thread only: the library's folder (none: the default) and, while an audition
    // plays, what the preview did before it.
    juce::File libraryRoot;
    struct LibraryAudition
    {
        bool previewPlayed = false;
        TrackKind track = TrackKind::All;
        bool loop = false;
    };
    std::optional<LibraryAudition> libraryAudition;

    // The preview: playback, synthesisers, sounds and volumes. Shared between the
    // message thread and the audio thread as PreviewPlayer describes.
    PreviewPlayer preview;

    // Audio thread only: the host's transport in, the preview's MIDI out.
    PreviewHostConnection host;

    // The chords played into the MIDI input while CAPTURE is on: recorded by the audio
    // thread, made into the chords part on the message thread (ChordCapture describes
    // the exchange). The last capture's outcome, for the status line: message thread.
    ChordCapture capture;
    juce::String captureOutcome;

    // Message thread only: the state, the random source and the history. It keeps
    // the preview in step with every command that changes the parts.
    IdeaSession session { {}, &preview };

    // The host parameters: the one copy of the volumes, the face of the state's swing and
    // feel (HostParameters describes the exchange). Declared after the session, so that
    // its timer stops before the session goes.
    HostParameters parameters { *this };

    // Message thread only: KEYS' map, the map the preview plays made from it, and the idea's
    // chord each chord key of that map plays.
    KeyMapKind keyMapKind = KeyMapKind::Idea;
    KeyMapFollower keyMap;
    std::array<std::int32_t, keyChords::chordKeyCount> keyIdeaChords {};   // set by the first followKeyMap

    // Message thread only: the folder getLastImportFolder gives, as a saved idea holds it.
    juce::String lastImportFolder;

    // The idea as it is saved, and a restore from another thread that waits for
    // the message thread. Any thread; never taken by the audio thread.
    mutable std::mutex savedIdeaLock;
    SavedIdea savedIdea;                      // guarded by savedIdeaLock
    std::optional<SavedIdea> pendingRestore;  // guarded by savedIdeaLock
    juce::String saveMessage;                 // guarded by savedIdeaLock: what the last save left out

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvelAudioProcessor)
};

// The plug-in's window for a processor. The editor, which sits above the
// processor and includes it, defines it; the processor only declares it.
juce::AudioProcessorEditor* createQuillfoldEditor (SorvelAudioProcessor&);
