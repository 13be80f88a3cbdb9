#include "AudioThreadAudit.h"

#include "generation/DrumGenerator.h"
#include "model/DrumMap.h"
#include "preview/DrumKit.h"
#include "preview/PreviewSchedule.h"
#include "preview/PreviewSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

// The drum kit through a synthesiser as the preview would play it: each instrument's sound,
// its decay, the hi-hats cutting one another, the level of many hits at once, and
// rendering with no allocation.

namespace
{
    constexpr int blockSize = 512;

    struct Hit
    {
        int pitch;
        int sample;          // when the note starts
        float velocity = 1.0f;
        int offSample = -1;  // when its note-off comes; none when negative
    };

    // A synthesiser loaded with the kit, playing channel 10.
    struct Kit
    {
        explicit Kit (double rate = 44100.0, int voices = drumKitVoices) : sampleRate (rate)
        {
            loadDrumKit (synth, voices);
            synth.setCurrentPlaybackSampleRate (rate);
        }

        // The hits, rendered block by block into a stereo buffer of totalSamples. Each block
        // gets only its own events, as from a host: the synthesiser handles the first event
        // after a block at that block's end.
        juce::AudioBuffer<float> render (const std::vector<Hit>& hits, int totalSamples, int blockLength = blockSize)
        {
            const int numBlocks = (totalSamples + blockLength - 1) / blockLength;
            std::vector<juce::MidiBuffer> blocks ((std::size_t) numBlocks);
            const auto add = [&blocks, blockLength] (const juce::MidiMessage& message, int sample)
            {
                blocks[(std::size_t) (sample / blockLength)].addEvent (message, sample);
            };

            for (const auto& hit : hits)
            {
                add (juce::MidiMessage::noteOn (drumMap::channel, hit.pitch, hit.velocity), hit.sample);
                if (hit.offSample >= 0)
                    add (juce::MidiMessage::noteOff (drumMap::channel, hit.pitch), hit.offSample);
            }

            juce::AudioBuffer<float> buffer (2, totalSamples);
            buffer.clear();
            for (int b = 0; b < numBlocks; ++b)
                synth.renderNextBlock (buffer, blocks[(std::size_t) b], b * blockLength, std::min (blockLength, totalSamples - b * blockLength));
            return buffer;
        }

        int voicesPlaying (int pitch)
        {
            int count = 0;
            for (int v = 0; v < synth.getNumVoices(); ++v)
                count += synth.getVoice (v)->getCurrentlyPlayingNote() == pitch ? 1 : 0;
            return count;
        }

        int activeVoices()
        {
            int count = 0;
            for (int v = 0; v < synth.getNumVoices(); ++v)
                count += synth.getVoice (v)->isVoiceActive() ? 1 : 0;
            return count;
        }

        int samples (double seconds) const { return (int) std::lround (seconds * sampleRate); }

        double sampleRate;
        PreviewSynthesiser synth;
    };

    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;
        return true;
    }

    // The last sample that is not exactly zero, or -1.
    int lastSound (const juce::AudioBuffer<float>& buffer)
    {
        for (int i = buffer.getNumSamples(); --i >= 0;)
            if (buffer.getSample (0, i) != 0.0f)
                return i;
        return -1;
    }

    // Sign changes per second over samples from..to: a rough measure of pitch and brightness.
    double crossingsPerSecond (const juce::AudioBuffer<float>& buffer, int from, int to, double rate)
    {
        int crossings = 0;
        for (int i = from + 1; i < to; ++i)
            crossings += (buffer.getSample (0, i - 1) < 0.0f) != (buffer.getSample (0, i) < 0.0f) ? 1 : 0;
        return crossings * rate / (to - from);
    }
}

// At every rate, each instrument at full velocity sounds, stays finite and well under full
// scale, and rings down to silence, freeing its voice, in the same time whatever the rate.
// Both channels carry the same sound.
TEST (DrumKit, EachInstrumentSoundsAndDecaysToSilence)
{
    for (const auto& instrument : drumMap::instruments)
    {
        double ringsAtFirstRate = 0.0;

        for (const double rate : { 44100.0, 96000.0, 8000.0 })
        {
            SCOPED_TRACE (juce::String (instrument.name) + " at " + juce::String (rate) + " Hz");
            Kit kit (rate);
            const auto buffer = kit.render ({ { instrument.pitch, 0 } }, kit.samples (12.0));

            const auto peak = buffer.getMagnitude (0, 0, buffer.getNumSamples());
            const auto rings = (lastSound (buffer) + 1) / rate;
            EXPECT_TRUE (allFinite (buffer));
            EXPECT_GT (peak, 0.01f);
            EXPECT_LT (peak, 0.3f);
            EXPECT_EQ (kit.activeVoices(), 0);
            EXPECT_LT (rings, 9.0);
            EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples() - 100, 100), 0.0f);

            for (int i = 0; i < buffer.getNumSamples(); i += 97)
                ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));

            if (ringsAtFirstRate == 0.0)
            {
                ringsAtFirstRate = rings;
                std::printf ("[ drum kit ] %-10s peak %.3f, rings %.2f s\n", instrument.name, peak, rings);
            }
            EXPECT_NEAR (rings, ringsAtFirstRate, 0.01 * ringsAtFirstRate + 0.001);
        }
    }
}

// A note-off neither shortens nor changes a hit; a softer hit is quieter.
TEST (DrumKit, HitsRingOutWhateverTheirNoteOffAndFollowTheVelocity)
{
    for (const auto& instrument : drumMap::instruments)
    {
        SCOPED_TRACE (instrument.name);
        Kit held, released, soft;
        const auto total = held.samples (3.0);
        const auto heldOut = held.render ({ { instrument.pitch, 0 } }, total);
        const auto releasedOut = released.render ({ { instrument.pitch, 0, 1.0f, 100 } }, total);
        const auto softOut = soft.render ({ { instrument.pitch, 0, 0.3f } }, total);

        for (int i = 0; i < total; ++i)
            ASSERT_EQ (heldOut.getSample (0, i), releasedOut.getSample (0, i)) << "sample " << i;

        EXPECT_LT (softOut.getMagnitude (0, 0, total), 0.4f * heldOut.getMagnitude (0, 0, total));
    }
}

// The kick is lowest, the toms rise from low to high, the snare is brighter than they are
// and the hats brightest: sign changes per second over the body of each sound.
TEST (DrumKit, InstrumentsRiseFromKickToHats)
{
    const int order[] = { drumMap::kick, drumMap::lowTom, drumMap::midTom, drumMap::highTom, drumMap::snare, drumMap::closedHat };
    double previous = 0.0;

    for (const auto pitch : order)
    {
        Kit kit;
        const auto buffer = kit.render ({ { pitch, 0 } }, kit.samples (0.2));
        const auto crossings = crossingsPerSecond (buffer, kit.samples (0.005), kit.samples (0.05), kit.sampleRate);

        EXPECT_GT (crossings, previous) << "pitch " << pitch;
        previous = crossings;
    }
}

// A closed or pedal hat, or a new open hat, cuts an open hat within a few milliseconds;
// the other instruments leave it ringing. A new hit of any instrument cuts its last one.
TEST (DrumKit, HiHatsCutAnOpenHatAndEachInstrumentItsLastHit)
{
    struct Case { int first, second; bool cuts; };
    const Case cases[] = {
        { drumMap::openHat, drumMap::closedHat, true },
        { drumMap::openHat, drumMap::pedalHat, true },
        { drumMap::openHat, drumMap::openHat, true },
        { drumMap::openHat, drumMap::kick, false },
        { drumMap::openHat, drumMap::ride, false },
        { drumMap::openHat, drumMap::crash, false },
        { drumMap::crash, drumMap::crash, true },
        { drumMap::kick, drumMap::kick, true },
        { drumMap::kick, drumMap::snare, false },
        { drumMap::clap, drumMap::clap, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("pitch " + juce::String (c.first) + " then " + juce::String (c.second));
        Kit kit;
        const auto second = kit.samples (0.1);
        kit.render ({ { c.first, 0 }, { c.second, second } }, second + kit.samples (0.03));

        const int expected = (c.cuts ? 0 : 1) + (c.first == c.second ? 1 : 0);
        EXPECT_EQ (kit.voicesPlaying (c.first), expected);
    }

    // What is left of the open hat a quarter of a second after the closed hat: nothing.
    Kit alone, cut;
    const auto closed = alone.samples (0.1), total = alone.samples (0.5);
    const auto openAlone = alone.render ({ { drumMap::openHat, 0 } }, total);
    const auto openCut = cut.render ({ { drumMap::openHat, 0 }, { drumMap::closedHat, closed } }, total);
    const auto after = closed + alone.samples (0.25);

    EXPECT_GT (openAlone.getMagnitude (0, after, total - after), 0.005f);
    EXPECT_EQ (openCut.getMagnitude (0, after, total - after), 0.0f);
}

// The kit sounds the same however a host cuts the audio into blocks: hits cut by the next
// of their group fade and end, and free their voices, at the same sample whatever the
// blocks, so that voices are stolen alike too (a kit of four voices here).
TEST (DrumKit, SoundsTheSameHoweverTheBlocksAreCut)
{
    std::vector<Hit> hits;
    juce::Random random (3);
    for (int n = 0; n < 120; ++n)
    {
        const auto pitch = drumMap::instruments[(size_t) random.nextInt (drumMap::numInstruments)].pitch;
        const auto sample = n * 331 + (n % 3 == 0 ? 0 : 97);
        hits.push_back ({ pitch, sample, 0.3f + 0.7f * random.nextFloat(), sample + 200 });
        if (n % 4 == 0)
            hits.push_back ({ drumMap::openHat, sample });
    }
    const int total = 121 * 331 + 44100;

    Kit reference (44100.0, 4);
    const auto inBlocksOf512 = reference.render (hits, total);
    ASSERT_GT (inBlocksOf512.getMagnitude (0, 0, total), 0.01f);

    for (const int blockLength : { 1, 37, 300 })
    {
        SCOPED_TRACE ("blocks of " + juce::String (blockLength));
        Kit kit (44100.0, 4);
        const auto rendered = kit.render (hits, total, blockLength);

        int firstDifference = -1;
        for (int i = 0; i < total && firstDifference < 0; ++i)
            if (rendered.getSample (0, i) != inBlocksOf512.getSample (0, i))
                firstDifference = i;
        EXPECT_EQ (firstDifference, -1);
    }
}

// A loud groove of kick, snare, clap, crash, open hat and ride, all on every eighth at
// velocity 127, keeps well under full scale; even all twelve instruments struck at once
// stay under it.
TEST (DrumKit, ManyHitsTogetherStayUnderFullScale)
{
    Kit together;
    std::vector<Hit> all;
    for (const auto& instrument : drumMap::instruments)
        all.push_back ({ instrument.pitch, 0 });
    const auto allAtOnce = together.render (all, together.samples (2.0)).getMagnitude (0, 0, together.samples (2.0));

    Kit groove;
    const auto eighth = (int) std::lround (2.0 * PreviewTiming::samplesPerStep (groove.sampleRate));
    std::vector<Hit> hits;
    for (int n = 0; n < 32; ++n)
        for (const auto pitch : { drumMap::kick, drumMap::snare, drumMap::clap, drumMap::crash, drumMap::openHat, drumMap::ride })
            hits.push_back ({ pitch, n * eighth });
    const auto total = 33 * eighth;
    const auto loudGroove = groove.render (hits, total).getMagnitude (0, 0, total);

    std::printf ("[ drum kit ] peaks at velocity 127: all twelve at once %.3f, a loud groove %.3f\n", allAtOnce, loudGroove);
    EXPECT_LT (loudGroove, 0.7f);
    EXPECT_LT (allAtOnce, 1.0f);
}

// A busy generated groove through a kit of four voices, so that voices are stolen, with
// note-offs one step after each hit: rendering allocates and frees nothing and takes no
// lock but the synthesiser's own.
TEST (DrumKit, RenderingAllocatesNothing)
{
    if (! audioThreadAudit::isAvailable())
        GTEST_SKIP() << "a sanitizer owns the allocator; the audit runs in the normal build.";

    Kit kit (44100.0, 4);
    juce::Random random (26);
    const auto drums = generateDrums ("Jungle", 8, PartDensity::Busy, random);
    const auto samplesPerStep = PreviewTiming::samplesPerStep (kit.sampleRate);
    const auto total = (int) std::lround ((8 * 16 + 8) * samplesPerStep);

    // Each block's events, made before rendering.
    const int numBlocks = (total + blockSize - 1) / blockSize;
    std::vector<juce::MidiBuffer> blocks ((std::size_t) numBlocks);
    for (const auto& note : drums)
    {
        const auto on = (int) std::lround (note.start * samplesPerStep);
        const auto off = (int) std::lround ((note.start + note.length) * samplesPerStep);
        blocks[(std::size_t) (on / blockSize)].addEvent (juce::MidiMessage::noteOn (drumMap::channel, note.pitch, (juce::uint8) note.velocity), on % blockSize);
        blocks[(std::size_t) (off / blockSize)].addEvent (juce::MidiMessage::noteOff (drumMap::channel, note.pitch), off % blockSize);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    float peak = 0.0f;

    audioThreadAudit::begin();
    for (const auto& events : blocks)
    {
        buffer.clear();
        kit.synth.renderNextBlock (buffer, events, 0, blockSize);
        peak = std::max (peak, buffer.getMagnitude (0, 0, blockSize));
    }
    const auto audit = audioThreadAudit::end();

    EXPECT_GT (peak, 0.05f);
    EXPECT_EQ (audit.allocations, 0);
    EXPECT_EQ (audit.frees, 0);

    const auto* synthStart = reinterpret_cast<const char*> (&kit.synth);
    int foreign = 0;
    for (int i = 0; i < audit.locks; ++i)
    {
        const auto* mutex = static_cast<const char*> (audioThreadAudit::lockedMutex (i));
        foreign += mutex >= synthStart && mutex < synthStart + sizeof (PreviewSynthesiser) ? 0 : 1;
    }
    EXPECT_GT (audit.locks, 0);
    EXPECT_EQ (foreign, 0);
}
