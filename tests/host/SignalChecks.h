#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <ostream>

// What a host inspects in every block a plug-in returns.
namespace hosttest
{
    // The loudest the preview can ever be: five parts sound through at most five
    // synthesisers. A pitched one has 12 voices, each at most at level 0.2 times the
    // largest waveform sum of the seven pitched sounds (0.45 + 1 + 0.18 for "Electric
    // Piano"); the drum kit has 16, each hit peaking below 0.3 (tests/preview/DrumKitTests).
    inline constexpr float maxPitchedSynthesiserPeak = 12.0f * 0.2f * 1.63f;
    inline constexpr float maxDrumKitPeak = 16.0f * 0.3f;
    inline constexpr float maxPreviewPeak = 4.0f * maxPitchedSynthesiserPeak
                                          + (maxDrumKitPeak > maxPitchedSynthesiserPeak ? maxDrumKitPeak : maxPitchedSynthesiserPeak);

    // Counts the samples a host must never receive, and the peak of the rest.
    struct SignalStats
    {
        long nans = 0;
        long infinities = 0;
        long subnormals = 0;
        float peak = 0.0f;

        void add (float x) noexcept
        {
            if (std::isnan (x))        { ++nans; return; }
            if (std::isinf (x))        { ++infinities; return; }
            if (std::fpclassify (x) == FP_SUBNORMAL) ++subnormals;
            peak = juce::jmax (peak, std::abs (x));
        }

        void add (const juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = start; i < start + numSamples; ++i)
                    add (buffer.getSample (ch, i));
        }

        void add (const juce::AudioBuffer<float>& buffer) noexcept { add (buffer, 0, buffer.getNumSamples()); }

        bool isClean() const noexcept { return nans == 0 && infinities == 0 && subnormals == 0; }
    };

    inline std::ostream& operator<< (std::ostream& os, const SignalStats& s)
    {
        return os << "{ nan " << s.nans << ", inf " << s.infinities << ", subnormal " << s.subnormals
                  << ", peak " << s.peak << " }";
    }

    // A block size as an erratic host chooses it: now and then empty or a single sample.
    inline int randomBlockSize (juce::Random& rng, int maximum)
    {
        switch (rng.nextInt (8))
        {
            case 0:  return 0;
            case 1:  return 1;
            default: return 1 + rng.nextInt (maximum);
        }
    }

    // Fills every channel with noise, so that a plug-in that reads its input would be caught.
    inline void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& rng)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, rng.nextFloat() * 2.0f - 1.0f);
    }

    // One MIDI message of every kind a MIDI stream can carry, each at its own sample offset below `numSamples`.
    inline juce::MidiBuffer midiOfEveryKind (int numSamples, bool includeSystemRealtime = true)
    {
        const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x06, 0x01 };
        juce::Array<juce::MidiMessage> messages {
            juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127),
            juce::MidiMessage::noteOn (16, 0, (juce::uint8) 1),
            juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64),
            juce::MidiMessage::aftertouchChange (1, 64, 100),
            juce::MidiMessage::controllerEvent (1, 64, 127),      // sustain pedal down
            juce::MidiMessage::controllerEvent (1, 7, 0),
            juce::MidiMessage::allNotesOff (1),
            juce::MidiMessage::allSoundOff (2),
            juce::MidiMessage::programChange (1, 42),
            juce::MidiMessage::channelPressureChange (1, 90),
            juce::MidiMessage::pitchWheel (1, 16383),
            juce::MidiMessage::quarterFrame (3, 5),
            juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)),
        };

        if (includeSystemRealtime)
        {
            messages.add (juce::MidiMessage::midiClock());
            messages.add (juce::MidiMessage::midiStart());
            messages.add (juce::MidiMessage::midiStop());
            messages.add (juce::MidiMessage::songPositionPointer (96));
            messages.add (juce::MidiMessage (0xfe));   // active sensing
            messages.add (juce::MidiMessage::fullFrame (1, 2, 3, 4, juce::MidiMessage::fps25));
        }

        juce::MidiBuffer midi;
        for (int i = 0; i < messages.size(); ++i)
            midi.addEvent (messages[i], numSamples > 0 ? (i * 7) % numSamples : 0);

        return midi;
    }

    // The events of a MIDI buffer as (position, bytes) pairs, for exact comparison.
    inline std::vector<std::pair<int, std::vector<juce::uint8>>> eventsOf (const juce::MidiBuffer& midi)
    {
        std::vector<std::pair<int, std::vector<juce::uint8>>> events;
        for (const auto meta : midi)
            events.push_back ({ meta.samplePosition, std::vector<juce::uint8> (meta.data, meta.data + meta.numBytes) });
        return events;
    }
}
