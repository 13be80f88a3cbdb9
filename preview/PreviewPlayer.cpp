#include "preview/PreviewPlayer.h"

#include <cmath>

#if QUILLFOLD_REALTIME_SANITIZER
// RealtimeSanitizer's runtime (clang 19): stops and resumes the checks on this thread.
extern "C" void __rtsan_off();
extern "C" void __rtsan_on();
#endif

namespace
{
    // Exempts exactly one juce::Synthesiser call on the audio thread from
    // RealtimeSanitizer (the QUILLFOLD_SANITIZER=realtime build; elsewhere it does
    // nothing), like the sanitizer's own scoped disabler in later versions.
    //
    // Why: a synthesiser guards its voices with a lock of its own (a CriticalSection,
    // so pthread_mutex_lock), which renderNextBlock and allNotesOff take. It is the
    // one lock the audio thread may take: the message thread holds it only for an
    // all-notes-off (stopPlayback, setTrackSound) and a host only to change the sample
    // rate (prepare), never while generating or rebuilding, so the audio thread can
    // wait only for those short calls. The sanitizer cannot tell that lock from any
    // other and aborts on it, so the call is exempted whole. The realtime tests
    // narrow the exemption back to the lock itself (tests/realtime/RealtimeChecks.h),
    // so that the voices' rendering and voice stealing inside the call are checked
    // too; the allocation and lock counters of tests/preview/PreviewRealtimeTests.cpp
    // cover the same calls in every build.
    class ScopedSynthesiserLockExemption
    {
    public:
       #if QUILLFOLD_REALTIME_SANITIZER
        ScopedSynthesiserLockExemption() noexcept { __rtsan_off(); }
        ~ScopedSynthesiserLockExemption() { __rtsan_on(); }
       #else
        ScopedSynthesiserLockExemption() noexcept {}
       #endif

        ScopedSynthesiserLockExemption (const ScopedSynthesiserLockExemption&) = delete;
        ScopedSynthesiserLockExemption& operator= (const ScopedSynthesiserLockExemption&) = delete;
    };

    constexpr int midiChannel = 1;

    // Bytes a three-byte MIDI event takes inside a juce::MidiBuffer: the sample
    // position, the size field and the message.
    constexpr std::size_t midiBytesPerEvent = sizeof (std::int32_t) + sizeof (std::uint16_t) + 3;

    std::uint8_t scaledVelocity (std::int32_t velocity, float volume) noexcept
    {
        const long scaled = std::lroundf ((float) velocity * volume);
        return (std::uint8_t) juce::jlimit (1L, 127L, scaled);
    }
}

PreviewPlayer::PreviewPlayer()
{
    const std::int32_t initialSounds[numParts] = { pianoSound, electricPianoSound, bassSynthSound, pluckSound };

    for (int part = 0; part < numParts; ++part)
    {
        trackSound[(size_t) part].store (initialSounds[part]);
        trackVolume[(size_t) part].store (1.0f);
    }

    for (int sound = 0; sound < numPreviewSounds; ++sound)
    {
        auto& synth = synths[(size_t) sound];

        for (int voice = 0; voice < voicesPerSound; ++voice)
            synth.addVoice (new SimplePianoVoice());

        synth.addSound (new SimplePianoSound (sound));
    }
}

PreviewPlayer::~PreviewPlayer() = default;

//==============================================================================
void PreviewPlayer::prepare (double newSampleRate)
{
    const std::scoped_lock serialised (prepareLock);
    sampleRate.store (newSampleRate);

    // Each synthesiser takes its own lock to hand the rate to its voices.
    for (auto& synth : synths)
        synth.setCurrentPlaybackSampleRate (newSampleRate);
}

double PreviewPlayer::getSampleRate() const noexcept
{
    return sampleRate.load();
}

//==============================================================================
void PreviewPlayer::startPlayback (TrackKind kind, const MusicalState& state)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (messageThread);

    playTrack.store (kind);
    ++startCount;
    playStep.store (publishPass (kind, 0, state));
    // The pass is published before the flag, so the block that first sees this
    // start also finds its schedule.
    playState.store ((startCount << 1) | playingBit);
}

void PreviewPlayer::stopPlayback()
{
    QUILLFOLD_ASSERT_OWNER_THREAD (messageThread);

    playState.fetch_and (~playingBit);
    playStep.store (-1.0f);
    // A block that was already running may still start notes after the
    // all-notes-off below; it sees this request at its next block and silences
    // the synthesisers itself.
    stopRequests.fetch_add (1);

    for (auto& synth : synths)
        synth.allNotesOff (midiChannel, false);   // takes the synthesiser's own lock
}

void PreviewPlayer::rebuildSchedule (TrackKind kind, int fromStep, const MusicalState& state)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (messageThread);

    // Stays -1 if the preview is stopped (for instance by the end of a pass just now).
    publishPlayStep (publishPass (kind, fromStep, state));
}

void PreviewPlayer::setStateBars (int bars) noexcept
{
    stateBars.store (bars);
}

float PreviewPlayer::publishPass (TrackKind kind, std::int64_t fromStep, const MusicalState& state)
{
    stateBars.store (state.bars);

    const double sps = PreviewTiming::samplesPerStep (sampleRate.load());
    auto& pass = passes.writerSlot();

    buildSchedule (state, kind, sps, pass.schedule);
    pass.samplesPerStep = sps;
    startPassAt (pass, fromStep, state.bars, sps);
    pass.startNumber = startCount;

    // Every event of the schedule could fall into one block of one synthesiser.
    for (auto& midi : pass.soundMidi)
    {
        midi.clear();
        midi.ensureSize (pass.schedule.size() * midiBytesPerEvent);
    }

    const float startStep = sps > 0.0 ? (float) ((double) pass.playSample / sps) : 0.0f;

    // From here on the pass belongs to the audio thread.
    passes.publish();
    return startStep;
}

// The second half of every rebuild, shared by both threads: clamp the start step, skip the
// events before it, and set the position and the end. Allocates nothing.
void PreviewPlayer::startPassAt (Pass& pass, std::int64_t fromStep, std::int32_t bars, double samplesPerStep) noexcept
{
    using namespace PreviewTiming;

    if (pass.samplesPerStep != samplesPerStep)
    {
        retimeSchedule (pass.schedule, samplesPerStep);
        pass.samplesPerStep = samplesPerStep;
    }

    pass.startStep = clampStartStep (fromStep, bars);
    pass.endSample = passEndSample (bars, samplesPerStep);
    pass.playSample = sampleAtStep (pass.startStep, samplesPerStep);
    pass.nextEvent = firstEventFrom (pass.schedule, pass.playSample);
}

//==============================================================================
float PreviewPlayer::limitVolume (float value) noexcept
{
    return value > 0.0f ? juce::jmin (value, 1.0f) : 0.0f;   // NaN gives 0
}

void PreviewPlayer::setTrackVolume (Part part, float value) noexcept
{
    trackVolume[(size_t) partIndex (part)].store (limitVolume (value));
}

float PreviewPlayer::getTrackVolume (Part part) const noexcept
{
    return trackVolume[(size_t) partIndex (part)].load();
}

void PreviewPlayer::setLoopEnabled (bool shouldLoop) noexcept
{
    loopEnabled.store (shouldLoop);
}

bool PreviewPlayer::isLoopEnabled() const noexcept
{
    return loopEnabled.load();
}

void PreviewPlayer::setHostSync (bool shouldSync, const MusicalState& state)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (messageThread);
    juce::ignoreUnused (state);
    hostSync.store (shouldSync);
}

bool PreviewPlayer::isHostSync() const noexcept                 { return hostSync.load(); }
void PreviewPlayer::setMidiOut (bool shouldSend) noexcept       { midiOut.store (shouldSend); }
bool PreviewPlayer::isMidiOut() const noexcept                  { return midiOut.load(); }

juce::StringArray PreviewPlayer::getSoundNames()
{
    return previewSoundNames();
}

int PreviewPlayer::getTrackSound (Part part) const noexcept
{
    return trackSound[(size_t) partIndex (part)].load (std::memory_order_relaxed);
}

void PreviewPlayer::setTrackSound (Part part, int soundIndex)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (messageThread);

    const auto sound = clampPreviewSound (soundIndex);
    trackSound[(size_t) partIndex (part)].store (sound, std::memory_order_relaxed);
    synths[(size_t) sound].allNotesOff (midiChannel, false);   // takes the synthesiser's own lock
}

bool PreviewPlayer::isPlaying() const noexcept
{
    return (playState.load() & playingBit) != 0;
}

TrackKind PreviewPlayer::getPlayTrack() const noexcept
{
    return playTrack.load();
}

float PreviewPlayer::getPlayStep() const noexcept
{
    return playStep.load();
}

juce::Synthesiser& PreviewPlayer::getSynthesiser (int soundIndex) noexcept
{
    return synths[(size_t) clampPreviewSound (soundIndex)];
}

//==============================================================================
void PreviewPlayer::silenceAfterStopRequests() noexcept
{
    const auto requests = stopRequests.load();

    if (requests != stopRequestsSeen)
    {
        stopRequestsSeen = requests;
        silenceAllSynthesisers();
    }
}

void PreviewPlayer::silenceAllSynthesisers() noexcept
{
    for (auto& synth : synths)
    {
        const ScopedSynthesiserLockExemption synthesiserLock;
        synth.allNotesOff (midiChannel, false);   // the synthesiser's own lock
    }
}

// The editor must see -1 whenever the preview is stopped: if a stop came in while
// a block ran, its -1 could otherwise be overwritten by the block's position.
void PreviewPlayer::publishPlayStep (float step) noexcept
{
    playStep.store (step);

    if ((playState.load() & playingBit) == 0)
        playStep.store (-1.0f);
}

void PreviewPlayer::process (juce::AudioBuffer<float>& buffer)
{
    buffer.clear();   // does nothing when the buffer knows it is already clear

    silenceAfterStopRequests();

    const int numSamples = buffer.getNumSamples();
    const double sps = PreviewTiming::samplesPerStep (sampleRate.load());

    // Nothing can be timed without a usable rate, and nothing happens in an empty block.
    if (numSamples <= 0 || sps <= 0.0)
        return;

    const auto stateAtStart = playState.load();
    if ((stateAtStart & playingBit) == 0)
        return;

    passes.pickUp();
    auto& pass = passes.readerSlot();

    // A pass built while the rate was unusable gets its sample times now.
    if (pass.samplesPerStep <= 0.0)
        startPassAt (pass, pass.startStep, stateBars.load(), sps);

    // Each part's sound and volume, read once for the whole block.
    std::int32_t soundOfPart[numParts];
    float volumeOfPart[numParts];
    for (size_t part = 0; part < (size_t) numParts; ++part)
    {
        soundOfPart[part] = clampPreviewSound (trackSound[part].load (std::memory_order_relaxed));
        volumeOfPart[part] = trackVolume[part].load();
    }

    for (auto& midi : pass.soundMidi)
        midi.clear();   // keeps its storage

    // The due events, in schedule order, each into the MIDI buffer of its part's sound.
    // Late events (before this block) are skipped.
    const std::int64_t blockStart = pass.playSample;
    const std::int64_t blockEnd = blockStart + numSamples;

    for (; pass.nextEvent < pass.schedule.size(); ++pass.nextEvent)
    {
        const auto& event = pass.schedule[pass.nextEvent];

        if (event.sampleTime >= blockEnd)
            break;
        if (event.sampleTime < blockStart)
            continue;

        const int part = partIndex (event.part);
        const auto message = event.isNoteOn
                                 ? juce::MidiMessage::noteOn (midiChannel, event.pitch, scaledVelocity (event.velocity, volumeOfPart[part]))
                                 : juce::MidiMessage::noteOff (midiChannel, event.pitch, (std::uint8_t) 0);
        const int offset = (int) juce::jlimit<std::int64_t> (0, numSamples - 1, event.sampleTime - blockStart);
        pass.soundMidi[(size_t) soundOfPart[part]].addEvent (message, offset);
    }

    // Render the parts' synthesisers in part order. A synthesiser chosen by two
    // parts renders once, with both parts' events: rendering it twice would run its
    // voices through two blocks of time in one.
    bool rendered[numPreviewSounds] = {};
    for (const auto sound : soundOfPart)
    {
        if (rendered[sound])
            continue;

        rendered[sound] = true;
        const ScopedSynthesiserLockExemption synthesiserLock;
        synths[(size_t) sound].renderNextBlock (buffer, pass.soundMidi[(size_t) sound], 0, numSamples);  // its own lock
    }

    pass.playSample = blockEnd;
    publishPlayStep ((float) ((double) blockEnd / sps));

    if (blockEnd < pass.endSample)
        return;

    // The pass is over at the end of the block that reaches its end.
    if (loopEnabled.load())
    {
        // Start again at step 0 with the same events (every change of the parts
        // while playing publishes a new pass), timed at the current rate and
        // ending where the state's current length ends.
        silenceAllSynthesisers();
        startPassAt (pass, 0, stateBars.load(), sps);
        publishPlayStep ((float) ((double) pass.playSample / sps));
        return;
    }

    // Stop, unless a start or stop came in meanwhile or the pass belongs to a
    // start whose flag is not yet visible; then the next block decides again.
    auto expected = stateAtStart;
    if ((stateAtStart >> 1) == pass.startNumber
        && playState.compare_exchange_strong (expected, stateAtStart & ~playingBit))
    {
        playStep.store (-1.0f);
        silenceAllSynthesisers();
    }
}
