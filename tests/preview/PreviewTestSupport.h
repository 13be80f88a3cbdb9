#pragma once

// Fixtures shared by the preview tests: hand-made states, a voice that records
// what reaches it, and a driver that plays a preview block by block.

#include "AudioThreadAudit.h"
#include "model/DrumMap.h"
#include "preview/PreviewHostConnection.h"
#include "preview/PreviewPlayer.h"
#include "session/ChordCapture.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace previewtest
{
    constexpr double rate = 44100.0;
    const double samplesPerStep = PreviewTiming::samplesPerStep (rate);

    inline MusicalState emptyState (int bars)
    {
        MusicalState state;
        state.bars = bars;
        return state;
    }

    inline NoteEvent note (int pitch, int start, int length, int velocity)
    {
        return { pitch, start, length, velocity };
    }

    inline ChordEvent chord (std::vector<std::int32_t> pitches, int start, int length)
    {
        ChordEvent c;
        c.root = pitches.empty() ? 0 : pitches.front();
        c.pitches = std::move (pitches);
        c.start = start;
        c.length = length;
        return c;
    }

    // A dense two-bar idea: four-note chords, a melody, a bass line and an arpeggio
    // of long overlapping notes, more than a synthesiser's twelve voices can hold,
    // so that voices are stolen; and three drum hits on every step, every instrument
    // of the kit in turn, more than its sixteen voices can ring out.
    inline MusicalState denseState()
    {
        auto state = emptyState (2);
        for (int start = 0; start < 32; start += 8)
            state.chords.push_back (chord ({ 48 + start / 8, 52, 55, 59 }, start, 8));
        for (int step = 0; step < 32; ++step)
        {
            state.arp.push_back (note (60 + step, step, 16, 90));
            if (step % 2 == 0)
                state.melody.push_back (note (72 + step / 2, step, 3, 100));
            if (step % 4 == 0)
                state.bass.push_back (note (36 + step / 4, step, 4, 110));
            for (const int offset : { 0, 5, 7 })
                state.drums.push_back (note (drumMap::instruments[(size_t) ((step + offset) % drumMap::numInstruments)].pitch,
                                             step, 1 + offset % 3, 100));
        }
        return state;
    }

    // What reached a synthesiser, with the synthesiser's own sample clock.
    struct LoggedNote
    {
        enum Kind { on, off, silenced };

        int sound;
        std::int64_t sample;
        int pitch;
        int velocity;   // MIDI velocity of a note-on, else 0
        Kind kind;

        bool operator== (const LoggedNote& o) const
        {
            return sound == o.sound && sample == o.sample && pitch == o.pitch && velocity == o.velocity && kind == o.kind;
        }
    };

    inline std::ostream& operator<< (std::ostream& os, const LoggedNote& n)
    {
        const char* kinds[] = { "on", "off", "silenced" };
        return os << "{sound " << n.sound << ", sample " << n.sample << ", pitch " << n.pitch << ", velocity "
                  << n.velocity << ", " << kinds[n.kind] << "}";
    }

    // Counts the samples its synthesiser has rendered (all voices of a synthesiser
    // render every sub-block, so each holds the synthesiser's clock) and logs each
    // note start and stop at that clock. Renders silence.
    class RecordingVoice final : public juce::SynthesiserVoice
    {
    public:
        // A voice that keeps its note after a tail-off holds it (released) until it is stolen or silenced.
        RecordingVoice (std::vector<LoggedNote>& logToUse, int soundIndex, bool keepsReleasedNotes = false)
            : log (logToUse), sound (soundIndex), keepsReleased (keepsReleasedNotes) {}

        bool canPlaySound (juce::SynthesiserSound*) override { return true; }

        void startNote (int midiNote, float velocity, juce::SynthesiserSound*, int) override
        {
            log.push_back ({ sound, clock, midiNote, juce::roundToInt (velocity * 127.0f), LoggedNote::on });
        }

        void stopNote (float, bool allowTailOff) override
        {
            if (getCurrentlyPlayingNote() < 0)   // a sample-rate change stops free voices too
                return;

            log.push_back ({ sound, clock, getCurrentlyPlayingNote(), 0, allowTailOff ? LoggedNote::off : LoggedNote::silenced });
            if (! (allowTailOff && keepsReleased))
                clearCurrentNote();
        }

        void pitchWheelMoved (int) override {}
        void controllerMoved (int, int) override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int, int numSamples) override { clock += numSamples; }
        using juce::SynthesiserVoice::renderNextBlock;

    private:
        std::vector<LoggedNote>& log;
        int sound;
        bool keepsReleased;
        std::int64_t clock = 0;
    };

    // Replaces the voices of all eight synthesisers with recording voices (the drum kit's
    // sound still takes only the drum map's notes).
    inline void recordInto (PreviewPlayer& player, std::vector<LoggedNote>& log, int voices = 12)
    {
        for (int sound = 0; sound < numPreviewSounds; ++sound)
        {
            auto& synth = player.getSynthesiser (sound);
            synth.clearVoices();

            for (int v = 0; v < voices; ++v)
                synth.addVoice (new RecordingVoice (log, sound));
        }
    }

    inline std::vector<LoggedNote> onlyKind (const std::vector<LoggedNote>& log, LoggedNote::Kind kind)
    {
        std::vector<LoggedNote> result;
        for (const auto& n : log)
            if (n.kind == kind)
                result.push_back (n);
        return result;
    }

    // Plays `numBlocks` blocks of `blockSize` samples into a stereo buffer.
    inline void playBlocks (PreviewPlayer& player, int numBlocks, int blockSize = 512, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, blockSize);
        for (int i = 0; i < numBlocks; ++i)
            player.process (buffer);
    }

    // Plays blocks until the preview stops (at most maxBlocks); returns the blocks played.
    inline int playUntilStopped (PreviewPlayer& player, int maxBlocks, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int i = 1; i <= maxBlocks; ++i)
        {
            player.process (buffer);
            if (! player.isPlaying())
                return i;
        }
        return maxBlocks;
    }

    inline std::int64_t sampleAt (std::int64_t step) { return PreviewTiming::sampleAtStep (step, samplesPerStep); }

    inline std::int64_t roundUpToBlocks (std::int64_t samples, int blockSize)
    {
        return (samples + blockSize - 1) / blockSize * blockSize;
    }

    // A host's transport, moved on by each block it plays (advance()). Like an LV2
    // host it can tell its position only on some blocks: every `reportEvery`-th.
    struct ScriptedPlayHead final : juce::AudioPlayHead
    {
        double tempo = 124.0;
        double ppq = 0.0;
        bool playing = true;
        int reportEvery = 1;
        int block = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (block % reportEvery != 0)
                return {};

            PositionInfo info;
            info.setBpm (tempo);
            info.setPpqPosition (ppq);
            info.setIsPlaying (playing);
            return info;
        }

        void advance (int numSamples, double sampleRate)
        {
            if (playing)
                ppq += numSamples * tempo / (60.0 * sampleRate);
            ++block;
        }
    };

    // A host's audio thread playing the preview with its transport running: it reports
    // its position only every third block (as LV2 hosts may), changes its tempo now and
    // then, loops back every so often, stops and starts again, bypasses the plug-in for
    // a few blocks now and then, and sends MIDI of its
    // own in every block through a buffer it sized once, like JUCE's VST3 wrapper. The
    // plug-in captures that MIDI whenever a capture is armed, as the processor does.
    // Everything is made before the first block.
    struct HostedAudioThread
    {
        PreviewPlayer& player;
        ChordCapture capture;
        PreviewHostConnection connection;
        ScriptedPlayHead playHead;
        juce::AudioBuffer<float> buffer { 2, 512 };
        juce::MidiBuffer midi;
        int blocks = 0;

        explicit HostedAudioThread (PreviewPlayer& p) : player (p)
        {
            playHead.reportEvery = 3;
            midi.ensureSize (2048);
        }

        void processBlock() noexcept
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (9, 36, (juce::uint8) 100), blocks % 512);
            midi.addEvent (juce::MidiMessage::noteOff (9, 36), 511);

            const auto transport = connection.readTransport (&playHead, buffer.getNumSamples(), rate);
            if (blocks % 157 < 3)
            {
                connection.playBypassed (player, midi);
            }
            else
            {
                capture.record (midi, transport, buffer.getNumSamples(), rate);
                connection.play (player, buffer, midi, transport);
            }
            playHead.advance (buffer.getNumSamples(), rate);

            ++blocks;
            if (blocks % 97 == 0)
                playHead.tempo = playHead.tempo > 150.0 ? 96.0 : 174.0;
            if (blocks % 211 == 0)
                playHead.ppq = 2.0;                      // a loop of the host
            if (blocks % 331 == 0)
                playHead.playing = ! playHead.playing;   // the transport stops, later starts again
        }
    };

    // Whether a mutex the audit saw belongs to one of the preview's synthesisers (their own
    // lock, the one the audio thread may take), and how many of the audit's did not.
    inline bool belongsToASynthesiser (PreviewPlayer& player, const void* mutex)
    {
        const auto* address = static_cast<const char*> (mutex);
        for (int sound = 0; sound < numPreviewSounds; ++sound)
        {
            const auto* synth = reinterpret_cast<const char*> (&player.getSynthesiser (sound));
            if (address >= synth && address < synth + sizeof (juce::Synthesiser))
                return true;
        }
        return false;
    }

    inline int foreignLocks (PreviewPlayer& player, const audioThreadAudit::Result& audit)
    {
        int foreign = 0;
        for (int i = 0; i < audit.locks; ++i)
            foreign += belongsToASynthesiser (player, audioThreadAudit::lockedMutex (i)) ? 0 : 1;
        return foreign;
    }
}
