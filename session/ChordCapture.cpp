#include "session/ChordCapture.h"

#include "model/MusicalState.h"
#include "preview/PreviewSchedule.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double quarterNotesPerBar = MusicalState::stepsPerBar / 4.0;

    // Half a sixteenth: the import quantises to the nearest sixteenth, so a note this
    // close before the start lands on the first step, and one this close before the end
    // would land on the end itself.
    constexpr double halfStepInQuarterNotes = 0.125;

    // Positions this close above a bar line count as on it (hosts' rounding).
    constexpr double barLineTolerance = 1.0e-6;

    constexpr double stepsPerQuarterNote = 4.0;

    constexpr std::uint64_t phaseMask = 0xff;
    constexpr std::uint64_t barsShift = 8, requestShift = 16;

    MidiImportResult failure (const juce::String& error) { return { std::nullopt, error }; }
}

//==============================================================================
std::uint64_t ChordCapture::pack (std::uint64_t request, int bars, Phase phase) noexcept
{
    return (request << requestShift) | ((std::uint64_t) bars << barsShift) | (std::uint64_t) phase;
}

std::uint64_t ChordCapture::requestOf (std::uint64_t word) noexcept { return word >> requestShift; }
int ChordCapture::barsOf (std::uint64_t word) noexcept              { return (int) ((word >> barsShift) & 0xff); }
ChordCapture::Phase ChordCapture::phaseOf (std::uint64_t word) noexcept { return (Phase) (word & phaseMask); }

ChordCapture::ChordCapture()
    : control (pack (0, 0, Phase::off)),
      notes ((std::size_t) capacity)
{
    forgetRecording();
}

//==============================================================================
void ChordCapture::publishRequest (int bars, Phase phase) noexcept
{
    // Only this thread changes the request number, so reading it back is safe; the
    // audio thread's phase changes in between are overwritten on purpose.
    const auto request = requestOf (control.load (std::memory_order_acquire)) + 1;
    control.store (pack (request, bars, phase), std::memory_order_release);
}

void ChordCapture::arm (int bars)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (messageThread);
    publishRequest (MusicalState::clampBars (bars), Phase::waiting);
}

void ChordCapture::disarm()
{
    QUILLFOLD_ASSERT_OWNER_THREAD (messageThread);
    publishRequest (0, Phase::off);
}

MidiImportResult ChordCapture::takeResult()
{
    QUILLFOLD_ASSERT_OWNER_THREAD (messageThread);

    // Acquire: the audio thread wrote the notes before it published `finished`.
    const auto word = control.load (std::memory_order_acquire);
    if (phaseOf (word) != Phase::finished)
        return failure ("The capture has not finished yet.");

    // Times go to the nearest sixteenth, as an imported file's do; a note lasts at least a
    // step, and one still held at the end lasts to the end.
    const auto bars = barsOf (word);
    const auto totalSteps = bars * MusicalState::stepsPerBar;
    const auto toStep = [] (double position) { return (std::int32_t) std::lround (position * stepsPerQuarterNote); };

    std::vector<NoteEvent> played;
    played.reserve ((std::size_t) numNotes);
    for (int i = 0; i < numNotes; ++i)
    {
        const auto& note = notes[(std::size_t) i];
        const auto start = std::clamp (toStep (note.start), 0, totalSteps - 1);
        const auto end = std::clamp (note.end < 0.0 ? totalSteps : toStep (note.end), start + 1, totalSteps);
        played.push_back ({ note.pitch, start, end - start, note.velocity });
    }

    publishRequest (0, Phase::off);   // the notes are read: the audio thread may have them back

    if (played.empty())
        return failure ("Nothing was played during the capture.");

    std::stable_sort (played.begin(), played.end(), [] (const NoteEvent& a, const NoteEvent& b)
    {
        return a.start != b.start ? a.start < b.start : a.pitch < b.pitch;
    });

    // The idea keeps every captured bar, even when the playing stopped early.
    return { partFromNotes (Part::Chords, played, totalSteps, {}, std::nullopt), {} };
}

//==============================================================================
ChordCapture::Phase ChordCapture::getPhase() const noexcept
{
    return phaseOf (control.load (std::memory_order_acquire));
}

int ChordCapture::getRecordingBar() const noexcept
{
    return getPhase() == Phase::recording ? recordingBar.load() : 0;
}

//==============================================================================
void ChordCapture::forgetRecording() noexcept
{
    numNotes = 0;
    hasStart = false;
    for (auto& channel : heldNote)
        channel.fill (-1);
}

// Moves the phase on unless the message thread made a new request since `word` was read.
bool ChordCapture::changePhase (std::uint64_t& word, Phase phase) noexcept
{
    const auto desired = (word & ~phaseMask) | (std::uint64_t) phase;
    if (! control.compare_exchange_strong (word, desired, std::memory_order_acq_rel))
        return false;

    word = desired;
    return true;
}

void ChordCapture::noteOn (int channel, int pitch, int velocity, double position, double length) noexcept
{
    if (position < -halfStepInQuarterNotes || position >= length - halfStepInQuarterNotes)
        return;

    auto& held = heldNote[(std::size_t) channel][(std::size_t) pitch];
    if (held >= 0)
        notes[(std::size_t) held].end = std::max (0.0, position);   // struck again: the last stroke ends here
    held = -1;

    // A full buffer drops the note; its note-off then finds nothing held.
    if (numNotes >= capacity)
        return;

    auto& note = notes[(std::size_t) numNotes];
    note.start = std::max (0.0, position);
    note.end = -1.0;
    note.channel = (std::uint8_t) (channel + 1);
    note.pitch = (std::uint8_t) pitch;
    note.velocity = (std::uint8_t) velocity;
    held = (std::int16_t) numNotes++;
}

void ChordCapture::noteOff (int channel, int pitch, double position, double length) noexcept
{
    auto& held = heldNote[(std::size_t) channel][(std::size_t) pitch];
    if (held < 0 || position >= length)
        return;

    notes[(std::size_t) held].end = std::max (0.0, position);
    held = -1;
}

void ChordCapture::record (const juce::MidiBuffer& incoming, const HostTransport& host,
                           int numSamples, double sampleRate) noexcept
{
    auto word = control.load (std::memory_order_acquire);
    if (requestOf (word) != requestSeen)
    {
        requestSeen = requestOf (word);
        forgetRecording();
    }

    if (phaseOf (word) != Phase::waiting && phaseOf (word) != Phase::recording)
        return;

    // Nothing can be timed without a usable rate.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
        return;

    // Without a running transport with a position there is nothing to record against:
    // whatever was recorded goes, and the capture waits for the next bar line again.
    if (! host.isRunning())
    {
        if (hasStart)
            forgetRecording();
        if (phaseOf (word) == Phase::recording)
            changePhase (word, Phase::waiting);
        return;
    }

    const auto quarterNotesPerSample = host.tempoOr (PreviewTiming::quarterNotesPerMinute) / (60.0 * sampleRate);
    const auto blockStart = *host.ppqPosition;
    const auto blockEnd = blockStart + std::max (0, numSamples) * quarterNotesPerSample;

    if (hasStart && std::abs (blockStart - expectedPpq) > HostTransport::jumpToleranceInQuarterNotes)
    {
        forgetRecording();
        if (phaseOf (word) == Phase::recording && ! changePhase (word, Phase::waiting))
            return;
    }

    // A host counting in runs from a negative position: the capture starts no earlier
    // than the song's start, so the count-in is never recorded.
    if (! hasStart)
    {
        const auto earliest = std::max (blockStart, 0.0);
        startPpq = std::ceil ((earliest - barLineTolerance) / quarterNotesPerBar) * quarterNotesPerBar;
        hasStart = true;
    }
    expectedPpq = blockEnd;

    const auto length = barsOf (word) * quarterNotesPerBar;
    for (const auto metadata : incoming)
    {
        if (metadata.numBytes != 3)
            continue;

        const auto status = metadata.data[0] & 0xf0;
        const auto channel = metadata.data[0] & 0x0f;
        const auto pitch = metadata.data[1] & 0x7f;
        const auto velocity = metadata.data[2] & 0x7f;
        const auto position = blockStart + metadata.samplePosition * quarterNotesPerSample - startPpq;

        if (status == 0x90 && velocity > 0)
            noteOn (channel, pitch, velocity, position, length);
        else if (status == 0x80 || status == 0x90)
            noteOff (channel, pitch, position, length);
    }

    // The whole block lies before the start: still waiting.
    if (blockEnd <= startPpq && blockStart < startPpq)
        return;

    recordingBar.store (std::clamp ((int) std::floor ((std::max (blockStart, startPpq) - startPpq) / quarterNotesPerBar) + 1,
                                    1, barsOf (word)));

    if (phaseOf (word) == Phase::waiting && ! changePhase (word, Phase::recording))
        return;

    // Release (in changePhase): the notes are complete before the message thread sees this.
    if (blockEnd >= startPpq + length - barLineTolerance)
        changePhase (word, Phase::finished);
}
