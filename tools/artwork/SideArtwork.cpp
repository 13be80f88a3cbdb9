/*
 * Paints the tall side picture in layers on a transparent image: body, glows, key lines, ribbons,
 * notes, sparks and nib. The order of the blocks is the stacking order, so moving one changes what
 * covers what. Ribbons and notes take their colours from one shared array, and the random sources
 * have fixed seeds, so the layout is the same on each run.
 */
#include "ArtworkPalette.h"

namespace artwork
{
    juce::Image drawSide()
    {
        constexpr int w = 288, h = 845;
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);

        // Night-sky body fading out at the top and bottom edges.
        juce::ColourGradient body (deepBlue.withAlpha (0.0f), 0.0f, 0.0f, deepBlue.withAlpha (0.0f), 0.0f, (float) h, false);
        // The alpha climbs from 0 to 0.9 over the top 12 percent, about 101 of the 845 pixels, and
        // falls back to 0 over the bottom 12 percent.
        body.addColour (0.12, deepBlue.withAlpha (0.9f));
        body.addColour (0.88, background.withAlpha (0.9f));
        g.setGradientFill (body);
        g.fillRect (0, 0, w, h);

        glow (g, { 144.0f, 190.0f }, 150.0f, cyan, 0.30f);
        glow (g, { 150.0f, 470.0f }, 140.0f, purple, 0.26f);
        glow (g, { 140.0f, 720.0f }, 130.0f, pink, 0.24f);

        // A vertical keyboard: faint key lines along the centre column.
        for (int k = 0; k < 60; ++k)
        {
            const float y = 40.0f + 12.6f * (float) k;
            // Counted from C, these are the black keys within each octave of twelve.
            const bool black = (k % 12 == 1 || k % 12 == 3 || k % 12 == 6 || k % 12 == 8 || k % 12 == 10);
            g.setColour ((black ? muted.withAlpha (0.10f) : text.withAlpha (0.06f)));
            g.fillRect (56.0f, y, 176.0f, 1.0f);
        }

        // Four ribbons, one per part, braided down the strip.
        const juce::Colour parts[] = { cyan, pink, green, amber };
        for (int i = 0; i < 4; ++i)
        {
            // The centre moves right and the swing narrows with i: the first ribbon swings 52
            // around x = 132, the last 31 around x = 150.
            auto path = ribbon (20.0f, 825.0f, 144.0f + 6.0f * (float) (i - 2), 52.0f - 7.0f * (float) i,
                                2.5f + 0.35f * (float) i, 1.3f * (float) i, true);
            // The same path is stroked twice, wide and faint first, so that the thin bright line
            // lies on top of its own halo.
            g.setColour (parts[i].withAlpha (0.22f));
            g.strokePath (path, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (parts[i].withAlpha (0.95f));
            g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // Notes falling through the ribbons, in the part colours.
        juce::Random notes (845);
        // Each note takes four draws in the order x, y, length, colour. Adding or reordering a
        // draw changes the notes that follow.
        for (int i = 0; i < 46; ++i)
        {
            const float x = 70.0f + (float) notes.nextInt (148);
            const float y = 60.0f + (float) notes.nextInt (720);
            const float len = 10.0f + (float) notes.nextInt (26);
            const auto colour = parts[notes.nextInt (4)];
            // The halo reaches 2 pixels beyond the note on each side, hence 9 wide for a note of
            // 5.
            g.setColour (colour.withAlpha (0.18f));
            g.fillRoundedRectangle (x - 2.0f, y - 2.0f, 9.0f, len + 4.0f, 3.0f);
            g.setColour (colour.withAlpha (0.85f));
            g.fillRoundedRectangle (x, y, 5.0f, len, 2.5f);
        }

        // Sparks.
        juce::Random sparks (288);
        for (int i = 0; i < 90; ++i)
        {
            const float x = (float) sparks.nextInt (w), y = (float) sparks.nextInt (h);
            // The radius runs from 0.6 to just under 2 pixels, and the alpha below from 0.25 to
            // just under 0.75.
            const float r = 0.6f + sparks.nextFloat() * 1.4f;
            g.setColour (text.withAlpha (0.25f + 0.5f * sparks.nextFloat()));
            g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
        }

        // A quill nib at the top, where the ribbons begin.
        juce::Path nib;
        nib.startNewSubPath (144.0f, 18.0f);
        nib.lineTo (160.0f, 62.0f);
        nib.lineTo (144.0f, 96.0f);
        nib.lineTo (128.0f, 62.0f);
        nib.closeSubPath();
        juce::ColourGradient nibFill (cyan, 144.0f, 18.0f, pink, 144.0f, 96.0f, false);
        g.setGradientFill (nibFill);
        g.fillPath (nib);
        // The slit and the round hole are painted in the background colour over the nib; they are
        // not cut out of it.
        g.setColour (background);
        g.drawLine (144.0f, 44.0f, 144.0f, 90.0f, 1.5f);
        g.fillEllipse (140.5f, 58.0f, 7.0f, 7.0f);

        return image;
    }
}
