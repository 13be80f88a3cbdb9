// The preview's construction and the message thread's side: starting, stopping and
// rebuilding passes, and the settings the audio thread reads once per block. The
// audio thread's side is in PreviewPlayerAudioThread.cpp.
#include "preview/PreviewPlayer.h"

#include "preview/DrumKit.h"

#include <cmath>

namespace
{
    // Bytes a three-byte MIDI event takes inside a juce::MidiBuffer: the sample
    // position, the size field and the message.
    constexpr std::size_t midiBytesPerEvent = sizeof (std::int32_t) + sizeof (std::uint16_t) + 3;
}

std::int32_t PreviewPlayer::initialSoundOf (Part part) noexcept
{
    switch (part)
    {
        case Part::Chords: return pianoSound;
        case Part::Melody: return electricPianoSound;
        case Part::Bass:   return bassSynthSound;
        case Part::Arp:    return pluckSound;
        case Part::Drums:  return drumKitSound;
    }
    return pianoSound;
}

PreviewPlayer::PreviewPlayer()
{
    for (const auto part : allParts)
    {
        trackSound[(size_t) partIndex (part)].store (initialSoundOf (part));
        trackVolume[(size_t) partIndex (part)].store (1.0f);
    }

    for (int sound = 0; sound < numPreviewSounds; ++sound)
    {
        auto& synth = synths[(size_t) sound];

        if (sound == drumKitSound)
        {
            loadDrumKit (synth);
            continue;
        }

        for (int voice = 0; voice < voicesPerSound; ++voice)
            synth.addVoice (new SimplePianoVoice());

        synth.addSound (new SimplePianoSound (sound));
    }

    keysChordLog.ensureSize ((size_t) keysEventsPerBlock * midiBytesPerEvent);
    keys.setChordLog (&keysChordLog);

    // Room for the releases (and an audition) in every pass from the start, so that the
    // audio thread never grows a buffer, even before the first pass is built.
    passes.prepareEverySlot ([] (Pass& pass)
    {
        for (auto& midi : pass.soundMidi)
            midi.ensureSize ((size_t) mostReleaseEventsPerBlock * midiBytesPerEvent);
    });
}

PreviewPlayer::~PreviewPlayer() = default;

//==============================================================================
void PreviewPlayer::setKeysEnabled (bool shouldPlay) noexcept
{
    if (keysEnabled.exchange (shouldPlay) && ! shouldPlay)
        keysReleaseRequests.fetch_add (1);
}

bool PreviewPlayer::isKeysEnabled() const noexcept
{
    return keysEnabled.load();
}

// The writer's side of the maps: the thread that builds the processor, then the message
// thread, never both at once; it binds no owner, so that a processor built on a host's
// loading thread is free for its message thread.
void PreviewPlayer::setKeyMap (const KeyChordMap& map)
{
    keyMaps.writerSlot() = map;
    keyMaps.publish();
}

std::bitset<128> PreviewPlayer::getHeldKeys() const noexcept
{
    std::bitset<128> held;
    for (std::size_t word = 0; word < heldKeys.size(); ++word)
    {
        const auto bits = heldKeys[word].load();
        for (std::size_t bit = 0; bit < 64; ++bit)
            held[word * 64 + bit] = ((bits >> bit) & 1) != 0;
    }
    return held;
}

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

void PreviewPlayer::audition (const AuditionPhrase& phrase) noexcept
{
    QUILLFOLD_ASSERT_OWNER_THREAD (messageThread);

    // A copy of a fixed-size value into the message thread's slot: nothing allocates.
    auditions.writerSlot() = phrase;
    auditions.writerSlot().stopsBefore = stopRequests.load();
    auditions.publish();
}

void PreviewPlayer::audition (Part part, std::int32_t pitch, std::int32_t velocity) noexcept
{
    audition (AuditionPhrase::oneNote (part, pitch, velocity));
}

void PreviewPlayer::stopPlayback()
{
    QUILLFOLD_ASSERT_OWNER_THREAD (messageThread);

    playState.fetch_and (~playingBit);
    playStep.store (-1.0f);
    // The audio thread silences the synthesisers at its next block, and releases the
    // notes it sent to a MIDI output (a block already running may still start notes
    // before it sees the request).
    stopRequests.fetch_add (1);
}

void PreviewPlayer::rebuildSchedule (TrackKind kind, int fromStep, const MusicalState& state, bool newMaterial)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (messageThread);

    // Stays -1 if the preview is stopped (for instance by the end of a pass just now).
    publishPlayStep (publishPass (kind, fromStep, state, newMaterial));
}

void PreviewPlayer::release() noexcept
{
    releaseRequests.fetch_add (1);
}

void PreviewPlayer::setStateBars (int bars) noexcept
{
    stateBars.store (bars);
}

float PreviewPlayer::publishPass (TrackKind kind, std::int64_t fromStep, const MusicalState& state, bool endsKeys)
{
    stateBars.store (state.bars);

    // Timed at the host's last tempo with host sync, else at the preview's own.
    const double rate = sampleRate.load();
    const double tempo = hostSync.load() ? hostTempo.load() : PreviewTiming::quarterNotesPerMinute;
    const double sps = PreviewTiming::samplesPerStep (rate, tempo);
    auto& pass = passes.writerSlot();

    buildSchedule (state, kind, sps, pass.schedule);
    pass.samplesPerStep = sps;
    pass.sampleRate = rate;
    pass.tempo = tempo;
    startPassAt (pass, fromStep, state.bars, sps);
    pass.startNumber = startCount;
    pass.endsKeys = endsKeys;

    // Every event of the schedule could fall into one block of one synthesiser, with
    // the releases of every sounding note besides.
    for (auto& midi : pass.soundMidi)
    {
        midi.clear();
        midi.ensureSize ((pass.schedule.size() + (size_t) mostReleaseEventsPerBlock) * midiBytesPerEvent);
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

    pass.bars = bars;
    pass.startStep = clampStartStep (fromStep, bars);
    pass.endSample = passEndSample (bars, samplesPerStep);
    pass.playSample = sampleAtStep (pass.startStep, samplesPerStep);
    pass.join = joinAtSample (pass.schedule, pass.startStep, pass.playSample);
    pass.nextEvent = pass.join.first;
}

// A tempo change in the middle of a free-running pass: the events still to come
// move to the new tempo from where the pass is now. Allocates nothing.
void PreviewPlayer::retimePass (Pass& pass, double tempo) noexcept
{
    using namespace PreviewTiming;

    const double newSps = samplesPerStep (pass.sampleRate, tempo);
    if (pass.samplesPerStep <= 0.0 || newSps <= 0.0)
        return;

    const double position = (double) pass.playSample / pass.samplesPerStep;
    retimeSchedule (pass.schedule, newSps);
    pass.samplesPerStep = newSps;
    pass.tempo = tempo;
    pass.playSample = (std::int64_t) std::llround (position * newSps);
    pass.endSample = passEndSample (pass.bars, newSps);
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
    hostSync.store (shouldSync);

    // The transport may start the preview at any moment: keep a pass of the part or
    // parts last played ready for it (a playing preview is continued by its own rebuilds).
    if (shouldSync && ! isPlaying())
        rebuildSchedule (playTrack.load(), 0, state);
}

bool PreviewPlayer::followsParts() const noexcept
{
    return isPlaying() || hostSync.load();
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

    // The audio thread reads it at its next block and ends the part's sounding notes on
    // the old sound there (PreviewNoteRouter).
    trackSound[(size_t) partIndex (part)].store (clampPreviewSound (soundIndex), std::memory_order_relaxed);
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
