#include "preview/PreviewSynth.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // The fixed character of each preview sound. The waveform is a weighted sum of
    // sin φ, sin φ2, sin 2φ, sin 3φ, sin(φ/2) and sin(1.005·φ), φ being wrapped;
    // φ2 is the second harmonic's phase, twice φ, so sin φ2 is sin 2φ.
    struct SoundShape
    {
        float attackSamples;   // linear attack length
        double decaySeconds;   // time constant of the exponential decay; 0: sustains
        float startLevelFactor; // scales the velocity's starting level
        float fundamental;     // weight of sin φ
        float harmonic;        // weight of sin φ2
        float second;          // weight of sin 2φ
        float third;           // weight of sin 3φ
        float half;            // weight of sin(φ/2): one positive hump per period
        float detuned;         // weight of sin(1.005·φ), restarting every period
    };

    constexpr SoundShape soundShapes[numPitchedPreviewSounds] = {
        //  attack decay  start  sin φ  sin φ2 sin 2φ sin 3φ sin φ/2 sin 1.005φ
        { 500.0f, 4.0, 1.0f,  1.0f,  0.3f,  0.0f,  0.08f, 0.0f,  0.0f },  // Piano
        { 500.0f, 4.0, 1.0f,  0.85f, 0.16f, 0.0f,  0.0f,  0.0f,  0.0f },  // Soft Piano
        { 500.0f, 4.0, 1.0f,  1.0f,  0.45f, 0.0f,  0.18f, 0.0f,  0.0f },  // Electric Piano
        { 500.0f, 0.0, 1.0f,  0.72f, 0.0f,  0.22f, 0.0f,  0.28f, 0.0f },  // Poly Synth
        { 120.0f, 0.9, 1.0f,  1.0f,  0.38f, 0.0f,  0.0f,  0.0f,  0.0f },  // Pluck
        { 500.0f, 0.0, 0.65f, 0.75f, 0.0f,  0.0f,  0.0f,  0.0f,  0.2f },  // Pad
        { 500.0f, 3.0, 0.85f, 0.78f, 0.0f,  0.0f,  0.0f,  0.32f, 0.0f },  // Bass Synth
    };

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double detuneRatio = 1.005;

    // A unit phasor e^{iθ}: its imaginary part is sin θ.
    struct Phasor
    {
        double re = 1.0, im = 0.0;

        static Phasor at (double angle) noexcept { return { std::cos (angle), std::sin (angle) }; }

        void rotate (const Phasor& by) noexcept
        {
            const double newRe = re * by.re - im * by.im;
            im = im * by.re + re * by.im;
            re = newRe;
        }
    };
}

juce::StringArray previewSoundNames()
{
    return { "Piano", "Soft Piano", "Electric Piano", "Poly Synth", "Pluck", "Pad", "Bass Synth", "Drum Kit" };
}

std::int32_t clampPreviewSound (int soundIndex) noexcept
{
    return (std::int32_t) juce::jlimit (0, numPreviewSounds - 1, soundIndex);
}

// The framework's stealing rules: protect the lowest and the highest held note;
// take the oldest voice playing the same pitch, else the oldest released one,
// else the oldest without a key down, else the oldest unprotected one, else the
// highest, else the lowest.
juce::SynthesiserVoice* PreviewSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                                              int midiNoteNumber) const
{
    if (voices.size() > maxStealCandidates)
        return juce::Synthesiser::findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);

    juce::SynthesiserVoice* low = nullptr;   // lowest sounding note that is not released
    juce::SynthesiserVoice* top = nullptr;   // highest sounding note that is not released
    std::size_t count = 0;

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        stealCandidates[count++] = voice;

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();

            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    // Oldest first.
    const auto first = stealCandidates.begin();
    const auto last = first + (std::ptrdiff_t) count;
    std::sort (first, last, [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) { return a->wasStartedBefore (*b); });

    // With only one note held, the lowest takes precedence.
    if (top == low)
        top = nullptr;

    const auto oldestWhere = [first, last] (auto&& predicate) -> juce::SynthesiserVoice*
    {
        const auto found = std::find_if (first, last, predicate);
        return found != last ? *found : nullptr;
    };

    const auto unprotected = [low, top] (const juce::SynthesiserVoice* v) { return v != low && v != top; };

    if (auto* v = oldestWhere ([midiNoteNumber] (auto* voice) { return voice->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;
    if (auto* v = oldestWhere ([&] (auto* voice) { return unprotected (voice) && voice->isPlayingButReleased(); }))
        return v;
    if (auto* v = oldestWhere ([&] (auto* voice) { return unprotected (voice) && ! voice->isKeyDown(); }))
        return v;
    if (auto* v = oldestWhere (unprotected))
        return v;

    return top != nullptr ? top : low;
}

bool SimplePianoVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SimplePianoSound*> (sound) != nullptr;
}

void SimplePianoVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int)
{
    frequency = (float) (440.0 * std::pow (2.0, (midiNoteNumber - 69) / 12.0));
    phase = 0.0;
    releasing = false;
    samplesPlayed = 0;
    level = velocity * startLevelPerVelocity;

    if (auto* pianoSound = dynamic_cast<SimplePianoSound*> (sound))
    {
        soundIndex = pianoSound->soundIndex;

        if (soundIndex >= 0 && soundIndex < numPitchedPreviewSounds)
            level *= soundShapes[soundIndex].startLevelFactor;
    }
}

void SimplePianoVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        releasing = true;
        return;
    }

    clearCurrentNote();
    level = 0.0f;
}

void SimplePianoVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    const double sampleRate = getSampleRate();

    // A free voice has nothing to add; a voice without a usable rate renders nothing.
    if (! isVoiceActive() || ! (sampleRate > 0.0) || numSamples <= 0 || outputBuffer.getNumChannels() < 1)
        return;

    switch (soundIndex)
    {
        case 0: renderSound<0> (outputBuffer, startSample, numSamples, sampleRate); break;
        case 1: renderSound<1> (outputBuffer, startSample, numSamples, sampleRate); break;
        case 2: renderSound<2> (outputBuffer, startSample, numSamples, sampleRate); break;
        case 3: renderSound<3> (outputBuffer, startSample, numSamples, sampleRate); break;
        case 4: renderSound<4> (outputBuffer, startSample, numSamples, sampleRate); break;
        case 5: renderSound<5> (outputBuffer, startSample, numSamples, sampleRate); break;
        case 6: renderSound<6> (outputBuffer, startSample, numSamples, sampleRate); break;
        default: renderSound<-1> (outputBuffer, startSample, numSamples, sampleRate); break;
    }
}

// Per sample n (samples since the note started):
//   attack  a = min((n + 1) / A, 1)
//   decay   d = exp(-(n + 1) / (T · sr)), or 1 for the sustaining sounds
//   output  (a · d) · (level · w)
// then φ += 2π·f/sr and φ2 += 2·2π·f/sr, each wrapped once past 2π. The decay is
// carried from sample to sample by its constant ratio, and the sines by phasors
// rotated by the same phase steps; both are re-derived from the exact formulas at
// the start of every call, so rounding cannot build up across calls. Wrapping φ
// by 2π leaves sin φ, sin 2φ and sin 3φ unchanged, turns φ/2 half a turn
// (negating its phasor) and moves 1.005·φ back by 1.005 turns.
template <int sound>
void SimplePianoVoice::renderSound (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples, double sampleRate)
{
    // An unknown sound index renders silence with an envelope, like the formula's w = 0.
    constexpr SoundShape shape = sound >= 0 ? soundShapes[sound] : SoundShape { 500.0f, 0.0, 1.0f, 0, 0, 0, 0, 0, 0 };
    constexpr bool usesHalf = shape.half != 0.0f;
    constexpr bool usesDetuned = shape.detuned != 0.0f;
    constexpr bool decays = shape.decaySeconds > 0.0;

    float* left = outputBuffer.getWritePointer (0, startSample);
    float* right = outputBuffer.getNumChannels() > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    const double increment = (double) frequency * twoPi;
    const double phaseStep = increment / sampleRate;

    Phasor fundamental = Phasor::at (phase);
    const Phasor fundamentalStep = Phasor::at (phaseStep);

    Phasor half, halfStep;
    if constexpr (usesHalf)
    {
        half = Phasor::at (phase * 0.5);
        halfStep = Phasor::at (phaseStep * 0.5);
    }

    Phasor detuned, detunedStep, detunedWrap;
    if constexpr (usesDetuned)
    {
        detuned = Phasor::at (phase * detuneRatio);
        detunedStep = Phasor::at (phaseStep * detuneRatio);
        detunedWrap = Phasor::at (-twoPi * detuneRatio);
    }

    double decay = 1.0, decayRatio = 1.0;
    if constexpr (decays)
    {
        const double decaySamples = shape.decaySeconds * sampleRate;
        decay = std::exp (-((double) samplesPlayed + 1.0) / decaySamples);
        decayRatio = std::exp (-1.0 / decaySamples);
    }

    const bool isReleasingNote = releasing;
    float currentLevel = level;
    std::int64_t played = samplesPlayed;
    double currentPhase = phase;

    for (int i = 0; i < numSamples; ++i)
    {
        if (isReleasingNote)
            currentLevel *= releaseFactor;

        const float attack = std::min ((float) (played + 1) / shape.attackSamples, 1.0f);
        ++played;

        if (isReleasingNote && currentLevel < silenceLevel)
        {
            clearCurrentNote();
            currentLevel = 0.0f;
            break;
        }

        const double s = fundamental.im;
        const double c = fundamental.re;
        double wave = (double) shape.fundamental * s;

        if constexpr (shape.harmonic != 0.0f || shape.second != 0.0f)
            wave += (double) (shape.harmonic + shape.second) * (2.0 * s * c);  // sin φ2 = sin 2φ
        if constexpr (shape.third != 0.0f)
            wave += (double) shape.third * (s * (3.0 - 4.0 * s * s));        // sin 3φ
        if constexpr (usesHalf)
            wave += (double) shape.half * half.im;
        if constexpr (usesDetuned)
            wave += (double) shape.detuned * detuned.im;

        const float value = (attack * (float) decay) * (currentLevel * (float) wave);
        left[i] += value;
        if (right != nullptr)
            right[i] += value;

        if constexpr (decays)
            decay *= decayRatio;

        currentPhase += phaseStep;
        fundamental.rotate (fundamentalStep);
        if constexpr (usesHalf)
            half.rotate (halfStep);
        if constexpr (usesDetuned)
            detuned.rotate (detunedStep);

        if (currentPhase > twoPi)
        {
            currentPhase -= twoPi;

            if constexpr (usesHalf)
            {
                half.re = -half.re;
                half.im = -half.im;
            }
            if constexpr (usesDetuned)
                detuned.rotate (detunedWrap);
        }
    }

    level = currentLevel;
    phase = currentPhase;
    // Saturates instead of wrapping after 2^31 samples (about 13 hours at 44.1 kHz).
    samplesPlayed = (std::int32_t) std::min<std::int64_t> (played, std::numeric_limits<std::int32_t>::max());
}
