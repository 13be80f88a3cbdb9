#pragma once

#include "HostEnvironment.h"
#include "SignalChecks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <memory>

// Finding and instantiating the built bundle as a host would, and reaching below
// JUCE's hosting layer to the raw VST3 interfaces where a check needs them.
namespace hosttest
{
    // The bundle the build produced, or the one QUILLFOLD_VST3_BUNDLE names in the
    // environment (the package's check loads its unpacked copy this way).
    inline juce::File bundle()
    {
        const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("QUILLFOLD_VST3_BUNDLE", {});
        return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (QUILLFOLD_VST3_BUNDLE));
    }

    inline juce::OwnedArray<juce::PluginDescription> scanBundle()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle().getFullPathName());
        return found;
    }

    inline std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate = 44100.0, int blockSize = 512)
    {
        auto found = scanBundle();
        if (found.isEmpty())
            return nullptr;

        juce::VST3PluginFormat format;
        juce::String error;
        return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    }

    //==============================================================================
    // The plug-in's IComponent, as the host's extensions visitor hands it out.
    inline Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        };

        Visitor visitor;
        plugin.getExtensions (visitor);
        return visitor.component;
    }

    // The plug-in's IAudioProcessor, queried from its component; released with the pointer.
    struct AudioProcessorRef
    {
        explicit AudioProcessorRef (Steinberg::Vst::IComponent* component)
        {
            void* queried = nullptr;
            if (component != nullptr && component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, &queried) == Steinberg::kResultOk)
                processor = static_cast<Steinberg::Vst::IAudioProcessor*> (queried);
        }

        ~AudioProcessorRef() { if (processor != nullptr) processor->release(); }

        Steinberg::Vst::IAudioProcessor* operator->() const { return processor; }
        explicit operator bool() const { return processor != nullptr; }

        Steinberg::Vst::IAudioProcessor* processor = nullptr;
        JUCE_DECLARE_NON_COPYABLE (AudioProcessorRef)
    };

    // A minimal host context for IComponent::initialize; it lives as long as the test program.
    struct MinimalHostContext final : Steinberg::Vst::IHostApplication
    {
        Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override
        {
            const char16_t hostName[] = u"quillfold host tests";
            std::copy (std::begin (hostName), std::end (hostName), name);
            return Steinberg::kResultOk;
        }

        Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override
        {
            *obj = nullptr;
            return Steinberg::kResultFalse;
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
        {
            if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid)
                || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Vst::IHostApplication::iid))
            {
                *obj = this;
                return Steinberg::kResultOk;
            }

            *obj = nullptr;
            return Steinberg::kNoInterface;
        }

        Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        static MinimalHostContext& get() { static MinimalHostContext context; return context; }
    };

    //==============================================================================
    // Runs one block with noise in its input; returns what came out.
    inline SignalStats processNoise (juce::AudioProcessor& plugin, int numSamples, juce::MidiBuffer& midi,
                                     juce::Random& rng, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        fillWithNoise (buffer, rng);
        plugin.processBlock (buffer, midi);

        SignalStats stats;
        stats.add (buffer);
        return stats;
    }

    // The data a host stores for a VST3 plug-in (JUCE's format), carrying `componentState`
    // as what the plug-in's component once saved.
    inline juce::MemoryBlock hostStateWithComponentData (const juce::MemoryBlock& componentState)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (state, data);
        return data;
    }
}
