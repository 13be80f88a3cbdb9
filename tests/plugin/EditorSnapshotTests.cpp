// Writes PNG pictures of the editor next to the test executable, for review:
// the minimum, the initial size, a middle size and the maximum, and one with
// every roll shown while the preview plays.

#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
    juce::File snapshotFile (const juce::String& name)
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }
}

TEST (EditorSnapshot, WritesPicturesFromTheMinimumToTheMaximumSize)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    pumpMessages();
    click (EditorTestAccess::generateAll (editor));
    click (EditorTestAccess::hostSync (editor));   // CAPTURE enabled

    // Chords and Melody side by side, with a chord selected.
    click (EditorTestAccess::partSelect (editor, 1), juce::ModifierKeys::ctrlModifier);
    auto& chordRoll = EditorTestAccess::roll (editor, 0);
    const auto chordNote = chordRoll.noteBounds (4).getCentre();
    chordRoll.mouseDown (mouseEvent (chordRoll, chordNote, chordNote));
    chordRoll.mouseUp (mouseEvent (chordRoll, chordNote, chordNote));

    struct Size { int w, h; const char* name; };
    for (const auto& size : { Size { 850, 600, "editor-850x600.png" }, Size { 700, 500, "editor-700x500.png" },
                              Size { 1100, 800, "editor-1100x800.png" }, Size { 1600, 1200, "editor-1600x1200.png" } })
    {
        SCOPED_TRACE (size.name);
        editor.setSize (size.w, size.h);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        ASSERT_EQ (image.getWidth(), size.w);

        // The part panels' select buttons stay invisible, even just after a click:
        // the panels look as the editor's own painting leaves them.
        juce::Image background (juce::Image::ARGB, size.w, size.h, true);
        {
            juce::Graphics g (background);
            editor.paint (g);
        }
        const auto layout = computeEditorLayout (size.w, size.h, 2);
        for (const auto& panel : layout.panels)
            for (const auto& point : { juce::Point<int> (panel.getX() + 8, panel.getCentreY()),
                                       juce::Point<int> (panel.getRight() - 6, panel.getY() + 14) })
                EXPECT_EQ (image.getPixelAt (point.x, point.y), background.getPixelAt (point.x, point.y));

        const auto file = snapshotFile (size.name);
        EXPECT_TRUE (writePng (image, file)) << file.getFullPathName();
    }
}

TEST (EditorSnapshot, WritesAPictureOfEveryRollWhileThePreviewPlays)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    click (EditorTestAccess::generateAll (editor));
    click (EditorTestAccess::playAll (editor));
    editor.timerCallback();
    editor.setSize (1100, 800);

    EXPECT_TRUE (writePng (editor.createComponentSnapshot (editor.getLocalBounds()), snapshotFile ("editor-1100x800-playing.png")));
    processor.stopPlayback();
}
