#pragma once

#include "HostTestSupport.h"
#include "../preview/PreviewTestSupport.h"

#include "session/SavedIdea.h"

#include <cstring>
#include <functional>
#include <optional>

// The plug-in's saved idea as a host holds it, and an idea restored into the bundle with
// HOST SYNC on, so that the host's transport plays it (a host cannot press PLAY).
namespace hosttest
{
    // The component data a JUCE plug-in saves ends in a private block of the wrapper's
    // (8 zero bytes, a tree, its size and "JUCEPrivateData"); the saved idea is what
    // comes before it.
    inline juce::MemoryBlock withoutWrapperData (const juce::MemoryBlock& component)
    {
        const juce::String identifier ("JUCEPrivateData");
        const auto idSize = (size_t) identifier.length();
        auto size = component.getSize();
        const auto* bytes = static_cast<const char*> (component.getData());

        if (size >= idSize + 16 && juce::String (bytes + size - idSize, idSize) == identifier)
        {
            std::uint64_t privateSize = 0;
            std::memcpy (&privateSize, bytes + size - idSize - sizeof (privateSize), sizeof (privateSize));
            size -= (size_t) privateSize + idSize + 2 * sizeof (privateSize);
        }

        return { component.getData(), size };
    }

    // The idea in a host state the plug-in saved.
    inline std::optional<SavedIdea> savedIdeaIn (const juce::MemoryBlock& saved)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        if (xml == nullptr)
            return std::nullopt;

        juce::MemoryBlock component;
        component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}));
        component = withoutWrapperData (component);
        return SavedIdeaFormat::read (component.getData(), component.getSize());
    }

    // The plug-in's saved idea with HOST SYNC switched on, MIDI OUT as asked and whatever
    // `change` makes of it, as a host would restore it with a project; returns the idea.
    inline std::optional<SavedIdea> restoreWithHostSync (juce::AudioPluginInstance& plugin, bool midiOut,
                                                         const std::function<void (SavedIdea&)>& change = {})
    {
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        auto idea = savedIdeaIn (saved);
        if (! idea)
            return std::nullopt;

        idea->hostSync = true;
        idea->midiOut = midiOut;
        if (change)
            change (*idea);
        const auto state = hostStateWithComponentData (SavedIdeaFormat::write (*idea));
        plugin.setStateInformation (state.getData(), (int) state.getSize());

        // The plug-in's own message thread makes the idea current soon after (this
        // thread is the host's message thread, not the plug-in's). Once it has, a
        // playing transport sends notes out (or sounds them): play from the start until
        // they come, however busy the machine is, then bypass once to end them and rewind.
        previewtest::ScriptedPlayHead probe;
        plugin.setPlayHead (&probe);
        plugin.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        bool playing = false;

        for (int attempt = 0; attempt < 400 && ! playing; ++attempt)
        {
            juce::MidiBuffer midi;
            probe.ppq = 0.0;
            buffer.clear();
            plugin.processBlock (buffer, midi);
            playing = buffer.getMagnitude (0, buffer.getNumSamples()) > 0.0f;
            for (const auto metadata : midi)
                playing = playing || metadata.getMessage().isNoteOn();
            if (! playing)
                juce::Thread::sleep (25);
        }

        juce::MidiBuffer ending;
        plugin.processBlockBypassed (buffer, ending);
        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
        return playing ? std::optional<SavedIdea> (idea) : std::nullopt;
    }
}
