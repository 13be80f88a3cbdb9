/*
 * Tests the sound of the preview voices: start level, waveform, decay, release and freeing, and
 * which voice gets stolen. A plain formula computes the expected output one sample at a time,
 * while a small wrapper plays the real voice through a JUCE synthesiser; the tests start both with
 * the same note and compare the results. Both must be stepped from the same first sample, or they
 * drift apart in phase and envelope. The stealing test compares logs of two synthesisers instead
 * of audio.
 */
#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // The voice as a plain per-sample formula, single-precision sines of the
    // single-precision phase: what the optimised voice must reproduce.
    struct FormulaVoice
    {
        double sampleRate = 44100.0;
        // harmonicPhase runs at twice the speed of phase and wraps by itself, which makes it the
        // octave above.
        double phase = 0.0, harmonicPhase = 0.0;
        float level = 0.0f, frequency = 440.0f;
        // releasing is set from outside by the test; next() just reads it.
        bool releasing = false, active = false;
        int sound = 0, samplesPlayed = 0;

        // Note 69 gives 440 Hz, and 12 notes more double it. At full velocity the level is 0.2,
        // cut to 0.17 for sound 6 and 0.13 for sound 5.
        void start (int note, float velocity, int soundIndex)
        {
            frequency = (float) (440.0 * std::pow (2.0, (note - 69) / 12.0));
            phase = harmonicPhase = 0.0;
            releasing = false;
            samplesPlayed = 0;
            level = velocity * 0.2f;
            sound = soundIndex;
            if (sound == 6) level *= 0.85f;
            if (sound == 5) level *= 0.65f;
            active = true;
        }

        // p is the wrapped phase, which matters where it is scaled by a fraction: p / 2 runs from
        // 0 to pi and starts again, so that sine stays at or above 0. The real voice has to match
        // this shape, not a free-running lower octave.
        static float waveform (int sound, float p, float p2)
        {
            switch (sound)
            {
                case 0: return 0.3f * std::sin (p2) + std::sin (p) + 0.08f * std::sin (3.0f * p);
                case 1: return 0.16f * std::sin (p2) + 0.85f * std::sin (p);
                case 2: return 0.45f * std::sin (p2) + std::sin (p) + 0.18f * std::sin (3.0f * p);
                case 3: return 0.28f * std::sin (p / 2.0f) + 0.72f * std::sin (p) + 0.22f * std::sin (2.0f * p);
                case 4: return 0.38f * std::sin (p2) + std::sin (p);
                case 5: return 0.2f * std::sin (1.005f * p) + 0.75f * std::sin (p);
                case 6: return 0.32f * std::sin (p / 2.0f) + 0.78f * std::sin (p);
                default: return 0.0f;
            }
        }

        float next()
        {
            if (! active)
                return 0.0f;

            // Applied before the sample is computed, so the first released sample is already
            // quieter.
            if (releasing)
                level *= 0.998f;

            const int n = samplesPlayed++;
            // The attack is a ramp counted in samples, whatever the rate: 1/500 on the first
            // sample, full on the 500th, or on the 120th for sound 4.
            const float attack = std::min ((float) (n + 1) / (sound == 4 ? 120.0f : 500.0f), 1.0f);
            // Here 0 stands for no decay: sounds 3 and 5 hold their level until released.
            const float decaySeconds = sound <= 2 ? 4.0f : sound == 4 ? 0.9f : sound == 6 ? 3.0f : 0.0f;
            const float decay = decaySeconds > 0.0f ? std::exp (-(float) (n + 1) / (decaySeconds * (float) sampleRate)) : 1.0f;

            // Looks at level alone, without attack or decay, so the length of a release depends on
            // the start level and not on how long the note was held.
            if (releasing && level < 0.00008f)
            {
                active = false;
                return 0.0f;
            }

            // Uses the phase before it is advanced, so the first sample of a note is 0. Phases add
            // up in double and are narrowed for the sine alone.
            const float out = (attack * decay) * (level * waveform (sound, (float) phase, (float) harmonicPhase));

            const double inc = (double) frequency * twoPi;
            phase += inc / sampleRate;
            harmonicPhase += 2.0 * inc / sampleRate;
            if (phase > twoPi) phase -= twoPi;
            if (harmonicPhase > twoPi) harmonicPhase -= twoPi;
            return out;
        }
    };

    // One framework synthesiser with one preview voice playing one sound.
    struct SingleVoiceSynth
    {
        explicit SingleVoiceSynth (int sound, double sampleRate = 44100.0)
        {
            // The synthesiser takes ownership of the voice; the raw pointer is kept to inspect it
            // and must not be deleted. With a single voice, each note is bound to land on it.
            voice = new SimplePianoVoice();
            synth.addVoice (voice);
            synth.addSound (new SimplePianoSound (sound));
            synth.setCurrentPlaybackSampleRate (sampleRate);
        }

        void render (juce::AudioBuffer<float>& buffer, int start, int num)
        {
            // Notes are sent with noteOn and noteOff between calls, hence the empty MIDI buffer.
            // Voices add to what the buffer holds, so callers clear it first.
            synth.renderNextBlock (buffer, juce::MidiBuffer(), start, num);
        }

        juce::Synthesiser synth;
        SimplePianoVoice* voice = nullptr;
    };

    // Looks at channel 0 alone.
    float peakOver (const juce::AudioBuffer<float>& buffer, int start, int num)
    {
        return buffer.getMagnitude (0, start, num);
    }
}

// The position in this list is the sound index used throughout, as in the formula's switch: 4 is
// the pluck, 6 the bass.
TEST (PreviewSynth, SoundNamesInIndexOrder)
{
    EXPECT_EQ (previewSoundNames(),
               juce::StringArray ({ "Piano", "Soft Piano", "Electric Piano", "Poly Synth", "Pluck", "Pad", "Bass Synth", "Drum Kit" }));
}

TEST (PreviewSynth, StartLevelFrequencyAndFirstSamplesPerSound)
{
    // Level at full velocity: 0.2, times 0.65 for the pad and 0.85 for the bass.
    const float startLevels[numPitchedPreviewSounds] = { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.13f, 0.17f };

    for (int sound = 0; sound < numPitchedPreviewSounds; ++sound)
    {
        SCOPED_TRACE (previewSoundNames()[sound]);
        SingleVoiceSynth s (sound);
        s.synth.noteOn (1, 69, 1.0f);   // MIDI velocity 127

        EXPECT_FLOAT_EQ (s.voice->getFrequency(), 440.0f);
        EXPECT_NEAR (s.voice->getLevel(), startLevels[sound], 1e-6f);
        EXPECT_EQ (s.voice->getSoundIndex(), sound);

        juce::AudioBuffer<float> buffer (2, 4);
        buffer.clear();
        s.render (buffer, 0, 4);

        FormulaVoice formula;
        formula.start (69, 1.0f, sound);

        EXPECT_EQ (buffer.getSample (0, 0), 0.0f);   // every sine starts at 0
        // Steps the formula past its own first sample, so that index 1 is compared with index 1.
        formula.next();
        for (int i = 1; i < 4; ++i)
            EXPECT_NEAR (buffer.getSample (0, i), formula.next(), 1e-7f) << "sample " << i;
    }

    // Half velocity on the pad gives 0.5 * 0.2 * 0.65 = 0.065. Note 81 is an octave above 69,
    // hence 880 Hz.
    SingleVoiceSynth halfVelocity (padSound);
    halfVelocity.synth.noteOn (1, 81, 0.5f);
    EXPECT_NEAR (halfVelocity.voice->getLevel(), 0.5f * 0.2f * 0.65f, 1e-7f);
    EXPECT_FLOAT_EQ (halfVelocity.voice->getFrequency(), 880.0f);
}

// The voice computes its sines by phasor rotation and its decay by a running
// ratio; over long notes, low and high pitches, odd block sizes and the release,
// it must stay within 1e-4 of the per-sample formula. Output goes to channels 0
// and 1 only.
TEST (PreviewSynth, OutputFollowsThePerSampleFormula)
{
    struct Case { double sampleRate; int pitch; float velocity; };
    // 24 and 108 are the ends of the range to which the schedule clamps pitches.
    const Case cases[] = { { 44100.0, 24, 1.0f }, { 44100.0, 69, 0.7f }, { 44100.0, 108, 1.0f }, { 96000.0, 45, 0.4f },
                           { 8000.0, 108, 1.0f } };
    // Uneven sizes, down to a single sample, show whether the voice carries its phase and envelope
    // correctly from one block to the next. The cycle below relies on there being five.
    const int blockSizes[] = { 1, 37, 512, 4096, 300 };

    for (int sound = 0; sound < numPitchedPreviewSounds; ++sound)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (previewSoundNames()[sound] + " at " + juce::String (c.sampleRate) + " Hz, pitch " + juce::String (c.pitch));

            const int heldSamples = (int) (6.0 * c.sampleRate);
            const int totalSamples = heldSamples + 5000;   // the release ends within about 3,900 samples

            SingleVoiceSynth s (sound, c.sampleRate);
            FormulaVoice formula;
            formula.sampleRate = c.sampleRate;

            s.synth.noteOn (1, c.pitch, c.velocity);
            formula.start (c.pitch, c.velocity, sound);

            // The third channel is there to show that nothing is written to it.
            juce::AudioBuffer<float> buffer (3, totalSamples);
            buffer.clear();

            int position = 0, block = 0;
            while (position < totalSamples)
            {
                if (position == heldSamples)
                    s.synth.noteOff (1, c.pitch, 0.0f, true);

                // Cuts the block short at the end of the held part, so that position hits
                // heldSamples exactly. Otherwise the equality test above could be stepped over and
                // the note would not be released.
                const int limit = position < heldSamples ? heldSamples : totalSamples;
                const int num = std::min (blockSizes[block++ % 5], limit - position);
                s.render (buffer, position, num);
                position += num;
            }

            float worst = 0.0f;
            for (int i = 0; i < totalSamples; ++i)
            {
                // Releases the formula at the same sample as the voice; later or earlier, the
                // fades would differ.
                formula.releasing = i >= heldSamples;
                worst = std::max (worst, std::abs (buffer.getSample (0, i) - formula.next()));
            }

            EXPECT_LT (worst, 1e-4f);
            EXPECT_FALSE (s.voice->isVoiceActive());   // the release has freed it
            // Compared byte for byte: both channels must receive the same values, not merely close
            // ones.
            EXPECT_EQ (0, std::memcmp (buffer.getReadPointer (0), buffer.getReadPointer (1), sizeof (float) * (size_t) totalSamples));
            EXPECT_EQ (buffer.getMagnitude (2, 0, totalSamples), 0.0f);
        }
    }
}

TEST (PreviewSynth, DecaySustainAndPluckTimeConstant)
{
    // Peak level over 0.9 s of a held note, relative to where it started (after the attack).
    const struct { int sound; double expectedRatio; } cases[] = {
        { pianoSound, std::exp (-0.9 / 4.0) }, { pluckSound, std::exp (-1.0) }, { bassSynthSound, std::exp (-0.3) },
        { polySynthSound, 1.0 }, { padSound, 1.0 },
    };

    // The ratio after 0.9 s is exp (-0.9 / time constant): about 0.80 for the piano's 4 s, 0.37
    // for the pluck's 0.9 s and 0.74 for the bass's 3 s.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (previewSoundNames()[c.sound]);
        SingleVoiceSynth s (c.sound);
        s.synth.noteOn (1, 69, 1.0f);

        const int total = 44100 * 2;
        juce::AudioBuffer<float> buffer (1, total);
        buffer.clear();
        s.render (buffer, 0, total);

        const int window = 441;   // whole periods of 440 Hz (4.41 of them)
        // Sample 4410 lies well past the 500-sample attack. The second window starts 39,690
        // samples later, exactly 396 periods of 440 Hz, so both windows see the same part of the
        // wave and just the decay differs.
        const double early = peakOver (buffer, 4410, window);
        const double late = peakOver (buffer, 4410 + (int) (0.9 * 44100), window);
        EXPECT_NEAR (late / early, c.expectedRatio, 0.01);
    }
}

TEST (PreviewSynth, StopWithoutTailIsSilentAtOnceAndReleaseFreesTheVoice)
{
    // This sound does not decay, so the level is still 0.2 when the release starts.
    SingleVoiceSynth s (polySynthSound);
    juce::AudioBuffer<float> buffer (2, 8000);
    buffer.clear();

    s.synth.noteOn (1, 60, 1.0f);
    s.render (buffer, 0, 1000);
    ASSERT_GT (peakOver (buffer, 0, 1000), 0.0f);

    // The second argument refuses a tail, so the voice must be free before another sample is
    // rendered.
    s.synth.allNotesOff (1, false);
    EXPECT_FALSE (s.voice->isVoiceActive());
    EXPECT_EQ (s.voice->getLevel(), 0.0f);
    s.render (buffer, 1000, 1000);
    EXPECT_EQ (peakOver (buffer, 1000, 1000), 0.0f);

    // A released note fades by 0.998 per sample: from 0.2 below 0.00008 after about 3,900 samples.
    s.synth.noteOn (1, 60, 1.0f);
    s.render (buffer, 2000, 1000);
    s.synth.noteOff (1, 60, 0.0f, true);
    EXPECT_TRUE (s.voice->isReleasing());
    // After 3,890 samples the level is about 0.000083, just above the limit; the next 30 take it
    // to about 0.000078, which frees the voice.
    s.render (buffer, 3000, 3890);
    EXPECT_TRUE (s.voice->isVoiceActive());
    s.render (buffer, 6890, 30);
    EXPECT_FALSE (s.voice->isVoiceActive());
}

TEST (PreviewSynth, VoicePlaysOnlyPreviewSoundsAndNothingWithoutARate)
{
    // Accepts each note and channel, so the type of the sound is the one reason left for the voice
    // to refuse it.
    struct OtherSound final : juce::SynthesiserSound
    {
        bool appliesToNote (int) override { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    SimplePianoVoice voice;
    SimplePianoSound piano (0);
    OtherSound other;
    EXPECT_TRUE (voice.canPlaySound (&piano));
    EXPECT_FALSE (voice.canPlaySound (&other));
    EXPECT_TRUE (piano.appliesToNote (0) && piano.appliesToChannel (16));

    // The phase step is divided by the sample rate, so a rate of 0 would give no usable number;
    // silence is expected instead.
    SingleVoiceSynth s (pianoSound, 0.0);   // never prepared
    s.synth.noteOn (1, 60, 1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    s.render (buffer, 0, 512);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

// The allocation-free stealing must pick the voices the framework picks.
TEST (PreviewSynth, StealsTheSameVoicesAsTheFramework)
{
    // Declared before the synthesisers, because their voices write to these logs and must be
    // destroyed first.
    std::vector<previewtest::LoggedNote> frameworkLog, previewLog;
    juce::Synthesiser framework;
    PreviewSynthesiser preview;

    for (auto [synth, log] : { std::pair<juce::Synthesiser*, std::vector<previewtest::LoggedNote>*> { &framework, &frameworkLog },
                               { &preview, &previewLog } })
    {
        // Five voices for 30 possible pitches keep the synthesisers short of voices.
        for (int v = 0; v < 5; ++v)
            synth->addVoice (new previewtest::RecordingVoice (*log, 0, true));
        synth->addSound (new SimplePianoSound (0));
        synth->setCurrentPlaybackSampleRate (44100.0);
    }

    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    juce::Random random (5);
    for (int i = 0; i < 2000; ++i)
    {
        // Drawn once per round, outside the inner loop, so both synthesisers get the same event.
        // Pitches run from 40 to 69, and about two events in three are note-ons.
        const int pitch = 40 + random.nextInt (30);
        const bool on = random.nextInt (3) != 0;

        for (auto* synth : { &framework, static_cast<juce::Synthesiser*> (&preview) })
        {
            if (on)
                synth->noteOn (1, pitch, 0.8f);
            else
                synth->noteOff (1, pitch, 0.0f, true);
        }
    }

    // Makes sure that stealing really happened, since two logs without it would match and prove
    // nothing.
    EXPECT_GT (previewtest::onlyKind (previewLog, previewtest::LoggedNote::silenced).size(), 300u);   // many steals
    EXPECT_EQ (previewLog, frameworkLog);
}
