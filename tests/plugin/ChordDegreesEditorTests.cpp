// The chords' degrees in the editor: under the names of the Chords roll, switched by the
// Chords panel's menu item "Degrees", a choice that outlives the window and not the idea.

#include "EditorTestSupport.h"

#include "analysis/ChordDegrees.h"

#include <gtest/gtest.h>

namespace
{
    using Access = EditorTestAccess;
}

TEST (EditorChordDegrees, TheChordsMenuSwitchesThemForThisAndTheNextWindowAndTheIdeaStaysAsItWas)
{
    // Declared before the editor, which holds on to it, so that it is destroyed after it; it also
    // has to outlive the first window for the second to find the choice.
    SorvelAudioProcessor processor;
    auto editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
    click (Access::generateAll (*editor));
    editor->setSize (700, 500);   // folded: the panels' menus show

    juce::PopupMenu shown;
    std::function<void (int)> pick;
    // Takes the place of showing a menu: it keeps the menu and its callback, so calling pick with
    // an item's ID stands for the user's choice. The hook belongs to one editor, so each new
    // window needs it set again.
    const auto catchMenus = [&] (SorvelAudioProcessorEditor& e)
    {
        Access::setPanelMenu (e, [&] (juce::PopupMenu menu, juce::Component&, std::function<void (int)> chosen)
        {
            shown = std::move (menu);
            pick = std::move (chosen);
        });
    };
    // The "Degrees" item of a panel's menu, or nothing.
    const auto degreesItem = [&] (SorvelAudioProcessorEditor& e, Part part) -> std::optional<juce::PopupMenu::Item>
    {
        // The click fills shown and pick through the hook, so catchMenus must have run on this
        // editor. It also means pick belongs to the panel asked about last.
        click (Access::panelMenuButton (e, partIndex (part)));
        for (juce::PopupMenu::MenuItemIterator it (shown, true); it.next();)
            if (it.getItem().text == "Degrees")
                return it.getItem();
        return std::nullopt;
    };
    catchMenus (*editor);

    const auto& state = processor.getState();
    const auto degrees = quillfold::chordDegrees (state.chords, state.key, modeOf (state));
    const auto& roll = Access::roll (*editor, partIndex (Part::Chords));
    // The loop below indexes the labels by the degrees' count, so a mismatch has to stop the test
    // here.
    ASSERT_EQ (roll.getChordLabels().size(), degrees.size());
    for (size_t c = 0; c < degrees.size(); ++c)
        EXPECT_EQ (roll.getChordLabels()[c].degree, degrees[c]) << c;

    // On at first, in the Chords roll only; the other panels' menus have no such item.
    EXPECT_TRUE (roll.areChordDegreesShown());
    EXPECT_FALSE (roll.chordDegreeArea (0).isEmpty());
    EXPECT_FALSE (Access::roll (*editor, partIndex (Part::Melody)).areChordDegreesShown());
    EXPECT_FALSE (degreesItem (*editor, Part::Melody).has_value());
    // Asked after Melody, so that pick now holds the callback of the Chords menu.
    const auto item = degreesItem (*editor, Part::Chords);
    ASSERT_TRUE (item.has_value());
    EXPECT_TRUE (item->isTicked);

    const auto savedBefore = save (processor);
    pick (item->itemID);
    EXPECT_FALSE (roll.areChordDegreesShown());
    EXPECT_TRUE (roll.chordDegreeArea (0).isEmpty());
    // Only the degree's area goes; the chord's name keeps its own.
    EXPECT_FALSE (roll.chordLabelArea (0).isEmpty());
    EXPECT_FALSE (degreesItem (*editor, Part::Chords)->isTicked);
    EXPECT_EQ (save (processor), savedBefore) << "a choice of the window, not saved with the idea";

    // A window opened again keeps the choice; ticking it again shows them again.
    editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
    editor->setSize (700, 500);
    catchMenus (*editor);
    // The roll is fetched anew because the reference above went with the first window.
    EXPECT_FALSE (Access::roll (*editor, partIndex (Part::Chords)).areChordDegreesShown());
    // The argument is evaluated before the call is made: opening the menu replaces the first
    // window's callback in pick with this window's.
    pick (degreesItem (*editor, Part::Chords)->itemID);
    EXPECT_TRUE (Access::roll (*editor, partIndex (Part::Chords)).areChordDegreesShown());
}

TEST (EditorChordDegrees, AnUnfoldedWindowSwitchesThemWithDegreesAndAFoldedOneHidesTheSwitch)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);
    click (Access::generateAll (editor));

    // Looked up among the editor's direct children by its text, as a user would find it.
    juce::ToggleButton* degrees = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child); toggle != nullptr && toggle->getButtonText() == "DEGREES")
            degrees = toggle;
    ASSERT_NE (degrees, nullptr);

    const auto& roll = Access::roll (editor, partIndex (Part::Chords));
    // Both sizes are unfolded ones. Each round expects the degrees on at its start, so it has to
    // leave them on.
    for (const auto& [width, height] : { std::pair { 900, 900 }, std::pair { 1600, 1200 } })
    {
        editor.setSize (width, height);
        ASSERT_TRUE (degrees->isVisible()) << width << " x " << height;
        EXPECT_TRUE (degrees->getToggleState());
        click (*degrees);
        EXPECT_FALSE (roll.areChordDegreesShown());
        // The choice reaches the processor as well as the roll.
        EXPECT_FALSE (processor.areChordDegreesShown());
        // Back on, as the next size's first check of the toggle needs.
        click (*degrees);
        EXPECT_TRUE (roll.areChordDegreesShown());
    }

    editor.setSize (700, 500);
    EXPECT_FALSE (degrees->isVisible()) << "folded, the Chords panel's menu has it";
}
