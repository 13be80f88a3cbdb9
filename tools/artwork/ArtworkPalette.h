/*
 * Holds the colours and the two drawing helpers for the artwork, and declares the functions that
 * draw the pictures. The glow helper paints straight into the given graphics context, while the
 * ribbon helper only returns a path, so a caller can stroke one curve several times with different
 * widths and strengths.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's palette, as the pictures use it.
namespace artwork
{
    // The values are in alpha, red, green, blue order and fully opaque; drawing code thins them
    // with withAlpha.
    inline const juce::Colour background { 0xff080b14 };
    inline const juce::Colour deepBlue   { 0xff111a31 };
    inline const juce::Colour panel      { 0xff12182a };
    inline const juce::Colour text       { 0xfff5f7ff };
    inline const juce::Colour muted      { 0xffaab4cf };
    inline const juce::Colour cyan       { 0xff39c8ff };
    inline const juce::Colour pink       { 0xffff62b7 };
    inline const juce::Colour purple     { 0xffa77bff };
    inline const juce::Colour amber      { 0xffffbd55 };
    inline const juce::Colour green      { 0xff5ff0a4 };

    juce::Image drawBanner();   // 620 x 170
    juce::Image drawSide();     // 288 x 845

    // A soft glow: concentric translucent ellipses fading out.
    inline void glow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float strength)
    {
        // The second point lies one radius from the centre, so the colour reaches zero alpha at
        // the rim of the ellipse and no edge shows.
        juce::ColourGradient gradient (colour.withAlpha (strength), centre, colour.withAlpha (0.0f),
                                       centre.translated (radius, 0.0f), true);
        // This replaces the context's current fill, so a caller must set its own colour again
        // afterwards.
        g.setGradientFill (gradient);
        g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    }

    // A flowing ribbon: a sine-like curve with a given phase, drawn as a stroked path.
    inline juce::Path ribbon (float x0, float x1, float baseY, float amplitude, float cycles, float phase, bool vertical = false)
    {
        juce::Path p;
        constexpr int segments = 160;
        for (int i = 0; i <= segments; ++i)
        {
            const float t = (float) i / (float) segments;
            const float along = x0 + (x1 - x0) * t;
            // Zero at both ends and 1 in the middle, so the ribbon starts and ends on baseY
            // whatever its phase.
            const float envelope = std::sin (t * juce::MathConstants<float>::pi);
            const float across = baseY + amplitude * envelope
                                 * std::sin (phase + t * cycles * juce::MathConstants<float>::twoPi);
            // When vertical, x0 and x1 run down the picture and baseY is a horizontal position.
            const auto pt = vertical ? juce::Point<float> (across, along) : juce::Point<float> (along, across);
            if (i == 0) p.startNewSubPath (pt); else p.lineTo (pt);
        }
        return p;
    }
}
