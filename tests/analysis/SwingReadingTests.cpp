#include "analysis/SwingReading.h"

#include <gtest/gtest.h>

TEST (SwingReading, OffBeatDelaysAreReadAndUndone)
{
    // Sixteenths on every step, each odd one late by the swing; a few straight files.
    const auto swungRun = [] (double swing, int steps)
    {
        std::vector<double> onsets;
        for (int step = 0; step < steps; ++step)
            onsets.push_back (step + (step % 2 != 0 ? swing : 0.0));
        return onsets;
    };

    for (const auto swing : { 0.0, 0.17, 0.33, 0.5, 0.75 })
    {
        EXPECT_NEAR (readSwing (swungRun (swing, 32)), swing, 0.005) << swing;
        for (int step = 0; step < 32; ++step)
            EXPECT_NEAR (unswung (step + (step % 2 != 0 ? swing : 0.0), readSwing (swungRun (swing, 32))), step, 0.02) << swing;
    }

    // Nothing off the beat, and 32nd notes that agree on no delay: straight. With few
    // off-beat onsets, the ends tell.
    EXPECT_EQ (readSwing ({ 0.0, 2.0, 4.0, 8.0 }, { 2.0, 4.0, 8.0, 10.0 }), 0.0);
    EXPECT_NEAR (readSwing ({ 0.0, 2.0, 4.0 }, { 1.33, 3.33, 6.0 }), 0.33, 0.005);
    EXPECT_EQ (readSwing ({ 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 1.0, 3.0 }), 0.0);
    EXPECT_EQ (unswung (5.25, 0.0), 5.25);
}
