// The host parameters (processor/HostParameters.h) as a host and the window meet them:
// what they say about themselves, the one place each value lives, the saved project, a
// host's changes from other threads, the window's gestures, and automation on the audio
// thread while the preview plays.

#include "EditorTestSupport.h"
#include "../preview/AudioThreadAudit.h"
#include "../support/ProcessorTestAccess.h"

#include "editor/MenuSlider.h"
#include "session/SavedIdea.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    using Access = EditorTestAccess;

    const juce::StringArray parameterIds { "chordsVolume", "melodyVolume", "bassVolume", "arpVolume", "drumsVolume",
                                           "swing", "strum", "strumDirection", "humanizeTiming", "humanizeVelocity", "keys" };

    juce::RangedAudioParameter& parameterOf (juce::AudioProcessor& p, const juce::String& id)
    {
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
                return *ranged;

        ADD_FAILURE() << "no parameter " << id;
        return *dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[0]);
    }

    // Sets a parameter to a value in its own range, as a host does.
    void hostSets (juce::AudioProcessor& p, const juce::String& id, float value)
    {
        auto& parameter = parameterOf (p, id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    }

    juce::String textOf (juce::AudioProcessor& p, const juce::String& id)
    {
        return parameterOf (p, id).getCurrentValueAsText();
    }

    // What the parameters tell a host's wrapper, as lines: "begin swing", "swing = 25 %", "end swing".
    struct ParameterLog final : juce::AudioProcessorParameter::Listener
    {
        explicit ParameterLog (juce::AudioProcessor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }

        ~ParameterLog() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }

        void parameterValueChanged (int index, float value) override
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
            lines.add (parameter->getParameterID() + " = " + parameter->getText (value, 64));
        }

        void parameterGestureChanged (int index, bool starting) override
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
            lines.add ((starting ? "begin " : "end ") + parameter->getParameterID());
        }

        juce::AudioProcessor& processor;
        juce::StringArray lines;
    };

    // Delivers messages until `done` holds (the processor's and the window's timers tick
    // meanwhile), for at most three seconds; whether it came to hold.
    template <typename Condition>
    bool pumpUntil (Condition&& done)
    {
        const auto until = juce::Time::getMillisecondCounter() + 3000;
        while (! done() && juce::Time::getMillisecondCounter() < until)
        {
            pumpMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return done();
    }

    // The slider of a MenuSlider captioned `caption` in a menu or its submenus.
    MenuSlider* menuSliderIn (const juce::PopupMenu& menu, const juce::String& caption)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (auto* item = dynamic_cast<MenuSlider*> (it.getItem().customComponent.get()); item != nullptr && item->slider.getTitle() == caption)
                return item;
        return nullptr;
    }

    juce::StringArray submenuTitles (const juce::PopupMenu& menu)
    {
        juce::StringArray titles;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().subMenu != nullptr)
                titles.add (it.getItem().text);
        return titles;
    }

    int itemIdOf (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text && it.getItem().itemID != 0)
                return it.getItem().itemID;
        return 0;
    }

    // A drag of the slider's thumb as the mouse makes it, from one share of its track to another.
    void drag (juce::Slider& slider, float from, float to)
    {
        const auto track = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds.toFloat();
        const juce::Point<float> start (track.getX() + track.getWidth() * from, track.getCentreY());
        const juce::Point<float> end (track.getX() + track.getWidth() * to, track.getCentreY());
        slider.mouseDown (mouseEvent (slider, start, start));
        slider.mouseDrag (mouseEvent (slider, (start + end) / 2.0f, start));
        slider.mouseDrag (mouseEvent (slider, end, start));
        slider.mouseUp (mouseEvent (slider, end, start));
    }
}

//==============================================================================
// What a host lists: the ten in their order, each with its name, unit, default, texts and
// steps (whole percents; the choice has three), at version 1 of their IDs.
TEST (HostParameters, TheElevenDescribeThemselves)
{
    SorvelAudioProcessor p;
    const auto& parameters = p.getParameters();
    ASSERT_EQ (parameters.size(), hostParameterCount);

    struct Expected { const char* name; const char* unit; const char* atDefault; const char* atMost; int steps; bool discrete; };
    const Expected expected[] = {
        { "Chords Volume", "%", "100 %", "100 %", 101, false }, { "Melody Volume", "%", "100 %", "100 %", 101, false },
        { "Bass Volume", "%", "100 %", "100 %", 101, false },   { "Arp Volume", "%", "100 %", "100 %", 101, false },
        { "Drums Volume", "%", "100 %", "100 %", 101, false },
        { "Swing", "%", "0 %", "75 %", 76, false },
        { "Strum", "%", "0 %", "100 %", 101, false },
        { "Strum Direction", "", "Up", "Alternating", 3, true },
        { "Humanize Timing", "%", "0 %", "100 %", 101, false },
        { "Humanize Velocity", "%", "0 %", "100 %", 101, false },
        { "Keys", "", "Off", "On", 2, true },
    };

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (parameterIds[i]);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        const auto& e = expected[i];

        EXPECT_EQ (parameter->getParameterID(), parameterIds[i]);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (64), e.name);
        EXPECT_EQ (parameter->getLabel(), e.unit);
        EXPECT_EQ (parameter->getCurrentValueAsText(), e.atDefault);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), e.atDefault);
        EXPECT_EQ (parameter->getText (1.0f, 64), e.atMost);
        EXPECT_EQ (parameter->getNumSteps(), e.steps);
        EXPECT_EQ (parameter->isDiscrete(), e.discrete);
        EXPECT_TRUE (parameter->isAutomatable());

        // Texts read back, and a value between two steps takes the nearer one.
        EXPECT_EQ (parameter->getText (parameter->getValueForText (e.atMost), 64), e.atMost);
        const auto between = (0.5f + 0.49f) / (float) (e.steps - 1);
        EXPECT_EQ (parameter->getText (between, 64), parameter->getText (1.0f / (float) (e.steps - 1), 64));
    }

    EXPECT_EQ (parameterOf (p, "strumDirection").getText (0.5f, 64), "Down");
    EXPECT_EQ (parameterOf (p, "swing").getText (parameterOf (p, "swing").getValueForText ("72 %"), 64), "72 %");
}

// Each value lives in one place: the processor reads the parameter a host set, at once on
// the message thread, and a value the processor sets reaches the host once and never comes
// back as a change of the host's. None of it is a history entry.
TEST (HostParameters, TheProcessorAndTheHostShareEachValue)
{
    SorvelAudioProcessor p;
    ParameterLog log (p);
    const auto labels = p.getHistoryLabels();

    hostSets (p, "swing", 30.0f);
    hostSets (p, "strum", 45.0f);
    hostSets (p, "strumDirection", 2.0f);
    hostSets (p, "humanizeTiming", 40.0f);
    hostSets (p, "humanizeVelocity", 20.0f);
    hostSets (p, "bassVolume", 25.0f);

    EXPECT_EQ (p.getSwing(), 30);
    EXPECT_EQ (p.getFeel().strum, 45);
    EXPECT_EQ (p.getFeel().strumDirection, StrumDirection::Alternating);
    EXPECT_EQ (p.getFeel().humanizeTiming, 40);
    EXPECT_EQ (p.getFeel().humanizeVelocity, 20);
    EXPECT_EQ (p.getTrackVolume (TrackKind::Bass), 0.25f);
    EXPECT_EQ (log.lines, juce::StringArray ({ "swing = 30 %", "strum = 45 %", "strumDirection = Alternating",
                                               "humanizeTiming = 40 %", "humanizeVelocity = 20 %", "bassVolume = 25 %" }));

    log.lines.clear();
    p.setSwing (50);
    auto feel = p.getFeel();
    feel.strum = 10;
    feel.humanizedParts[0] = false;   // no parameter of its own
    p.setFeel (feel);
    p.setTrackVolume (TrackKind::Melody, 0.537f);   // rounded to a whole percent
    p.setTrackVolume (TrackKind::Bass, 0.25f);      // as it is: nothing to tell
    p.setKey (50);                                  // no parameter's value changes
    EXPECT_EQ (log.lines, juce::StringArray ({ "swing = 50 %", "strum = 10 %", "melodyVolume = 54 %" }));
    EXPECT_EQ (p.getTrackVolume (TrackKind::Melody), 0.54f);
    EXPECT_EQ (textOf (p, "swing"), "50 %");

    p.takeHostParameterChanges();   // nothing is pending: nothing changes, nothing is told
    EXPECT_EQ (log.lines.size(), 3);
    EXPECT_EQ (p.getHistoryLabels(), labels);

    // A step through the history brings that entry's swing, and the parameter follows.
    p.setSwing (20);
    p.generateAll();
    p.setSwing (60);
    p.generateAll();
    log.lines.clear();
    p.previousState();
    EXPECT_EQ (p.getSwing(), 20);
    EXPECT_EQ (log.lines, juce::StringArray ({ "swing = 20 %" }));
}

// A host's change from another thread waits for the tick; meanwhile the session may change
// other values (which go to the host without undoing it), and of two changes of one value
// the later wins.
TEST (HostParameters, AWaitingChangeOfTheHostsSurvivesOtherChangesAndTheLaterWins)
{
    SorvelAudioProcessor p;
    std::thread ([&]
    {
        hostSets (p, "strum", 80.0f);
        hostSets (p, "humanizeVelocity", 60.0f);
        hostSets (p, "humanizeTiming", 90.0f);
    }).join();

    ParameterLog log (p);
    p.setSwing (40);
    EXPECT_EQ (log.lines, juce::StringArray ({ "swing = 40 %" }));   // and nothing of the host's values
    auto feel = p.getFeel();
    feel.humanizeTiming = 5;
    p.setFeel (feel);   // later than the host's 90
    p.setTrackVolume (TrackKind::Drums, 0.5f);
    p.generateAll();
    EXPECT_EQ (textOf (p, "swing"), "40 %");
    EXPECT_EQ (textOf (p, "strum"), "80 %");
    EXPECT_EQ (textOf (p, "humanizeTiming"), "5 %");

    p.takeHostParameterChanges();   // the tick
    EXPECT_EQ (p.getSwing(), 40);
    EXPECT_EQ (p.getFeel().strum, 80);
    EXPECT_EQ (p.getFeel().humanizeVelocity, 60);
    EXPECT_EQ (p.getFeel().humanizeTiming, 5);
    EXPECT_EQ (textOf (p, "strum"), "80 %");
    EXPECT_EQ (textOf (p, "humanizeTiming"), "5 %");
    EXPECT_EQ (p.getTrackVolume (TrackKind::Drums), 0.5f);

    // A volume the host set meanwhile is saved with the next change of the idea; set back to
    // the value before, the next tick saves that again.
    std::thread ([&] { hostSets (p, "bassVolume", 70.0f); }).join();
    p.setKey (52);
    EXPECT_EQ (SavedIdeaFormat::read (save (p).getData(), save (p).getSize())->parts[2].volume, 0.7f);
    std::thread ([&] { hostSets (p, "bassVolume", 100.0f); }).join();
    p.takeHostParameterChanges();
    EXPECT_EQ (SavedIdeaFormat::read (save (p).getData(), save (p).getSize())->parts[2].volume, 1.0f);
}

// The saved project keeps the values where it always did (the volumes with the preview's
// settings, the swing and the feel in the state) and brings them back, telling the host;
// a project saved before the feel opens at the defaults, with the volumes it saved.
TEST (HostParameters, TheSavedProjectBringsEveryValueBack)
{
    SorvelAudioProcessor original;
    hostSets (original, "chordsVolume", 30.0f);
    hostSets (original, "drumsVolume", 0.0f);
    hostSets (original, "swing", 33.0f);
    hostSets (original, "strum", 70.0f);
    hostSets (original, "strumDirection", 1.0f);
    hostSets (original, "humanizeTiming", 15.0f);
    hostSets (original, "humanizeVelocity", 100.0f);
    const auto saved = save (original);

    const auto idea = SavedIdeaFormat::read (saved.getData(), saved.getSize());
    ASSERT_TRUE (idea.has_value());
    EXPECT_EQ (idea->parts[0].volume, 0.3f);
    EXPECT_EQ (idea->parts[4].volume, 0.0f);
    EXPECT_EQ (idea->state.swing, 33);
    EXPECT_EQ (idea->state.feel.strum, 70);
    EXPECT_EQ (idea->state.feel.strumDirection, StrumDirection::Down);
    EXPECT_EQ (idea->state.feel.humanizeTiming, 15);
    EXPECT_EQ (idea->state.feel.humanizeVelocity, 100);

    SorvelAudioProcessor reopened;
    ParameterLog log (reopened);
    restore (reopened, saved);
    for (const auto& id : parameterIds)
        EXPECT_EQ (textOf (reopened, id), textOf (original, id)) << id;
    EXPECT_EQ (save (reopened), saved);
    EXPECT_EQ (log.lines, juce::StringArray ({ "chordsVolume = 30 %", "drumsVolume = 0 %", "swing = 33 %", "strum = 70 %",
                                               "humanizeTiming = 15 %", "humanizeVelocity = 100 %", "strumDirection = Down" }));

    // A project from before the feel: its swing and feel are the defaults, its volumes its own.
    SorvelAudioProcessor older;
    older.setTrackVolume (TrackKind::Melody, 0.6f);
    const auto olderProject = save (older);
    restore (reopened, olderProject);
    for (const auto& id : parameterIds)
        EXPECT_EQ (textOf (reopened, id), textOf (older, id)) << id;
    EXPECT_EQ (textOf (reopened, "melodyVolume"), "60 %");
    EXPECT_EQ (textOf (reopened, "chordsVolume"), "100 %");
    EXPECT_EQ (textOf (reopened, "swing"), "0 %");
    EXPECT_EQ (textOf (reopened, "strumDirection"), "Up");
}

// A host sets parameters from a thread of its own: nothing reaches the session there; the
// message thread's next tick takes every value into the state and the saved idea, and the
// window's controls show them, an open FEEL slider too.
TEST (HostParameters, AHostsChangeFromAnotherThreadReachesTheSessionAndTheWindow)
{
    SorvelAudioProcessor p;
    SorvelAudioProcessorEditor editor (p);
    editor.setSize (1100, 950);   // unfolded: the panels show their volume sliders
    pumpMessages();
    const auto strumMenu = Access::feelMenu (editor);
    auto* strumSlider = menuSliderIn (strumMenu, "Amount");
    ASSERT_NE (strumSlider, nullptr);

    std::thread ([&]
    {
        hostSets (p, "chordsVolume", 30.0f);
        hostSets (p, "swing", 30.0f);
        hostSets (p, "strum", 50.0f);
        hostSets (p, "strumDirection", 1.0f);
        hostSets (p, "humanizeTiming", 40.0f);
        hostSets (p, "humanizeVelocity", 20.0f);
    }).join();

    EXPECT_EQ (p.getSwing(), 0);   // not before the message thread takes it
    ASSERT_TRUE (pumpUntil ([&] { return p.getSwing() == 30 && Access::volume (editor, 0).getValue() == 0.3; }));

    const auto feel = p.getFeel();
    EXPECT_EQ (feel.strum, 50);
    EXPECT_EQ (feel.strumDirection, StrumDirection::Down);
    EXPECT_EQ (feel.humanizeTiming, 40);
    EXPECT_EQ (feel.humanizeVelocity, 20);
    EXPECT_EQ (p.getTrackVolume (TrackKind::Chords), 0.3f);

    const auto saved = SavedIdeaFormat::read (save (p).getData(), save (p).getSize());
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (saved->state.swing, 30);
    EXPECT_EQ (saved->parts[0].volume, 0.3f);

    EXPECT_EQ (submenuTitles (Access::feelMenu (editor)),
               juce::StringArray ({ "Swing: 30 %", "Strum: 50 % Down", "Humanize: timing 40 %, velocity 20 %" }));
    EXPECT_TRUE (pumpUntil ([&] { return strumSlider->slider.getValue() == 50.0; }));
}

// Moving a control of the window is one gesture of its parameter for the host, with the
// changes in between: a drag of a volume slider, of its mirror in a folded panel's menu and
// of a FEEL slider, a keyboard step, a pick from the FEEL menu. The status line says what
// changed; which parts are humanized is no parameter.
TEST (HostParameters, TheWindowsControlsMoveTheirParametersInGestures)
{
    SorvelAudioProcessor p;
    SorvelAudioProcessorEditor editor (p);
    editor.setSize (1100, 950);
    pumpMessages();
    ParameterLog log (p);

    auto& bassVolume = Access::volume (editor, 2);
    drag (bassVolume, 0.9f, 0.2f);
    ASSERT_GE (log.lines.size(), 3);
    EXPECT_EQ (log.lines[0], "begin bassVolume");
    EXPECT_EQ (log.lines[log.lines.size() - 1], "end bassVolume");
    EXPECT_TRUE (log.lines[log.lines.size() - 2].startsWith ("bassVolume = "));
    EXPECT_LT (p.getTrackVolume (TrackKind::Bass), 0.5f);
    EXPECT_EQ (textOf (p, "bassVolume"), juce::String (juce::roundToInt (bassVolume.getValue() * 100.0)) + " %");

    log.lines.clear();
    bassVolume.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    juce::StringArray keyStep { "begin bassVolume" };
    keyStep.add ("bassVolume = " + textOf (p, "bassVolume"));
    keyStep.add ("end bassVolume");
    EXPECT_EQ (log.lines, keyStep);

    log.lines.clear();
    Access::chooseFeel (editor, itemIdOf (Access::feelMenu (editor), "25 %"));
    Access::chooseFeel (editor, itemIdOf (Access::feelMenu (editor), "Down"));
    EXPECT_EQ (log.lines, juce::StringArray ({ "begin swing", "swing = 25 %", "end swing",
                                               "begin strumDirection", "strumDirection = Down", "end strumDirection" }));
    EXPECT_EQ (Access::status (editor).getText(), "Strum 0 % Down");

    const auto menu = Access::feelMenu (editor);
    auto* strum = menuSliderIn (menu, "Amount");
    auto* timing = menuSliderIn (menu, "Timing");
    ASSERT_NE (strum, nullptr);
    ASSERT_NE (timing, nullptr);
    strum->setSize (220, 26);
    log.lines.clear();
    drag (strum->slider, 0.0f, 1.0f);
    EXPECT_EQ (log.lines[0], "begin strum");
    EXPECT_EQ (log.lines[log.lines.size() - 1], "end strum");
    EXPECT_EQ (p.getFeel().strum, 100);
    EXPECT_EQ (Access::status (editor).getText(), "Strum 100 % Down");

    log.lines.clear();
    timing->slider.setValue (40.0, juce::sendNotificationSync);
    EXPECT_EQ (log.lines, juce::StringArray ({ "begin humanizeTiming", "humanizeTiming = 40 %", "end humanizeTiming" }));
    EXPECT_EQ (Access::status (editor).getText(), "Humanize timing 40 %");

    log.lines.clear();
    Access::chooseFeel (editor, itemIdOf (Access::feelMenu (editor), "Bass"));
    EXPECT_FALSE (p.getFeel().humanizedParts[(size_t) partIndex (Part::Bass)]);
    EXPECT_EQ (Access::status (editor).getText(), "Humanize Bass off");
    EXPECT_TRUE (log.lines.isEmpty());

    // Folded, a panel's volume is a slider in its menu: its drag is the panel slider's gesture.
    editor.setSize (850, 600);
    juce::PopupMenu shown;
    Access::setPanelMenu (editor, [&shown] (juce::PopupMenu menuToShow, juce::Component&, std::function<void (int)>) { shown = std::move (menuToShow); });
    click (Access::panelMenuButton (editor, 3));
    auto* arpVolume = menuSliderIn (shown, "Volume");
    ASSERT_NE (arpVolume, nullptr);
    arpVolume->setSize (220, 26);
    log.lines.clear();
    drag (arpVolume->slider, 1.0f, 0.5f);
    EXPECT_EQ (log.lines[0], "begin arpVolume");
    EXPECT_EQ (log.lines[log.lines.size() - 1], "end arpVolume");
    for (int i = 1; i + 1 < log.lines.size(); ++i)
        EXPECT_TRUE (log.lines[i].startsWith ("arpVolume = ")) << log.lines[i];
    EXPECT_LT (p.getTrackVolume (TrackKind::Arp), 1.0f);
    EXPECT_FLOAT_EQ ((float) Access::volume (editor, 3).getValue(), p.getTrackVolume (TrackKind::Arp));
}

// A host automating every parameter from the audio thread, as the VST3 wrapper does before
// each block, while the preview plays and the message thread takes the changes into the
// state (rebuilding the preview): the audio thread allocates nothing and takes no lock but
// the framework's own (the synthesisers', and the parameters' and the processor's listener
// locks that JUCE's notification takes).
TEST (HostParameters, AutomationOnTheAudioThreadNeitherAllocatesNorTakesForeignLocks)
{
    if (! audioThreadAudit::isAvailable())
        GTEST_SKIP() << "a sanitizer owns the allocator and the mutex functions; the audit runs in the normal build.";

    SorvelAudioProcessor p;
    p.prepareToPlay (44100.0, 256);
    p.setLoopEnabled (true);
    p.startPlayback (TrackKind::All);
    const auto& parameters = p.getParameters();

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    audioThreadAudit::Result audit {};
    float loudest = 0.0f;
    bool finite = true;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);
        audioThreadAudit::begin();
        while (! done.load())
        {
            for (int i = random.nextInt (4); i > 0; --i)
                parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < buffer.getNumSamples(); ++s)
                {
                    finite = finite && std::isfinite (buffer.getSample (ch, s));
                    loudest = std::max (loudest, std::abs (buffer.getSample (ch, s)));
                }
            blocks.fetch_add (1);
        }
        audit = audioThreadAudit::end();
    });

    // The message thread meanwhile: the timer takes the changes, and the window is busy too.
    const auto until = juce::Time::getMillisecondCounter() + 1500;
    while (juce::Time::getMillisecondCounter() < until || blocks.load() < 2000)
    {
        pumpMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    done.store (true);
    audio.join();

    EXPECT_EQ (audit.allocations, 0);
    EXPECT_EQ (audit.frees, 0);
    EXPECT_TRUE (finite);
    EXPECT_GT (loudest, 0.0f);

    auto& preview = ProcessorTestAccess::preview (p);
    const auto within = [] (const void* address, const void* object, std::size_t size)
    {
        const auto* a = static_cast<const char*> (address);
        const auto* o = static_cast<const char*> (object);
        return a >= o && a < o + size;
    };
    int foreign = 0;
    for (int i = 0; i < audit.locks; ++i)
    {
        const auto* mutex = audioThreadAudit::lockedMutex (i);
        bool known = within (mutex, static_cast<juce::AudioProcessor*> (&p), sizeof (juce::AudioProcessor));
        for (int sound = 0; sound < numPreviewSounds; ++sound)
            known = known || within (mutex, &preview.getSynthesiser (sound), sizeof (juce::Synthesiser));
        for (auto* parameter : parameters)
            known = known || within (mutex, parameter, sizeof (juce::AudioProcessorParameter));
        foreign += known ? 0 : 1;
    }
    EXPECT_EQ (foreign, 0);

    // Once the message thread has taken the last changes, the state holds the parameters' values.
    p.takeHostParameterChanges();
    EXPECT_EQ (textOf (p, "swing"), juce::String (p.getSwing()) + " %");
    EXPECT_EQ (textOf (p, "strum"), juce::String (p.getFeel().strum) + " %");
    EXPECT_EQ (textOf (p, "strumDirection"), strumDirectionName (p.getFeel().strumDirection));
    EXPECT_EQ (textOf (p, "chordsVolume"), juce::String (juce::roundToInt (p.getTrackVolume (TrackKind::Chords) * 100.0f)) + " %");
    p.stopPlayback();
}

// A host that switches KEYS from a thread of its own and saves the project before the message
// thread's tick saves KEYS as its parameter holds it, as it saves the volumes.
TEST (HostParameters, AProjectSavedBeforeTheTickKeepsKeysAsTheHostSwitchedIt)
{
    SorvelAudioProcessor p;
    for (const bool on : { true, false })
    {
        std::thread host ([&p, on] { hostSets (p, "keys", on ? 1.0f : 0.0f); });
        host.join();
        ASSERT_EQ (p.isKeys(), on);

        const auto saved = save (p);
        const auto idea = SavedIdeaFormat::read (saved.getData(), saved.getSize());
        ASSERT_TRUE (idea.has_value());
        EXPECT_EQ (idea->keys, on);
    }
}
