// The header's idea code bar: the code and "edited" as the processor has them, PASTE CODE
// opening a code or saying why not, and the bar fitting the header from the smallest window
// to the largest.

#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"
#include "editor/QuillfoldLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    using Access = EditorTestAccess;

    void typeAndEnter (IdeaCodeBar& bar, const juce::String& text)
    {
        auto& field = bar.pasteField();
        field.setText (text, juce::dontSendNotification);
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages();   // the field tells of Enter through its message queue
    }
}

TEST (EditorIdeaCode, TheBarShowsTheCodeAndEditedAsTheProcessorHasThem)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    editor.setSize (1600, 1200);
    auto& bar = Access::ideaCodeBar (editor);
    ASSERT_FALSE (bar.isCompact());
    EXPECT_EQ (bar.codeLabel().getText(), processor.getIdeaCode());
    EXPECT_FALSE (bar.editedLabel().isVisible());

    click (Access::generateCurrent (editor));   // the chords generated again
    EXPECT_TRUE (processor.isIdeaEdited());
    EXPECT_TRUE (bar.editedLabel().isVisible());
    EXPECT_TRUE (bar.editedLabel().getBounds().getX() >= bar.codeLabel().getRight());

    click (Access::generateAll (editor));
    EXPECT_EQ (bar.codeLabel().getText(), processor.getIdeaCode());
    EXPECT_FALSE (bar.editedLabel().isVisible());

    click (bar.copyButton());
    EXPECT_TRUE (Access::status (editor).getText().contains (processor.getIdeaCode())) << Access::status (editor).getText();
}

TEST (EditorIdeaCode, PasteCodeOpensACodeAndAnUnreadableOneOnlySaysWhy)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    auto& bar = Access::ideaCodeBar (editor);
    const auto before = processor.getState();
    const auto entries = processor.getHistoryLabels().size();

    const struct
    {
        const char* text;
        const char* reason;
    } unreadable[] = {
        { "QF2-F#m-8-LDNB-00Q0", "Made by a later version (QF2)" },
        { "QF1-F#m-8-LDNB-00Q1", "A typing slip" },
        { "QF1-F#m-8-NOPE-00Q0", "Unknown style code \"NOPE\"" },
        { "hello", "Not an idea code" },
    };
    for (const auto& c : unreadable)
    {
        typeAndEnter (bar, c.text);
        EXPECT_TRUE (Access::status (editor).getText().contains (c.reason)) << c.text << ": " << Access::status (editor).getText();
        EXPECT_EQ (bar.pasteField().getText(), juce::String (c.text));
        EXPECT_EQ (processor.getState(), before) << c.text;
        EXPECT_EQ (processor.getHistoryLabels().size(), entries) << c.text;
    }

    typeAndEnter (bar, "  QF1-Ahm-8-TRNC-0GQ61H6GAK0H ");
    EXPECT_EQ (processor.getIdeaCode(), "QF1-Ahm-8-TRNC-0GQ61H6GAK0H");
    EXPECT_EQ (bar.codeLabel().getText(), "QF1-Ahm-8-TRNC-0GQ61H6GAK0H");
    EXPECT_TRUE (bar.pasteField().isEmpty());
    EXPECT_TRUE (processor.getHistoryLabels()[entries].endsWith ("From Code"));
    EXPECT_TRUE (Access::status (editor).getText().contains ("QF1-Ahm-8-TRNC-0GQ61H6GAK0H"));
    EXPECT_EQ (Access::arrangeStrip (editor).getBounds(), computeEditorLayout (editor.getWidth(), editor.getHeight(), (int) Access::shownRolls (editor).size()).arrangeStrip);
    EXPECT_EQ (processor.getSong().size(), 4u);   // A B Build Drop, in the ARRANGE strip
}

// From 700 x 500 to 1600 x 1200 the bar sits in the header right of LENGTH, clear of WEBSITE,
// each of its controls inside it and big enough to hit, the whole bar wherever there is room.
TEST (EditorIdeaCode, TheBarFitsTheHeaderAtEverySize)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    auto& bar = Access::ideaCodeBar (editor);

    for (int w = 700; w <= 1600; w += 25)
        for (int h : { 500, 649, 650, 899, 900, 1200 })
        {
            editor.setSize (w, h);
            const auto where = juce::String (w) + " x " + juce::String (h);
            const auto l = computeEditorLayout (w, h, 1);
            EXPECT_TRUE (l.headerFrame.contains (bar.getBounds())) << where;
            EXPECT_TRUE (bar.getX() >= l.barsSlider.getRight() || bar.getBounds().getCentreY() == l.status.getCentreY()) << where;
            EXPECT_FALSE (bar.getBounds().intersects (l.website)) << where;
            EXPECT_FALSE (bar.getBounds().intersects (l.status)) << where;
            EXPECT_FALSE (bar.getBounds().intersects (l.arrangeStrip)) << where;

            int shown = 0;
            for (auto* child : bar.getChildren())
            {
                if (! child->isVisible())
                    continue;
                ++shown;
                EXPECT_TRUE (bar.getLocalBounds().contains (child->getBounds())) << where;
                EXPECT_GE (child->getHeight(), 17) << where;
                EXPECT_GE (child->getWidth(), 17) << where;
            }
            EXPECT_GT (shown, 0) << where;

            if (bar.isCompact())
            {
                // CODE whole, at a font the look and feel keeps for a button's text.
                auto& compact = bar.compactButton();
                auto& look = dynamic_cast<QuillfoldLookAndFeel&> (compact.getLookAndFeel());
                const auto font = look.getTextButtonFont (compact, compact.getHeight());
                EXPECT_GT (font.getHeight(), QuillfoldLookAndFeel::smallestButtonFont) << where;
                EXPECT_LE (font.getStringWidthFloat ("CODE") + QuillfoldLookAndFeel::textButtonIndents (font), (float) compact.getWidth()) << where;
            }
            else
            {
                // The code shows whole but for the ends of the longest.
                EXPECT_GE (bar.codeLabel().getWidth(), 150) << where;
            }
        }

    editor.setSize (1100, 800);
    EXPECT_FALSE (bar.isCompact());
    editor.setSize (1600, 1200);
    EXPECT_FALSE (bar.isCompact());
    EXPECT_GE (bar.codeLabel().getWidth(), bar.codeLabel().getFont().getStringWidth (processor.getIdeaCode()));
}

// Pictures for review, next to the test executable: an edited idea's code at the smallest
// size, the CODE button at the status line's end, and a song's long code at the largest.
TEST (EditorIdeaCode, WritesPicturesOfTheBar)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    juce::String error;
    ASSERT_TRUE (processor.openIdeaCode ("QF1-Fmix-8-UKGA-FP4TMR6356AHSW6DK4C1H6CA1ADH0K", error)) << error;
    click (Access::generateCurrent (editor));   // edited

    for (const auto& [w, h, name] : { std::tuple { 700, 500, "editor-code-700x500.png" }, std::tuple { 950, 900, "editor-code-950x900.png" },
                                      std::tuple { 1100, 800, "editor-code-1100x800.png" }, std::tuple { 1600, 1200, "editor-code-1600x1200.png" } })
    {
        editor.setSize (w, h);
        const auto image = editor.createComponentSnapshot ({ 0, 0, w, 110 });
        const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << name;
    }
}
