#include "editor/EditorLayout.h"

#include "editor/PianoRollComponent.h"
#include "model/DrumMap.h"

#include <algorithm>
#include <cmath>

namespace
{
    using Rect = juce::Rectangle<int>;
    using Role = PaintedText::Role;

    constexpr int sideStripMinimumWidth = 780;
    constexpr int foldedSideStripMinimumWidth = 1000;
    constexpr int foldedBelowHeight = 900;        // lower windows are folded
    constexpr int wideHeaderWidth = 900;          // from here the header has room for the subtitle
    constexpr int hintMinimumPanelHeight = 183;   // the hint needs a piano-roll panel taller than 182

    // The banner picture's pixels: its drawn width follows from its height.
    constexpr int bannerPixelsW = 620;
    constexpr int bannerPixelsH = 170;

    // Header bands: picture and status line on top, captions and choosers below.
    constexpr int headerTop = 8;
    constexpr int headerH = 92;
    constexpr int bannerY = 14;
    constexpr int statusY = 18;
    constexpr int statusH = 24;
    constexpr int captionY = 51;
    constexpr int captionH = 12;
    constexpr int chooserY = 66;
    constexpr int chooserH = 24;
    constexpr int subtitleY = 62;
    constexpr int subtitleH = 30;   // the 23-point subtitle with the label's border

    // The length slider keeps a track beside its 58-pixel text box.
    constexpr int barsTextBoxW = 58;

    // The tools strip: its title with the host switches beside it, then two rows of controls.
    constexpr int toolsH = 82;
    constexpr int toolsSwitchY = 3;   // below the strip's top
    constexpr int toolsSwitchH = 20;  // the toggle's full 15-point text
    constexpr int toolsRow1 = 25;
    constexpr int toolsRow2 = 53;
    constexpr int toolsRowH = 24;
    constexpr int toolsGap = 8;
    // Widths fit each text in one line at the default button font.
    constexpr int generateAllW = 150;
    constexpr int generateCurrentW = 190;
    constexpr int regenerateSelectionW = 226;
    constexpr int loopW = 68;
    constexpr int feelW = 56;
    constexpr int playAllW = 84;
    constexpr int previousW = 84;
    constexpr int nextW = 56;
    constexpr int historyMaxW = 260;
    constexpr int voicingGap = 4;     // between the VOICING caption, its chooser and VOICE

    // The piano-roll panel's title band above the rolls.
    constexpr int rollsTop = 38;
    constexpr int velocityLaneMinimumH = 12;
    constexpr int velocityLaneShare = 10;   // of the cell
    constexpr int velocityLaneMaximumH = 64;
    constexpr int velocityLaneGap = 2;
    // The keyboard strip under the first cell's lane: a tenth of the cell, within 24 and 40 pixels.
    constexpr int keyboardStripMinimumH = 24;
    constexpr int keyboardStripShare = 10;
    constexpr int keyboardStripMaximumH = 40;
    constexpr int keyboardStripGap = 2;

    constexpr int arrangeStripGap = 4;   // between the ARRANGE strip and the rolls
    constexpr int arrangeCompactW = 100;  // the compact ARRANGE button: "2/6 Intro 8" and its arrow
    constexpr int arrangeStripTitledX = 120;   // right of the roll panel's title "PIANO ROLL"
    constexpr int unfoldedArrangeStripH = 18;  // between the title band's top and the hint

    constexpr int exportH = 66;
    constexpr int resizeCorner = 18;   // the framework's resize corner, bottom right

    const juce::String hintText { juce::CharPointer_UTF8 ("Double-click to draw  \xe2\x80\xa2  drag to move  \xe2\x80\xa2  select notes, then regenerate in musical context") };

    // The small buttons on a panel's name row: 17 pixels high, so the look's 8.5-point
    // bold text, indented by 5 pixels on each side.
    constexpr int nameRowButtonH = 17;
    constexpr int lockNeedW = 32;     // "LOCK"
    constexpr int importNeedW = 42;   // "IMPORT"

    int nameRowButtonWidth (const juce::String& text)
    {
        const juce::Font font ((float) nameRowButtonH * 0.5f, juce::Font::bold);
        return (int) std::ceil (font.getStringWidthFloat (text)) + 2 * juce::roundToInt (font.getHeight() * 0.6f);
    }

    // The part panels' names, and how wide a panel must be for its name, LOCK and IMPORT on one row.
    constexpr float panelNameHeight = 15.0f;

    int panelNameWidth (Part part)
    {
        return (int) std::ceil (juce::Font (panelNameHeight).getStringWidthFloat (panelNameOf (part))) + 2;
    }

    int fullPanelMinimumWidth()
    {
        int widest = 0;
        for (const auto part : allParts)
            widest = std::max (widest, panelNameWidth (part));
        return 12 + widest + 3 + lockNeedW + 3 + importNeedW + 6;
    }

    // A compact panel's PLAY button: "PLAY" or "STOP" at the look's 12-point bold button font, indented.
    int compactPlayWidth()
    {
        const juce::Font font (12.0f, juce::Font::bold);
        const auto text = std::max (font.getStringWidthFloat ("PLAY"), font.getStringWidthFloat ("STOP"));
        return (int) std::ceil (text) + 2 * juce::roundToInt (font.getHeight() * 0.6f) + 4;
    }

    // A toggle with its tick and text in the default look at toolsSwitchH: a tick of 1.1
    // font heights at 4 pixels, 10 pixels, the text, 2 pixels, and 2 to spare.
    int switchWidth (const juce::String& text)
    {
        const juce::Font font (juce::jmin (15.0f, (float) toolsSwitchH * 0.75f));
        return juce::roundToInt (font.getHeight() * 1.1f) + 10 + (int) std::ceil (font.getStringWidthFloat (text)) + 4;
    }

    // A chooser of toolsSwitchH whose longest item is `text`: the item at the look's
    // chooser font, its label's border, the arrow zone and 4 pixels to spare.
    int toolsChooserWidth (const juce::String& text)
    {
        const juce::Font font (juce::jmin (14.0f, (float) toolsSwitchH * 0.58f));
        return (int) std::ceil (font.getStringWidthFloat (text)) + 10 + 21 + 4;
    }

    // A button of toolsSwitchH: its text at the look's bold button font, indented on both sides.
    int toolsButtonWidth (const juce::String& text)
    {
        const juce::Font font (juce::jmin (14.0f, (float) toolsSwitchH * 0.5f), juce::Font::bold);
        return (int) std::ceil (font.getStringWidthFloat (text)) + 2 * juce::roundToInt (font.getHeight() * 0.6f) + 8;
    }

    void add (EditorLayout& l, juce::String text, Rect area, float fontHeight, Role role = Role::caption, int panel = -1,
              juce::Justification justification = juce::Justification::topLeft)
    {
        l.texts.push_back ({ std::move (text), area, fontHeight, role, panel, justification });
    }

    void layOutSideStrip (EditorLayout& l, int W, int H)
    {
        l.sideStrip = W >= (l.folded ? foldedSideStripMinimumWidth : sideStripMinimumWidth);
        if (! l.sideStrip)
            return;

        l.sideFrame = { 6, 8, 96, H - 16 };
        // Ends above the two texts at the strip's foot.
        l.sidePicture = { 4, 84, 132, H - 136 };
        add (l, "ZENTROPE", { 16, H - 43, 74, 12 }, 9.0f, Role::sideName, -1, juce::Justification::centredLeft);
        add (l, "IDEAS IN KEY", { 16, H - 28, 74, 12 }, 8.0f, Role::sideTagline, -1, juce::Justification::centredLeft);
    }

    // DRAG ALL and SAVE share the export strip's caption row, at its right end,
    // between the strip's top edge (66 pixels above the bottom) and the drag buttons.
    constexpr int exportRowY = 64;   // pixels above the window's bottom
    constexpr int exportRowH = 22;
    constexpr int dragAllW = 96;
    constexpr int saveW = 64;
    constexpr int exportRowGap = 8;

    // The idea code bar: right of LENGTH to the header's right edge, or to WEBSITE on the same
    // row; where that is too narrow for its CODE button, the button ends the status line.
    void placeIdeaCodeBar (EditorLayout& l, int headerRight)
    {
        const auto row = l.barsSlider;
        const bool websiteBeside = l.website.getY() < row.getBottom() && l.website.getBottom() > row.getY();
        const int x = row.getRight() + 6;
        const int right = websiteBeside ? l.website.getX() - 8 : headerRight;
        l.ideaCodeBar = { x, row.getY(), std::max (0, right - x), row.getHeight() };

        if (l.ideaCodeBar.getWidth() < ideaCodeButtonWidth)
        {
            l.ideaCodeBar = l.status.removeFromRight (ideaCodeButtonWidth);
            l.status.removeFromRight (8);
        }
    }

    void layOutHeader (EditorLayout& l, int W)
    {
        const auto side = l.side;
        const bool wide = W >= wideHeaderWidth;
        const int headerRight = W - 18;   // inside the frame

        l.headerFrame = { side, headerTop, W - side - 10, headerH };

        const int bannerH = wide ? 44 : 34;
        l.banner = { side + 8, bannerY, bannerH * bannerPixelsW / bannerPixelsH, bannerH };

        const int keyW = wide ? 58 : 54;
        const int modeW = wide ? 130 : 128;   // "Harmonic Minor" fits
        const int styleW = wide ? 205 : 150;
        const int barsW = barsTextBoxW + (wide ? 82 : 72);
        const int rowW = keyW + modeW + styleW + barsW + 24;
        // Wide windows start the choosers a third of the way across, or earlier
        // where the row would otherwise leave the header; the subtitle sits left of them.
        const int keyX = wide ? std::min (side + std::min (W / 3, 318), headerRight - rowW) : side + 8;

        l.keyBox = { keyX, chooserY, keyW, chooserH };
        l.modeBox = l.keyBox.withX (l.keyBox.getRight() + 8).withWidth (modeW);
        l.styleBox = l.modeBox.withX (l.modeBox.getRight() + 8).withWidth (styleW);
        l.barsSlider = l.styleBox.withX (l.styleBox.getRight() + 8).withWidth (barsW);

        // WEBSITE sits at the right of the chooser row, or in the top band where the row reaches it.
        l.website = { W - 102, 65, 84, 25 };
        if (l.barsSlider.getRight() + 8 > l.website.getX())
            l.website.setY (statusY);

        l.subtitleShown = wide;
        if (wide)
            l.subtitle = { side + 8, subtitleY, keyX - side - 16, subtitleH };

        const int statusX = wide ? keyX : l.banner.getRight() + 16;
        const int statusRight = (l.website.getY() == statusY ? l.website.getX() : W - 10) - 8;
        l.status = { statusX, statusY, statusRight - statusX, statusH };

        const auto caption = [&l] (const char* text, Rect control)
        {
            add (l, text, { control.getX(), captionY, control.getWidth(), captionH }, 9.0f);
        };
        caption ("KEY", l.keyBox);
        caption ("SCALE", l.modeBox);
        caption ("STYLE", l.styleBox);
        caption ("LENGTH", l.barsSlider);
        placeIdeaCodeBar (l, headerRight);
    }

    // LOCK and IMPORT from x to the panel's right margin; on the Chords panel also
    // CAPTURE, where the row beside the name has room for it (never in compact panels).
    // The narrowest rows leave the buttons just their texts' widths, shared in that
    // proportion (LOCK 32 : IMPORT 42 : CAPTURE's own).
    void layOutNameRowButtons (EditorLayout& l, int panel, int x, int y)
    {
        const auto k = (size_t) panel;
        const int rowW = l.panels[k].getRight() - 6 - x;
        const int captureNeedW = nameRowButtonWidth ("CAPTURE");
        const int threeShares = lockNeedW + importNeedW + captureNeedW;
        const int threeW = rowW - 2 * 3;

        if (panel == 0 && ! l.compactPanels && threeW >= threeShares)
        {
            const int lockW = threeW * lockNeedW / threeShares;
            const int importW = threeW * importNeedW / threeShares;
            l.lockButtons[k] = { x, y, lockW, nameRowButtonH };
            l.importButtons[k] = { x + lockW + 3, y, importW, nameRowButtonH };
            l.capture = { l.importButtons[k].getRight() + 3, y, threeW - lockW - importW, nameRowButtonH };
            l.captureOnPanel = true;
            return;
        }

        const int twoW = rowW - 3;
        const int lockW = twoW * lockNeedW / (lockNeedW + importNeedW);
        l.lockButtons[k] = { x, y, lockW, nameRowButtonH };
        l.importButtons[k] = { x + lockW + 3, y, twoW - lockW, nameRowButtonH };
    }

    void layOutPanels (EditorLayout& l)
    {
        // The framework leaves a slider's track 30 pixels; "100 %" in its box needs 33 more.
        constexpr int smallestVolumeWithTextBox = 64;

        l.compactPanels = l.panelW < fullPanelMinimumWidth();

        for (int i = 0; i < numParts; ++i)
        {
            const auto k = (size_t) i;
            const auto part = allParts[k];
            const int px = l.side + (l.panelW + 8) * (i % l.cols);
            const int py = 108 + (l.panelH + 8) * (i / l.cols);
            const int lowerY = py + l.panelH - 29;

            l.panels[k] = { px, py, l.panelW, l.panelH };
            const int nameW = panelNameWidth (part);
            add (l, panelNameOf (part), { px + 12, py + 6, nameW, 18 }, panelNameHeight, Role::panelName, i);

            if (l.compactPanels)
            {
                // Top to bottom: the name, LOCK and IMPORT, the sound chooser, volume and
                // PLAY, with narrower margins and without the captions.
                const int playW = compactPlayWidth();
                layOutNameRowButtons (l, i, px + 10, py + 26);
                l.soundBoxes[k] = { px + 10, py + 47, l.panelW - 16, 22 };
                l.volumeSliders[k] = { px + 10, lowerY, l.panelW - playW - 22, 24 };
                l.playButtons[k] = { px + l.panelW - playW - 6, lowerY, playW, 24 };
                continue;
            }

            // Top to bottom: the name with LOCK and IMPORT (and on the Chords panel
            // CAPTURE) beside it, the sound caption and chooser, the volume caption,
            // volume and PLAY.
            const int playW = std::min (96, std::max (78, l.panelW / 3));
            layOutNameRowButtons (l, i, px + 12 + nameW + 3, py + 6);
            add (l, "PREVIEW SOUND", { px + 13, py + 24, 100, 11 }, 9.0f, Role::caption, i);
            l.soundBoxes[k] = { px + 12, py + 35, l.panelW - 24, 22 };
            add (l, "VOLUME", { px + 13, lowerY - 11, 60, 11 }, 9.0f, Role::caption, i);
            l.volumeSliders[k] = { px + 12, lowerY, l.panelW - playW - 30, 24 };
            l.playButtons[k] = { px + l.panelW - playW - 12, lowerY, playW, 24 };
        }

        l.volumeTextBoxes = l.volumeSliders[0].getWidth() >= smallestVolumeWithTextBox;
    }

    // The tools strip's rows below its top: the caption row's, then the two rows of buttons.
    struct ToolsRows { int height, switchY, row1, row2; };
    constexpr ToolsRows fullToolsRows { toolsH, toolsSwitchY, toolsRow1, toolsRow2 };
    constexpr ToolsRows foldedToolsRows { 78, 3, 26, 52 };

    void layOutTools (EditorLayout& l, int W, int y, ToolsRows rows)
    {
        const int x = l.side + 10;
        l.toolsStrip = { l.side, y, W - l.side - 10, rows.height };

        // HOST SYNC and MIDI OUT end the caption row; CAPTURE, when the Chords panel
        // has no room for it, goes before them, and KEYS with its map before those.
        const int switchY = l.toolsStrip.getY() + rows.switchY;
        const int midiOutW = switchWidth ("MIDI OUT");
        const int hostSyncW = switchWidth ("HOST SYNC");
        l.midiOut = { l.toolsStrip.getRight() - toolsGap - midiOutW, switchY, midiOutW, toolsSwitchH };
        l.hostSync = { l.midiOut.getX() - toolsGap - hostSyncW, switchY, hostSyncW, toolsSwitchH };
        if (! l.captureOnPanel)
        {
            const int captureW = nameRowButtonWidth ("CAPTURE") + 4;
            l.capture = { l.hostSync.getX() - 2 * toolsGap - captureW, switchY + (toolsSwitchH - nameRowButtonH) / 2,
                          captureW, nameRowButtonH };
        }

        const int keyMapW = toolsChooserWidth ("Scale");
        const int keysW = switchWidth ("KEYS");
        const int keysRight = (l.captureOnPanel ? l.hostSync.getX() : l.capture.getX()) - 2 * toolsGap;
        l.keyMap = { keysRight - keyMapW, switchY, keyMapW, toolsSwitchH };
        l.keys = { l.keyMap.getX() - voicingGap - keysW, switchY, keysW, toolsSwitchH };

        // VOICING, its chooser and VOICE follow the title, left of KEYS; the title only
        // where the row has room for it.
        const juce::Font captionFont (9.0f);
        const int voicingCaptionW = (int) std::ceil (captionFont.getStringWidthFloat ("VOICING")) + 2;
        const int voicingChooserW = toolsChooserWidth ("As generated");
        const int voiceW = toolsButtonWidth ("VOICE");
        const int voicingGroupW = voicingCaptionW + voicingGap + voicingChooserW + voicingGap + voiceW;
        const int titleW = (int) std::ceil (captionFont.getStringWidthFloat ("TOOLS / PREVIEW")) + 2 * toolsGap;
        l.toolsTitleShown = ! l.folded && x + titleW + voicingGroupW + toolsGap <= l.keys.getX();
        if (l.toolsTitleShown)
            add (l, "TOOLS / PREVIEW", { x, l.toolsStrip.getY() + 4, 190, 12 }, 9.0f);

        const Rect voicingCaption { x + (l.toolsTitleShown ? titleW : 0), switchY, voicingCaptionW, toolsSwitchH };
        add (l, "VOICING", voicingCaption, 9.0f, Role::caption, -1, juce::Justification::centredLeft);
        l.voicing = { voicingCaption.getRight() + voicingGap, switchY, voicingChooserW, toolsSwitchH };
        l.voice = { l.voicing.getRight() + voicingGap, switchY, voiceW, toolsSwitchH };

        const int row1 = l.toolsStrip.getY() + rows.row1;
        const int row2 = l.toolsStrip.getY() + rows.row2;
        const int freeX = x + generateAllW + 2 * toolsGap;
        const int freeRight = l.toolsStrip.getRight() - toolsGap;

        l.generateAll = { x, row1, generateAllW, toolsRowH };
        l.generateCurrent = { freeX, row1, generateCurrentW, toolsRowH };
        l.regenerateSelection = { l.generateCurrent.getRight() + toolsGap, row1, regenerateSelectionW, toolsRowH };

        // LOOP, SONG and FEEL, then the preview's buttons after a wider gap.
        l.loop = { x, row2, loopW, toolsRowH };
        l.song = { l.loop.getRight() + toolsGap, row2, switchWidth ("SONG"), toolsRowH };
        l.feel = { l.song.getRight() + toolsGap, row2, feelW, toolsRowH };
        l.playAll = { std::max (freeX, l.feel.getRight() + 2 * toolsGap), row2, playAllW, toolsRowH };
        l.previous = { l.playAll.getRight() + toolsGap, row2, previousW, toolsRowH };
        l.next = { l.previous.getRight() + toolsGap, row2, nextW, toolsRowH };

        const int historyX = l.next.getRight() + toolsGap;
        l.history = { historyX, row2, std::min (historyMaxW, freeRight - historyX), toolsRowH };
    }

    // The height of a roll's grid in a cell of height cellH, and of the lane under it.
    int velocityLaneHeight (int cellH)
    {
        return juce::jlimit (velocityLaneMinimumH, velocityLaneMaximumH, cellH / velocityLaneShare);
    }

    int gridHeight (int cellH)
    {
        return cellH - velocityLaneHeight (cellH) - velocityLaneGap - PianoRollComponent::topMargin - PianoRollComponent::bottomMargin;
    }

    // The lowest cell whose roll gives every drum lane smallestDrumLaneHeight.
    int drumsCellHeight()
    {
        const int needed = smallestDrumLaneHeight * (int) drumMap::instruments.size();
        int cellH = needed;
        while (gridHeight (cellH) < needed)
            ++cellH;
        return cellH;
    }

    // The rolls fill area; the panel's frame is painted around it.
    void layOutRolls (EditorLayout& l, Rect area, int numRolls, bool keysStrip)
    {
        const int top = area.getY();
        const int areaW = area.getWidth();
        const int areaH = area.getHeight();
        const int halfW = (areaW - 6) / 2;
        const int left = area.getX();
        // In two rows the lower, where the drums go, keeps their lanes readable while the upper can give.
        const int lowerH = std::min (std::max ((areaH - 6) / 2, drumsCellHeight()), areaH - 6 - (areaH - 6) / 3);
        const int upperH = areaH - 6 - lowerH;
        const int lowerY = top + upperH + 6;

        l.numRolls = juce::jlimit (0, numParts, numRolls);

        if (l.numRolls == 1)
        {
            l.rollCells[0] = { left, top, areaW, areaH };
        }
        else if (l.numRolls == 2)
        {
            l.rollCells[0] = { left, top, halfW, areaH };
            l.rollCells[1] = { left + 6 + halfW, top, halfW, areaH };
        }
        else if (l.numRolls <= 4)
        {
            for (int k = 0; k < l.numRolls; ++k)
                l.rollCells[(size_t) k] = { left + (halfW + 6) * (k % 2), k < 2 ? top : lowerY, halfW, k < 2 ? upperH : lowerH };
        }
        else
        {
            // Two above as in the grid of four, so the chords keep room for their names,
            // three below, as high as in the grid of four.
            const int thirdW = (areaW - 12) / 3;
            for (int k = 0; k < 2; ++k)
                l.rollCells[(size_t) k] = { left + (halfW + 6) * k, top, halfW, upperH };
            for (int k = 2; k < l.numRolls; ++k)
                l.rollCells[(size_t) k] = { left + (thirdW + 6) * (k - 2), lowerY, thirdW, lowerH };
        }

        // A tenth of the cell for the velocity lane, within 12 and 64 pixels.
        for (int k = 0; k < l.numRolls; ++k)
        {
            const auto cell = l.rollCells[(size_t) k];
            const int laneH = velocityLaneHeight (cell.getHeight());
            l.rolls[(size_t) k] = cell.withTrimmedBottom (laneH + velocityLaneGap);
            l.velocityLanes[(size_t) k] = cell.withTop (cell.getBottom() - laneH);
        }

        // The keyboard strip takes the foot of the first cell; its roll and lane move up.
        if (keysStrip && l.numRolls > 0)
        {
            const auto cell = l.rollCells[0];
            const int stripH = juce::jlimit (keyboardStripMinimumH, keyboardStripMaximumH, cell.getHeight() / keyboardStripShare);
            const int laneH = l.velocityLanes[0].getHeight();
            l.keyboardStrip = cell.withTop (cell.getBottom() - stripH);
            l.velocityLanes[0] = l.velocityLanes[0].withY (l.keyboardStrip.getY() - keyboardStripGap - laneH);
            l.rolls[0] = cell.withBottom (l.velocityLanes[0].getY() - velocityLaneGap);
        }
    }

    // The piano-roll panel with its title band, between the tools and the export strip.
    void layOutRollPanel (EditorLayout& l, int W, int H, int numRolls, bool keysStrip)
    {
        const int pY = l.toolsStrip.getBottom() + 4;
        const int pH = std::max (120, H - exportH - pY - 8);
        l.pianoRollPanel = { l.side, pY, W - l.side - 10, pH };
        add (l, "PIANO ROLL", { l.side + 10, pY + 8, 110, 20 }, 14.0f, Role::title);
        if (pH >= hintMinimumPanelHeight)
            add (l, hintText, { l.side + 92, pY + 25, std::min (l.contentW - 120, 560), 15 }, 9.0f);

        // The ARRANGE strip in the title band, right of the title and above the hint, and
        // DEGREES at the band's end (a folded window has it in the Chords panel's menu).
        const int degreesW = switchWidth ("DEGREES");
        const int bandRight = l.side + 8 + l.contentW - 18;
        l.degrees = { bandRight - degreesW, pY + 6, degreesW, unfoldedArrangeStripH };
        l.arrangeStrip = { l.side + arrangeStripTitledX, pY + 6, l.degrees.getX() - 8 - l.side - arrangeStripTitledX, unfoldedArrangeStripH };
        const int top = pY + rollsTop;
        layOutRolls (l, { l.side + 8, top, l.contentW - 18, std::max (80, H - exportH - 8 - top) }, numRolls, keysStrip);
    }

    void layOutExport (EditorLayout& l, int W, int H)
    {
        l.exportStrip = { l.side, H - exportH, W - l.side - 10, exportH };
        add (l, "MIDI EXPORT", { l.side + 8, H - 60, 110, 12 }, 9.0f);

        // The row ends left of the window's resize corner.
        const int left = l.side + 8;
        const int right = W - resizeCorner - 2;
        const int dragW = (right - left - (numParts - 1) * 6) / numParts;

        for (int k = 0; k < numParts; ++k)
            l.dragButtons[(size_t) k] = { left + k * (dragW + 6), H - 39, dragW, 28 };

        const int stripRight = W - 10;
        l.save = { stripRight - exportRowGap - saveW, H - exportRowY, saveW, exportRowH };
        l.dragAll = { l.save.getX() - exportRowGap - dragAllW, H - exportRowY, dragAllW, exportRowH };
    }

    // STAR, a star the height of the status line; LIBRARY, its text at the look's button font,
    // at least at its smallest. The status line's longest sentences take 356 pixels at its
    // 15 points, and the label's border 10 more.
    constexpr int starW = 24;
    constexpr int libraryW = 64;
    constexpr int libraryLeastW = 48;
    constexpr float statusFontH = 15.0f;
    constexpr int statusLongestTextW = 356;
    constexpr int statusBorderW = 10;

    // After the header's own layout: STAR and LIBRARY take the status line's end.
    void layOutLibraryButtons (EditorLayout& l)
    {
        const int room = l.status.getWidth() - 8 - starW - 8 - statusLongestTextW - statusBorderW;
        const int libraryWidth = juce::jlimit (libraryLeastW, libraryW, room);
        l.library = { l.status.getRight() - libraryWidth, l.status.getY(), libraryWidth, l.status.getHeight() };
        l.star = l.library.withX (l.library.getX() - 8 - starW).withWidth (starW);
        l.status.setRight (l.star.getX() - 8);

        // Smaller text where the line is shorter than the longest sentences need, in half points.
        const float fitting = statusFontH * (float) (l.status.getWidth() - statusBorderW) / (float) statusLongestTextW;
        l.statusFontHeight = std::min (statusFontH, std::floor (fitting * 2.0f) / 2.0f);
    }

    //==============================================================================
    // The folded layout of lower windows.

    // From the top: the header's two rows, the panels' line, the tools strip, the
    // rolls and the export row, 4 pixels apart.
    constexpr int foldedHeaderY = 4;
    constexpr int foldedRowH = 24;
    constexpr int foldedHeaderH = 2 + foldedRowH + 2 + foldedRowH + 2;
    constexpr int foldedPanelsY = foldedHeaderY + foldedHeaderH + 4;
    constexpr int foldedPanelH = 26;
    constexpr int foldedPlayH = 22;
    constexpr int foldedToolsY = foldedPanelsY + foldedPanelH + 4;
    constexpr int foldedExportH = 2 + 28 + 2;
    constexpr int panelMenuW = 18;
    constexpr float foldedNameLargest = 13.0f;
    constexpr float foldedNameSmallest = 9.0f;

    // The header: the picture, the status line and WEBSITE above; each chooser with its caption to its left below.
    void layOutFoldedHeader (EditorLayout& l, int W)
    {
        const auto side = l.side;
        const int rowA = foldedHeaderY + 2;
        const int rowB = rowA + foldedRowH + 2;
        l.headerFrame = { side, foldedHeaderY, W - side - 10, foldedHeaderH };

        l.banner = { side + 8, rowA, foldedRowH * bannerPixelsW / bannerPixelsH, foldedRowH };
        l.website = { W - 102, rowA, 84, foldedRowH };
        l.status = { l.banner.getRight() + 12, rowA, l.website.getX() - 8 - l.banner.getRight() - 12, foldedRowH };

        const juce::Font captionFont (9.0f);
        int x = side + 8;
        const auto place = [&] (const char* caption, int width) -> Rect
        {
            const int captionW = (int) std::ceil (captionFont.getStringWidthFloat (caption)) + 2;
            add (l, caption, { x, rowB, captionW, foldedRowH }, 9.0f, Role::caption, -1, juce::Justification::centredLeft);
            const Rect control { x + captionW + 4, rowB, width, foldedRowH };
            x = control.getRight() + 10;
            return control;
        };
        l.keyBox = place ("KEY", 54);
        l.modeBox = place ("SCALE", 128);   // "Harmonic Minor" fits
        l.styleBox = place ("STYLE", 150);
        l.barsSlider = place ("LENGTH", barsTextBoxW + 72);
        placeIdeaCodeBar (l, W - 18);
    }

    // Each panel one line: its name, PLAY and the menu button at its right.
    void layOutFoldedPanels (EditorLayout& l)
    {
        l.compactPanels = true;
        const int playW = compactPlayWidth();

        for (int i = 0; i < numParts; ++i)
        {
            const auto k = (size_t) i;
            const int px = l.side + (l.panelW + 8) * i;
            const int py = foldedPanelsY;
            const int rowY = py + (foldedPanelH - foldedPlayH) / 2;

            l.panels[k] = { px, py, l.panelW, foldedPanelH };
            l.panelMenus[k] = { px + l.panelW - 4 - panelMenuW, rowY, panelMenuW, foldedPlayH };
            l.playButtons[k] = { l.panelMenus[k].getX() - 3 - playW, rowY, playW, foldedPlayH };

            // The name as large as the room left of PLAY allows.
            const auto name = panelNameOf (allParts[k]);
            const int nameW = l.playButtons[k].getX() - 3 - (px + 8);
            auto height = foldedNameLargest;
            while (height > foldedNameSmallest && juce::Font (height).getStringWidthFloat (name) + 1.0f > (float) nameW)
                height -= 0.5f;
            add (l, name, { px + 8, py, nameW, foldedPanelH }, height, Role::panelName, i, juce::Justification::centredLeft);
        }
    }

    // One row: the drag buttons, then DRAG ALL and SAVE, left of the window's resize corner.
    void layOutFoldedExport (EditorLayout& l, int W, int H)
    {
        l.exportStrip = { l.side, H - 4 - foldedExportH, W - l.side - 10, foldedExportH };
        const int y = l.exportStrip.getY() + 2;
        const int right = W - resizeCorner - 2;
        l.save = { right - saveW, y, saveW, 28 };
        l.dragAll = { l.save.getX() - 6 - dragAllW, y, dragAllW, 28 };

        const int left = l.side + 8;
        const int dragW = (l.dragAll.getX() - 6 - left - (numParts - 1) * 6) / numParts;
        for (int k = 0; k < numParts; ++k)
            l.dragButtons[(size_t) k] = { left + k * (dragW + 6), y, dragW, 28 };
    }

    EditorLayout computeFoldedLayout (EditorLayout l, int W, int H, int numRolls, bool keysStrip)
    {
        layOutSideStrip (l, W, H);
        layOutFoldedHeader (l, W);
        layOutFoldedPanels (l);
        layOutTools (l, W, foldedToolsY, foldedToolsRows);
        layOutFoldedExport (l, W, H);

        const int pY = l.toolsStrip.getBottom() + 4;
        l.pianoRollPanel = { l.side, pY, W - l.side - 10, l.exportStrip.getY() - 4 - pY };
        auto rollsArea = l.pianoRollPanel.reduced (8, 2);
        l.arrangeCompact = H < foldedArrangeStripHeight;
        if (l.arrangeCompact)
        {
            l.arrangeStrip = { l.website.getX() - 8 - arrangeCompactW, l.status.getY(), arrangeCompactW, l.status.getHeight() };
            l.status.setRight (l.arrangeStrip.getX() - 8);
        }
        else
        {
            l.arrangeStrip = rollsArea.removeFromTop (arrangeStripHeight);
            rollsArea.removeFromTop (arrangeStripGap);
        }
        layOutRolls (l, rollsArea, numRolls, keysStrip);
        layOutLibraryButtons (l);
        return l;
    }
}

juce::String panelNameOf (Part part)
{
    return juce::String (partInfo (part).name).toUpperCase();
}

EditorLayout computeEditorLayout (int width, int height, int numRolls, bool keysStrip)
{
    EditorLayout l;
    const int W = width;

    l.folded = height < foldedBelowHeight;
    l.side = W >= (l.folded ? foldedSideStripMinimumWidth : sideStripMinimumWidth) ? 114 : 10;
    l.contentW = W - l.side;
    l.cols = numParts;
    l.rows = 1;
    l.panelW = (W - 8 * l.cols - l.side - 2) / l.cols;

    if (l.folded)
    {
        l.panelH = foldedPanelH;
        l.rowsH = foldedPanelH + 4;
        return computeFoldedLayout (l, W, height, numRolls, keysStrip);
    }

    l.panelH = l.contentW < 650 ? 94 : 100;
    l.rowsH = (l.panelH + 8) * l.rows;

    layOutSideStrip (l, W, height);
    layOutHeader (l, W);
    layOutLibraryButtons (l);
    layOutPanels (l);
    layOutTools (l, W, l.rowsH + 108, fullToolsRows);
    layOutRollPanel (l, W, height, numRolls, keysStrip);
    layOutExport (l, W, height);
    return l;
}

juce::Rectangle<float> paintedTextBounds (const PaintedText& text)
{
    const juce::Font font (text.fontHeight);
    const auto size = juce::Rectangle<float> (font.getStringWidthFloat (text.text), font.getHeight());
    return text.justification.appliedToRectangle (size, text.area.toFloat());
}
