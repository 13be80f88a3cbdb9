// Other chords for one chord's place, in the editor: a right-click on a chord of the Chords
// roll (or Return on a selected one) opens the list of its alternatives, a line hovered is
// heard between its neighbours, a line chosen is swapped in as one history entry.

#include "EditorTestSupport.h"

#include "analysis/ChordDegrees.h"
#include "analysis/ChordNaming.h"
#include "editor/PianoRollEdits.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

namespace
{
    using Access = EditorTestAccess;

    const auto noButton = juce::ModifierKeys();
    const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    struct ChordAlternativesEditor : ::testing::Test
    {
        SorvelAudioProcessor processor;
        std::unique_ptr<SorvelAudioProcessorEditor> editor;

        void SetUp() override
        {
            processor.setBars (8);
            editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
            click (Access::generateAll (*editor));
            ASSERT_GE (processor.getState().chords.size(), 4u);
        }

        void TearDown() override
        {
            editor.reset();
            pumpMessages();   // the call-out box goes with its modal state
        }

        PianoRollComponent& chordRoll() { return Access::roll (*editor, 0); }
        ChordAlternativesList* list()   { return Access::chordAlternatives (*editor); }

        // A right-click in the middle of chord c's column.
        void rightClickChord (int c)
        {
            auto& roll = chordRoll();
            const auto column = roll.chordColumn (c).toFloat();
            const juce::Point<float> p { column.getCentreX(), column.getCentreY() };
            roll.mouseDown (mouseEvent (roll, p, p, rightButton));
            roll.mouseUp (mouseEvent (roll, p, p, rightButton));
        }

        void hoverLine (int line)
        {
            const auto p = list()->lineBounds (line).getCentre().toFloat();
            list()->mouseMove (mouseEvent (*list(), p, p, noButton));
        }

        void clickLine (int line)
        {
            auto& l = *list();
            const auto p = l.lineBounds (line).getCentre().toFloat();
            l.mouseMove (mouseEvent (l, p, p, noButton));
            l.mouseDown (mouseEvent (l, p, p, leftButton));
            l.mouseUp (mouseEvent (l, p, p, leftButton));
            pumpMessages();
        }

        juce::String lastEntry() const { return processor.getHistoryLabels()[processor.getHistoryIndex()]; }

        // The chords heard on the chords' MIDI channel from now on, as note-on groups by sample.
        std::vector<std::vector<int>> chordsHeard()
        {
            std::map<std::int64_t, std::vector<int>> groups;
            juce::AudioBuffer<float> buffer (2, 512);
            for (std::int64_t block = 0; block < 200; ++block)
            {
                juce::MidiBuffer midi;
                processor.processBlock (buffer, midi);
                for (const auto metadata : midi)
                {
                    const auto m = metadata.getMessage();
                    if (m.isNoteOn() && m.getChannel() == 1)
                        groups[block * 512 + metadata.samplePosition].push_back (m.getNoteNumber());
                }
            }

            std::vector<std::vector<int>> heard;
            for (auto& [sample, pitches] : groups)
            {
                std::sort (pitches.begin(), pitches.end());
                heard.push_back (pitches);
            }
            return heard;
        }
    };
}

TEST_F (ChordAlternativesEditor, ARightClickOnAChordListsItsAlternativesUnderTheirFamilies)
{
    // Beside the chords there is nothing to right-click.
    auto& roll = chordRoll();
    const juce::Point<float> margin { 4.0f, roll.chordColumn (0).toFloat().getCentreY() };
    roll.mouseDown (mouseEvent (roll, margin, margin, rightButton));
    EXPECT_EQ (list(), nullptr);

    rightClickChord (2);
    ASSERT_NE (list(), nullptr);
    const auto& chords = processor.getState().chords;
    EXPECT_EQ (list()->getAlternatives(), processor.getChordAlternatives (2));
    EXPECT_EQ (roll.getSelection(), rollEdits::notesOfChords (chords, { 2 }));
    EXPECT_TRUE (editor->getLocalBounds().contains (Access::chordAlternativesBox (*editor)->getBounds()));
    EXPECT_TRUE (Access::status (*editor).getText().contains (quillfold::chordName (chords[2], processor.getState().key, modeOf (processor.getState()))));

    // Every family under its label, in the families' order; every line inside the list,
    // below its family's label or in a later column.
    const auto& alternatives = list()->getAlternatives();
    juce::Rectangle<int> previousLabel;
    for (const auto& family : ChordAlternativesList::familyOrder())
    {
        const auto label = list()->familyLabelBounds (family);
        ASSERT_FALSE (label.isEmpty()) << family;
        EXPECT_TRUE (label.getX() > previousLabel.getX() || label.getY() > previousLabel.getY()) << family;
        previousLabel = label;
    }
    for (size_t i = 0; i < alternatives.size(); ++i)
    {
        const auto line = list()->lineBounds ((int) i);
        const auto label = list()->familyLabelBounds (alternatives[i].family);
        EXPECT_TRUE (list()->getLocalBounds().contains (line)) << i;
        EXPECT_TRUE (line.getX() > label.getX() || line.getY() > label.getY()) << i;
    }
    EXPECT_EQ (ChordAlternativesList::lineText ({ "Bbmaj7", "Borrowed", 70, { 58, 62, 65, 69 }, 2, 5 }), "Bbmaj7   2 common   moves 5");
}

// Each line names the candidate's degree as it would read in the chord's place.
TEST_F (ChordAlternativesEditor, EachLineShowsItsDegreeInThePlaceOfTheChord)
{
    const auto state = processor.getState();
    rightClickChord (1);
    ASSERT_NE (list(), nullptr);
    const auto& alternatives = list()->getAlternatives();
    for (size_t i = 0; i < alternatives.size(); ++i)
    {
        const auto& a = alternatives[i];
        auto inPlace = state.chords;
        inPlace[1] = { a.root, a.pitches, inPlace[1].start, inPlace[1].length };
        EXPECT_EQ (list()->getDegree ((int) i), quillfold::chordDegrees (inPlace, state.key, modeOf (state))[1]) << a.name;
        EXPECT_TRUE (list()->getDegree ((int) i).isNotEmpty()) << a.name;
    }
    EXPECT_EQ (list()->getDegree (-1), "");
    EXPECT_EQ (ChordAlternativesList::lineText ({ "Bbmaj7", "Borrowed", 70, { 58, 62, 65, 69 }, 2, 5 }, "bVIImaj7"),
               "Bbmaj7   bVIImaj7   2 common   moves 5");
}

// Through MIDI OUT, with the preview stopped: the chord before, the line's chord, the chord
// after; for the first chord, the line's chord and the one after.
TEST_F (ChordAlternativesEditor, AHoveredLineIsHeardBetweenItsNeighbours)
{
    processor.setMidiOut (true);
    processor.prepareToPlay (44100.0, 512);
    const auto chords = processor.getState().chords;
    const auto sorted = [] (std::vector<int> pitches) { std::sort (pitches.begin(), pitches.end()); return pitches; };

    rightClickChord (2);
    hoverLine (4);
    EXPECT_EQ (list()->getHighlighted(), 4);
    const auto candidate = processor.getChordAlternatives (2)[4];
    EXPECT_EQ (chordsHeard(), (std::vector<std::vector<int>> { sorted (chords[1].pitches), sorted (candidate.pitches),
                                                               sorted (chords[3].pitches) }));

    // The same line again is not heard again while the mouse stays on it; Down hears the next.
    hoverLine (4);
    EXPECT_TRUE (chordsHeard().empty());
    list()->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (chordsHeard().size(), 3u);

    rightClickChord (0);
    hoverLine (0);
    EXPECT_EQ (chordsHeard(), (std::vector<std::vector<int>> { sorted (processor.getChordAlternatives (0)[0].pitches),
                                                               sorted (chords[1].pitches) }));
    EXPECT_FALSE (processor.isPlaying());
    EXPECT_EQ (processor.getState().chords, chords);

    // Nothing is heard for a chord or a line that is not there.
    for (const auto& [chord, line] : { std::pair { -1, 0 }, { (int) chords.size(), 0 }, { 1, -1 }, { 1, 1000 } })
        EXPECT_FALSE (processor.auditionChordAlternative (chord, line)) << chord << " " << line;
    EXPECT_TRUE (chordsHeard().empty());
}

TEST_F (ChordAlternativesEditor, AChosenLineIsSwappedInAsOneHistoryEntry)
{
    const auto before = processor.getState();
    const auto entries = processor.getHistoryLabels().size();
    rightClickChord (3);
    const auto chosen = processor.getChordAlternatives (3)[5];

    clickLine (5);
    EXPECT_EQ (list(), nullptr);
    EXPECT_EQ (Access::chordAlternativesBox (*editor), nullptr);

    const auto after = processor.getState();
    EXPECT_EQ (after.chords[3].pitches, chosen.pitches);
    EXPECT_EQ (processor.getHistoryLabels().size(), entries + 1);
    EXPECT_EQ (lastEntry(), juce::String (entries + 1) + ". Swap Chord");
    EXPECT_EQ (Access::historyBox (*editor).getText(), lastEntry());
    EXPECT_EQ (chordRoll().getChords(), after.chords);
    EXPECT_EQ (chordRoll().getSelection(), rollEdits::notesOfChords (after.chords, { 3 }));

    const auto& old = before.chords[3];
    const auto bar = juce::String (old.start / MusicalState::stepsPerBar + 1);
    const auto place = old.start % MusicalState::stepsPerBar == 0 ? "Bar " + bar
                                                                   : "Bar " + bar + ", beat " + juce::String ((old.start % MusicalState::stepsPerBar) / 4 + 1);
    EXPECT_EQ (Access::status (*editor).getText(), place + ": " + quillfold::chordName (old, before.key, modeOf (before)) + " swapped for " + chosen.name);

    click (Access::previous (*editor));
    EXPECT_EQ (processor.getState().chords, before.chords);
    EXPECT_EQ (chordRoll().getChords(), before.chords);
}

// Return on a selected chord opens its list; the keys walk the lines in the order shown and
// Return chooses. Closing the list without choosing changes nothing.
TEST_F (ChordAlternativesEditor, TheKeysOpenTheListWalkItAndChoose)
{
    auto& roll = chordRoll();
    const auto note = roll.noteBounds ((size_t) rollEdits::firstNoteOf (roll.getChords(), 1)).getCentre();
    roll.mouseDown (mouseEvent (roll, note, note));
    roll.mouseUp (mouseEvent (roll, note, note));
    EXPECT_TRUE (roll.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_NE (list(), nullptr);
    EXPECT_EQ (list()->getAlternatives(), processor.getChordAlternatives (1));

    const auto before = processor.getState();
    const auto entries = processor.getHistoryLabels().size();
    EXPECT_FALSE (list()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));   // the box's to close it with
    Access::chordAlternativesBox (*editor)->dismiss();
    pumpMessages();
    EXPECT_EQ (list(), nullptr);
    EXPECT_EQ (processor.getState(), before);
    EXPECT_EQ (processor.getHistoryLabels().size(), entries);

    roll.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_NE (list(), nullptr);
    const auto shownFirst = [this] (int a, int b)
    {
        const auto ra = list()->lineBounds (a), rb = list()->lineBounds (b);
        return ra.getX() < rb.getX() || (ra.getX() == rb.getX() && ra.getY() < rb.getY());
    };
    std::vector<int> order ((size_t) list()->getAlternatives().size());
    std::iota (order.begin(), order.end(), 0);
    std::sort (order.begin(), order.end(), shownFirst);

    for (int i = 0; i < 3; ++i)
        list()->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    list()->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (list()->getHighlighted(), order[1]);
    const auto chosen = list()->getAlternatives()[(size_t) order[1]];
    EXPECT_TRUE (list()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    pumpMessages();
    EXPECT_EQ (list(), nullptr);
    EXPECT_EQ (processor.getState().chords[1].pitches, chosen.pitches);
}

// The list belongs to the chords it was made for: an idea the host restores closes it.
TEST_F (ChordAlternativesEditor, ARestoredIdeaClosesTheList)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    rightClickChord (1);
    ASSERT_NE (list(), nullptr);

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    pumpMessages();
    EXPECT_EQ (list(), nullptr);
}
