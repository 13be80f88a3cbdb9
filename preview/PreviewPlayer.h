#pragma once

#include "concurrency/ThreadOwner.h"
#include "concurrency/TripleBuffer.h"
#include "model/Parts.h"
#include "preview/AuditionPhrase.h"
#include "preview/HostTransport.h"
#include "preview/KeyChordPlayer.h"
#include "preview/PreviewNoteRouter.h"
#include "preview/PreviewSchedule.h"
#include "preview/PreviewSynth.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <mutex>
#include <vector>

// The preview: plays the generated parts through the preview synthesisers, or
// into the plug-in's MIDI output, at 174 quarter notes per minute or, with host
// sync, at the host's tempo and locked to its transport.
//
// Free-running, a pass plays from step 0 (or the step a rebuild continues from)
// to the end of the idea, then loops or stops. With host sync, while the host's
// transport plays, the idea's step is the host's position in sixteenths modulo
// the idea's length: the idea starts on the song's bar lines and repeats through
// the song; a jump of the host's position continues at the matching step.
//
// The message thread turns the musical state into a schedule of note events and
// hands it to the audio thread, which walks it block by block in process().
//
// Thread exchange. The player keeps three passes (a schedule with its cursors and
// the MIDI buffers to feed it to the synthesisers) in a TripleBuffer, the message
// thread writing and the audio thread reading: the message thread builds a
// complete pass in its own slot (allocating there as it likes) and publishes it,
// getting back whichever pass the audio thread last let go of; the audio thread
// picks up a freshly published pass at the start of a block. Neither side ever
// waits, the audio thread never allocates or frees, and a rebuild can never run
// while the audio thread walks a schedule, because they never share a pass.
// Auditions travel the same way, in a TripleBuffer of fixed-size AuditionPhrase
// values of their own, which the audio thread picks up at the start of a block.
//
// The audio thread takes no lock of its own. The juce::Synthesiser objects guard
// their voices with their own lock, which their rendering and all-notes-off take;
// only the audio thread plays or silences notes (a stop or a change of sound is a
// request it carries out at its next block), and only a host's sample-rate change
// (prepare) takes that lock on another thread.
//
// Whatever breaks the music off ends the notes that sound, at the block that sees
// it: a stop, new material (a rebuild, a start, a restore), a change of a part's
// sound, the end of a pass, a jump of the host, a bypassed block.
class PreviewPlayer
{
public:
    static constexpr int voicesPerSound = 12;

    PreviewPlayer();
    ~PreviewPlayer();

    //==============================================================================
    // Any host thread that prepares playback; safe while playing. The rate reaches
    // the synthesisers at once and the play position from the next block; the
    // sample times of a running schedule keep their rate until the next rebuild.
    void prepare (double newSampleRate);
    double getSampleRate() const noexcept;

    //==============================================================================
    // Message thread. Starting, stopping, rebuilding and changing a sound assert in
    // debug builds that they come from the thread that did one of them first.

    // Plays `kind` (All or one part) of `state` from step 0; switches a running preview.
    void startPlayback (TrackKind kind, const MusicalState& state);
    void stopPlayback();

    // Continues a preview with new material from `fromStep` (kept within the length),
    // for commands that replace parts while it plays. New material ends what the keys play;
    // the same parts played anew (another swing or feel) leave the keys' chords sounding.
    void rebuildSchedule (TrackKind kind, int fromStep, const MusicalState& state, bool newMaterial = true);

    // The state's current length. A looped preview restarts each pass with the
    // length the state has at that moment, even when only the setting changed.
    void setStateBars (int bars) noexcept;

    // Volumes are kept within 0..1; NaN gives 0.
    static float limitVolume (float value) noexcept;
    void setTrackVolume (Part part, float value) noexcept;
    float getTrackVolume (Part part) const noexcept;
    void setLoopEnabled (bool shouldLoop) noexcept;
    bool isLoopEnabled() const noexcept;

    // Host sync: the host's tempo and transport drive the preview (see process()).
    // Turning it on keeps a schedule of the part or parts last played ready for the
    // transport, built from `state`.
    void setHostSync (bool shouldSync, const MusicalState& state);
    bool isHostSync() const noexcept;

    // Whether the commands that change the parts must rebuild the schedule: the
    // preview plays, or the host's transport may start it.
    bool followsParts() const noexcept;

    // MIDI out: the preview's notes go to the MIDI buffer given to process(), on the
    // parts' channels, and the built-in sound is silent.
    void setMidiOut (bool shouldSend) noexcept;
    bool isMidiOut() const noexcept;

    // Sounds a phrase once (AuditionPhrase: up to three chords of one part, one after
    // another), through the part's sound (or into the MIDI output with MIDI out), from
    // the next block, whether or not the preview plays. The next audition ends it, and
    // so does whatever breaks the music off: a stop, new material, a change of the
    // part's sound or of MIDI out, the end of a pass, a bypass (which also drops an
    // audition asked for meanwhile). A loop or a jump of the host does not.
    void audition (const AuditionPhrase& phrase) noexcept;
    // The one-note case: a note for auditionSeconds. Pitch and velocity are kept within
    // 0..127 and 1..127.
    static constexpr double auditionSeconds = AuditionPhrase::noteSeconds;
    void audition (Part part, std::int32_t pitch, std::int32_t velocity) noexcept;

    // KEYS: with keys on, process() plays the keyboard's notes it is given as the key map says
    // (KeyChordPlayer), through the parts' sounds or into the MIDI output, whether or not the
    // preview plays. Turning keys off ends every note they started, from the next block, as do
    // a stop, new material, a change of the chords', bass's or melody's sound, a switch of MIDI
    // out and a bypass. A new map applies to the keys pressed from the next block on; the keys
    // held keep the notes they started.
    void setKeysEnabled (bool shouldPlay) noexcept;
    bool isKeysEnabled() const noexcept;
    void setKeyMap (const KeyChordMap& map);   // message thread (or the thread that builds the preview, first)

    // Any thread: the keys held down (or by the sustain pedal) after the last block, for the editor.
    std::bitset<128> getHeldKeys() const noexcept;

    // Audio thread: the chords the keys played in the last process(), as note-ons and
    // note-offs on channel 1 at their samples (what CAPTURE records with KEYS on).
    const juce::MidiBuffer& getChordsPlayedOnKeys() const noexcept { return keysChordLog; }

    // Any thread: ends what the keys play, at the next block (new material while the preview
    // does not play, which builds no pass to end them; a block whose keyboard could not be read).
    void dropKeys() noexcept { keysReleaseRequests.fetch_add (1); }

    // The most note-ons and note-offs the keys add to one block (KeyChordPlayer's bound).
    static constexpr int keysEventsPerBlock = KeyChordPlayer::mostEventsPerBlock;

    static juce::StringArray getSoundNames();
    static std::int32_t initialSoundOf (Part part) noexcept;   // a new idea's sound for the part
    int getTrackSound (Part part) const noexcept;
    void setTrackSound (Part part, int soundIndex);

    // Safe from any thread.
    bool isPlaying() const noexcept;
    TrackKind getPlayTrack() const noexcept;
    float getPlayStep() const noexcept;   // -1 when stopped

    //==============================================================================
    // Audio thread: replaces the buffer's contents with the preview, following the
    // host's transport where host sync is on. With MIDI out on and a `midiOutput`,
    // the notes are added to it instead of sounding, each at its sample within the
    // block; `midiOutput` must have room for them (see needsMidiOutput()). Never
    // allocates and never waits for the message thread.
    // `keyboard`, with keys on: the notes and controllers played into the plug-in this block.
    void process (juce::AudioBuffer<float>& buffer, const HostTransport& host = {},
                  juce::MidiBuffer* midiOutput = nullptr, const juce::MidiBuffer* keyboard = nullptr);

    // Audio thread, for a block the host bypasses: every note the preview sounds ends
    // (on a MIDI output with the note-offs and All Notes Off a stop sends) and nothing
    // new starts; the preview holds its place, and the host's transport is found again
    // by the next process(). `midiOutput` as for process().
    void processBypassed (juce::MidiBuffer* midiOutput = nullptr) noexcept;

    // Audio thread: whether the next process() may add to a MIDI output: MIDI out is
    // on, or notes it sent still wait for their note-offs.
    bool needsMidiOutput() const noexcept;

    // Any host thread, when the host stops processing (releaseResources): the first
    // block processed after it ends every note sent to a MIDI output (note-offs and
    // All Notes Off), since the host may have dropped what followed. The preview
    // itself goes on where it was when the host processes again.
    void release() noexcept;

    // The most note-ons and note-offs one block can add to a MIDI output besides the
    // events of its schedule: a release of every part's every pitch, twice (a stop
    // and a loop), and the All Notes Off messages.
    // And an audition's: the end of the one before and every note-on and note-off of a
    // whole phrase.
    static constexpr int auditionEventsPerBlock = AuditionPhrase::mostPitches * (1 + 2 * AuditionPhrase::mostChords);
    static constexpr int mostReleaseEventsPerBlock = 2 * numParts * 128 + numParts + auditionEventsPerBlock + keysEventsPerBlock;

    // The synthesiser of a sound (index clamped into 0..7), for tests.
    juce::Synthesiser& getSynthesiser (int soundIndex) noexcept;

private:
    // A schedule ready to be played, with its cursors.
    struct Pass
    {
        std::vector<ScheduledNote> schedule;
        std::size_t nextEvent = 0;        // first event not yet handled
        ScheduleJoin join;                // where the pass was last joined: events before it that do not play
        std::int64_t playSample = 0;      // sample position of the next block
        std::int64_t endSample = 0;       // sample at which the pass ends
        double samplesPerStep = 0.0;      // the rate the sample times were computed at
        double sampleRate = 0.0;          // ...from this sample rate
        double tempo = PreviewTiming::quarterNotesPerMinute;   // ...and this tempo
        std::int32_t bars = 0;            // the length the pass ends at
        std::int32_t startStep = 0;       // where the pass was built to start
        std::uint64_t startNumber = 0;    // the startPlayback this pass belongs to
        bool endsKeys = true;             // new material: what the keys play ends when it is picked up
        // One buffer per synthesiser, each with room for every event of the schedule.
        std::array<juce::MidiBuffer, numPreviewSounds> soundMidi;
    };

    static constexpr std::uint64_t playingBit = 1;     // playState: (start number << 1) | playing

    // Builds a pass in the message thread's slot and hands it over; returns its start in steps.
    float publishPass (TrackKind kind, std::int64_t fromStep, const MusicalState& state, bool endsKeys = true);
    static void startPassAt (Pass& pass, std::int64_t fromStep, std::int32_t bars, double samplesPerStep) noexcept;
    static void retimePass (Pass& pass, double tempo) noexcept;

    // Audio thread helpers.
    void routeBlock (Pass& pass, juce::MidiBuffer* midiOutput) noexcept;
    void silenceAfterStopRequests (std::uint32_t requests, int offset) noexcept;
    void releaseMidiAfterReleaseRequests (int offset) noexcept;
    void silenceAllSynthesisers() noexcept;
    void releaseEverything (int offset) noexcept;
    double blockTempo (const HostTransport& host) noexcept;
    bool followTransport (const HostTransport& host, std::uint64_t& stateAtStart) noexcept;
    void readPartSettings() noexcept;
    void sendDueEvents (Pass& pass, std::int64_t from, std::int64_t until, int blockOffset, int numSamples) noexcept;
    void playFreeRunning (Pass& pass, int numSamples, double sps, double tempo, bool loop) noexcept;
    void finishFreeRunningBlock (Pass& pass, int numSamples, double sps, bool loop, std::uint64_t stateAtStart) noexcept;
    void playLockedToHost (Pass& pass, int numSamples, double sps, double ppqPosition, bool seek) noexcept;
    void sendEvent (const ScheduledNote& event, int offset) noexcept;
    void renderSynthesisers (juce::AudioBuffer<float>& buffer, Pass& pass) noexcept;
    // Starts a requested audition (ending the one before) and sends the phrase's notes due
    // in this block; returns whether an audition still sounds or fades, so that the
    // synthesisers must render.
    bool playAudition (int numSamples) noexcept;
    // What sounds of the audition ends at `offset`, and nothing more of its phrase starts.
    void endAudition (int offset) noexcept;
    // Plays the block's keyboard notes; returns whether the keys' notes sound or fade, so
    // that the synthesisers must render.
    bool playKeys (const juce::MidiBuffer* keyboard, int numSamples, double samplesPerStep) noexcept;
    // Shows the keys held now to getHeldKeys.
    void publishHeldKeys() noexcept;

    // Stores a position, or -1 if the preview is stopped meanwhile; either thread.
    void publishPlayStep (float step) noexcept;

    // Constant after construction; each synthesiser guards itself with its own lock.
    std::array<PreviewSynthesiser, numPreviewSounds> synths;

    // Written by the message thread, read by the audio thread once per block.
    std::array<std::atomic<std::int32_t>, numParts> trackSound;
    std::array<std::atomic<float>, numParts> trackVolume;
    std::atomic<bool> loopEnabled { false };
    std::atomic<bool> hostSync { false };
    std::atomic<bool> midiOut { false };
    std::atomic<std::int32_t> stateBars { MusicalState::defaultBars };
    std::atomic<std::uint32_t> stopRequests { 0 };
    std::atomic<std::uint32_t> releaseRequests { 0 };

    // The host's last tempo, written by the audio thread while host sync is on; the
    // message thread times new passes with it.
    std::atomic<double> hostTempo { PreviewTiming::quarterNotesPerMinute };

    // Written by whichever host thread prepares playback, read by both others.
    std::atomic<double> sampleRate { 44100.0 };
    std::mutex prepareLock;   // serialises prepare() calls from different host threads; never taken by the audio thread

    // Written by the message thread (start, stop) and by the audio thread (the end
    // of a pass without looping, by compare-and-swap so that it can never undo a
    // start or stop that happened meanwhile); read anywhere.
    std::atomic<std::uint64_t> playState { 0 };
    std::atomic<TrackKind> playTrack { TrackKind::All };
    std::atomic<float> playStep { -1.0f };

    // The passes: the message thread writes, the audio thread reads.
    TripleBuffer<Pass> passes;
    std::uint64_t startCount = 0;        // message thread only: number of startPlayback calls
    // The auditions: the message thread writes, the audio thread reads.
    TripleBuffer<AuditionPhrase> auditions;
    // Audio thread only.
    std::uint32_t stopRequestsSeen = 0;
    std::uint32_t releaseRequestsSeen = 0;
    PreviewNoteRouter router;
    // The audition's notes, counted apart from the music's, so that the music's own ends
    // (a loop, a jump of the host) leave it sounding; routed wherever the music goes.
    PreviewNoteRouter auditionRouter;
    bool auditionPlays = false;          // the phrase picked up last has chords still to start or end
    std::int32_t auditionNextChord = 0;  // the phrase's next chord to start (numChords: its end)
    std::int64_t auditionSample = 0;     // the phrase's sample at the start of the next block
    std::int64_t auditionChordSamples = 0;
    std::int32_t auditionSound = 0;      // the sound its part had when it started
    std::int64_t auditionFadeLeft = 0;   // samples the synthesisers still render its release for
    // The keys: the map (the message thread writes, the audio thread reads), the player and
    // its router (audio thread only), and what the editor reads of them.
    TripleBuffer<KeyChordMap> keyMaps;
    std::atomic<bool> keysEnabled { false };
    std::atomic<std::uint32_t> keysReleaseRequests { 0 };
    std::array<std::atomic<std::uint64_t>, 2> heldKeys {};
    std::uint32_t keysReleaseSeen = 0;
    KeyChordPlayer keys;
    PreviewNoteRouter keysRouter;
    juce::MidiBuffer keysChordLog;
    std::int64_t keysFadeLeft = 0;       // samples the synthesisers still render the keys' release for
    std::int32_t keysSoundOfPart[numParts] {};
    std::int32_t soundOfPart[numParts] {};
    float volumeOfPart[numParts] {};
    bool followingTransport = false;     // the last block played locked to the host
    bool bypassed = false;               // the last block was bypassed
    bool seekPending = false;            // the next locked block finds its place in the pass anew
    double expectedPpq = 0.0;            // where the host should be at the next block if nothing jumps
    std::int64_t lockedLength = 0;       // the idea's length in steps the last locked block used

    ThreadOwner messageThread;   // for the debug checks of the message-thread operations

    JUCE_DECLARE_NON_COPYABLE (PreviewPlayer)
};
