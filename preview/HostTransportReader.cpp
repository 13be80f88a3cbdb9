#include "preview/HostTransportReader.h"

#include <cmath>

namespace
{
    std::optional<double> fromJuce (const juce::Optional<double>& value)
    {
        return value.hasValue() ? std::optional<double> (*value) : std::nullopt;
    }
}

HostTransport HostTransportReader::read (juce::AudioPlayHead* playHead, int numSamples, double sampleRate) noexcept
{
    HostTransport transport;
    const auto position = playHead != nullptr ? playHead->getPosition() : juce::nullopt;

    if (position.hasValue())
    {
        transport.quarterNotesPerMinute = fromJuce (position->getBpm());
        transport.ppqPosition = fromJuce (position->getPpqPosition());
        transport.isPlaying = position->getIsPlaying();
    }
    else if (hasLast)
    {
        // No news this block: the song went on as it was.
        transport = last;

        if (transport.isPlaying && transport.ppqPosition.has_value() && transport.quarterNotesPerMinute.has_value()
            && sampleRate > 0.0)
        {
            const auto advanced = *transport.ppqPosition + (double) lastBlockSamples * *transport.quarterNotesPerMinute / (60.0 * sampleRate);
            if (std::isfinite (advanced))
                transport.ppqPosition = advanced;
        }
    }
    else
    {
        return transport;   // a host that tells nothing, like the Standalone app
    }

    last = transport;
    hasLast = true;
    lastBlockSamples = numSamples;
    return transport;
}
