/*
 * Turns the keys held on a MIDI input into preview notes: a chord key plays a voicing from the
 * map, possibly strummed, and a key outside the chord range plays its own pitch as bass or melody.
 * Times are absolute sample counts, with blockStart as the current block's first sample. Before
 * each event the strummed notes due earlier are started, then the event presses or releases keys,
 * and the end of the block starts the rest and moves blockStart on. Keys of one part can share a
 * pitch, so owner counts decide when the router gets a note-on or note-off.
 */
#include "preview/KeyChordPlayer.h"

#include "feel/IdeaFeel.h"
#include "model/VoiceMovement.h"

#include <cmath>

namespace
{
    constexpr int sustainController = 64;
    constexpr int allSoundOffController = 120;
    constexpr int allNotesOffController = 123;
}

void KeyChordPlayer::process (const juce::MidiBuffer& input, int numSamples, double samplesPerStep,
                              const KeyChordMap& map, PreviewNoteRouter& router) noexcept
{
    // Only channel messages (three bytes at most) concern the keys: a message that short is
    // held inside a juce::MidiMessage, where a long system exclusive one would allocate.
    for (const auto metadata : input)
        if (metadata.numBytes <= 3)
            handle (metadata.getMessage(), juce::jlimit (0, juce::jmax (numSamples - 1, 0), metadata.samplePosition),
                    samplesPerStep, map, router);

    finishBlock (numSamples, router);
}

void KeyChordPlayer::handle (const juce::MidiMessage& message, int offset, double samplesPerStep,
                             const KeyChordMap& map, PreviewNoteRouter& router) noexcept
{
    // Strummed notes due before this event start first, so that every note keeps its place.
    startDueNotes (blockStart + offset, router);

    if (message.isNoteOn())
    {
        // Note-ons past the block's limit are dropped. The note-off of a key dropped this way
        // finds it inactive and does nothing.
        if (noteOnsThisBlock++ < mostNoteOnsPerBlock)
            press (message.getNoteNumber(), message.getVelocity(), offset, samplesPerStep, map, router);
    }
    else if (message.isNoteOff())
        letGo (message.getNoteNumber(), offset, router);
    else if (message.isController())
    {
        const auto controller = message.getControllerNumber();
        if (controller == sustainController)
        {
            // Lifting the pedal releases just the keys already let go; those still held play on.
            sustainDown = message.getControllerValue() >= 64;
            if (! sustainDown)
                for (auto& key : keys)
                    if (key.active && ! key.down)
                        releaseKey (key, offset, router);
        }
        else if (controller == allNotesOffController || controller == allSoundOffController)
        {
            releaseAll (offset, router);
        }
    }
}

// Starts what is due in the rest of the block. This must come before blockStart moves, because
// offsets are taken relative to it.
void KeyChordPlayer::finishBlock (int numSamples, PreviewNoteRouter& router) noexcept
{
    startDueNotes (blockStart + numSamples, router);
    blockStart += numSamples;
    noteOnsThisBlock = 0;
}

const KeyVoicing& KeyChordPlayer::voicingToPlay (const KeyChord& chord, ChordVoicing voicing) const noexcept
{
    if (voicing != ChordVoicing::Smooth || lastChord.count == 0)
        return chord.voicings[0];

    // The placement that moves least from the chord played before; the first among equals.
    const KeyVoicing* best = &chord.voicings[0];
    auto least = voiceMovementOfAscending (lastChord.pitches.data(), (std::size_t) lastChord.count,
                                           best->pitches.data(), (std::size_t) best->count);
    for (std::int32_t i = 1; i < chord.voicingCount; ++i)
    {
        const auto& candidate = chord.voicings[(std::size_t) i];
        const auto movement = voiceMovementOfAscending (lastChord.pitches.data(), (std::size_t) lastChord.count,
                                                        candidate.pitches.data(), (std::size_t) candidate.count);
        // Strictly less, so that the earlier voicing wins a tie.
        if (movement < least)
        {
            least = movement;
            best = &candidate;
        }
    }
    return *best;
}

void KeyChordPlayer::press (std::int32_t note, std::int32_t velocity, int offset, double samplesPerStep,
                            const KeyChordMap& map, PreviewNoteRouter& router) noexcept
{
    if (note < 0 || note > 127)
        return;

    auto& key = keys[(std::size_t) note];
    // Released before any field is overwritten, since releaseKey needs the old part, pitches and
    // started count to end the right notes.
    if (key.active)
        releaseKey (key, offset, router);   // pressed again: its chord starts anew

    const auto now = blockStart + offset;
    key.velocity = juce::jlimit (1, 127, velocity);
    key.started = 0;
    key.order = ++pressCount;

    if (keyChords::isChordKey (note))
    {
        const auto& chord = map.chordFor (note);
        // A key without a chord stays inactive, and neither lastChord nor the alternating strum
        // direction changes.
        if (chord.voicingCount == 0)
            return;

        const auto& voicing = voicingToPlay (chord, map.voicing);
        // Kept in every voicing mode, so that a switch to Smooth moves from the chord just played.
        lastChord = voicing;

        bool down = map.strumDirection == StrumDirection::Down;
        if (map.strumDirection == StrumDirection::Alternating)
        {
            down = nextStrumDown;
            nextStrumDown = ! nextStrumDown;
        }

        key.part = Part::Chords;
        key.count = voicing.count;
        // The strum time is shared among the gaps between notes, not the notes. With strumTicks at
        // half of ticksPerStep, 6000 samples per step and four notes, 3000 / 3 gives 1000: the
        // notes are due at now, now + 1000, + 2000 and + 3000. A single note has no gap, hence the
        // guard against dividing by zero.
        const auto spacing = voicing.count > 1 ? map.strumTicks / (double) ideaFeel::ticksPerStep * samplesPerStep / (voicing.count - 1) : 0.0;
        for (std::int32_t i = 0; i < voicing.count; ++i)
        {
            key.pitches[(std::size_t) i] = voicing.pitches[(std::size_t) (down ? voicing.count - 1 - i : i)];
            key.due[(std::size_t) i] = now + (std::int64_t) std::llround (i * spacing);
        }
    }
    else
    {
        key.part = keyChords::isBassKey (note) ? Part::Bass : Part::Melody;
        key.count = 1;
        key.pitches[0] = note;
        key.due[0] = now;
    }

    key.active = true;
    key.down = true;
    ++activeKeys;

    // The first note sounds on the note-on's own sample.
    startDueNotes (now + 1, router);
}

void KeyChordPlayer::letGo (std::int32_t note, int offset, PreviewNoteRouter& router) noexcept
{
    if (note < 0 || note > 127)
        return;

    auto& key = keys[(std::size_t) note];
    // Cleared even while the pedal is down, which is how lifting the pedal later knows to release
    // this key.
    key.down = false;
    if (key.active && ! sustainDown)
        releaseKey (key, offset, router);
}

// Ends the notes the key has started; strummed notes still waiting are dropped and never sound.
// Call it for an active key only, as it lowers activeKeys unconditionally.
void KeyChordPlayer::releaseKey (HeldKey& key, int offset, PreviewNoteRouter& router) noexcept
{
    auto& partOwners = owners[(std::size_t) partIndex (key.part)];
    for (std::int32_t i = 0; i < key.started; ++i)
    {
        auto& count = partOwners[(std::size_t) (key.pitches[(std::size_t) i] & 127)];
        // With two owners the first release takes the count from 2 to 1 and the pitch sounds on;
        // the second reaches 0 and sends the note-off.
        if (count > 0 && --count == 0)
        {
            router.noteOff (key.part, key.pitches[(std::size_t) i], offset);
            if (chordLog != nullptr && key.part == Part::Chords)
                chordLog->addEvent (juce::MidiMessage::noteOff (1, key.pitches[(std::size_t) i] & 127), offset);
        }
    }

    key.active = false;
    key.started = key.count = 0;
    --activeKeys;
}

// Starts every waiting note due strictly before the given time. A note due at sample 500 is
// therefore not started ahead of an event at 500, and press passes now + 1 to include its own
// first note.
void KeyChordPlayer::startDueNotes (std::int64_t before, PreviewNoteRouter& router) noexcept
{
    if (activeKeys == 0)
        return;

    for (auto& key : keys)
    {
        if (! key.active)
            continue;

        auto& partOwners = owners[(std::size_t) partIndex (key.part)];
        // Stops at the key's first note not yet due, which relies on the due times never
        // decreasing within a key.
        for (; key.started < key.count && key.due[(std::size_t) key.started] < before; ++key.started)
        {
            const auto pitch = key.pitches[(std::size_t) key.started];
            const auto offset = (int) juce::jmax<std::int64_t> (0, key.due[(std::size_t) key.started] - blockStart);
            auto& count = partOwners[(std::size_t) (pitch & 127)];

            // A pitch another key already sounds is only counted: it ends with its last owner.
            if (count == 0)
            {
                // A shared pitch keeps the velocity of the key that started it.
                router.noteOn (key.part, pitch, key.velocity, offset);
                if (chordLog != nullptr && key.part == Part::Chords)
                    chordLog->addEvent (juce::MidiMessage::noteOn (1, pitch & 127, (juce::uint8) key.velocity), offset);
            }
            if (count < 255)
                ++count;
        }
    }
}

void KeyChordPlayer::releaseAll (int offset, PreviewNoteRouter& router) noexcept
{
    for (auto& key : keys)
    {
        if (key.active)
            releaseKey (key, offset, router);
        key.down = false;
    }
    // The pedal counts as up until a new sustain message arrives, even if it is physically held.
    sustainDown = false;
}

// Clears the keys and owner counts without sending note-offs, so notes still sounding in the
// router must be ended by other means. The last chord, strum direction and block time are kept.
void KeyChordPlayer::forgetAll() noexcept
{
    for (auto& key : keys)
        key = {};
    for (auto& part : owners)
        part.fill (0);
    activeKeys = 0;
    sustainDown = false;
}

// The most recently pressed chord key still active, including one held by the pedal alone, or -1
// if there is none. Press orders start at 1, so any active key beats the initial 0.
std::int32_t KeyChordPlayer::soundingChordKey() const noexcept
{
    std::int32_t latest = -1;
    std::uint64_t latestOrder = 0;
    for (std::int32_t note = keyChords::lowestChordKey; note <= keyChords::highestChordKey; ++note)
    {
        const auto& key = keys[(std::size_t) note];
        if (key.active && key.order > latestOrder)
        {
            latest = note;
            latestOrder = key.order;
        }
    }
    return latest;
}
