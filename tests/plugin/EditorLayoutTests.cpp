#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
    using Rect = juce::Rectangle<int>;
    using Access = EditorTestAccess;
}

TEST (EditorLayout, MatchesTheReferenceRectanglesAtTheInitialSize)
{
    const auto l = computeEditorLayout (850, 600, 1);

    EXPECT_EQ (l.side, 114);
    EXPECT_EQ (l.contentW, 736);
    EXPECT_EQ (l.cols, 4);
    const int panelXs[] = { 114, 297, 480, 663 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (l.panels[(size_t) i], Rect (panelXs[i], 108, 175, 100)) << i;

    EXPECT_EQ (l.soundBoxes[0], Rect (126, 146, 151, 22));
    EXPECT_EQ (l.volumeSliders[0], Rect (126, 177, 67, 24));
    EXPECT_EQ (l.playButtons[0], Rect (199, 177, 78, 24));
    EXPECT_EQ (l.generateAll, Rect (124, 224, 150, 28));
    EXPECT_EQ (l.loop, Rect (124, 257, 68, 27));
    EXPECT_EQ (l.rollCells[0], Rect (122, 332, 718, 194));

    const int dragXs[] = { 116, 299, 482, 665 };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (l.dragButtons[(size_t) k], Rect (dragXs[k], 561, 177, 28)) << k;

    EXPECT_EQ (l.keyBox, Rect (122, 66, 50, 24));
    EXPECT_EQ (l.modeBox, Rect (180, 66, 68, 24));
    EXPECT_EQ (l.styleBox, Rect (256, 66, 150, 24));
    EXPECT_EQ (l.barsSlider, Rect (414, 66, 105, 24));
    EXPECT_EQ (l.website, Rect (748, 65, 84, 25));
    EXPECT_EQ (l.subtitle, Rect (126, 56, 220, 16));
    EXPECT_EQ (l.status, Rect (349, 57, 486, 16));
}

TEST (EditorLayout, SplitsThePianoRollAreaForTwoAndThreeRolls)
{
    const auto two = computeEditorLayout (850, 600, 2);
    EXPECT_EQ (two.rollCells[0], Rect (122, 332, 356, 194));
    EXPECT_EQ (two.rollCells[1], Rect (484, 332, 356, 194));

    const auto three = computeEditorLayout (850, 600, 3);
    EXPECT_EQ (three.rollCells[0], Rect (122, 332, 356, 94));
    EXPECT_EQ (three.rollCells[1], Rect (484, 332, 356, 94));
    EXPECT_EQ (three.rollCells[2], Rect (122, 432, 356, 94));

    const auto four = computeEditorLayout (850, 600, 4);
    EXPECT_EQ (four.rollCells[3], Rect (484, 432, 356, 94));
}

TEST (EditorLayout, EdgeSizes)
{
    struct Case { int w, h, side, keyX, panelW; Rect oneRoll; };
    const Case cases[] = {
        { 700,  500,  10,  18,        164, Rect (18, 332, 672, 94) },     // minimum
        { 779,  600,  10,  18,        183, Rect (18, 332, 751, 194) },    // no left strip yet
        { 780,  600,  114, 122,       158, Rect (122, 332, 648, 194) },   // left strip
        { 899,  600,  114, 122,       187, Rect (122, 332, 767, 194) },
        { 900,  600,  114, 114 + 300, 188, Rect (122, 332, 768, 194) },   // key at side + W / 3
        { 953,  600,  114, 114 + 317, 201, Rect (122, 332, 821, 194) },
        { 954,  600,  114, 114 + 318, 201, Rect (122, 332, 822, 194) },   // key at side + 318 from here on
        { 1600, 1200, 114, 114 + 318, 363, Rect (122, 332, 1468, 794) },  // maximum
    };

    for (const auto& c : cases)
    {
        const auto l = computeEditorLayout (c.w, c.h, 1);
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        EXPECT_EQ (l.side, c.side);
        EXPECT_EQ (l.cols, 4);
        EXPECT_EQ (l.panelW, c.panelW);
        EXPECT_EQ (l.panels[0].getX(), c.side);
        EXPECT_EQ (l.keyBox.getX(), c.keyX);
        EXPECT_EQ (l.rollCells[0], c.oneRoll);

        const auto two = computeEditorLayout (c.w, c.h, 2);
        const int halfW = (c.oneRoll.getWidth() - 6) / 2;
        EXPECT_EQ (two.rollCells[1], Rect (c.side + 14 + halfW, c.oneRoll.getY(), halfW, c.oneRoll.getHeight()));

        const auto three = computeEditorLayout (c.w, c.h, 3);
        const int halfH = (c.oneRoll.getHeight() - 6) / 2;
        EXPECT_EQ (three.rollCells[2], Rect (c.side + 8, c.oneRoll.getY() + halfH + 6, halfW, halfH));
    }
}

// From 900 to 1031 pixels the wide chooser row would run into WEBSITE (and,
// below 936, out of the header): the button moves up and the length slider narrows.
TEST (EditorLayout, WideChooserRowNeverCoversTheWebsiteButton)
{
    struct Case { int w; Rect bars, website; };
    const Case cases[] = {
        { 899,  Rect (414, 66, 105, 24), Rect (797, 65, 84, 25) },
        { 900,  Rect (779, 66, 111, 24), Rect (798, 20, 84, 25) },
        { 936,  Rect (791, 66, 125, 24), Rect (834, 20, 84, 25) },
        { 1031, Rect (797, 66, 125, 24), Rect (929, 20, 84, 25) },
        { 1032, Rect (797, 66, 125, 24), Rect (930, 65, 84, 25) },
        { 1600, Rect (797, 66, 125, 24), Rect (1498, 65, 84, 25) },
    };

    for (const auto& c : cases)
    {
        const auto l = computeEditorLayout (c.w, 600, 1);
        EXPECT_EQ (l.barsSlider, c.bars) << c.w;
        EXPECT_EQ (l.website, c.website) << c.w;
    }
}

TEST (EditorLayout, TheEditorPlacesItsChildrenByTheLayout)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    editor.setSize (954, 700);
    const auto l = computeEditorLayout (954, 700, 1);

    EXPECT_EQ (Access::keyBox (editor).getBounds(), l.keyBox);
    EXPECT_EQ (Access::status (editor).getBounds(), l.status);
    EXPECT_EQ (Access::play (editor, 3).getBounds(), l.playButtons[3]);
    EXPECT_EQ (Access::partSelect (editor, 2).getBounds(), l.panels[2]);
    EXPECT_EQ (Access::drag (editor, 1).getBounds(), l.dragButtons[1]);
    EXPECT_EQ (Access::dragAll (editor).getBounds(), l.dragAll);
    EXPECT_EQ (Access::save (editor).getBounds(), l.save);
    EXPECT_EQ (Access::historyBox (editor).getBounds(), l.history);
    EXPECT_EQ (Access::roll (editor, 0).getBounds(), l.rollCells[0]);
    EXPECT_FALSE (Access::partBox (editor).isVisible());
    EXPECT_EQ (Access::partBox (editor).getParentComponent(), nullptr);
}

TEST (EditorLayout, TheSubtitleShowsOnlyWhereTheChoosersLeaveItRoom)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);

    for (auto [width, shown] : { std::pair { 700, false }, { 850, false }, { 899, false }, { 900, true }, { 1600, true } })
    {
        editor.setSize (width, 600);
        EXPECT_EQ (Access::subtitle (editor).isVisible(), shown) << width;
        if (shown)
            EXPECT_LE (Access::subtitle (editor).getRight(), Access::keyBox (editor).getX()) << width;
    }
}

// Every visible control, the transparent part-select buttons, the two header
// labels and the framework's own resize corner and tooltip window aside.
static std::vector<juce::Component*> visibleControls (SorvelAudioProcessorEditor& editor)
{
    std::vector<juce::Component*> controls;

    for (auto* child : editor.getChildren())
    {
        bool isPartSelect = false;
        for (int i = 0; i < 4; ++i)
            isPartSelect = isPartSelect || child == &Access::partSelect (editor, i);

        if (child->isVisible() && ! isPartSelect && dynamic_cast<juce::Label*> (child) == nullptr
            && dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr
            && dynamic_cast<juce::TooltipWindow*> (child) == nullptr)
            controls.push_back (child);
    }

    return controls;
}

TEST (EditorLayout, NoTwoVisibleControlsOverlapAtAnySize)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);

    std::vector<int> widths { 779, 780, 899, 900, 935, 936, 953, 954, 1031, 1032 };
    for (int w = 700; w <= 1600; w += 50)
        widths.push_back (w);

    // One roll shown, then all four.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1)
            for (int i = 1; i < 4; ++i)
                click (Access::partSelect (editor, i), juce::ModifierKeys::ctrlModifier);

        for (auto w : widths)
        {
            for (int h = 500; h <= 1200; h += 100)
            {
                editor.setSize (w, h);
                const auto controls = visibleControls (editor);
                ASSERT_EQ (controls.size(), pass == 0 ? 32u : 35u);

                for (size_t a = 0; a < controls.size(); ++a)
                {
                    EXPECT_TRUE (editor.getLocalBounds().contains (controls[a]->getBounds()))
                        << w << " x " << h << ": " << controls[a]->getBounds().toString();

                    for (size_t b = a + 1; b < controls.size(); ++b)
                        EXPECT_FALSE (controls[a]->getBounds().intersects (controls[b]->getBounds()))
                            << w << " x " << h << ": " << controls[a]->getBounds().toString()
                            << " and " << controls[b]->getBounds().toString();
                }
            }
        }
    }
}

TEST (EditorLayout, ToolControlsShowTheirTextsWholeFromTheMinimumSize)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    editor.setSize (700, 500);

    // The longer text of each button that toggles.
    const std::pair<juce::TextButton*, juce::String> buttons[] = {
        { &Access::previous (editor), "PREVIOUS" },
        { &Access::next (editor), "NEXT" },
        { &Access::generateCurrent (editor), "GENERATE CURRENT" },
        { &Access::regenerateSelection (editor), "REGENERATE SELECTION" },
        { &Access::playAll (editor), "STOP ALL" },
        { &Access::generateAll (editor), "GENERATE ALL" },
    };

    for (const auto& [button, text] : buttons)
    {
        auto& lf = button->getLookAndFeel();
        const auto font = lf.getTextButtonFont (*button, button->getHeight());
        // The default look indents the text by up to 60 % of the font height on each side.
        const auto indents = 2 * juce::roundToInt (font.getHeight() * 0.6f);
        EXPECT_LE (font.getStringWidthFloat (text) + (float) indents, (float) button->getWidth()) << text;
        EXPECT_GE (button->getHeight(), 24) << text;
    }

    // The export strip's smaller buttons above the drag buttons.
    for (auto* button : { (juce::TextButton*) &Access::dragAll (editor), &Access::save (editor) })
    {
        const auto font = button->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
        const auto indents = 2 * juce::roundToInt (font.getHeight() * 0.6f);
        EXPECT_LE (font.getStringWidthFloat (button->getButtonText()) + (float) indents, (float) button->getWidth())
            << button->getButtonText();
    }

    // The history chooser's longest line, "30. Generate Current", beside its arrow.
    auto& history = Access::historyBox (editor);
    const auto font = history.getLookAndFeel().getComboBoxFont (history);
    EXPECT_LE (font.getStringWidthFloat ("30. Generate Current") + 40.0f, (float) history.getWidth());
}

TEST (EditorLayout, DragAllAndSaveSitInTheExportStripRightOfItsCaption)
{
    for (int w = 700; w <= 1600; w += 50)
        for (int h = 500; h <= 1200; h += 100)
        {
            const auto l = computeEditorLayout (w, h, 4);
            const Rect strip (l.side, h - 66, w - l.side - 10, 66);
            const Rect caption (l.side + 8, h - 60, 110, 12);

            for (const auto& r : { l.dragAll, l.save })
            {
                EXPECT_TRUE (strip.contains (r)) << w << " x " << h << ": " << r.toString();
                EXPECT_FALSE (r.intersects (caption)) << w << " x " << h;
                EXPECT_LT (r.getBottom(), l.dragButtons[0].getY()) << w << " x " << h;
                EXPECT_GT (r.getY(), l.rollCells[3].getBottom()) << w << " x " << h;
            }
            EXPECT_LT (l.dragAll.getRight(), l.save.getX());
        }
}
