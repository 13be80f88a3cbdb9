// Writes PNG pictures of the editor next to the test executable, for review:
// the minimum, the initial size, a middle size and the maximum, two with
// every roll shown while the preview plays, an idea edited by hand with its
// velocity lanes at the minimum and the maximum size, the drums roll alone, the rolls of
// a strummed, humanized idea, and KEYS on with keys held at the minimum and the maximum size.

#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"
#include "generation/IdeaGenerator.h"
#include "model/DrumMap.h"

#include <gtest/gtest.h>

TEST (EditorSnapshot, WritesPicturesFromTheMinimumToTheMaximumSize)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    pumpMessages();
    click (EditorTestAccess::generateAll (editor));
    click (EditorTestAccess::hostSync (editor));   // CAPTURE enabled

    // Chords and Melody side by side, with a chord selected.
    click (EditorTestAccess::partSelect (editor, 1), juce::ModifierKeys::ctrlModifier);
    auto& chordRoll = EditorTestAccess::roll (editor, 0);
    const auto chordNote = chordRoll.noteBounds (4).getCentre();
    chordRoll.mouseDown (mouseEvent (chordRoll, chordNote, chordNote));
    chordRoll.mouseUp (mouseEvent (chordRoll, chordNote, chordNote));

    struct Size { int w, h; const char* name; };
    for (const auto& size : { Size { 850, 600, "editor-850x600.png" }, Size { 700, 500, "editor-700x500.png" },
                              Size { 1100, 800, "editor-1100x800.png" }, Size { 1600, 1200, "editor-1600x1200.png" } })
    {
        SCOPED_TRACE (size.name);
        editor.setSize (size.w, size.h);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        ASSERT_EQ (image.getWidth(), size.w);

        // The part panels' select buttons stay invisible, even just after a click:
        // the panels look as the editor's own painting leaves them.
        juce::Image background (juce::Image::ARGB, size.w, size.h, true);
        {
            juce::Graphics g (background);
            editor.paint (g);
        }
        const auto layout = computeEditorLayout (size.w, size.h, 2);
        for (const auto& panel : layout.panels)
            for (const auto& point : { juce::Point<int> (panel.getX() + 8, panel.getCentreY()),
                                       juce::Point<int> (panel.getX() + 6, panel.getY() + 3) })
                EXPECT_EQ (image.getPixelAt (point.x, point.y), background.getPixelAt (point.x, point.y));

        const auto file = snapshotFile (size.name);
        EXPECT_TRUE (writePng (image, file)) << file.getFullPathName();
    }
}

TEST (EditorSnapshot, WritesAPictureOfEveryRollWhileThePreviewPlays)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    click (EditorTestAccess::generateAll (editor));
    click (EditorTestAccess::playAll (editor));
    editor.timerCallback();

    for (const auto& [w, h, name] : { std::tuple { 1100, 800, "editor-1100x800-playing.png" }, std::tuple { 700, 500, "editor-700x500-playing.png" } })
    {
        editor.setSize (w, h);
        EXPECT_TRUE (writePng (editor.createComponentSnapshot (editor.getLocalBounds()), snapshotFile (name))) << name;
    }
    processor.stopPlayback();
}

TEST (EditorSnapshot, WritesPicturesOfAnIdeaEditedByHandAtTheMinimumAndTheMaximumSize)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    click (EditorTestAccess::generateAll (editor));
    click (EditorTestAccess::partSelect (editor, 1), juce::ModifierKeys::ctrlModifier);   // Chords and Melody
    // Set before any coordinates are asked for, because the positions of steps and pitches depend
    // on the roll's size.
    editor.setSize (1100, 800);

    // A melody note drawn high, another lifted an octave, quiet notes in the lane; a chord note added.
    auto& melody = EditorTestAccess::roll (editor, 1);
    const auto range = melody.getPitchRange();
    // The middle of step 2, one pitch below the top of the visible range.
    const juce::Point<float> empty { melody.xOfStep (2.5f), melody.yOfPitch (range.high - 1) };
    melody.mouseDown (mouseEvent (melody, empty, empty));
    melody.mouseUp (mouseEvent (melody, empty, empty));
    // A double-click is sent as the mouse would deliver it, after a first press and release.
    melody.mouseDoubleClick (mouseEvent (melody, empty, empty));
    // Proves that the note was really added. Labels count from 1, so this is history index 2, and
    // everything below builds on the edit.
    ASSERT_EQ (processor.getHistoryLabels()[processor.getHistoryIndex()], "3. Edit Melody");

    // Looked up after the addition, so the index counts the notes of the edited melody.
    const auto third = melody.noteBounds (3).getCentre();
    melody.mouseDown (mouseEvent (melody, third, third));
    melody.mouseUp (mouseEvent (melody, third, third));
    // Acts on the note selected by the click just before.
    melody.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));

    auto& lane = EditorTestAccess::velocityLane (editor, 1);
    for (size_t i : { 5u, 6u, 7u })
    {
        // The press lands on the bar at the height of velocity 100. Asking for the bar again in
        // each pass takes account of what the previous drag changed.
        const juce::Point<float> bar { lane.barBounds (i).getCentreX(), lane.yOfVelocity (100) };
        // The target velocity follows from the bar's index: 80 for bar 5, 90 for bar 6 and 100 for
        // bar 7. The x stays the same, so the drag doesn't wander onto a neighbouring bar.
        const juce::Point<float> low { bar.x, lane.yOfVelocity (30 + 10 * (int) i) };
        lane.mouseDown (mouseEvent (lane, bar, bar));
        // The second point is where the button went down, the first where the mouse is now.
        lane.mouseDrag (mouseEvent (lane, low, bar));
        lane.mouseUp (mouseEvent (lane, low, bar));
    }

    auto& chords = EditorTestAccess::roll (editor, 0);
    // Kept as a copy, so the edit below can't change the values used to aim it.
    const auto first = processor.getState().chords.front();
    // Half a step into the chord's second step and four semitones above the last pitch in its
    // list. For a chord starting at step 16 that is x at step 17.5.
    const juce::Point<float> inFirst { chords.xOfStep ((float) first.start + 1.5f), chords.yOfPitch (first.pitches.back() + 4) };
    chords.mouseDoubleClick (mouseEvent (chords, inFirst, inFirst));
    // The number is taken from the index and not fixed, so the check holds however many entries
    // the key press and the velocity drags left.
    ASSERT_EQ (processor.getHistoryLabels()[processor.getHistoryIndex()], juce::String (processor.getHistoryIndex() + 1) + ". Edit Chords");

    struct Size { int w, h; const char* name; };
    for (const auto& size : { Size { 700, 500, "editor-edited-700x500.png" }, Size { 1600, 1200, "editor-edited-1600x1200.png" } })
    {
        SCOPED_TRACE (size.name);
        editor.setSize (size.w, size.h);
        EXPECT_TRUE (lane.isVisible());
        // Even in the smallest window the lane must keep a usable height.
        EXPECT_GE (lane.getHeight(), 12);
        const auto file = snapshotFile (size.name);
        EXPECT_TRUE (writePng (editor.createComponentSnapshot (editor.getLocalBounds()), file)) << file.getFullPathName();
    }
}

TEST (EditorSnapshot, WritesPicturesOfTheDrumsRollAtTheMinimumTheInitialAndTheMaximumSize)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    click (EditorTestAccess::generateAll (editor));
    const auto drums = partIndex (Part::Drums);
    // A click without a modifier, so the drums are shown alone instead of beside another part.
    click (EditorTestAccess::partSelect (editor, drums));
    auto& roll = EditorTestAccess::roll (editor, drums);
    // The clap below is placed by its row, which needs the roll to show drum lanes.
    ASSERT_TRUE (roll.isLaneMode());

    // A clap drawn on the second beat, selected.
    editor.setSize (1100, 800);
    // With four steps to a beat, the second beat begins at step 4, and the half aims at the middle
    // of that step.
    const juce::Point<float> clap { roll.xOfStep (4.5f), roll.yOfPitch (drumMap::clap) };
    roll.mouseDown (mouseEvent (roll, clap, clap));
    roll.mouseUp (mouseEvent (roll, clap, clap));
    roll.mouseDoubleClick (mouseEvent (roll, clap, clap));
    // Just the ending is compared, which leaves the entry's number open.
    ASSERT_TRUE (processor.getHistoryLabels()[processor.getHistoryIndex()].endsWith (". Edit Drums"));

    struct Size { int w, h; const char* name; };
    for (const auto& size : { Size { 700, 500, "editor-drums-700x500.png" }, Size { 850, 600, "editor-drums-850x600.png" },
                              Size { 1600, 1200, "editor-drums-1600x1200.png" } })
    {
        SCOPED_TRACE (size.name);
        editor.setSize (size.w, size.h);
        // The rows must keep labels at each of the sizes, the minimum included.
        EXPECT_FALSE (roll.rowLabels().empty());
        const auto file = snapshotFile (size.name);
        EXPECT_TRUE (writePng (editor.createComponentSnapshot (editor.getLocalBounds()), file)) << file.getFullPathName();
    }
}

// KEYS on beside the Melody roll, where the strip is narrowest: the second chord's key held
// (lit in the strip and in the Chords roll), a black key and a bass key.
TEST (EditorSnapshot, WritesPicturesOfKeysOnAtTheMinimumAndTheMaximumSize)
{
    SorvelAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    SorvelAudioProcessorEditor editor (processor);
    click (EditorTestAccess::generateAll (editor));
    click (EditorTestAccess::partSelect (editor, 1), juce::ModifierKeys::ctrlModifier);
    click (EditorTestAccess::keys (editor));

    // The chord key last, so that it is the latest held.
    juce::AudioBuffer<float> buffer (2, 512);
    for (const auto& notes : { std::vector<int> { 36, 61 }, std::vector<int> { 50 } })
    {
        juce::MidiBuffer midi;
        for (const auto note : notes)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        editor.timerCallback();
    }
    ASSERT_TRUE (EditorTestAccess::keyboardStrip (editor).isLit (50));
    ASSERT_EQ (EditorTestAccess::roll (editor, 0).getKeysChord(), processor.getKeyIdeaChord (50));

    struct Size { int w, h; const char* name; };
    for (const auto& size : { Size { 700, 500, "editor-keys-700x500.png" }, Size { 1600, 1200, "editor-keys-1600x1200.png" } })
    {
        SCOPED_TRACE (size.name);
        editor.setSize (size.w, size.h);
        const auto file = snapshotFile (size.name);
        EXPECT_TRUE (writePng (editor.createComponentSnapshot (editor.getLocalBounds()), file)) << file.getFullPathName();
    }
    processor.releaseResources();
}

TEST (EditorSnapshot, WritesPicturesOfAChordsAlternativesAtTheMinimumAndTheMaximumSize)
{
    SorvelAudioProcessor processor;
    // Set before generating, so the idea is made with eight bars.
    processor.setBars (8);
    SorvelAudioProcessorEditor editor (processor);
    click (EditorTestAccess::generateAll (editor));
    auto& chords = EditorTestAccess::roll (editor, 0);

    struct Size { int w, h; const char* name; };
    for (const auto& size : { Size { 700, 500, "editor-alternatives-700x500.png" }, Size { 1600, 1200, "editor-alternatives-1600x1200.png" } })
    {
        SCOPED_TRACE (size.name);
        editor.setSize (size.w, size.h);

        // The third chord right-clicked, its fifth line under the mouse.
        const auto column = chords.chordColumn (2).toFloat();
        // Computed anew after each resize, because the chord's column moves and changes width with
        // the window.
        const juce::Point<float> inChord { column.getCentreX(), column.getCentreY() };
        // The right button is passed for the press and for the release, so both belong to the same
        // right-click.
        chords.mouseDown (mouseEvent (chords, inChord, inChord, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
        chords.mouseUp (mouseEvent (chords, inChord, inChord, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
        // Fetched again in each pass, after the click that opens it. A missing list ends the test
        // here instead of being dereferenced.
        auto* list = EditorTestAccess::chordAlternatives (editor);
        ASSERT_NE (list, nullptr);
        const auto line = list->lineBounds (4).getCentre().toFloat();
        // Lines count from 0, so 4 is the fifth. The empty modifiers mean no button is held: the
        // mouse hovers over the line without choosing it.
        list->mouseMove (mouseEvent (*list, line, line, {}));

        // Nothing of it is cut off: the box inside the window, the list inside the box, every line inside the list.
        const auto* box = EditorTestAccess::chordAlternativesBox (editor);
        // Each check compares a component's bounds with the local area of the one around it, so
        // the two rectangles share the same coordinates.
        EXPECT_TRUE (editor.getLocalBounds().contains (box->getBounds())) << box->getBounds().toString();
        EXPECT_TRUE (box->getLocalBounds().contains (list->getBoundsInParent())) << list->getBoundsInParent().toString();
        for (size_t i = 0; i < list->getAlternatives().size(); ++i)
            EXPECT_TRUE (list->getLocalBounds().contains (list->lineBounds ((int) i))) << i;

        const auto file = snapshotFile (size.name);
        EXPECT_TRUE (writePng (editor.createComponentSnapshot (editor.getLocalBounds()), file)) << file.getFullPathName();
    }
}

// A strummed, humanized idea: each roll draws its notes where they sound, off the grid (the
// chords' notes one after another), while clicks still hit the notes where they are written.
// The Chords roll without the feel comes first, for comparison.
TEST (EditorSnapshot, WritesAPictureOfAStrummedHumanizedIdeasRolls)
{
    MusicalState state;
    state.bars = 2;
    state.swing = 20;
    juce::Random random (2027);
    generateAllParts (state, random);
    state.feel = { 100, StrumDirection::Alternating, 100, 80, { true, true, true, true, true } };

    constexpr int width = 1100, height = 150;
    const auto labels = PianoRollComponent::chordLabelsFor (state.chords, state.key, modeOf (state));
    juce::Image picture (juce::Image::RGB, width, height * (numParts + 1), true);
    juce::Graphics g (picture);
    int movedInAll = 0;

    for (int row = 0; row <= numParts; ++row)
    {
        const auto part = allParts[(size_t) std::max (0, row - 1)];
        PianoRollComponent roll;
        roll.setSize (width, height);
        roll.setTitle (row == 0 ? juce::String ("Written") : juce::String (partInfo (part).name));
        if (part == Part::Chords)
            roll.setChords (state.chords, state.bars);
        else if (part == Part::Drums)
            roll.setDrumNotes (state.drums, state.bars);
        else
            roll.setNotes (*noteListFor (state, part), state.bars, false);
        roll.setChordLabels (labels, part == Part::Chords);
        if (row > 0)
            roll.setFeel (PianoRollComponent::feelFor (state, part));

        // Every note the feel moved is drawn off its written place; a click there still selects it.
        const auto feel = PianoRollComponent::feelFor (state, part);
        ASSERT_EQ (feel.size(), roll.getNotes().size());
        int moved = 0;
        for (size_t i = 0; i < feel.size(); ++i)
        {
            const auto drawn = roll.soundingBounds (i), written = roll.noteBounds (i);
            if (row == 0 || feel[i].startTicks == 0)
            {
                EXPECT_EQ (drawn.getX(), written.getX());
                continue;
            }
            ++moved;
            EXPECT_NEAR (drawn.getX() - written.getX(), (float) feel[i].startTicks / 120.0f * (written.getWidth() + 2.0f) / (float) roll.getNotes()[i].length, 0.01f);
        }
        movedInAll += moved;
        if (row > 0 && part == Part::Chords)
        {
            EXPECT_GT (moved, (int) feel.size() / 2);
        }

        const auto first = roll.noteBounds (0).getCentre();
        roll.mouseDown (mouseEvent (roll, first, first));
        roll.mouseUp (mouseEvent (roll, first, first));
        EXPECT_FALSE (roll.getSelection().empty()) << partInfo (part).name;
        roll.clearSelection();

        g.drawImageAt (roll.createComponentSnapshot (roll.getLocalBounds()), 0, row * height);
    }

    EXPECT_GT (movedInAll, 20);

    const auto file = snapshotFile ("rolls-strummed-humanized.png");
    EXPECT_TRUE (writePng (picture, file)) << file.getFullPathName();
}
