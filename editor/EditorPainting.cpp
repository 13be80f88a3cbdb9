// Everything in the window that is not a child control: background, left
// strip, header frame and banner, captions, part panels and the frames of the
// tools, piano-roll and export areas. The controls and piano rolls draw
// themselves on top.
//
// None of it moves between two resizes except the selected panels' look, so
// it is drawn once into an image (the static layer) and copied on each paint;
// laying out its texts anew every paint would cost most of the paint.

#include "editor/PluginEditor.h"

#include "editor/Theme.h"

#include <algorithm>

namespace
{
    using Theme::withAlpha;
    using RectF = juce::Rectangle<float>;

    const juce::Colour gradientTop { 0xff111a31 };
    const juce::Colour gradientBottom { 0xff080b14 };
    const juce::Colour sideStripFill { 0xff0b1020 };
    const juce::Colour headerTop { 0xff17213b };
    const juce::Colour headerBottom { 0xff0c1221 };
    const juce::Colour stripFill { 0xff0d1425 };

    // By the part's accentIndex: Chords, Melody, Bass, Arp, Drums.
    const std::array<juce::Colour, numParts> panelAccents { Theme::cyan, Theme::pink, Theme::green, Theme::amber, Theme::coral };

    juce::Colour panelAccentOf (Part part) { return panelAccents[(size_t) partInfo (part).accentIndex]; }

    void roundedFill (juce::Graphics& g, juce::Rectangle<int> area, float corner, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (area.toFloat(), corner);
    }

    void roundedOutline (juce::Graphics& g, juce::Rectangle<int> area, float corner, float thickness, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (area.toFloat(), corner, thickness);
    }

    juce::Colour colourOf (const PaintedText& text)
    {
        switch (text.role)
        {
            case PaintedText::Role::panelName:   return panelAccentOf (allParts[(size_t) text.panel]);
            case PaintedText::Role::title:       return Theme::text;
            case PaintedText::Role::sideName:    return withAlpha (Theme::text, 0.75f);
            case PaintedText::Role::sideTagline: return Theme::cyan;
            case PaintedText::Role::caption:     break;
        }
        return Theme::textMuted;
    }

    void paintText (juce::Graphics& g, const PaintedText& text)
    {
        g.setColour (colourOf (text));
        g.setFont (juce::Font (text.fontHeight));
        g.drawText (text.text, text.area, text.justification, true);
    }

    void paintSideStrip (juce::Graphics& g, const EditorLayout& l, const juce::Image& picture)
    {
        roundedFill (g, l.sideFrame, 14.0f, sideStripFill);

        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (l.sideFrame);
            g.setOpacity (0.82f);
            // Wider than the strip: its sides are cut off.
            g.drawImage (picture, l.sidePicture.toFloat(),
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        }

        roundedOutline (g, l.sideFrame, 14.0f, 1.0f, withAlpha (Theme::cyan, 0.22f));
    }

    void paintHeader (juce::Graphics& g, const EditorLayout& l, const juce::Image& banner, int W)
    {
        g.setGradientFill (juce::ColourGradient (headerTop, 0.0f, 0.0f, headerBottom, (float) W, 100.0f, false));
        g.fillRoundedRectangle (l.headerFrame.toFloat(), 14.0f);
        roundedOutline (g, l.headerFrame, 14.0f, 1.0f, withAlpha (Theme::cyan, 0.18f));

        if (banner.isValid())
        {
            g.setOpacity (1.0f);   // images take the current colour's alpha
            g.drawImage (banner, l.banner.toFloat(),
                         juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid
                             | juce::RectanglePlacement::onlyReduceInSize);
        }
    }

    void paintPartPanel (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour accent, bool selected)
    {
        roundedFill (g, r, 12.0f, selected ? withAlpha (accent, 0.16f) : withAlpha (Theme::panel, 0.96f));

        if (selected)
        {
            roundedOutline (g, r, 12.0f, 2.2f, accent);
            roundedFill (g, r.reduced (2), 10.0f, withAlpha (accent, 0.1f));
        }
        else
        {
            roundedOutline (g, r, 12.0f, 1.3f, withAlpha (accent, 0.72f));
        }

        roundedFill (g, r.withWidth (4), 3.0f, withAlpha (accent, 0.85f));
    }

    void paintFrames (juce::Graphics& g, const EditorLayout& l)
    {
        roundedFill (g, l.toolsStrip, 12.0f, withAlpha (stripFill, 0.88f));
        roundedOutline (g, l.toolsStrip, 12.0f, 1.0f, withAlpha (Theme::purple, 0.18f));

        const auto& panel = l.pianoRollPanel;
        roundedFill (g, panel, 12.0f, withAlpha (Theme::panel, 0.98f));
        roundedOutline (g, panel, 12.0f, 1.0f, withAlpha (Theme::cyan, 0.22f));
        if (! l.folded)
            roundedFill (g, { panel.getX() + 10, panel.getY() + 31, 74, 2 }, 1.0f, withAlpha (Theme::cyan, 0.75f));   // under "PIANO ROLL"

        roundedFill (g, l.exportStrip, 12.0f, withAlpha (stripFill, 0.94f));
        roundedOutline (g, l.exportStrip, 12.0f, 1.0f, withAlpha (Theme::amber, 0.18f));
    }
}

void SorvelAudioProcessorEditor::paintStaticLayer (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    // The frames share the controls' layout; how many rolls are shown does not matter here.
    const auto layout = computeEditorLayout (W, H, 1);

    g.fillAll (Theme::background);
    g.setGradientFill (juce::ColourGradient (gradientTop, 0.0f, 0.0f, gradientBottom, (float) W, (float) H, false));
    g.fillRect (0, 0, W, H);

    const bool sideStrip = layout.sideStrip && sideImage.isValid();
    if (sideStrip)
        paintSideStrip (g, layout, sideImage);

    paintHeader (g, layout, bannerImage, W);

    for (size_t i = 0; i < (size_t) numParts; ++i)
        paintPartPanel (g, layout.panels[i], panelAccentOf (allParts[i]), selectedParts[i]);

    paintFrames (g, layout);

    for (const auto& text : layout.texts)
    {
        const auto inSideStrip = text.role == PaintedText::Role::sideName || text.role == PaintedText::Role::sideTagline;
        if (sideStrip || ! inSideStrip)
            paintText (g, text);
    }
}

void SorvelAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Drawn at the screen's pixel density, so that it stays as sharp as direct drawing.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelW = juce::roundToInt ((float) getWidth() * scale);
    const auto pixelH = juce::roundToInt ((float) getHeight() * scale);

    if (! staticLayer.isValid() || staticLayer.getWidth() != pixelW || staticLayer.getHeight() != pixelH
        || staticLayerSelection != selectedParts)
    {
        staticLayer = juce::Image (juce::Image::RGB, juce::jmax (1, pixelW), juce::jmax (1, pixelH), false);
        juce::Graphics layer (staticLayer);
        layer.addTransform (juce::AffineTransform::scale ((float) pixelW / (float) juce::jmax (1, getWidth()),
                                                          (float) pixelH / (float) juce::jmax (1, getHeight())));
        paintStaticLayer (layer);
        staticLayerSelection = selectedParts;
    }

    if (pixelW == getWidth() && pixelH == getHeight())
        g.drawImageAt (staticLayer, 0, 0);
    else
        g.drawImage (staticLayer, getLocalBounds().toFloat());
}

void SorvelAudioProcessorEditor::invalidateStaticLayer()
{
    staticLayer = {};
    repaint();
}
