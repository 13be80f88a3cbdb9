#include "preview/HostTransportReader.h"

#include <cmath>
#include <limits>

namespace
{
    std::optional<double> fromJuce (const juce::Optional<double>& value)
    {
        return value.hasValue() ? std::optional<double> (*value) : std::nullopt;
    }

    // a + b, or nothing where a host's time is so far out that it would overflow.
    std::optional<std::int64_t> plus (std::int64_t a, std::int64_t b) noexcept
    {
        using limits = std::numeric_limits<std::int64_t>;
        if ((b > 0 && a > limits::max() - b) || (b < 0 && a < limits::min() - b))
            return std::nullopt;
        return a + b;
    }

    double quarterNotesPerSample (double quarterNotesPerMinute, double sampleRate)
    {
        return quarterNotesPerMinute / (60.0 * sampleRate);
    }

    // The bar the host says a block starts in, in quarter notes from the song's start.
    struct HostBar
    {
        double start;
        double length;

        // Rounding of the host's time may put a position a little outside its bar.
        bool holds (double ppq) const noexcept
        {
            constexpr auto tolerance = HostTransport::jumpToleranceInQuarterNotes;
            return ppq >= start - tolerance && ppq < start + length + tolerance;
        }
    };

    // The host's bar, where it tells one: the start of the last bar or the bar's number
    // (counted from 0, as LV2's time:bar is). Without a time signature (JUCE's LV2 wrapper
    // passes one on only with time:beatUnit) the song is taken to be in 4/4, like the idea.
    std::optional<HostBar> barOf (const juce::AudioPlayHead::PositionInfo& position)
    {
        double length = 4.0;
        if (const auto signature = position.getTimeSignature(); signature && signature->numerator > 0 && signature->denominator > 0)
            length = signature->numerator * 4.0 / signature->denominator;

        if (const auto start = position.getPpqPositionOfLastBarStart(); start && std::isfinite (*start))
            return HostBar { *start, length };

        if (const auto bar = position.getBarCount())
            return HostBar { (double) *bar * length, length };

        return std::nullopt;
    }
}

HostTransport HostTransportReader::read (juce::AudioPlayHead* playHead, int numSamples, double sampleRate) noexcept
{
    HostTransport transport;
    std::optional<std::int64_t> timeInSamples;
    const auto position = playHead != nullptr ? playHead->getPosition() : juce::nullopt;

    if (position.hasValue())
    {
        transport.quarterNotesPerMinute = fromJuce (position->getBpm());
        transport.ppqPosition = fromJuce (position->getPpqPosition());
        transport.isPlaying = position->getIsPlaying();

        if (const auto time = position->getTimeInSamples())
            timeInSamples = *time;

        if (! transport.ppqPosition.has_value() && timeInSamples.has_value() && transport.quarterNotesPerMinute.has_value()
            && PreviewTiming::isPlayableTempo (*transport.quarterNotesPerMinute) && sampleRate > 0.0)
            transport.ppqPosition = derivePosition (*position, *timeInSamples, *transport.quarterNotesPerMinute, sampleRate);
    }
    else if (hasLast)
    {
        // No news this block: the song went on as it was.
        transport = last;
        timeInSamples = lastTimeInSamples;

        if (transport.isPlaying)
        {
            if (transport.ppqPosition.has_value() && transport.quarterNotesPerMinute.has_value() && sampleRate > 0.0)
            {
                const auto advanced = *transport.ppqPosition
                                    + (double) lastBlockSamples * quarterNotesPerSample (*transport.quarterNotesPerMinute, sampleRate);
                if (std::isfinite (advanced))
                    transport.ppqPosition = advanced;
            }

            if (timeInSamples.has_value())
                timeInSamples = plus (*timeInSamples, lastBlockSamples);
        }
    }
    else
    {
        return transport;   // a host that tells nothing, like the Standalone app
    }

    last = transport;
    hasLast = true;
    lastTimeInSamples = timeInSamples;
    lastBlockSamples = numSamples;
    return transport;
}

std::optional<double> HostTransportReader::derivePosition (const juce::AudioPlayHead::PositionInfo& position,
                                                           std::int64_t timeInSamples, double quarterNotesPerMinute,
                                                           double sampleRate) const noexcept
{
    // The last position carried to this time at the last tempo: exact while the host's
    // time goes on as the last block led, and after a jump within the same tempo.
    std::optional<double> fromLast;
    bool timeGoesOn = false;

    if (hasLast && last.ppqPosition.has_value() && lastTimeInSamples.has_value()
        && last.quarterNotesPerMinute.has_value() && PreviewTiming::isPlayableTempo (*last.quarterNotesPerMinute))
    {
        timeGoesOn = plus (*lastTimeInSamples, last.isPlaying ? lastBlockSamples : 0) == timeInSamples;
        const auto carried = *last.ppqPosition
                           + ((double) timeInSamples - (double) *lastTimeInSamples) * quarterNotesPerSample (*last.quarterNotesPerMinute, sampleRate);
        if (std::isfinite (carried))
            fromLast = carried;
    }

    // Exact while the song's tempo has not changed since its start.
    const auto fromSongStart = (double) timeInSamples * quarterNotesPerSample (quarterNotesPerMinute, sampleRate);

    if (const auto bar = barOf (position))
    {
        if (fromLast.has_value() && bar->holds (*fromLast))
            return fromLast;

        if (bar->holds (fromSongStart))
            return fromSongStart;

        return bar->start;
    }

    if (timeGoesOn && fromLast.has_value())
        return fromLast;

    return std::isfinite (fromSongStart) ? std::optional<double> (fromSongStart) : std::nullopt;
}
