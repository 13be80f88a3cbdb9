#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"

namespace
{
    const juce::String pluginName { "Zentrope Quillfold" };
}

SorvelAudioProcessor::SorvelAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    history.store (state, "Initial hook");
}

SorvelAudioProcessor::~SorvelAudioProcessor() = default;

const juce::String SorvelAudioProcessor::getName() const { return pluginName; }

void SorvelAudioProcessor::prepareToPlay (double, int) {}

void SorvelAudioProcessor::releaseResources() {}

void SorvelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The incoming MIDI is neither read nor changed.
    juce::ScopedNoDenormals noDenormals;

    if (! buffer.hasBeenCleared())
        buffer.clear();
}

double SorvelAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SorvelAudioProcessor::acceptsMidi() const { return true; }
bool SorvelAudioProcessor::producesMidi() const { return true; }

juce::AudioProcessorEditor* SorvelAudioProcessor::createEditor() { return new SorvelAudioProcessorEditor (*this); }
bool SorvelAudioProcessor::hasEditor() const { return true; }

// One program with an empty name; selecting or renaming it has no effect.
int SorvelAudioProcessor::getNumPrograms() { return 1; }
int SorvelAudioProcessor::getCurrentProgram() { return 0; }
void SorvelAudioProcessor::setCurrentProgram (int) {}
const juce::String SorvelAudioProcessor::getProgramName (int) { return {}; }
void SorvelAudioProcessor::changeProgramName (int, const juce::String&) {}

// Nothing is saved with the host's project: a reopened project starts with new material.
void SorvelAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void SorvelAudioProcessor::setStateInformation (const void*, int) {}

bool SorvelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Stereo out, with a stereo or a disabled input.
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled() || input == juce::AudioChannelSet::stereo();
}

MusicalState SorvelAudioProcessor::getState() const { return state; }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SorvelAudioProcessor();
}
