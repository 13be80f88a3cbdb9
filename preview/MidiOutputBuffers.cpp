#include "preview/MidiOutputBuffers.h"

#include <algorithm>

MidiOutputBuffers::MidiOutputBuffers()
{
    for (size_t i = 0; i < spares.size(); ++i)
    {
        spares[i].ensureSize ((size_t) reservedBytes);
        reservedStorage[i] = spares[i].data.begin();
    }
    incomingCopy.ensureSize ((size_t) reservedBytes / 2);
}

namespace
{
    // Read from the event's bytes: building a juce::MidiMessage of a long system exclusive
    // message would allocate on the audio thread.
    bool isNoteOnOrOff (const juce::MidiMessageMetadata& event) noexcept
    {
        const auto status = event.numBytes > 0 ? (event.data[0] & 0xf0) : 0;
        return status == 0x80 || status == 0x90;
    }
}

juce::MidiBuffer* MidiOutputBuffers::spareWithReservedStorage() noexcept
{
    // Swaps move storage between buffers: after the first, spare 0 holds the host's, so the next
    // block takes spare 1.
    for (auto& spare : spares)
        if (std::find (reservedStorage.begin(), reservedStorage.end(), spare.data.begin()) != reservedStorage.end())
            return &spare;

    return nullptr;
}

juce::MidiBuffer& MidiOutputBuffers::begin (juce::MidiBuffer& hostMidi, bool withoutNotes) noexcept
{
    merged = spareWithReservedStorage();

    if (merged == nullptr || hostMidi.data.size() > reservedBytes / 2)
    {
        merged = nullptr;
        incomingEvents = nullptr;
        if (hostMidi.data.size() <= reservedBytes / 2)
        {
            // The host's buffer becomes the output: its events are kept apart first, within
            // the copy's room, so that nothing here allocates.
            incomingCopy.clear();
            incomingCopy.data.addArray (hostMidi.data.begin(), hostMidi.data.size());
            incomingEvents = &incomingCopy;

            if (withoutNotes)
            {
                hostMidi.clear();   // keeps its storage, which the events left holds
                for (const auto metadata : incomingCopy)
                    if (! isNoteOnOrOff (metadata))
                        hostMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
            }
        }
        return hostMidi;
    }

    incomingEvents = &hostMidi;
    merged->clear();
    if (withoutNotes)
    {
        // The other events as they came: never more than the reserve holds.
        for (const auto metadata : hostMidi)
            if (! isNoteOnOrOff (metadata))
                merged->addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
        return *merged;
    }

    // The incoming events, byte for byte: a MidiBuffer's data is its events in time order.
    merged->data.addArray (hostMidi.data.begin(), hostMidi.data.size());
    return *merged;
}

void MidiOutputBuffers::finish (juce::MidiBuffer& hostMidi) noexcept
{
    if (merged != nullptr)
        hostMidi.swapWith (*merged);

    merged = nullptr;
    incomingEvents = nullptr;
}
