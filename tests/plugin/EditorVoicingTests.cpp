// The VOICING chooser and VOICE: where they sit, what they tell the processor, and that
// the chooser shows the voicing of the state the idea is at.

#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"
#include "generation/ChordRevoicing.h"

#include <gtest/gtest.h>

namespace
{
    using Access = EditorTestAccess;

    void choose (juce::ComboBox& box, ChordVoicing voicing)
    {
        box.setSelectedId (static_cast<int> (voicing) + 1, juce::sendNotificationSync);
    }
}

// On the tools strip's caption row, after its title and before CAPTURE and the host
// switches, at every width (NothingOverlapsAndEveryTextFitsAtAnySize checks the rest).
TEST (EditorVoicing, TheChooserAndVoiceSitOnTheToolsCaptionRow)
{
    for (int w = 700; w <= 1600; w += 50)
    {
        const auto l = computeEditorLayout (w, 500, 1);
        SCOPED_TRACE (w);

        for (const auto& r : { l.voicing, l.voice })
        {
            EXPECT_TRUE (l.toolsStrip.contains (r)) << r.toString();
            EXPECT_LE (r.getBottom(), l.generateAll.getY());
        }
        EXPECT_LT (l.voicing.getRight(), l.voice.getX());
        EXPECT_LT (l.voice.getRight(), l.captureOnPanel ? l.hostSync.getX() : l.capture.getX());
    }
}

TEST (EditorVoicing, ChoosingSetsTheVoicingAndVoiceVoicesTheChords)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    auto& box = Access::voicingBox (editor);
    const auto before = processor.getState();

    EXPECT_EQ (box.getText(), "As generated");
    click (Access::voice (editor));
    EXPECT_EQ (processor.getState(), before);
    EXPECT_EQ (Access::status (editor).getText(), "Choose a VOICING to voice the chords with");

    choose (box, ChordVoicing::Smooth);
    EXPECT_EQ (processor.getVoicing(), ChordVoicing::Smooth);
    EXPECT_EQ (processor.getState().chords, before.chords) << "choosing alone voices nothing";

    click (Access::voice (editor));
    EXPECT_EQ (processor.getState().chords, revoiceChords (before.chords, ChordVoicing::Smooth));
    EXPECT_EQ (Access::status (editor).getText(), "Voiced the chords Smooth; the arpeggio follows them");
    EXPECT_EQ (Access::historyBox (editor).getText(), "2. Voice Chords");

    // PREVIOUS goes back to the state before, voiced as generated, and the chooser says so.
    click (Access::previous (editor));
    EXPECT_EQ (processor.getState().chords, before.chords);
    EXPECT_EQ (box.getText(), "As generated");
}
