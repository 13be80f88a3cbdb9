/*
 * Sends each note event to at most one place, a synthesiser's buffer or the MIDI output, and
 * counts per part and pitch the note-ons not yet ended. A route call has to come first, since it
 * sets the destination and the volumes that noteOn reads. The release methods walk the counts
 * through noteOff, so notes left sounding across a switch between the two destinations would be
 * ended at the new one.
 */
#include "preview/PreviewNoteRouter.h"

#include <cmath>

namespace
{
    // Each part has a channel of its own on the MIDI output, so that a note-off or an All
    // Notes Off of one part never ends another's notes.
    constexpr bool everyPartHasAChannelOfItsOwn()
    {
        for (std::size_t i = 0; i < partTable.size(); ++i)
        {
            // noteOn and noteOff index partTable by partIndex, so an entry out of order would put
            // a part on another's channel.
            if (partTable[i].midiChannel < 1 || partTable[i].midiChannel > 16 || partIndex (partTable[i].part) != (int) i)
                return false;

            for (std::size_t j = i + 1; j < partTable.size(); ++j)
                if (partTable[i].midiChannel == partTable[j].midiChannel)
                    return false;
        }
        return true;
    }

    static_assert (everyPartHasAChannelOfItsOwn(), "every part on a MIDI channel of its own, in part order");
}

std::uint8_t PreviewNoteRouter::scaledVelocity (std::int32_t velocity, float volume) noexcept
{
    const long scaled = std::lroundf ((float) velocity * volume);
    // The floor of 1 matters because a MIDI note-on with velocity 0 counts as a note-off: velocity
    // 1 at volume 0.2 rounds to 0 and goes out as 1.
    return (std::uint8_t) juce::jlimit (1L, 127L, scaled);
}

void PreviewNoteRouter::routeToSynthesisers (SoundBuffers& buffers, const std::int32_t (&soundOfPart)[numParts],
                                             const float (&volumeOfPart)[numParts]) noexcept
{
    // Read before the pointer changes: after a stretch of MIDI routing, soundOf doesn't tell where
    // the counted notes went.
    const bool wasSendingToSynthesisers = soundBuffers != nullptr;
    // Set before the loop, because releasePart writes its note-offs into these buffers through
    // send.
    soundBuffers = &buffers;
    midiOutput = nullptr;
    std::copy (std::begin (volumeOfPart), std::end (volumeOfPart), volumeOf);

    for (size_t index = 0; index < (size_t) numParts; ++index)
    {
        // Notes still sounding on a part's former sound end there (soundOf still names it).
        if (wasSendingToSynthesisers && soundOf[index] != soundOfPart[index])
            releasePart (index, 0);

        soundOf[index] = soundOfPart[index];
    }
}

void PreviewNoteRouter::routeToMidi (juce::MidiBuffer& output, const float (&volumeOfPart)[numParts]) noexcept
{
    soundBuffers = nullptr;
    midiOutput = &output;
    std::copy (std::begin (volumeOfPart), std::end (volumeOfPart), volumeOf);
}

void PreviewNoteRouter::send (Part part, const juce::MidiMessage& synthMessage, const juce::MidiMessage& midiMessage,
                              int offset) noexcept
{
    if (midiOutput != nullptr)
        midiOutput->addEvent (midiMessage, offset);
    else if (soundBuffers != nullptr)
        (*soundBuffers)[(size_t) soundOf[partIndex (part)]].addEvent (synthMessage, offset);
}

void PreviewNoteRouter::noteOn (Part part, std::int32_t pitch, std::int32_t velocity, int offset) noexcept
{
    const auto index = (size_t) partIndex (part);
    // Keeps the index inside the 128 counters; noteOff masks alike, so pitch 130 starts and ends
    // as 2.
    const auto key = (size_t) (pitch & 127);

    // Written as a negation so that a NaN volume is turned away too.
    if (! (volumeOf[index] > 0.0f))
        return;   // a silenced part starts nothing
    const auto scaled = scaledVelocity (velocity, volumeOf[index]);

    send (part, juce::MidiMessage::noteOn (previewSynthChannel, (int) key, scaled),
          juce::MidiMessage::noteOn (partTable[index].midiChannel, (int) key, scaled), offset);

    // Both counters move together, so soundingCount stays the table's sum, which the release loops
    // use to stop early. Stopping at 255 keeps the byte from wrapping to 0.
    if (sounding[index][key] < 255)
    {
        ++sounding[index][key];
        ++soundingCount;
    }
}

void PreviewNoteRouter::noteOff (Part part, std::int32_t pitch, int offset) noexcept
{
    const auto index = (size_t) partIndex (part);
    const auto key = (size_t) (pitch & 127);
    const bool wasSounding = sounding[index][key] > 0;

    if (wasSounding)
    {
        --sounding[index][key];
        --soundingCount;
    }

    // The synthesisers take every note-off, as they always have; the MIDI output only
    // those that end a note it started (a pass entered in the middle of a note).
    if (midiOutput != nullptr && ! wasSounding)
        return;

    send (part, juce::MidiMessage::noteOff (previewSynthChannel, (int) key, (std::uint8_t) 0),
          juce::MidiMessage::noteOff (partTable[index].midiChannel, (int) key, (std::uint8_t) 0), offset);
}

void PreviewNoteRouter::releasePart (std::size_t index, int offset) noexcept
{
    for (size_t key = 0; key < sounding[index].size() && soundingCount > 0; ++key)
        while (sounding[index][key] > 0)
            noteOff (allParts[index], (std::int32_t) key, offset);
}

void PreviewNoteRouter::releaseAll (int offset) noexcept
{
    for (size_t index = 0; index < sounding.size() && soundingCount > 0; ++index)
        releasePart (index, offset);
}

// Leaves the counts untouched, so counted notes still need releaseAll.
void PreviewNoteRouter::sendAllNotesOff (int offset) noexcept
{
    if (midiOutput == nullptr)
        return;

    for (const auto& entry : partTable)
        midiOutput->addEvent (juce::MidiMessage::allNotesOff (entry.midiChannel), offset);
}

void PreviewNoteRouter::forgetSoundingNotes() noexcept
{
    // Sends nothing: on the MIDI output, later note-offs for these notes would be dropped by
    // noteOff.
    for (auto& pitches : sounding)
        pitches.fill (0);

    soundingCount = 0;
}
