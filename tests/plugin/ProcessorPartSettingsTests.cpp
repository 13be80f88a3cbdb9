/*
 * Exercises the volume and sound setters of a processor through its getters alone, with no audio
 * run. A fresh processor in each test gives known starting values, and within the first test the
 * steps build on one another, so an average depends on the volumes set above it.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <limits>

// The processor's per-part preview settings, where TrackKind::All and values that
// name no part have meanings of their own.
TEST (ProcessorPartSettings, AllSetsEveryVolumeAndReadsTheirAverage)
{
    SorvelAudioProcessor processor;

    processor.setTrackVolume (TrackKind::All, 1.7f);
    for (auto kind : { TrackKind::Chords, TrackKind::Melody, TrackKind::Bass, TrackKind::Arp, TrackKind::Drums })
        EXPECT_EQ (processor.getTrackVolume (kind), 1.0f);

    // Volumes below the range are held at 0, and NaN is stored as 0 too; kept as NaN, it would
    // turn the average into NaN, which equals nothing.
    processor.setTrackVolume (TrackKind::Bass, -2.0f);
    processor.setTrackVolume (TrackKind::Melody, 0.5f);
    processor.setTrackVolume (TrackKind::Arp, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (processor.getTrackVolume (TrackKind::All), 0.5f);   // (1 + 0.5 + 0 + 0 + 1) / 5

    processor.setTrackVolume (TrackKind::Drums, 0.0f);
    EXPECT_EQ (processor.getTrackVolume (TrackKind::Drums), 0.0f);
    EXPECT_EQ (processor.getTrackVolume (TrackKind::All), 0.3f);   // (1 + 0.5) / 5
}

TEST (ProcessorPartSettings, ValuesThatNameNoPartChangeNothing)
{
    SorvelAudioProcessor processor;
    const auto noPart = static_cast<TrackKind> (9);

    processor.setTrackVolume (noPart, 0.25f);
    processor.setTrackSound (noPart, 5);
    // All is a valid target for a volume but not for a sound: it sets no part's sound and reads
    // back as 0, which is also the index of a real sound.
    processor.setTrackSound (TrackKind::All, 3);

    for (auto kind : { TrackKind::Chords, TrackKind::Melody, TrackKind::Bass, TrackKind::Arp, TrackKind::Drums })
        EXPECT_EQ (processor.getTrackVolume (kind), 1.0f);
    EXPECT_EQ (processor.getTrackSound (TrackKind::Chords), 0);   // Piano, as constructed
    EXPECT_EQ (processor.getTrackSound (TrackKind::Melody), 2);   // Electric Piano
    EXPECT_EQ (processor.getTrackSound (TrackKind::Drums), 7);    // Drum Kit
    EXPECT_EQ (processor.getTrackSound (TrackKind::All), 0);
    EXPECT_EQ (processor.getTrackSound (noPart), 0);
}
