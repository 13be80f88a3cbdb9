/*
 * Connects the SONG button and the arrangement strip to the processor, which holds the song and
 * decides whether an edit is taken. Each strip callback asks the processor for one change and
 * hands its answer to arrangeDone, with one text for success and one for refusal. A change taken
 * refreshes the whole view, and showArrangement then fills the strip from the processor again, so
 * the strip does not rely on its own idea of the song.
 */
#include "editor/PluginEditor.h"

#include "editor/Theme.h"
#include "processor/PluginProcessor.h"

// ARRANGE and SONG. Message thread.

namespace
{
    // Sections are named by position, counted from 1, so a section's name changes when it is
    // moved.
    juce::String sectionName (int index) { return "Section " + juce::String (index + 1); }
    juce::String barsText (int bars) { return juce::String (bars) + (bars == 1 ? " bar" : " bars"); }
}

void SorvelAudioProcessorEditor::setUpArrange()
{
    songButton.setColour (juce::ToggleButton::textColourId, Theme::text);
    songButton.setColour (juce::ToggleButton::tickColourId, Theme::green);
    songButton.setTooltip ("SONG: PLAY ALL plays the whole song, section by section, and DRAG ALL and SAVE write it; "
                           "off, they take the section shown, as a loop");
    // Set before onClick is assigned and without notification, so that showing the processor's
    // state does not count as a click.
    songButton.setToggleState (processorRef.isSong(), juce::dontSendNotification);
    songButton.onClick = [this] { songClicked(); };
    addAndMakeVisible (songButton);

    arrangeStrip.onShow = [this] (int index) { showSectionClicked (index); };
    arrangeStrip.onAdd = [this] (SectionKind kind) { addSectionChosen (kind); };
    arrangeStrip.onDuplicate = [this] (int index) { duplicateSectionChosen (index); };
    arrangeStrip.onDelete = [this] (int index) { deleteSectionChosen (index); };
    arrangeStrip.onMove = [this] (int from, int to) { moveSectionChosen (from, to); };
    arrangeStrip.onSetBars = [this] (int index, int bars) { sectionBarsChosen (index, bars); };
    addAndMakeVisible (arrangeStrip);
}

// Called from refreshFromProcessor, so it runs after each edit taken here as well as after other
// refreshes.
void SorvelAudioProcessorEditor::showArrangement()
{
    std::vector<ArrangeStripComponent::Block> blocks;
    for (const auto& section : processorRef.getSong())
        blocks.push_back ({ section.kind, section.bars });
    arrangeStrip.setSections (std::move (blocks), processorRef.getShownSection());
}

void SorvelAudioProcessorEditor::arrangeDone (bool taken, const juce::String& done, const juce::String& refusal)
{
    // A refusal changes only the status line; selections and rolls stay as they were.
    if (! taken)
    {
        setStatus (refusal);
        return;
    }
    // Selections are indexes into the notes shown until now and could point at other notes
    // afterwards. They go before the refresh, which sets the regenerate button by whether a
    // selection exists.
    clearAllPianoRollSelections();
    refreshFromProcessor();
    setStatus (done);
}

juce::String SorvelAudioProcessorEditor::songLimitRefusal() const
{
    return "At most " + juce::String (arrangement::mostSections) + " sections and " + juce::String (arrangement::mostBars) + " bars";
}

void SorvelAudioProcessorEditor::showSectionClicked (int index)
{
    // A copy taken before the change, since the status text describes the section from it.
    const auto song = processorRef.getSong();
    if (index < 0 || index >= (int) song.size())
        return;
    const auto& s = song[(size_t) index];
    arrangeDone (processorRef.showSection (index),
                 "Showing " + sectionName (index) + ": " + sectionKindName (s.kind) + ", " + barsText (s.bars), {});
}

void SorvelAudioProcessorEditor::addSectionChosen (SectionKind kind)
{
    const auto song = processorRef.getSong();
    const int shownIndex = processorRef.getShownSection();
    // A new section takes the length of the one shown; if the shown index lies outside the song,
    // the current state's length is used.
    const int bars = shownIndex >= 0 && shownIndex < (int) song.size() ? song[(size_t) shownIndex].bars : processorRef.getState().bars;
    arrangeDone (processorRef.addSection (kind, bars),
                 "Added " + juce::String (sectionKindName (kind)) + ", " + barsText (bars), songLimitRefusal());
}

void SorvelAudioProcessorEditor::duplicateSectionChosen (int index)
{
    arrangeDone (processorRef.duplicateSection (index), sectionName (index) + " duplicated", songLimitRefusal());
}

void SorvelAudioProcessorEditor::deleteSectionChosen (int index)
{
    // Chooses the refusal only: the processor itself decides whether the section may go.
    const bool last = processorRef.getSong().size() <= 1;
    arrangeDone (processorRef.deleteSection (index), sectionName (index) + " deleted",
                 last ? juce::String ("A song keeps at least one section") : juce::String ("No such section"));
}

void SorvelAudioProcessorEditor::moveSectionChosen (int from, int to)
{
    // Named by its old place, with the new one counted from 1: from 2 to 0 reads "Section 3 moved
    // to place 1".
    arrangeDone (processorRef.moveSection (from, to),
                 sectionName (from) + " moved to place " + juce::String (to + 1), "That section cannot move there");
}

void SorvelAudioProcessorEditor::sectionBarsChosen (int index, int bars)
{
    // Tells the two refusals apart: a length that is valid by itself was refused for the song's
    // limits. The 2 to 32 in the text is written out, so it must follow any change to
    // isSectionLength.
    const bool length = arrangement::isSectionLength (bars);
    arrangeDone (processorRef.setSectionBars (index, bars), sectionName (index) + " now " + barsText (bars),
                 length ? songLimitRefusal() : juce::String ("A section is 2 to 32 bars long"));
}

void SorvelAudioProcessorEditor::songClicked()
{
    // The toggle has already flipped when onClick runs, so this is the new state. No notes change,
    // so the view needs no refresh.
    const bool on = songButton.getToggleState();
    processorRef.setSong (on);
    setStatus (on ? "SONG on: PLAY ALL and the exports take the song"
                  : "SONG off: PLAY ALL and the exports take one section");
}
