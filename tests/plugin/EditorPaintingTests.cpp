// The painted window, checked pixel by pixel on the real editor rendered
// headless: where the strip, the header frame, the panels and the strips lie,
// how a selected panel differs from the others, and when the hint text shows.

#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"
#include "editor/Theme.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using Access = EditorTestAccess;

    // Channel-wise distance: the renderer's blending and gradients round a little.
    int distance (juce::Colour a, juce::Colour b)
    {
        // The subtraction is done in int, so a negative difference survives until abs. The largest
        // of the three channel differences counts, so one channel that is off is enough to fail.
        // Alpha is left out of the comparison.
        return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()) });
    }

    // For colours that should match. Checks for a clear difference use 40 instead, which leaves a
    // wide gap between rounding and real content.
    constexpr int tolerance = 3;

    // The colour of a linear gradient at pixel (x, y).
    juce::Colour gradientAt (juce::Colour from, juce::Colour to, float endX, float endY, int x, int y)
    {
        // Colours are sampled at the pixel's centre, hence the half.
        const auto px = (float) x + 0.5f, py = (float) y + 0.5f;
        // Projects the pixel onto the line from (0, 0) to (endX, endY): 0 at the start, 1 at the
        // end. For the header at width 850, pixel (116, 50) gives (116.5 * 850 + 50.5 * 100) /
        // (850 * 850 + 100 * 100), about 0.14.
        const auto t = (px * endX + py * endY) / (endX * endX + endY * endY);
        return juce::ColourGradient (from, 0.0f, 0.0f, to, endX, endY, false).getColourAtPosition (juce::jlimit (0.0, 1.0, (double) t));
    }

    // The colour already there comes first, so nested calls read from the inside out, in painting
    // order. Green at 0.82 over 0xff0b1020 gives roughly (2, 212, 6).
    juce::Colour over (juce::Colour below, juce::Colour colour, float alpha)
    {
        return below.overlaidWith (Theme::withAlpha (colour, alpha));
    }

    // A snapshot together with the size it was painted at, because the expected gradients depend
    // on that size as well as on the pixel.
    struct Painted
    {
        juce::Image image;
        int W, H;

        juce::Colour at (int x, int y) const { return image.getPixelAt (x, y); }
        juce::Colour background (int x, int y) const { return gradientAt (juce::Colour (0xff111a31), juce::Colour (0xff080b14), (float) W, (float) H, x, y); }
        // The gradient starts at the window's corner, not the frame's, and spans the full window
        // width. Its end height stays at 100 whatever the window's height.
        juce::Colour header (int x, int y) const     { return gradientAt (juce::Colour (0xff17213b), juce::Colour (0xff0c1221), (float) W, 100.0f, x, y); }

        // True when some pixel of the area differs clearly from the colour expected there.
        template <typename Expected>
        bool hasInk (juce::Rectangle<int> area, Expected expected) const
        {
            // Right and bottom are exclusive, so an area of width 6 at x = 116 reads columns 116
            // to 121. An empty area has no ink.
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (distance (at (x, y), expected (x, y)) > 40)
                        return true;
            return false;
        }
    };

    struct EditorPaintingTest : ::testing::Test
    {
        // Declared before the editor so that it is destroyed after it; the editor is built on this
        // processor.
        SorvelAudioProcessor processor;
        std::unique_ptr<SorvelAudioProcessorEditor> editor;

        void SetUp() override
        {
            editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
            pumpMessages();
        }

        // Resizes the one editor of the test, so pictures, label texts and the selected part set
        // earlier still apply in later calls.
        Painted paintAt (int w, int h)
        {
            editor->setSize (w, h);
            // The snapshot includes child components and is taken at scale 1, so image pixels and
            // editor coordinates are the same.
            return { editor->createComponentSnapshot (editor->getLocalBounds()), w, h };
        }

        static juce::Image solid (int w, int h, juce::Colour colour)
        {
            // The image need not be zeroed on creation, since the next line fills every pixel.
            juce::Image image (juce::Image::ARGB, w, h, false);
            image.clear (image.getBounds(), colour);
            return image;
        }
    };

    // A macro rather than a function, so that a failure is reported at the line of the check. The
    // arguments appear twice in the expansion, so keep them free of side effects.
    #define EXPECT_COLOUR_NEAR(actual, expected) \
        EXPECT_LE (distance ((actual), (expected)), tolerance) << (actual).toDisplayString (true) << " vs " << (expected).toDisplayString (true)
}

TEST_F (EditorPaintingTest, BuiltInPicturesDecodeAtTheirSizes)
{
    // Asserted first, so a picture that did not decode stops the test before its size is compared.
    ASSERT_TRUE (Access::banner (*editor).isValid());
    ASSERT_TRUE (Access::side (*editor).isValid());
    EXPECT_EQ (Access::banner (*editor).getBounds(), juce::Rectangle<int> (620, 170));
    EXPECT_EQ (Access::side (*editor).getBounds(), juce::Rectangle<int> (288, 845));
}

TEST_F (EditorPaintingTest, FramesAndStripsLieWhereTheLayoutPutsThemAt850By900)
{
    // Probes lie a few pixels to either side of an edge. The left strip ends at 6 + 96 = 102, so x
    // = 100 must show its fill and x = 105 the background. Translucent fills are blended over the
    // background at the same pixel, because the gradient changes from point to point.
    const auto p = paintAt (850, 900);
    const auto bg = [&p] (int x, int y) { return p.background (x, y); };
    const juce::Colour stripFill { 0xff0b1020 };
    const juce::Colour barFill { 0xff0d1425 };

    struct Probe { const char* what; int x, y; juce::Colour expected; };
    // The export strip ends at 834 + 66 = 900, the window's own bottom, so there is no pixel below
    // it to probe; a point to its right is used instead.
    const Probe probes[] = {
        // Left strip (6, 8, 96, 884), above and below its picture.
        { "strip left",         8,  30, stripFill },      { "left of strip",      4,  30, bg (4, 30) },
        { "strip right",      100,  30, stripFill },      { "right of strip",   105,  30, bg (105, 30) },
        { "strip top",         50,  10, stripFill },      { "above strip",       50,   5, bg (50, 5) },
        { "strip bottom",      50, 889, stripFill },      { "below strip",       50, 895, bg (50, 895) },
        // Header frame (114, 8, 726, 92).
        { "header left",      116,  50, p.header (116, 50) }, { "left of header",   111,  50, bg (111, 50) },
        { "header right",     838,  50, p.header (838, 50) }, { "right of header",  843,  50, bg (843, 50) },
        { "header top",       400,  10, p.header (400, 10) }, { "above header",     400,   5, bg (400, 5) },
        { "header bottom",    400,  98, p.header (400, 98) }, { "below header",     400, 103, bg (400, 103) },
        // Tools strip (114, 216, 726, 82).
        { "tools left",       117, 250, over (bg (117, 250), barFill, 0.88f) }, { "left of tools",    111, 250, bg (111, 250) },
        { "tools right",      838, 250, over (bg (838, 250), barFill, 0.88f) }, { "right of tools",   843, 250, bg (843, 250) },
        { "tools top",        800, 218, over (bg (800, 218), barFill, 0.88f) }, { "above tools",      800, 213, bg (800, 213) },
        { "tools bottom",     250, 296, over (bg (250, 296), barFill, 0.88f) }, { "below tools",      250, 300, bg (250, 300) },
        // Piano-roll panel (114, 302, 726, 524).
        { "roll panel left",  116, 400, over (bg (116, 400), Theme::panel, 0.98f) }, { "left of roll panel",  111, 400, bg (111, 400) },
        { "roll panel top",   800, 304, over (bg (800, 304), Theme::panel, 0.98f) }, { "above roll panel",    800, 300, bg (800, 300) },
        { "roll panel bottom",118, 820, over (bg (118, 820), Theme::panel, 0.98f) }, { "below roll panel",    118, 829, bg (118, 829) },
        // Export strip (114, 834, 726, 66).
        { "export left",      117, 845, over (bg (117, 845), barFill, 0.94f) }, { "left of export",   111, 845, bg (111, 845) },
        { "export top",       400, 837, over (bg (400, 837), barFill, 0.94f) }, { "above export",     400, 831, bg (400, 831) },
        { "export bottom",    400, 897, over (bg (400, 897), barFill, 0.94f) }, { "right of export",  843, 845, bg (843, 845) },
    };

    for (const auto& probe : probes)
    {
        SCOPED_TRACE (probe.what);
        EXPECT_COLOUR_NEAR (p.at (probe.x, probe.y), probe.expected);
    }

    // The picture fills the strip's middle, cut at the strip's right edge.
    EXPECT_GT (distance (p.at (50, 300), stripFill), 0);
    // The picture's area reaches x = 136, so without the cut at 102 this pixel in the gap before
    // the content would show it.
    EXPECT_COLOUR_NEAR (p.at (110, 300), bg (110, 300));
}

TEST_F (EditorPaintingTest, PicturesAreScaledIntoTheirAreasAndSkippedWhenTheyDoNotDecode)
{
    const juce::Colour red { 0xffff0000 }, green { 0xff00ff00 };
    // Plain colours at the real pictures' sizes keep the scaling the same while making every
    // expected pixel known.
    Access::setPictures (*editor, solid (620, 170, red), solid (288, 845, green));
    auto p = paintAt (850, 900);

    // The banner scaled down into (122, 14, 124, 34).
    EXPECT_COLOUR_NEAR (p.at (123, 15), red);
    // 620 x 170 shrinks by exactly 5 to 124 x 34, so the banner covers x 122 to 245 and y 14 to
    // 47. These two probes sit near opposite corners; the next three lie just outside.
    EXPECT_COLOUR_NEAR (p.at (244, 46), red);
    EXPECT_NE (p.at (248, 30), red);
    EXPECT_NE (p.at (124, 12), red);
    EXPECT_NE (p.at (124, 49), red);

    // The side picture, 132 x 387 centred in (4, 84, 132, 764) at opacity 0.82, clipped to the strip.
    const auto tinted = over (juce::Colour (0xff0b1020), green, 0.82f);
    // The area's middle is at y = 84 + 382 = 466, so a height of 387 runs from about 272.5 to
    // 659.5. Rows 276 and 655 are inside it, 269 and 664 show bare strip.
    EXPECT_COLOUR_NEAR (p.at (8, 276), tinted);
    EXPECT_COLOUR_NEAR (p.at (100, 655), tinted);
    EXPECT_COLOUR_NEAR (p.at (50, 269), juce::Colour (0xff0b1020));
    EXPECT_COLOUR_NEAR (p.at (50, 664), juce::Colour (0xff0b1020));
    EXPECT_COLOUR_NEAR (p.at (105, 300), p.background (105, 300));

    // A side picture that failed to decode leaves out the whole strip; a banner, only itself.
    Access::setPictures (*editor, {}, {});
    p = paintAt (850, 900);
    // The strip's top, its picture and its bottom, all of which must now be plain background.
    for (auto [x, y] : { std::pair { 8, 30 }, { 50, 300 }, { 50, 889 } })
        EXPECT_COLOUR_NEAR (p.at (x, y), p.background (x, y));
    EXPECT_COLOUR_NEAR (p.at (123, 15), p.header (123, 15));
    EXPECT_COLOUR_NEAR (p.at (116, 50), p.header (116, 50));
}

// Folded windows need 1000 pixels for it.
TEST_F (EditorPaintingTest, LeftStripNeedsAWindowOf780Pixels)
{
    // At a height of 900 the window is unfolded, so the limit lies between 779 and 780.
    auto p = paintAt (779, 900);
    EXPECT_COLOUR_NEAR (p.at (8, 30), p.background (8, 30));
    EXPECT_COLOUR_NEAR (p.at (8, 300), p.background (8, 300));
    EXPECT_COLOUR_NEAR (p.at (12, 50), p.header (12, 50));   // the content starts at x = 10
    EXPECT_COLOUR_NEAR (p.at (7, 50), p.background (7, 50));

    p = paintAt (780, 900);
    EXPECT_COLOUR_NEAR (p.at (8, 30), juce::Colour (0xff0b1020));
    // The same pixel was header one width earlier: once the strip appears, the content moves right
    // to make room.
    EXPECT_COLOUR_NEAR (p.at (12, 50), juce::Colour (0xff0b1020));
    EXPECT_COLOUR_NEAR (p.at (116, 50), p.header (116, 50));

    // One pixel less in height folds the window, and the limit moves to between 999 and 1000.
    p = paintAt (999, 899);
    EXPECT_COLOUR_NEAR (p.at (8, 300), p.background (8, 300));
    p = paintAt (1000, 899);
    EXPECT_COLOUR_NEAR (p.at (8, 30), juce::Colour (0xff0b1020));
}

TEST_F (EditorPaintingTest, HeaderCaptionsStartAboveTheirChoosers)
{
    // Nothing else in the captions' row: no banner, and empty subtitle and status labels.
    Access::setPictures (*editor, {}, Access::side (*editor));
    Access::subtitle (*editor).setText ({}, juce::dontSendNotification);
    Access::status (*editor).setText ({}, juce::dontSendNotification);
    const auto captionInk = [this] (int width, int x)
    {
        const auto p = paintAt (width, 900);
        // The box is 6 pixels wide, and emptyX is 6 less than the first caption's x. The empty box
        // therefore ends right where the first caption's begins, and a caption drawn too far left
        // is caught.
        return p.hasInk ({ x, 51, 6, 12 }, [&p] (int px, int py) { return p.header (px, py); });
    };

    struct Case { int width; std::vector<int> captionXs; int emptyX; };
    // From 900 to 954 every caption moves by the same 54 pixels, as 325 to 379 and 742 to 796, so
    // the wide row follows the header's right edge. At 850 the row starts at the left instead.
    const Case cases[] = {
        { 850, { 122, 184, 320, 478 }, 116 },
        { 900, { 325, 391, 529, 742 }, 319 },   // the wide row, ending inside the header
        { 954, { 379, 445, 583, 796 }, 373 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        for (auto x : c.captionXs)
            EXPECT_TRUE (captionInk (c.width, x)) << x;
        EXPECT_FALSE (captionInk (c.width, c.emptyX));
    }
}

TEST_F (EditorPaintingTest, SelectedPanelHasAFullAccentOutlineAndATint)
{
    // Checks all panels on every call, so after a click it also proves that the previously
    // selected panel has gone back to the plain look.
    const auto checkLooks = [this] (int selected)
    {
        const auto p = paintAt (850, 900);
        const auto layout = computeEditorLayout (850, 900, 1);
        // In the order of layout.panels, as one index reads both. A new part needs its accent
        // here: slots without one would silently be transparent.
        const std::array<juce::Colour, numParts> accents { Theme::cyan, Theme::pink, Theme::green, Theme::amber, Theme::coral };

        for (size_t i = 0; i < (size_t) numParts; ++i)
        {
            SCOPED_TRACE (i);
            const auto r = layout.panels[i];
            const auto topEdge = p.at (r.getCentreX(), r.getY());
            const juce::Point<int> inside { r.getX() + 8, r.getY() + 50 };   // clear of the captions and controls
            const auto bg = p.background (inside.x, inside.y);

            if ((int) i == selected)
            {
                EXPECT_COLOUR_NEAR (topEdge, accents[i]);   // 2.2 pixels wide: full colour
                // Two accent layers and no panel fill: together they cover 1 - 0.84 * 0.9, about
                // 0.24 of the background.
                EXPECT_COLOUR_NEAR (p.at (inside.x, inside.y), over (over (bg, accents[i], 0.16f), accents[i], 0.1f));
            }
            else
            {
                EXPECT_GT (distance (topEdge, accents[i]), 40);   // 1.3 pixels at alpha 0.72
                // Both limits are needed: the thin outline must be weaker than the full accent,
                // yet still be visible against the background.
                EXPECT_GT (distance (topEdge, bg), 40);
                EXPECT_COLOUR_NEAR (p.at (inside.x, inside.y), over (bg, Theme::panel, 0.96f));
            }

            // The left edge bar, in the accent at alpha 0.85 over the panel.
            const auto panelFill = p.at (inside.x, inside.y);
            // Blends over the fill as measured, so the same check serves selected and unselected
            // panels.
            EXPECT_COLOUR_NEAR (p.at (r.getX() + 2, inside.y), over (panelFill, accents[i], 0.85f));
        }
    };

    // No click comes first, so this also pins down that a new editor starts with part 0 selected.
    checkLooks (0);
    click (Access::partSelect (*editor, 2));   // BASS
    checkLooks (2);
    click (Access::partSelect (*editor, 4));   // DRUMS
    checkLooks (4);
}

// Folded windows leave the piano-roll panel's title band, with its hint, to the rolls.
TEST_F (EditorPaintingTest, ThePianoRollTitleAndHintShowInUnfoldedWindows)
{
    // 900 is the lowest unfolded height, as 899 already folds. The text areas are the same for
    // both heights, because extra height does not move the title band.
    for (auto height : { 900, 1200 })
    {
        SCOPED_TRACE (height);
        const auto p = paintAt (850, height);
        const auto panel = [&p] (int x, int y) { return over (p.background (x, y), Theme::panel, 0.98f); };
        EXPECT_TRUE (p.hasInk ({ 206, 327, 300, 12 }, panel));
        EXPECT_TRUE (p.hasInk ({ 124, 310, 100, 20 }, panel));   // "PIANO ROLL"
    }

    for (const auto& text : computeEditorLayout (850, 899, 1).texts)
        EXPECT_FALSE (text.text == "PIANO ROLL" || text.text.startsWith ("Double-click")) << text.text;
}
