#pragma once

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
// Threads: like the preview's other voices, every member is touched only inside the owning
// juce::Synthesiser's calls, under its lock; rendering allocates nothing and never waits.

inline constexpr int drumKitVoices = 16;

// Fills a synthesiser with numVoices drum voices and the kit's sound (message thread, before playing).
void loadDrumKit (juce::Synthesiser& synth, int numVoices = drumKitVoices);

namespace drumKit
{
    // Instruments that cut one another's sound: each instrument alone, the three hi-hats together.
    inline constexpr int numChokeGroups = 10;
}

// The kit's one sound: which notes it plays, and the count of hits of each choke group,
// by which a sounding voice learns that a newer hit cuts it.
class DrumKitSound final : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int) override { return true; }

    // Counts a new hit of the group; returns its number.
    std::uint32_t strike (int chokeGroup) noexcept { return ++hits[(std::size_t) chokeGroup]; }
    std::uint32_t latestHit (int chokeGroup) const noexcept { return hits[(std::size_t) chokeGroup]; }

private:
    std::array<std::uint32_t, drumKit::numChokeGroups> hits {};
};

// One drum hit: a swept sine, filtered noise and a click, each with its own exponential
// decay, all three set by the instrument. The noise comes from the voice's own generator
// and the sines from a polynomial approximation, so a voice costs a few multiplications
// per sample.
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

    static constexpr float silenceLevel = 0.0001f;   // a hit below this level has ended
    static constexpr double chokeSeconds = 0.002;    // time constant of the fade when cut

private:
    template <int instrumentIndex>
    void renderInstrument (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples);

    void endHit() noexcept;

    DrumKitSound* kit = nullptr;
    int instrument = -1;
    int chokeGroup = 0;
    std::uint32_t hitNumber = 0;

    float gain = 0.0f;
    bool choked = false;
    float chokeLevel = 1.0f, chokeRatio = 1.0f;

    // Tone: a sine whose frequency falls from its start toward its end.
    float tonePhase = 0.0f;                // cycles, 0..1
    float toneGain = 0.0f, toneRatio = 1.0f;   // each part's level now, before the velocity
    float sweep = 0.0f, sweepRatio = 1.0f; // the share of the sweep still to go
    float endIncrement = 0.0f, sweepIncrement = 0.0f;   // cycles per sample

    // Noise: white noise through a state-variable filter, in bursts for the clap.
    std::uint32_t noiseState = 1;
    float noiseGain = 0.0f, noiseRatio = 1.0f, burstRatio = 1.0f;
    int burstsLeft = 0, samplesToNextBurst = 0, burstSpacing = 0;
    float filterA1 = 0.0f, filterA2 = 0.0f, filterA3 = 0.0f, filterK = 0.0f;
    float filterState1 = 0.0f, filterState2 = 0.0f;

    // Click: unfiltered noise for the first moments.
    float clickGain = 0.0f, clickRatio = 1.0f;

    JUCE_LEAK_DETECTOR (DrumKitVoice)
};
