#pragma once

#include <juce_core/juce_core.h>

// juce::ValueTree::readFromStream trusts the counts in its data: a damaged count
// makes it reserve gigabytes or loop for billions of steps, and deep nesting
// exhausts the stack. This walks the same binary layout, reading exactly what
// readFromStream would read, and accepts data only if every count and size fits
// in what is left of it, the nesting and the number of trees stay within the
// limits, and the whole data is one tree. Data it accepts is then safe to hand
// to readFromStream.
namespace ValueTreeGuard
{
    struct Limits
    {
        int maximumDepth = 16;
        int maximumTrees = 4096;
    };

    bool isSafeToRead (const void* data, size_t numBytes, Limits limits = {});
}
