#include "processor/PluginProcessor.h"
#include "session/IdeaCode.h"

#include "export/MidiFileBuilder.h"
#include "generation/SectionGenerator.h"
#include "model/MusicText.h"
#include "generation/StyleCatalogue.h"
#include "session/CombinedIdeaFile.h"
#include "session/SavedIdeaRules.h"

namespace
{
    const juce::String pluginName { "Zentrope Quillfold" };

    // Whether the calling thread may change the session: the message thread, or any
    // thread when there is no message loop at all.
    bool isSessionThread()
    {
        // Asks for the message manager without creating one, because in JUCE the thread that
        // creates it becomes the message thread, and a mere question must not decide that.
        const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        return messageManager == nullptr || messageManager->isThisTheMessageThread();
    }

    // The folder's path as a saved idea keeps it; empty for a path it cannot keep.
    juce::String keptImportFolder (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();
        // The empty result also replaces a folder kept earlier: both callers assign it to
        // lastImportFolder as it comes.
        return SavedIdeaRules::folderFits (path) ? path : juce::String();
    }
}

SorvelAudioProcessor::SorvelAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // A new instance holds a complete idea before any window opens.
    session.generateInitialHook();

    // A host may construct the plug-in on a thread of its own; whichever thread
    // issues the first command (the message thread) owns the session from then on.
    session.releaseThreadOwner();
    capture.releaseThreadOwner();
    parameters.onHostChange = [this] { takeHostParameterChanges(); };
    publishIdea();
}

SorvelAudioProcessor::~SorvelAudioProcessor()
{
    // The timer and the pending update both call back into this object, so both are stopped before
    // its members are destroyed.
    stopTimer();
    cancelPendingUpdate();
}

const juce::String SorvelAudioProcessor::getName() const { return pluginName; }

void SorvelAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // The block size is not needed: the preview handles blocks of any size.
    preview.prepare (sampleRate);
}

// The host stops processing: the first block after the host starts again ends any
// note the preview sent to the MIDI output.
void SorvelAudioProcessor::releaseResources()
{
    preview.release();
}

void SorvelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    // The incoming MIDI is captured as it came, and passes through unchanged; with MIDI
    // out the preview's notes join it.
    // With KEYS on, what is captured is the chords the keys play, not the keys themselves.
    const auto transport = host.readTransport (getPlayHead(), buffer.getNumSamples(), preview.getSampleRate());
    const bool keys = parameters.keysOn();
    if (! keys)
        capture.record (midiMessages, transport, buffer.getNumSamples(), preview.getSampleRate());

    // The volume parameters are the preview's volumes: the block plays at their values,
    // automation included (atomic loads and stores, nothing else).
    for (const auto part : allParts)
        preview.setTrackVolume (part, parameters.volume (part));
    preview.setKeysEnabled (parameters.keysOn());

    host.play (preview, buffer, midiMessages, transport);

    if (keys)
        capture.record (preview.getChordsPlayedOnKeys(), transport, buffer.getNumSamples(), preview.getSampleRate());
}

void SorvelAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    // JUCE's default leaves the input audio in place and clears output channels that have no
    // input, so a disabled input bus gives silence. The capture is not fed here, so MIDI arriving
    // during bypass is not recorded.
    juce::AudioProcessor::processBlockBypassed (buffer, midiMessages);
    // The transport is still read, so that a host reporting its position only now and
    // then is followed again after the bypass.
    host.readTransport (getPlayHead(), buffer.getNumSamples(), preview.getSampleRate());
    host.playBypassed (preview, midiMessages);
}

double SorvelAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SorvelAudioProcessor::acceptsMidi() const { return true; }
// True because incoming MIDI is passed on and the preview can add its own notes to it.
bool SorvelAudioProcessor::producesMidi() const { return true; }

juce::AudioProcessorEditor* SorvelAudioProcessor::createEditor() { return createQuillfoldEditor (*this); }
bool SorvelAudioProcessor::hasEditor() const { return true; }

// One program with an empty name; selecting or renaming it has no effect.
int SorvelAudioProcessor::getNumPrograms() { return 1; }
int SorvelAudioProcessor::getCurrentProgram() { return 0; }
void SorvelAudioProcessor::setCurrentProgram (int) {}
const juce::String SorvelAudioProcessor::getProgramName (int) { return {}; }
void SorvelAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void SorvelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    SavedIdea idea;
    {
        const std::lock_guard<std::mutex> lock (savedIdeaLock);
        idea = savedIdea;
    }

    // KEYS lives in its parameter: a host that switched it from a thread of its own saves it
    // so even before the message thread's tick has published it.
    idea.keys = parameters.keysOn();

    // Only what a restore takes back is saved; what had to be left out is told.
    auto written = SavedIdeaFormat::writeRestorable (idea);
    const auto message = written.describe();
    destData = std::move (written.data);

    const std::lock_guard<std::mutex> lock (savedIdeaLock);
    saveMessage = message;
}

juce::String SorvelAudioProcessor::getSaveMessage() const
{
    const std::lock_guard<std::mutex> lock (savedIdeaLock);
    // Returned by value while the lock is held, because a save on another thread may be replacing
    // the string.
    return saveMessage;
}

void SorvelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Projects saved before the idea was kept, and hosts that restore nothing: the
    // fresh idea of construction stays.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto idea = SavedIdeaFormat::read (data, (size_t) sizeInBytes);
    // Data that cannot be read leaves everything as it was, including a restore that is still
    // waiting.
    if (! idea)
        return;

    if (isSessionThread())
    {
        {
            const std::lock_guard<std::mutex> lock (savedIdeaLock);
            // Must happen before adopting. With a restore still pending, publishIdea would return
            // early and savedIdea would keep the older restore, which handleAsyncUpdate would then
            // adopt over this one.
            pendingRestore.reset();   // this later restore wins
        }

        adoptSavedIdea (std::move (*idea));
        return;
    }

    {
        const std::lock_guard<std::mutex> lock (savedIdeaLock);
        // Copied first and moved second, since the move empties the source. The copy lets a save
        // that comes before the message thread has run return the restored idea.
        savedIdea = *idea;
        pendingRestore = std::move (idea);
    }

    // Several restores before the callback collapse into one: each replaces pendingRestore, and
    // JUCE delivers a single update, which adopts the last.
    triggerAsyncUpdate();
}

void SorvelAudioProcessor::handleAsyncUpdate()
{
    std::optional<SavedIdea> idea;
    {
        const std::lock_guard<std::mutex> lock (savedIdeaLock);
        // Swapping takes the restore and empties pendingRestore in one step, so publishIdea works
        // again during the adoption. The lock ends before adoptSavedIdea because that publishes
        // and takes the same mutex. Nothing is found here when a restore on the message thread has
        // cleared the pending one.
        idea.swap (pendingRestore);
    }

    if (idea)
        adoptSavedIdea (std::move (*idea));
}

void SorvelAudioProcessor::adoptSavedIdea (SavedIdea idea)
{
    jassert (isSessionThread());

    // A restored project is silent until the user starts the preview, and captures nothing.
    endLibraryAudition (false);
    preview.stopPlayback();
    cancelCapture();

    // The volumes go to their parameters, the swing and the feel with the state (publishIdea):
    // the host hears of each value the restore changes.
    for (size_t i = 0; i < idea.parts.size(); ++i)
    {
        preview.setTrackSound (allParts[i], idea.parts[i].sound);
        parameters.setVolume (allParts[i], idea.parts[i].volume);
    }

    preview.setLoopEnabled (idea.loopEnabled);
    preview.setMidiOut (idea.midiOut);
    parameters.setKeys (idea.keys);
    preview.setKeysEnabled (idea.keys);
    keyMapKind = idea.keyMap;
    session.setSong (idea.song);
    session.restoreSaved (std::move (idea.state), std::move (idea.history), idea.historyIndex);
    preview.setHostSync (idea.hostSync, session.playedState());
    lastImportFolder = idea.importFolder;

    publishIdea (idea.exportFolder);

    sendSynchronousChangeMessage();
}

SavedIdea SorvelAudioProcessor::currentIdea()
{
    SavedIdea idea;
    const auto& history = session.getHistory();
    idea.history.reserve ((size_t) history.size());

    for (int i = 0; i < history.size(); ++i)
        idea.history.push_back (history[i]);

    idea.historyIndex = history.index();
    idea.state = session.getState();

    const auto volumes = parameters.takeVolumes();
    for (size_t i = 0; i < idea.parts.size(); ++i)
        idea.parts[i] = { volumes[i], preview.getTrackSound (allParts[i]) };

    idea.loopEnabled = preview.isLoopEnabled();
    idea.hostSync = preview.isHostSync();
    idea.midiOut = preview.isMidiOut();
    idea.keys = parameters.keysOn();
    idea.keyMap = keyMapKind;
    idea.song = session.isSong();
    idea.importFolder = lastImportFolder;
    return idea;
}

// Copied whole, in one step under the lock, so a save gets the idea before or after a
// change. While a restore from another thread waits for the message thread, the saved
// idea is that restore's, whole: whatever changes meanwhile, the restore then replaces.
// Every change of the idea passes here, so here the host parameters show the state's
// swing and feel (a restore, a step through the history, setSwing, setFeel).
void SorvelAudioProcessor::publishIdea (std::optional<juce::String> exportFolder)
{
    endLibraryAudition (true);
    refreshIdeaCode();
    parameters.showFeel (AutomatedFeel::of (session.getState()));
    followKeyMap();
    auto idea = currentIdea();

    const std::lock_guard<std::mutex> lock (savedIdeaLock);
    if (pendingRestore)
        return;

    idea.exportFolder = exportFolder.has_value() ? std::move (*exportFolder) : savedIdea.exportFolder;
    savedIdea = std::move (idea);
}

bool SorvelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Stereo out, with a stereo or a disabled input.
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled() || input == juce::AudioChannelSet::stereo();
}

void SorvelAudioProcessor::followKeyMap()
{
    if (const auto map = keyMap.follow (session.getState(), keyMapKind))
    {
        preview.setKeyMap (*map);
        for (size_t k = 0; k < keyIdeaChords.size(); ++k)
            keyIdeaChords[k] = map->chords[k].ideaChord;
    }
}

void SorvelAudioProcessor::setKeys (bool shouldPlay)
{
    parameters.setKeys (shouldPlay);
    preview.setKeysEnabled (shouldPlay);
    publishIdea();
}

bool SorvelAudioProcessor::isKeys() const                    { return parameters.keysOn(); }
void SorvelAudioProcessor::setKeyMap (KeyMapKind kind)       { keyMapKind = kind; publishIdea(); }
KeyMapKind SorvelAudioProcessor::getKeyMap() const           { return keyMapKind; }
std::bitset<128> SorvelAudioProcessor::getHeldKeys() const   { return preview.getHeldKeys(); }

int SorvelAudioProcessor::getKeyIdeaChord (int note) const
{
    return keyChords::isChordKey (note) ? keyIdeaChords[(size_t) (note - keyChords::lowestChordKey)] : -1;
}

const std::array<juce::String, keyChords::chordKeyCount>& SorvelAudioProcessor::getKeyChordNames() const
{
    return keyMap.chordNames();
}

MusicalState SorvelAudioProcessor::getState() const { return session.getState(); }
MusicalState SorvelAudioProcessor::getStateAsWritten() const { return session.getStateAsWritten(); }

//==============================================================================
// The setters change only their field; the next generation uses it.
void SorvelAudioProcessor::setKey (int key)                       { session.setKey (key); publishIdea(); }
void SorvelAudioProcessor::setMinor (bool isMinor)                { session.setMinor (isMinor); publishIdea(); }
void SorvelAudioProcessor::setMode (Mode mode)                    { session.setMode (mode); publishIdea(); }
Mode SorvelAudioProcessor::getMode() const                        { return modeOf (session.getState()); }

void SorvelAudioProcessor::setPartDensity (TrackKind part, PartDensity density) { session.setPartDensity (part, density); publishIdea(); }

PartDensity SorvelAudioProcessor::getPartDensity (TrackKind part) const
{
    const auto chosen = partOf (part);
    // A kind that names no single part has no density of its own and reads as Normal.
    return chosen.has_value() ? densityOf (session.getState(), *chosen) : PartDensity::Normal;
}

void SorvelAudioProcessor::setSwing (int percent)                 { session.setSwing (percent); publishIdea(); }

int SorvelAudioProcessor::getSwing() const                         { return session.getState().swing; }
void SorvelAudioProcessor::setFeel (const Feel& feel)              { session.setFeel (feel); publishIdea(); }
Feel SorvelAudioProcessor::getFeel() const                         { return session.getState().feel; }

void SorvelAudioProcessor::beginParameterGesture (HostParameter parameter) { parameters.beginGesture (parameter); }
void SorvelAudioProcessor::endParameterGesture (HostParameter parameter)   { parameters.endGesture (parameter); }

// The swing and the feel change only where the host's values differ from the state's, so
// that the preview is rebuilt for a real change only.
void SorvelAudioProcessor::takeHostParameterChanges()
{
    jassert (isSessionThread());
    const auto changes = parameters.takeHostChanges();

    if (changes.feel.has_value())
    {
        const auto& values = *changes.feel;
        if (session.getState().swing != values.swing)
            session.setSwing (values.swing);
        session.setFeel (values.appliedTo (session.getState().feel));
    }

    if (changes.keys)
        preview.setKeysEnabled (parameters.keysOn());

    if (changes.volumes || changes.keys || changes.feel.has_value())
        publishIdea();
}

void SorvelAudioProcessor::setVoicing (ChordVoicing voicing)       { session.setVoicing (voicing); publishIdea(); }
ChordVoicing SorvelAudioProcessor::getVoicing() const              { return session.getState().voicing; }

bool SorvelAudioProcessor::voiceChords()
{
    // False means the session made no change to publish, so savedIdea stays as it is. swapChord,
    // the edit methods and restoreHistory follow the same pattern.
    if (! session.voiceChords())
        return false;

    publishIdea();
    return true;
}
void SorvelAudioProcessor::setBars (int bars)                     { session.setBars (bars); publishIdea(); }
void SorvelAudioProcessor::setStyle (const juce::String& style)   { session.setStyle (style); publishIdea(); }

void SorvelAudioProcessor::generateChords()  { session.generateChords(); publishIdea(); }
void SorvelAudioProcessor::generateMelody()  { session.generateMelody(); publishIdea(); }
void SorvelAudioProcessor::generateBass()    { session.generateBass(); publishIdea(); }
void SorvelAudioProcessor::generateArp()     { session.generateArp(); publishIdea(); }

void SorvelAudioProcessor::generateAll()                             { session.generateAll(); publishIdea(); }
void SorvelAudioProcessor::generateCurrent (TrackKind kind)          { session.generateCurrent (kind); publishIdea(); }

void SorvelAudioProcessor::setPartLocked (TrackKind part, bool shouldLock) { session.setPartLocked (part, shouldLock); publishIdea(); }
bool SorvelAudioProcessor::isPartLocked (TrackKind part) const            { return session.isPartLocked (part); }

MidiImportResult SorvelAudioProcessor::importPart (TrackKind part, const juce::File& file, std::optional<int> track,
                                                   std::optional<int> firstBar)
{
    const auto chosen = partOf (part);
    if (! chosen.has_value())
        return { std::nullopt, "Choose one part to import into." };

    auto result = importMidiPart (file, *chosen, track, firstBar);
    if (result.imported.has_value())
        lastImportFolder = keptImportFolder (file.getParentDirectory());   // saved with the import, below

    return adoptImport (std::move (result));
}

MidiImportResult SorvelAudioProcessor::importPart (TrackKind part, const void* data, std::size_t size, std::optional<int> track,
                                                   std::optional<int> firstBar)
{
    const auto chosen = partOf (part);
    if (! chosen.has_value())
        return { std::nullopt, "Choose one part to import into." };

    return adoptImport (importMidiPart (data, size, *chosen, track, firstBar));
}

std::vector<MidiTrackSummary> SorvelAudioProcessor::listImportTracks (const juce::File& file) const
{
    // Only lists what the file holds; the session and the remembered folder are untouched.
    return listMidiTracks (file);
}

MidiImportResult SorvelAudioProcessor::adoptImport (MidiImportResult result)
{
    // A failed import leaves the session and savedIdea alone. The result is handed back either
    // way, so the caller can show its error.
    if (result.imported.has_value())
    {
        session.importPart (*result.imported);
        publishIdea();
    }
    return result;
}

RegeneratedSelection SorvelAudioProcessor::regenerateSelection (TrackKind part, const std::vector<int>& selected)
{
    auto result = session.regenerateSelection (part, selected);
    // A count of zero means no note was replaced, so there is nothing new to save.
    if (result.count > 0)
        publishIdea();
    return result;
}

std::vector<ChordAlternative> SorvelAudioProcessor::getChordAlternatives (int chordIndex) const
{
    return session.chordAlternatives (chordIndex);
}

bool SorvelAudioProcessor::swapChord (int chordIndex, int alternativeIndex)
{
    if (! session.swapChord (chordIndex, alternativeIndex))
        return false;

    publishIdea();
    return true;
}

bool SorvelAudioProcessor::auditionChordAlternative (int chordIndex, int alternativeIndex)
{
    // The same list that getChordAlternatives returns, so alternativeIndex means the same entry in
    // both.
    const auto alternatives = session.chordAlternatives (chordIndex);
    if (alternativeIndex < 0 || (size_t) alternativeIndex >= alternatives.size())
        return false;

    const auto& chords = session.getState().chords;
    const auto index = (size_t) chordIndex;
    // Plays the alternative between its neighbours so it is heard in context. With four chords,
    // index 1 gives chord 0, the alternative and chord 2; index 0 gives the alternative and chord
    // 1; index 3 gives chord 2 and the alternative. Session and savedIdea stay as they are, so
    // trying a chord commits to nothing; swapChord does that.
    AuditionPhrase phrase (Part::Chords, PreviewTiming::chordVelocity, AuditionPhrase::chordInContextSeconds);

    if (index > 0)
        phrase.addChord (chords[index - 1].pitches);
    phrase.addChord (alternatives[(size_t) alternativeIndex].pitches);
    if (index + 1 < chords.size())
        phrase.addChord (chords[index + 1].pitches);

    preview.audition (phrase);
    return true;
}

//==============================================================================
// Editing by hand.
bool SorvelAudioProcessor::editPart (TrackKind part, const std::vector<NoteEvent>& notes, bool continuesLastEdit)
{
    // The test for a part comes first and short-circuits, so chosen is dereferenced only when it
    // holds a value.
    const auto chosen = partOf (part);
    if (! chosen.has_value() || ! session.editNotes (*chosen, notes, continuesLastEdit))
        return false;

    publishIdea();
    return true;
}

bool SorvelAudioProcessor::editChords (const std::vector<ChordEvent>& chords, bool continuesLastEdit)
{
    if (! session.editChords (chords, continuesLastEdit))
        return false;

    publishIdea();
    return true;
}

void SorvelAudioProcessor::auditionNote (TrackKind part, int pitch, int velocity)
{
    // Nothing is published, because sounding a note changes nothing that is saved.
    if (const auto chosen = partOf (part))
        preview.audition (*chosen, pitch, velocity);
}

//==============================================================================
void SorvelAudioProcessor::storeHistory (const juce::String& label) { session.storeHistory (label); publishIdea(); }

bool SorvelAudioProcessor::restoreHistory (int index)
{
    // The history position is part of the saved idea along with the state, so a successful step
    // through the history is published like an edit.
    if (! session.restoreHistory (index))
        return false;

    publishIdea();
    return true;
}

void SorvelAudioProcessor::previousState()                          { if (session.previousState()) publishIdea(); }
void SorvelAudioProcessor::nextState()                              { if (session.nextState()) publishIdea(); }

bool SorvelAudioProcessor::canGoBack() const                      { return session.getHistory().canGoBack(); }
bool SorvelAudioProcessor::canGoForward() const                   { return session.getHistory().canGoForward(); }
juce::StringArray SorvelAudioProcessor::getHistoryLabels() const  { return session.getHistory().labels(); }
int SorvelAudioProcessor::getHistoryIndex() const                 { return session.getHistory().index(); }

juce::StringArray SorvelAudioProcessor::getStyleNames() const { return styleNames(); }

//==============================================================================
void SorvelAudioProcessor::startPlayback (TrackKind kind)          { endLibraryAudition (false); preview.startPlayback (kind, session.playedState()); }
void SorvelAudioProcessor::stopPlayback()                          { endLibraryAudition (false); preview.stopPlayback(); }
// All sets every part's volume and reads their average.
void SorvelAudioProcessor::setTrackVolume (TrackKind kind, float value)
{
    if (const auto part = partOf (kind))
        parameters.setVolume (*part, value);
    else if (kind == TrackKind::All)
        for (const auto each : allParts)
            parameters.setVolume (each, value);

    publishIdea();
}

float SorvelAudioProcessor::getTrackVolume (TrackKind kind) const
{
    if (const auto part = partOf (kind))
        return parameters.volume (*part);

    float sum = 0.0f;
    for (const auto each : allParts)
        sum += parameters.volume (each);
    return sum / (float) numParts;
}

void SorvelAudioProcessor::setLoopEnabled (bool shouldLoop)        { endLibraryAudition (true); preview.setLoopEnabled (shouldLoop); publishIdea(); }
// LOOP as the user set it, whatever an audition plays.
bool SorvelAudioProcessor::isLoopEnabled() const                   { return libraryAudition.has_value() ? libraryAudition->loop : preview.isLoopEnabled(); }
bool SorvelAudioProcessor::isPlaying() const                       { return preview.isPlaying(); }
TrackKind SorvelAudioProcessor::getPlayTrack() const               { return preview.getPlayTrack(); }
float SorvelAudioProcessor::getPlayStep() const                    { return preview.getPlayStep(); }

void SorvelAudioProcessor::setHostSync (bool shouldSync)
{
    // A capture follows the host's transport: without it there is nothing to capture in time with.
    if (! shouldSync)
        cancelCapture();

    preview.setHostSync (shouldSync, session.playedState());
    publishIdea();
}

bool SorvelAudioProcessor::isHostSync() const                      { return preview.isHostSync(); }
void SorvelAudioProcessor::setMidiOut (bool shouldSend)            { preview.setMidiOut (shouldSend); publishIdea(); }
bool SorvelAudioProcessor::isMidiOut() const                       { return preview.isMidiOut(); }

void SorvelAudioProcessor::setCapture (bool shouldCapture)
{
    if (! shouldCapture)
    {
        // Asked before cancelCapture disarms the capture, since afterwards nothing would show that
        // one was running. Switching off when no capture is on keeps the last outcome text.
        if (isCapture())
            captureOutcome = "Capture cancelled: the chords are as they were.";
        cancelCapture();
        return;
    }

    if (! isHostSync())
    {
        captureOutcome = "Switch HOST SYNC on to capture chords in time with the song.";
        return;
    }

    // Clears the text of the previous capture, which getCaptureMessage would otherwise show again
    // once this one finishes and before its result is taken.
    captureOutcome = {};
    // The length is fixed by the bars set at this moment.
    capture.arm (session.getState().bars);
    // The audio thread records and the timer polls for the end, so the import runs on the message
    // thread. At 15 Hz a finished capture is picked up within about 67 ms.
    startTimerHz (15);
}

bool SorvelAudioProcessor::isCapture() const
{
    // Also true in the finished phase, until timerCallback has taken the result.
    return capture.getPhase() != ChordCapture::Phase::off;
}

juce::String SorvelAudioProcessor::getCaptureMessage() const
{
    const auto bars = session.getState().bars;

    switch (capture.getPhase())
    {
        case ChordCapture::Phase::waiting:
            return "CAPTURE: play your chords into the plug-in - " + juce::String (bars)
                   + " bars from the next bar line while the song plays.";
        case ChordCapture::Phase::recording:
            return "Capturing bar " + juce::String (capture.getRecordingBar()) + " of " + juce::String (bars) + "...";
        // Finished shares the text with off: captureOutcome is still empty until timerCallback
        // takes the result and writes what came of it.
        case ChordCapture::Phase::finished:
        case ChordCapture::Phase::off:
        default:
            return captureOutcome;
    }
}

void SorvelAudioProcessor::cancelCapture()
{
    // Leaves captureOutcome alone, so the text setCapture has just written survives.
    stopTimer();
    capture.disarm();
}

void SorvelAudioProcessor::timerCallback()
{
    if (capture.getPhase() != ChordCapture::Phase::finished)
        return;

    stopTimer();
    auto result = capture.takeResult();

    if (! result.imported.has_value())
    {
        captureOutcome = result.error;
        return;
    }

    const auto& imported = *result.imported;
    session.importPart (imported, "Capture");
    publishIdea();

    const auto state = session.getState();
    captureOutcome = "Captured your chords: " + juce::String (imported.bars) + " bars in "
                   + quillfold::pitchClassName (state.key, state.key, modeOf (state)) + " " + modeName (modeOf (state)).toLowerCase()
                   + ", locked - GENERATE ALL builds the other parts around them.";
    sendSynchronousChangeMessage();
}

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
    {
        preview.setTrackSound (*part, soundIndex);
        publishIdea();
    }
}

//==============================================================================
bool SorvelAudioProcessor::writeMidiFile (const juce::String& partName, const juce::File& target) const
{
    return ::writeMidiFile (session.isSong() ? writtenSong() : session.getState(), partName, target);
}

// Kept in the saved idea, so a reopened project remembers it, and in a restore that
// waits for the message thread, so that the choice outlasts it; any thread. A path
// longer than any folder's is not kept.
void SorvelAudioProcessor::setExportFolder (const juce::String& path)
{
    // A path that does not fit is stored as empty, which also drops the folder chosen before.
    const auto kept = SavedIdeaRules::pathFits (path) ? path : juce::String();

    const std::lock_guard<std::mutex> lock (savedIdeaLock);
    savedIdea.exportFolder = kept;
    if (pendingRestore)
        pendingRestore->exportFolder = kept;
}

juce::String SorvelAudioProcessor::getExportFolder() const
{
    const std::lock_guard<std::mutex> lock (savedIdeaLock);
    // Copied under the lock, because setExportFolder may be writing the string from another
    // thread.
    return savedIdea.exportFolder;
}

juce::File SorvelAudioProcessor::getLastImportFolder() const
{
    // With no folder kept this is a default File, which names no path, so the caller has to choose
    // its own starting place.
    return lastImportFolder.isEmpty() ? juce::File() : juce::File (lastImportFolder);
}

void SorvelAudioProcessor::setLastImportFolder (const juce::File& folder)
{
    lastImportFolder = keptImportFolder (folder);
    publishIdea();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The entry point JUCE's plug-in wrappers call for each new instance; the caller takes
    // ownership of the object.
    return new SorvelAudioProcessor();
}

//==============================================================================
std::vector<SorvelAudioProcessor::SongSection> SorvelAudioProcessor::getSong() const
{
    std::vector<SongSection> song;
    int startBar = 0;
    for (const auto& section : songSections (session.getState()))
    {
        song.push_back ({ section.section.kind, (int) section.section.bars, startBar });
        startBar += section.section.bars;
    }
    return song;
}

int SorvelAudioProcessor::getShownSection() const { return session.getState().shownSection; }

bool SorvelAudioProcessor::addSection (SectionKind kind, int bars)   { return songChanged (session.addSection (kind, bars)); }
bool SorvelAudioProcessor::duplicateSection (int index)              { return songChanged (session.duplicateSection (index)); }
bool SorvelAudioProcessor::deleteSection (int index)                 { return songChanged (session.deleteSection (index)); }
bool SorvelAudioProcessor::moveSection (int from, int to)            { return songChanged (session.moveSection (from, to)); }
bool SorvelAudioProcessor::setSectionBars (int index, int bars)      { return songChanged (session.setSectionBars (index, bars)); }
bool SorvelAudioProcessor::showSection (int index)                   { return songChanged (session.showSection (index)); }

bool SorvelAudioProcessor::songChanged (bool changed)
{
    if (changed)
        publishIdea();
    return changed;
}

void SorvelAudioProcessor::setSong (bool playWholeSong)   { session.setSong (playWholeSong); publishIdea(); }
bool SorvelAudioProcessor::isSong() const                 { return session.isSong(); }

MusicalState SorvelAudioProcessor::writtenSong() const
{
    return joinedSong (session.getStateAsWritten());
}

Arrangement SorvelAudioProcessor::writtenSections() const
{
    return arrangementOf (songSections (session.getStateAsWritten()));
}

bool SorvelAudioProcessor::writeCombinedFile (const juce::File& target) const
{
    return writeCombinedIdeaFile (session.getStateAsWritten(), session.isSong(), target);
}

ideaFolderSave::Outcome SorvelAudioProcessor::saveIdeaFolder (const juce::File& parent, juce::Time when) const
{
    if (! session.isSong())
        return ideaFolderSave::save (session.getStateAsWritten(), parent, when);

    const auto sections = writtenSections();
    return ideaFolderSave::save (writtenSong(), parent, when, &sections);
}

//==============================================================================
// The library.
IdeaLibrary SorvelAudioProcessor::getLibrary() const
{
    return IdeaLibrary (libraryRoot == juce::File() ? IdeaLibrary::defaultRoot() : libraryRoot);
}

void SorvelAudioProcessor::setLibraryRoot (const juce::File& root)
{
    jassert (isSessionThread());
    libraryRoot = root;
}

std::optional<LibraryEntry> SorvelAudioProcessor::keepInLibrary (const juce::String& name, juce::String& error)
{
    jassert (isSessionThread());
    return getLibrary().add (session.getStateAsWritten(), name, juce::Time::getCurrentTime(), error,
                             IdeaLibrary::KeptCode { getIdeaCode(), isIdeaEdited() });
}

bool SorvelAudioProcessor::openFromLibrary (const LibraryEntry& entry, juce::String& error)
{
    jassert (isSessionThread());
    auto kept = getLibrary().load (entry, error);
    if (! kept.has_value())
        return false;

    // Opening the idea an audition plays lets the preview play on, the idea now current.
    if (libraryAudition.has_value())
    {
        preview.setLoopEnabled (libraryAudition->loop);
        libraryAudition.reset();
    }

    session.openIdea (std::move (*kept), "From Library");
    publishIdea();
    return true;
}

// The kept idea travels to the audio thread as every idea the preview plays does: a pass
// built here and handed over (PreviewPlayer::startPlayback).
bool SorvelAudioProcessor::auditionLibraryEntry (const LibraryEntry& entry)
{
    jassert (isSessionThread());
    juce::String error;
    const auto kept = getLibrary().load (entry, error);
    if (! kept.has_value())
        return false;

    if (! libraryAudition.has_value())
        libraryAudition = LibraryAudition { preview.isPlaying(), preview.getPlayTrack(), preview.isLoopEnabled() };

    preview.setLoopEnabled (true);
    preview.startPlayback (TrackKind::All, kept->sections.empty() ? *kept : joinedSong (*kept));
    return true;
}

void SorvelAudioProcessor::stopLibraryAudition()
{
    jassert (isSessionThread());
    endLibraryAudition (true);
}

bool SorvelAudioProcessor::isAuditioningLibrary() const { return libraryAudition.has_value(); }

void SorvelAudioProcessor::endLibraryAudition (bool resume)
{
    if (! libraryAudition.has_value())
        return;

    const auto before = *libraryAudition;
    libraryAudition.reset();

    preview.setLoopEnabled (before.loop);
    preview.setStateBars (session.playedBars());
    if (resume && before.previewPlayed)
    {
        preview.startPlayback (before.track, session.playedState());
        return;
    }

    // With HOST SYNC the stopped preview keeps a pass ready for the host's transport: the
    // current idea's, of the part or parts last played, as a start and stop leave it.
    if (preview.isHostSync())
        preview.startPlayback (before.track, session.playedState());
    preview.stopPlayback();
}

//==============================================================================
// Idea codes.

juce::String SorvelAudioProcessor::getIdeaCode() const   { return ideaCode; }
bool SorvelAudioProcessor::isIdeaEdited() const          { return ideaEdited; }

bool SorvelAudioProcessor::openIdeaCode (const juce::String& code, juce::String& error)
{
    const auto read = readIdeaCode (code, error);
    auto idea = ideaFromCode (code, error);
    if (! read.has_value() || ! idea.has_value())
        return false;

    openedCode = OpenedCode { ideaCodeOf (read->settings, read->sections), *idea };
    session.openIdea (std::move (*idea), "From Code");
    publishIdea();
    return true;
}

void SorvelAudioProcessor::refreshIdeaCode()
{
    const auto generated = session.getStateAsGenerated();
    ideaCode = ideaCodeOf (generated);

    if (openedCode.has_value() && ideaCode == ideaCodeOf (openedCode->idea)
        && songSections (generated) == songSections (openedCode->idea))
    {
        ideaCode = openedCode->code;
        ideaEdited = false;
        ideaEditedFor.reset();
        return;
    }

    // The swing and the feel change no part: the idea is as edited as it was.
    if (ideaEditedFor.has_value())
    {
        auto sameButFeel = generated;
        sameButFeel.swing = ideaEditedFor->swing;
        sameButFeel.feel = ideaEditedFor->feel;
        if (sameButFeel == *ideaEditedFor)
            return;
    }

    ideaEdited = isMoreThanItsCode (generated);
    ideaEditedFor = generated;
}
