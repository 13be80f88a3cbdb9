// KEYS and its map on the tools strip: what they tell the processor, that a reopened
// window and a restored project show what the processor holds, that KEYS makes room for
// the keyboard strip in the first roll's cell alone, and that the strip and the Chords roll
// show what the keys played into the processor play.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    using Access = EditorTestAccess;

    // One block of the plug-in with these messages played into it, each at the block's start.
    void play (SorvelAudioProcessor& processor, std::initializer_list<juce::MidiMessage> messages)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (const auto& message : messages)
            midi.addEvent (message, 0);
        processor.processBlock (buffer, midi);
    }

    juce::MidiMessage down (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
    juce::MidiMessage up (int note)   { return juce::MidiMessage::noteOff (1, note); }
    juce::MidiMessage pedal (bool on) { return juce::MidiMessage::controllerEvent (1, 64, on ? 127 : 0); }

    int chooserId (KeyMapKind kind) { return static_cast<int> (kind) + 1; }
}

TEST (EditorKeys, KeysAndItsMapCallTheProcessorAndAReopenedWindowOrARestoredProjectShowsThem)
{
    SorvelAudioProcessor processor;
    juce::MemoryBlock saved;
    {
        SorvelAudioProcessorEditor editor (processor);
        auto& keys = Access::keys (editor);
        auto& map = Access::keyMapBox (editor);

        EXPECT_FALSE (keys.getToggleState());
        EXPECT_FALSE (Access::keyboardStrip (editor).isVisible());
        ASSERT_EQ (map.getNumItems(), 2);
        EXPECT_EQ (map.getItemText (0), "Idea");
        EXPECT_EQ (map.getItemText (1), "Scale");
        EXPECT_EQ (map.getText(), "Idea");

        click (keys);
        EXPECT_TRUE (processor.isKeys());
        EXPECT_TRUE (Access::keyboardStrip (editor).isVisible());
        EXPECT_EQ (Access::status (editor).getText(), "KEYS on: the keyboard plays the idea's chords from C3");

        choose (map, chooserId (KeyMapKind::Scale));
        EXPECT_EQ (processor.getKeyMap(), KeyMapKind::Scale);
        EXPECT_TRUE (Access::status (editor).getText().startsWith ("Keys map: Scale")) << Access::status (editor).getText();
        EXPECT_TRUE (processor.isKeys()) << "the map leaves KEYS alone";
        processor.getStateInformation (saved);
    }

    {
        SorvelAudioProcessorEditor editor (processor);
        EXPECT_TRUE (Access::keys (editor).getToggleState());
        EXPECT_EQ (Access::keyMapBox (editor).getText(), "Scale");
        EXPECT_TRUE (Access::keyboardStrip (editor).isVisible());

        click (Access::keys (editor));
        EXPECT_FALSE (processor.isKeys());
        EXPECT_FALSE (Access::keyboardStrip (editor).isVisible());
        EXPECT_TRUE (Access::status (editor).getText().startsWith ("KEYS off: ")) << Access::status (editor).getText();
        choose (Access::keyMapBox (editor), chooserId (KeyMapKind::Idea));
        EXPECT_EQ (processor.getKeyMap(), KeyMapKind::Idea);

        // The host brings back the project saved with KEYS on and the Scale map.
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        pumpMessages();
        EXPECT_TRUE (Access::keys (editor).getToggleState());
        EXPECT_EQ (Access::keyMapBox (editor).getText(), "Scale");
        EXPECT_TRUE (Access::keyboardStrip (editor).isVisible());
    }
}

// With KEYS off the window is as it was; KEYS on takes the strip from the foot of the first
// shown roll's cell, moving only that roll and its lane.
TEST (EditorKeys, KeysOnMovesOnlyTheFirstRollAndItsLaneToMakeRoomForTheStrip)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);

    const auto boundsOfChildren = [&editor]
    {
        std::map<juce::Component*, juce::Rectangle<int>> bounds;
        for (auto* child : editor.getChildren())
            if (child->isVisible() && child != &Access::keyboardStrip (editor))
                bounds[child] = child->getBounds();
        return bounds;
    };

    for (const auto& shown : { std::vector<int> { 0 }, std::vector<int> { 1, 4 }, std::vector<int> { 0, 1, 2, 3, 4 } })
    {
        click (Access::partSelect (editor, shown.front()));
        for (size_t k = 1; k < shown.size(); ++k)
            click (Access::partSelect (editor, shown[k]), juce::ModifierKeys::ctrlModifier);

        for (const auto& [w, h] : { std::pair { 700, 500 }, std::pair { 1100, 800 }, std::pair { 1600, 1200 } })
        {
            const auto where = juce::String (w) + " x " + juce::String (h) + ", " + juce::String ((int) shown.size()) + " rolls";
            editor.setSize (w, h);
            const auto off = boundsOfChildren();

            click (Access::keys (editor));
            const auto on = boundsOfChildren();
            auto& firstRoll = Access::roll (editor, shown.front());
            auto& firstLane = Access::velocityLane (editor, shown.front());
            ASSERT_EQ (on.size(), off.size()) << where;
            for (const auto& [child, bounds] : off)
            {
                if (child == &firstRoll || child == &firstLane)
                    EXPECT_NE (on.at (child), bounds) << where;
                else
                    EXPECT_EQ (on.at (child), bounds) << where << ": " << child->getName();
            }

            // The roll keeps its top, its lane its height, and the strip ends where the lane did.
            EXPECT_EQ (on.at (&firstRoll).getY(), off.at (&firstRoll).getY()) << where;
            EXPECT_EQ (on.at (&firstLane).getHeight(), off.at (&firstLane).getHeight()) << where;
            EXPECT_EQ (Access::keyboardStrip (editor).getBottom(), off.at (&firstLane).getBottom()) << where;

            click (Access::keys (editor));
            EXPECT_EQ (boundsOfChildren(), off) << where;
        }
    }
}

// The keys are played into the processor as a host would send them; the window's timer
// shows the result.
TEST (EditorKeys, TheStripNamesTheProcessorsChordsAndLightsTheKeysHeldAndTheChordsRollTheirChord)
{
    SorvelAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    SorvelAudioProcessorEditor editor (processor);
    editor.setSize (1100, 800);
    click (Access::keys (editor));
    auto& strip = Access::keyboardStrip (editor);
    auto& chords = Access::roll (editor, 0);

    const auto expectNamesOfTheProcessor = [&]
    {
        const auto& names = processor.getKeyChordNames();
        for (int note = keyChords::lowestChordKey; note <= keyChords::highestChordKey; ++note)
            EXPECT_EQ (strip.getChordName (note), names[(size_t) (note - keyChords::lowestChordKey)]) << note;
    };
    const auto tick = [&] { editor.timerCallback(); };

    tick();
    expectNamesOfTheProcessor();
    EXPECT_EQ (strip.getChordName (48), chords.getChordLabels().front().name) << "C3 plays the idea's first chord";
    EXPECT_EQ (chords.getKeysChord(), -1);
    const auto unlit = chords.createComponentSnapshot (chords.getLocalBounds());

    // C3, a bass key and a melody key: all lit, and the idea's first chord in the roll.
    play (processor, { down (48), down (36), down (84) });
    tick();
    for (const auto note : { 48, 36, 84 })
        EXPECT_TRUE (strip.isLit (note)) << note;
    EXPECT_FALSE (strip.isLit (50));
    EXPECT_EQ (chords.getKeysChord(), 0);

    // Its name is painted lit, as the chord under the play head is.
    const auto lit = chords.createComponentSnapshot (chords.getLocalBounds());
    const auto name = chords.chordLabelArea (0).toNearestInt();
    ASSERT_FALSE (name.isEmpty());
    int changed = 0;
    for (int y = name.getY(); y < name.getBottom(); ++y)
        for (int x = name.getX(); x < name.getRight(); ++x)
            changed += lit.getPixelAt (x, y) != unlit.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 10);

    // A later chord key is the chord lit; letting it go lights C3's again.
    play (processor, { down (50) });
    tick();
    EXPECT_TRUE (strip.isLit (50) && strip.isLit (48));
    EXPECT_EQ (chords.getKeysChord(), processor.getKeyIdeaChord (50));
    EXPECT_GE (processor.getKeyIdeaChord (50), 1);
    play (processor, { up (50) });
    tick();
    EXPECT_FALSE (strip.isLit (50));
    EXPECT_EQ (chords.getKeysChord(), 0);

    // A black key plays a colour chord, none of the idea's: nothing is lit in the roll.
    play (processor, { down (61) });
    tick();
    EXPECT_TRUE (strip.isLit (61));
    EXPECT_EQ (strip.chordKeyAt (strip.keyArea (61).getCentre()), 61);
    EXPECT_EQ (strip.chordKeyAt (strip.keyArea (60).getRelativePoint (0.5f, 0.9f)), 60);
    EXPECT_EQ (chords.getKeysChord(), -1);

    // The pedal holds what is let go under it.
    play (processor, { up (61), up (48), up (36), up (84), pedal (true), down (52), up (52) });
    tick();
    EXPECT_TRUE (strip.isLit (52));
    for (const auto note : { 48, 36, 84, 61 })
        EXPECT_FALSE (strip.isLit (note)) << note;
    EXPECT_EQ (chords.getKeysChord(), processor.getKeyIdeaChord (52));
    play (processor, { pedal (false) });
    tick();
    EXPECT_FALSE (strip.isLit (52));
    EXPECT_EQ (chords.getKeysChord(), -1);

    // The Scale map: the strip names its chords, none of which is the idea's own.
    choose (Access::keyMapBox (editor), chooserId (KeyMapKind::Scale));
    tick();
    expectNamesOfTheProcessor();
    play (processor, { down (48) });
    tick();
    EXPECT_TRUE (strip.isLit (48));
    EXPECT_EQ (chords.getKeysChord(), -1);

    // KEYS off hides the strip and lights nothing.
    click (Access::keys (editor));
    tick();
    EXPECT_FALSE (strip.isVisible());
    EXPECT_EQ (chords.getKeysChord(), -1);
    processor.releaseResources();
}

// KEYS is the host's "Keys" too: a click is one gesture for a host that records automation,
// and the host's automation turns the switch and the strip with it.
TEST (EditorKeys, AClickIsOneGestureOfTheHostsKeysAndItsAutomationTurnsTheSwitch)
{
    SorvelAudioProcessor processor;
    SorvelAudioProcessorEditor editor (processor);

    juce::AudioProcessorParameter* keysParameter = nullptr;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == "keys")
            keysParameter = parameter;
    ASSERT_NE (keysParameter, nullptr);

    struct Gestures final : juce::AudioProcessorParameter::Listener
    {
        juce::StringArray seen;
        void parameterValueChanged (int, float value) override { seen.add (value > 0.5f ? "on" : "off"); }
        void parameterGestureChanged (int, bool starting) override { seen.add (starting ? "begin" : "end"); }
    } gestures;
    keysParameter->addListener (&gestures);

    click (Access::keys (editor));
    EXPECT_EQ (gestures.seen, juce::StringArray ({ "begin", "on", "end" }));

    keysParameter->setValueNotifyingHost (0.0f);
    pumpMessages();
    editor.timerCallback();
    EXPECT_FALSE (processor.isKeys());
    EXPECT_FALSE (Access::keys (editor).getToggleState());
    EXPECT_FALSE (Access::keyboardStrip (editor).isVisible());

    keysParameter->setValueNotifyingHost (1.0f);
    pumpMessages();
    editor.timerCallback();
    EXPECT_TRUE (Access::keys (editor).getToggleState());
    EXPECT_TRUE (Access::keyboardStrip (editor).isVisible());
    keysParameter->removeListener (&gestures);
}
