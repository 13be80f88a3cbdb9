/*
 * Drives the editor window of the plugin the way a user would, by clicking buttons, choosing lines
 * and pressing notes, then checks that the window and the processor agree. The fixture owns a
 * processor and an editor built on it; a test acts through the access helper's controls and reads
 * the result from the processor's state, the status text, the shown rolls or the history chooser.
 * History entries, the selected parts and the current part carry over from one action to the next,
 * so the steps inside a test depend on their order. Where the timer matters, its callback is
 * called by hand instead of waiting for it. One test outside the fixture opens and closes editors
 * repeatedly over a running preview.
 */
#include "EditorTestSupport.h"

#include "analysis/ChordNaming.h"
#include "model/MusicText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace
{
    using Access = EditorTestAccess;
    // Modifier for Ctrl+clicks on the part panels. Presses inside a roll build their own
    // modifiers, because those also carry the left button.
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    // The values double as indices into the rolls, panels, allParts and partTable, so their order
    // has to match those tables. The name also exists in the global namespace; outside this
    // anonymous namespace a bare Part would be ambiguous, so the drums test writes ::Part for the
    // global one.
    enum Part { chords = 0, melody = 1, bass = 2, arp = 3, drums = 4 };

    struct EditorTest : ::testing::Test
    {
        // Declared before the editor because the editor is built on it. Members are destroyed in
        // reverse order, so the processor outlives the editor even without the explicit reset in
        // TearDown.
        SorvelAudioProcessor processor;
        std::unique_ptr<SorvelAudioProcessorEditor> editor;

        void SetUp() override
        {
            // Built here and not in a member initialiser so that a test can reset it and open a
            // second window on the same processor.
            editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
            // Delivers messages posted while the window was being built, so a test starts from a
            // settled editor.
            pumpMessages();
        }

        void TearDown() override
        {
            // The window goes first, then the preview is stopped. Several tests leave a preview
            // running, and stopping it here keeps them from having to clean up themselves.
            editor.reset();
            processor.stopPlayback();
        }

        // Dereferences the pointer without a check, so it must not be called between
        // editor.reset() and the next make_unique. Tests that reopen the window read the processor
        // directly in that gap.
        SorvelAudioProcessorEditor& e() { return *editor; }
        juce::String status() { return Access::status (e()).getText(); }

        juce::StringArray historyLines()
        {
            // Collected from the chooser and not from the processor's labels, so comparisons cover
            // the text the user sees, number prefix included, such as "2. Generate All".
            juce::StringArray lines;
            auto& box = Access::historyBox (e());
            for (int i = 0; i < box.getNumItems(); ++i)
                lines.add (box.getItemText (i));
            return lines;
        }

        // Selects note `index` of a roll by clicking it.
        void clickNote (int part, size_t index)
        {
            auto& roll = Access::roll (e(), part);
            // Bounds are looked up at the moment of the click, since the notes move whenever a
            // part is regenerated. Press and release use the same point, which makes this a click
            // and not a drag. The index has to name an existing note of that roll.
            const auto p = roll.noteBounds (index).getCentre();
            roll.mouseDown (mouseEvent (roll, p, p));
            roll.mouseUp (mouseEvent (roll, p, p));
        }
    };
}

TEST_F (EditorTest, ReopeningTheEditorShowsTheProcessorsSettingsAndSendsNone)
{
    // Chosen in one window, which then closes.
    choose (Access::keyBox (e()), 3);                                              // D
    // Chooser ids count from 1. Key id 3 gives 48 + 3 - 1 = 50, the D checked below, and mode id 2
    // is Major.
    choose (Access::modeBox (e()), 2);                                             // Major
    // indexOf counts from 0 and ids from 1, hence the + 1. A missing name would give -1 + 1 = 0,
    // which JUCE combo boxes treat as nothing selected.
    choose (Access::styleBox (e()), processor.getStyleNames().indexOf ("Deep House") + 1);
    Access::barsSlider (e()).setValue (16.0, juce::sendNotificationSync);
    click (Access::generateAll (e()));
    editor.reset();
    // Taken after the first window has closed, so differences found later come from opening the
    // second one. The history labels are kept as well, because a setting sent back could leave the
    // state equal and still add an entry.
    const auto before = processor.getState();
    const auto lines = processor.getHistoryLabels();

    editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
    pumpMessages();

    EXPECT_EQ (processor.getState(), before);
    EXPECT_EQ (processor.getState().key, 50);
    EXPECT_FALSE (processor.getState().isMinor);
    EXPECT_EQ (processor.getState().style, "Deep House");
    EXPECT_EQ (processor.getState().bars, 16);
    EXPECT_EQ (processor.getHistoryLabels(), lines);

    EXPECT_EQ (Access::keyBox (e()).getText(), "D");
    EXPECT_EQ (Access::modeBox (e()).getText(), "Major");
    EXPECT_EQ (Access::styleBox (e()).getText(), "Deep House");
    EXPECT_EQ (Access::barsSlider (e()).getValue(), 16.0);

    // A key outside the chooser's octave shows its pitch class and is left alone.
    editor.reset();
    // Set while no window exists, so the new one can only read it. 66 % 12 = 6, which is F#. Had
    // the chooser sent its own value back, the key would have become 48 + 6 = 54, with the same
    // text but an octave lower.
    processor.setKey (66);
    editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
    pumpMessages();
    EXPECT_EQ (Access::keyBox (e()).getText(), "F#");
    EXPECT_EQ (processor.getState().key, 66);
}

TEST_F (EditorTest, TheHeaderFollowsAStateRestoredFromTheHistory)
{
    click (Access::generateAll (e()));
    // The key changes between two generated entries, so stepping back and forth has to move the
    // key chooser as well as the notes.
    choose (Access::keyBox (e()), 10);   // A
    click (Access::generateAll (e()));

    click (Access::previous (e()));
    // The expected name is derived from the restored state, so the test does not depend on which
    // key a fresh processor starts in. The way forward can use the literal "A" because the test
    // chose it.
    EXPECT_EQ (Access::keyBox (e()).getText(), quillfold::pitchClassName (processor.getState().key));
    click (Access::next (e()));
    EXPECT_EQ (Access::keyBox (e()).getText(), "A");
}

TEST_F (EditorTest, StartsWithTheControlsOfAFreshWindow)
{
    EXPECT_EQ (Access::keyBox (e()).getNumItems(), 12);
    // Items count from 0 here, unlike ids: twelve pitch classes starting at C put B at index 11.
    EXPECT_EQ (Access::keyBox (e()).getItemText (11), "B");
    EXPECT_EQ (Access::styleBox (e()).getNumItems(), processor.getStyleNames().size());
    EXPECT_EQ (Access::currentPart (e()), chords);
    // Nothing has been clicked in a roll yet, so there is no selection to regenerate.
    EXPECT_FALSE (Access::regenerateSelection (e()).isEnabled());
    // The three escaped bytes are the UTF-8 form of a long dash. JUCE needs CharPointer_UTF8 to
    // decode them, since a plain char literal is taken as ASCII.
    EXPECT_EQ (Access::partSelect (e(), chords).getTooltip(),
               juce::String (juce::CharPointer_UTF8 ("CHORDS \xe2\x80\x94 click to select, Ctrl+click for multi-select")));
    EXPECT_TRUE (Access::partSelect (e(), chords).getToggleState());
    EXPECT_FALSE (Access::partSelect (e(), melody).getToggleState());
    EXPECT_EQ (Access::shownRolls (e()), (std::vector<int> { chords }));

    // A history of one entry: one line, both directions disabled.
    EXPECT_EQ (historyLines(), juce::StringArray ("1. Initial hook"));
    EXPECT_EQ (Access::historyBox (e()).getSelectedId(), 1);
    EXPECT_FALSE (Access::previous (e()).isEnabled());
    EXPECT_FALSE (Access::next (e()).isEnabled());

    // The volume text box works in percent.
    auto& volume = Access::volume (e(), melody);
    // The slider itself runs on a fraction, so 0.8 is shown as 80 % and typing 55 % has to come
    // back as 0.55, not 55.
    EXPECT_EQ (volume.getTextFromValue (0.8), "80 %");
    EXPECT_DOUBLE_EQ (volume.getValueFromText ("55 %"), 0.55);
}

TEST_F (EditorTest, SettingsControlsReachTheProcessor)
{
    // Remembered before the first change, so the last check can show that the starting text
    // survived the settings.
    const auto tagline = status();
    choose (Access::keyBox (e()), 1);
    EXPECT_EQ (processor.getState().key, 48);
    choose (Access::modeBox (e()), 2);
    EXPECT_FALSE (processor.getState().isMinor);
    choose (Access::styleBox (e()), 3);
    EXPECT_EQ (processor.getState().style, processor.getStyleNames()[2]);
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // next line can read the processor at once.
    Access::barsSlider (e()).setValue (16.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.getState().bars, 16);
    EXPECT_EQ (status(), tagline);   // settings write no status text
}

TEST_F (EditorTest, PreviewSoundAndVolumeControlsStartFromAndReachTheProcessor)
{
    // Sounds and volumes start from the processor.
    for (int i = 0; i < numParts; ++i)
    {
        const auto kind = trackKindOf (allParts[(size_t) i]);
        EXPECT_EQ (Access::sound (e(), i).getNumItems(), processor.getSoundNames().size());
        // Sound indices count from 0 and chooser ids from 1. The same offset explains why choosing
        // id 5 for the bass below yields sound 4.
        EXPECT_EQ (Access::sound (e(), i).getSelectedId(), processor.getTrackSound (kind) + 1);
        EXPECT_DOUBLE_EQ (Access::volume (e(), i).getValue(), processor.getTrackVolume (kind));
    }

    choose (Access::sound (e(), bass), 5);
    EXPECT_EQ (processor.getTrackSound (TrackKind::Bass), 4);
    Access::volume (e(), arp).setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.getTrackVolume (TrackKind::Arp), 0.25f);

    // The drums' panel speaks for the drums.
    choose (Access::sound (e(), drums), 2);
    EXPECT_EQ (processor.getTrackSound (TrackKind::Drums), 1);
    // 0.4 has no exact binary form, so the values are compared as floats with a tolerance. The arp
    // is checked again afterwards at 0.25 to show that the drums' slider did not write to its
    // neighbour.
    Access::volume (e(), drums).setValue (0.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.getTrackVolume (TrackKind::Drums), 0.4f);
    EXPECT_FLOAT_EQ (processor.getTrackVolume (TrackKind::Arp), 0.25f);
}

TEST_F (EditorTest, GenerateAllAndHistoryNavigation)
{
    const auto tagline = status();

    click (Access::generateAll (e()));
    EXPECT_EQ (status(), "Generated a new chord progression");
    EXPECT_FALSE (Access::roll (e(), chords).getNotes().empty());
    EXPECT_FALSE (Access::roll (e(), melody).getNotes().empty());
    EXPECT_TRUE (Access::previous (e()).isEnabled());
    EXPECT_FALSE (Access::next (e()).isEnabled());

    click (Access::generateAll (e()));
    // Generating adds an entry at the end and moves to it, so after two presses the index is 2 and
    // there is no next entry.
    EXPECT_EQ (historyLines(), juce::StringArray ({ "1. Initial hook", "2. Generate All", "3. Generate All" }));
    EXPECT_NE (status(), tagline);

    // Choosing a line restores it.
    const auto third = processor.getState();
    choose (Access::historyBox (e()), 2);
    EXPECT_EQ (status(), "Restored history state");
    EXPECT_EQ (processor.getHistoryIndex(), 1);
    choose (Access::historyBox (e()), 3);
    EXPECT_EQ (processor.getState(), third);

    // PREVIOUS moves the chooser to the entry the idea is at and refreshes the rolls.
    click (Access::previous (e()));
    EXPECT_EQ (status(), "Previous musical state");
    EXPECT_EQ (Access::historyBox (e()).getText(), "2. Generate All");
    EXPECT_EQ (processor.getHistoryIndex(), 1);
    EXPECT_EQ (Access::roll (e(), melody).getNotes(), processor.getState().melody);
    EXPECT_TRUE (Access::next (e()).isEnabled());

    click (Access::next (e()));
    EXPECT_EQ (status(), "Next musical state");
    EXPECT_FALSE (Access::next (e()).isEnabled());

    // Two steps back from index 2 reach index 0, the first entry, where PREVIOUS has to be
    // disabled and NEXT enabled.
    click (Access::previous (e()));
    click (Access::previous (e()));
    EXPECT_EQ (processor.getHistoryIndex(), 0);
    EXPECT_FALSE (Access::previous (e()).isEnabled());
    EXPECT_TRUE (Access::next (e()).isEnabled());
}

// The chooser always shows the entry the idea is at, and choosing a line from its
// list, the one it shows included, goes back to that entry as it was stored.
TEST_F (EditorTest, TheHistoryChooserShowsWhereTheIdeaIsAndRestoresEveryLineChosen)
{
    auto& history = Access::historyBox (e());
    EXPECT_EQ (history.getText(), "1. Initial hook");

    click (Access::generateAll (e()));
    EXPECT_EQ (history.getText(), "2. Generate All");
    const auto stored = processor.getState();

    // A change that stores no entry, then the shown line chosen again.
    processor.generateMelody();
    // Without a real difference the restore below would prove nothing, so the test stops here if
    // the new melody happens to equal the stored one.
    ASSERT_NE (processor.getState(), stored);
    history.lineChosen (2);
    EXPECT_EQ (processor.getState(), stored);
    EXPECT_EQ (Access::roll (e(), melody).getNotes(), stored.melody);
    EXPECT_EQ (status(), "Restored history state");
    EXPECT_EQ (history.getText(), "2. Generate All");

    history.lineChosen (1);
    EXPECT_EQ (processor.getHistoryIndex(), 0);
    EXPECT_EQ (history.getText(), "1. Initial hook");
    click (Access::generateAll (e()));
    EXPECT_EQ (history.getText(), "2. Generate All");
    EXPECT_EQ (history.getNumItems(), 2);
}

TEST_F (EditorTest, ChordRollShowsOneNotePerChordPitch)
{
    click (Access::generateAll (e()));
    const auto state = processor.getState();

    // Built chord by chord with the pitches in their stored order, because the comparison with the
    // roll is order-sensitive. A chord of three pitches gives three notes sharing one start and
    // length. Chords store no velocity here, so the roll's fixed chord velocity is filled in.
    std::vector<NoteEvent> expected;
    for (const auto& chord : state.chords)
        for (auto pitch : chord.pitches)
            expected.push_back ({ pitch, chord.start, chord.length, PianoRollComponent::chordVelocity });

    auto& roll = Access::roll (e(), chords);
    EXPECT_EQ (roll.getNotes(), expected);
    EXPECT_TRUE (roll.isChordMode());
    EXPECT_EQ (roll.getTitle(), "Chords");
    EXPECT_EQ (roll.getBars(), state.bars);
    EXPECT_EQ (Access::roll (e(), arp).getNotes(), state.arp);
    EXPECT_FALSE (Access::roll (e(), arp).isChordMode());
    EXPECT_EQ (Access::roll (e(), arp).getTitle(), "Arp");
}

TEST_F (EditorTest, EveryRollNamesTheIdeasChords)
{
    click (Access::generateAll (e()));
    const auto state = processor.getState();
    ASSERT_FALSE (state.chords.empty());

    // The labels come from the chords but belong on the other parts' rolls as well, so the loop
    // covers each part. Names depend on key and mode, not on the pitches alone.
    for (int i = 0; i < numParts; ++i)
    {
        const auto& labels = Access::roll (e(), i).getChordLabels();
        // Sizes are asserted before the inner loop, which indexes the chords with the label's
        // index.
        ASSERT_EQ (labels.size(), state.chords.size()) << i;
        for (size_t c = 0; c < labels.size(); ++c)
        {
            EXPECT_EQ (labels[c].name, quillfold::chordName (state.chords[c], state.key, modeOf (state)));
            EXPECT_EQ (labels[c].start, state.chords[c].start);
            EXPECT_EQ (labels[c].length, state.chords[c].length);
        }
    }
}

TEST_F (EditorTest, GenerateCurrentRegeneratesOnlyTheCurrentPart)
{
    click (Access::generateAll (e()));
    click (Access::partSelect (e(), melody));
    // Gives the melody roll a selection that the command then has to clear, since its indices
    // refer to notes that are being replaced.
    clickNote (melody, 0);
    ASSERT_FALSE (Access::roll (e(), melody).getSelection().empty());
    const auto before = processor.getState();

    click (Access::generateCurrent (e()));
    const auto after = processor.getState();
    EXPECT_EQ (status(), "Generated new Melody");
    EXPECT_EQ (after.chords, before.chords);
    EXPECT_EQ (after.bass, before.bass);
    EXPECT_EQ (after.arp, before.arp);
    EXPECT_TRUE (Access::roll (e(), melody).getSelection().empty());
    // The third line: the initial hook, the Generate All above and this command, which stores an
    // entry of its own.
    EXPECT_EQ (historyLines()[historyLines().size() - 1], "3. Generate Current");
}

TEST_F (EditorTest, PartPanelsSelectOneOrSeveralParts)
{
    click (Access::generateAll (e()));
    clickNote (chords, 0);
    int reports = 0;
    // The editor's own handler re-evaluates REGENERATE SELECTION; wrap it to count the report.
    auto& chordRoll = Access::roll (e(), chords);
    // A copy of the handler, taken before the member is overwritten. Calling the member from
    // inside the wrapper would make it call itself.
    auto original = chordRoll.onSelectionChanged;
    chordRoll.onSelectionChanged = [&] { ++reports; original(); };

    click (Access::partSelect (e(), melody));
    EXPECT_EQ (Access::shownRolls (e()), (std::vector<int> { melody }));
    EXPECT_EQ (Access::currentPart (e()), melody);
    EXPECT_TRUE (chordRoll.getSelection().empty());
    // Hiding the chords roll clears its selection and has to report that exactly once. The report
    // is what lets the editor switch REGENERATE SELECTION off.
    EXPECT_EQ (reports, 1);
    EXPECT_FALSE (Access::regenerateSelection (e()).isEnabled());

    click (Access::partSelect (e(), chords), ctrl);
    EXPECT_EQ (Access::shownRolls (e()), (std::vector<int> { chords, melody }));
    EXPECT_TRUE (Access::partSelect (e(), chords).getToggleState());
    EXPECT_TRUE (Access::partSelect (e(), melody).getToggleState());
    // Equal tops and no horizontal overlap mean the rolls sit side by side. They follow part
    // order, not click order: the chords were added second and still stand on the left.
    EXPECT_EQ (Access::roll (e(), chords).getY(), Access::roll (e(), melody).getY());
    EXPECT_LT (Access::roll (e(), chords).getRight(), Access::roll (e(), melody).getX());

    // Ctrl+click deselects, but never the last selected part.
    click (Access::partSelect (e(), chords), ctrl);
    EXPECT_EQ (Access::shownRolls (e()), (std::vector<int> { melody }));
    click (Access::partSelect (e(), melody), ctrl);
    EXPECT_EQ (Access::shownRolls (e()), (std::vector<int> { melody }));
    EXPECT_TRUE (Access::isSelected (e(), melody));
}

// GENERATE CURRENT, REGENERATE SELECTION and the status line act on one current
// part: the part last clicked or played while selected, handed on to a part that
// stays selected when Ctrl+click takes it out of the selection.
TEST_F (EditorTest, EveryCommandActsOnTheOneCurrentPart)
{
    click (Access::generateAll (e()));
    // Reduces a part to a note list so that chords and the other parts can be compared alike. A
    // chord becomes one entry with its root as pitch and its number of pitches in the velocity
    // field: root 48 with three pitches gives { 48, start, length, 3 }. Both branches return a
    // vector by value, as the lambda's deduced return type requires.
    const auto partOf = [] (const MusicalState& s, int i)
    {
        if (i == chords)
        {
            std::vector<NoteEvent> notes;
            for (const auto& chord : s.chords)
                notes.push_back ({ chord.root, chord.start, chord.length, (int) chord.pitches.size() });
            return notes;
        }
        return *noteListFor (s, allParts[(size_t) i]);
    };
    // Reads the state itself, so it has to be called after the command, with a copy taken before
    // it. It does not demand that the named part differs, because a regeneration may leave that
    // part as it was.
    const auto expectOnlyChanged = [&] (const MusicalState& before, int changed, const char* command)
    {
        const auto after = processor.getState();
        for (int i = 0; i < numParts; ++i)
        {
            if (i != changed)
            {
                EXPECT_EQ (partOf (after, i), partOf (before, i)) << command << " changed part " << i;
            }
        }
    };

    // One action and what it must lead to: the current part and the shown rolls in part order. The
    // text names the step in failure messages.
    struct Step { const char* what; std::function<void()> act; int current; std::vector<int> shown; };
    // The steps form one sequence, each starting from the selection the last one left, so
    // reordering or inserting one changes the expectations after it. For example { melody } plus
    // BASS and ARP makes ARP current; taking MELODY out leaves ARP current, and taking ARP out
    // hands the role to BASS, the part still selected.
    const Step steps[] = {
        { "click MELODY",                 [&] { click (Access::partSelect (e(), melody)); },       melody, { melody } },
        { "Ctrl+click CHORDS",            [&] { click (Access::partSelect (e(), chords), ctrl); }, chords, { chords, melody } },
        { "Ctrl+click CHORDS out",        [&] { click (Access::partSelect (e(), chords), ctrl); }, melody, { melody } },
        { "Ctrl+click BASS, then ARP",    [&] { click (Access::partSelect (e(), bass), ctrl);
                                                click (Access::partSelect (e(), arp), ctrl); },    arp,    { melody, bass, arp } },
        { "Ctrl+click MELODY out",        [&] { click (Access::partSelect (e(), melody), ctrl); }, arp,    { bass, arp } },
        { "Ctrl+click ARP out",           [&] { click (Access::partSelect (e(), arp), ctrl); },    bass,   { bass } },
        { "Ctrl+click MELODY, PLAY CHORDS", [&] { click (Access::partSelect (e(), melody), ctrl);
                                                  click (Access::play (e(), chords)); },           chords, { chords } },
        { "Ctrl+click the only part",     [&] { click (Access::partSelect (e(), chords), ctrl); }, chords, { chords } },
        { "Ctrl+click DRUMS",             [&] { click (Access::partSelect (e(), drums), ctrl); },  drums,  { chords, drums } },
    };

    for (const auto& step : steps)
    {
        // Adds the step's name to failures inside this round, which would otherwise all point at
        // the same lines.
        SCOPED_TRACE (step.what);
        step.act();
        EXPECT_EQ (Access::currentPart (e()), step.current);
        EXPECT_EQ (Access::shownRolls (e()), step.shown);

        auto before = processor.getState();
        click (Access::generateCurrent (e()));
        EXPECT_EQ (status(), "Generated new " + juce::String (partTable[(size_t) step.current].name));
        expectOnlyChanged (before, step.current, "GENERATE CURRENT");

        // Taken again because GENERATE CURRENT has just changed the state. Comparing with the
        // older copy would mix the effects of two commands.
        before = processor.getState();
        // GENERATE CURRENT cleared the selection, so a note has to be picked again. It is picked
        // in the current part, because clicking a note makes its part current and would otherwise
        // disturb the next step.
        clickNote (step.current, 0);
        ASSERT_TRUE (Access::regenerateSelection (e()).isEnabled());
        click (Access::regenerateSelection (e()));
        // Both texts are accepted because the outcome depends on the generated note. In either
        // case the other parts have to stay untouched.
        EXPECT_TRUE (status().startsWith ("Regenerated 1 selected") || status() == "Nothing in the selection could be regenerated");
        expectOnlyChanged (before, step.current, "REGENERATE SELECTION");
    }
}

TEST_F (EditorTest, PlayButtonsSelectTheirPartAndToggleStop)
{
    // CHORDS is selected from the start, so Ctrl+click adds to it. This shows that a PLAY button
    // replaces a selection of several parts with its own.
    click (Access::partSelect (e(), arp), ctrl);   // CHORDS and ARP selected

    click (Access::play (e(), bass));
    EXPECT_EQ (Access::shownRolls (e()), (std::vector<int> { bass }));
    EXPECT_EQ (Access::currentPart (e()), bass);
    EXPECT_TRUE (processor.isPlaying());
    EXPECT_EQ (processor.getPlayTrack(), TrackKind::Bass);

    // Compact panels (the initial size) name the part above the button; wider ones on it.
    EXPECT_EQ (Access::play (e(), bass).getButtonText(), "STOP");
    EXPECT_EQ (Access::play (e(), chords).getButtonText(), "PLAY");
    // Resizing alone has to rewrite the button texts, for the playing part and the idle ones. The
    // return to 850 by 600 below checks the opposite direction.
    e().setSize (1100, 900);
    EXPECT_EQ (Access::play (e(), bass).getButtonText(), "STOP BASS");
    EXPECT_EQ (Access::play (e(), chords).getButtonText(), "PLAY CHORDS");

    // Selecting another part leaves a single-part preview running.
    click (Access::partSelect (e(), melody));
    EXPECT_TRUE (processor.isPlaying());

    click (Access::play (e(), bass));
    EXPECT_FALSE (processor.isPlaying());
    EXPECT_EQ (Access::play (e(), bass).getButtonText(), "PLAY BASS");
    e().setSize (850, 600);
    EXPECT_EQ (Access::play (e(), bass).getButtonText(), "PLAY");
}

TEST_F (EditorTest, TheDrumsPanelPlaysImportsLocksAndShowsTheDrums)
{
    click (Access::generateAll (e()));
    const auto drumsBefore = processor.getState().drums;
    // With an empty drum part the comparisons further down would pass without showing anything.
    ASSERT_FALSE (drumsBefore.empty());

    click (Access::play (e(), drums));
    EXPECT_EQ (processor.getPlayTrack(), TrackKind::Drums);
    EXPECT_EQ (Access::shownRolls (e()), (std::vector<int> { drums }));
    EXPECT_EQ (Access::currentPart (e()), drums);
    // Called by hand so that the play head is updated now, not when the real timer next fires.
    e().timerCallback();
    EXPECT_EQ (Access::roll (e(), drums).getPlayheadStep(), (int) processor.getPlayStep());
    EXPECT_EQ (Access::roll (e(), drums).getNotes(), drumsBefore);
    EXPECT_EQ (Access::roll (e(), drums).getTitle(), "Drums");
    click (Access::play (e(), drums));
    EXPECT_FALSE (processor.isPlaying());

    // IMPORT asks for a file for the drums and brings them back, locked.
    const auto file = juce::File::createTempFile (".mid");
    // The exported file holds the drums as they are now. Generating again replaces them, so a
    // later match with drumsBefore can only come from the import.
    ASSERT_TRUE (processor.writeMidiFile ("Drums", file));
    click (Access::generateAll (e()));
    ASSERT_NE (processor.getState().drums, drumsBefore);
    // Starts empty, so a chooser that is not consulted shows up as a mismatch and cannot pass for
    // some default part.
    std::optional<::Part> askedFor;
    // Replaces the file dialog: it notes which part asked and hands over the file at once, so the
    // import runs within the click. The file is captured by copy, the result by reference because
    // the test reads it afterwards.
    Access::setMidiFileChooser (e(), [&askedFor, file] (::Part part, std::function<void (const juce::File&)> chosen)
    {
        askedFor = part;
        chosen (file);
    });
    click (Access::import (e(), drums));
    // Deleted only after the click, since the import needs the file on disk while it runs.
    file.deleteFile();
    EXPECT_EQ (askedFor, ::Part::Drums);
    EXPECT_TRUE (status().startsWith ("Imported Drums from")) << status();
    EXPECT_EQ (processor.getState().drums, drumsBefore);
    EXPECT_EQ (Access::roll (e(), drums).getNotes(), drumsBefore);
    EXPECT_TRUE (processor.isPartLocked (TrackKind::Drums));
    EXPECT_TRUE (Access::lock (e(), drums).getToggleState());

    // The import left the part locked, so the first click unlocks and the second locks again. The
    // drums have to be locked for the Generate All that follows, which keeps them and builds the
    // rest around them.
    click (Access::lock (e(), drums));
    EXPECT_FALSE (processor.isPartLocked (TrackKind::Drums));
    EXPECT_EQ (status(), "Unlocked the Drums");
    click (Access::lock (e(), drums));
    EXPECT_TRUE (processor.isPartLocked (TrackKind::Drums));
    EXPECT_EQ (status(), "Locked the Drums");
    click (Access::generateAll (e()));
    EXPECT_EQ (processor.getState().drums, drumsBefore);
    EXPECT_EQ (status(), "Generated a new idea around your Drums");
}

TEST_F (EditorTest, PlayAllShowsEveryRollUntilThePreviewStops)
{
    // A single selected part beforehand makes the switch to five shown rolls visible.
    click (Access::partSelect (e(), melody));

    click (Access::playAll (e()));
    EXPECT_TRUE (processor.isPlaying());
    EXPECT_EQ (processor.getPlayTrack(), TrackKind::All);
    EXPECT_EQ (Access::playAll (e()).getButtonText(), "STOP ALL");
    EXPECT_EQ (Access::shownRolls (e()), (std::vector<int> { chords, melody, bass, arp, drums }));
    // The timer also watches for the end of a preview, so a tick while it is still running must
    // not fold the rolls back.
    e().timerCallback();
    EXPECT_EQ (Access::shownRolls (e()).size(), (size_t) numParts);

    // A click on a panel stops the preview of every part.
    click (Access::partSelect (e(), arp));
    EXPECT_FALSE (processor.isPlaying());
    EXPECT_EQ (Access::shownRolls (e()), (std::vector<int> { arp }));
    e().timerCallback();
    EXPECT_EQ (Access::playAll (e()).getButtonText(), "PLAY ALL");

    // A preview of every part that stops elsewhere is noticed by the timer.
    click (Access::playAll (e()));
    // Stops the processor behind the editor's back. Nothing tells the window until the next tick,
    // which has to bring back the ARP selection from before the preview and reset the button.
    processor.stopPlayback();
    e().timerCallback();
    EXPECT_EQ (Access::shownRolls (e()), (std::vector<int> { arp }));
    EXPECT_EQ (Access::playAll (e()).getButtonText(), "PLAY ALL");
}

TEST_F (EditorTest, TimerMovesThePlayHeadOfThePlayingPartOnly)
{
    click (Access::play (e(), melody));
    ASSERT_TRUE (processor.isPlaying());
    e().timerCallback();

    // The position is read from the processor after the tick and cut to a whole step, the form in
    // which the rolls hold it. A roll that is not playing reports -1.
    const auto step = (int) processor.getPlayStep();
    EXPECT_EQ (Access::roll (e(), melody).getPlayheadStep(), step);
    EXPECT_EQ (Access::roll (e(), chords).getPlayheadStep(), -1);

    processor.stopPlayback();
    e().timerCallback();
    EXPECT_EQ (Access::roll (e(), melody).getPlayheadStep(), -1);
    EXPECT_EQ (Access::play (e(), melody).getButtonText(), "PLAY");
}

// Stands outside the fixture because it opens its own windows and must have the preview running
// before the first one exists.
TEST (EditorLifetime, OpeningAndClosingWhileAPreviewPlaysLeavesItRunning)
{
    SorvelAudioProcessor processor;
    processor.startPlayback (TrackKind::All);

    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // The tick gives the new window a chance to react to the running preview before it is
        // closed. createEditor returns the JUCE base type, hence the cast.
        static_cast<SorvelAudioProcessorEditor&> (*editor).timerCallback();
        // Messages are pumped at i = 0, 10, 20 and so on, not in each round. Whatever windows 1 to
        // 9 posted is thus delivered at i = 10, after they have been destroyed, which must neither
        // crash nor stop the preview.
        if (i % 10 == 0)
            pumpMessages();   // deliver what some of them posted
    }

    // Delivers what the windows since the last pump, at i = 90, may have left behind.
    pumpMessages();
    EXPECT_TRUE (processor.isPlaying());
    EXPECT_EQ (processor.getPlayTrack(), TrackKind::All);
    processor.stopPlayback();
}

TEST_F (EditorTest, RegenerateSelectionIsEnabledExactlyWhileTheActiveRollHasASelection)
{
    auto& button = Access::regenerateSelection (e());
    click (Access::generateAll (e()));
    EXPECT_FALSE (button.isEnabled());

    clickNote (chords, 0);
    EXPECT_TRUE (button.isEnabled());
    click (Access::generateAll (e()));   // keeps the selection, whose notes still exist
    EXPECT_TRUE (button.isEnabled());

    auto& roll = Access::roll (e(), chords);
    const juce::Point<float> empty { 2.0f, 2.0f };   // the title corner, outside the grid
    roll.mouseDown (mouseEvent (roll, empty, empty));
    roll.mouseUp (mouseEvent (roll, empty, empty));
    EXPECT_FALSE (button.isEnabled());

    // Picking notes in a shown roll makes its part current, so the button follows that roll.
    click (Access::partSelect (e(), melody), ctrl);   // Chords and Melody shown, Melody current
    clickNote (chords, 0);
    EXPECT_EQ (Access::currentPart (e()), chords);
    EXPECT_TRUE (button.isEnabled());

    click (Access::partSelect (e(), melody));
    clickNote (melody, 0);
    EXPECT_TRUE (button.isEnabled());
    click (Access::generateCurrent (e()));   // clears the active roll's selection
    EXPECT_FALSE (button.isEnabled());

    // Leaves a selection in the melody roll, then moves to the bass, whose roll has none. The
    // button has to follow the part now current and not the selection made before.
    clickNote (melody, 0);
    click (Access::partSelect (e(), bass));
    EXPECT_FALSE (button.isEnabled());
}

TEST_F (EditorTest, RegenerateSelectionReRollsTheSelectedNotesAndSelectsTheNewOnes)
{
    click (Access::generateAll (e()));
    click (Access::partSelect (e(), melody));
    const auto before = processor.getState();
    // Notes 1 to 4 are selected, so six notes guarantee one before them and at least one after
    // them.
    ASSERT_GE (before.melody.size(), 6u);

    // Ctrl+clicks select notes 1 to 4.
    auto& roll = Access::roll (e(), melody);
    for (size_t i = 1; i <= 4; ++i)
    {
        const auto p = roll.noteBounds (i).getCentre();
        // Ctrl keeps the notes already picked, so four clicks build up one selection. The left
        // button is included to make it an ordinary press.
        roll.mouseDown (mouseEvent (roll, p, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));
        roll.mouseUp (mouseEvent (roll, p, p));
    }
    ASSERT_EQ (roll.getSelection(), (std::vector<int> { 1, 2, 3, 4 }));

    // The selected time runs from the start of note 1 to the end of note 4. If they started at 4
    // and 10 and the last were 2 long, it would be 4 up to but not including 12, which is why the
    // check below uses GE for the start and LT for the end.
    const auto selectedFrom = before.melody[1].start;
    const auto selectedTo = before.melody[4].start + before.melody[4].length;
    const auto lines = historyLines().size();
    // A running preview has to survive the regeneration, which is checked below.
    processor.startPlayback (TrackKind::Melody);

    click (Access::regenerateSelection (e()));

    const auto after = processor.getState();
    EXPECT_EQ (status(), "Regenerated 4 selected notes");
    EXPECT_EQ (historyLines().size(), lines + 1);
    EXPECT_TRUE (historyLines()[lines].endsWith ("Regenerate Selection"));
    EXPECT_TRUE (processor.isPlaying());
    EXPECT_EQ (after.chords, before.chords);
    EXPECT_EQ (after.bass, before.bass);
    EXPECT_EQ (after.melody.front(), before.melody.front());   // before the selected time: untouched

    // The roll shows the new melody with the new notes selected, all inside the selected time.
    EXPECT_EQ (roll.getNotes(), after.melody);
    ASSERT_FALSE (roll.getSelection().empty());
    // Selection indices refer to the roll's notes, which were just found equal to the new melody,
    // so they can index it directly. The number of new notes is not fixed, only their place in
    // time.
    for (auto index : roll.getSelection())
    {
        const auto& note = after.melody[(size_t) index];
        EXPECT_GE (note.start, selectedFrom);
        EXPECT_LT (note.start, selectedTo);
    }
    EXPECT_TRUE (Access::regenerateSelection (e()).isEnabled());

    // Pressing again re-rolls the new notes: one more history line per press.
    click (Access::regenerateSelection (e()));
    EXPECT_EQ (historyLines().size(), lines + 2);
}

TEST_F (EditorTest, RegenerateSelectionInTheChordsRollWorksOnWholeChords)
{
    click (Access::generateAll (e()));
    const auto before = processor.getState();
    // Three chords at least, so that chord 0, chord 1 and the last chord are different ones.
    ASSERT_GE (before.chords.size(), 3u);
    // Finds where a chord begins in the roll's flat list by adding up the pitches of the chords
    // before it. With chords of 3 and 4 pitches, chord 2 begins at note 7. It needs the state the
    // roll currently shows.
    const auto firstNoteOf = [] (const MusicalState& s, size_t chord)
    {
        size_t n = 0;
        for (size_t c = 0; c < chord; ++c)
            n += s.chords[c].pitches.size();
        return n;
    };

    auto& roll = Access::roll (e(), chords);
    clickNote (chords, firstNoteOf (before, 1) + 1);   // any note selects its whole chord
    click (Access::regenerateSelection (e()));

    auto after = processor.getState();
    EXPECT_EQ (status(), "Regenerated 1 selected chord");
    EXPECT_NE (after.chords[1].root, before.chords[1].root);
    EXPECT_EQ (after.chords[1].start, before.chords[1].start);
    EXPECT_EQ (after.chords[1].length, before.chords[1].length);
    EXPECT_EQ (after.chords[0], before.chords[0]);
    EXPECT_EQ (after.melody, before.melody);

    // The selection covers every note of the new chord.
    std::vector<int> expected;
    for (size_t n = 0; n < after.chords[1].pitches.size(); ++n)
        expected.push_back ((int) (firstNoteOf (after, 1) + n));
    EXPECT_EQ (roll.getSelection(), expected);

    // Adding the last chord: two chords regenerated.
    const auto last = after.chords.size() - 1;
    // The position also comes from the new state, because a changed pitch count in chord 1 shifts
    // the index of each later note.
    const auto p = roll.noteBounds (firstNoteOf (after, last)).getCentre();
    // Shift adds the last chord while chord 1 stays selected from the regeneration, so one click
    // brings the count to two.
    roll.mouseDown (mouseEvent (roll, p, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)));
    roll.mouseUp (mouseEvent (roll, p, p));
    click (Access::regenerateSelection (e()));
    EXPECT_EQ (status(), "Regenerated 2 selected chords");
    // Read from the processor again, since the second regeneration has made the earlier copy out
    // of date.
    EXPECT_EQ (roll.getSelection().size(),
               processor.getState().chords[1].pitches.size() + processor.getState().chords[last].pitches.size());
}
