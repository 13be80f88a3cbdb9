#pragma once

#include "model/Parts.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// A text the editor paints itself (captions, panel names, the strips' titles):
// what, where, and at which height of the default typeface.
struct PaintedText
{
    enum class Role { caption, panelName, title, sideName, sideTagline };

    juce::String text;
    juce::Rectangle<int> area;
    float fontHeight = 9.0f;
    Role role = Role::caption;
    int panel = -1;                                          // the part panel it belongs to, if any
    juce::Justification justification = juce::Justification::topLeft;
};

// Where every child of the editor and every painted text goes, computed from
// the window size alone so that it can be checked without a window. Rectangles
// are (x, y, width, height). The header has two bands: the picture, the status
// line (and, between 900 and 1031 pixels, WEBSITE) on top; the captions and
// choosers below. Each strip keeps its title above its controls.
//
// Windows lower than 900 pixels are folded, so that the piano rolls keep most of
// the height: each part panel is one line (its name, PLAY and a menu button whose
// menu holds the sound, volume, LOCK and IMPORT), the header's captions stand left
// of their choosers, the strips lose their titles, the export strip is one row,
// and the left strip's picture shows only from 1000 pixels across.
//
// With KEYS on, the keyboard strip sits under the first shown roll (the Chords roll whenever
// it shows), below its velocity lane; nothing else moves.
struct EditorLayout
{
    bool folded = false;
    // Quantities the painted frames share with the controls.
    int side = 0;       // x where everything but the left strip starts
    int contentW = 0;   // width right of the left strip
    int cols = 0;       // part panels per row
    int rows = 0;       // rows of part panels
    int panelW = 0;
    int panelH = 0;
    int rowsH = 0;      // height taken by the rows of part panels, gaps included

    // Frames painted behind the controls.
    juce::Rectangle<int> headerFrame, toolsStrip, pianoRollPanel, exportStrip;
    bool sideStrip = false;                       // the left strip with its picture
    juce::Rectangle<int> sideFrame, sidePicture;  // the picture is fitted into sidePicture, clipped to sideFrame
    juce::Rectangle<int> banner;                  // exactly the banner picture's drawn size

    // Header.
    bool subtitleShown = false;
    juce::Rectangle<int> subtitle, status, keyBox, modeBox, styleBox, barsSlider, website;
    // The idea code bar (IdeaCodeBar.h): the rest of the choosers' row right of LENGTH, up to
    // WEBSITE where that shares the row; where that leaves less than ideaCodeButtonWidth, that
    // much at the status line's end. Narrower than the whole bar, the bar is its CODE button.
    juce::Rectangle<int> ideaCodeBar;

    // Part panels, one per part in allParts' order, in one row. Folded panels have
    // no sound box, volume slider, LOCK or IMPORT (their rectangles are empty): their
    // menu buttons open a menu of them.
    std::array<juce::Rectangle<int>, numParts> panels, soundBoxes, volumeSliders, playButtons, panelMenus;
    // LOCK and IMPORT, small, on the name's row right of the name; in compact panels on a
    // row of their own under the name.
    std::array<juce::Rectangle<int>, numParts> lockButtons, importButtons;
    // Panels too narrow for the name, LOCK and IMPORT on one row: LOCK and IMPORT get a
    // row of their own under the name, the PREVIEW SOUND and VOLUME captions go, and PLAY
    // says only PLAY or STOP, the panel's name saying which part.
    bool compactPanels = false;
    // CAPTURE records the chords: right of the Chords panel's IMPORT where that row has
    // room for it beside the name, otherwise on the tools strip's caption row left of HOST SYNC.
    juce::Rectangle<int> capture;
    bool captureOnPanel = false;
    // Whether the volume sliders are wide enough for their percentage text box
    // beside the track; narrower ones show the value in a bubble while dragged.
    bool volumeTextBoxes = false;

    // TOOLS / PREVIEW strip: the preview's two host switches on the caption row, at its
    // right end; generation on the upper row, preview and history on the lower.
    juce::Rectangle<int> hostSync, midiOut;
    juce::Rectangle<int> generateAll, generateCurrent, regenerateSelection;
    juce::Rectangle<int> loop, playAll, previous, next, history;
    juce::Rectangle<int> song;                                       // SONG, right of LOOP
    juce::Rectangle<int> feel;                                       // right of LOOP, under GENERATE ALL
    juce::Rectangle<int> degrees;                                    // right of FEEL; empty when folded (the Chords menu has it)
    // VOICING and VOICE on the caption row, after the strip's title and the chooser's caption.
    juce::Rectangle<int> voicing, voice;
    // KEYS and its map chooser on the caption row, before CAPTURE (or, where CAPTURE is on
    // the Chords panel, HOST SYNC). Where the row has no room for them beside the strip's
    // title, the title is left out, as in folded windows.
    juce::Rectangle<int> keys, keyMap;
    bool toolsTitleShown = false;

    // Piano rolls: the first numRolls cells hold the shown rolls in part order, each
    // cell the roll above and its velocity lane below, as wide as the roll. One roll
    // fills the area, two share it side by side, three and four a grid of two by two,
    // five two above and three below. The lower row, where the drums go, is never
    // too low for their lanes to be read where the window allows it.
    int numRolls = 0;
    std::array<juce::Rectangle<int>, numParts> rollCells;
    std::array<juce::Rectangle<int>, numParts> rolls, velocityLanes;
    // With KEYS on: the keyboard strip at the foot of the first cell, under its velocity
    // lane, as wide as the roll; empty with KEYS off.
    juce::Rectangle<int> keyboardStrip;

    // The ARRANGE strip: a thin row of the song's sections above the rolls, inside the
    // piano-roll panel: in the panel's title band right of its title, above the hint; in folded
    // windows over the rolls, which give up its height. In folded windows lower than foldedArrangeStripHeight it is compact,
    // one menu button at the right of the header's top band, left of WEBSITE, the status line
    // ending before it.
    juce::Rectangle<int> arrangeStrip;
    bool arrangeCompact = false;

    // MIDI EXPORT strip, one drag button per part in allParts' order, and above them,
    // right of the strip's caption, DRAG ALL and SAVE.
    std::array<juce::Rectangle<int>, numParts> dragButtons;
    juce::Rectangle<int> dragAll, save;   // the export strip's upper row, at its right

    // STAR and LIBRARY end the top band, left of what ends it, the status line making way; in
    // the narrowest windows LIBRARY takes only what the status line's longest sentences leave
    // it, and the line's text gets smaller so that they still fit. The library's browser
    // covers the piano-roll panel.
    juce::Rectangle<int> star, library;
    float statusFontHeight = 15.0f;

    // Every text the editor paints itself, in painting order.
    std::vector<PaintedText> texts;
};

// A part's name as its panel, PLAY and DRAG buttons write it: "CHORDS".
juce::String panelNameOf (Part part);

// The idea code bar at its narrowest: its CODE button.
constexpr int ideaCodeButtonWidth = 44;

// The ARRANGE strip's height above the rolls of folded windows, and the lowest folded window that shows it whole.
constexpr int arrangeStripHeight = 20;
constexpr int foldedArrangeStripHeight = 650;

// The lowest height a drums roll's lane gets, where the window allows it.
constexpr int smallestDrumLaneHeight = 9;

// The layout of a window of width x height showing numRolls piano rolls (clamped to 0..numParts),
// with the keyboard strip where keysStrip (KEYS on).
EditorLayout computeEditorLayout (int width, int height, int numRolls, bool keysStrip = false);

// The box a painted text's letters take: its width measured with the font, its
// height the font's, placed in its area by its justification.
juce::Rectangle<float> paintedTextBounds (const PaintedText& text);
