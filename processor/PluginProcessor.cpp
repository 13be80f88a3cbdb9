#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "export/MidiFileBuilder.h"
#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/MelodyGenerator.h"
#include "generation/StyleCatalogue.h"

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

//==============================================================================
void SorvelAudioProcessor::setKey (int key)            { state.key = juce::jlimit (24, 108, key); }
void SorvelAudioProcessor::setMinor (bool isMinor)     { state.isMinor = isMinor; }
void SorvelAudioProcessor::setBars (int bars)          { state.bars = juce::jlimit (2, 32, bars); }
void SorvelAudioProcessor::setStyle (const juce::String& style) { state.style = style; }

void SorvelAudioProcessor::generateChords()  { ::generateChords (state, random); }
void SorvelAudioProcessor::generateMelody()  { ::generateMelody (state, random); }
void SorvelAudioProcessor::generateBass()    { ::generateBass (state, random); }
void SorvelAudioProcessor::generateArp()     { ::generateArp (state, random); }

void SorvelAudioProcessor::generateAll()
{
    // The order fixes which random numbers each part receives.
    generateChords();
    generateBass();
    generateArp();
    generateMelody();
    storeHistory ("Generate All");
}

void SorvelAudioProcessor::generateCurrent (TrackKind kind)
{
    // The other generators follow the chords, so there must be some.
    if (state.chords.empty())
        generateChords();

    switch (kind)
    {
        case TrackKind::Chords: generateChords(); break;
        case TrackKind::Melody: generateMelody(); break;
        case TrackKind::Bass:   generateBass();   break;
        case TrackKind::Arp:    generateArp();    break;
        case TrackKind::All:
        default: break;
    }

    storeHistory ("Generate Current");
}

//==============================================================================
void SorvelAudioProcessor::storeHistory (const juce::String& label) { history.store (state, label); }

bool SorvelAudioProcessor::restoreHistory (int index)
{
    const auto* restored = history.restore (index);
    if (restored == nullptr)
        return false;

    state = *restored;
    return true;
}

void SorvelAudioProcessor::previousState()
{
    if (const auto* restored = history.previous())
        state = *restored;
}

void SorvelAudioProcessor::nextState()
{
    if (const auto* restored = history.next())
        state = *restored;
}

bool SorvelAudioProcessor::canGoBack() const                  { return history.canGoBack(); }
bool SorvelAudioProcessor::canGoForward() const               { return history.canGoForward(); }
juce::StringArray SorvelAudioProcessor::getHistoryLabels() const { return history.labels(); }
int SorvelAudioProcessor::getHistoryIndex() const             { return history.index(); }

juce::StringArray SorvelAudioProcessor::getStyleNames() const { return styleNames(); }

//==============================================================================
void SorvelAudioProcessor::startPlayback (TrackKind) {}
void SorvelAudioProcessor::stopPlayback() {}
void SorvelAudioProcessor::setTrackVolume (TrackKind, float) {}
float SorvelAudioProcessor::getTrackVolume (TrackKind) const { return 1.0f; }
void SorvelAudioProcessor::setLoopEnabled (bool) {}
bool SorvelAudioProcessor::isPlaying() const { return false; }
TrackKind SorvelAudioProcessor::getPlayTrack() const { return TrackKind::All; }
float SorvelAudioProcessor::getPlayStep() const { return -1.0f; }

juce::StringArray SorvelAudioProcessor::getSoundNames() const { return {}; }
int SorvelAudioProcessor::getTrackSound (TrackKind) const { return 0; }
void SorvelAudioProcessor::setTrackSound (TrackKind, int) {}

//==============================================================================
bool SorvelAudioProcessor::writeMidiFile (const juce::String& partName, const juce::File& target) const
{
    return ::writeMidiFile (state, partName, target);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SorvelAudioProcessor();
}
