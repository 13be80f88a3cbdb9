#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/DrumGenerator.h"
#include "generation/KeyChordMapBuilder.h"
#include "generation/MelodyGenerator.h"
#include "generation/SectionGenerator.h"
#include "preview/PreviewHostConnection.h"
#include "preview/PreviewPlayer.h"

#include <benchmark/benchmark.h>

#include <cmath>

// Real-time factors of the preview: seconds of audio rendered per second of CPU,
// at 44.1 kHz in blocks of 512 samples. The "realTimeFactor" counter is the figure.

namespace
{
    constexpr double benchRate = 44100.0;
    constexpr int blockSize = 512;

    void reportRealTimeFactor (benchmark::State& benchState)
    {
        benchState.counters["realTimeFactor"] =
            benchmark::Counter (blockSize / benchRate, benchmark::Counter::kIsIterationInvariantRate);
    }

    // PLAY ALL of the state, looping, through process() block by block.
    void playAllLooping (benchmark::State& benchState, const MusicalState& state)
    {
        PreviewPlayer player;
        player.prepare (benchRate);
        player.setLoopEnabled (true);
        player.startPlayback (TrackKind::All, state);

        juce::AudioBuffer<float> buffer (2, blockSize);
        for (auto _ : benchState)
        {
            player.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRealTimeFactor (benchState);
    }

    // The four pitched parts as before the drums came, and drums from a source of their own.
    MusicalState generatedIdea (int bars)
    {
        MusicalState state;
        state.bars = bars;
        juce::Random random (174);
        auto drumRandom = drumRandomFor (random);
        generateChords (state, random);
        generateBass (state, random);
        generateArp (state, random);
        generateMelody (state, random);
        state.drums = generateDrums (state.style, bars, state.drumsDensity, drumRandom);
        return state;
    }
}

// The all-parts preview of a generated 8-bar idea, looping, through process(): the five
// parts, the drums through the drum kit.
static void previewAllParts (benchmark::State& benchState)
{
    const auto idea = generatedIdea (8);
    benchState.counters["drumHits"] = (double) idea.drums.size();
    playAllLooping (benchState, idea);
}
BENCHMARK (previewAllParts);

// The preview of a song of 256 bars (the longest an arrangement makes: 16 sections of 16 bars
// of every kind), through process() per block: the schedule of the whole song walked as one.
static void previewSongOf256Bars (benchmark::State& benchState)
{
    const auto idea = generatedIdea (8);
    Arrangement song;
    for (int i = 0; i < arrangement::mostSections; ++i)
        song.push_back ({ allSectionKinds[(std::size_t) i % allSectionKinds.size()], 16 });
    const auto joined = joinSections (idea, generateSections (idea, song));

    benchState.counters["bars"] = (double) joined.bars;
    playAllLooping (benchState, joined);
}
BENCHMARK (previewSongOf256Bars);

// KEYS while PLAY ALL plays the generated 8-bar idea, looping, through process() and the
// built-in sounds: ten keys held (six chord keys, two bass and two melody keys), strummed over
// a whole sixteenth and voiced Smooth, all let go and struck again every 64 blocks so that
// the strums go on.
static void previewAllPartsWithTenKeysStrummed (benchmark::State& benchState)
{
    auto idea = generatedIdea (8);
    idea.feel.strum = 100;
    idea.voicing = ChordVoicing::Smooth;

    PreviewPlayer player;
    player.prepare (benchRate);
    player.setLoopEnabled (true);
    player.setKeyMap (keyChordMapFor (idea, KeyMapKind::Idea));
    player.setKeysEnabled (true);
    player.startPlayback (TrackKind::All, idea);

    constexpr int keys[] { 48, 50, 52, 53, 55, 57, 36, 40, 84, 88 };
    juce::MidiBuffer strike, release, nothing;
    for (const auto key : keys)
    {
        strike.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        release.addEvent (juce::MidiMessage::noteOff (1, key), 0);
        release.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), 256);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    std::int64_t block = 0;

    for (auto _ : benchState)
    {
        const auto* keyboard = block == 0 ? &strike : block % 64 == 0 ? &release : &nothing;
        player.process (buffer, {}, nullptr, keyboard);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        ++block;
    }

    reportRealTimeFactor (benchState);
}
BENCHMARK (previewAllPartsWithTenKeysStrummed);

namespace
{
    // A host playing its transport at 124 quarter notes per minute from bar 3, telling
    // its position on every block, with a MIDI buffer it sized once.
    struct BenchmarkPlayHead final : juce::AudioPlayHead
    {
        double ppq = 8.0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (124.0);
            info.setPpqPosition (ppq);
            info.setIsPlaying (true);
            return info;
        }
    };

    // The all-parts preview (the five parts) of a generated 8-bar idea following the host's
    // transport, as the plug-in's processBlock runs it, with MIDI out on or off.
    void previewFollowingTheHost (benchmark::State& benchState, bool midiOut)
    {
        const auto idea = generatedIdea (8);
        PreviewPlayer player;
        player.prepare (benchRate);
        player.setMidiOut (midiOut);
        player.setHostSync (true, idea);

        PreviewHostConnection host;
        BenchmarkPlayHead playHead;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (2048);

        for (auto _ : benchState)
        {
            midi.clear();
            host.play (player, buffer, midi, host.readTransport (&playHead, blockSize, benchRate));
            playHead.ppq += blockSize * 124.0 / (60.0 * benchRate);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::DoNotOptimize (midi.data.begin());
        }

        reportRealTimeFactor (benchState);
    }
}

// HOST SYNC: the same idea locked to the host's transport, through the built-in sound.
static void previewAllPartsWithHostSync (benchmark::State& benchState) { previewFollowingTheHost (benchState, false); }
BENCHMARK (previewAllPartsWithHostSync);

// HOST SYNC and MIDI OUT: the notes go to the host's MIDI, the built-in sound is silent.
static void previewAllPartsWithHostSyncAndMidiOut (benchmark::State& benchState) { previewFollowingTheHost (benchState, true); }
BENCHMARK (previewAllPartsWithHostSyncAndMidiOut);

// The worst case: every voice of the seven pitched synthesisers sounding (84 voices). The
// drum kit's hits ring out by themselves; a busy part through it is DrumKitBenchmarks'.
static void previewAllVoicesSounding (benchmark::State& benchState)
{
    PreviewPlayer player;
    player.prepare (benchRate);

    for (int sound = 0; sound < numPitchedPreviewSounds; ++sound)
        for (int v = 0; v < PreviewPlayer::voicesPerSound; ++v)
            player.getSynthesiser (sound).noteOn (1, 36 + 5 * v + sound, 0.8f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    const juce::MidiBuffer noEvents;

    for (auto _ : benchState)
    {
        buffer.clear();
        for (int sound = 0; sound < numPitchedPreviewSounds; ++sound)
            player.getSynthesiser (sound).renderNextBlock (buffer, noEvents, 0, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealTimeFactor (benchState);
}
BENCHMARK (previewAllVoicesSounding);

// For comparison: the same 84 voices evaluated naively, with two or three
// single-precision sines and one exponential per voice and sample.
static void naiveFormulaAllVoices (benchmark::State& benchState)
{
    struct NaiveVoice
    {
        double phase = 0, harmonicPhase = 0, step = 0;
        float level = 0.16f;
        int sound = 0, played = 0;
    };

    NaiveVoice voices[84];
    for (int i = 0; i < 84; ++i)
    {
        voices[i].sound = i / 12;
        voices[i].step = 440.0 * std::pow (2.0, (36 + 5 * (i % 12) + i / 12 - 69) / 12.0) * juce::MathConstants<double>::twoPi / benchRate;
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    for (auto _ : benchState)
    {
        buffer.clear();
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        for (auto& v : voices)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const int n = v.played++;
                const float attack = std::min ((float) (n + 1) / 500.0f, 1.0f);
                const float decay = std::exp (-(float) (n + 1) / (4.0f * (float) benchRate));
                const float p = (float) v.phase, p2 = (float) v.harmonicPhase;
                float w;
                switch (v.sound)
                {
                    case 0:  w = 0.3f * std::sin (p2) + std::sin (p) + 0.08f * std::sin (3.0f * p); break;
                    case 3:  w = 0.28f * std::sin (p / 2.0f) + 0.72f * std::sin (p) + 0.22f * std::sin (2.0f * p); break;
                    case 5:  w = 0.2f * std::sin (1.005f * p) + 0.75f * std::sin (p); break;
                    default: w = 0.45f * std::sin (p2) + std::sin (p) + 0.18f * std::sin (3.0f * p); break;
                }
                const float out = (attack * decay) * (v.level * w);
                left[i] += out;
                right[i] += out;
                v.phase += v.step;
                v.harmonicPhase += 2.0 * v.step;
                if (v.phase > twoPi) v.phase -= twoPi;
                if (v.harmonicPhase > twoPi) v.harmonicPhase -= twoPi;
            }
        }
        benchmark::DoNotOptimize (left);
    }

    reportRealTimeFactor (benchState);
}
BENCHMARK (naiveFormulaAllVoices);

// Building the schedule of a generated 32-bar idea on the message thread, as every start
// and every change of the parts while it plays does: straight (Arg 0), and strummed and
// humanized in every part (Arg 1), which runs the feel pass over each part.
static void buildScheduleOfAnIdea (benchmark::State& benchState)
{
    auto idea = generatedIdea (32);
    if (benchState.range (0) != 0)
        idea.feel = { 60, StrumDirection::Alternating, 50, 40, { true, true, true, true, true } };
    const auto sps = PreviewTiming::samplesPerStep (benchRate);
    std::vector<ScheduledNote> events;

    for (auto _ : benchState)
    {
        buildSchedule (idea, TrackKind::All, sps, events);
        benchmark::DoNotOptimize (events.data());
    }

    benchState.counters["events"] = (double) events.size();
}
BENCHMARK (buildScheduleOfAnIdea)->Arg (0)->Arg (1)->ArgName ("felt")->Unit (benchmark::kMicrosecond);
