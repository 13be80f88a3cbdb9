#include "processor/PluginProcessor.h"
#include "session/IdeaCode.h"

#include "../preview/AudioThreadAudit.h"
#include "../preview/PreviewTestSupport.h"
#include "../support/ProcessorTestAccess.h"
#include "../support/TestTempFolder.h"
#include "SentMidiEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace
{
    juce::File freshLibrary (const juce::String& name)
    {
        auto root = testTempFolder().getChildFile ("processor-library-" + name);
        root.deleteRecursively();
        return root;
    }

    // A current idea with more than its settings: a mode, swing, voicing, feel, a hand edit
    // and a second section.
    void makeRichIdea (SorvelAudioProcessor& p)
    {
        p.setMode (Mode::Phrygian);
        p.setKey (50);
        p.setSwing (20);
        p.setVoicing (ChordVoicing::Open);
        p.generateAll();
        Feel feel;
        feel.strum = 30;
        feel.humanizeVelocity = 40;
        p.setFeel (feel);
        auto melody = p.getState().melody;
        melody.erase (melody.begin());
        p.editPart (TrackKind::Melody, melody);
        p.addSection (SectionKind::B, 4);
    }

    juce::MemoryBlock savedProject (SorvelAudioProcessor& p)
    {
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        return saved;
    }

    // The MIDI the preview sends (MIDI OUT) over `blocks` blocks of 512 samples.
    std::vector<SentMidiEvent> sentOver (SorvelAudioProcessor& p, int blocks)
    {
        std::vector<SentMidiEvent> sent;
        juce::AudioBuffer<float> buffer (2, 512);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
            for (const auto metadata : midi)
                sent.push_back (sentMidiEventOf ((std::int64_t) b * 512 + metadata.samplePosition, metadata.getMessage()));
        }
        return sent;
    }

    // A processor of its own, with MIDI OUT on and the library at `root`.
    struct Instance
    {
        explicit Instance (const juce::File& root)
        {
            p.setLibraryRoot (root);
            p.prepareToPlay (44100.0, 512);
            p.setMidiOut (true);
        }

        SorvelAudioProcessor p;
    };
}

TEST (ProcessorLibrary, AnIdeaKeptByOneInstanceIsListedAndOpenedByAnotherExactly)
{
    const auto root = freshLibrary ("two-instances");
    SorvelAudioProcessor keeper;
    keeper.setLibraryRoot (root);
    makeRichIdea (keeper);
    keeper.setBars (16);   // settings not yet generated: the idea kept is the one written
    keeper.setPartDensity (TrackKind::Melody, PartDensity::Busy);
    const auto written = keeper.getStateAsWritten();
    const auto history = keeper.getHistoryLabels();

    juce::String error;
    const auto kept = keeper.keepInLibrary ("Phrygian night", error);
    ASSERT_TRUE (kept.has_value()) << error;
    EXPECT_EQ (kept->bars, 12);   // the song's: 8 + 4
    EXPECT_EQ (kept->code, keeper.getIdeaCode());   // the header's code, of the idea as generated...
    EXPECT_NE (kept->code, ideaCodeOf (written));    // ...not of the busier melody still to come
    EXPECT_TRUE (kept->edited);
    EXPECT_EQ (keeper.getHistoryLabels(), history);   // keeping changes nothing of the idea

    SorvelAudioProcessor opener;
    opener.setLibraryRoot (root);
    const auto before = opener.getState();
    const auto entries = opener.getLibrary().list();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries.front().name, "Phrygian night");
    EXPECT_EQ (entries.front().folder, kept->folder);

    ASSERT_TRUE (opener.openFromLibrary (entries.front(), error)) << error;
    EXPECT_EQ (opener.getState(), written);
    EXPECT_EQ (opener.getStateAsWritten(), written);
    EXPECT_EQ (opener.getHistoryLabels().size(), 2);
    EXPECT_TRUE (opener.getHistoryLabels()[1].endsWith ("From Library"));

    // Saved with the project as the current idea; the idea before it is a step back.
    SorvelAudioProcessor reopened;
    const auto saved = savedProject (opener);
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (reopened.getState(), written);
    opener.previousState();
    EXPECT_EQ (opener.getState(), before);

    // An entry that is gone changes nothing.
    ASSERT_TRUE (opener.getLibrary().moveToTrash (entries.front(), error));
    const auto now = opener.getState();
    EXPECT_FALSE (opener.openFromLibrary (entries.front(), error));
    EXPECT_FALSE (error.isEmpty());
    EXPECT_EQ (opener.getState(), now);
    EXPECT_FALSE (opener.auditionLibraryEntry (entries.front()));
    EXPECT_FALSE (opener.isAuditioningLibrary());
}

// The audition plays exactly what opening the idea and PLAY ALL with LOOP would, while the
// current idea and the saved project stay as they were.
TEST (ProcessorLibrary, TheAuditionPlaysTheKeptIdeaLoopingAndLeavesTheIdeaAndTheProjectAlone)
{
    const auto root = freshLibrary ("audition");
    Instance keeper (root);
    makeRichIdea (keeper.p);
    juce::String error;
    const auto kept = keeper.p.keepInLibrary ({}, error);
    ASSERT_TRUE (kept.has_value()) << error;

    Instance listener (root);
    const auto idea = listener.p.getState();
    const auto project = savedProject (listener.p);
    ASSERT_FALSE (listener.p.isLoopEnabled());

    ASSERT_TRUE (listener.p.auditionLibraryEntry (*kept));
    EXPECT_TRUE (listener.p.isAuditioningLibrary());
    EXPECT_TRUE (listener.p.isPlaying());
    EXPECT_FALSE (listener.p.isLoopEnabled());   // LOOP as the user set it

    Instance player (root);
    ASSERT_TRUE (player.p.openFromLibrary (*kept, error)) << error;
    player.p.setSong (true);
    player.p.setLoopEnabled (true);
    player.p.startPlayback (TrackKind::All);

    // 12 bars at 174 quarter notes a minute are about 16.5 s: 40 s hears it loop twice.
    const int blocks = (int) (40.0 * 44100.0 / 512.0);
    const auto heard = sentOver (listener.p, blocks);
    EXPECT_EQ (heard, sentOver (player.p, blocks));
    EXPECT_GT (heard.size(), 100u);
    EXPECT_TRUE (listener.p.isPlaying());

    EXPECT_EQ (listener.p.getState(), idea);
    EXPECT_EQ (savedProject (listener.p), project);

    // Back to the idea: the preview played only for the audition, so it stops; LOOP is as it was.
    listener.p.stopLibraryAudition();
    EXPECT_FALSE (listener.p.isAuditioningLibrary());
    EXPECT_FALSE (listener.p.isPlaying());
    EXPECT_FALSE (listener.p.isLoopEnabled());
    EXPECT_EQ (savedProject (listener.p), project);
}

TEST (ProcessorLibrary, TheAuditionEndsWithPlaybackAndWithEveryChangeOfTheIdea)
{
    const auto root = freshLibrary ("ending");
    Instance keeper (root);
    juce::String error;
    const auto kept = keeper.p.keepInLibrary ("Kept", error);
    ASSERT_TRUE (kept.has_value()) << error;

    struct Case
    {
        const char* what;
        std::function<void (SorvelAudioProcessor&)> command;
        bool playsAfter;    // from a stopped preview
        bool loopAfter;
    };
    const Case cases[] = {
        { "play all",     [] (SorvelAudioProcessor& p) { p.startPlayback (TrackKind::All); },  true,  false },
        { "play a part",  [] (SorvelAudioProcessor& p) { p.startPlayback (TrackKind::Bass); }, true,  false },
        { "stop",         [] (SorvelAudioProcessor& p) { p.stopPlayback(); },                  false, false },
        { "generate all", [] (SorvelAudioProcessor& p) { p.generateAll(); },                   false, false },
        { "a setting",    [] (SorvelAudioProcessor& p) { p.setStyle ("Trance"); },             false, false },
        { "loop on",      [] (SorvelAudioProcessor& p) { p.setLoopEnabled (true); },           false, true },
        { "undo",         [] (SorvelAudioProcessor& p) { p.previousState(); },                 false, false },
        { "a restore",    [] (SorvelAudioProcessor& p)
          {
              SorvelAudioProcessor other;
              const auto saved = savedProject (other);
              p.setStateInformation (saved.getData(), (int) saved.getSize());
          },                                                                                   false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Instance listener (root);
        listener.p.generateAll();   // something to undo
        ASSERT_TRUE (listener.p.auditionLibraryEntry (*kept));
        sentOver (listener.p, 4);

        c.command (listener.p);
        EXPECT_FALSE (listener.p.isAuditioningLibrary());
        EXPECT_EQ (listener.p.isPlaying(), c.playsAfter);
        EXPECT_EQ (listener.p.isLoopEnabled(), c.loopAfter);

        // What plays now is the current idea's, never the kept one's.
        if (c.playsAfter)
        {
            Instance reference (root);
            const auto saved = savedProject (listener.p);
            reference.p.setStateInformation (saved.getData(), (int) saved.getSize());
            reference.p.startPlayback (listener.p.getPlayTrack());
            const auto noteOns = [] (std::vector<SentMidiEvent> events)
            {
                events.erase (std::remove_if (events.begin(), events.end(),
                                              [] (const SentMidiEvent& e) { return (e.bytes[0] & 0xf0) != 0x90 || e.bytes[2] == 0; }),
                              events.end());
                return events;
            };
            const auto heard = noteOns (sentOver (listener.p, 200));
            EXPECT_FALSE (heard.empty());
            EXPECT_EQ (heard, noteOns (sentOver (reference.p, 200)));
        }
    }

    // A preview that played the current idea plays it again after the audition; a second
    // audition in between changes nothing of that.
    Instance listener (root);
    listener.p.startPlayback (TrackKind::Melody);
    ASSERT_TRUE (listener.p.auditionLibraryEntry (*kept));
    ASSERT_TRUE (listener.p.auditionLibraryEntry (*kept));
    EXPECT_EQ (listener.p.getPlayTrack(), TrackKind::All);
    listener.p.stopLibraryAudition();
    EXPECT_TRUE (listener.p.isPlaying());
    EXPECT_EQ (listener.p.getPlayTrack(), TrackKind::Melody);
    EXPECT_FALSE (listener.p.isLoopEnabled());

    // Opening the idea an audition plays: it plays on, now the current idea.
    listener.p.stopPlayback();
    ASSERT_TRUE (listener.p.auditionLibraryEntry (*kept));
    sentOver (listener.p, 4);
    ASSERT_TRUE (listener.p.openFromLibrary (*kept, error)) << error;
    EXPECT_FALSE (listener.p.isAuditioningLibrary());
    EXPECT_TRUE (listener.p.isPlaying());
    EXPECT_FALSE (listener.p.isLoopEnabled());
    EXPECT_EQ (listener.p.getState(), keeper.p.getStateAsWritten());
}

// With HOST SYNC the preview keeps the idea ready for the host's transport: after an
// audition, the transport starts the current idea's part last played, as if there had been none.
TEST (ProcessorLibrary, AfterAnAuditionTheHostsTransportPlaysTheCurrentIdea)
{
    const auto root = freshLibrary ("host-sync");
    Instance keeper (root);
    keeper.p.generateAll();
    juce::String error;
    const auto kept = keeper.p.keepInLibrary ("Kept", error);
    keeper.p.generateAll();
    const auto current = keeper.p.keepInLibrary ("Current", error);
    ASSERT_TRUE (kept.has_value() && current.has_value()) << error;

    const auto noteOnsWhileTheHostPlays = [&] (bool audition)
    {
        Instance instance (root);
        juce::String openError;
        EXPECT_TRUE (instance.p.openFromLibrary (*current, openError)) << openError;
        previewtest::ScriptedPlayHead playHead;
        playHead.tempo = 120.0;
        playHead.playing = false;
        instance.p.setPlayHead (&playHead);
        instance.p.setHostSync (true);
        instance.p.startPlayback (TrackKind::Bass);
        instance.p.stopPlayback();

        juce::AudioBuffer<float> buffer (2, 512);
        const auto play = [&] (int blocks)
        {
            std::vector<SentMidiEvent> noteOns;
            for (int b = 0; b < blocks; ++b)
            {
                juce::MidiBuffer midi;
                instance.p.processBlock (buffer, midi);
                playHead.advance (512, 44100.0);
                for (const auto metadata : midi)
                    if (metadata.getMessage().isNoteOn())
                        noteOns.push_back (sentMidiEventOf ((std::int64_t) b * 512 + metadata.samplePosition, metadata.getMessage()));
            }
            return noteOns;
        };

        if (audition)
        {
            EXPECT_TRUE (instance.p.auditionLibraryEntry (*kept));
            EXPECT_FALSE (play (40).empty());
            instance.p.stopLibraryAudition();
            EXPECT_FALSE (instance.p.isPlaying());
        }

        playHead.playing = true;
        const auto heard = play (400);
        instance.p.setPlayHead (nullptr);
        return heard;
    };

    const auto without = noteOnsWhileTheHostPlays (false);
    EXPECT_FALSE (without.empty());
    EXPECT_EQ (noteOnsWhileTheHostPlays (true), without);
}

// Auditions started, replaced and stopped on the message thread while the audio thread
// plays: it allocates nothing and takes no lock but the synthesisers' own.
TEST (ProcessorLibrary, AuditionsNeitherAllocateNorLockOnTheAudioThread)
{
    if (! audioThreadAudit::isAvailable())
        GTEST_SKIP() << "a sanitizer owns the allocator and the mutex functions; the audit runs in the normal build.";

    const auto root = freshLibrary ("audit");
    SorvelAudioProcessor p;
    p.setLibraryRoot (root);
    juce::String error;
    const auto first = p.keepInLibrary ("First", error);
    p.generateAll();
    const auto second = p.keepInLibrary ("Second", error);
    ASSERT_TRUE (first.has_value() && second.has_value()) << error;
    p.prepareToPlay (44100.0, 256);

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    audioThreadAudit::Result audit {};
    float loudest = 0.0f;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        audioThreadAudit::begin();
        while (! done.load())
        {
            p.processBlock (buffer, midi);
            loudest = std::max (loudest, buffer.getMagnitude (0, 0, buffer.getNumSamples()));
            blocks.fetch_add (1);
        }
        audit = audioThreadAudit::end();
    });

    for (int round = 0; round < 60 || blocks.load() < 1000; ++round)
    {
        p.auditionLibraryEntry (round % 2 == 0 ? *first : *second);
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
        if (round % 5 == 4)
            p.stopLibraryAudition();
    }
    done.store (true);
    audio.join();

    EXPECT_EQ (audit.allocations, 0);
    EXPECT_EQ (audit.frees, 0);
    EXPECT_GT (loudest, 0.0f);

    auto& preview = ProcessorTestAccess::preview (p);
    int foreign = 0;
    for (int i = 0; i < audit.locks; ++i)
    {
        const auto* mutex = static_cast<const char*> (audioThreadAudit::lockedMutex (i));
        bool known = false;
        for (int sound = 0; sound < numPreviewSounds; ++sound)
        {
            const auto* synth = reinterpret_cast<const char*> (&preview.getSynthesiser (sound));
            known = known || (mutex >= synth && mutex < synth + sizeof (juce::Synthesiser));
        }
        foreign += known ? 0 : 1;
    }
    EXPECT_EQ (foreign, 0);
}
