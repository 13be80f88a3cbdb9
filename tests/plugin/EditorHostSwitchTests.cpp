// HOST SYNC and MIDI OUT in the tools strip and CAPTURE on the Chords panel: each
// click goes to the processor, and the editor shows what the processor holds,
// also after the host restores an idea.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Access = EditorTestAccess;

    juce::MemoryBlock savedWithSwitches (bool hostSync, bool midiOut)
    {
        SorvelAudioProcessor source;
        source.setHostSync (hostSync);
        source.setMidiOut (midiOut);
        return save (source);
    }

}

TEST (HostSwitches, EachSwitchTurnsItsProcessorSettingOnAndOffAndSaysWhatItNowDoes)
{
    struct Case
    {
        const char* name;
        juce::ToggleButton& (*button) (SorvelAudioProcessorEditor&);
        bool (SorvelAudioProcessor::*isOn)() const;
    };
    const Case cases[] = {
        { "HOST SYNC", &Access::hostSync, &SorvelAudioProcessor::isHostSync },
        { "MIDI OUT",  &Access::midiOut,  &SorvelAudioProcessor::isMidiOut },
    };

    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& button = c.button (editor);
        EXPECT_FALSE (button.getToggleState());

        for (const bool on : { true, false })
        {
            click (button);
            EXPECT_EQ ((processor.*c.isOn)(), on);
            EXPECT_EQ (button.getToggleState(), on);
            EXPECT_TRUE (Access::status (editor).getText().startsWith (juce::String (c.name) + (on ? " on: " : " off: ")))
                << Access::status (editor).getText();
        }
    }

    // One switch leaves the other alone.
    click (Access::midiOut (editor));
    EXPECT_TRUE (processor.isMidiOut());
    EXPECT_FALSE (processor.isHostSync());
}

TEST (HostSwitches, CaptureIsEnabledOnlyWhileHostSyncIsOnAndShowsWhatTheProcessorHolds)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    auto& capture = Access::capture (editor);

    // Without HOST SYNC a click does nothing.
    EXPECT_FALSE (capture.isEnabled());
    const auto before = Access::status (editor).getText();
    click (capture);
    EXPECT_FALSE (capture.getToggleState());
    EXPECT_EQ (Access::status (editor).getText(), before);

    click (Access::hostSync (editor));
    EXPECT_TRUE (capture.isEnabled());

    // A click asks the processor; the button then shows what the processor does,
    // and the status line its sentence about it.
    click (capture);
    EXPECT_EQ (capture.getToggleState(), processor.isCapture());
    if (processor.getCaptureMessage().isNotEmpty())
    {
        EXPECT_EQ (Access::status (editor).getText(), processor.getCaptureMessage());
    }

    // The timer brings a button that shows something else back in step.
    capture.setToggleState (! processor.isCapture(), juce::dontSendNotification);
    editor.timerCallback();
    EXPECT_EQ (capture.getToggleState(), processor.isCapture());

    // Turning HOST SYNC off ends a capture and disables the button.
    click (Access::hostSync (editor));
    EXPECT_FALSE (capture.isEnabled());
    EXPECT_FALSE (processor.isCapture());
    editor.timerCallback();
    EXPECT_FALSE (capture.getToggleState());
}

TEST (HostSwitches, ARestoredIdeaBringsItsSwitchesIntoTheOpenEditorAndANewOne)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);

    restore (processor, savedWithSwitches (true, true));
    pumpMessages();
    EXPECT_TRUE (processor.isHostSync());
    EXPECT_TRUE (processor.isMidiOut());
    EXPECT_TRUE (Access::hostSync (editor).getToggleState());
    EXPECT_TRUE (Access::midiOut (editor).getToggleState());
    EXPECT_TRUE (Access::capture (editor).isEnabled());

    {
        SorvelAudioProcessorEditor reopened (processor);
        EXPECT_TRUE (Access::hostSync (reopened).getToggleState());
        EXPECT_TRUE (Access::midiOut (reopened).getToggleState());
        EXPECT_TRUE (Access::capture (reopened).isEnabled());
    }

    // Showing them sent nothing back: the processor still holds the restored values.
    EXPECT_TRUE (processor.isHostSync());

    // An idea saved with them off turns them off again.
    restore (processor, savedWithSwitches (false, false));
    pumpMessages();
    EXPECT_FALSE (Access::hostSync (editor).getToggleState());
    EXPECT_FALSE (Access::midiOut (editor).getToggleState());
    EXPECT_FALSE (Access::capture (editor).isEnabled());
}
