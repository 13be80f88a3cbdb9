#pragma once

#include "../SignalChecks.h"

#include "processor/PluginProcessor.h"
#include "preview/PreviewSchedule.h"

#include <atomic>
#include <thread>

// Drives the processor in this process as a host's audio thread would, with the
// preview running: a host cannot start the preview, so these checks cannot go
// through the bundle.
namespace hosttest
{
    inline constexpr int shortIdeaBars = 2;

    // A two-bar idea, so that whole passes of the preview render quickly.
    inline void useShortIdea (SorvelAudioProcessor& p)
    {
        p.setBars (shortIdeaBars);
        p.generateAll();
    }

    // The sample at which a pass of the short idea ends.
    inline std::int64_t shortPassLength (double sampleRate)
    {
        return PreviewTiming::passEndSample (shortIdeaBars, PreviewTiming::samplesPerStep (sampleRate));
    }

    // Calls processBlock on this thread, block after block, with noise in the input
    // and, if set, the same MIDI in every block; keeps statistics of the output and,
    // if asked, a recording of its first channel.
    class BlockDriver
    {
    public:
        BlockDriver (juce::AudioProcessor& processorToDrive, int maxBlockSize, int numChannels = 2)
            : processor (processorToDrive), block (numChannels, maxBlockSize) {}

        void setMidi (const juce::MidiBuffer& midi)
        {
            midiTemplate = midi;
            templateEvents = eventsOf (midi);
        }

        void process (int numSamples)
        {
            block.setSize (block.getNumChannels(), numSamples, false, false, true);
            fillWithNoise (block, rng);

            juce::MidiBuffer midi (midiTemplate);
            processor.processBlock (block, midi);
            if (eventsOf (midi) != templateEvents)
                ++blocksWithChangedMidi;

            stats.add (block);
            if (recording && block.getNumChannels() > 0)
                recorded.insert (recorded.end(), block.getReadPointer (0), block.getReadPointer (0) + numSamples);

            samplesProcessed += numSamples;
            blockSizes.push_back (numSamples);
        }

        SignalStats stats;
        bool recording = false;
        std::vector<float> recorded;
        std::vector<int> blockSizes;
        std::int64_t samplesProcessed = 0;
        int blocksWithChangedMidi = 0;

    private:
        juce::AudioProcessor& processor;
        juce::AudioBuffer<float> block;
        juce::MidiBuffer midiTemplate;
        std::vector<std::pair<int, std::vector<juce::uint8>>> templateEvents;
        juce::Random rng { 99 };
    };

    // A host audio thread that calls processBlock without pause until stopped.
    class RunningAudioThread
    {
    public:
        RunningAudioThread (juce::AudioProcessor& p, int blockSize)
            : thread ([this, &p, blockSize] { run (p, blockSize); }) {}

        ~RunningAudioThread() { stop(); }

        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
        }

        void waitForBlocks (int count) const
        {
            const int target = blocks.load() + count;
            while (blocks.load() < target)
                std::this_thread::yield();
        }

        // Read only after stop().
        const SignalStats& getStats() const { return stats; }
        int getBlocks() const { return blocks.load(); }

    private:
        void run (juce::AudioProcessor& p, int blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random rng (123);

            while (running)
            {
                fillWithNoise (buffer, rng);
                p.processBlock (buffer, midi);
                stats.add (buffer);
                ++blocks;
            }
        }

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        SignalStats stats;        // the audio thread's, until it is stopped
        std::thread thread;       // last: starts when everything above exists
    };
}
