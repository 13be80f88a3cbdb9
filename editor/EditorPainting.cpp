// Everything in the window that is not a child control: background, left
// strip, header frame and banner, captions, part panels and the frames of the
// tools, piano-roll and export areas. The controls and piano rolls draw
// themselves on top.

#include "editor/PluginEditor.h"

#include "editor/Theme.h"

#include <algorithm>

namespace
{
    using Theme::withAlpha;
    using RectF = juce::Rectangle<float>;

    constexpr int sideStripMinimumWidth = 780;
    constexpr int hintMinimumPanelHeight = 191;   // the hint needs a piano-roll panel taller than 190

    const juce::Colour gradientTop { 0xff111a31 };
    const juce::Colour gradientBottom { 0xff080b14 };
    const juce::Colour sideStripFill { 0xff0b1020 };
    const juce::Colour headerTop { 0xff17213b };
    const juce::Colour headerBottom { 0xff0c1221 };
    const juce::Colour stripFill { 0xff0d1425 };

    const juce::String sideTagline { "IDEAS IN KEY" };
    const juce::String hintText { juce::CharPointer_UTF8 ("Click or drag notes to select  \xe2\x80\xa2  regenerate in musical context") };

    const std::array<juce::Colour, 4> panelAccents { Theme::cyan, Theme::pink, Theme::green, Theme::amber };
    const juce::StringArray panelNames { "CHORDS", "MELODY", "BASS", "ARP" };

    void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, float height,
               juce::Colour colour, juce::Justification justification = juce::Justification::topLeft)
    {
        g.setColour (colour);
        g.setFont (juce::Font (height));
        g.drawText (s, area, justification, true);
    }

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

    void paintSideStrip (juce::Graphics& g, const juce::Image& picture, int H)
    {
        const juce::Rectangle<int> strip { 6, 8, 96, H - 16 };
        roundedFill (g, strip, 14.0f, sideStripFill);

        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (strip);
            g.setOpacity (0.82f);
            // Wider than the strip: its sides are cut off.
            g.drawImage (picture, RectF (4.0f, 84.0f, 132.0f, (float) (H - 96)),
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        }

        roundedOutline (g, strip, 14.0f, 1.0f, withAlpha (Theme::cyan, 0.22f));
        text (g, "ZENTROPE", { 16, H - 43, 74, 12 }, 9.0f, withAlpha (Theme::text, 0.75f), juce::Justification::centredLeft);
        text (g, sideTagline, { 16, H - 28, 74, 12 }, 8.0f, Theme::cyan, juce::Justification::centredLeft);
    }

    void paintHeader (juce::Graphics& g, const EditorLayout& l, const juce::Image& banner, int W)
    {
        const juce::Rectangle<int> frame { l.side, 8, W - l.side - 10, 92 };
        g.setGradientFill (juce::ColourGradient (headerTop, 0.0f, 0.0f, headerBottom, (float) W, 100.0f, false));
        g.fillRoundedRectangle (frame.toFloat(), 14.0f);
        roundedOutline (g, frame, 14.0f, 1.0f, withAlpha (Theme::cyan, 0.18f));

        if (banner.isValid())
        {
            g.setOpacity (1.0f);   // images take the current colour's alpha
            g.drawImage (banner, RectF ((float) (l.side + 8), 15.0f, (float) std::min (300, std::max (190, W / 3)), 48.0f),
                         juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid
                             | juce::RectanglePlacement::onlyReduceInSize);
        }

        const int x = l.captionX;
        const auto caption = [&g] (const char* s, int cx, int width) { text (g, s, { cx, 51, width, 12 }, 9.0f, Theme::textMuted); };
        caption ("KEY", x, l.keyW);
        caption ("SCALE", x + l.keyW + 8, l.modeW);
        caption ("STYLE", x + l.keyW + l.modeW + 16, l.styleW);
        caption ("LENGTH", x + l.keyW + l.modeW + l.styleW + 24, l.barsW);
    }

    void paintPartPanel (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour accent, const juce::String& name, bool selected)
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

        text (g, name, { r.getX() + 13, r.getY() + 8, r.getWidth() - 26, 20 }, 15.0f, accent);
        text (g, "PREVIEW SOUND", { r.getX() + 13, r.getY() + 30, 100, 12 }, 9.0f, Theme::textMuted);
        text (g, "VOLUME", { r.getX() + 13, r.getY() + 62, 60, 12 }, 9.0f, Theme::textMuted);
    }

    void paintToolsStrip (juce::Graphics& g, const EditorLayout& l, int W)
    {
        const juce::Rectangle<int> strip { l.side, l.rowsH + 108, W - l.side - 10, 66 };
        roundedFill (g, strip, 12.0f, withAlpha (stripFill, 0.88f));
        roundedOutline (g, strip, 12.0f, 1.0f, withAlpha (Theme::purple, 0.18f));
        text (g, "TOOLS / PREVIEW", { l.side + 10, strip.getY() + 4, 190, 12 }, 9.0f, Theme::textMuted);
    }

    void paintPianoRollPanel (juce::Graphics& g, const EditorLayout& l, int W, int H)
    {
        const int pY = l.rowsH + 108 + 70;
        const int pH = std::max (120, H - 66 - pY - 8);
        const juce::Rectangle<int> panel { l.side, pY, W - l.side - 10, pH };

        roundedFill (g, panel, 12.0f, withAlpha (Theme::panel, 0.98f));
        roundedOutline (g, panel, 12.0f, 1.0f, withAlpha (Theme::cyan, 0.22f));
        text (g, "PIANO ROLL", { l.side + 10, pY + 8, 110, 20 }, 14.0f, Theme::text);
        roundedFill (g, { l.side + 10, pY + 31, 74, 2 }, 1.0f, withAlpha (Theme::cyan, 0.75f));

        if (pH >= hintMinimumPanelHeight)
            text (g, hintText, { l.side + 92, pY + 25, std::min (l.contentW - 120, 560), 15 }, 9.0f, Theme::textMuted);
    }

    void paintExportStrip (juce::Graphics& g, const EditorLayout& l, int W, int H)
    {
        const juce::Rectangle<int> strip { l.side, H - 66, W - l.side - 10, 66 };
        roundedFill (g, strip, 12.0f, withAlpha (stripFill, 0.94f));
        roundedOutline (g, strip, 12.0f, 1.0f, withAlpha (Theme::amber, 0.18f));
        text (g, "MIDI EXPORT", { l.side + 8, H - 60, 110, 12 }, 9.0f, Theme::textMuted);
    }
}

void SorvelAudioProcessorEditor::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    // The frames share the controls' layout; how many rolls are shown does not matter here.
    const auto layout = computeEditorLayout (W, H, 1);

    g.fillAll (Theme::background);
    g.setGradientFill (juce::ColourGradient (gradientTop, 0.0f, 0.0f, gradientBottom, (float) W, (float) H, false));
    g.fillRect (0, 0, W, H);

    if (W >= sideStripMinimumWidth && sideImage.isValid())
        paintSideStrip (g, sideImage, H);

    paintHeader (g, layout, bannerImage, W);

    for (size_t i = 0; i < 4; ++i)
        paintPartPanel (g, layout.panels[i], panelAccents[i], panelNames[(int) i], selectedParts[i]);

    paintToolsStrip (g, layout, W);
    paintPianoRollPanel (g, layout, W, H);
    paintExportStrip (g, layout, W, H);
}
