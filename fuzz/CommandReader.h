#pragma once

#include "model/MusicalState.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <juce_core/juce_core.h>

#include <vector>

// Reads the arguments of processor commands from the fuzzer's bytes. Most values
// come from the ranges a host or the editor would use, with a share of arbitrary
// ones so that clamps and refusals are exercised too.
class CommandReader
{
public:
    CommandReader (const std::uint8_t* data, size_t size) : bytes (data, size) {}

    bool hasMore() { return bytes.remaining_bytes() > 0; }

    template <typename Int>
    Int anyInt() { return bytes.ConsumeIntegral<Int>(); }

    int intIn (int low, int high) { return bytes.ConsumeIntegralInRange<int> (low, high); }
    bool flag() { return bytes.ConsumeBool(); }

    // Mostly near the valid range, sometimes any 32-bit value.
    int nearRange (int low, int high)
    {
        return flag() ? intIn (low - 3, high + 3) : anyInt<int>();
    }

    // The five parts and one value either side, or anything at all.
    TrackKind kind()
    {
        return (TrackKind) (intIn (0, 7) == 0 ? anyInt<std::int32_t>() : intIn (-1, 5));
    }

    float anyFloat() { return bytes.ConsumeFloatingPoint<float>(); }

    // Any volume a host could send, including NaN and infinities.
    float volume()
    {
        switch (intIn (0, 3))
        {
            case 0:  return anyFloat();
            case 1:  return std::numeric_limits<float>::quiet_NaN();
            default: return bytes.ConsumeFloatingPointInRange<float> (-0.5f, 1.5f);
        }
    }

    // A style name from the catalogue, one changed slightly, or arbitrary text.
    juce::String style (const juce::StringArray& catalogue)
    {
        switch (intIn (0, 3))
        {
            case 0: return catalogue[intIn (0, catalogue.size() - 1)];
            case 1: return catalogue[intIn (0, catalogue.size() - 1)].toLowerCase();
            case 2: return catalogue[intIn (0, catalogue.size() - 1)] + " ";
            default: return text (64);
        }
    }

    // Valid text of up to maxLength code points, drawn from the whole Unicode range.
    juce::String text (int maxLength)
    {
        juce::String result;
        for (int i = intIn (0, maxLength); i > 0 && hasMore(); --i)
        {
            auto c = (juce::juce_wchar) bytes.ConsumeIntegralInRange<std::uint32_t> (1, 0x10ffff);
            if (c >= 0xd800 && c <= 0xdfff)   // surrogates are no characters of their own
                c = '?';
            result += juce::String::charToString (c);
        }
        return result;
    }

    std::vector<int> selection()
    {
        std::vector<int> indexes;
        for (int i = intIn (0, 12); i > 0; --i)
            indexes.push_back (flag() ? intIn (-2, 140) : anyInt<int>());
        return indexes;
    }

    std::vector<std::uint8_t> blob (size_t maxSize)
    {
        return bytes.ConsumeBytes<std::uint8_t> (bytes.ConsumeIntegralInRange<size_t> (0, maxSize));
    }

    // Sample rates hosts use, the odd unusable one, and anything in between.
    double sampleRate()
    {
        static constexpr double common[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 8000.0, 0.0 };
        if (flag())
            return common[intIn (0, 7)];
        return bytes.ConsumeFloatingPointInRange<double> (1000.0, 768000.0);
    }

private:
    FuzzedDataProvider bytes;
};
