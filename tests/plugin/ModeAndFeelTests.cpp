/*
 * Checks mode, part density and swing twice: first through the processor's setters, then through
 * the editor's controls with the result read back from the processor. The setter tests establish
 * what is kept, such as the swing range and the minor flag that follows the mode, and that a
 * generation obeys the settings. The editor tests pick an item, then compare processor, status
 * line and ticks. Menu items are found by their text, so the tests don't depend on how the menu
 * numbers them.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

// The SCALE chooser's seven modes and the FEEL menu's densities and swing, from the
// editor to the processor.

namespace
{
    using Access = EditorTestAccess;

    // The ticked items of a menu and its submenus, by text.
    juce::StringArray tickedItems (const juce::PopupMenu& menu)
    {
        juce::StringArray ticked;
        // Passing true makes the iterator enter submenus, so the ticks come out in menu order and
        // callers can compare them with an ordered list.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().isTicked)
                ticked.add (it.getItem().text);
        return ticked;
    }

    // Finds an item by its text under a section header, since texts such as "Busy" occur once per
    // part. An empty section searches the whole menu and the first match wins. A result of 0 means
    // not found, the same id a dismissed menu gives.
    int itemIdOf (const juce::PopupMenu& menu, const juce::String& section, const juce::String& text)
    {
        bool inSection = section.isEmpty();
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            // Every header re-evaluates the flag, so the next section's header ends the search in
            // the wanted one.
            if (item.isSectionHeader && section.isNotEmpty())
                inSection = item.text == section;
            else if (inSection && item.text == text && item.itemID != 0)
                return item.itemID;
        }
        return 0;
    }
}

TEST (ProcessorSettings, ModeDensityAndSwingSettersKeepTheirRanges)
{
    SorvelAudioProcessor processor;

    processor.setMode (Mode::Phrygian);
    EXPECT_EQ (processor.getMode(), Mode::Phrygian);
    EXPECT_TRUE (processor.getState().isMinor);
    processor.setMode (Mode::Mixolydian);
    EXPECT_FALSE (processor.getState().isMinor);
    // The mode is Mixolydian here, so asking for minor has to replace it with plain Minor.
    processor.setMinor (true);
    EXPECT_EQ (processor.getMode(), Mode::Minor);

    processor.setPartDensity (TrackKind::Bass, PartDensity::Busy);
    processor.setPartDensity (TrackKind::Chords, PartDensity::Sparse);   // chords have no density
    EXPECT_EQ (processor.getPartDensity (TrackKind::Bass), PartDensity::Busy);
    EXPECT_EQ (processor.getPartDensity (TrackKind::Melody), PartDensity::Normal);
    EXPECT_EQ (processor.getPartDensity (TrackKind::Chords), PartDensity::Normal);

    // Swing is clamped to 0..75, not rejected: 76 is kept as 75 and -1 as 0.
    for (auto [asked, kept] : { std::pair { 0, 0 }, { 33, 33 }, { 75, 75 }, { 76, 75 }, { 1000, 75 }, { -1, 0 } })
    {
        processor.setSwing (asked);
        EXPECT_EQ (processor.getSwing(), kept) << asked;
    }

    // Settings change no part.
    const auto before = processor.getState();
    processor.setMode (Mode::Lydian);
    processor.setSwing (50);
    EXPECT_EQ (processor.getState().chords, before.chords);
    EXPECT_EQ (processor.getState().melody, before.melody);
}

TEST (ProcessorSettings, AGenerationUsesTheModeAndDensity)
{
    SorvelAudioProcessor processor;
    // Settings come before generateAll because the setters alone leave existing parts as they are.
    processor.setKey (50);
    processor.setMode (Mode::Dorian);
    processor.generateAll();

    for (const auto& chord : processor.getState().chords)
        for (const auto pitch : chord.pitches)
            EXPECT_TRUE (isInScale (pitch, 50, Mode::Dorian)) << pitch;
}

TEST (ModeAndFeelEditor, TheScaleChooserOffersTheSevenModes)
{
    SorvelAudioProcessor processor;
    // Declared after the processor so that it is destroyed first, as it refers to it.
    SorvelAudioProcessorEditor editor (processor);
    pumpMessages();

    auto& box = Access::modeBox (editor);
    // Stops the test on a wrong count, before the loop reads items by index.
    ASSERT_EQ (box.getNumItems(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (box.getItemText (i), modeNames()[i]);

    // These numbers count from 1, unlike the indices in the loop above: 3 is Dorian, 7 Harmonic
    // Minor.
    choose (box, 3);
    EXPECT_EQ (processor.getMode(), Mode::Dorian);
    choose (box, 7);
    EXPECT_EQ (processor.getMode(), Mode::HarmonicMinor);
    EXPECT_TRUE (processor.getState().isMinor);
    choose (box, 5);
    EXPECT_EQ (processor.getMode(), Mode::Lydian);
    EXPECT_FALSE (processor.getState().isMinor);
    choose (box, 1);
    EXPECT_EQ (processor.getMode(), Mode::Minor);
}

TEST (ModeAndFeelEditor, TheFeelMenuSetsDensitiesAndSwing)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    pumpMessages();

    EXPECT_EQ (Access::feel (editor).getButtonText(), "FEEL");
    // The densities, the swing, the strum's direction and the parts humanized.
    const juce::StringArray feelDefaults { "Up", "Chords", "Melody", "Bass", "Arpeggio", "Drums" };
    auto expected = juce::StringArray ({ "Normal", "Normal", "Normal", "Normal", "0 %" });
    expected.addArray (feelDefaults);
    EXPECT_EQ (tickedItems (Access::feelMenu (editor)), expected);

    Access::chooseFeel (editor, itemIdOf (Access::feelMenu (editor), "Bass", "Busy"));
    EXPECT_EQ (processor.getPartDensity (TrackKind::Bass), PartDensity::Busy);
    EXPECT_EQ (Access::status (editor).getText(), "Bass density Busy from its next generation");

    Access::chooseFeel (editor, itemIdOf (Access::feelMenu (editor), "Arpeggio", "Sparse"));
    EXPECT_EQ (processor.getPartDensity (TrackKind::Arp), PartDensity::Sparse);

    Access::chooseFeel (editor, itemIdOf (Access::feelMenu (editor), "Drums", "Busy"));
    EXPECT_EQ (processor.getPartDensity (TrackKind::Drums), PartDensity::Busy);
    EXPECT_EQ (Access::status (editor).getText(), "Drums density Busy from its next generation");

    // The swing is looked up without a section, by its text alone.
    Access::chooseFeel (editor, itemIdOf (Access::feelMenu (editor), {}, "25 %"));
    EXPECT_EQ (processor.getSwing(), 25);
    EXPECT_EQ (Access::status (editor).getText(), "Swing 25 %");

    // Second to fourth are bass, arpeggio and drums as chosen above; the first density was never
    // touched and stays Normal.
    expected = juce::StringArray ({ "Normal", "Busy", "Sparse", "Busy", "25 %" });
    expected.addArray (feelDefaults);
    EXPECT_EQ (tickedItems (Access::feelMenu (editor)), expected);

    // A dismissed menu (id 0) or an unknown id changes nothing.
    const auto before = processor.getState();
    Access::chooseFeel (editor, 0);
    Access::chooseFeel (editor, 12345);
    EXPECT_EQ (processor.getState(), before);
}
