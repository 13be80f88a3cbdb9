#include "EditorTestSupport.h"

#include "editor/MidiDragButton.h"

#include <gtest/gtest.h>

TEST (MidiDragButton, StartsOneDragPerPressOnceThePointerHasMovedSixPixels)
{
    MidiDragButton button ("DRAG MELODY");
    button.setSize (177, 28);
    int starts = 0;
    button.onDragStart = [&starts] { ++starts; };
    juce::Component& asComponent = button;   // the button's own mouseUp is not public

    const juce::Point<float> down { 20.0f, 14.0f };
    const auto drag = [&] (float dx) { button.mouseDrag (mouseEvent (button, down.translated (dx, 0.0f), down)); };

    // A press released without moving starts nothing.
    button.mouseDown (mouseEvent (button, down, down));
    asComponent.mouseUp (mouseEvent (button, down, down));
    EXPECT_EQ (starts, 0);

    button.mouseDown (mouseEvent (button, down, down));
    drag (5.0f);
    EXPECT_EQ (starts, 0);
    drag (6.0f);
    EXPECT_EQ (starts, 1);
    drag (40.0f);
    drag (2.0f);
    EXPECT_EQ (starts, 1);   // once for the whole press
    asComponent.mouseUp (mouseEvent (button, down.translated (2.0f, 0.0f), down));

    // A new press starts a new drag.
    button.mouseDown (mouseEvent (button, down, down));
    drag (-6.0f);
    EXPECT_EQ (starts, 2);

    // Without a callback a drag is harmless.
    button.onDragStart = nullptr;
    button.mouseDown (mouseEvent (button, down, down));
    drag (10.0f);
    EXPECT_EQ (starts, 2);
}
