#include "editor/EditorLayout.h"

#include <algorithm>

namespace
{
    using Rect = juce::Rectangle<int>;

    // The free width of the tools strip, right of GENERATE ALL and LOOP, holds
    // two rows: generation beside GENERATE ALL, preview and history beside LOOP.
    // Widths fit each text in one line at the default button font.
    constexpr int toolsGap = 8;
    constexpr int generateCurrentW = 190;
    constexpr int regenerateSelectionW = 226;
    constexpr int playAllW = 92;
    constexpr int previousW = 96;
    constexpr int nextW = 62;
    constexpr int historyMaxW = 260;
    constexpr int toolsRowH = 24;   // the lower row: LOOP's top, inside the strip

    constexpr int websiteRaisedY = 20;

    // DRAG ALL and SAVE share the export strip's caption row, at its right end,
    // between the strip's top edge (66 pixels above the bottom) and the drag buttons.
    constexpr int exportRowY = 64;   // pixels above the window's bottom
    constexpr int exportRowH = 22;
    constexpr int dragAllW = 96;
    constexpr int saveW = 64;
    constexpr int exportRowGap = 8;

    void layOutHeader (EditorLayout& l, int W)
    {
        const auto side = l.side;
        const auto contentW = l.contentW;

        l.subtitle = { side + 12, 56, std::min (contentW - 24, 220), 16 };
        l.status = { side + 235, 57, std::max (contentW - 250, 120), 16 };

        const bool wide = W >= 900;
        const int keyX = wide ? side + std::min (W / 3, 318) : side + 8;
        const int keyW = wide ? 58 : 50;
        const int modeW = wide ? 78 : 68;
        const int styleW = wide ? 205 : 150;
        const int barsW = wide ? 125 : 105;
        const int styleX = keyX + keyW + modeW + 16;

        l.keyW = keyW;
        l.modeW = modeW;
        l.styleW = styleW;
        l.barsW = barsW;
        // Between 900 and 953 pixels the choosers start at a third of the width
        // while their captions stay at side + 318.
        l.captionX = wide ? side + 318 : side + 8;

        l.keyBox = { keyX, 66, keyW, 24 };
        l.modeBox = { keyX + keyW + 8, 66, modeW, 24 };
        l.styleBox = { styleX, 66, styleW, 24 };
        l.website = { W - 102, 65, 84, 25 };

        // From 900 pixels the wide chooser row starts a third of the way across,
        // and up to a width of 1023 it reaches WEBSITE; there the button moves up
        // into the free top-right corner of the header, and the length slider
        // gives up width (125 down to 111 pixels, below 936) to end inside the
        // header frame.
        const int barsX = styleX + styleW + 8;
        const int headerRight = W - 10;
        l.barsSlider = { barsX, 66, std::min (barsW, headerRight - barsX), 24 };

        if (l.barsSlider.getRight() + 8 > l.website.getX())
            l.website.setY (websiteRaisedY);
    }

    void layOutPanels (EditorLayout& l)
    {
        for (int i = 0; i < 4; ++i)
        {
            const int px = l.side + (l.panelW + 8) * (i % l.cols);
            const int py = 108 + (l.panelH + 8) * (i / l.cols);
            const int playW = std::min (96, std::max (78, l.panelW / 3));

            l.panels[(size_t) i] = { px, py, l.panelW, l.panelH };
            l.soundBoxes[(size_t) i] = { px + 12, py + 38, l.panelW - 24, 22 };
            l.volumeSliders[(size_t) i] = { px + 12, py + l.panelH - 31, l.panelW - playW - 30, 24 };
            l.playButtons[(size_t) i] = { px + l.panelW - playW - 12, py + l.panelH - 31, playW, 24 };
        }
    }

    void layOutTools (EditorLayout& l, int W)
    {
        const int side = l.side;
        const int rowsH = l.rowsH;

        l.toolsStrip = { side, rowsH + 108, W - side - 10, 66 };
        l.generateAll = { side + 10, rowsH + 116, 150, 28 };
        l.loop = { side + 10, rowsH + 149, 68, 27 };

        const int freeX = l.generateAll.getRight() + 2 * toolsGap;
        const int freeRight = l.toolsStrip.getRight() - toolsGap;

        l.generateCurrent = { freeX, l.generateAll.getY(), generateCurrentW, l.generateAll.getHeight() };
        l.regenerateSelection = { l.generateCurrent.getRight() + toolsGap, l.generateAll.getY(),
                                  regenerateSelectionW, l.generateAll.getHeight() };

        const int lowerY = l.loop.getY();
        l.playAll = { freeX, lowerY, playAllW, toolsRowH };
        l.previous = { l.playAll.getRight() + toolsGap, lowerY, previousW, toolsRowH };
        l.next = { l.previous.getRight() + toolsGap, lowerY, nextW, toolsRowH };

        const int historyX = l.next.getRight() + toolsGap;
        l.history = { historyX, lowerY, std::min (historyMaxW, freeRight - historyX), toolsRowH };
    }

    void layOutRolls (EditorLayout& l, int H, int numRolls)
    {
        const int top = l.rowsH + 224;
        const int areaW = l.contentW - 18;
        const int areaH = std::max (80, H - l.rowsH - 298);
        const int halfW = (areaW - 6) / 2;
        const int halfH = (areaH - 6) / 2;
        const int left = l.side + 8;

        l.numRolls = juce::jlimit (0, 4, numRolls);

        if (l.numRolls == 1)
        {
            l.rollCells[0] = { left, top, areaW, areaH };
        }
        else if (l.numRolls == 2)
        {
            l.rollCells[0] = { left, top, halfW, areaH };
            l.rollCells[1] = { l.side + 14 + halfW, top, halfW, areaH };
        }
        else
        {
            for (int k = 0; k < l.numRolls; ++k)
                l.rollCells[(size_t) k] = { left + (halfW + 6) * (k % 2), top + (halfH + 6) * (k / 2), halfW, halfH };
        }
    }

    void layOutExport (EditorLayout& l, int W, int H)
    {
        const int dragW = (l.contentW - 28) / 4;

        for (int k = 0; k < 4; ++k)
            l.dragButtons[(size_t) k] = { l.side + 2 + k * (dragW + 6), H - 39, dragW, 28 };

        const int stripRight = W - 10;
        l.save = { stripRight - exportRowGap - saveW, H - exportRowY, saveW, exportRowH };
        l.dragAll = { l.save.getX() - exportRowGap - dragAllW, H - exportRowY, dragAllW, exportRowH };
    }
}

EditorLayout computeEditorLayout (int width, int height, int numRolls)
{
    EditorLayout l;
    const int W = width;

    l.side = W >= 780 ? 114 : 10;
    l.contentW = W - l.side;
    l.cols = l.contentW < 650 ? 2 : 4;
    l.rows = 4 / l.cols;
    l.panelW = (W - 8 * l.cols - l.side - 2) / l.cols;
    l.panelH = l.contentW < 650 ? 94 : 100;
    l.rowsH = (l.panelH + 8) * l.rows;

    layOutHeader (l, W);
    layOutPanels (l);
    layOutTools (l, W);
    layOutRolls (l, height, numRolls);
    layOutExport (l, W, height);
    return l;
}
