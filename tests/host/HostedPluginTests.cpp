// Loads the bundle through JUCE's VST3 host and drives it as a host would.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Set = juce::AudioChannelSet;

    juce::AudioProcessor::BusesLayout layoutOf (Set input, Set output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    // Runs one block of noise through the plug-in; returns the output's peak.
    float processNoiseBlock (juce::AudioProcessor& plugin, int numSamples, juce::MidiBuffer& midi, juce::Random& rng)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, rng.nextFloat() - 0.5f);

        plugin.processBlock (buffer, midi);
        return numSamples > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;
    }
}

TEST (HostedPlugin, ScansAsAStereoInstrumentWithItsIdentity)
{
    auto found = hosttest::scanBundle();
    ASSERT_EQ (found.size(), 1);

    const auto& d = *found[0];
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.name, "Zentrope Quillfold");
    EXPECT_EQ (d.manufacturerName, "Zentrope");
    EXPECT_EQ (d.version, "0.37.0");
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (HostedPlugin, PublishesItsParametersAndTheWrappersBypassAndNoProgramList)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);

    // VST3 requires a bypass parameter, which the wrapper adds after the plug-in's eleven
    // (HostedParameterTests.cpp), then one parameter for each controller of each MIDI channel
    // (16 × 130), through which a host hands the plug-in its controllers; those are not
    // automatable.
    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 12 + 16 * 130);
    EXPECT_EQ (params[11], plugin->getBypassParameter());
    for (int i = 12; i < params.size(); ++i)
        ASSERT_FALSE (params[i]->isAutomatable()) << i;

    // A single program is not published as a VST3 program list, so the host sees none;
    // asking for one anyway must be harmless.
    EXPECT_EQ (plugin->getNumPrograms(), 0);
    plugin->setCurrentProgram (0);
    EXPECT_EQ (plugin->getProgramName (0), juce::String());
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST (HostedPlugin, HasOneStereoBusEachWayAndRefusesMonoOutput)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);

    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getChannelLayoutOfBus (true, 0), Set::stereo());
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), Set::stereo());

    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (Set::mono(), Set::mono())));
    EXPECT_TRUE (plugin->setBusesLayout (layoutOf (Set::disabled(), Set::stereo())));
    EXPECT_TRUE (plugin->setBusesLayout (layoutOf (Set::stereo(), Set::stereo())));
}

TEST (HostedPlugin, OutputsSilenceAtEveryRateAndBlockSizeAndLeavesMidiAlone)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    juce::Random rng (42);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int blockSize : { 1, 64, 512, 4096 })
        {
            plugin->prepareToPlay (rate, blockSize);

            for (int block = 0; block < 8; ++block)
            {
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

                EXPECT_EQ (processNoiseBlock (*plugin, blockSize, midi, rng), 0.0f) << rate << " / " << blockSize;
                EXPECT_EQ (midi.getNumEvents(), 1);
            }

            plugin->releaseResources();
        }

        // Block sizes that vary from block to block, up to the prepared maximum.
        plugin->prepareToPlay (rate, 4096);
        for (int block = 0; block < 50; ++block)
        {
            juce::MidiBuffer midi;
            EXPECT_EQ (processNoiseBlock (*plugin, 1 + rng.nextInt (4096), midi, rng), 0.0f);
            EXPECT_TRUE (midi.isEmpty());
        }
        plugin->releaseResources();
    }
}

TEST (HostedPlugin, ShrugsOffAnyStateThatIsNoSavedIdea)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    juce::Random rng (3);
    for (int size : { 0, 1, 7, 4096, 1 << 20 })
    {
        juce::MemoryBlock garbage ((size_t) size);
        rng.fillBitsRandomly (garbage.getData(), garbage.getSize());
        plugin->setStateInformation (garbage.getData(), size);
    }

    // Still alive and silent after all that.
    plugin->prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;
    EXPECT_EQ (processNoiseBlock (*plugin, 512, midi, rng), 0.0f);
    plugin->releaseResources();

    // What the wrapper stores for the plug-in is the same however often it is asked.
    juce::MemoryBlock savedAgain;
    plugin->getStateInformation (savedAgain);
    EXPECT_EQ (saved, savedAgain);
}

// A project saved and reopened, as the host sees it: the idea of one instance
// goes into another, which then saves exactly the same bytes.
TEST (HostedPlugin, ASavedIdeaRestoresIntoANewInstanceThatSavesTheSameBytes)
{
    auto first = hosttest::instantiate();
    auto second = hosttest::instantiate();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    juce::MemoryBlock saved, fresh, restored;
    first->getStateInformation (saved);
    second->getStateInformation (fresh);
    EXPECT_NE (saved, fresh);   // each instance starts with its own random idea

    second->setStateInformation (saved.getData(), (int) saved.getSize());
    second->getStateInformation (restored);
    EXPECT_EQ (restored, saved);
}
