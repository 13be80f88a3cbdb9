// STAR and LIBRARY in the header: keeping the current idea in the library, and the library's
// browser over the piano rolls, which opens, auditions and manages the ideas kept. Message thread.

#include "editor/PluginEditor.h"

#include "editor/Theme.h"
#include "processor/PluginProcessor.h"

namespace
{
    // A five-pointed star filling a square of side 1, its points up.
    juce::Path starShape()
    {
        // Centred at (0.5, 0.52) with outer radius 0.5, the top point lies at y = 0.02 and the two
        // lowest at about 0.92, so the shape sits roughly in the middle of the square.
        juce::Path star;
        star.addStar ({ 0.5f, 0.52f }, 5, 0.21f, 0.5f);
        return star;
    }
}

void SorvelAudioProcessorEditor::setUpLibrary()
{
    // The flags leave the button's size to the layout, keep the star's proportions when it is
    // scaled, and give it no shadow.
    starButton.setShape (starShape(), false, true, false);
    starButton.setColours (Theme::withAlpha (Theme::amber, 0.85f), Theme::amber, Theme::withAlpha (Theme::amber, 0.6f));
    starButton.setOutline (Theme::withAlpha (Theme::amber, 0.4f), 1.0f);
    starButton.setBorderSize (juce::BorderSize<int> (3));
    starButton.setTooltip ("STAR: keep this idea in the library, for every project");
    starButton.onClick = [this] { starClicked(); };
    addAndMakeVisible (starButton);

    libraryButton.setColour (juce::TextButton::buttonColourId, Theme::button);
    libraryButton.setColour (juce::TextButton::buttonOnColourId, Theme::withAlpha (Theme::amber, 0.85f));
    libraryButton.setColour (juce::TextButton::textColourOffId, Theme::text);
    libraryButton.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    libraryButton.setTooltip ("LIBRARY: browse, audition and open the ideas kept with STAR");
    // The browser's visibility decides the direction, not the button's toggle state, which
    // showLibrary sets afterwards.
    libraryButton.onClick = [this] { showLibrary (! libraryBrowser.isVisible()); };
    addAndMakeVisible (libraryButton);

    // Added hidden; showLibrary makes it visible.
    addChildComponent (libraryBrowser);
}

LibraryBrowser::Actions SorvelAudioProcessorEditor::libraryActions()
{
    LibraryBrowser::Actions actions;
    actions.library = [this] { return processorRef.getLibrary(); };
    actions.open = [this] (const LibraryEntry& entry, juce::String& error)
    {
        // A failed open returns before the editor is touched, so the rolls and their selections
        // stay as they were.
        if (! processorRef.openFromLibrary (entry, error))
            return false;
        // Selections are dropped before the controls and rolls are read again, so that none made
        // in the previous idea carries over to the opened one.
        clearAllPianoRollSelections();
        refreshFromProcessor();
        return true;
    };
    actions.audition = [this] (const LibraryEntry& entry) { return processorRef.auditionLibraryEntry (entry); };
    actions.stopAudition = [this] { processorRef.stopLibraryAudition(); };
    actions.isAuditioning = [this] { return processorRef.isAuditioningLibrary(); };
    actions.status = [this] (const juce::String& sentence) { setStatus (sentence); };
    actions.close = [this] { showLibrary (false); };
    return actions;
}

void SorvelAudioProcessorEditor::starClicked()
{
    juce::String error;
    if (const auto entry = processorRef.keepInLibrary ({}, error))
        setStatus ("Kept in the library: " + entry->name);
    else
        setStatus ("Not kept in the library: " + error);

    // An open browser has to list the ideas again after the attempt to keep one.
    if (libraryBrowser.isVisible())
        libraryBrowser.refresh();
}

// The LIBRARY button and the browser's close action both come through here, which keeps the
// button's lit state and the browser's visibility in step.
void SorvelAudioProcessorEditor::showLibrary (bool shown)
{
    closeChordAlternatives();
    // Set silently, because a click notification would run onClick and enter this method again.
    libraryButton.setToggleState (shown, juce::dontSendNotification);
    libraryBrowser.setVisible (shown);   // showing, it takes the keyboard's focus to its table
    if (shown)
        libraryBrowser.toFront (false);
}
