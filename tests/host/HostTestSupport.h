#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Finding and instantiating the built bundle as a host would.
namespace hosttest
{
    inline juce::File bundle() { return juce::File (QUILLFOLD_VST3_BUNDLE); }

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
}
