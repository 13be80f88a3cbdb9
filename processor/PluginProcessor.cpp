#include "processor/PluginProcessor.h"

#include "export/MidiFileBuilder.h"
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
    // A new instance holds a complete idea before any window opens.
    session.generateInitialHook();
    publishStateLength();
}

SorvelAudioProcessor::~SorvelAudioProcessor() = default;

const juce::String SorvelAudioProcessor::getName() const { return pluginName; }

void SorvelAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // The block size is not needed: the preview handles blocks of any size.
    preview.prepare (sampleRate);
}

void SorvelAudioProcessor::releaseResources() {}

void SorvelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The incoming MIDI is neither read nor changed.
    juce::ScopedNoDenormals noDenormals;
    preview.process (buffer);
}

double SorvelAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SorvelAudioProcessor::acceptsMidi() const { return true; }
bool SorvelAudioProcessor::producesMidi() const { return true; }

juce::AudioProcessorEditor* SorvelAudioProcessor::createEditor() { return createQuillfoldEditor (*this); }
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

MusicalState SorvelAudioProcessor::getState() const { return session.getState(); }

//==============================================================================
// The setters change only their field; the next generation uses it.
void SorvelAudioProcessor::setKey (int key)                       { session.setKey (key); }
void SorvelAudioProcessor::setMinor (bool isMinor)                { session.setMinor (isMinor); }
void SorvelAudioProcessor::setMode (Mode mode)                    { session.setMode (mode); }
Mode SorvelAudioProcessor::getMode() const                        { return modeOf (session.getState()); }

void SorvelAudioProcessor::setPartDensity (TrackKind part, PartDensity density) { session.setPartDensity (part, density); }

PartDensity SorvelAudioProcessor::getPartDensity (TrackKind part) const
{
    const auto chosen = partOf (part);
    return chosen.has_value() ? densityOf (session.getState(), *chosen) : PartDensity::Normal;
}

void SorvelAudioProcessor::setSwing (int percent)
{
    const auto resumePoint = notePreviewPosition();
    session.setSwing (percent);
    resumePreview (resumePoint);
}

int SorvelAudioProcessor::getSwing() const                         { return session.getState().swing; }
void SorvelAudioProcessor::setBars (int bars)                     { session.setBars (bars); publishStateLength(); }
void SorvelAudioProcessor::setStyle (const juce::String& style)   { session.setStyle (style); }

void SorvelAudioProcessor::generateChords()  { session.generateChords(); }
void SorvelAudioProcessor::generateMelody()  { session.generateMelody(); }
void SorvelAudioProcessor::generateBass()    { session.generateBass(); }
void SorvelAudioProcessor::generateArp()     { session.generateArp(); }

void SorvelAudioProcessor::generateAll()
{
    const auto resumePoint = notePreviewPosition();
    session.generateAll();
    resumePreview (resumePoint);
}

void SorvelAudioProcessor::generateCurrent (TrackKind kind)
{
    const auto resumePoint = notePreviewPosition();
    session.generateCurrent (kind);
    resumePreview (resumePoint);
}

void SorvelAudioProcessor::setPartLocked (TrackKind part, bool shouldLock) { session.setPartLocked (part, shouldLock); }
bool SorvelAudioProcessor::isPartLocked (TrackKind part) const            { return session.isPartLocked (part); }

MidiImportResult SorvelAudioProcessor::importPart (TrackKind part, const juce::File& file)
{
    const auto chosen = partOf (part);
    if (! chosen.has_value())
        return { std::nullopt, "Choose one part to import into." };

    return adoptImport (importMidiPart (file, *chosen));
}

MidiImportResult SorvelAudioProcessor::importPart (TrackKind part, const void* data, std::size_t size)
{
    const auto chosen = partOf (part);
    if (! chosen.has_value())
        return { std::nullopt, "Choose one part to import into." };

    return adoptImport (importMidiPart (data, size, *chosen));
}

MidiImportResult SorvelAudioProcessor::adoptImport (MidiImportResult result)
{
    if (result.imported.has_value())
    {
        const auto resumePoint = notePreviewPosition();
        session.importPart (*result.imported);
        resumePreview (resumePoint);
    }
    return result;
}

RegeneratedSelection SorvelAudioProcessor::regenerateSelection (TrackKind part, const std::vector<int>& selected)
{
    const auto resumePoint = notePreviewPosition();
    auto result = session.regenerateSelection (part, selected);

    if (result.count > 0)
        resumePreview (resumePoint);

    return result;
}

//==============================================================================
void SorvelAudioProcessor::storeHistory (const juce::String& label) { session.storeHistory (label); }

bool SorvelAudioProcessor::restoreHistory (int index)
{
    const auto resumePoint = notePreviewPosition();
    if (! session.restoreHistory (index))
        return false;

    resumePreview (resumePoint);
    return true;
}

void SorvelAudioProcessor::previousState()
{
    const auto resumePoint = notePreviewPosition();
    if (session.previousState())
        resumePreview (resumePoint);
}

void SorvelAudioProcessor::nextState()
{
    const auto resumePoint = notePreviewPosition();
    if (session.nextState())
        resumePreview (resumePoint);
}

bool SorvelAudioProcessor::canGoBack() const                      { return session.getHistory().canGoBack(); }
bool SorvelAudioProcessor::canGoForward() const                   { return session.getHistory().canGoForward(); }
juce::StringArray SorvelAudioProcessor::getHistoryLabels() const  { return session.getHistory().labels(); }
int SorvelAudioProcessor::getHistoryIndex() const                 { return session.getHistory().index(); }

juce::StringArray SorvelAudioProcessor::getStyleNames() const { return styleNames(); }

//==============================================================================
SorvelAudioProcessor::PreviewResumePoint SorvelAudioProcessor::notePreviewPosition() const
{
    // The step is truncated to a whole step, and never negative.
    return { isPlaying(), juce::jmax (0, (int) getPlayStep()) };
}

void SorvelAudioProcessor::resumePreview (const PreviewResumePoint& point)
{
    // Restoring may have changed the length.
    publishStateLength();

    // Continue where the preview was, with the new material, never from step 0.
    if (point.wasPlaying)
        preview.rebuildSchedule (preview.getPlayTrack(), point.step, session.getState());
}

void SorvelAudioProcessor::publishStateLength()
{
    preview.setStateBars (session.getState().bars);
}

//==============================================================================
void SorvelAudioProcessor::startPlayback (TrackKind kind)          { preview.startPlayback (kind, session.getState()); }
void SorvelAudioProcessor::stopPlayback()                          { preview.stopPlayback(); }
// All sets every part's volume and reads their average.
void SorvelAudioProcessor::setTrackVolume (TrackKind kind, float value)
{
    if (const auto part = partOf (kind))
        preview.setTrackVolume (*part, value);
    else if (kind == TrackKind::All)
        for (const auto each : allParts)
            preview.setTrackVolume (each, value);
}

float SorvelAudioProcessor::getTrackVolume (TrackKind kind) const
{
    if (const auto part = partOf (kind))
        return preview.getTrackVolume (*part);

    float sum = 0.0f;
    for (const auto each : allParts)
        sum += preview.getTrackVolume (each);
    return sum * 0.25f;
}
void SorvelAudioProcessor::setLoopEnabled (bool shouldLoop)        { preview.setLoopEnabled (shouldLoop); }
bool SorvelAudioProcessor::isPlaying() const                       { return preview.isPlaying(); }
TrackKind SorvelAudioProcessor::getPlayTrack() const               { return preview.getPlayTrack(); }
float SorvelAudioProcessor::getPlayStep() const                    { return preview.getPlayStep(); }

juce::StringArray SorvelAudioProcessor::getSoundNames() const      { return PreviewPlayer::getSoundNames(); }
// All has no sound of its own: it reads 0 and sets nothing.
int SorvelAudioProcessor::getTrackSound (TrackKind kind) const
{
    const auto part = partOf (kind);
    return part.has_value() ? preview.getTrackSound (*part) : 0;
}

void SorvelAudioProcessor::setTrackSound (TrackKind kind, int soundIndex)
{
    if (const auto part = partOf (kind))
        preview.setTrackSound (*part, soundIndex);
}

//==============================================================================
bool SorvelAudioProcessor::writeMidiFile (const juce::String& partName, const juce::File& target) const
{
    return ::writeMidiFile (session.getState(), partName, target);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SorvelAudioProcessor();
}
