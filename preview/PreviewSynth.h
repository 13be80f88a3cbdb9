#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// The preview synthesiser: seven small additive sounds, each two or three sine
// partials with an attack, an optional exponential decay and a release fade, and
// the drum kit (DrumKit.h). One juce::Synthesiser plays each sound; the preview
// sends every part's notes to the synthesiser of the sound chosen for that part.
// Any part may choose any sound: a pitched part on the drum kit sounds only the
// notes that fall on the drum map, and the drums on a pitched sound play their
// instruments' pitches as notes.

inline constexpr int numPreviewSounds = 8;

// The sounds SimplePianoVoice plays: every sound but the drum kit, which comes last.
inline constexpr int numPitchedPreviewSounds = 7;

// The MIDI channel the preview synthesisers play and silence their notes on.
inline constexpr int previewSynthChannel = 1;

// Sound indexes, also the index of the synthesiser that plays the sound.
enum PreviewSound : std::int32_t
{
    pianoSound = 0,
    softPianoSound = 1,
    electricPianoSound = 2,
    polySynthSound = 3,
    pluckSound = 4,
    padSound = 5,
    bassSynthSound = 6,
    drumKitSound = 7
};

static_assert (drumKitSound == numPitchedPreviewSounds && numPreviewSounds == numPitchedPreviewSounds + 1,
               "the drum kit follows the pitched sounds");

// "Piano", "Soft Piano", "Electric Piano", "Poly Synth", "Pluck", "Pad", "Bass Synth",
// "Drum Kit", in index order.
juce::StringArray previewSoundNames();

// Keeps a sound index within 0..7.
std::int32_t clampPreviewSound (int soundIndex) noexcept;

// A juce::Synthesiser whose voice stealing allocates nothing. The framework's
// own version empties its candidate list with Array::clear(), which releases the
// storage, so every stolen note frees and reallocates on the audio thread. This
// one makes the same choice, by the same rules, from a fixed candidate list.
// Like the framework's, it runs inside noteOn under the synthesiser's lock.
class PreviewSynthesiser final : public juce::Synthesiser
{
protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;

private:
    static constexpr int maxStealCandidates = 64;
    mutable std::array<juce::SynthesiserVoice*, maxStealCandidates> stealCandidates {};
};

class SimplePianoSound final : public juce::SynthesiserSound
{
public:
    explicit SimplePianoSound (std::int32_t index) noexcept : soundIndex (index) {}

    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }

    const std::int32_t soundIndex;
};

// One preview voice. Its output follows, sample by sample,
//   out = (attack · decay) · (level · waveform(φ, φ2))
// with φ the fundamental's phase (wrapped into 0..2π after every sample) and φ2
// the second harmonic's phase, 2φ. The phase is tracked in double precision
// exactly as that formula steps it; the sines themselves are
// produced by rotating unit phasors instead of calling sin() per sample, which
// keeps the output within 1e-4 of the single-precision sine formula at a
// fraction of the cost.
//
// Threads: every member is touched only inside the owning juce::Synthesiser's
// calls (startNote, stopNote, renderNextBlock), which hold that synthesiser's lock.
class SimplePianoVoice final : public juce::SynthesiserVoice
{
public:
    SimplePianoVoice() = default;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // Read-outs of the voice's state, for tests and diagnostics.
    float getLevel() const noexcept { return level; }
    float getFrequency() const noexcept { return frequency; }
    bool isReleasing() const noexcept { return releasing; }
    std::int32_t getSoundIndex() const noexcept { return soundIndex; }

    static constexpr float startLevelPerVelocity = 0.2f;  // level at full velocity, before the sound's factor
    static constexpr float releaseFactor = 0.998f;        // per sample while releasing
    static constexpr float silenceLevel = 0.00008f;       // a releasing voice below this level is freed

private:
    template <int sound>
    void renderSound (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples, double sampleRate);

    double phase = 0.0;          // φ, radians
    float level = 0.0f;          // amplitude before the envelope
    float frequency = 440.0f;    // Hz
    bool releasing = false;
    std::int32_t soundIndex = 0;
    std::int32_t samplesPlayed = 0;

    JUCE_LEAK_DETECTOR (SimplePianoVoice)
};
