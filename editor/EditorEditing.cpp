// Editing in the piano rolls: each roll hands an edit of its part to the processor
// whole, which stores it as one history entry and locks the part; the view then shows
// what the processor holds. Undo and redo in a roll are PREVIOUS and NEXT.

#include "editor/PluginEditor.h"

#include "model/PartLength.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

void SorvelAudioProcessorEditor::setUpEditing()
{
    for (size_t i = 0; i < pianoRolls.size(); ++i)
    {
        auto& roll = pianoRolls[i];
        const auto part = allParts[i];

        if (part == Part::Chords)
            roll.onChordsEdited = [this] (const std::vector<ChordEvent>& chords, bool continuesRun) { return chordsEdited (chords, continuesRun); };
        else
            roll.onNotesEdited = [this, part] (const std::vector<NoteEvent>& notes, bool continuesRun) { return notesEdited (part, notes, continuesRun); };

        roll.onAudition = [this, part] (int pitch, int velocity) { processorRef.auditionNote (trackKindOf (part), pitch, velocity); };
        roll.onUndo = [this] { previousClicked(); };
        roll.onRedo = [this] { nextClicked(); };

        addChildComponent (velocityLanes[i]);
    }
}

bool SorvelAudioProcessorEditor::notesEdited (Part part, const std::vector<NoteEvent>& notes, bool continuesRun)
{
    const auto taken = processorRef.editPart (trackKindOf (part), notes, continuesRun);
    showEdit (part, taken);
    return taken;
}

bool SorvelAudioProcessorEditor::chordsEdited (const std::vector<ChordEvent>& chords, bool continuesRun)
{
    if (chords.empty())
    {
        setStatus ("The chords cannot all be deleted: an idea keeps at least one chord for its other parts to follow");
        return false;
    }

    const auto taken = processorRef.editChords (chords, continuesRun);
    showEdit (Part::Chords, taken);
    return taken;
}

namespace
{
    // Whether the part reaches to the idea's end and no further, as an edit must; not so
    // after LENGTH changed and before the part was generated again.
    bool partFitsLength (const MusicalState& state, Part part)
    {
        if (part == Part::Chords)
            return chordsLength (state.chords) == state.totalSteps();

        const auto* notes = noteListFor (state, part);
        return notes == nullptr || std::all_of (notes->begin(), notes->end(), [&state] (const NoteEvent& note)
        {
            return note.start + note.length <= state.totalSteps();
        });
    }
}

juce::String SorvelAudioProcessorEditor::refusedEditStatus (Part part) const
{
    const auto state = processorRef.getState();
    const juce::String name (partInfo (part).name);
    const auto bars = juce::String (state.bars) + " bars";

    if (! partFitsLength (state, part))
        return name + " was made for another length than the idea's " + bars
             + ": GENERATE ALL, or set LENGTH back, to edit it";

    return "That edit does not fit the idea's " + bars + ": " + name + " stays as it was";
}

void SorvelAudioProcessorEditor::showEdit (Part part, bool taken)
{
    const juce::String name (partInfo (part).name);

    if (! taken)
    {
        setStatus (refusedEditStatus (part));
        return;
    }

    refreshFromProcessor();
    setStatus ("Edited " + name + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 locked, so GENERATE ALL writes the others around it")));
}
