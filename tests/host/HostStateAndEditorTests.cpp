// The host's state calls and the editor, as a host makes them: state data of any
// shape from the message thread and from a background thread while the editor is
// open; editors opened twice, before preparation and while audio runs elsewhere.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock savedState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        return saved;
    }

    juce::MemoryBlock randomBytes (juce::Random& rng, size_t size)
    {
        juce::MemoryBlock data (size);
        rng.fillBitsRandomly (data.getData(), data.getSize());
        return data;
    }

    // Everything a confused host or a damaged project might hand back: data in the
    // host's own format whose component part is empty, cut short, random or huge,
    // and the host's format itself cut short or replaced by noise. The component
    // part of `saved` is the plug-in's saved idea; cut short, it is refused too.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> damagedStates (const juce::MemoryBlock& saved)
    {
        juce::Random rng (77);
        std::vector<std::pair<juce::String, juce::MemoryBlock>> cases;

        cases.push_back ({ "empty", {} });
        cases.push_back ({ "empty component data", hosttest::hostStateWithComponentData ({}) });
        cases.push_back ({ "random component data", hosttest::hostStateWithComponentData (randomBytes (rng, 333)) });
        cases.push_back ({ "huge component data", hosttest::hostStateWithComponentData (randomBytes (rng, 16u << 20)) });
        cases.push_back ({ "random bytes", randomBytes (rng, 4096) });

        for (size_t cut : { (size_t) 1, (size_t) 8, saved.getSize() / 2, saved.getSize() - 1 })
            cases.push_back ({ "saved state cut to " + juce::String ((int) cut), juce::MemoryBlock (saved.getData(), cut) });

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
        {
            juce::MemoryBlock component;
            component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}));
            for (size_t cut : { (size_t) 4, component.getSize() / 2, component.getSize() - 1 })
                cases.push_back ({ "saved idea cut to " + juce::String ((int) cut),
                                   hosttest::hostStateWithComponentData (juce::MemoryBlock (component.getData(), cut)) });
        }

        return cases;
    }

    bool silentBlock (juce::AudioPluginInstance& plugin, juce::Random& rng)
    {
        juce::MidiBuffer midi;
        const auto stats = hosttest::processNoise (plugin, 512, midi, rng);
        return stats.isClean() && stats.peak == 0.0f;
    }
}

TEST (HostState, DamagedDataChangesNothingFromTheMessageThreadOrABackgroundThreadWithTheEditorOpen)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    juce::Random rng (2);

    const auto saved = savedState (*plugin);
    ASSERT_GT (saved.getSize(), 100u);
    ASSERT_GT (damagedStates (saved).size(), 10u);

    for (const auto& [name, data] : damagedStates (saved))
    {
        plugin->setStateInformation (data.getData(), (int) data.getSize());
        EXPECT_EQ (savedState (*plugin), saved) << name;
        EXPECT_TRUE (silentBlock (*plugin, rng)) << name;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    for (const auto& [name, data] : damagedStates (saved))
    {
        hosttest::runOnBackgroundThread ([&, &d = data] { plugin->setStateInformation (d.getData(), (int) d.getSize()); });
        EXPECT_EQ (savedState (*plugin), saved) << name << " (background)";
        EXPECT_TRUE (silentBlock (*plugin, rng)) << name << " (background)";
    }

    editor.reset();
    plugin->releaseResources();
}

TEST (HostState, AnIdeaRestoredFromABackgroundThreadWithTheEditorOpenIsSavedBackWhole)
{
    auto source = hosttest::instantiate();
    auto plugin = hosttest::instantiate();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (plugin, nullptr);
    const auto idea = savedState (*source);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    hosttest::runOnBackgroundThread ([&] { plugin->setStateInformation (idea.getData(), (int) idea.getSize()); });
    EXPECT_EQ (savedState (*plugin), idea);

    editor.reset();
    hosttest::pumpMessages();
    EXPECT_EQ (savedState (*plugin), idea);
}

TEST (HostEditor, OpensTwiceBeforePreparationAndWhileAnotherThreadProcessesAndLeavesTheLocaleAlone)
{
    const auto localeBefore = hosttest::currentLocale();
    const auto decimalBefore = hosttest::formattedDecimal();

    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);

    // Before prepareToPlay, and a second time after the first was closed.
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "opening " << i;
        EXPECT_GT (editor->getWidth(), 10);
        EXPECT_GT (editor->getHeight(), 10);

        // Asking again while it is open gives the same window, not a second one.
        EXPECT_EQ (plugin->createEditorIfNeeded(), editor.get());
        hosttest::pumpMessages();
    }

    // Open and closed while the host's audio thread processes without pause.
    plugin->prepareToPlay (48000.0, 256);
    std::atomic<bool> processing { true };
    std::atomic<int> blocks { 0 }, dirtyBlocks { 0 };

    std::thread audioThread ([&]
    {
        juce::Random rng (12);
        juce::AudioBuffer<float> buffer (2, 256);
        while (processing)
        {
            hosttest::fillWithNoise (buffer, rng);
            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);

            hosttest::SignalStats stats;
            stats.add (buffer);
            if (! stats.isClean() || stats.peak != 0.0f)
                ++dirtyBlocks;
            ++blocks;
        }
    });

    for (int i = 0; i < 5; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        EXPECT_NE (editor, nullptr);
        hosttest::pumpMessagesFor (30);
    }

    processing = false;
    audioThread.join();
    plugin->releaseResources();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (dirtyBlocks.load(), 0);

    plugin.reset();
    EXPECT_EQ (hosttest::currentLocale(), localeBefore);
    EXPECT_EQ (hosttest::formattedDecimal(), decimalBefore);
}
