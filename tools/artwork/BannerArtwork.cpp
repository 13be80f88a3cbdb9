#include "ArtworkPalette.h"

namespace artwork
{
    juce::Image drawBanner()
    {
        constexpr int w = 620, h = 170;
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);

        // Transparent edges so the banner sits on the header's own gradient.
        const auto card = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h).reduced (2.0f);

        // A quill stroke: a tapered, curved feather sweeping up to the right.
        {
            juce::Path feather;
            feather.startNewSubPath (40.0f, 150.0f);
            feather.cubicTo (70.0f, 95.0f, 120.0f, 40.0f, 196.0f, 14.0f);
            feather.cubicTo (150.0f, 52.0f, 104.0f, 100.0f, 52.0f, 152.0f);
            feather.closeSubPath();

            glow (g, { 130.0f, 80.0f }, 110.0f, cyan, 0.22f);
            juce::ColourGradient fill (cyan, 40.0f, 150.0f, pink, 196.0f, 14.0f, false);
            fill.addColour (0.55, purple);
            g.setGradientFill (fill);
            g.fillPath (feather);

            // Barbs of the feather, as thin lines fanning from the shaft.
            g.setColour (text.withAlpha (0.55f));
            for (int i = 0; i < 14; ++i)
            {
                const float t = (float) i / 13.0f;
                const float sx = 52.0f + 130.0f * t, sy = 140.0f - 118.0f * t;
                g.drawLine (sx, sy, sx + 22.0f - 10.0f * t, sy + 4.0f + 6.0f * t, 1.0f);
            }

            // The shaft, continuing below into the ink line.
            g.setColour (text.withAlpha (0.9f));
            g.drawLine (34.0f, 160.0f, 190.0f, 18.0f, 1.6f);
        }

        // Ink: three flowing lines in the part colours, like a folded melody.
        const juce::Colour lines[] = { cyan, pink, green, amber };
        for (int i = 0; i < 4; ++i)
        {
            auto path = ribbon (210.0f, 610.0f, 124.0f + 6.0f * (float) i, 14.0f - 2.0f * (float) i,
                                2.0f + 0.5f * (float) i, 0.8f * (float) i);
            g.setColour (lines[i].withAlpha (0.28f));
            g.strokePath (path, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (lines[i].withAlpha (0.9f));
            g.strokePath (path, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // Note blocks riding on the lines, like a tiny piano roll.
        juce::Random positions (1637);
        for (int i = 0; i < 22; ++i)
        {
            const float x = 220.0f + 17.5f * (float) i;
            const float y = 104.0f + (float) positions.nextInt (40);
            const float len = 8.0f + (float) positions.nextInt (18);
            const auto colour = lines[i % 4];
            g.setColour (colour.withAlpha (0.85f));
            g.fillRoundedRectangle (x, y, len, 4.0f, 2.0f);
        }

        // Wordmark.
        g.setColour (text);
        g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 64.0f, juce::Font::bold));
        g.drawText ("QUILLFOLD", juce::Rectangle<float> (206.0f, 18.0f, 404.0f, 70.0f), juce::Justification::centredLeft, false);

        juce::ColourGradient underline (cyan, 210.0f, 0.0f, pink, 600.0f, 0.0f, false);
        g.setGradientFill (underline);
        g.fillRoundedRectangle (210.0f, 86.0f, 380.0f, 3.0f, 1.5f);

        g.setColour (muted);
        g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain));
        g.drawText ("Z E N T R O P E", juce::Rectangle<float> (212.0f, 2.0f, 300.0f, 20.0f), juce::Justification::centredLeft, false);

        juce::ignoreUnused (card);
        return image;
    }
}
