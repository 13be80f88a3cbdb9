// Editing in the piano rolls, driven as the user does it: mouse and key events on the
// editor's rolls and velocity lanes, checked in the processor's state and history, the
// saved project and the exported file.

#include "EditorTestSupport.h"

#include "analysis/ChordNaming.h"
#include "export/MidiFileBuilder.h"
#include "model/DrumMap.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using Access = EditorTestAccess;
    using Point = juce::Point<float>;
    using Mods = juce::ModifierKeys;

    const Mods left (Mods::leftButtonModifier);
    const Mods leftShift (Mods::leftButtonModifier | Mods::shiftModifier);
    const Mods leftCtrl (Mods::leftButtonModifier | Mods::ctrlModifier);
    const Mods leftAlt (Mods::leftButtonModifier | Mods::altModifier);

    // A bar each of Am, F, G and Em, twice.
    std::vector<ChordEvent> fourChords()
    {
        const std::vector<std::vector<int>> voicings { { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 }, { 52, 55, 59 } };
        std::vector<ChordEvent> chords;
        for (int bar = 0; bar < 8; ++bar)
            chords.push_back ({ 0, voicings[(size_t) bar % 4], bar * 16, 16 });
        return chords;
    }

    // Eight notes: note i is pitch 60 + 2i at step 8i, two steps long; velocities 90, 90, 90, 90, 80...
    std::vector<NoteEvent> eightNotes()
    {
        std::vector<NoteEvent> notes;
        for (int i = 0; i < 8; ++i)
            notes.push_back ({ 60 + 2 * i, 8 * i, 2, i < 4 ? 90 : 80 + i });
        return notes;
    }

    std::vector<juce::String> chordNames (const std::vector<ChordEvent>& chords)
    {
        std::vector<juce::String> names;
        for (const auto& chord : chords)
            names.push_back (quillfold::chordName (chord, 60, Mode::Major));
        return names;
    }

    bool holds (const std::vector<NoteEvent>& notes, const NoteEvent& note)
    {
        return std::find (notes.begin(), notes.end(), note) != notes.end();
    }

    struct RollEditing : ::testing::Test
    {
        SorvelAudioProcessor processor;
        std::unique_ptr<SorvelAudioProcessorEditor> editor;

        void SetUp() override
        {
            ASSERT_TRUE (processor.editChords (fourChords()));
            ASSERT_TRUE (processor.editPart (TrackKind::Melody, eightNotes()));
            processor.setPartLocked (TrackKind::Chords, false);
            processor.setPartLocked (TrackKind::Melody, false);

            editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
            pumpMessages();
            click (Access::partSelect (*editor, 1), juce::ModifierKeys::ctrlModifier);   // Chords and Melody side by side
            editor->setSize (1100, 800);
        }

        void TearDown() override { editor.reset(); }

        PianoRollComponent& chordRoll()  { return Access::roll (*editor, 0); }
        PianoRollComponent& melodyRoll() { return Access::roll (*editor, 1); }
        juce::String status()            { return Access::status (*editor).getText(); }
        int entries() const              { return processor.getHistoryLabels().size(); }
        juce::String lastEntry() const   { return processor.getHistoryLabels()[processor.getHistoryIndex()]; }

        // The middle of the cell of a step and a pitch.
        static Point cell (const PianoRollComponent& roll, int step, int pitch)
        {
            return { roll.xOfStep ((float) step + 0.5f), roll.yOfPitch (pitch) };
        }

        // How far `steps` and `semitones` are on the roll's grid.
        static Point offset (const PianoRollComponent& roll, float steps, float semitones)
        {
            return { roll.xOfStep (steps) - roll.xOfStep (0.0f), roll.yOfPitch (60 + (int) semitones) - roll.yOfPitch (60) };
        }

        static void clickAt (juce::Component& c, Point p, Mods mods = left)
        {
            c.mouseDown (mouseEvent (c, p, p, mods));
            c.mouseUp (mouseEvent (c, p, p, mods));
        }

        // A press, a drag in two moves, a release.
        static void drag (juce::Component& c, Point from, Point to, Mods mods = left)
        {
            c.mouseDown (mouseEvent (c, from, from, mods));
            c.mouseDrag (mouseEvent (c, from + (to - from) * 0.5f, from, mods));
            c.mouseDrag (mouseEvent (c, to, from, mods));
            c.mouseUp (mouseEvent (c, to, from, mods));
        }

        static void doubleClick (PianoRollComponent& roll, Point p)
        {
            clickAt (roll, p);
            roll.mouseDoubleClick (mouseEvent (roll, p, p));
        }

        static size_t indexOf (const PianoRollComponent& roll, const NoteEvent& note)
        {
            const auto& notes = roll.getNotes();
            const auto found = std::find (notes.begin(), notes.end(), note);
            EXPECT_NE (found, notes.end()) << note.pitch << " at " << note.start;
            return (size_t) std::distance (notes.begin(), found);
        }

        static bool press (PianoRollComponent& roll, int keyCode, Mods mods = {})
        {
            return roll.keyPressed (juce::KeyPress (keyCode, mods, 0));
        }

        // The notes of the part as DRAG exports them, at 120 ticks a step.
        std::vector<NoteEvent> exported (const juce::String& part)
        {
            const auto sequence = buildPartSequence (processor.getState(), part);
            std::vector<NoteEvent> notes;
            for (int i = 0; i < sequence.getNumEvents(); ++i)
            {
                const auto* event = sequence.getEventPointer (i);
                if (event->message.isNoteOn() && event->noteOffObject != nullptr)
                {
                    const auto start = (int) event->message.getTimeStamp();
                    const auto end = (int) event->noteOffObject->message.getTimeStamp();
                    notes.push_back ({ event->message.getNoteNumber(), start / midiExport::ticksPerStep,
                                       (end - start) / midiExport::ticksPerStep, (int) event->message.getVelocity() });
                }
            }
            return notes;
        }

        // The processor a project saved now restores.
        std::unique_ptr<SorvelAudioProcessor> reopened()
        {
            juce::MemoryBlock data;
            processor.getStateInformation (data);
            auto restored = std::make_unique<SorvelAudioProcessor>();
            restored->setStateInformation (data.getData(), (int) data.getSize());
            return restored;
        }
    };
}

// Draw, move, resize and delete in a note roll: each gesture is one "Edit Melody" entry,
// locks the part (LOCK lights up), and what the roll shows is the state, the project
// and the exported file.
TEST_F (RollEditing, DrawMoveResizeAndDeleteInANoteRoll)
{
    auto& roll = melodyRoll();
    const auto before = entries();

    // A double-click on an empty cell draws a step-long note at the part's usual velocity, selected.
    doubleClick (roll, cell (roll, 4, 71));
    EXPECT_TRUE (holds (processor.getState().melody, { 71, 4, 1, 90 }));
    EXPECT_EQ (entries(), before + 1);
    EXPECT_EQ (lastEntry(), juce::String (before + 1) + ". Edit Melody");
    EXPECT_TRUE (processor.isPartLocked (TrackKind::Melody));
    EXPECT_TRUE (Access::lock (*editor, 1).getToggleState());
    EXPECT_EQ (roll.getNotes(), processor.getState().melody);
    ASSERT_EQ (roll.getSelection().size(), 1u);
    EXPECT_EQ (roll.getNotes()[(size_t) roll.getSelection()[0]], (NoteEvent { 71, 4, 1, 90 }));
    EXPECT_TRUE (Access::regenerateSelection (*editor).isEnabled());

    // Dragging it moves it by whole steps and semitones.
    const auto drawn = (size_t) roll.getSelection()[0];
    drag (roll, roll.noteBounds (drawn).getCentre(), roll.noteBounds (drawn).getCentre() + offset (roll, 2.2f, 3.0f));
    EXPECT_TRUE (holds (processor.getState().melody, { 74, 6, 1, 90 }));
    EXPECT_FALSE (holds (processor.getState().melody, { 71, 4, 1, 90 }));
    EXPECT_EQ (entries(), before + 2);

    // With Shift, along the axis moved further only.
    const auto moved = (size_t) roll.getSelection()[0];
    drag (roll, roll.noteBounds (moved).getCentre(), roll.noteBounds (moved).getCentre() + offset (roll, 0.4f, 2.0f), leftShift);
    EXPECT_TRUE (holds (processor.getState().melody, { 76, 6, 1, 90 }));

    // The right edge resizes; the next note drawn takes that length.
    const auto third = roll.noteBounds (indexOf (roll, { 66, 24, 2, 90 }));
    drag (roll, { third.getRight() - 1.0f, third.getCentreY() }, Point { third.getRight() - 1.0f, third.getCentreY() } + offset (roll, 3.0f, 0.0f));
    EXPECT_TRUE (holds (processor.getState().melody, { 66, 24, 5, 90 }));
    EXPECT_EQ (roll.getDrawLength(), 5);
    doubleClick (roll, cell (roll, 100, 62));
    EXPECT_TRUE (holds (processor.getState().melody, { 62, 100, 5, 90 }));

    // Delete and Backspace remove the selection.
    const auto count = processor.getState().melody.size();
    EXPECT_TRUE (press (roll, juce::KeyPress::deleteKey));
    EXPECT_EQ (processor.getState().melody.size(), count - 1);
    EXPECT_FALSE (holds (processor.getState().melody, { 62, 100, 5, 90 }));
    clickAt (roll, roll.noteBounds (0).getCentre());
    EXPECT_TRUE (press (roll, juce::KeyPress::backspaceKey));
    EXPECT_EQ (processor.getState().melody.size(), count - 2);
    EXPECT_EQ (lastEntry(), juce::String (entries()) + ". Edit Melody");

    // The project and the export hold exactly what the roll shows.
    const auto shown = roll.getNotes();
    EXPECT_EQ (reopened()->getState().melody, shown);
    const auto file = exported ("Melody");
    EXPECT_EQ (file.size(), shown.size());
    for (const auto& note : shown)
        EXPECT_TRUE (holds (file, note)) << note.pitch << " at " << note.start;

    // A drag from empty space still selects by rectangle, and a click or Ctrl+click still selects.
    drag (roll, cell (roll, 15, 84), cell (roll, 60, 60));
    EXPECT_EQ (processor.getState().melody, shown);
    EXPECT_FALSE (roll.getSelection().empty());
    clickAt (roll, roll.noteBounds (1).getCentre());
    clickAt (roll, roll.noteBounds (2).getCentre(), leftCtrl);
    EXPECT_EQ (roll.getSelection(), (std::vector<int> { 1, 2 }));
}

// The drums roll's rows are the drum map's lanes: a note drawn in a lane is that
// instrument, a note dragged or nudged up or down goes from lane to lane (an imported
// note off the map has a lane of its own, on the way), and every edit is one "Edit Drums"
// entry that locks the drums.
TEST_F (RollEditing, TheDrumsRollEditsTheDrumsLaneByLane)
{
    const std::vector<NoteEvent> drums { { drumMap::kick, 0, 1, 110 }, { drumMap::closedHat, 2, 1, 80 },
                                         { drumMap::snare, 4, 1, 100 }, { 40, 6, 1, 90 } };   // 40: off the map
    ASSERT_TRUE (processor.editPart (TrackKind::Drums, drums));
    processor.setPartLocked (TrackKind::Drums, false);
    editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
    editor->setSize (1100, 800);
    click (Access::partSelect (*editor, partIndex (Part::Drums)));

    auto& roll = Access::roll (*editor, partIndex (Part::Drums));
    ASSERT_EQ (Access::shownRolls (*editor), (std::vector<int> { partIndex (Part::Drums) }));
    ASSERT_TRUE (roll.isLaneMode());
    EXPECT_EQ (roll.getNotes(), processor.getState().drums);
    EXPECT_EQ (roll.getRows().size(), drumMap::numInstruments + 1);
    juce::StringArray names;
    for (const auto& label : roll.rowLabels())
        names.add (label.text);
    EXPECT_EQ (names, juce::StringArray ({ "Ride", "Crash", "High Tom", "Open Hat", "Mid Tom", "Pedal Hat", "Closed Hat",
                                           "Low Tom", "E2", "Clap", "Snare", "Side Stick", "Kick" }));

    const auto before = entries();
    const auto lane = roll.yOfPitch (drumMap::sideStick) - roll.yOfPitch (drumMap::kick);   // one lane up

    // Drawn in the Clap lane: a clap at the drums' usual velocity.
    doubleClick (roll, cell (roll, 8, drumMap::clap));
    EXPECT_TRUE (holds (processor.getState().drums, { drumMap::clap, 8, 1, 80 }));
    EXPECT_EQ (lastEntry(), juce::String (before + 1) + ". Edit Drums");
    EXPECT_TRUE (processor.isPartLocked (TrackKind::Drums));
    EXPECT_TRUE (Access::lock (*editor, partIndex (Part::Drums)).getToggleState());
    EXPECT_EQ (roll.getNotes(), processor.getState().drums);

    // The closed hat dragged two lanes up and a step on: the mid tom, not two semitones higher.
    const auto hat = roll.noteBounds (indexOf (roll, { drumMap::closedHat, 2, 1, 80 })).getCentre();
    drag (roll, hat, hat + Point { offset (roll, 1.2f, 0.0f).x, 2.0f * lane });
    EXPECT_TRUE (holds (processor.getState().drums, { drumMap::midTom, 3, 1, 80 }));
    EXPECT_FALSE (holds (processor.getState().drums, { drumMap::closedHat, 2, 1, 80 }));

    // Up a lane with the arrow: the open hat; Shift moves a lane too.
    EXPECT_TRUE (press (roll, juce::KeyPress::upKey));
    EXPECT_TRUE (holds (processor.getState().drums, { drumMap::openHat, 3, 1, 80 }));
    EXPECT_TRUE (press (roll, juce::KeyPress::downKey, Mods::shiftModifier));
    EXPECT_TRUE (holds (processor.getState().drums, { drumMap::midTom, 3, 1, 80 }));

    // The snare two lanes up passes the clap to the lane of the note off the map.
    clickAt (roll, roll.noteBounds (indexOf (roll, { drumMap::snare, 4, 1, 100 })).getCentre());
    EXPECT_TRUE (press (roll, juce::KeyPress::upKey));
    EXPECT_TRUE (press (roll, juce::KeyPress::upKey));
    EXPECT_TRUE (holds (processor.getState().drums, { 40, 4, 1, 100 }));

    // No lane beyond the top: the ride stays the highest.
    clickAt (roll, roll.noteBounds (indexOf (roll, { drumMap::kick, 0, 1, 110 })).getCentre());
    drag (roll, roll.noteBounds (indexOf (roll, { drumMap::kick, 0, 1, 110 })).getCentre(),
          roll.noteBounds (indexOf (roll, { drumMap::kick, 0, 1, 110 })).getCentre() + Point { 0.0f, 30.0f * lane });
    EXPECT_TRUE (holds (processor.getState().drums, { drumMap::ride, 0, 1, 110 }));

    // Deleting both notes off the map takes their lane away.
    clickAt (roll, roll.noteBounds (indexOf (roll, { 40, 4, 1, 100 })).getCentre());
    clickAt (roll, roll.noteBounds (indexOf (roll, { 40, 6, 1, 90 })).getCentre(), leftCtrl);
    EXPECT_TRUE (press (roll, juce::KeyPress::deleteKey));
    for (const auto& note : processor.getState().drums)
        EXPECT_TRUE (drumMap::isOnMap (note.pitch)) << note.pitch;
    EXPECT_EQ (roll.getRows().size(), drumMap::numInstruments);

    EXPECT_EQ (lastEntry(), juce::String (entries()) + ". Edit Drums");
    EXPECT_EQ (roll.getNotes(), processor.getState().drums);
    EXPECT_EQ (reopened()->getState().drums, processor.getState().drums);
    EXPECT_EQ (processor.getState().melody, eightNotes());   // the other parts as they were
}

// A note moved onto one of its pitch, by a drag or by the arrow keys, becomes one with
// it (as loud as the one first in the part, as long as the longer), selected; a drum hit
// dragged onto another lane's hit likewise. The project and the exported file hold the
// one note, with no note of no length and no stray note-off.
TEST_F (RollEditing, ANoteMovedOntoOneOfItsPitchBecomesOneWithIt)
{
    auto& roll = melodyRoll();

    // The second note (62 at step 8) dragged onto the first (60 at step 0).
    const auto second = roll.noteBounds (1).getCentre();
    drag (roll, second, second + offset (roll, -8.0f, -2.0f));
    auto melody = processor.getState().melody;
    ASSERT_EQ (melody.size(), 7u);
    EXPECT_EQ (melody[0], (NoteEvent { 60, 0, 2, 90 }));
    EXPECT_EQ (roll.getNotes(), melody);
    EXPECT_EQ (roll.getSelection(), (std::vector<int> { 0 }));

    // The third note (64 at step 16) taken down to 60 with the arrows, then a bar back onto it.
    clickAt (roll, roll.noteBounds (indexOf (roll, { 64, 16, 2, 90 })).getCentre());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (press (roll, juce::KeyPress::downKey));
    EXPECT_TRUE (press (roll, juce::KeyPress::leftKey, Mods::shiftModifier));
    melody = processor.getState().melody;
    ASSERT_EQ (melody.size(), 6u);
    EXPECT_EQ (melody[0], (NoteEvent { 60, 0, 2, 90 }));
    EXPECT_EQ (melody[1].start, 24);
    EXPECT_EQ (roll.getNotes(), melody);
    EXPECT_EQ (roll.getSelection(), (std::vector<int> { 0 }));
    EXPECT_EQ (exported ("Melody"), melody);
    EXPECT_EQ (reopened()->getState().melody, melody);

    // A kick dragged two lanes up onto the snare of its step.
    ASSERT_TRUE (processor.editPart (TrackKind::Drums, { { drumMap::kick, 0, 1, 110 }, { drumMap::snare, 0, 1, 100 },
                                                          { drumMap::closedHat, 0, 1, 80 } }));
    editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
    editor->setSize (1100, 800);
    click (Access::partSelect (*editor, partIndex (Part::Drums)));
    auto& drums = Access::roll (*editor, partIndex (Part::Drums));
    const auto lane = drums.yOfPitch (drumMap::sideStick) - drums.yOfPitch (drumMap::kick);
    const auto kick = drums.noteBounds (indexOf (drums, { drumMap::kick, 0, 1, 110 })).getCentre();
    drag (drums, kick, kick + Point { 0.0f, 2.0f * lane });
    EXPECT_EQ (processor.getState().drums, (std::vector<NoteEvent> { { drumMap::snare, 0, 1, 110 }, { drumMap::closedHat, 0, 1, 80 } }));
    EXPECT_EQ (drums.getNotes(), processor.getState().drums);
    EXPECT_EQ (exported ("Drums"), processor.getState().drums);
}

// Ctrl/Cmd+A then Delete in the Chords roll would leave no chord: the chords stay, and
// the status line says why.
TEST_F (RollEditing, DeletingEveryChordSaysWhyItCannotBe)
{
    auto& roll = chordRoll();
    const auto state = processor.getState();
    const auto before = entries();

    EXPECT_TRUE (press (roll, 'a', Mods::commandModifier));
    EXPECT_TRUE (press (roll, juce::KeyPress::deleteKey));
    EXPECT_EQ (processor.getState(), state);
    EXPECT_EQ (entries(), before);
    EXPECT_EQ (status(), "The chords cannot all be deleted: an idea keeps at least one chord for its other parts to follow");
    EXPECT_EQ (roll.getSelection().size(), roll.getNotes().size());
}

// The velocity lane: a press on a note's bar sets that note's velocity to the height
// pressed, the other selected notes follow by as much, and the release is one entry.
// Alt+drag on a note does the same in the roll.
TEST_F (RollEditing, TheVelocityLaneAndAltDragSetVelocities)
{
    auto& roll = melodyRoll();
    auto& lane = Access::velocityLane (*editor, 1);
    ASSERT_TRUE (lane.isVisible());
    EXPECT_EQ (lane.getX(), roll.getX());

    clickAt (roll, roll.noteBounds (0).getCentre());
    clickAt (roll, roll.noteBounds (1).getCentre(), leftCtrl);
    const auto before = entries();

    const auto bar = lane.barBounds (1);
    const Point from { bar.getCentreX(), lane.yOfVelocity (90) };
    drag (lane, from, { bar.getCentreX(), lane.yOfVelocity (110) });
    auto melody = processor.getState().melody;
    EXPECT_EQ (melody[1].velocity, lane.velocityAtY (lane.yOfVelocity (110)));
    EXPECT_NEAR (melody[1].velocity, 110, 1);
    EXPECT_EQ (melody[0].velocity, melody[1].velocity);   // selected, moved by as much
    EXPECT_EQ (melody[2].velocity, 90);
    EXPECT_EQ (entries(), before + 1);
    EXPECT_EQ (lastEntry(), juce::String (before + 1) + ". Edit Melody");

    // A bar of a note outside the selection takes that note alone; velocities stay within 1..127.
    const auto seventh = lane.barBounds (7);
    drag (lane, { seventh.getCentreX(), lane.yOfVelocity (87) }, { seventh.getCentreX(), (float) lane.getHeight() + 50.0f });
    melody = processor.getState().melody;
    EXPECT_EQ (melody[7].velocity, 1);
    EXPECT_EQ (melody[0].velocity, melody[1].velocity);
    EXPECT_EQ (roll.getSelection(), (std::vector<int> { 7 }));

    // Alt+drag up in the roll: a velocity a pixel higher for each pixel.
    const auto note = roll.noteBounds (2).getCentre();
    drag (roll, note, note.translated (0.0f, -20.0f), leftAlt);
    EXPECT_EQ (processor.getState().melody[2].velocity, 110);
    EXPECT_EQ (processor.getState().melody[2].start, 16);
    EXPECT_EQ (reopened()->getState().melody, processor.getState().melody);

    // The Chords roll's lane shows the chords' one velocity and takes no gesture.
    auto& chordLane = Access::velocityLane (*editor, 0);
    const auto chords = processor.getState().chords;
    drag (chordLane, { chordLane.barBounds (0).getCentreX(), 5.0f }, { chordLane.barBounds (0).getCentreX(), 20.0f });
    EXPECT_EQ (processor.getState().chords, chords);
    EXPECT_EQ (chordRoll().getNotes()[0].velocity, midiExport::chordVelocity);
}

// Arrow keys move the selection by a step or a semitone (Shift: a bar or an octave); a
// quick run of them on the same notes is one entry. Ctrl/Cmd+A selects every note, and
// Ctrl/Cmd+Z and Ctrl/Cmd+Shift+Z go back and forward through the history.
TEST_F (RollEditing, KeysNudgeSelectAllAndStepThroughTheHistory)
{
    auto& roll = melodyRoll();
    clickAt (roll, roll.noteBounds (2).getCentre());
    const auto before = entries();
    const auto original = processor.getState();

    EXPECT_TRUE (press (roll, juce::KeyPress::rightKey));
    EXPECT_TRUE (press (roll, juce::KeyPress::rightKey));
    EXPECT_TRUE (press (roll, juce::KeyPress::upKey));
    EXPECT_TRUE (press (roll, juce::KeyPress::upKey, Mods::shiftModifier));
    EXPECT_TRUE (holds (processor.getState().melody, { 64 + 13, 18, 2, 90 }));
    EXPECT_EQ (entries(), before + 1);

    // A new selection starts a new run.
    clickAt (roll, roll.noteBounds (0).getCentre());
    EXPECT_TRUE (press (roll, juce::KeyPress::rightKey, Mods::shiftModifier));
    EXPECT_TRUE (holds (processor.getState().melody, { 60, 16, 2, 90 }));
    EXPECT_EQ (entries(), before + 2);

    // Moves are kept inside the idea: the last note cannot leave its end.
    EXPECT_TRUE (press (roll, 'a', Mods::commandModifier));
    EXPECT_EQ (roll.getSelection().size(), roll.getNotes().size());
    const auto allIn = processor.getState();
    for (int i = 0; i < 10; ++i)
        press (roll, juce::KeyPress::rightKey, Mods::shiftModifier);
    for (const auto& note : processor.getState().melody)
        EXPECT_LE (note.start + note.length, 128);
    EXPECT_EQ (processor.getState().melody.back().start + processor.getState().melody.back().length, 128);

    // Undo steps back one entry at a time, redo forward, as PREVIOUS and NEXT.
    EXPECT_TRUE (press (roll, 'z', Mods::commandModifier));
    EXPECT_EQ (processor.getState().melody, allIn.melody);
    EXPECT_TRUE (press (roll, 'z', Mods::commandModifier));
    EXPECT_TRUE (press (roll, 'z', Mods::commandModifier));
    EXPECT_EQ (processor.getState().melody, original.melody);
    EXPECT_EQ (roll.getNotes(), original.melody);
    EXPECT_TRUE (press (roll, 'z', Mods (Mods::commandModifier | Mods::shiftModifier)));
    EXPECT_TRUE (holds (processor.getState().melody, { 64 + 13, 18, 2, 90 }));
    EXPECT_EQ (Access::historyBox (*editor).getText(), lastEntry());
}

// The Chords roll edits whole chords and keeps them tiling the idea: a chord dragged
// moves with both its boundaries, resizing a chord's end moves the next chord's start,
// a deleted chord's time goes to the chord before, a note drawn inside a chord joins its
// voicing. The names follow: kept when only moved, transposed with the chord, read
// anew when the notes change.
TEST_F (RollEditing, TheChordsRollEditsWholeChordsThatKeepTilingTheIdea)
{
    auto& roll = chordRoll();
    const auto names = chordNames (processor.getState().chords);
    ASSERT_EQ (names, (std::vector<juce::String> { "Am", "F", "G", "Em", "Am", "F", "G", "Em" }));
    const auto firstOf = [&] (int chord) { return (size_t) rollEdits::firstNoteOf (processor.getState().chords, chord); };
    const auto before = entries();

    // The third chord, G, dragged a quarter note later and a whole tone up.
    const auto g = roll.noteBounds (firstOf (2)).getCentre();
    drag (roll, g, g + offset (roll, 4.0f, 2.0f));
    auto chords = processor.getState().chords;
    EXPECT_EQ (chordNames (chords), (std::vector<juce::String> { "Am", "F", "A", "Em", "Am", "F", "G", "Em" }));
    EXPECT_EQ (chords[1].start, 16);
    EXPECT_EQ (chords[1].length, 20);
    EXPECT_EQ (chords[2].start, 36);
    EXPECT_EQ (chords[2].length, 16);
    EXPECT_EQ (chords[2].pitches, (std::vector<int> { 57, 61, 64 }));
    EXPECT_EQ (chords[3].start, 52);
    EXPECT_EQ (chords[3].length, 12);
    EXPECT_EQ (lastEntry(), juce::String (before + 1) + ". Edit Chords");
    EXPECT_TRUE (Access::lock (*editor, 0).getToggleState());
    EXPECT_EQ (roll.getSelection(), rollEdits::notesOfChords (chords, { 2 }));

    // The first chord's end dragged a bar... as far as the next chord leaves a step.
    const auto am = roll.noteBounds (firstOf (0));
    drag (roll, { am.getRight() - 1.0f, am.getCentreY() }, Point { am.getRight() - 1.0f, am.getCentreY() } + offset (roll, 30.0f, 0.0f));
    chords = processor.getState().chords;
    EXPECT_EQ (chords[0].length, 35);
    EXPECT_EQ (chords[1].start, 35);
    EXPECT_EQ (chords[1].length, 1);

    // The fourth chord deleted: the A before it lasts until the next.
    clickAt (roll, roll.noteBounds (firstOf (3)).getCentre());
    EXPECT_TRUE (press (roll, juce::KeyPress::deleteKey));
    chords = processor.getState().chords;
    ASSERT_EQ (chords.size(), 7u);
    EXPECT_EQ (chordNames (chords), (std::vector<juce::String> { "Am", "F", "A", "Am", "F", "G", "Em" }));
    EXPECT_EQ (chords[2].start, 36);
    EXPECT_EQ (chords[2].length, 28);

    // An E drawn inside the F of bar six joins its voicing: Fmaj7.
    doubleClick (roll, cell (roll, 84, 64));
    chords = processor.getState().chords;
    EXPECT_EQ (chords[4].pitches, (std::vector<int> { 53, 57, 60, 64 }));
    EXPECT_EQ (quillfold::chordName (chords[4], 60, Mode::Major), "Fmaj7");
    EXPECT_EQ (chords.size(), 7u);

    // Up and down arrows transpose the selected chord; left and right move it in time.
    EXPECT_TRUE (press (roll, juce::KeyPress::downKey, Mods::shiftModifier));
    EXPECT_EQ (processor.getState().chords[4].pitches, (std::vector<int> { 41, 45, 48, 52 }));
    EXPECT_EQ (quillfold::chordName (processor.getState().chords[4], 60, Mode::Major), "Fmaj7");
    EXPECT_TRUE (press (roll, juce::KeyPress::leftKey));
    EXPECT_EQ (processor.getState().chords[4].start, 79);

    // Every chord edit tiles the idea; the project and the export hold it as shown.
    chords = processor.getState().chords;
    EXPECT_EQ (chords.front().start, 0);
    for (size_t c = 1; c < chords.size(); ++c)
        EXPECT_EQ (chords[c].start, chords[c - 1].start + chords[c - 1].length);
    EXPECT_EQ (chords.back().start + chords.back().length, 128);
    EXPECT_EQ (reopened()->getState().chords, chords);
    EXPECT_EQ (exported ("Chords").size(), roll.getNotes().size());
    for (const auto& note : roll.getNotes())
        EXPECT_TRUE (holds (exported ("Chords"), note));

    // Undo through the chord edits back to the chords before them.
    for (int i = 0; i < 6; ++i)
        press (roll, 'z', Mods::commandModifier);
    EXPECT_EQ (chordNames (processor.getState().chords), names);
}

// While a note is dragged the roll only shows where it would go, repainting around it;
// the processor hears of it once, at the release.
TEST_F (RollEditing, ADragIsDrawnLocallyAndReachesTheProcessorAtTheRelease)
{
    auto& roll = melodyRoll();
    const auto state = processor.getState();
    const auto from = roll.noteBounds (3).getCentre();
    clickAt (roll, from);

    roll.mouseDown (mouseEvent (roll, from, from));
    EXPECT_EQ (roll.getShownNotes(), state.melody);   // a press alone moves nothing
    const auto to = from + offset (roll, 5.0f, 4.0f);
    roll.mouseDrag (mouseEvent (roll, to, from));
    EXPECT_EQ (processor.getState(), state);
    EXPECT_EQ (roll.getShownNotes()[3], (NoteEvent { 70, 29, 2, 90 }));
    EXPECT_EQ (roll.getNotes()[3], state.melody[3]);

    const auto area = roll.getLastRepaintArea();
    EXPECT_TRUE (area.toFloat().contains (roll.noteBounds (3)));
    EXPECT_LT (area.getWidth() * area.getHeight(), roll.getWidth() * roll.getHeight() / 10);

    // What the roll paints is the moved note.
    const auto image = roll.createComponentSnapshot (roll.getLocalBounds());
    const auto movedCentre = cell (roll, 29, 70).translated (roll.xOfStep (1.0f) - roll.xOfStep (0.5f), 0.0f);
    EXPECT_EQ (image.getPixelAt ((int) movedCentre.x, (int) movedCentre.y), juce::Colour (0xffffc857));
    EXPECT_NE (image.getPixelAt ((int) from.x, (int) from.y), juce::Colour (0xffffc857));

    roll.mouseUp (mouseEvent (roll, to, from));
    EXPECT_TRUE (holds (processor.getState().melody, { 70, 29, 2, 90 }));
    EXPECT_EQ (roll.getShownNotes(), processor.getState().melody);

    // A press on the selection without a drag changes nothing, and neither does a drag back to where it began.
    const auto edits = entries();
    const auto back = roll.noteBounds ((size_t) roll.getSelection()[0]).getCentre();
    drag (roll, back, back + offset (roll, 0.2f, 0.0f));
    EXPECT_EQ (entries(), edits);
}

// REGENERATE SELECTION of other notes keeps an edit made in the roll.
TEST_F (RollEditing, RegeneratingOtherNotesKeepsAnEditMadeInTheRoll)
{
    auto& roll = melodyRoll();
    clickAt (roll, roll.noteBounds (0).getCentre());
    press (roll, juce::KeyPress::upKey, Mods::shiftModifier);
    ASSERT_EQ (processor.getState().melody[0], (NoteEvent { 72, 0, 2, 90 }));

    clickAt (roll, roll.noteBounds (6).getCentre());
    clickAt (roll, roll.noteBounds (7).getCentre(), leftCtrl);
    click (Access::regenerateSelection (*editor));
    EXPECT_EQ (processor.getState().melody[0], (NoteEvent { 72, 0, 2, 90 }));
    EXPECT_EQ (lastEntry(), juce::String (entries()) + ". Regenerate Selection");
}

// A note drawn or moved sounds once through the part's preview, here into MIDI OUT,
// with the preview stopped.
TEST_F (RollEditing, ANoteDrawnOrMovedIsHeardOnce)
{
    processor.setMidiOut (true);
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    const auto heard = [&]
    {
        std::vector<std::pair<int, int>> notes;   // (channel, pitch) of each note-on
        for (int block = 0; block < 40; ++block)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            for (const auto metadata : midi)
                if (metadata.getMessage().isNoteOn())
                    notes.push_back ({ metadata.getMessage().getChannel(), metadata.getMessage().getNoteNumber() });
        }
        return notes;
    };

    auto& roll = melodyRoll();
    doubleClick (roll, cell (roll, 4, 71));
    EXPECT_EQ (heard(), (std::vector<std::pair<int, int>> { { 2, 71 } }));

    const auto drawn = roll.noteBounds ((size_t) roll.getSelection()[0]).getCentre();
    drag (roll, drawn, drawn + offset (roll, 0.0f, -2.0f));
    EXPECT_EQ (heard(), (std::vector<std::pair<int, int>> { { 2, 69 } }));

    // A chord note drawn: the chords' channel.
    doubleClick (chordRoll(), cell (chordRoll(), 20, 64));
    EXPECT_EQ (heard(), (std::vector<std::pair<int, int>> { { 1, 64 } }));
    EXPECT_FALSE (processor.isPlaying());
}

// Alt+click takes one note of a chord: an arrow moves it alone, Delete takes it out of
// the voicing, and the chord is named from the notes it then sounds.
TEST_F (RollEditing, OneNoteOfAChordChangesItsVoicing)
{
    auto& roll = chordRoll();
    clickAt (roll, roll.noteBounds (5).getCentre(), leftAlt);   // the C of the F chord
    EXPECT_EQ (roll.getSelection(), (std::vector<int> { 5 }));
    const auto before = entries();

    press (roll, juce::KeyPress::upKey);
    press (roll, juce::KeyPress::upKey);
    auto chords = processor.getState().chords;
    EXPECT_EQ (chords[1].pitches, (std::vector<int> { 53, 57, 62 }));
    EXPECT_EQ (quillfold::chordName (chords[1], 60, Mode::Major), "Dm");
    EXPECT_EQ (chords[0], processor.getState().chords[0]);
    EXPECT_EQ (entries(), before + 1);
    EXPECT_EQ (roll.getSelection(), (std::vector<int> { 5 }));

    press (roll, juce::KeyPress::deleteKey);
    chords = processor.getState().chords;
    EXPECT_EQ (chords[1].pitches, (std::vector<int> { 53, 57 }));
    EXPECT_EQ (chords.size(), 8u);
}

// After LENGTH changes, a part made for the old length takes no edit until it is
// generated again, and the status line says so.
TEST_F (RollEditing, APartMadeForAnotherLengthSaysWhyItTakesNoEdit)
{
    Access::barsSlider (*editor).setValue (16, juce::sendNotificationSync);
    ASSERT_EQ (processor.getState().bars, 16);
    const auto state = processor.getState();

    auto& roll = chordRoll();
    clickAt (roll, roll.noteBounds (0).getCentre());
    press (roll, juce::KeyPress::upKey);
    EXPECT_EQ (processor.getState(), state);
    EXPECT_TRUE (status().startsWith ("Chords was made for another length than the idea's 16 bars")) << status();

    // The melody's eight bars lie inside sixteen: it takes edits.
    auto& melody = melodyRoll();
    clickAt (melody, melody.noteBounds (0).getCentre());
    press (melody, juce::KeyPress::upKey);
    EXPECT_EQ (processor.getState().melody[0].pitch, 61);
}
