#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class SorvelAudioProcessor;

// The plug-in window.
class SorvelAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit SorvelAudioProcessorEditor (SorvelAudioProcessor&);
    ~SorvelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    SorvelAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvelAudioProcessorEditor)
};
