// Host calls made while the preview plays: odd blocks, preparation again, offline
// rendering, incoming MIDI, state data and the editor, from the threads a host uses.

#include "PreviewDriver.h"

#include "../HostEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    using hosttest::BlockDriver;
    using hosttest::RunningAudioThread;

    // What the processor keeps that a host call could disturb.
    struct ProcessorSnapshot
    {
        // Copies everything through the processor's getters, so two snapshots taken around a call
        // can be compared later. The playback position is left out, as it moves on while the audio
        // thread runs.
        explicit ProcessorSnapshot (const SorvelAudioProcessor& p)
            : state (p.getState()), historyLabels (p.getHistoryLabels()), historyIndex (p.getHistoryIndex()),
              playing (p.isPlaying()), playTrack (p.getPlayTrack())
        {
            // Both snapshots walk allParts in the same order, so equal indexes in the two vectors
            // mean the same part.
            for (const auto part : allParts)
            {
                volumes.push_back (p.getTrackVolume (trackKindOf (part)));
                sounds.push_back (p.getTrackSound (trackKindOf (part)));
            }
        }

        bool operator== (const ProcessorSnapshot& o) const
        {
            return state == o.state && historyLabels == o.historyLabels && historyIndex == o.historyIndex
                && playing == o.playing && playTrack == o.playTrack && volumes == o.volumes && sounds == o.sounds;
        }

        MusicalState state;
        juce::StringArray historyLabels;
        int historyIndex;
        bool playing;
        TrackKind playTrack;
        std::vector<float> volumes;
        std::vector<int> sounds;
    };

    // A processor playing its short idea in a loop, with a volume and a sound changed
    // from their defaults, so that anything resetting them would show.
    void startLoopedPreview (SorvelAudioProcessor& p)
    {
        hosttest::useShortIdea (p);
        p.setTrackVolume (TrackKind::Bass, 0.5f);
        p.setTrackSound (TrackKind::Arp, 3);
        p.setTrackVolume (TrackKind::Drums, 0.7f);
        // Looping carries the preview past the end of its two bars; the isPlaying() checks in the
        // tests rely on that.
        p.setLoopEnabled (true);
        p.startPlayback (TrackKind::All);
    }
}

TEST (PreviewHostCalls, OddBlocksAndPreparationAgainWhilePlayingKeepTheOutputCleanAndThePreviewRunning)
{
    SorvelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    startLoopedPreview (p);

    // The three drivers feed the same processor with two, one and no channels, but each keeps its
    // own statistics.
    BlockDriver stereo (p, 512);
    BlockDriver mono (p, 512, 1);
    BlockDriver noChannels (p, 512, 0);

    // The order matters: the last entry leaves 22050 Hz in force, so the four calls before the
    // first prepareToPlay run at 44100 Hz in round one and at 22050 Hz in rounds two and three.
    // The non-realtime flag flips once a round, so ordinary blocks are rendered in both modes.
    const std::function<void()> oddCalls[] = {
        [&] { stereo.process (0); },
        [&] { noChannels.process (512); },
        [&] { mono.process (512); },
        [&] { stereo.process (8192); },                              // larger than prepared
        [&] { p.prepareToPlay (48000.0, 256); },                     // again, without release
        [&] { p.prepareToPlay (96000.0, 4096); },
        [&] { p.releaseResources(); p.prepareToPlay (44100.0, 512); },
        [&] { p.setNonRealtime (! p.isNonRealtime()); },
        [&] { p.prepareToPlay (0.0, 0); stereo.process (512); p.prepareToPlay (22050.0, 512); },
    };

    for (int round = 0; round < 3; ++round)
    {
        for (const auto& call : oddCalls)
        {
            call();
            // 40 blocks of 512 are 20480 samples, about 0.46 s at 44100 Hz, for a disturbance to
            // show up. After the preparation for 256 samples, each of these blocks is also twice
            // the prepared size.
            for (int block = 0; block < 40; ++block)
                stereo.process (512);
            EXPECT_TRUE (p.isPlaying());
        }
    }

    for (const auto* driver : { &stereo, &mono, &noChannels })
    {
        EXPECT_TRUE (driver->stats.isClean()) << driver->stats;
        // The bound works out at 4 * 3.912 + 4.8 = 20.448, so it catches runaway output rather
        // than a loud mix.
        EXPECT_LE (driver->stats.peak, hosttest::maxPreviewPeak);
    }
    // Silence would pass the checks above, so the stereo driver must also have heard something;
    // the driver without channels keeps a peak of 0.
    EXPECT_GT (stereo.stats.peak, 0.01f);
}

TEST (PreviewHostCalls, PreparationFromAnotherThreadWhileTheAudioThreadPlays)
{
    SorvelAudioProcessor p;
    p.prepareToPlay (44100.0, 256);
    startLoopedPreview (p);

    // Declared after the processor, so its destructor joins the thread before the processor goes
    // away, even when a test returns early.
    RunningAudioThread audio (p, 256);
    const double rates[] = { 48000.0, 22050.0, 192000.0, 96000.0, 44100.0 };

    for (int i = 0; i < 100; ++i)
    {
        if (i % 3 == 0)
            p.releaseResources();

        // Block sizes cycle through 256, 512, 1024 and 2048, never below the 256 samples the audio
        // thread sends. With five rates, four sizes and a release on every third turn, the
        // combinations repeat after 60 turns, so 100 turns cover them all.
        p.prepareToPlay (rates[i % 5], 256 << (i % 4));
        // The first block counted may have begun before the preparation ended; waiting for three
        // ensures that at least two start after it.
        audio.waitForBlocks (3);
        EXPECT_TRUE (p.isPlaying());
    }

    // Joins the audio thread; until then the statistics belong to that thread and must not be
    // read.
    audio.stop();
    EXPECT_TRUE (audio.getStats().isClean()) << audio.getStats();
    EXPECT_LE (audio.getStats().peak, hosttest::maxPreviewPeak);
    EXPECT_GT (audio.getStats().peak, 0.01f);
}

// Stopping silences every voice, so a preview started again plays exactly what it
// played the first time; the replay runs in offline mode with MIDI of every kind
// in every block, which must change neither the audio nor the MIDI.
TEST (PreviewHostCalls, OfflineModeAndIncomingMidiOfEveryKindChangeNothing)
{
    SorvelAudioProcessor p;
    hosttest::useShortIdea (p);
    p.prepareToPlay (48000.0, 512);
    const auto passLength = hosttest::shortPassLength (48000.0);

    // Renders one pass from its start and returns the first channel. Each call makes a new
    // BlockDriver with the same random seed, so both passes also receive identical input noise.
    auto renderPass = [&] (bool offline, const juce::MidiBuffer& midi)
    {
        p.setNonRealtime (offline);
        p.stopPlayback();
        p.startPlayback (TrackKind::All);

        BlockDriver driver (p, 512);
        driver.recording = true;
        driver.setMidi (midi);
        // Rounds up to whole blocks, so both recordings have the same length and include the
        // samples just after the end of the pass.
        while (driver.samplesProcessed < passLength)
            driver.process (512);

        EXPECT_EQ (driver.blocksWithChangedMidi, 0) << (offline ? "offline" : "realtime");
        return driver.recorded;
    };

    const auto plain = renderPass (false, {});
    // At 512 samples the 19 messages fall at offsets 0, 7, 14 and so on up to 126, the same in
    // every block.
    const auto offlineWithMidi = renderPass (true, hosttest::midiOfEveryKind (512));

    // Two silent recordings would also be equal, so the first must contain sound before the
    // comparison means anything.
    ASSERT_GT (*std::max_element (plain.begin(), plain.end()), 0.01f);
    EXPECT_TRUE (plain == offlineWithMidi);
}

TEST (PreviewHostCalls, DamagedStateDataChangesNothingWhilePlayingFromEitherThreadWithTheEditorOpen)
{
    SorvelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    startLoopedPreview (p);
    RunningAudioThread audio (p, 512);
    audio.waitForBlocks (2);

    juce::Random rng (41);
    auto randomBlock = [&] (size_t size)
    {
        juce::MemoryBlock data (size);
        rng.fillBitsRandomly (data.getData(), data.getSize());
        return data;
    };

    juce::XmlElement plausible ("QuillfoldState");
    plausible.setAttribute ("key", 60);
    plausible.setAttribute ("style", "Deep House");
    juce::MemoryBlock plausibleBinary;
    juce::AudioProcessor::copyXmlToBinary (plausible, plausibleBinary);

    // Ranges from no data through random bytes to well-formed XML that is not a saved idea. The
    // halved block keeps the header that copyXmlToBinary writes, whose length promises more text
    // than follows.
    const juce::MemoryBlock cases[] = {
        {},
        randomBlock (1),
        randomBlock (4096),
        juce::MemoryBlock (plausibleBinary.getData(), plausibleBinary.getSize() / 2),   // cut short
        plausibleBinary,
        randomBlock (16u << 20),
    };

    const ProcessorSnapshot before (p);
    auto restoreEverything = [&]
    {
        p.setStateInformation (nullptr, 0);
        p.setStateInformation (nullptr, -1);
        for (const auto& data : cases)
            p.setStateInformation (data.getData(), (int) data.getSize());
    };

    restoreEverything();
    EXPECT_TRUE (ProcessorSnapshot (p) == before) << "from the message thread";

    // With an editor open (which shows the processor's settings and sends none),
    // a restore from another thread still changes nothing.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    hosttest::pumpMessages();
    // A second baseline keeps the two causes apart: a change made by opening the editor fails the
    // next check, while the background restore is still compared with the state just before it.
    const ProcessorSnapshot withEditor (p);
    EXPECT_TRUE (withEditor == before) << "with the editor open";

    hosttest::runOnBackgroundThread (restoreEverything);
    EXPECT_TRUE (ProcessorSnapshot (p) == withEditor) << "from a background thread";
    // Closes the editor while the audio thread is still calling processBlock; JUCE also needs an
    // editor to be deleted before its processor.
    editor.reset();

    audio.stop();
    EXPECT_TRUE (audio.getStats().isClean()) << audio.getStats();
    EXPECT_GT (audio.getStats().peak, 0.01f);
}

TEST (PreviewHostCalls, EditorOpenedBeforePreparationAndOpenedAndClosedWhilePlayingLeavesPreviewAndLocaleAlone)
{
    const auto localeBefore = hosttest::currentLocale();
    const auto decimalBefore = hosttest::formattedDecimal();

    SorvelAudioProcessor p;
    {
        // The inner scope closes this editor before the first prepareToPlay, so it lives entirely
        // without a prepared sample rate.
        std::unique_ptr<juce::AudioProcessorEditor> early (p.createEditorIfNeeded());
        ASSERT_NE (early, nullptr);
        hosttest::pumpMessages();
    }

    p.prepareToPlay (44100.0, 256);
    startLoopedPreview (p);
    RunningAudioThread audio (p, 256);

    for (int i = 0; i < 6; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // While an editor is open, JUCE returns that one instead of creating another, so ownership
        // stays with the unique_ptr. Its destruction at the end of each turn lets the next turn
        // create a new editor.
        EXPECT_EQ (p.createEditorIfNeeded(), editor.get());

        // Long enough for the editor's timer to poll the playing preview a few times.
        hosttest::pumpMessagesFor (120);

        EXPECT_TRUE (p.isPlaying());
    }

    audio.stop();
    // Ending the thread only ends the processBlock calls; the preview counts as playing until it
    // is stopped itself.
    EXPECT_TRUE (p.isPlaying());
    EXPECT_TRUE (audio.getStats().isClean()) << audio.getStats();
    EXPECT_LE (audio.getStats().peak, hosttest::maxPreviewPeak);
    EXPECT_GT (audio.getStats().peak, 0.01f);

    EXPECT_EQ (hosttest::currentLocale(), localeBefore);
    EXPECT_EQ (hosttest::formattedDecimal(), decimalBefore);
}
