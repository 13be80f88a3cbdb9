// The audio thread's side of the preview: each block's playback, free-running or
// locked to the host's transport, into the synthesisers or the MIDI output.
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
    // one lock the audio thread may take: only a host takes it on another thread, to
    // change the sample rate (prepare), never while generating or rebuilding, so the
    // audio thread can wait only for that short call. The sanitizer cannot tell that lock from any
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

    double wrapStep (double step, double length) noexcept
    {
        const auto wrapped = std::fmod (step, length);
        return wrapped < 0.0 ? wrapped + length : wrapped;
    }
}

//==============================================================================
void PreviewPlayer::silenceAllSynthesisers() noexcept
{
    for (auto& synth : synths)
    {
        const ScopedSynthesiserLockExemption synthesiserLock;
        synth.allNotesOff (previewSynthChannel, false);   // the synthesiser's own lock
    }
}

// Everything stops sounding at once, an audition too: the synthesisers without their
// tails, and the notes sent to a MIDI output with their note-offs and All Notes Off on
// the parts' channels.
void PreviewPlayer::releaseEverything (int offset) noexcept
{
    silenceAllSynthesisers();

    if (router.sendsToMidi())
    {
        router.releaseAll (offset);
        auditionRouter.releaseAll (offset);
        keys.releaseAll (offset, keysRouter);
        router.sendAllNotesOff (offset);
    }
    else
    {
        router.forgetSoundingNotes();
        auditionRouter.forgetSoundingNotes();
        keys.forgetAll();
        keysRouter.forgetSoundingNotes();
    }

    endAudition (offset);
}

void PreviewPlayer::silenceAfterStopRequests (std::uint32_t requests, int offset) noexcept
{
    if (requests != stopRequestsSeen)
    {
        stopRequestsSeen = requests;
        releaseEverything (offset);
    }
}

void PreviewPlayer::releaseMidiAfterReleaseRequests (int offset) noexcept
{
    const auto requests = releaseRequests.load();

    if (requests != releaseRequestsSeen)
    {
        releaseRequestsSeen = requests;

        if (router.sendsToMidi())
        {
            router.releaseAll (offset);
            endAudition (offset);
            keys.releaseAll (offset, keysRouter);
            router.sendAllNotesOff (offset);
        }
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

bool PreviewPlayer::needsMidiOutput() const noexcept
{
    return midiOut.load() || router.sendsToMidi();
}

// Points the routers (the music's, the audition's and the keys', which always go to the same
// place) at this block's destination. When MIDI out was switched, what sounds at the
// old destination stops there first, and so does an audition.
void PreviewPlayer::routeBlock (Pass& pass, juce::MidiBuffer* midiOutput) noexcept
{
    const bool toMidi = midiOut.load() && midiOutput != nullptr;
    const bool switched = router.sendsToMidi() != toMidi;

    if (router.sendsToMidi() && ! toMidi)
    {
        if (midiOutput != nullptr)
        {
            keysRouter.routeToMidi (*midiOutput, volumeOfPart);
            keys.releaseAll (0, keysRouter);
            for (auto* notes : { &router, &auditionRouter })
            {
                notes->routeToMidi (*midiOutput, volumeOfPart);
                notes->releaseAll (0);
            }

            router.sendAllNotesOff (0);
        }

        router.forgetSoundingNotes();
        auditionRouter.forgetSoundingNotes();
        keys.forgetAll();
        keysRouter.forgetSoundingNotes();
    }
    else if (toMidi && ! router.sendsToMidi())
    {
        silenceAllSynthesisers();
        router.forgetSoundingNotes();
        auditionRouter.forgetSoundingNotes();
        keys.forgetAll();
        keysRouter.forgetSoundingNotes();
    }

    for (auto* notes : { &router, &auditionRouter, &keysRouter })
    {
        if (toMidi)
            notes->routeToMidi (*midiOutput, volumeOfPart);
        else
            notes->routeToSynthesisers (pass.soundMidi, soundOfPart, volumeOfPart);
    }

    // A change of the audition's sound has released its notes on the old sound just now.
    if (switched || (auditionPlays && soundOfPart[partIndex (auditions.readerSlot().part)] != auditionSound))
        endAudition (0);
}

// The tempo of this block: the host's with host sync (its last one where this block
// brings none, 174 before it ever gave one), else the preview's own.
double PreviewPlayer::blockTempo (const HostTransport& host) noexcept
{
    if (! hostSync.load())
        return PreviewTiming::quarterNotesPerMinute;

    const auto tempo = host.tempoOr (hostTempo.load());
    hostTempo.store (tempo);
    return tempo;
}

// Starts the preview when the host's transport starts (with host sync on) and stops it
// when the transport stops or host sync goes off. Returns whether this block plays
// locked to the host; `state` is updated to what the play state now is.
bool PreviewPlayer::followTransport (const HostTransport& host, std::uint64_t& state) noexcept
{
    const bool locked = hostSync.load() && host.isRunning();

    if (locked && ! followingTransport)
    {
        if ((state & playingBit) == 0)
        {
            // A start or stop from the message thread meanwhile wins.
            auto expected = state;
            state = playState.compare_exchange_strong (expected, state | playingBit) ? (state | playingBit) : expected;
        }

        seekPending = true;
    }
    else if (! locked && followingTransport && (state & playingBit) != 0)
    {
        auto expected = state;
        if (playState.compare_exchange_strong (expected, state & ~playingBit))
        {
            state &= ~playingBit;
            playStep.store (-1.0f);
            releaseEverything (0);
        }
        else
        {
            state = expected;
        }
    }

    followingTransport = locked;
    return locked;
}

// Sends the events of the pass from `from` up to (not including) `until`, pass samples
// that start at `blockOffset` in the block. Events that fell behind the position (a
// tempo change rounds the position, the feel moves a note early of the step the pass
// started from) are sent at once.
void PreviewPlayer::sendDueEvents (Pass& pass, std::int64_t from, std::int64_t until, int blockOffset, int numSamples) noexcept
{
    for (; pass.nextEvent < pass.schedule.size(); ++pass.nextEvent)
    {
        const auto& event = pass.schedule[pass.nextEvent];

        if (event.sampleTime >= until)
            break;

        if (! pass.join.plays (event, pass.nextEvent))
            continue;

        const auto offset = blockOffset + juce::jmax<std::int64_t> (0, event.sampleTime - from);
        sendEvent (event, (int) juce::jmin<std::int64_t> (numSamples - 1, offset));
    }
}

// The due events of the block, in schedule order. With LOOP on, the pass ends at its
// own sample inside the block: what sounds is released there and the next pass starts
// there at step 0, with the same events (every change of the parts while playing
// publishes a new pass), timed at the current rate and tempo and ending where the
// state's current length ends. A pass restarts at most once per block: only an
// unusable sample rate makes a pass shorter than a block, and the next block goes on.
void PreviewPlayer::playFreeRunning (Pass& pass, int numSamples, double sps, double tempo, bool loop) noexcept
{
    if (pass.tempo != tempo)
        retimePass (pass, tempo);

    int blockOffset = 0;   // the block's sample at which pass.playSample is

    for (bool mayRestart = loop;; mayRestart = false)
    {
        const std::int64_t from = pass.playSample;
        const std::int64_t blockEnd = from + (numSamples - blockOffset);
        const bool restarts = mayRestart && pass.endSample < blockEnd;

        sendDueEvents (pass, from, restarts ? pass.endSample : blockEnd, blockOffset, numSamples);

        if (! restarts)
        {
            pass.playSample = blockEnd;
            return;
        }

        blockOffset += (int) juce::jlimit<std::int64_t> (0, numSamples - 1 - blockOffset, pass.endSample - from);
        router.releaseAll (blockOffset);

        startPassAt (pass, 0, stateBars.load(), sps);
        pass.sampleRate = sampleRate.load();
        pass.tempo = tempo;
    }
}

// Without LOOP, the pass is over at the end of the block that reaches its end.
void PreviewPlayer::finishFreeRunningBlock (Pass& pass, int numSamples, double sps, bool loop,
                                            std::uint64_t stateAtStart) noexcept
{
    publishPlayStep ((float) ((double) pass.playSample / sps));

    if (loop || pass.playSample < pass.endSample)
        return;

    // Stop, unless a start or stop came in meanwhile or the pass belongs to a
    // start whose flag is not yet visible; then the next block decides again.
    auto expected = stateAtStart;
    if ((stateAtStart >> 1) == pass.startNumber
        && playState.compare_exchange_strong (expected, stateAtStart & ~playingBit))
    {
        playStep.store (-1.0f);
        releaseEverything (numSamples - 1);
    }
}

// The idea's step is the host's position in sixteenths modulo the idea's length. Each
// event sounds at the block's sample nearest to its time at the block's tempo,
// counted from the host's position at the block's start; the idea's end wraps to
// step 0 at its own sample inside the block.
void PreviewPlayer::playLockedToHost (Pass& pass, int numSamples, double sps, double ppqPosition, bool seek) noexcept
{
    const auto length = (std::int64_t) stateBars.load() * MusicalState::stepsPerBar;
    const auto lengthInSteps = (double) length;

    // An idea shorter than a sample cannot be played (a broken sample rate).
    if (lengthInSteps * sps < 1.0)
        return;

    const bool jumped = ! seek && (length != lockedLength || std::abs (ppqPosition - expectedPpq) > HostTransport::jumpToleranceInQuarterNotes);
    const double hostStep = ppqPosition * 4.0;
    double passStart = std::floor (hostStep / lengthInSteps) * lengthInSteps;   // the song step the idea last started at

    if (seek || jumped)
    {
        // A jump, a new length, or the start of following the host (new material, the
        // transport starting, the end of a bypass): every note that sounds ends, and the
        // idea goes on at the host's step.
        router.releaseAll (0);
        pass.join = joinAtStep (pass.schedule, hostStep - passStart);
        pass.nextEvent = pass.join.first;
    }

    const auto sampleInBlock = [hostStep, sps] (double songStep) { return (std::int64_t) std::llround ((songStep - hostStep) * sps); };

    for (;;)
    {
        const auto wrapSample = sampleInBlock (passStart + lengthInSteps);
        const bool wraps = wrapSample < numSamples;
        const auto lastSample = wraps ? wrapSample : (std::int64_t) numSamples - 1;

        for (; pass.nextEvent < pass.schedule.size(); ++pass.nextEvent)
        {
            const auto& event = pass.schedule[pass.nextEvent];
            const double exact = event.exactStep();

            if (exact >= lengthInSteps)
                break;

            const auto sample = sampleInBlock (passStart + exact);
            if (! wraps && sample >= numSamples)
                break;

            if (! pass.join.plays (event, pass.nextEvent))
                continue;

            // Events behind the host's position (it moved a little further than the
            // last block led, or the feel moved a note early of the step joined at)
            // are sent at once.
            sendEvent (event, (int) juce::jlimit<std::int64_t> (0, lastSample, sample));
        }

        if (! wraps)
            break;

        // The idea's end: what still sounds ends here, and the idea starts again.
        router.releaseAll ((int) juce::jmax<std::int64_t> (0, wrapSample));
        pass.join = {};
        pass.nextEvent = 0;
        passStart += lengthInSteps;
    }

    const double stepAtBlockEnd = hostStep + (double) numSamples / sps;
    publishPlayStep ((float) wrapStep (stepAtBlockEnd, lengthInSteps));

    expectedPpq = ppqPosition + (double) numSamples / sps * 0.25;
    lockedLength = length;
}

void PreviewPlayer::sendEvent (const ScheduledNote& event, int offset) noexcept
{
    if (event.isNoteOn)
        router.noteOn (event.part, event.pitch, event.velocity, offset);
    else
        router.noteOff (event.part, event.pitch, offset);
}

// Renders every synthesiser once: first the parts' sounds in part order (the order
// in which the parts' sounds add up), then the others, which may still hold releasing
// notes of a part whose sound changed and add nothing once those have faded. Rendering
// a synthesiser twice would run its voices through two blocks of time in one.
void PreviewPlayer::renderSynthesisers (juce::AudioBuffer<float>& buffer, Pass& pass) noexcept
{
    bool rendered[numPreviewSounds] = {};

    const auto render = [&] (std::int32_t sound)
    {
        if (rendered[sound])
            return;

        rendered[sound] = true;
        const ScopedSynthesiserLockExemption synthesiserLock;
        synths[(size_t) sound].renderNextBlock (buffer, pass.soundMidi[(size_t) sound], 0, buffer.getNumSamples());  // its own lock
    };

    for (const auto sound : soundOfPart)
        render (sound);

    for (std::int32_t sound = 0; sound < numPreviewSounds; ++sound)
        render (sound);
}

// Chord k of the phrase sounds from sample k × auditionChordSamples of the phrase to the
// start of the next; the release of one and the start of the next share their sample.
bool PreviewPlayer::playAudition (int numSamples) noexcept
{
    const auto rate = sampleRate.load();

    if (auditions.pickUp())
    {
        endAudition (0);

        // A stop asked for after the audition was (the stops seen are up to date by now)
        // ends it before it starts; one the audio thread has not seen yet cannot have.
        const auto& phrase = auditions.readerSlot();
        auditionPlays = (std::int32_t) (phrase.stopsBefore - stopRequestsSeen) >= 0;
        auditionNextChord = 0;
        auditionSample = 0;
        auditionChordSamples = (std::int64_t) (rate * phrase.secondsPerChord);
        auditionSound = soundOfPart[partIndex (phrase.part)];
    }

    const auto& phrase = auditions.readerSlot();

    while (auditionPlays)
    {
        const auto offset = (std::int64_t) auditionNextChord * auditionChordSamples - auditionSample;
        if (offset >= numSamples)
            break;

        const auto at = (int) juce::jmax<std::int64_t> (0, offset);

        if (auditionNextChord >= phrase.numChords)
        {
            endAudition (at);
            break;
        }

        auditionRouter.releaseAll (at);
        const auto& chord = phrase.chords[(size_t) auditionNextChord++];
        for (std::int32_t i = 0; i < chord.size; ++i)
            auditionRouter.noteOn (phrase.part, chord.pitches[(size_t) i], phrase.velocity, at);
    }

    auditionSample += numSamples;

    if (auditionPlays)
        return true;

    // A second for the voices' release after the phrase's end.
    const bool fades = auditionFadeLeft > 0;
    auditionFadeLeft = juce::jmax<std::int64_t> (0, auditionFadeLeft - numSamples);
    return fades;
}

void PreviewPlayer::endAudition (int offset) noexcept
{
    auditionRouter.releaseAll (offset);

    if (auditionPlays)
        auditionFadeLeft = (std::int64_t) sampleRate.load();

    auditionPlays = false;
}

void PreviewPlayer::publishHeldKeys() noexcept
{
    for (std::size_t word = 0; word < heldKeys.size(); ++word)
    {
        std::uint64_t bits = 0;
        for (std::size_t bit = 0; bit < 64; ++bit)
            bits |= (keys.isKeyHeld ((std::int32_t) (word * 64 + bit)) ? std::uint64_t { 1 } : 0) << bit;
        heldKeys[word].store (bits);
    }
}

bool PreviewPlayer::playKeys (const juce::MidiBuffer* keyboard, int numSamples, double samplesPerStep) noexcept
{
    keyMaps.pickUp();

    // KEYS turned off, or a part the keys play on took another sound: what they started ends.
    const auto requests = keysReleaseRequests.load();
    bool soundChanged = false;
    for (const auto part : { Part::Chords, Part::Melody, Part::Bass })
    {
        const auto index = (std::size_t) partIndex (part);
        soundChanged = soundChanged || keysSoundOfPart[index] != soundOfPart[index];
        keysSoundOfPart[index] = soundOfPart[index];
    }
    if (requests != keysReleaseSeen || soundChanged)
    {
        keysReleaseSeen = requests;
        keys.releaseAll (0, keysRouter);
    }

    if (keysEnabled.load() && keyboard != nullptr)
        keys.process (*keyboard, numSamples, samplesPerStep, keyMaps.readerSlot(), keysRouter);
    else
        keys.finishBlock (numSamples, keysRouter);

    publishHeldKeys();

    // A second for the voices' release after the last key lets go.
    if (keys.ownsNotes())
    {
        keysFadeLeft = (std::int64_t) sampleRate.load();
        return true;
    }
    const bool fades = keysFadeLeft > 0;
    keysFadeLeft = juce::jmax<std::int64_t> (0, keysFadeLeft - numSamples);
    return fades;
}

void PreviewPlayer::readPartSettings() noexcept
{
    // Each part's sound and volume, read once for the whole block.
    for (size_t part = 0; part < (size_t) numParts; ++part)
    {
        soundOfPart[part] = clampPreviewSound (trackSound[part].load (std::memory_order_relaxed));
        volumeOfPart[part] = trackVolume[part].load();
    }
}

void PreviewPlayer::process (juce::AudioBuffer<float>& buffer, const HostTransport& host, juce::MidiBuffer* midiOutput,
                             const juce::MidiBuffer* keyboard)
{
    buffer.clear();   // does nothing when the buffer knows it is already clear

    const int numSamples = buffer.getNumSamples();
    readPartSettings();
    bypassed = false;
    keysChordLog.clear();   // keeps its storage

    // The order of these reads matters. Stop requests come first: a stop counted here
    // has already cleared the playing flag read next, so this block never plays after
    // a stop it silences (a stop later than the flag's read is silenced next block).
    // The play state comes before the pick-up, so that the pass picked up belongs to
    // the start the state names or to a later one, never to an earlier one: a pass
    // that reaches its end stops only if it belongs to the start that is current.
    const auto stopRequestsNow = stopRequests.load();
    auto stateAtStart = playState.load();
    const bool freshPass = passes.pickUp();
    auto& pass = passes.readerSlot();

    for (auto& midi : pass.soundMidi)
        midi.clear();   // keeps its storage

    routeBlock (pass, midiOutput);

    // New material replaces what sounds: the old notes' note-offs were in the old schedule.
    // It ends an audition too.
    if (freshPass)
    {
        seekPending = true;
        router.releaseAll (0);
        endAudition (0);
        if (pass.endsKeys)
            keys.releaseAll (0, keysRouter);
    }

    silenceAfterStopRequests (stopRequestsNow, 0);
    releaseMidiAfterReleaseRequests (0);

    const double tempo = blockTempo (host);
    const double sps = PreviewTiming::samplesPerStep (sampleRate.load(), tempo);

    // Nothing can be timed without a usable rate, and nothing happens in an empty block; the
    // keys still hear every note-off (strummed notes then start together).
    if (numSamples <= 0 || sps <= 0.0)
    {
        if (numSamples > 0 && playKeys (keyboard, numSamples, 0.0))
            renderSynthesisers (buffer, pass);
        return;
    }

    // The audition after the transport: a stop of the transport here silences everything,
    // and must not come after the audition's notes of this block.
    const bool locked = followTransport (host, stateAtStart);
    const bool auditioning = playAudition (numSamples);
    const bool playingKeys = playKeys (keyboard, numSamples, sps);

    if ((stateAtStart & playingBit) == 0)
    {
        // Every way of stopping silenced the synthesisers; an audition or the keys still sound on them.
        if (auditioning || playingKeys)
            renderSynthesisers (buffer, pass);
        return;
    }

    // A pass built while the rate was unusable gets its sample times now.
    if (pass.samplesPerStep <= 0.0)
    {
        startPassAt (pass, pass.startStep, stateBars.load(), sps);
        pass.sampleRate = sampleRate.load();
        pass.tempo = tempo;
    }

    if (locked)
    {
        playLockedToHost (pass, numSamples, sps, *host.ppqPosition, seekPending);
        seekPending = false;
        renderSynthesisers (buffer, pass);
        return;
    }

    seekPending = false;
    const bool loop = loopEnabled.load();
    playFreeRunning (pass, numSamples, sps, tempo, loop);
    renderSynthesisers (buffer, pass);
    finishFreeRunningBlock (pass, numSamples, sps, loop, stateAtStart);
}

void PreviewPlayer::processBypassed (juce::MidiBuffer* midiOutput) noexcept
{
    readPartSettings();
    keysChordLog.clear();

    // The pass stays where it is; nothing of it is played, and new material waits for
    // the next block that plays.
    auto& pass = passes.readerSlot();
    routeBlock (pass, midiOutput);

    // Stop and release requests are carried out by the silence below.
    stopRequestsSeen = stopRequests.load();
    releaseRequestsSeen = releaseRequests.load();

    if (! bypassed || router.hasSoundingNotes() || auditionRouter.hasSoundingNotes() || keys.ownsNotes())
        releaseEverything (0);
    publishHeldKeys();   // none: the keys let go of everything

    // An audition asked for while bypassed is dropped, not played when the bypass ends.
    auditions.pickUp();

    for (auto& midi : pass.soundMidi)
        midi.clear();   // nothing is rendered while bypassed

    bypassed = true;
    seekPending = true;   // a transport that moved on meanwhile is found again, not taken for a jump
}
