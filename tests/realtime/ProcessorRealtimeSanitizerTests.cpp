// The processor's audio-thread work with a host automating every parameter, inside
// RealtimeSanitizer's real-time regions: any allocation, lock (but a synthesiser's own),
// sleep or blocking system call aborts the test binary.

#include "RealtimeChecks.h"
#include "../support/ProcessorTestAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// JUCE's own message-loop step on this platform; the test plays the message thread.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

// PLAY ALL looped while the host's audio thread sets a few parameters to random values
// before each block and processes it, all inside a region, and the message thread takes
// the changes into the state 30 times a second (rebuilding the preview for the swing and
// the feel). A host's wrapper stores the value (setValue, checked here) and then notifies
// the listeners under the parameter's own lock, JUCE's, which the plug-in tests' audit
// allows (tests/plugin/HostParameterTests.cpp).
TEST (ProcessorUnderRealtimeSanitizer, AutomatingEveryParameterWhilePlaying)
{
    const juce::ScopedJuceInitialiser_GUI messageManager;
    SorvelAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    p.setLoopEnabled (true);
    p.startPlayback (TrackKind::All);

    auto& preview = ProcessorTestAccess::preview (p);
    juce::Synthesiser* synths[numPreviewSounds];
    for (int sound = 0; sound < numPreviewSounds; ++sound)
        synths[sound] = &preview.getSynthesiser (sound);
    realtime::checkInsideSynthesiserCalls (synths, numPreviewSounds);

    const auto& parameters = p.getParameters();
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    float peak = 0.0f;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (11);

        while (! done.load())
        {
            {
                const realtime::RealtimeRegion region;
                for (int i = random.nextInt (4); i > 0; --i)
                    parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());
                p.processBlock (buffer, midi);
            }
            peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
            blocks.fetch_add (1);
        }
    });

    const auto until = juce::Time::getMillisecondCounter() + 1500;
    while (juce::Time::getMillisecondCounter() < until || blocks.load() < 1500)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    done.store (true);
    audio.join();
    realtime::checkInsideSynthesiserCalls (nullptr, 0);
    p.stopPlayback();

    EXPECT_GT (peak, 0.0f);
}
