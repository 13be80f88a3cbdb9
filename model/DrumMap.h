#pragma once

#include <array>
#include <cstdint>

// The drums' instruments on the General MIDI drum map: the pitches the drum generator
// writes and the drum kit plays. A drum note's pitch names its instrument.

namespace drumMap
{
    inline constexpr std::int32_t kick = 36;
    inline constexpr std::int32_t sideStick = 37;
    inline constexpr std::int32_t snare = 38;
    inline constexpr std::int32_t clap = 39;
    inline constexpr std::int32_t lowTom = 41;
    inline constexpr std::int32_t closedHat = 42;
    inline constexpr std::int32_t pedalHat = 44;
    inline constexpr std::int32_t midTom = 45;
    inline constexpr std::int32_t openHat = 46;
    inline constexpr std::int32_t highTom = 48;
    inline constexpr std::int32_t crash = 49;
    inline constexpr std::int32_t ride = 51;

    // General MIDI's drum channel, 1-based.
    inline constexpr int channel = 10;

    struct Instrument
    {
        std::int32_t pitch;
        const char* name;   // "Kick": a lane's title
    };

    inline constexpr int numInstruments = 12;

    // Ascending pitch.
    inline constexpr std::array<Instrument, numInstruments> instruments { {
        { kick,      "Kick" },
        { sideStick, "Side Stick" },
        { snare,     "Snare" },
        { clap,      "Clap" },
        { lowTom,    "Low Tom" },
        { closedHat, "Closed Hat" },
        { pedalHat,  "Pedal Hat" },
        { midTom,    "Mid Tom" },
        { openHat,   "Open Hat" },
        { highTom,   "High Tom" },
        { crash,     "Crash" },
        { ride,      "Ride" },
    } };

    // The instrument's place in `instruments`, or -1 for a pitch that is none of them.
    constexpr int instrumentIndex (std::int32_t pitch) noexcept
    {
        for (int i = 0; i < numInstruments; ++i)
            if (instruments[(std::size_t) i].pitch == pitch)
                return i;
        return -1;
    }

    constexpr bool isOnMap (std::int32_t pitch) noexcept { return instrumentIndex (pitch) >= 0; }

    // Closed, pedal and open hat: one pair of cymbals, so each cuts the one before.
    constexpr bool isHiHat (std::int32_t pitch) noexcept
    {
        return pitch == closedHat || pitch == pedalHat || pitch == openHat;
    }
}
