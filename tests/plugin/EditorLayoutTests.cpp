#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <typeinfo>

namespace
{
    using Rect = juce::Rectangle<int>;
    using Access = EditorTestAccess;
}

// A window as wide as the initial one and tall enough not to fold.
TEST (EditorLayout, MatchesTheReferenceRectanglesOfAnUnfoldedWindow)
{
    const auto l = computeEditorLayout (850, 900, 1);
    EXPECT_FALSE (l.folded);

    EXPECT_EQ (l.side, 114);
    EXPECT_EQ (l.contentW, 736);
    EXPECT_EQ (l.cols, 5);
    const int panelXs[] = { 114, 260, 406, 552, 698 };
    for (int i = 0; i < numParts; ++i)
        EXPECT_EQ (l.panels[(size_t) i], Rect (panelXs[i], 108, 138, 100)) << i;

    // Compact panels: LOCK and IMPORT on a row of their own under the name.
    EXPECT_TRUE (l.compactPanels);
    EXPECT_EQ (l.lockButtons[4], Rect (708, 134, 51, 17));
    EXPECT_EQ (l.importButtons[4], Rect (762, 134, 68, 17));
    EXPECT_EQ (l.soundBoxes[0], Rect (124, 155, 122, 22));
    EXPECT_EQ (l.volumeSliders[0], Rect (124, 179, 67, 24));
    EXPECT_EQ (l.playButtons[0], Rect (197, 179, 49, 24));
    EXPECT_EQ (l.toolsStrip, Rect (114, 216, 726, 82));
    EXPECT_EQ (l.generateAll, Rect (124, 241, 150, 24));
    EXPECT_EQ (l.loop, Rect (124, 269, 68, 24));
    EXPECT_EQ (l.song, Rect (200, 269, 68, 24));   // SONG beside LOOP, then FEEL
    EXPECT_EQ (l.feel, Rect (276, 269, 56, 24));
    EXPECT_EQ (l.arrangeStrip, Rect (234, 308, 506, 18));   // in the roll panel's title band, right of its title
    EXPECT_EQ (l.degrees, Rect (748, 308, 92, 18));         // and DEGREES at the band's end
    EXPECT_FALSE (l.arrangeCompact);
    EXPECT_EQ (l.pianoRollPanel, Rect (114, 302, 726, 524));
    EXPECT_EQ (l.rollCells[0], Rect (122, 340, 718, 486));

    // The export row ends left of the window's resize corner.
    const int dragXs[] = { 122, 264, 406, 548, 690 };
    for (int k = 0; k < numParts; ++k)
        EXPECT_EQ (l.dragButtons[(size_t) k], Rect (dragXs[k], 861, 136, 28)) << k;

    EXPECT_EQ (l.banner, Rect (122, 14, 124, 34));
    EXPECT_EQ (l.status, Rect (262, 18, 466, 24));
    EXPECT_EQ (l.star, Rect (736, 18, 24, 24));      // STAR and LIBRARY end the status line's band
    EXPECT_EQ (l.library, Rect (768, 18, 64, 24));
    EXPECT_EQ (l.keyBox, Rect (122, 66, 54, 24));
    EXPECT_EQ (l.modeBox, Rect (184, 66, 128, 24));
    EXPECT_EQ (l.styleBox, Rect (320, 66, 150, 24));
    EXPECT_EQ (l.barsSlider, Rect (478, 66, 130, 24));
    EXPECT_EQ (l.website, Rect (748, 65, 84, 25));
    EXPECT_FALSE (l.subtitleShown);
}

TEST (EditorLayout, SplitsThePianoRollAreaForTwoAndThreeRolls)
{
    const auto two = computeEditorLayout (850, 900, 2);
    EXPECT_EQ (two.rollCells[0], Rect (122, 340, 356, 486));
    EXPECT_EQ (two.rollCells[1], Rect (484, 340, 356, 486));

    const auto three = computeEditorLayout (850, 900, 3);
    EXPECT_EQ (three.rollCells[0], Rect (122, 340, 356, 240));
    EXPECT_EQ (three.rollCells[1], Rect (484, 340, 356, 240));
    EXPECT_EQ (three.rollCells[2], Rect (122, 586, 356, 240));

    const auto four = computeEditorLayout (850, 900, 4);
    EXPECT_EQ (four.rollCells[3], Rect (484, 586, 356, 240));

    // Five: two above as in the grid of four, three below.
    const auto five = computeEditorLayout (850, 900, 5);
    EXPECT_EQ (five.rollCells[1], Rect (484, 340, 356, 240));
    EXPECT_EQ (five.rollCells[2], Rect (122, 586, 235, 240));
    EXPECT_EQ (five.rollCells[4], Rect (604, 586, 235, 240));

    // Where the rows are low, the lower one, where the drums go, takes what their lanes need.
    const auto low = computeEditorLayout (700, 500, 5);
    EXPECT_GT (low.rollCells[4].getHeight(), low.rollCells[0].getHeight());
    EXPECT_EQ (low.rollCells[4].getBottom(), low.rollCells[1].getBottom() + 6 + low.rollCells[4].getHeight());
}

TEST (EditorLayout, EdgeSizes)
{
    struct Case { int w, h, side, keyX, panelW; bool compact; Rect oneRoll; };
    const Case cases[] = {
        { 700,  900,  10,  18,  129, true,  Rect (18, 340, 672, 486) },    // narrowest unfolded
        { 779,  900,  10,  18,  145, true,  Rect (18, 340, 751, 486) },    // no left strip yet
        { 780,  900,  114, 122, 124, true,  Rect (122, 340, 648, 486) },   // left strip
        { 899,  900,  114, 122, 148, true,  Rect (122, 340, 767, 486) },
        { 900,  900,  114, 325, 148, true,  Rect (122, 340, 768, 486) },   // the wide row, ending inside the header
        { 935,  900,  114, 360, 155, true,  Rect (122, 340, 803, 486) },
        { 936,  900,  114, 361, 156, false, Rect (122, 340, 804, 486) },   // name, LOCK and IMPORT on one row
        { 954,  900,  114, 379, 159, false, Rect (122, 340, 822, 486) },
        { 1023, 900,  114, 432, 173, false, Rect (122, 340, 891, 486) },   // key at side + 318 from here on
        { 1600, 1200, 114, 432, 288, false, Rect (122, 340, 1468, 786) },  // maximum
    };

    for (const auto& c : cases)
    {
        const auto l = computeEditorLayout (c.w, c.h, 1);
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        EXPECT_EQ (l.side, c.side);
        EXPECT_EQ (l.cols, numParts);
        EXPECT_EQ (l.panelW, c.panelW);
        EXPECT_EQ (l.compactPanels, c.compact);
        // The row of panels ends within a few pixels of the strips' right edge.
        EXPECT_LE (l.panels[numParts - 1].getRight(), l.toolsStrip.getRight());
        EXPECT_GE (l.panels[numParts - 1].getRight(), l.toolsStrip.getRight() - numParts);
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

// The ARRANGE strip: in the roll panel's title band of unfolded windows, over the rolls of
// folded ones, and a compact button left of WEBSITE in folded windows lower than 650 pixels.
TEST (EditorLayout, TheArrangeStripSitsAboveTheRollsOrFoldsIntoTheHeader)
{
    struct Case { int w, h; bool compact; Rect strip; };
    const Case cases[] = {
        { 700,  500,  true,  Rect (490, 6, 100, 24) },
        { 700,  649,  true,  Rect (490, 6, 100, 24) },
        { 700,  650,  false, Rect (18, 176, 664, 20) },
        { 1600, 899,  false, Rect (122, 176, 1460, 20) },
        { 700,  900,  false, Rect (130, 308, 460, 18) },
        { 1600, 1200, false, Rect (234, 308, 1256, 18) },
    };
    for (const auto& c : cases)
    {
        const auto l = computeEditorLayout (c.w, c.h, numParts, true);
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        EXPECT_EQ (l.arrangeCompact, c.compact);
        EXPECT_EQ (l.arrangeStrip, c.strip);
        if (c.compact)
        {
            EXPECT_LT (l.status.getRight(), l.arrangeStrip.getX());
            EXPECT_LT (l.arrangeStrip.getRight(), l.website.getX());
            continue;
        }
        EXPECT_TRUE (l.pianoRollPanel.contains (l.arrangeStrip));
        EXPECT_LT (l.arrangeStrip.getBottom(), l.rollCells[0].getY());
        if (l.folded)
        {
            EXPECT_EQ (l.arrangeStrip.getRight(), l.rollCells[1].getRight());
            EXPECT_TRUE (l.degrees.isEmpty()) << "in the Chords panel's menu";
        }
        else
        {
            EXPECT_EQ (l.degrees.getRight(), l.rollCells[1].getRight()) << "DEGREES ends the band";
            EXPECT_EQ (l.arrangeStrip.getRight() + 8, l.degrees.getX());
        }
        for (const auto& text : l.texts)
            EXPECT_FALSE (paintedTextBounds (text).intersects (l.arrangeStrip.toFloat())) << text.text;
    }
}

// Where the chooser row would reach WEBSITE, the button moves up into the top
// band and the status line ends before it (and before the idea code's CODE button
// where the row leaves that no room either), STAR and LIBRARY at its end.
TEST (EditorLayout, WideChooserRowNeverCoversTheWebsiteButton)
{
    struct Case { int w; Rect bars, website; int statusRight, libraryRight; };
    const Case cases[] = {
        { 899,  Rect (478, 66, 130, 24), Rect (797, 65, 84, 25), 777, 881 },
        { 900,  Rect (742, 66, 140, 24), Rect (798, 18, 84, 25), 650, 738 },
        { 1098, Rect (849, 66, 140, 24), Rect (996, 18, 84, 25), 884, 988 },
        { 1099, Rect (849, 66, 140, 24), Rect (997, 65, 84, 25), 925, 1029 },
        { 1600, Rect (849, 66, 140, 24), Rect (1498, 65, 84, 25), 1478, 1582 },
    };

    for (const auto& c : cases)
    {
        const auto l = computeEditorLayout (c.w, 900, 1);
        EXPECT_EQ (l.barsSlider, c.bars) << c.w;
        EXPECT_EQ (l.website, c.website) << c.w;
        EXPECT_EQ (l.status.getRight(), c.statusRight) << c.w;
        EXPECT_EQ (l.library.getRight(), c.libraryRight) << c.w;
        EXPECT_EQ (l.star.getRight() + 8, l.library.getX()) << c.w;
    }
}

TEST (EditorLayout, TheEditorPlacesItsChildrenByTheLayout)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);

    for (auto [w, h] : { std::pair { 954, 700 }, std::pair { 954, 900 } })
    {
        editor.setSize (w, h);
        const auto l = computeEditorLayout (w, h, 1);
        SCOPED_TRACE (h);

        EXPECT_EQ (Access::keyBox (editor).getBounds(), l.keyBox);
        EXPECT_EQ (Access::status (editor).getBounds(), l.status);
        EXPECT_EQ (Access::play (editor, 3).getBounds(), l.playButtons[3]);
        EXPECT_EQ (Access::partSelect (editor, 2).getBounds(), l.panels[2]);
        EXPECT_EQ (Access::drag (editor, 1).getBounds(), l.dragButtons[1]);
        EXPECT_EQ (Access::dragAll (editor).getBounds(), l.dragAll);
        EXPECT_EQ (Access::save (editor).getBounds(), l.save);
        EXPECT_EQ (Access::historyBox (editor).getBounds(), l.history);
        EXPECT_EQ (Access::feel (editor).getBounds(), l.feel);
        EXPECT_EQ (Access::roll (editor, 0).getBounds(), l.rolls[0]);
        EXPECT_EQ (Access::velocityLane (editor, 0).getBounds(), l.velocityLanes[0]);
        EXPECT_EQ (Access::hostSync (editor).getBounds(), l.hostSync);
        EXPECT_EQ (Access::midiOut (editor).getBounds(), l.midiOut);
        EXPECT_EQ (Access::capture (editor).getBounds(), l.capture);
        EXPECT_EQ (Access::keys (editor).getBounds(), l.keys);
        EXPECT_EQ (Access::keyMapBox (editor).getBounds(), l.keyMap);
        EXPECT_EQ (Access::song (editor).getBounds(), l.song);
        EXPECT_EQ (Access::arrangeStrip (editor).getBounds(), l.arrangeStrip);
        EXPECT_EQ (Access::star (editor).getBounds(), l.star);
        EXPECT_EQ (Access::library (editor).getBounds(), l.library);
        EXPECT_EQ (Access::status (editor).getFont().getHeight(), l.statusFontHeight);

        // Folded panels show their menu buttons in place of the sound, volume, LOCK and IMPORT.
        EXPECT_EQ (Access::panelMenuButton (editor, 2).getBounds(), l.panelMenus[2]);
        EXPECT_EQ (Access::panelMenuButton (editor, 2).isVisible(), l.folded);
        EXPECT_EQ (Access::lock (editor, 2).isVisible(), ! l.folded);
    }
}

// HOST SYNC and MIDI OUT end the tools strip's caption row, above its two rows of
// controls. CAPTURE follows IMPORT on the Chords panel's name row where that row
// has room for it, and otherwise stands before HOST SYNC; KEYS and its map stand
// before CAPTURE or HOST SYNC, after VOICE, the strip's title making way for them
// where the row is short.
TEST (EditorLayout, HostSwitchesEndTheToolsCaptionRowAndCaptureSitsOnTheChordsPanelWhereItFits)
{
    for (auto [w, h, onPanel, titled] : { std::tuple { 700, 900, false, false }, { 779, 900, false, true }, { 780, 900, false, false },
                                          { 850, 900, false, true }, { 1190, 900, false, true }, { 1191, 900, true, true },
                                          { 1600, 900, true, true }, { 1600, 600, false, false }, { 700, 500, false, false } })
    {
        const auto l = computeEditorLayout (w, h, 1);
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        EXPECT_EQ (l.captureOnPanel, onPanel);
        EXPECT_EQ (l.toolsTitleShown, titled);

        EXPECT_LT (l.voice.getRight(), l.keys.getX());
        EXPECT_LT (l.keys.getRight(), l.keyMap.getX());
        EXPECT_LT (l.keyMap.getRight(), onPanel ? l.hostSync.getX() : l.capture.getX());
        for (const auto& r : { l.keys, l.keyMap })
        {
            EXPECT_TRUE (l.toolsStrip.contains (r)) << r.toString();
            EXPECT_EQ (r.getY(), l.hostSync.getY());
            EXPECT_EQ (r.getHeight(), 20);   // the toggle's text at the full 15 points, as HOST SYNC's
        }
        // The layout is the same with KEYS on but for the first roll's cell.
        const auto keys = computeEditorLayout (w, h, 1, true);
        EXPECT_EQ (keys.keys, l.keys);
        EXPECT_EQ (keys.keyMap, l.keyMap);
        EXPECT_TRUE (l.keyboardStrip.isEmpty());
        EXPECT_TRUE (l.rollCells[0].contains (keys.keyboardStrip));

        EXPECT_EQ (l.midiOut.getRight(), l.toolsStrip.getRight() - 8);
        EXPECT_LT (l.hostSync.getRight(), l.midiOut.getX());
        for (const auto& r : { l.hostSync, l.midiOut })
        {
            EXPECT_TRUE (l.toolsStrip.contains (r)) << r.toString();
            EXPECT_LE (r.getBottom(), l.generateAll.getY());
            EXPECT_GE (r.getHeight(), 20);   // the toggle's text at the full 15 points, as LOOP's
        }

        if (onPanel)
        {
            EXPECT_EQ (l.capture.getY(), l.importButtons[0].getY());
            EXPECT_EQ (l.capture.getHeight(), l.importButtons[0].getHeight());
            EXPECT_GT (l.capture.getX(), l.importButtons[0].getRight());
            EXPECT_LE (l.capture.getRight(), l.panels[0].getRight() - 6);
        }
        else
        {
            EXPECT_TRUE (l.toolsStrip.contains (l.capture));
            EXPECT_LT (l.capture.getRight(), l.hostSync.getX());
            EXPECT_LE (l.capture.getBottom(), l.generateAll.getY());
        }
    }
}

TEST (EditorLayout, TheSubtitleShowsOnlyWhereTheChoosersLeaveItRoom)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);

    for (auto [width, height, shown] : { std::tuple { 700, 900, false }, { 850, 900, false }, { 899, 900, false },
                                         { 900, 900, true }, { 1600, 900, true }, { 1600, 899, false } })
    {
        editor.setSize (width, height);
        EXPECT_EQ (Access::subtitle (editor).isVisible(), shown) << width;
        if (shown)
        {
            EXPECT_LE (Access::subtitle (editor).getRight(), Access::keyBox (editor).getX()) << width;
        }
    }
}

namespace
{
    // Something with a place in the window: a child control or a text the editor paints.
    struct Box
    {
        juce::String what;
        juce::Rectangle<float> bounds;
    };

    // The width a text needs in a control, with the framework's own indents.
    float neededWidth (juce::Component& c, const juce::String& text)
    {
        auto& lf = c.getLookAndFeel();

        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c))
        {
            // The default look: a tick of 1.1 font heights, 10 pixels, then the text.
            const auto font = juce::Font (juce::jmin (15.0f, (float) toggle->getHeight() * 0.75f));
            return font.getHeight() * 1.1f + 10.0f + font.getStringWidthFloat (text) + 2.0f;
        }
        if (auto* button = dynamic_cast<juce::TextButton*> (&c))
        {
            // The default look indents the text by up to 60 % of the font height on each side.
            const auto font = lf.getTextButtonFont (*button, button->getHeight());
            return font.getStringWidthFloat (text) + (float) (2 * juce::roundToInt (font.getHeight() * 0.6f));
        }
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            return lf.getComboBoxFont (*box).getStringWidthFloat (text) + 10.0f + 21.0f;   // label border, arrow
        if (auto* label = dynamic_cast<juce::Label*> (&c))
        {
            const auto border = lf.getLabelBorderSize (*label);
            return lf.getLabelFont (*label).getStringWidthFloat (text) + (float) border.getLeftAndRight();
        }
        return 0.0f;
    }

    // Every text a control can show: a button's text (and the STOP text of a PLAY
    // button), every item of a chooser, a label's text, a slider's longest value.
    void expectTextsFit (juce::Component& c, const juce::String& where)
    {
        std::vector<std::pair<juce::Component*, juce::String>> texts;

        if (auto* button = dynamic_cast<juce::Button*> (&c))
        {
            // A PLAY button also as it reads while its part plays.
            const auto text = button->getButtonText();
            if (text.startsWith ("PLAY "))
            {
                button->setButtonText ("STOP " + text.substring (5));
                EXPECT_LE (neededWidth (c, button->getButtonText()), (float) c.getWidth()) << where << ": " << button->getButtonText();
                button->setButtonText (text);
            }
            texts.push_back ({ &c, text });
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
        {
            for (int i = 0; i < box->getNumItems(); ++i)
                texts.push_back ({ &c, box->getItemText (i) });
        }
        else if (auto* label = dynamic_cast<juce::Label*> (&c))
        {
            texts.push_back ({ &c, label->getText() });
            const auto font = label->getLookAndFeel().getLabelFont (*label);
            EXPECT_LE (font.getHeight() + (float) label->getBorderSize().getTopAndBottom(), (float) label->getHeight()) << where;
        }
        else if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        {
            for (auto* child : slider->getChildren())
                if (auto* textBox = dynamic_cast<juce::Label*> (child))
                    texts.push_back ({ textBox, slider->getTextFromValue (slider->getMaximum()) });

        }

        for (const auto& [component, text] : texts)
            EXPECT_LE (neededWidth (*component, text), (float) component->getWidth()) << where << ": \"" << text << "\"";
    }

    // The visible controls and the painted texts (as the letters' box) and pictures.
    // The part-select buttons are left out: they are the transparent panels that
    // the panel's own controls lie on.
    std::vector<Box> placedBoxes (SorvelAudioProcessorEditor& editor)
    {
        std::vector<Box> boxes;

        for (auto* child : editor.getChildren())
        {
            bool isPartSelect = false;
            for (int i = 0; i < numParts; ++i)
                isPartSelect = isPartSelect || child == &Access::partSelect (editor, i);

            if (child->isVisible() && ! isPartSelect && dynamic_cast<juce::TooltipWindow*> (child) == nullptr)
            {
                juce::String name = child->getName().isNotEmpty() ? child->getName() : juce::String (typeid (*child).name());
                if (auto* button = dynamic_cast<juce::Button*> (child))
                    name = button->getButtonText();
                boxes.push_back ({ name, child->getBounds().toFloat() });
            }
        }

        const auto layout = computeEditorLayout (editor.getWidth(), editor.getHeight(), (int) Access::shownRolls (editor).size());
        for (const auto& text : layout.texts)
            boxes.push_back ({ text.text, paintedTextBounds (text) });

        boxes.push_back ({ "banner", layout.banner.toFloat() });
        return boxes;
    }
}

// At every size, nothing overlaps: no control another control, no text a control
// or another text, and every text fits its box. One roll and five are tried, each with
// KEYS off and on.
TEST (EditorLayout, NothingOverlapsAndEveryTextFitsAtAnySize)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    for (int i = 0; i < 30; ++i)
        click (Access::generateCurrent (editor));   // a full history chooser
    Access::status (editor).setText ("Nothing in the selection could be regenerated", juce::dontSendNotification);   // the longest status

    std::vector<int> widths { 779, 780, 899, 900, 935, 936, 953, 954, 975, 976, 1031, 1032, 1046, 1047 };
    for (int w = 700; w <= 1600; w += 50)
        widths.push_back (w);

    struct Pass { bool fiveRolls, keys; };
    for (const auto pass : { Pass { false, false }, Pass { false, true }, Pass { true, true }, Pass { true, false } })
    {
        if (pass.fiveRolls && Access::shownRolls (editor).size() == 1)
            for (int i = 1; i < numParts; ++i)
                click (Access::partSelect (editor, i), juce::ModifierKeys::ctrlModifier);
        if (Access::keys (editor).getToggleState() != pass.keys)
            click (Access::keys (editor));
        ASSERT_EQ (processor.isKeys(), pass.keys);

        for (auto w : widths)
        {
            for (int h = 500; h <= 1200; h += 50)
            {
                editor.setSize (w, h);
                const auto where = juce::String (w) + " x " + juce::String (h) + (pass.fiveRolls ? ", five rolls" : "")
                                 + (pass.keys ? ", KEYS on" : "");
                const auto boxes = placedBoxes (editor);

                // Every control shows, but for what a folded panel keeps in its menu (whose button then shows)
                // and the menu buttons of unfolded panels.
                const auto folded = computeEditorLayout (w, h, 1).folded;
                for (int i = 0; i < numParts; ++i)
                {
                    for (auto* inMenu : std::initializer_list<juce::Component*> { &Access::sound (editor, i), &Access::volume (editor, i),
                                                                                 &Access::lock (editor, i), &Access::import (editor, i) })
                        EXPECT_EQ (inMenu->isVisible(), ! folded) << where;
                    EXPECT_EQ (Access::panelMenuButton (editor, i).isVisible(), folded) << where;
                }
                for (auto* child : editor.getChildren())
                {
                    const auto isControl = dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr
                                        || dynamic_cast<juce::Slider*> (child) != nullptr;
                    bool foldable = false;
                    for (int i = 0; i < numParts; ++i)
                        for (auto* c : std::initializer_list<juce::Component*> { &Access::sound (editor, i), &Access::volume (editor, i), &Access::lock (editor, i),
                                                                                &Access::import (editor, i), &Access::panelMenuButton (editor, i) })
                            foldable = foldable || c == child;
                    if (isControl && child->getName() == "DEGREES")
                    {
                        EXPECT_EQ (child->isVisible(), ! folded) << where << ": in the Chords panel's menu when folded";
                    }
                    else if (isControl && ! foldable)
                    {
                        EXPECT_TRUE (child->isVisible()) << where << ": " << child->getName();
                    }
                }

                // Every control big enough to hit: as high as the panels' LOCK and IMPORT, and at least as wide.
                for (auto* child : editor.getChildren())
                {
                    if (child->isVisible() && (dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr
                                               || dynamic_cast<juce::Slider*> (child) != nullptr))
                    {
                        EXPECT_TRUE (child->getHeight() >= 17 && child->getWidth() >= 17) << where << ": " << child->getName()
                                                                                           << " " << child->getBounds().toString();
                    }
                }

                for (size_t a = 0; a < boxes.size(); ++a)
                {
                    EXPECT_TRUE (editor.getLocalBounds().toFloat().contains (boxes[a].bounds)) << where << ": " << boxes[a].what;

                    for (size_t b = a + 1; b < boxes.size(); ++b)
                        EXPECT_FALSE (boxes[a].bounds.intersects (boxes[b].bounds))
                            << where << ": " << boxes[a].what << " " << boxes[a].bounds.toString()
                            << " and " << boxes[b].what << " " << boxes[b].bounds.toString();
                }

                for (auto* child : editor.getChildren())
                    if (child->isVisible())
                        expectTextsFit (*child, where);

                // Each shown roll has its velocity lane right under it, as wide, inside the panel.
                const auto panel = computeEditorLayout (w, h, 1).pianoRollPanel;
                for (int i = 0; i < numParts; ++i)
                {
                    const auto& roll = Access::roll (editor, i);
                    const auto& lane = Access::velocityLane (editor, i);
                    EXPECT_EQ (lane.isVisible(), roll.isVisible()) << where << ": lane " << i;
                    if (! roll.isVisible())
                        continue;

                    EXPECT_EQ (lane.getX(), roll.getX()) << where << ": lane " << i;
                    EXPECT_EQ (lane.getWidth(), roll.getWidth()) << where << ": lane " << i;
                    EXPECT_GT (lane.getY(), roll.getBottom()) << where << ": lane " << i;
                    EXPECT_LE (lane.getY(), roll.getBottom() + 4) << where << ": lane " << i;
                    EXPECT_GE (lane.getHeight(), 12) << where << ": lane " << i;
                    EXPECT_TRUE (panel.contains (lane.getBounds())) << where << ": lane " << i;
                }

                // With KEYS on, the keyboard strip under the first roll's lane, as wide, inside the panel.
                const auto& strip = Access::keyboardStrip (editor);
                EXPECT_EQ (strip.isVisible(), pass.keys) << where;
                if (pass.keys)
                {
                    const auto first = Access::shownRolls (editor).front();
                    const auto& lane = Access::velocityLane (editor, first);
                    EXPECT_EQ (strip.getX(), lane.getX()) << where;
                    EXPECT_EQ (strip.getWidth(), lane.getWidth()) << where;
                    EXPECT_GT (strip.getY(), lane.getBottom()) << where;
                    EXPECT_LE (strip.getY(), lane.getBottom() + 4) << where;
                    EXPECT_GE (strip.getHeight(), 24) << where;
                    EXPECT_TRUE (panel.contains (strip.getBounds())) << where;
                }

                // LENGTH keeps a usable track beside its text box.
                auto& bars = Access::barsSlider (editor);
                EXPECT_GE (bars.getWidth() - bars.getTextBoxWidth(), 70) << where;

                for (const auto& text : computeEditorLayout (w, h, 1).texts)
                {
                    const auto letters = paintedTextBounds (text);
                    EXPECT_LE (letters.getWidth(), (float) text.area.getWidth()) << where << ": " << text.text;
                    EXPECT_LE (letters.getHeight(), (float) text.area.getHeight()) << where << ": " << text.text;
                }
            }
        }
    }
}

// The part's name is written left of the chord names' row, above the row names, so the first
// chord's name shows at every size, in one roll and in five, squeezed where its bar is narrow.
TEST (EditorLayout, TheFirstChordsNameShowsAtEverySize)
{
    // A bar each of a long name and a short one, over the idea's eight bars.
    SorvelAudioProcessor processor;
    std::vector<ChordEvent> chords;
    for (int bar = 0; bar < 8; ++bar)
        chords.push_back ({ 0, bar % 2 == 0 ? std::vector<int> { 49, 52, 55, 59 } : std::vector<int> { 50, 54, 57 }, bar * 16, 16 });
    ASSERT_TRUE (processor.editChords (chords));
    SorvelAudioProcessorEditor editor (processor);
    ASSERT_EQ (Access::roll (editor, 0).getChordLabels().front().name, "C#m7b5");

    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1)
            for (int i = 1; i < numParts; ++i)
                click (Access::partSelect (editor, i), juce::ModifierKeys::ctrlModifier);

        for (const auto& [w, h] : { std::pair { 700, 500 }, std::pair { 850, 600 }, std::pair { 1100, 800 }, std::pair { 1600, 1200 } })
        {
            editor.setSize (w, h);
            const auto& roll = Access::roll (editor, 0);
            const auto name = roll.chordLabelArea (0);
            const auto where = juce::String (w) + " x " + juce::String (h) + (pass == 1 ? ", five rolls" : "");
            EXPECT_FALSE (name.isEmpty()) << where;
            EXPECT_TRUE (roll.getLocalBounds().toFloat().contains (name)) << where;
            EXPECT_FALSE (name.intersects (roll.titleArea())) << where;
            EXPECT_TRUE (roll.getLocalBounds().toFloat().contains (roll.titleArea())) << where;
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

// Folded, the export strip is one row: the drag buttons, then DRAG ALL and SAVE.
TEST (EditorLayout, DragAllAndSaveSitInTheExportStripRightOfItsCaption)
{
    for (int w = 700; w <= 1600; w += 50)
        for (int h = 500; h <= 1200; h += 100)
        {
            const auto l = computeEditorLayout (w, h, numParts);
            if (l.folded)
            {
                for (const auto& r : { l.dragAll, l.save })
                {
                    EXPECT_TRUE (l.exportStrip.contains (r)) << w << " x " << h << ": " << r.toString();
                    EXPECT_EQ (r.getY(), l.dragButtons[0].getY());
                    EXPECT_GT (r.getX(), l.dragButtons[numParts - 1].getRight());
                }
                EXPECT_LT (l.dragAll.getRight(), l.save.getX());
                continue;
            }

            const Rect strip (l.side, h - 66, w - l.side - 10, 66);
            const Rect caption (l.side + 8, h - 60, 110, 12);

            for (const auto& r : { l.dragAll, l.save })
            {
                EXPECT_TRUE (strip.contains (r)) << w << " x " << h << ": " << r.toString();
                EXPECT_FALSE (r.intersects (caption)) << w << " x " << h;
                EXPECT_LT (r.getBottom(), l.dragButtons[0].getY()) << w << " x " << h;
                EXPECT_GT (r.getY(), l.rollCells[numParts - 1].getBottom()) << w << " x " << h;
            }
            EXPECT_LT (l.dragAll.getRight(), l.save.getX());
        }
}

namespace
{
    // The rows a roll shows notes in, from the top of its highest row to the bottom of its
    // lowest, in the editor's coordinates, and how high each row is: as the roll maps pitches.
    struct NoteRows
    {
        juce::Range<float> span;
        float rowH = 0.0f;
    };

    NoteRows noteRows (const PianoRollComponent& roll)
    {
        const auto range = roll.getPitchRange();
        const int count = roll.isLaneMode() ? roll.getRows().size() : range.high - range.low + 1;
        const auto rowH = (roll.yOfPitch (range.low) - roll.yOfPitch (range.high)) / (float) (count - 1);
        const auto top = (float) roll.getY() + roll.yOfPitch (range.high) - rowH * 0.5f;
        return { { top, top + rowH * (float) count }, rowH };
    }

    // How much of the window's height has notes in at least one shown roll.
    float noteHeight (SorvelAudioProcessorEditor& editor)
    {
        std::vector<juce::Range<float>> spans;
        for (auto i : Access::shownRolls (editor))
            spans.push_back (noteRows (Access::roll (editor, i)).span);
        std::sort (spans.begin(), spans.end(), [] (auto a, auto b) { return a.getStart() < b.getStart(); });

        float total = 0.0f, covered = -1.0e6f;
        for (const auto& span : spans)
        {
            total += std::max (0.0f, span.getEnd() - std::max (covered, span.getStart()));
            covered = std::max (covered, span.getEnd());
        }
        return total;
    }
}

// At every size, with any number of rolls shown and KEYS off or on, the rolls' notes take
// at least two fifths of the window's height and the drums' lanes are at least 9 pixels high.
TEST (EditorLayout, TheRollsNotesTakeTwoFifthsOfTheHeightAtEverySize)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    click (Access::generateAll (editor));
    const auto drums = partIndex (Part::Drums);

    const std::vector<std::vector<int>> arrangements { { 0 }, { drums }, { 0, drums }, { 0, 1, drums }, { 0, 1, 2, drums }, { 0, 1, 2, 3, drums } };
    float smallestShare = 1.0f, smallestLane = 1.0e6f;
    juce::String whereShare, whereLane;

    for (const bool keys : { false, true })
    {
        for (const auto& shown : arrangements)
        {
            if (Access::keys (editor).getToggleState() != keys)
                click (Access::keys (editor));
            click (Access::partSelect (editor, shown.front()));
            for (size_t k = 1; k < shown.size(); ++k)
                click (Access::partSelect (editor, shown[k]), juce::ModifierKeys::ctrlModifier);
            ASSERT_EQ (Access::shownRolls (editor), shown);
            ASSERT_TRUE (Access::roll (editor, drums).isLaneMode());

            for (int w = 700; w <= 1600; w += 50)
                for (int h = 500; h <= 1200; h += 50)
                {
                    editor.setSize (w, h);
                    const auto where = juce::String (w) + " x " + juce::String (h) + ", " + juce::String ((int) shown.size()) + " rolls"
                                     + (keys ? ", KEYS on" : "");

                    const auto share = noteHeight (editor) / (float) h;
                    if (share < smallestShare)
                        std::tie (smallestShare, whereShare) = std::tuple (share, where);

                    if (shown.back() == drums)
                    {
                        const auto lane = noteRows (Access::roll (editor, drums)).rowH;
                        if (lane < smallestLane)
                            std::tie (smallestLane, whereLane) = std::tuple (lane, where);
                    }
                }
        }
    }

    EXPECT_GE (smallestShare, 0.4f) << whereShare;
    EXPECT_GE (smallestLane, 9.0f) << whereLane;
    ::testing::Test::RecordProperty ("smallestNoteShare", (juce::String (smallestShare, 3) + " at " + whereShare).toStdString());
    ::testing::Test::RecordProperty ("smallestDrumLane", (juce::String (smallestLane, 2) + " at " + whereLane).toStdString());
}

// A folded panel's menu reaches everything the panel no longer shows: the sound, the
// volume, LOCK and IMPORT, each doing what the panel's own control does.
TEST (EditorLayout, AFoldedPanelsMenuReachesItsSoundVolumeLockAndImport)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    editor.setSize (700, 500);

    juce::PopupMenu shown;
    std::function<void (int)> pick;
    Access::setPanelMenu (editor, [&] (juce::PopupMenu menu, juce::Component&, std::function<void (int)> chosen)
    {
        shown = std::move (menu);
        pick = std::move (chosen);
    });
    std::vector<Part> imported;
    Access::setMidiFileChooser (editor, [&] (Part part, auto) { imported.push_back (part); });

    const auto bass = partIndex (Part::Bass);
    const auto kind = TrackKind::Bass;
    auto& button = Access::panelMenuButton (editor, bass);
    ASSERT_TRUE (button.isVisible());
    EXPECT_TRUE (computeEditorLayout (700, 500, 1).panels[(size_t) bass].contains (button.getBounds()));
    for (auto* hidden : std::initializer_list<juce::Component*> { &Access::lock (editor, bass), &Access::import (editor, bass) })
        EXPECT_FALSE (hidden->isVisible());

    // The menu's items by their texts; the volume by its slider.
    const auto openMenu = [&]
    {
        click (button);
        std::map<juce::String, const juce::PopupMenu::Item*> items;
        for (juce::PopupMenu::MenuItemIterator it (shown, true); it.next();)
            items[it.getItem().text] = &it.getItem();
        return items;
    };

    auto items = openMenu();
    ASSERT_TRUE (items.count ("LOCK") && items.count ("IMPORT..."));
    EXPECT_FALSE (items["LOCK"]->isTicked);
    EXPECT_FALSE (button.getToggleState());
    const auto unlockedLook = button.createComponentSnapshot (button.getLocalBounds());
    pick (items["LOCK"]->itemID);
    EXPECT_TRUE (processor.isPartLocked (kind));
    items = openMenu();
    EXPECT_TRUE (items["LOCK"]->isTicked);

    // The folded panel shows the lock on its menu button (a padlock over the arrow).
    EXPECT_TRUE (button.getToggleState());
    const auto lockedLook = button.createComponentSnapshot (button.getLocalBounds());
    int pixelsThatDiffer = 0;
    for (int y = 0; y < lockedLook.getHeight(); ++y)
        for (int x = 0; x < lockedLook.getWidth(); ++x)
            pixelsThatDiffer += lockedLook.getPixelAt (x, y) != unlockedLook.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (pixelsThatDiffer, 20);

    pick (items["IMPORT..."]->itemID);
    EXPECT_EQ (imported, std::vector<Part> { Part::Bass });

    const auto sounds = processor.getSoundNames();
    ASSERT_GE (sounds.size(), 2);
    ASSERT_TRUE (items.count (sounds[1]));
    pick (items[sounds[1]]->itemID);
    EXPECT_EQ (processor.getTrackSound (kind), 1);
    items = openMenu();
    EXPECT_TRUE (items[sounds[1]]->isTicked);

    juce::Slider* volume = nullptr;
    for (juce::PopupMenu::MenuItemIterator it (shown, true); it.next();)
        if (auto* custom = it.getItem().customComponent.get())
            for (auto* child : custom->getChildren())
                volume = volume != nullptr ? volume : dynamic_cast<juce::Slider*> (child);
    ASSERT_NE (volume, nullptr);
    volume->setValue (0.3, juce::sendNotificationSync);
    EXPECT_NEAR (processor.getTrackVolume (kind), 0.3f, 1.0e-6f);
    EXPECT_NEAR (Access::volume (editor, bass).getValue(), 0.3, 1.0e-9);

    // Unfolded, the panel shows its controls again and the menu button goes.
    editor.setSize (1100, 900);
    EXPECT_FALSE (button.isVisible());
    EXPECT_TRUE (Access::lock (editor, bass).getToggleState());
    EXPECT_TRUE (Access::lock (editor, bass).isVisible());
}
