// The plug-in's host parameters through the built bundle, loaded by the real VST3 factory:
// what a host lists, a project that keeps their values, automation that changes what the
// preview plays, and a pass in the way of pluginval (which Debian does not package): every
// parameter set to random values from the audio thread while the transport plays.

#include "HostedIdea.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    constexpr int numOwnParameters = 11;

    // The parameter a host lists under `name`.
    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (128) == name)
                return parameter;
        return nullptr;
    }

    // Plays the idea's first pass locked to a transport from bar 1; the output's RMS.
    float levelOfOnePass (juce::AudioPluginInstance& plugin, const SavedIdea& idea, hosttest::SignalStats& stats)
    {
        previewtest::ScriptedPlayHead playHead;
        plugin.setPlayHead (&playHead);
        plugin.prepareToPlay (44100.0, 512);

        const auto blocks = (int) (PreviewTiming::passEndSample (idea.state.bars, PreviewTiming::samplesPerStep (44100.0, playHead.tempo)) / 512);
        juce::AudioBuffer<float> buffer (2, 512);
        double sumOfSquares = 0.0;

        for (int block = 0; block < blocks; ++block)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            plugin.processBlock (buffer, midi);
            stats.add (buffer);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    sumOfSquares += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
            playHead.advance (512, 44100.0);
        }

        // A bypassed block ends what still sounds, so that the next pass starts from silence.
        juce::MidiBuffer ending;
        plugin.processBlockBypassed (buffer, ending);
        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
        return (float) std::sqrt (sumOfSquares / (2.0 * blocks * 512));
    }
}

// A host lists the eleven, then the wrapper's bypass, each with its VST3 ID (never to change:
// hosts keep automation by it), name, unit, default, texts and steps.
TEST (HostedParameters, TheBundleListsTheElevenWithTheirNamesTextsAndDefaults)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), numOwnParameters + 1 + 16 * 130);   // the bypass, then the controllers' mapping
    EXPECT_EQ (parameters[numOwnParameters], plugin->getBypassParameter());

    struct Expected { const char* name; const char* unit; float normalisedDefault; const char* atDefault; const char* atMost; };
    const Expected expected[] = {
        { "Chords Volume", "%", 1.0f, "100 %", "100 %" }, { "Melody Volume", "%", 1.0f, "100 %", "100 %" },
        { "Bass Volume", "%", 1.0f, "100 %", "100 %" },   { "Arp Volume", "%", 1.0f, "100 %", "100 %" },
        { "Drums Volume", "%", 1.0f, "100 %", "100 %" },
        { "Swing", "%", 0.0f, "0 %", "75 %" },
        { "Strum", "%", 0.0f, "0 %", "100 %" },
        { "Strum Direction", "", 0.0f, "Up", "Alternating" },
        { "Humanize Timing", "%", 0.0f, "0 %", "100 %" },
        { "Humanize Velocity", "%", 0.0f, "0 %", "100 %" },
        { "Keys", "", 0.0f, "Off", "On" },
    };

    juce::StringArray ids;
    for (int i = 0; i < numOwnParameters; ++i)
    {
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        const auto& e = expected[i];
        SCOPED_TRACE (e.name);

        ids.add (parameter->getParameterID());
        EXPECT_EQ (parameter->getName (128), e.name);
        EXPECT_EQ (parameter->getLabel(), e.unit);
        EXPECT_EQ (parameter->getDefaultValue(), e.normalisedDefault);
        EXPECT_EQ (parameter->getValue(), e.normalisedDefault);
        EXPECT_EQ (parameter->getText (e.normalisedDefault, 128), e.atDefault);
        EXPECT_EQ (parameter->getText (1.0f, 128), e.atMost);
        EXPECT_TRUE (parameter->isAutomatable());
    }

    // The direction is published with its three steps; the percentages move in whole
    // percents inside the plug-in, continuously for the host.
    EXPECT_EQ (parameters[7]->getNumSteps(), 3);
    EXPECT_EQ (parameters[7]->getText (0.5f, 128), "Down");
    EXPECT_EQ (parameters[5]->getText (0.5f, 128), "38 %");
    EXPECT_EQ (parameters[0]->getText (0.724f, 128), "72 %");

    EXPECT_EQ (ids, juce::StringArray ({ "1499399569", "190653994", "950990553", "771607129", "1286437639",
                                         "109854462", "109773961", "1157180662", "845006897", "215004932", "3288564" }));
}

// A host sets "Swing" and "Chords Volume" and saves the project; the plug-in's saved idea
// holds them where it always did, and another instance opened with the project lists them.
TEST (HostedParameters, AProjectKeepsTheValuesAHostSet)
{
    auto plugin = hosttest::instantiate();
    ASSERT_NE (plugin, nullptr);
    parameterNamed (*plugin, "Swing")->setValueNotifyingHost (40.0f / 75.0f);
    parameterNamed (*plugin, "Chords Volume")->setValueNotifyingHost (0.3f);

    // The host's changes reach the plug-in with the next block it processes.
    std::optional<SavedIdea> idea;
    plugin->prepareToPlay (44100.0, 512);
    for (int attempt = 0; attempt < 200 && ! (idea && idea->state.swing == 40 && idea->parts[0].volume == 0.3f); ++attempt)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        hosttest::pumpMessagesFor (10);
        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        idea = hosttest::savedIdeaIn (saved);
    }
    plugin->releaseResources();
    ASSERT_TRUE (idea.has_value());
    EXPECT_EQ (idea->state.swing, 40);
    EXPECT_EQ (idea->parts[0].volume, 0.3f);

    juce::MemoryBlock project;
    plugin->getStateInformation (project);
    auto reopened = hosttest::instantiate();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (project.getData(), (int) project.getSize());

    auto* swing = parameterNamed (*reopened, "Swing");
    auto* chords = parameterNamed (*reopened, "Chords Volume");
    const auto until = juce::Time::getMillisecondCounter() + 5000;
    while (juce::Time::getMillisecondCounter() < until
           && (swing->getCurrentValueAsText() != "40 %" || chords->getCurrentValueAsText() != "30 %"))
        hosttest::pumpMessagesFor (10);
    EXPECT_EQ (swing->getCurrentValueAsText(), "40 %");
    EXPECT_EQ (chords->getCurrentValueAsText(), "30 %");
    EXPECT_EQ (parameterNamed (*reopened, "Strum Direction")->getCurrentValueAsText(), "Up");
}

// The chords alone play through the bundle's own sound with the transport; "Chords Volume"
// automated down to 25 % makes the same pass quieter, and at 0 % the chords play nothing.
TEST (HostedParameters, AnAutomatedChordsVolumeChangesTheOutputLevel)
{
    auto plugin = hosttest::instantiate (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto idea = hosttest::restoreWithHostSync (*plugin, false, [] (SavedIdea& i)
    {
        for (const auto part : allParts)
            i.parts[(size_t) partIndex (part)].volume = part == Part::Chords ? 1.0f : 0.0f;
    });
    ASSERT_TRUE (idea.has_value());

    auto* chordsVolume = parameterNamed (*plugin, "Chords Volume");
    ASSERT_NE (chordsVolume, nullptr);
    hosttest::SignalStats stats;

    const auto full = levelOfOnePass (*plugin, *idea, stats);
    chordsVolume->setValue (0.25f);   // automation: the host hands it over with the next block
    const auto quarter = levelOfOnePass (*plugin, *idea, stats);
    chordsVolume->setValue (0.0f);
    const auto none = levelOfOnePass (*plugin, *idea, stats);

    EXPECT_TRUE (stats.isClean()) << stats;
    EXPECT_GT (full, 0.005f);
    EXPECT_LT (quarter, 0.5f * full);
    EXPECT_GT (quarter, 0.05f * full);
    EXPECT_EQ (none, 0.0f);
}

// The pluginval-like pass: the host's audio thread sets every parameter to random values,
// a few before each block, while the transport plays PLAY ALL and the host's message loop
// runs; the output stays finite and within the preview's bound, nothing crashes, and the
// plug-in then saves and answers as ever.
TEST (HostedParameters, RandomAutomationOfEveryParameterFromTheAudioThreadWhilePlaying)
{
    auto plugin = hosttest::instantiate (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto idea = hosttest::restoreWithHostSync (*plugin, false);
    ASSERT_TRUE (idea.has_value());

    previewtest::ScriptedPlayHead playHead;
    plugin->setPlayHead (&playHead);
    plugin->prepareToPlay (44100.0, 1024);
    const auto& parameters = plugin->getParameters();
    hosttest::SignalStats stats;
    int blocks = 0;

    hosttest::runOnBackgroundThread ([&]
    {
        juce::Random random (29);
        juce::AudioBuffer<float> buffer (2, 1024);

        for (; blocks < 3000; ++blocks)
        {
            for (int i = random.nextInt (4); i > 0; --i)
                parameters[random.nextInt (numOwnParameters)]->setValue (random.nextFloat());

            const auto numSamples = 1 + random.nextInt (1024);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numSamples);
            block.clear();
            juce::MidiBuffer midi;
            plugin->processBlock (block, midi);
            stats.add (block);
            playHead.advance (numSamples, 44100.0);
        }
    });

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);

    EXPECT_EQ (blocks, 3000);
    EXPECT_TRUE (stats.isClean()) << stats;
    EXPECT_GT (stats.peak, 0.0f);
    EXPECT_LE (stats.peak, hosttest::maxPreviewPeak);

    // The last values the host sent are the idea's once the plug-in's message thread has them.
    const auto swing = parameters[5]->getCurrentValueAsText().getIntValue();
    const auto strum = parameters[6]->getCurrentValueAsText().getIntValue();
    std::optional<SavedIdea> saved;
    const auto until = juce::Time::getMillisecondCounter() + 5000;
    do
    {
        hosttest::pumpMessagesFor (10);
        juce::MemoryBlock data;
        plugin->getStateInformation (data);
        saved = hosttest::savedIdeaIn (data);
    }
    while (juce::Time::getMillisecondCounter() < until && ! (saved && saved->state.swing == swing && saved->state.feel.strum == strum));

    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (saved->state.swing, swing);
    EXPECT_EQ (saved->state.feel.strum, strum);
}
