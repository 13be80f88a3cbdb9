#pragma once

#include "model/MusicalState.h"
#include "session/IdeaSession.h"
#include "preview/PreviewPlayer.h"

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
    // Everything below runs on the message thread, unless it says otherwise.

    // A deep copy of the current state.
    MusicalState getState() const;

    // Settings, clamped (key 24..108, bars 2..32); they take effect at the next generation.
    void setKey (int key);
    void setMinor (bool isMinor);
    void setMode (Mode mode);
    void setBars (int bars);
    void setStyle (const juce::String& style);
    Mode getMode() const;

    // How busy the melody, bass and arpeggio are generated (Chords and All: Normal, ignored
    // when set); takes effect at the next generation of the part.
    void setPartDensity (TrackKind part, PartDensity density);
    PartDensity getPartDensity (TrackKind part) const;

    // Swing of the preview and of exported files, 0..75 % of a sixteenth; a running preview
    // continues at its step with the new timing.
    void setSwing (int percent);
    int getSwing() const;

    // Generators: each replaces its own part of the state, drawing from the one random source.
    void generateChords();
    void generateMelody();
    void generateBass();
    void generateArp();

    // Commands that store a history entry; a running preview continues at its step with the new material.
    void generateAll();
    void generateCurrent (TrackKind kind);

    // Locked parts are kept as they are by generateAll; the lock is part of the state and
    // of its history. All is ignored.
    void setPartLocked (TrackKind part, bool shouldLock);
    bool isPartLocked (TrackKind part) const;

    // Reads the part from a Standard MIDI File (or its bytes) and makes it the current
    // state's part, locked, stored as "Import Chords" and so on; a chords import also
    // sets the estimated key, mode and length. A running preview continues at its step.
    // On failure nothing changes and the result's error says why.
    MidiImportResult importPart (TrackKind part, const juce::File& file);
    MidiImportResult importPart (TrackKind part, const void* data, std::size_t size);

    // Regenerates the selected items of one part (chord indexes for Chords, note indexes
    // for the others), stored as "Regenerate Selection"; a running preview continues at
    // its step. The result names the new items, so the user can press again.
    RegeneratedSelection regenerateSelection (TrackKind part, const std::vector<int>& selected);

    // History of the newest 30 states.
    void storeHistory (const juce::String& label);
    bool restoreHistory (int index);
    void previousState();
    void nextState();
    bool canGoBack() const;
    bool canGoForward() const;
    juce::StringArray getHistoryLabels() const;
    int getHistoryIndex() const;

    juce::StringArray getStyleNames() const;

    // Preview playback at 174 quarter notes per minute.
    void startPlayback (TrackKind kind);
    void stopPlayback();
    void setTrackVolume (TrackKind kind, float value);
    float getTrackVolume (TrackKind kind) const;
    void setLoopEnabled (bool shouldLoop);
    // Safe from any thread.
    bool isPlaying() const;
    TrackKind getPlayTrack() const;
    float getPlayStep() const;

    // Preview sounds.
    juce::StringArray getSoundNames() const;
    int getTrackSound (TrackKind kind) const;
    void setTrackSound (TrackKind kind, int soundIndex);

    // Writes "Chords", "Melody", "Bass" or "Arp" as a Standard MIDI File; false when it cannot be written.
    bool writeMidiFile (const juce::String& partName, const juce::File& target) const;

private:
    // Where a running preview was when a command began, so that it can continue there.
    struct PreviewResumePoint
    {
        bool wasPlaying = false;
        int step = 0;
    };

    PreviewResumePoint notePreviewPosition() const;

    // Makes a successful import the current state's part.
    MidiImportResult adoptImport (MidiImportResult result);
    void resumePreview (const PreviewResumePoint&);

    // Tells the preview the state's length after anything that may have changed it.
    void publishStateLength();

    // Message thread only: the state, the random source and the history.
    IdeaSession session;

    // The preview: playback, synthesisers, sounds and volumes. Shared between the
    // message thread and the audio thread as PreviewPlayer describes.
    PreviewPlayer preview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvelAudioProcessor)
};

// The plug-in's window for a processor. The editor, which sits above the
// processor and includes it, defines it; the processor only declares it.
juce::AudioProcessorEditor* createQuillfoldEditor (SorvelAudioProcessor&);
