#pragma once

#include "processor/MusicalState.h"
#include "processor/StateHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The object the host talks to: identity and buses, the musical state and its
// history, and the preview. It declares no parameters and saves nothing with
// the host's project; every instance starts with freshly generated material.
class SorvelAudioProcessor final : public juce::AudioProcessor
{
public:
    SorvelAudioProcessor();
    ~SorvelAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Message thread.

    // A deep copy of the current state.
    MusicalState getState() const;

private:
    // Message thread only.
    MusicalState state;
    juce::Random random;          // the one random source of every generator
    StateHistory history;         // the entries and historyIndex

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvelAudioProcessor)
};
