#pragma once

#include "model/DrumMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// The preview's drum kit, synthesised with no samples: the twelve instruments of the
// General MIDI drum map (model/DrumMap.h) the drum generator writes.
//   kick        a sine swept down from a higher pitch, with a short click
//   snare       a tone under high-passed noise; clap: band-passed noise in three quick bursts
//   side stick  a short woody tone with band-passed noise
//   hi-hats     high-passed noise, closed and pedal short, open long
//   ride, crash filtered noise with a long decay, the ride with a bell tone
//   toms        sines swept down, low, mid and high
// Each instrument's hit is synthesised once per process, at full velocity and 48 kHz, when
// the first kit is loaded; a voice plays it back at the synthesiser's rate (read with linear
// interpolation) and the note's velocity, which costs a few operations per sample.
//
// How it is meant to be used: one synthesiser plays the whole kit. loadDrumKit fills it
// with drum voices and the kit's one sound; give it a PreviewSynthesiser (PreviewSynth.h),
// whose voice stealing allocates nothing, and send it the drum notes on MIDI channel 10,
// the drum channel (drumMap::channel). The sound takes notes on every channel, so
// all-notes-off on the channel used (or on 0, all of them) silences it; notes off the drum
// map are ignored. A hit rings out its own decay whatever its note-off does, so a note one
// step long still sounds like the instrument; a new hit of the same instrument cuts the
// one before, and a closed or pedal hat cuts an open one, each within a few milliseconds.
// At velocity 127 an instrument peaks well below full scale, and so do several together.
//
// Threads: loadDrumKit on the message thread. Like the preview's other voices, every
// member of a voice is touched only inside the owning juce::Synthesiser's calls, under its
// lock; rendering allocates nothing and never waits.

inline constexpr int drumKitVoices = 16;

// Fills a synthesiser with numVoices drum voices and the kit's sound (message thread, before playing).
void loadDrumKit (juce::Synthesiser& synth, int numVoices = drumKitVoices);

namespace drumKit
{
    // Instruments that cut one another's sound: each instrument alone, the three hi-hats together.
    inline constexpr int numChokeGroups = 10;

    // The rate the hits are synthesised at.
    inline constexpr double synthesisRate = 48000.0;

    // One instrument's hit at velocity 127, synthesised at synthesisRate until it falls
    // silent: length samples, with silence after them (samples[length] is 0).
    struct SynthesisedHit
    {
        const float* samples;
        int length;
        int chokeGroup;
    };
}

// The kit's one sound: which notes it plays, the synthesised hits, and the count of hits of
// each choke group, by which a sounding voice learns that a newer hit cuts it.
class DrumKitSound final : public juce::SynthesiserSound
{
public:
    // Synthesises the hits if no kit has yet in this process (message thread).
    DrumKitSound();

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override { return true; }

    // The hit of an instrument, by its place in drumMap::instruments (0..11).
    const drumKit::SynthesisedHit& hitOf (int instrument) const noexcept { return hits[(std::size_t) instrument]; }

    // Counts a new hit of the group; returns its number.
    std::uint32_t strike (int chokeGroup) noexcept { return ++hitCounts[(std::size_t) chokeGroup]; }
    std::uint32_t latestHit (int chokeGroup) const noexcept { return hitCounts[(std::size_t) chokeGroup]; }

private:
    const std::array<drumKit::SynthesisedHit, drumMap::numInstruments>& hits;
    std::array<std::uint32_t, drumKit::numChokeGroups> hitCounts {};
};

// Plays one hit: the instrument's synthesised sound, read at the synthesiser's rate, times
// the velocity and, once a newer hit of its group has cut it, a fast fade.
class DrumKitVoice final : public juce::SynthesiserVoice
{
public:
    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // The instrument's place in drumMap::instruments, or -1 while free.
    int getInstrument() const noexcept { return instrument; }

    static constexpr double chokeSeconds = 0.002;    // time constant of the fade when cut
    static constexpr float endOfCut = 0.001f;        // a cut hit ends when its fade falls below this

private:
    void endHit() noexcept;

    DrumKitSound* kit = nullptr;
    int instrument = -1;
    int chokeGroup = 0;
    std::uint32_t hitNumber = 0;

    const float* samples = nullptr;
    double position = 0.0;     // in the synthesised hit's samples
    double increment = 1.0;    // synthesis rate / playback rate
    int samplesLeft = 0;       // at the playback rate, until the hit's sound ends

    float gain = 0.0f;         // the velocity's
    float level = 0.0f;        // the gain times the fade of a cut hit
    float fadeRatio = 1.0f, chokeRatio = 1.0f;
    bool isCut = false;

    JUCE_LEAK_DETECTOR (DrumKitVoice)
};
