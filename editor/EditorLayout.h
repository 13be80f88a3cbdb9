#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where every child of the editor goes, computed from the window size alone so
// that it can be checked without a window. Rectangles are (x, y, width, height).
struct EditorLayout
{
    // Quantities the painted frames share with the controls.
    int side = 0;       // x where everything but the left strip starts
    int contentW = 0;   // width right of the left strip
    int cols = 0;       // part panels per row
    int rows = 0;       // rows of part panels
    int panelW = 0;
    int panelH = 0;
    int rowsH = 0;      // height taken by the rows of part panels, gaps included

    // The header choosers' nominal widths, which their painted captions share.
    int keyW = 0, modeW = 0, styleW = 0, barsW = 0;
    int captionX = 0;   // x of the "KEY" caption

    // Header.
    juce::Rectangle<int> subtitle, status, keyBox, modeBox, styleBox, barsSlider, website;

    // Part panels, index 0..3 = Chords, Melody, Bass, Arp.
    std::array<juce::Rectangle<int>, 4> panels, soundBoxes, volumeSliders, playButtons;

    // TOOLS / PREVIEW strip.
    juce::Rectangle<int> toolsStrip;
    juce::Rectangle<int> generateAll, loop;
    juce::Rectangle<int> generateCurrent, regenerateSelection;      // right of GENERATE ALL
    juce::Rectangle<int> playAll, previous, next, history;          // right of LOOP

    // Piano rolls: the first numRolls cells hold the shown rolls in part order.
    int numRolls = 0;
    std::array<juce::Rectangle<int>, 4> rollCells;

    // MIDI EXPORT strip, index 0..3 = Chords, Melody, Bass, Arp, and above them,
    // right of the strip's caption, DRAG ALL and SAVE.
    std::array<juce::Rectangle<int>, 4> dragButtons;
    juce::Rectangle<int> dragAll, save;
};

// The layout of a window of width x height showing numRolls piano rolls (clamped to 0..4).
EditorLayout computeEditorLayout (int width, int height, int numRolls);
