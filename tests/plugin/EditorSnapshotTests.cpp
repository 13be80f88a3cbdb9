// Writes PNG pictures of the editor next to the test executable, for review.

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

TEST (EditorSnapshot, WritesPicturesAtTheInitialAndTheMinimumSize)
{
    SorvelAudioProcessor processor;
    processor.generateAll();
    SorvelAudioProcessorEditor editor (processor);
    pumpMessages();

    // Chords and Melody side by side.
    click (EditorTestAccess::partSelect (editor, 1), juce::ModifierKeys::ctrlModifier);

    struct Size { int w, h; const char* name; };
    for (const auto& size : { Size { 850, 600, "editor-850x600.png" }, Size { 700, 500, "editor-700x500.png" } })
    {
        editor.setSize (size.w, size.h);
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        ASSERT_EQ (image.getWidth(), size.w);

        // The part panels' select buttons stay invisible, even just after a click.
        const auto melodyPanel = computeEditorLayout (size.w, size.h, 2).panels[1];
        EXPECT_EQ (image.getPixelAt (melodyPanel.getCentreX(), melodyPanel.getY() + 12), juce::Colour (0xff080b14));

        const auto file = snapshotFile (size.name);
        EXPECT_TRUE (writePng (image, file)) << file.getFullPathName();
    }
}
