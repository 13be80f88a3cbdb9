#include "preview/DrumKit.h"

#include "model/DrumMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    enum class NoiseFilter
    {
        highPass,
        bandPass
    };

    // The recipe of one instrument. Levels are at velocity 127; a level of 0 leaves the
    // part out. Decays are time constants: the part falls to 1/e in that time.
    struct DrumShape
    {
        float toneStartHz, toneEndHz, sweepSeconds, toneDecaySeconds, toneLevel;
        float noiseLevel, noiseDecaySeconds;
        NoiseFilter filter;
        float filterHz, filterQ;
        float clickLevel, clickSeconds;
        int bursts;                    // noise bursts before the noise's decay (the clap's hands)
        float burstSpacingSeconds, burstDecaySeconds;
        int chokeGroup;
    };

    // The whole kit's level, to which every instrument's levels below are relative: at
    // velocity 127 one instrument peaks below -10 dBFS, and a groove of six struck together
    // on every eighth at about half of full scale.
    constexpr float kitLevel = 0.5f;

    constexpr auto highPass = NoiseFilter::highPass;
    constexpr auto bandPass = NoiseFilter::bandPass;

    // In the order of drumMap::instruments.
    constexpr DrumShape shapes[drumMap::numInstruments] = {
        //  tone: start    end   sweep   decay  level | noise: level decay  filter    Hz      Q   | click      | bursts          | choke
        { 160.0f,  48.0f, 0.030f, 0.160f, 0.40f,  0.00f, 0.010f, highPass,  1000.0f, 0.7f,  0.10f, 0.0015f, 1, 0.0f,   0.0f,   0 },  // kick
        { 820.0f, 560.0f, 0.004f, 0.025f, 0.16f,  0.14f, 0.018f, bandPass,  2600.0f, 1.5f,  0.10f, 0.0010f, 1, 0.0f,   0.0f,   1 },  // side stick
        { 240.0f, 180.0f, 0.015f, 0.080f, 0.16f,  0.26f, 0.110f, highPass,  1500.0f, 0.7f,  0.05f, 0.0010f, 1, 0.0f,   0.0f,   2 },  // snare
        { 900.0f, 900.0f, 0.000f, 0.020f, 0.03f,  0.38f, 0.090f, bandPass,  1300.0f, 1.2f,  0.00f, 0.0010f, 3, 0.010f, 0.003f, 3 },  // clap
        { 130.0f,  82.0f, 0.060f, 0.280f, 0.30f,  0.04f, 0.030f, bandPass,   600.0f, 1.0f,  0.04f, 0.0010f, 1, 0.0f,   0.0f,   4 },  // low tom
        {   0.0f,   0.0f, 0.000f, 0.010f, 0.00f,  0.14f, 0.028f, highPass,  7500.0f, 0.8f,  0.00f, 0.0010f, 1, 0.0f,   0.0f,   5 },  // closed hat
        {   0.0f,   0.0f, 0.000f, 0.010f, 0.00f,  0.10f, 0.045f, highPass,  6000.0f, 0.8f,  0.00f, 0.0010f, 1, 0.0f,   0.0f,   5 },  // pedal hat
        { 175.0f, 115.0f, 0.050f, 0.240f, 0.28f,  0.04f, 0.030f, bandPass,   800.0f, 1.0f,  0.04f, 0.0010f, 1, 0.0f,   0.0f,   6 },  // mid tom
        {   0.0f,   0.0f, 0.000f, 0.010f, 0.00f,  0.12f, 0.320f, highPass,  7000.0f, 0.8f,  0.00f, 0.0010f, 1, 0.0f,   0.0f,   5 },  // open hat
        { 230.0f, 155.0f, 0.045f, 0.200f, 0.26f,  0.04f, 0.030f, bandPass,  1000.0f, 1.0f,  0.04f, 0.0010f, 1, 0.0f,   0.0f,   7 },  // high tom
        {   0.0f,   0.0f, 0.000f, 0.010f, 0.00f,  0.16f, 0.900f, highPass,  4500.0f, 0.7f,  0.00f, 0.0010f, 1, 0.0f,   0.0f,   8 },  // crash
        {3200.0f,3200.0f, 0.000f, 0.350f, 0.03f,  0.08f, 0.550f, bandPass,  6000.0f, 0.9f,  0.00f, 0.0010f, 1, 0.0f,   0.0f,   9 },  // ride
    };

    constexpr bool chokeGroupsAreValid()
    {
        for (int i = 0; i < drumMap::numInstruments; ++i)
        {
            const auto group = shapes[i].chokeGroup;
            if (group < 0 || group >= drumKit::numChokeGroups)
                return false;

            for (int j = i + 1; j < drumMap::numInstruments; ++j)
            {
                const bool bothHats = drumMap::isHiHat (drumMap::instruments[(std::size_t) i].pitch)
                                   && drumMap::isHiHat (drumMap::instruments[(std::size_t) j].pitch);
                if ((group == shapes[j].chokeGroup) != bothHats)
                    return false;
            }
        }
        return true;
    }

    static_assert (chokeGroupsAreValid(), "the three hi-hats share a choke group, every other instrument has one alone");

    float ratioOver (double seconds, double sampleRate) noexcept
    {
        return seconds > 0.0 ? (float) std::exp (-1.0 / (seconds * sampleRate)) : 0.0f;
    }

    // Xorshift white noise, -1..1.
    inline float whiteNoise (std::uint32_t& state) noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (std::int32_t) state * (1.0f / 2147483648.0f);
    }

    // Silence, for the synthesis: a hit ends once its parts' levels together fall below it.
    constexpr float silenceLevel = 0.0001f;

    // One instrument's hit at velocity 127, sample by sample, with every envelope falling
    // by its constant ratio:
    //   tone   toneLevel · e_tone · sin 2πφ, φ advancing by (end + (start − end) · e_sweep) / sr
    //   noise  noiseLevel · e_noise · filter (white noise); for the clap e_noise restarts at
    //          each burst, falling fast until the last, then at the noise's own rate
    //   click  clickLevel · e_click · white noise
    // all times the kit's level, until the sum of the three parts' levels falls below silence.
    std::vector<float> synthesiseHit (const DrumShape& shape, double rate, std::uint32_t noiseSeed)
    {
        const float toneRatio = ratioOver (shape.toneDecaySeconds, rate);
        const float sweepRatio = ratioOver (shape.sweepSeconds, rate);
        const auto endIncrement = (float) (shape.toneEndHz / rate);
        const auto sweepIncrement = (float) ((shape.toneStartHz - shape.toneEndHz) / rate);
        const float noiseRatio = ratioOver (shape.noiseDecaySeconds, rate);
        const float burstRatio = ratioOver (shape.burstDecaySeconds, rate);
        const float clickRatio = ratioOver (shape.clickSeconds, rate);
        const int burstSpacing = std::max (1, (int) std::lround (shape.burstSpacingSeconds * rate));

        // A state-variable filter (trapezoidal integration), kept below the Nyquist frequency.
        const double cutoff = std::min ((double) shape.filterHz, 0.45 * rate);
        const double g = std::tan (juce::MathConstants<double>::pi * cutoff / rate);
        const double k = 1.0 / shape.filterQ;
        const auto a1 = (float) (1.0 / (1.0 + g * (g + k)));
        const auto a2 = (float) g * a1;
        const auto a3 = (float) g * a2;
        const auto filterK = (float) k;

        float tone = shape.toneLevel, noise = shape.noiseLevel, click = shape.clickLevel;
        float phase = 0.0f, sweep = 1.0f, state1 = 0.0f, state2 = 0.0f;
        std::uint32_t random = noiseSeed;
        int burstsLeft = shape.bursts - 1, toNextBurst = burstSpacing;

        std::vector<float> samples;
        samples.reserve ((std::size_t) (rate * 0.5));

        while ((tone + noise + click) * kitLevel >= silenceLevel || burstsLeft > 0)
        {
            const float white = whiteNoise (random);

            const float v3 = white - state2;
            const float v1 = a1 * state1 + a2 * v3;
            const float v2 = state2 + a2 * state1 + a3 * v3;
            state1 = 2.0f * v1 - state1;
            state2 = 2.0f * v2 - state2;
            const float filtered = shape.filter == NoiseFilter::highPass ? white - filterK * v1 - v2 : filterK * v1;

            const auto sine = (float) std::sin (juce::MathConstants<double>::twoPi * phase);
            samples.push_back (kitLevel * (tone * sine + noise * filtered + click * white));

            phase += endIncrement + sweepIncrement * sweep;
            phase -= std::floor (phase);
            sweep *= sweepRatio;
            tone *= toneRatio;
            click *= clickRatio;

            if (burstsLeft > 0)
            {
                noise *= burstRatio;
                if (--toNextBurst == 0)
                {
                    noise = shape.noiseLevel;
                    --burstsLeft;
                    toNextBurst = burstSpacing;
                }
            }
            else
            {
                noise *= noiseRatio;
            }
        }

        // Silence after the end, so that reading between two samples never leaves the sound.
        samples.push_back (0.0f);
        samples.push_back (0.0f);
        return samples;
    }

    // The twelve hits, synthesised once and kept for the process.
    struct SynthesisedKit
    {
        SynthesisedKit()
        {
            for (int i = 0; i < drumMap::numInstruments; ++i)
            {
                recordings[(std::size_t) i] = synthesiseHit (shapes[i], drumKit::synthesisRate,
                                                             0x6d2b79f5u + (std::uint32_t) i * 0x9e3779b9u);
                const auto& sound = recordings[(std::size_t) i];
                hits[(std::size_t) i] = { sound.data(), (int) sound.size() - 1, shapes[i].chokeGroup };
            }
        }

        std::array<std::vector<float>, drumMap::numInstruments> recordings;
        std::array<drumKit::SynthesisedHit, drumMap::numInstruments> hits;
    };

    const std::array<drumKit::SynthesisedHit, drumMap::numInstruments>& synthesisedHits()
    {
        static const SynthesisedKit kit;
        return kit.hits;
    }
}

void loadDrumKit (juce::Synthesiser& synth, int numVoices)
{
    for (int v = 0; v < numVoices; ++v)
        synth.addVoice (new DrumKitVoice());

    synth.addSound (new DrumKitSound());
}

DrumKitSound::DrumKitSound() : hits (synthesisedHits()) {}

bool DrumKitSound::appliesToNote (int midiNoteNumber)
{
    return drumMap::isOnMap (midiNoteNumber);
}

bool DrumKitVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<DrumKitSound*> (sound) != nullptr;
}

void DrumKitVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int)
{
    const double sampleRate = getSampleRate();
    kit = dynamic_cast<DrumKitSound*> (sound);
    instrument = drumMap::instrumentIndex (midiNoteNumber);

    if (kit == nullptr || instrument < 0 || ! (sampleRate > 0.0))
    {
        endHit();
        return;
    }

    const auto& hit = kit->hitOf (instrument);
    samples = hit.samples;
    chokeGroup = hit.chokeGroup;
    hitNumber = kit->strike (chokeGroup);

    position = 0.0;
    increment = drumKit::synthesisRate / sampleRate;
    samplesLeft = (int) std::min (std::ceil ((double) (hit.length - 1) / increment), (double) std::numeric_limits<int>::max());
    gain = juce::jlimit (0.0f, 1.0f, velocity);
    level = gain;
    fadeRatio = 1.0f;
    chokeRatio = ratioOver (chokeSeconds, sampleRate);
    isCut = false;
}

// A hit rings out whatever its note-off; only a stop without a tail ends it at once.
void DrumKitVoice::stopNote (float, bool allowTailOff)
{
    if (! allowTailOff)
        endHit();
}

void DrumKitVoice::endHit() noexcept
{
    clearCurrentNote();
    instrument = -1;
    kit = nullptr;
    samples = nullptr;
}

// Per sample: the synthesised hit read at the position, between its two nearest samples,
// times the velocity and the fade; the position moves on by the ratio of the rates. The hit
// ends at the end of its sound, or once cut when its fade has fallen below endOfCut. Every
// step is taken sample by sample, ends included, so that the sound and the moment the voice
// is free again are the same however the host cuts the audio into blocks.
void DrumKitVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isVoiceActive() || kit == nullptr || numSamples <= 0 || outputBuffer.getNumChannels() < 1)
        return;

    if (! isCut && kit->latestHit (chokeGroup) != hitNumber)
    {
        isCut = true;
        fadeRatio = chokeRatio;
    }

    float* left = outputBuffer.getWritePointer (0, startSample);
    float* right = outputBuffer.getNumChannels() > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    const int count = std::min (numSamples, samplesLeft);
    const bool fading = isCut;
    const float endLevel = endOfCut * gain;

    double at = position;
    float current = level;
    int played = 0;
    bool faded = false;

    while (played < count)
    {
        const auto index = (int) at;
        const auto fraction = (float) (at - index);
        const float a = samples[index];
        const float value = (a + fraction * (samples[index + 1] - a)) * current;

        left[played] += value;
        if (right != nullptr)
            right[played] += value;

        current *= fadeRatio;
        at += increment;
        ++played;

        if (fading && current < endLevel)
        {
            faded = true;
            break;
        }
    }

    position = at;
    level = current;
    samplesLeft -= played;

    if (samplesLeft <= 0 || faded)
        endHit();
}
