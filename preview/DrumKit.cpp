#include "preview/DrumKit.h"

#include "model/DrumMap.h"

#include <algorithm>
#include <cmath>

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

    // sin (2π·phase) for a phase in cycles, 0..1, within about 0.001: a parabola through
    // the sine's zeros and peaks, corrected toward the sine.
    inline float sineOfCycles (float phase) noexcept
    {
        const float u = 2.0f * phase - 1.0f;   // sin (2π·phase) = -sin (π·u)
        float y = 4.0f * u * (1.0f - std::abs (u));
        y += 0.225f * (y * std::abs (y) - y);
        return -y;
    }

    // Xorshift white noise, -1..1.
    inline float whiteNoise (std::uint32_t& state) noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (std::int32_t) state * (1.0f / 2147483648.0f);
    }
}

void loadDrumKit (juce::Synthesiser& synth, int numVoices)
{
    for (int v = 0; v < numVoices; ++v)
        synth.addVoice (new DrumKitVoice());

    synth.addSound (new DrumKitSound());
}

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

    const auto& shape = shapes[instrument];
    chokeGroup = shape.chokeGroup;
    hitNumber = kit->strike (chokeGroup);

    gain = kitLevel * juce::jlimit (0.0f, 1.0f, velocity);
    choked = false;
    chokeLevel = 1.0f;
    chokeRatio = ratioOver (chokeSeconds, sampleRate);

    tonePhase = 0.0f;
    toneGain = shape.toneLevel;
    toneRatio = ratioOver (shape.toneDecaySeconds, sampleRate);
    sweep = 1.0f;
    sweepRatio = ratioOver (shape.sweepSeconds, sampleRate);
    endIncrement = (float) (shape.toneEndHz / sampleRate);
    sweepIncrement = (float) ((shape.toneStartHz - shape.toneEndHz) / sampleRate);

    // Every hit its own noise, the same for the same sequence of hits.
    noiseState = 0x6d2b79f5u ^ (hitNumber * 0x9e3779b9u) ^ ((std::uint32_t) midiNoteNumber << 24);
    if (noiseState == 0)
        noiseState = 1;
    noiseGain = shape.noiseLevel;
    noiseRatio = ratioOver (shape.noiseDecaySeconds, sampleRate);
    burstRatio = ratioOver (shape.burstDecaySeconds, sampleRate);
    burstsLeft = shape.bursts - 1;
    burstSpacing = std::max (1, (int) std::lround (shape.burstSpacingSeconds * sampleRate));
    samplesToNextBurst = burstSpacing;

    // A state-variable filter (trapezoidal integration), kept below the Nyquist frequency.
    const double cutoff = std::min ((double) shape.filterHz, 0.45 * sampleRate);
    const double g = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    const double k = 1.0 / shape.filterQ;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    filterA1 = (float) a1;
    filterA2 = (float) (g * a1);
    filterA3 = (float) (g * g * a1);
    filterK = (float) k;
    filterState1 = filterState2 = 0.0f;

    clickGain = shape.clickLevel;
    clickRatio = ratioOver (shape.clickSeconds, sampleRate);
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
}

void DrumKitVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isVoiceActive() || kit == nullptr || numSamples <= 0 || outputBuffer.getNumChannels() < 1)
        return;

    switch (instrument)
    {
        case 0:  renderInstrument<0>  (outputBuffer, startSample, numSamples); break;
        case 1:  renderInstrument<1>  (outputBuffer, startSample, numSamples); break;
        case 2:  renderInstrument<2>  (outputBuffer, startSample, numSamples); break;
        case 3:  renderInstrument<3>  (outputBuffer, startSample, numSamples); break;
        case 4:  renderInstrument<4>  (outputBuffer, startSample, numSamples); break;
        case 5:  renderInstrument<5>  (outputBuffer, startSample, numSamples); break;
        case 6:  renderInstrument<6>  (outputBuffer, startSample, numSamples); break;
        case 7:  renderInstrument<7>  (outputBuffer, startSample, numSamples); break;
        case 8:  renderInstrument<8>  (outputBuffer, startSample, numSamples); break;
        case 9:  renderInstrument<9>  (outputBuffer, startSample, numSamples); break;
        case 10: renderInstrument<10> (outputBuffer, startSample, numSamples); break;
        case 11: renderInstrument<11> (outputBuffer, startSample, numSamples); break;
        default: endHit(); break;
    }
}

// Per sample, with every envelope falling by its constant ratio:
//   tone   toneLevel · e_tone · sin 2πφ, φ advancing by (end + (start − end) · e_sweep) / sr
//   noise  noiseLevel · e_noise · filter (white noise); for the clap e_noise restarts at
//          each burst, falling fast until the last, then at the noise's own rate
//   click  clickLevel · e_click · white noise
// all times the velocity and, once a newer hit of the group has cut the voice, a fade.
// The hit ends when the sum of the three envelopes' levels falls below silenceLevel.
template <int instrumentIndex>
void DrumKitVoice::renderInstrument (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    constexpr DrumShape shape = shapes[instrumentIndex];
    constexpr bool hasTone = shape.toneLevel > 0.0f;
    constexpr bool sweeps = hasTone && shape.toneStartHz != shape.toneEndHz;
    constexpr bool hasNoise = shape.noiseLevel > 0.0f;
    constexpr bool hasClick = shape.clickLevel > 0.0f;
    constexpr bool hasBursts = shape.bursts > 1;

    float* left = outputBuffer.getWritePointer (0, startSample);
    float* right = outputBuffer.getNumChannels() > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    if (kit->latestHit (chokeGroup) != hitNumber)
        choked = true;

    float toneNow = toneGain, noiseNow = noiseGain, clickNow = clickGain;
    float phase = tonePhase, sweepShare = sweep;
    float state1 = filterState1, state2 = filterState2;
    float fade = chokeLevel;
    std::uint32_t noise = noiseState;
    int bursts = burstsLeft, toNextBurst = samplesToNextBurst;
    bool ended = false;

    for (int i = 0; i < numSamples; ++i)
    {
        float out = 0.0f;

        if constexpr (hasTone)
        {
            out += toneNow * sineOfCycles (phase);
            phase += endIncrement + sweepIncrement * sweepShare;
            if (phase >= 1.0f)
                phase -= 1.0f;
            toneNow *= toneRatio;

            if constexpr (sweeps)
            {
                sweepShare *= sweepRatio;
                if (sweepShare < 1.0e-7f)
                    sweepShare = 0.0f;
            }
        }

        if constexpr (hasNoise || hasClick)
        {
            const float white = whiteNoise (noise);

            if constexpr (hasNoise)
            {
                const float v3 = white - state2;
                const float v1 = filterA1 * state1 + filterA2 * v3;
                const float v2 = state2 + filterA2 * state1 + filterA3 * v3;
                state1 = 2.0f * v1 - state1;
                state2 = 2.0f * v2 - state2;
                const float filtered = shape.filter == NoiseFilter::highPass ? white - filterK * v1 - v2 : filterK * v1;
                out += noiseNow * filtered;

                if constexpr (hasBursts)
                {
                    if (bursts > 0)
                    {
                        noiseNow *= burstRatio;
                        if (--toNextBurst == 0)
                        {
                            noiseNow = shape.noiseLevel;
                            --bursts;
                            toNextBurst = burstSpacing;
                        }
                    }
                    else
                    {
                        noiseNow *= noiseRatio;
                    }
                }
                else
                {
                    noiseNow *= noiseRatio;
                }
            }

            if constexpr (hasClick)
            {
                out += clickNow * white;
                clickNow *= clickRatio;
            }
        }

        const float level = gain * fade;
        const float value = out * level;
        left[i] += value;
        if (right != nullptr)
            right[i] += value;

        if (choked)
            fade *= chokeRatio;

        if ((toneNow + noiseNow + clickNow) * level < silenceLevel && bursts == 0)
        {
            ended = true;
            break;
        }
    }

    if (ended)
    {
        endHit();
        return;
    }

    toneGain = toneNow;
    noiseGain = noiseNow;
    clickGain = clickNow;
    tonePhase = phase;
    sweep = sweepShare;
    filterState1 = state1;
    filterState2 = state2;
    chokeLevel = fade;
    noiseState = noise;
    burstsLeft = bursts;
    samplesToNextBurst = toNextBurst;
}
