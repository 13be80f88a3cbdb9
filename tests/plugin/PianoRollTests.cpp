#include "EditorTestSupport.h"

#include "editor/PianoRollComponent.h"
#include "model/DrumMap.h"

#include <gtest/gtest.h>

namespace
{
    using Point = juce::Point<float>;
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    struct PianoRollTest : ::testing::Test
    {
        PianoRollComponent roll;
        int changes = 0;

        void SetUp() override
        {
            roll.setSize (718, 175);   // a grid of 666 by 154 pixels
            roll.onSelectionChanged = [this] { ++changes; };
        }

        // Notes at distinct places: note i has pitch 50 + 2i and starts at step 8i.
        void setSpreadNotes (int count)
        {
            std::vector<NoteEvent> notes;
            for (int i = 0; i < count; ++i)
                notes.push_back ({ 50 + 2 * i, 8 * i, 4, 100 });
            roll.setNotes (notes, 8, false);
        }

        Point centreOf (size_t index) const { return roll.noteBounds (index).getCentre(); }

        void clickAt (Point p, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
        {
            roll.mouseDown (mouseEvent (roll, p, p, mods));
            roll.mouseUp (mouseEvent (roll, p, p, mods));
        }

        void dragFromTo (Point from, Point to, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
        {
            roll.mouseDown (mouseEvent (roll, from, from, mods));
            roll.mouseDrag (mouseEvent (roll, to, from, mods));
            roll.mouseUp (mouseEvent (roll, to, from, mods));
        }

        std::vector<int> selection() const { return roll.getSelection(); }
    };
}

TEST_F (PianoRollTest, NoteGeometryAt718By175)
{
    roll.setNotes ({ { 60, 0, 4, 100 } }, 8, false);
    const auto r = roll.noteBounds (0);

    // C3 to C5: gridW 666, gridH 154, rowH 154 / 25, stepW 5.203125.
    EXPECT_EQ (roll.getPitchRange(), (PianoRollComponent::PitchRange { 48, 72 }));
    EXPECT_FLOAT_EQ (r.getX(), 45.0f);
    EXPECT_FLOAT_EQ (r.getRight(), 45.0f + 4 * 5.203125f - 2.0f);
    EXPECT_NEAR (r.getY(), 12.0f * 154.0f / 25.0f + 19.0f, 1e-4f);
    EXPECT_NEAR (r.getHeight(), 154.0f / 25.0f - 2.0f, 1e-4f);
}

TEST (PianoRollRange, FitsTheNotesWithWholeOctavesAndAtLeastOneAndAHalf)
{
    using Range = PianoRollComponent::PitchRange;
    const auto notesAt = [] (std::vector<int> pitches)
    {
        std::vector<NoteEvent> notes;
        for (auto p : pitches)
            notes.push_back ({ p, 0, 4, 100 });
        return notes;
    };

    struct Case { std::vector<int> pitches; Range expected; };
    const Case cases[] = {
        { {},            { 48, 72 } },    // nothing to show: C3 to C5
        { { 60 },        { 48, 72 } },    // one note: two octaves around it
        { { 40, 41 },    { 24, 48 } },    // widened below, where the notes had less room
        { { 57, 58 },    { 48, 72 } },    // widened above
        { { 38, 57 },    { 36, 60 } },    // two semitones kept free at each edge
        { { 37, 58 },    { 24, 60 } },
        { { 36, 96 },    { 24, 108 } },   // the old fixed range needs an octave more on each side
        { { 0, 2 },      { 0, 24 } },     // kept within MIDI's pitches
        { { 125, 127 },  { 108, 127 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PianoRollComponent::pitchRangeFor (notesAt (c.pitches)), c.expected) << c.pitches.size();
}

// The rows follow the range: the notes fill the grid's height, the octave
// labels move with them, and clicks and rectangles hit exactly the notes drawn.
TEST_F (PianoRollTest, HitTestingFollowsTheFittedRange)
{
    roll.setNotes ({ { 64, 0, 16, 100 }, { 76, 16, 16, 100 } }, 8, false);   // E4 and E5: C4 to C6
    ASSERT_EQ (roll.getPitchRange(), (PianoRollComponent::PitchRange { 60, 84 }));

    const auto rowH = 154.0f / 25.0f;
    EXPECT_NEAR (roll.noteBounds (0).getY(), 18.0f + 20.0f * rowH + 1.0f, 1e-4f);
    EXPECT_NEAR (roll.noteBounds (1).getY(), 18.0f + 8.0f * rowH + 1.0f, 1e-4f);

    const auto image = roll.createComponentSnapshot (roll.getLocalBounds());
    for (size_t i = 0; i < 2; ++i)
    {
        const auto r = roll.noteBounds (i);
        // Drawn where it is hit: inside the rectangle the note colour, just outside not.
        EXPECT_EQ (image.getPixelAt ((int) r.getCentreX(), (int) r.getCentreY()), juce::Colour (0xffd7a5ff));
        EXPECT_NE (image.getPixelAt ((int) r.getCentreX(), (int) r.getBottom() + 2), juce::Colour (0xffd7a5ff));

        clickAt (r.getCentre());
        EXPECT_EQ (selection(), (std::vector<int> { (int) i }));
        clickAt ({ r.getCentreX(), r.getBottom() + 1.5f });
        EXPECT_TRUE (selection().empty());
    }

    // A rectangle touching only the upper note's bottom edge selects it alone.
    const auto upper = roll.noteBounds (1);
    dragFromTo ({ upper.getX() - 4.0f, upper.getBottom() - 0.5f }, { upper.getRight() + 4.0f, upper.getBottom() + 20.0f });
    EXPECT_EQ (selection(), (std::vector<int> { 1 }));
}

TEST_F (PianoRollTest, TheRangeWaitsWhileTheMouseIsDown)
{
    setSpreadNotes (4);   // pitches 50 to 56
    const auto before = roll.getPitchRange();
    const auto start = centreOf (0);
    roll.mouseDown (mouseEvent (roll, start, start));

    // New notes far higher arrive during the press: the grid keeps its rows.
    roll.setNotes ({ { 50, 0, 4, 100 }, { 90, 8, 4, 100 } }, 8, false);
    EXPECT_EQ (roll.getPitchRange(), before);
    const auto end = start.translated (10.0f, 10.0f);
    roll.mouseDrag (mouseEvent (roll, end, start));
    EXPECT_EQ (selection(), (std::vector<int> { 0 }));

    roll.mouseUp (mouseEvent (roll, end, start));
    EXPECT_EQ (roll.getPitchRange(), PianoRollComponent::pitchRangeFor (roll.getNotes()));
}

// The drums' rows: the drum map's lanes, kick lowest, plus a lane of its own for each
// other pitch played, named by its note; a pitch without a lane belongs to the nearest.
TEST (PianoRollLanes, AreTheDrumMapsInstrumentsAndEveryOtherPitchPlayed)
{
    const auto map = RollRows::drumLanes ({});
    ASSERT_EQ (map.size(), drumMap::numInstruments);
    for (int row = 0; row < map.size(); ++row)
    {
        EXPECT_EQ (map.pitchOf (row), drumMap::instruments[(size_t) row].pitch);
        EXPECT_EQ (map.nameOf (row), drumMap::instruments[(size_t) row].name);
        EXPECT_EQ (map.rowOf (map.pitchOf (row)), row);
    }

    // Without lanes of their own: between Clap (39) and Low Tom (41) the lower is as near;
    // beyond the ends the end lanes.
    for (auto [pitch, row] : { std::pair { 40, 3 }, { 43, 5 }, { 47, 8 }, { 0, 0 }, { 127, 11 } })
        EXPECT_EQ (map.rowOf (pitch), row) << pitch;

    // Notes off the map get lanes of their own, in pitch order; a pitch played twice one.
    const auto rows = RollRows::drumLanes ({ { 40, 0, 1, 100 }, { 30, 4, 1, 100 }, { 40, 8, 1, 100 }, { 36, 8, 1, 100 } });
    ASSERT_EQ (rows.size(), drumMap::numInstruments + 2);
    EXPECT_EQ (rows.pitchOf (0), 30);
    EXPECT_EQ (rows.nameOf (0), "F#1");
    EXPECT_EQ (rows.nameOf (1), "Kick");
    EXPECT_EQ (rows.rowOf (40), 5);
    EXPECT_EQ (rows.nameOf (5), "E2");
    EXPECT_EQ (rows.nameOf (6), "Low Tom");

    // Notes move by rows: one row up from the Clap is the E2 lane, from E2 the Low Tom.
    const std::vector<NoteEvent> notes { { 39, 0, 1, 90 }, { 40, 4, 1, 80 } };
    auto up = rows.inRows (notes);
    for (auto& note : up)
        ++note.pitch;
    EXPECT_EQ (rows.inPitches (up), (std::vector<NoteEvent> { { 40, 0, 1, 90 }, { 41, 4, 1, 80 } }));
    EXPECT_EQ (rows.inPitches (rows.inRows (notes)), notes);

    // A keyboard's rows are its pitches.
    const auto keys = RollRows::keyboard();
    EXPECT_FALSE (keys.areLanes());
    EXPECT_EQ (keys.size(), 128);
    EXPECT_EQ (keys.rowOf (61), 61);
    EXPECT_EQ (keys.pitchOf (61), 61);
    EXPECT_EQ (keys.inRows (notes), notes);
}

// In lane mode every lane is one row, the lanes' names stand whole in the strip left of
// the grid beside their lanes, and a note sits in its instrument's lane.
TEST_F (PianoRollTest, DrumNotesSitInTheirInstrumentsLanesNamedOnTheLeft)
{
    roll.setDrumNotes ({ { drumMap::kick, 0, 1, 110 }, { drumMap::closedHat, 2, 1, 80 }, { drumMap::snare, 4, 1, 100 } }, 8);
    ASSERT_TRUE (roll.isLaneMode());
    EXPECT_FALSE (roll.isChordMode());
    EXPECT_EQ (roll.getPitchRange(), (PianoRollComponent::PitchRange { drumMap::kick, drumMap::ride }));

    // 154 pixels of grid, twelve lanes; the kick lowest.
    const auto laneH = 154.0f / 12.0f;
    EXPECT_NEAR (roll.yOfPitch (drumMap::sideStick) - roll.yOfPitch (drumMap::kick), -laneH, 1e-3f);
    EXPECT_NEAR (roll.yOfPitch (drumMap::lowTom) - roll.yOfPitch (drumMap::clap), -laneH, 1e-3f);
    EXPECT_NEAR (roll.yOfPitch (drumMap::ride), 18.0f + laneH * 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ (roll.noteBounds (2).getCentreY(), roll.yOfPitch (drumMap::snare));
    EXPECT_EQ (roll.pitchAtY (roll.yOfPitch (drumMap::openHat)), drumMap::openHat);

    const auto labels = roll.rowLabels();
    ASSERT_EQ (labels.size(), (size_t) drumMap::numInstruments);
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const auto& instrument = drumMap::instruments[drumMap::numInstruments - 1 - i];   // top lane first
        EXPECT_EQ (labels[i].text, instrument.name);
        EXPECT_NEAR (labels[i].area.getCentreY(), roll.yOfPitch (instrument.pitch), 1.0f) << instrument.name;
        EXPECT_LE (juce::Font (labels[i].fontHeight).getStringWidthFloat (labels[i].text), labels[i].area.getWidth()) << instrument.name;
        EXPECT_LE (labels[i].area.getRight(), roll.xOfStep (0.0f)) << instrument.name;
        EXPECT_GE (labels[i].area.getX(), 0.0f);
        if (i > 0)
        {
            EXPECT_LE (labels[i - 1].area.getBottom(), labels[i].area.getY()) << instrument.name;
        }
    }

    // Lanes too low for every name: those that would overlap are left out, none cut.
    roll.setSize (718, 90);
    const auto squeezed = roll.rowLabels();
    EXPECT_LT (squeezed.size(), (size_t) drumMap::numInstruments);
    EXPECT_GE (squeezed.size(), 3u);
    for (size_t i = 1; i < squeezed.size(); ++i)
        EXPECT_LE (squeezed[i - 1].area.getBottom(), squeezed[i].area.getY());
    EXPECT_EQ (squeezed.back().text, "Kick");

    // Back to a keyboard: octave names again.
    roll.setNotes ({ { 60, 0, 4, 100 } }, 8, false);
    EXPECT_FALSE (roll.isLaneMode());
    EXPECT_EQ (roll.rowLabels().front().text, "C5");
}

TEST (PianoRollChordNames, NameAFixedIdeaAsTheToolDoes)
{
    const std::vector<ChordEvent> idea {
        { 54, { 54, 57, 61, 64, 68 }, 0, 32 },    // F# A C# E G#
        { 57, { 57, 61, 64, 68, 71 }, 32, 32 },   // A C# E G# B
        { 52, { 52, 56, 59, 62, 66 }, 64, 64 },   // E G# B D F#
    };

    using Label = PianoRollComponent::ChordLabel;
    EXPECT_EQ (PianoRollComponent::chordLabelsFor (idea, 54, Mode::Minor),
               (std::vector<Label> { { 0, 32, "F#m9", "i9" }, { 32, 32, "Amaj9", "IIImaj9" }, { 64, 64, "E9", "VII9" } }));
}

TEST_F (PianoRollTest, ChordNamesAlongTheTopAndTheSoundingOneHighlighted)
{
    roll.setNotes ({ { 60, 0, 64, 70 }, { 64, 0, 64, 70 }, { 62, 64, 64, 70 } }, 8, true);
    roll.setChordLabels ({ { 0, 64, "Cmaj7" }, { 64, 64, "Dm9" } }, true);
    const juce::Rectangle<int> secondName { 44 + 333 + 2, 3, 30, 12 };   // above the second column

    // Pixels of the area close to the colour (text edges are blended).
    const auto inkIn = [this] (juce::Rectangle<int> area, juce::Colour colour)
    {
        const auto image = roll.createComponentSnapshot (roll.getLocalBounds());
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                count += std::abs (c.getRed() - colour.getRed()) < 40 && std::abs (c.getGreen() - colour.getGreen()) < 40
                         && std::abs (c.getBlue() - colour.getBlue()) < 40 ? 1 : 0;
            }
        return count;
    };

    EXPECT_EQ (roll.soundingChordLabel(), -1);
    EXPECT_EQ (inkIn (secondName, juce::Colour (0xffffc857)), 0);
    EXPECT_GT (inkIn (secondName, juce::Colour (0xffc4c8d0)), 0);

    roll.setPlayhead (70.0f);
    EXPECT_EQ (roll.soundingChordLabel(), 1);
    EXPECT_GT (inkIn (secondName, juce::Colour (0xffffc857)), 0);
    roll.setPlayhead (20.0f);
    EXPECT_EQ (roll.soundingChordLabel(), 0);
    EXPECT_EQ (inkIn (secondName, juce::Colour (0xffffc857)), 0);
}

// Degrees under the Chords roll's names: in the grid's free rows above the notes, within
// their column, and left out before the name where a column is narrow or a note is in the way.
TEST_F (PianoRollTest, DegreesSitUnderTheNamesWhereThereIsRoomAndNeverOverANote)
{
    const std::vector<ChordEvent> chords {
        { 48, { 48, 52, 55 }, 0, 32 },         // C: I
        { 52, { 52, 56, 59, 62 }, 32, 3 },     // E7, three steps: V7/vi, too narrow for it
        { 57, { 57, 60, 64 }, 35, 93 },        // Am: vi
    };
    roll.setChords (chords, 8);
    roll.setChordLabels (PianoRollComponent::chordLabelsFor (chords, 48, Mode::Major), true);
    EXPECT_FALSE (roll.areChordDegreesShown());
    EXPECT_TRUE (roll.chordDegreeArea (0).isEmpty()) << "off until the owner shows them";

    roll.setChordDegreesShown (true);
    const auto checkLabels = [this] (const char* where)
    {
        for (size_t c = 0; c < roll.getChordLabels().size(); ++c)
        {
            const auto degree = roll.chordDegreeArea (c);
            if (degree.isEmpty())
                continue;
            const auto name = roll.chordLabelArea (c);
            const auto column = roll.chordColumn ((int) c).toFloat();
            EXPECT_FALSE (name.isEmpty()) << where << ", chord " << c;
            EXPECT_GE (degree.getY(), name.getBottom()) << where << ", chord " << c;
            EXPECT_TRUE (column.contains (degree)) << where << ", chord " << c;
            for (size_t i = 0; i < roll.getNotes().size(); ++i)
                EXPECT_FALSE (roll.soundingBounds (i).intersects (degree)) << where << ", chord " << c << ", note " << i;
        }
    };

    checkLabels ("a roll 175 pixels high");
    EXPECT_FALSE (roll.chordDegreeArea (0).isEmpty());
    EXPECT_FALSE (roll.chordDegreeArea (2).isEmpty());
    EXPECT_FALSE (roll.chordLabelArea (1).isEmpty());
    EXPECT_TRUE (roll.chordDegreeArea (1).isEmpty()) << "the degree goes before the name";

    // Chords over five octaves in a low roll: the rows are too thin to keep a degree's height
    // free above the notes, so only the names are written.
    auto wide = chords;
    wide[0].pitches = { 36, 48, 52, 55, 96 };
    roll.setChords (wide, 8);
    roll.setSize (718, 60);
    checkLabels ("a wide chord in a low roll");
    EXPECT_FALSE (roll.chordLabelArea (0).isEmpty());
    EXPECT_TRUE (roll.chordDegreeArea (0).isEmpty());

    // The faint names of the other rolls have no degrees.
    roll.setSize (718, 175);
    roll.setChordLabels (PianoRollComponent::chordLabelsFor (chords, 48, Mode::Major), false);
    EXPECT_TRUE (roll.chordDegreeArea (2).isEmpty());
}

TEST_F (PianoRollTest, SetNotesClampsBarsAndDropsVanishedSelection)
{
    setSpreadNotes (10);
    for (size_t i : { 9u, 1u, 5u })
        clickAt (centreOf (i), ctrl);
    EXPECT_EQ (selection(), (std::vector<int> { 1, 5, 9 }));

    const auto changesBefore = changes;
    std::vector<NoteEvent> six (roll.getNotes().begin(), roll.getNotes().begin() + 6);
    roll.setNotes (six, 0, false);
    EXPECT_EQ (selection(), (std::vector<int> { 1, 5 }));
    EXPECT_EQ (changes, changesBefore);   // setNotes reports nothing

    // One bar: a 16-step note fills the grid's width.
    roll.setNotes ({ { 60, 0, 16, 100 } }, -3, false);
    EXPECT_EQ (roll.getBars(), 1);
    EXPECT_FLOAT_EQ (roll.noteBounds (0).getWidth(), 666.0f - 2.0f);
}

TEST_F (PianoRollTest, ClicksSelectReplaceAndToggle)
{
    setSpreadNotes (4);

    clickAt (centreOf (2));
    EXPECT_EQ (selection(), (std::vector<int> { 2 }));
    clickAt (centreOf (0));
    EXPECT_EQ (selection(), (std::vector<int> { 0 }));
    clickAt (centreOf (3), shift);
    EXPECT_EQ (selection(), (std::vector<int> { 0, 3 }));
    clickAt (centreOf (0), ctrl);
    EXPECT_EQ (selection(), (std::vector<int> { 3 }));
    EXPECT_EQ (changes, 4);

    // Empty space: with a modifier nothing changes, without one the selection empties and is reported, even when already empty.
    const Point empty { 600.0f, 30.0f };
    clickAt (empty, ctrl);
    EXPECT_EQ (selection(), (std::vector<int> { 3 }));
    EXPECT_EQ (changes, 4);
    clickAt (empty);
    EXPECT_TRUE (selection().empty());
    clickAt (empty);
    EXPECT_EQ (changes, 6);
}

TEST_F (PianoRollTest, HitTestingPrefersTheLastNoteAndTheRectangleIsHalfOpen)
{
    // Notes 0 and 1 lie on top of each other.
    roll.setNotes ({ { 60, 0, 8, 100 }, { 60, 0, 8, 90 }, { 100, 16, 4, 100 } }, 8, false);

    clickAt (centreOf (0));
    EXPECT_EQ (selection(), (std::vector<int> { 1 }));

    const auto high = roll.noteBounds (2);
    EXPECT_GT (high.getY(), 18.0f);   // the range covers every note
    clickAt (high.getCentre());
    EXPECT_EQ (selection(), (std::vector<int> { 2 }));

    // The rectangle is half-open: its right edge is outside.
    clickAt ({ high.getRight(), high.getCentreY() });
    EXPECT_TRUE (selection().empty());
}

TEST_F (PianoRollTest, ChordModeSelectsWholeChords)
{
    // Two three-note chords, then a note with the first chord's start but another length.
    roll.setNotes ({ { 60, 0, 16, 70 }, { 64, 0, 16, 70 }, { 67, 0, 16, 70 },
                     { 62, 16, 16, 70 }, { 65, 16, 16, 70 }, { 69, 16, 16, 70 },
                     { 72, 0, 8, 70 } }, 8, true);

    clickAt (centreOf (1));
    EXPECT_EQ (selection(), (std::vector<int> { 0, 1, 2 }));

    clickAt (centreOf (2), ctrl);
    EXPECT_TRUE (selection().empty());

    clickAt (centreOf (4));
    clickAt (centreOf (0), ctrl);
    clickAt (centreOf (3), ctrl);   // the whole second chord was selected: removed
    EXPECT_EQ (selection(), (std::vector<int> { 0, 1, 2 }));
}

TEST_F (PianoRollTest, ChordModePartialChordGainsTheRest)
{
    // One note of the chord selected while the roll was not in chord mode.
    roll.setNotes ({ { 60, 0, 16, 70 }, { 64, 0, 16, 70 }, { 67, 0, 16, 70 } }, 8, false);
    clickAt (centreOf (1));
    roll.setNotes (roll.getNotes(), 8, true);
    ASSERT_EQ (selection(), (std::vector<int> { 1 }));

    clickAt (centreOf (2), ctrl);
    EXPECT_EQ (selection(), (std::vector<int> { 0, 1, 2 }));
}

TEST_F (PianoRollTest, DragsSelectByRectangleFromFourPixels)
{
    setSpreadNotes (4);
    const auto n0 = roll.noteBounds (0);
    const auto n2 = roll.noteBounds (2);

    // From empty space just left of note 0, a 3-pixel move is still a click;
    // 4 pixels make a drag whose rectangle touches the note.
    const Point start { n0.getX() - 1.0f, n0.getCentreY() };
    roll.mouseDown (mouseEvent (roll, start, start));
    roll.mouseDrag (mouseEvent (roll, start.translated (2.1f, 2.1f), start));
    EXPECT_TRUE (selection().empty());
    roll.mouseDrag (mouseEvent (roll, start.translated (2.83f, 2.83f), start));
    roll.mouseUp (mouseEvent (roll, start.translated (2.83f, 2.83f), start));
    EXPECT_EQ (selection(), (std::vector<int> { 0 }));

    // A rectangle over notes 0 to 2 selects exactly those.
    dragFromTo ({ n0.getX() - 2.0f, n2.getY() - 2.0f }, { n2.getRight() - 1.0f, n0.getBottom() + 2.0f });
    EXPECT_EQ (selection(), (std::vector<int> { 0, 1, 2 }));

    // Zero width or height selects nothing and, without a modifier, empties the selection.
    const auto changesBefore = changes;
    dragFromTo (n0.getCentre(), n0.getCentre().translated (0.0f, 30.0f));
    EXPECT_TRUE (selection().empty());
    EXPECT_EQ (changes, changesBefore + 2);   // the press on note 0, then the drag
    dragFromTo (n0.getCentre(), n0.getCentre().translated (60.0f, 0.0f));
    EXPECT_TRUE (selection().empty());

    // With Ctrl a drag only adds; a right-button drag selects like a left one.
    clickAt (centreOf (3));
    dragFromTo ({ n0.getX() - 2.0f, n0.getY() - 2.0f }, { n0.getRight() + 1.0f, n0.getBottom() + 1.0f }, ctrl);
    EXPECT_EQ (selection(), (std::vector<int> { 0, 3 }));
    dragFromTo ({ n2.getX() - 2.0f, n2.getY() - 2.0f }, { n2.getRight() + 1.0f, n2.getBottom() + 1.0f }, rightButton);
    EXPECT_EQ (selection(), (std::vector<int> { 2 }));
}

TEST_F (PianoRollTest, RightClicksAndNonInteractiveRollsLeaveTheSelectionAlone)
{
    setSpreadNotes (3);
    clickAt (centreOf (1));
    clickAt (centreOf (2), rightButton);
    EXPECT_EQ (selection(), (std::vector<int> { 1 }));

    roll.setInteractive (false);
    clickAt (centreOf (0));
    dragFromTo ({ 40.0f, 20.0f }, { 700.0f, 180.0f });
    EXPECT_EQ (selection(), (std::vector<int> { 1 }));
    EXPECT_EQ (changes, 1);
}

TEST_F (PianoRollTest, ClearSelectionReportsOnlyARealChange)
{
    setSpreadNotes (3);
    roll.clearSelection();
    EXPECT_EQ (changes, 0);

    clickAt (centreOf (1));
    roll.clearSelection();
    EXPECT_TRUE (selection().empty());
    EXPECT_EQ (changes, 2);
}

TEST_F (PianoRollTest, PaintsNotesSelectionAndPlayhead)
{
    roll.setNotes ({ { 60, 0, 16, 100 }, { 72, 16, 16, 100 }, { 100, 32, 16, 100 } }, 8, false);
    clickAt (centreOf (1));
    roll.setPlayhead (37.9f);
    EXPECT_EQ (roll.getPlayheadStep(), 37);

    const auto image = roll.createComponentSnapshot (roll.getLocalBounds());
    const auto colourAt = [&image] (Point p) { return image.getPixelAt ((int) p.x, (int) p.y); };

    EXPECT_EQ (colourAt (centreOf (0)), juce::Colour (0xffd7a5ff));
    EXPECT_EQ (colourAt (centreOf (1)), juce::Colour (0xffffc857));
    EXPECT_EQ (colourAt (centreOf (2)), juce::Colour (0xffd7a5ff));   // the range reaches pitch 100

    const auto playheadX = 37.0f * 666.0f / 128.0f + 44.0f;
    EXPECT_EQ (colourAt ({ playheadX, 150.0f }), juce::Colour (0xffffc857));

    roll.setPlayhead (-1.0f);
    const auto hidden = roll.createComponentSnapshot (roll.getLocalBounds());
    EXPECT_NE (hidden.getPixelAt ((int) playheadX, 150), juce::Colour (0xffffc857));
}
