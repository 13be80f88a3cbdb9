#include "EditorTestSupport.h"

#include "editor/PianoRollComponent.h"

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
            roll.setSize (718, 194);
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

TEST_F (PianoRollTest, NoteGeometryAt718By194)
{
    roll.setNotes ({ { 60, 0, 4, 100 } }, 8, false);
    const auto r = roll.noteBounds (0);

    // gridW 666, gridH 154, rowH 154 / 61, stepW 5.203125.
    EXPECT_FLOAT_EQ (r.getX(), 45.0f);
    EXPECT_FLOAT_EQ (r.getRight(), 45.0f + 4 * 5.203125f - 2.0f);
    EXPECT_NEAR (r.getY(), 36.0f * 154.0f / 61.0f + 19.0f, 1e-4f);
    EXPECT_FLOAT_EQ (r.getHeight(), 3.0f);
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

TEST_F (PianoRollTest, HitTestingPrefersTheLastNoteAndIncludesUndrawnPitches)
{
    // Notes 0 and 1 lie on top of each other; note 2 is above the drawn range, in the top margin.
    roll.setNotes ({ { 60, 0, 8, 100 }, { 60, 0, 8, 90 }, { 100, 16, 4, 100 } }, 8, false);

    clickAt (centreOf (0));
    EXPECT_EQ (selection(), (std::vector<int> { 1 }));

    const auto high = roll.noteBounds (2);
    EXPECT_LT (high.getBottom(), 18.0f);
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
    EXPECT_EQ (colourAt (centreOf (2)), juce::Colour (0xff101216));   // pitch 100 is not drawn

    const auto playheadX = 37.0f * 666.0f / 128.0f + 44.0f;
    EXPECT_EQ (colourAt ({ playheadX, 150.0f }), juce::Colour (0xffffc857));

    roll.setPlayhead (-1.0f);
    const auto hidden = roll.createComponentSnapshot (roll.getLocalBounds());
    EXPECT_NE (hidden.getPixelAt ((int) playheadX, 150), juce::Colour (0xffffc857));
}
