// Host calls that well-behaved hosts rarely make and validators always do: every
// rate and block size, empty blocks and buses, blocks larger than announced,
// reduced layouts, offline rendering and MIDI of every kind.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    using Set = juce::AudioChannelSet;
    using namespace Steinberg;

    juce::AudioProcessor::BusesLayout layoutOf (Set input, Set output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    // A ProcessData as a host fills it for `numSamples`, with the given buses.
    Vst::ProcessData processData (int numSamples, Vst::AudioBusBuffers* inputs, int numInputs,
                                  Vst::AudioBusBuffers* outputs, int numOutputs)
    {
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = numInputs;
        data.numOutputs = numOutputs;
        data.inputs = inputs;
        data.outputs = outputs;
        return data;
    }
}

TEST (HostOddCalls, SilentAndCleanAtEveryRateAndBlockSizeIncludingRandomAndEmptyBlocks)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    juce::Random rng (21);

    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int blockSize : { 1, 17, 64, 512, 1024, 4096 })
        {
            plugin->prepareToPlay (rate, blockSize);
            for (int block = 0; block < 4; ++block)
            {
                juce::MidiBuffer midi;
                const auto stats = hosttest::processNoise (*plugin, blockSize, midi, rng);
                EXPECT_TRUE (stats.isClean() && stats.peak == 0.0f) << rate << " / " << blockSize << ": " << stats;
            }
            plugin->releaseResources();
        }

        plugin->prepareToPlay (rate, 4096);
        for (int block = 0; block < 40; ++block)
        {
            juce::MidiBuffer midi;
            const int size = hosttest::randomBlockSize (rng, 4096);
            const auto stats = hosttest::processNoise (*plugin, size, midi, rng);
            EXPECT_TRUE (stats.isClean() && stats.peak == 0.0f) << rate << " / random " << size << ": " << stats;
        }
        plugin->releaseResources();
    }
}

TEST (HostOddCalls, EmptyBlocksMissingBusesAndMonoBuffersThroughTheRawInterface)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);

    hosttest::AudioProcessorRef audio (hosttest::componentOf (*plugin));
    ASSERT_TRUE (audio);

    // Parameter flush: no samples and no buses at all.
    auto flush = processData (0, nullptr, 0, nullptr, 0);
    EXPECT_EQ (audio->process (flush), kResultTrue);

    // Samples, but no buses (0 channels).
    auto noBuses = processData (512, nullptr, 0, nullptr, 0);
    EXPECT_EQ (audio->process (noBuses), kResultTrue);

    // Buses that announce no channels.
    Vst::AudioBusBuffers emptyIn, emptyOut;
    auto emptyBuses = processData (512, &emptyIn, 1, &emptyOut, 1);
    EXPECT_EQ (audio->process (emptyBuses), kResultTrue);

    // Stereo buses and 0 samples: the buffers are not touched.
    std::vector<float> channels[4];
    for (auto& c : channels)
        c.assign (64, 0.25f);
    float* in[] = { channels[0].data(), channels[1].data() };
    float* out[] = { channels[2].data(), channels[3].data() };
    Vst::AudioBusBuffers stereoIn, stereoOut;
    stereoIn.numChannels = stereoOut.numChannels = 2;
    stereoIn.channelBuffers32 = in;
    stereoOut.channelBuffers32 = out;
    auto noSamples = processData (0, &stereoIn, 1, &stereoOut, 1);
    EXPECT_EQ (audio->process (noSamples), kResultTrue);
    EXPECT_EQ (channels[2], std::vector<float> (64, 0.25f));

    // The same buses with samples are cleared: the plug-in writes silence, not its input.
    auto someSamples = processData (64, &stereoIn, 1, &stereoOut, 1);
    EXPECT_EQ (audio->process (someSamples), kResultTrue);
    EXPECT_EQ (channels[2], std::vector<float> (64, 0.0f));
    EXPECT_EQ (channels[3], std::vector<float> (64, 0.0f));

    // A host that ignores the refused mono layout: no input bus and one output channel.
    std::vector<float> monoChannel (64, 0.25f);
    float* monoOut[] = { monoChannel.data() };
    Vst::AudioBusBuffers mono;
    mono.numChannels = 1;
    mono.channelBuffers32 = monoOut;
    auto monoOnly = processData (64, nullptr, 0, &mono, 1);
    EXPECT_EQ (audio->process (monoOnly), kResultTrue);
    EXPECT_EQ (monoChannel, std::vector<float> (64, 0.0f));

    // Still fine through the host afterwards.
    juce::Random rng (1);
    juce::MidiBuffer midi;
    EXPECT_EQ (hosttest::processNoise (*plugin, 512, midi, rng).peak, 0.0f);
    plugin->releaseResources();
}

// Disabled because it crashes inside JUCE 7.0.5's VST3 wrapper, not in the plug-in:
// the wrapper copies every block into a scratch buffer sized for the largest block
// the host announced, so a larger block overflows that heap buffer before the
// processor's processBlock is even called (the output then carries the input, and
// the process dies). VST3 forbids blocks above the announced maximum, and JUCE's
// host passes them on unchecked. The processor itself handles such blocks; the
// in-process checks cover that. Run with --gtest_also_run_disabled_tests to see it.
TEST (HostOddCalls, DISABLED_BlocksLargerThanPrepared)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    juce::Random rng (4);

    plugin->prepareToPlay (48000.0, 64);
    for (int size : { 65, 512, 8192, 3, 20000 })
    {
        juce::MidiBuffer midi;
        const auto stats = hosttest::processNoise (*plugin, size, midi, rng);
        EXPECT_TRUE (stats.isClean() && stats.peak == 0.0f) << size << ": " << stats;
    }
    plugin->releaseResources();
}

TEST (HostOddCalls, DisabledInputRunsAndMonoLayoutsAreRefusedWithoutHarm)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    juce::Random rng (6);

    // A refused layout leaves the plug-in as it was: stereo, and working.
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    EXPECT_EQ (plugin->getChannelLayoutOfBus (true, 0), Set::stereo());
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), Set::stereo());

    ASSERT_TRUE (plugin->setBusesLayout (layoutOf (Set::disabled(), Set::stereo())));
    plugin->prepareToPlay (44100.0, 512);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    for (int block = 0; block < 4; ++block)
    {
        juce::MidiBuffer midi;
        const auto stats = hosttest::processNoise (*plugin, 512, midi, rng);
        EXPECT_TRUE (stats.isClean() && stats.peak == 0.0f) << stats;
    }
    plugin->releaseResources();

    ASSERT_TRUE (plugin->setBusesLayout (layoutOf (Set::stereo(), Set::stereo())));
    plugin->prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;
    EXPECT_EQ (hosttest::processNoise (*plugin, 512, midi, rng).peak, 0.0f);
    plugin->releaseResources();
}

TEST (HostOddCalls, OfflineRenderingIsLikeRealtime)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    juce::Random rng (9);

    // The host tells the plug-in through the process mode of both the setup and every block.
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (96000.0, 2048);
    for (int size : { 2048, 1, 0, 777 })
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 0);
        const auto stats = hosttest::processNoise (*plugin, size, midi, rng);
        EXPECT_TRUE (stats.isClean() && stats.peak == 0.0f) << size << ": " << stats;
    }
    plugin->releaseResources();

    plugin->setNonRealtime (false);
    plugin->prepareToPlay (96000.0, 2048);
    juce::MidiBuffer midi;
    EXPECT_EQ (hosttest::processNoise (*plugin, 2048, midi, rng).peak, 0.0f);
    plugin->releaseResources();
}

TEST (HostOddCalls, IncomingMidiOfEveryKindIsHarmlessAndWhatReachesThePluginComesBackUnchanged)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    juce::Random rng (10);

    // Not every message survives the trip through VST3 events as it went in, for reasons
    // outside the plug-in: system real-time messages have no VST3 event; JUCE's host turns
    // controllers, pitch wheel and channel pressure into parameter changes of the plug-in's
    // MIDI mapping, which come back at the block's start; and JUCE's conversion of a quarter
    // frame keeps its value but not its sequence number. Notes, polyphonic pressure, program
    // changes and system exclusive data go through the plug-in and must come out exactly as
    // they went in, the controllers as they went in but at the block's start.
    const auto sent = hosttest::midiOfEveryKind (512, false);
    juce::MidiBuffer carried;
    int controllers = 0;
    for (const auto meta : sent)
    {
        const auto message = meta.getMessage();
        if (message.isNoteOnOrOff() || message.isAftertouch() || message.isProgramChange() || message.isSysEx())
            carried.addEvent (message, meta.samplePosition);
        else if (message.isController() || message.isPitchWheel() || message.isChannelPressure())
        {
            carried.addEvent (message, 0);
            ++controllers;
        }
    }
    ASSERT_GT (controllers, 0);
    ASSERT_EQ (carried.getNumEvents(), 6 + controllers);

    for (int block = 0; block < 3; ++block)
    {
        auto midi = sent;
        const auto stats = hosttest::processNoise (*plugin, 512, midi, rng);
        EXPECT_TRUE (stats.isClean() && stats.peak == 0.0f) << stats;

        juce::MidiBuffer returned, quarterFrames;
        for (const auto meta : midi)
            (meta.getMessage().isQuarterFrame() ? quarterFrames : returned).addEvent (meta.getMessage(), meta.samplePosition);

        auto returnedEvents = hosttest::eventsOf (returned), carriedEvents = hosttest::eventsOf (carried);
        std::sort (returnedEvents.begin(), returnedEvents.end());
        std::sort (carriedEvents.begin(), carriedEvents.end());
        EXPECT_EQ (returnedEvents, carriedEvents) << "block " << block;
        ASSERT_EQ (quarterFrames.getNumEvents(), 1);
        EXPECT_EQ ((*quarterFrames.begin()).getMessage().getQuarterFrameValue(), 5);
    }

    plugin->releaseResources();
}
