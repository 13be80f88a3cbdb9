#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

SorvelAudioProcessorEditor::SorvelAudioProcessorEditor (SorvelAudioProcessor& p)
    : AudioProcessorEditor (&p), processor (p)
{
    setResizable (true, true);
    setResizeLimits (700, 500, 1600, 1200);
    setSize (850, 600);
}

SorvelAudioProcessorEditor::~SorvelAudioProcessorEditor() = default;

void SorvelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b0d12));
}

void SorvelAudioProcessorEditor::resized() {}
