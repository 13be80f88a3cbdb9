#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <ostream>
#include <tuple>
#include <vector>

// One MIDI event as a host receives it from the plug-in (or a file holds it): when (a sample
// or a tick, counted from the start) and its bytes, comparable and printable for the tests.
struct SentMidiEvent
{
    std::int64_t time;
    std::vector<juce::uint8> bytes;

    bool operator== (const SentMidiEvent& o) const { return time == o.time && bytes == o.bytes; }
    bool operator< (const SentMidiEvent& o) const { return std::tie (time, bytes) < std::tie (o.time, o.bytes); }
};

inline std::ostream& operator<< (std::ostream& os, const SentMidiEvent& e)
{
    os << e.time << ":";
    for (const auto b : e.bytes)
        os << " " << (int) b;
    return os;
}

inline SentMidiEvent sentMidiEventOf (std::int64_t time, const juce::MidiMessage& m)
{
    return { time, std::vector<juce::uint8> (m.getRawData(), m.getRawData() + m.getRawDataSize()) };
}
