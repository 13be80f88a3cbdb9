#pragma once

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's own message-loop step on this platform; the tests play the message thread.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

// What a host saves of the processor, and a restore of it, as a host does them.
inline juce::MemoryBlock save (SorvelAudioProcessor& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    return saved;
}

inline void restore (SorvelAudioProcessor& p, const juce::MemoryBlock& data)
{
    p.setStateInformation (data.getData(), (int) data.getSize());
}

// Delivers every message already posted (asynchronous clicks, change notifications).
inline void pumpMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

// A picture for review, next to the test executable.
inline juce::File snapshotFile (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
}

inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// Clicks a button as the user would, with the given modifier keys held.
inline void click (juce::Button& button, juce::ModifierKeys modifiers = {})
{
    juce::ModifierKeys::currentModifiers = modifiers;
    button.triggerClick();
    pumpMessages();
    juce::ModifierKeys::currentModifiers = {};
}

// Picks an item of a chooser as the user would.
inline void choose (juce::ComboBox& box, int itemId)
{
    box.setSelectedId (itemId, juce::sendNotificationAsync);
    pumpMessages();
}

// A mouse event at `position` of a press that began at `downPosition`.
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                                    juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, downPosition, now, 1,
             position != downPosition };
}

// Reaches the editor's controls, so that tests can use them as the user does.
struct EditorTestAccess
{
    using Editor = SorvelAudioProcessorEditor;

    static juce::Label& status (Editor& e)                        { return e.statusLabel; }
    static IdeaCodeBar& ideaCodeBar (Editor& e)                  { return e.ideaCodeBar; }
    static juce::Label& subtitle (Editor& e)                      { return e.subtitleLabel; }
    static juce::ComboBox& keyBox (Editor& e)                     { return e.keyBox; }
    static juce::ComboBox& modeBox (Editor& e)                    { return e.modeBox; }
    static juce::ComboBox& styleBox (Editor& e)                   { return e.styleBox; }
    static HistoryChooser& historyBox (Editor& e)                 { return e.historyBox; }
    static juce::Slider& barsSlider (Editor& e)                   { return e.barsSlider; }
    static juce::TextButton& website (Editor& e)                  { return e.websiteButton; }
    static juce::TextButton& partSelect (Editor& e, int i)        { return e.partSelectButtons[(size_t) i]; }
    static juce::TextButton& previous (Editor& e)                 { return e.previousButton; }
    static juce::TextButton& next (Editor& e)                     { return e.nextButton; }
    static juce::TextButton& generateAll (Editor& e)              { return e.generateAllButton; }
    static juce::TextButton& generateCurrent (Editor& e)          { return e.generateCurrentButton; }
    static juce::TextButton& regenerateSelection (Editor& e)      { return e.regenerateSelectionButton; }
    static juce::TextButton& playAll (Editor& e)                  { return e.playAllButton; }
    static juce::TextButton& play (Editor& e, int i)              { return e.playButtons[(size_t) i]; }
    static juce::ToggleButton& loop (Editor& e)                   { return e.loopButton; }
    static juce::ToggleButton& song (Editor& e)                   { return e.songButton; }
    static ArrangeStripComponent& arrangeStrip (Editor& e)        { return e.arrangeStrip; }
    static juce::TextButton& feel (Editor& e)                     { return e.feelButton; }
    static juce::ToggleButton& hostSync (Editor& e)               { return e.hostSyncButton; }
    static juce::ToggleButton& midiOut (Editor& e)                { return e.midiOutButton; }
    static juce::TextButton& capture (Editor& e)                  { return e.captureButton; }
    static juce::ComboBox& voicingBox (Editor& e)                 { return e.voicingBox; }
    static juce::TextButton& voice (Editor& e)                    { return e.voiceButton; }
    static juce::ToggleButton& keys (Editor& e)                   { return e.keysButton; }
    static juce::ComboBox& keyMapBox (Editor& e)                  { return e.keyMapBox; }
    static KeyboardStripComponent& keyboardStrip (Editor& e)      { return e.keyboardStrip; }
    static juce::PopupMenu feelMenu (Editor& e)                   { return e.feelMenu(); }
    static void chooseFeel (Editor& e, int itemId)                { e.feelChosen (itemId); }
    static juce::ComboBox& sound (Editor& e, int i)               { return e.soundBoxes[(size_t) i]; }
    static juce::Slider& volume (Editor& e, int i)                { return e.volumeSliders[(size_t) i]; }
    static MidiDragButton& drag (Editor& e, int i)                { return e.dragButtons[(size_t) i]; }
    static MidiDragButton& dragAll (Editor& e)                    { return e.dragAllButton; }
    static juce::TextButton& save (Editor& e)                     { return e.saveButton; }
    static juce::Button& star (Editor& e)                         { return e.starButton; }
    static juce::TextButton& library (Editor& e)                  { return e.libraryButton; }
    static LibraryBrowser& libraryBrowser (Editor& e)             { return e.libraryBrowser; }
    static PianoRollComponent& roll (Editor& e, int i)            { return e.pianoRolls[(size_t) i]; }
    static VelocityLaneComponent& velocityLane (Editor& e, int i) { return e.velocityLanes[(size_t) i]; }
    static bool isSelected (Editor& e, int i)                     { return e.selectedParts[(size_t) i]; }
    // The open list of a chord's alternatives and the call-out box around it; nullptr when closed.
    static ChordAlternativesList* chordAlternatives (Editor& e)   { return e.alternativesList.getComponent(); }
    static juce::CallOutBox* chordAlternativesBox (Editor& e)     { return e.alternativesBox.getComponent(); }
    static int currentPart (Editor& e)                            { return partIndex (e.currentPart()); }

    // The decoded pictures, and a way to replace them (an invalid image stands for one that failed to decode).
    static const juce::Image& banner (Editor& e)                  { return e.bannerImage; }
    static const juce::Image& side (Editor& e)                    { return e.sideImage; }
    static void setPictures (Editor& e, juce::Image banner, juce::Image side)
    {
        e.bannerImage = std::move (banner);
        e.sideImage = std::move (side);
        e.invalidateStaticLayer();
    }

    static juce::TextButton& lock (Editor& e, int i)              { return e.lockButtons[(size_t) i]; }
    static juce::TextButton& import (Editor& e, int i)            { return e.importButtons[(size_t) i]; }

    // Replaces the platform's file chooser, e.g. by one that picks a prepared file.
    static void setMidiFileChooser (Editor& e, std::function<void (Part, std::function<void (const juce::File&)>)> chooser)
    {
        e.chooseMidiFile = std::move (chooser);
    }

    // The menu of a file's tracks, and a replacement of showing it, e.g. by a scripted choice.
    static juce::PopupMenu importTrackMenu (Editor& e, Part part, const std::vector<MidiTrackSummary>& tracks)
    {
        return e.importTrackMenu (part, tracks);
    }
    static void setImportTrackMenu (Editor& e, std::function<void (juce::PopupMenu, std::function<void (int)>)> show)
    {
        e.showImportTrackMenu = std::move (show);
    }

    // Replaces the operating system's file drag, e.g. by a recorder.
    static void setFileDrag (Editor& e, std::function<void (const juce::StringArray&)> drag)
    {
        e.startExternalFileDrag = std::move (drag);
    }

    // Replaces the platform's folder chooser, e.g. by one that answers at once.
    static void setFolderChooser (Editor& e, std::function<void (const juce::File&, std::function<void (const juce::File&)>)> chooser)
    {
        e.chooseSaveFolder = std::move (chooser);
    }

    // A folded panel's menu button, and a replacement of showing its menu, e.g. by a scripted choice.
    static juce::Button& panelMenuButton (Editor& e, int i)      { return e.panelMenuButtons[(size_t) i]; }
    static void setPanelMenu (Editor& e, std::function<void (juce::PopupMenu, juce::Component&, std::function<void (int)>)> show)
    {
        e.showPanelMenu = std::move (show);
    }

    // The rolls shown, in part order, as indexes into allParts.
    static std::vector<int> shownRolls (Editor& e)
    {
        std::vector<int> shown;
        for (int i = 0; i < numParts; ++i)
            if (e.pianoRolls[(size_t) i].isVisible())
                shown.push_back (i);
        return shown;
    }
};
