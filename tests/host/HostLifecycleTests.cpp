// Creating, preparing, releasing and re-initialising the bundle as hosts do,
// including the orders a careless host uses.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // One block of noise in, silence out: the plug-in is stopped in every host check.
    void expectSilentBlock (juce::AudioPluginInstance& plugin, int numSamples, juce::Random& rng)
    {
        juce::MidiBuffer midi;
        const auto stats = hosttest::processNoise (plugin, numSamples, midi, rng);
        EXPECT_TRUE (stats.isClean()) << stats;
        EXPECT_EQ (stats.peak, 0.0f);
    }
}

TEST (HostLifecycle, HundredInstancesWithSeveralAliveAtOnce)
{
    juce::Random rng (11);
    constexpr int aliveAtOnce = 5;
    int created = 0;

    // Twenty rounds of five instances that live side by side, each prepared and run;
    // they are destroyed in a different order from the one they were made in.
    for (int round = 0; round < 100 / aliveAtOnce; ++round)
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> alive;

        for (int i = 0; i < aliveAtOnce; ++i)
        {
            auto plugin = hosttest::instantiate();
            ASSERT_NE (plugin, nullptr) << "instance " << created;
            ++created;
            EXPECT_EQ (plugin->getName(), "Zentrope Quillfold");
            plugin->prepareToPlay (48000.0, 256);
            alive.push_back (std::move (plugin));
        }

        for (auto& plugin : alive)
            expectSilentBlock (*plugin, 256, rng);

        while (! alive.empty())
            alive.erase (alive.begin() + (std::ptrdiff_t) ((size_t) round % alive.size()));
    }

    EXPECT_EQ (created, 100);
}

TEST (HostLifecycle, PrepareAndReleaseCyclesAndPrepareAgainWithoutRelease)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    juce::Random rng (5);

    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        const int blockSize = 1 << (cycle % 13);
        plugin->prepareToPlay (rates[cycle % 5], blockSize);
        expectSilentBlock (*plugin, blockSize, rng);
        plugin->releaseResources();
    }

    // Releasing twice, and releasing what was never prepared, are harmless.
    plugin->releaseResources();

    // The host's own prepare deactivates first, so the plug-in itself is asked to
    // activate again without a deactivation between, at another rate each time.
    plugin->prepareToPlay (44100.0, 512);
    auto* component = hosttest::componentOf (*plugin);
    ASSERT_NE (component, nullptr);
    hosttest::AudioProcessorRef audio (component);
    ASSERT_TRUE (audio);

    for (double rate : rates)
    {
        Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512, rate };
        EXPECT_EQ (audio->setupProcessing (setup), Steinberg::kResultOk);
        EXPECT_EQ (component->setActive (true), Steinberg::kResultOk);
        expectSilentBlock (*plugin, 512, rng);
    }

    plugin->releaseResources();
}

TEST (HostLifecycle, TerminateAndInitialiseAgain)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    auto* component = hosttest::componentOf (*plugin);
    ASSERT_NE (component, nullptr);
    juce::Random rng (8);

    for (int round = 0; round < 3; ++round)
    {
        plugin->prepareToPlay (44100.0, 512);
        expectSilentBlock (*plugin, 512, rng);
        plugin->releaseResources();

        EXPECT_EQ (component->terminate(), Steinberg::kResultOk);
        EXPECT_EQ (component->initialize (&hosttest::MinimalHostContext::get()), Steinberg::kResultOk);
    }

    // Still a working instrument after being brought up again.
    plugin->prepareToPlay (96000.0, 1024);
    expectSilentBlock (*plugin, 1024, rng);
    plugin->releaseResources();
    EXPECT_EQ (plugin->getName(), "Zentrope Quillfold");
}
