/*
 * Checks the plug-in processor through the calls a host makes, with no editor open. Each test
 * builds its own processor, so no state passes from one to the next. The fixed answers and bus
 * layouts are queried first, then saved data, then audio blocks sent through prepareToPlay and
 * processBlock with valid and invalid arguments. Playback is not started in these tests, so the
 * expected output is silence.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using Set = juce::AudioChannelSet;

    juce::AudioProcessor::BusesLayout layoutOf (Set input, Set output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }
}

TEST (ProcessorShell, AnswersTheHostsFixedQuestions)
{
    SorvelAudioProcessor p;
    EXPECT_EQ (p.getName(), "Zentrope Quillfold");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getParameters().size(), hostParameterCount);   // HostParameterTests.cpp looks at them

    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String());
    // Index 3 is out of range with a single program, and both calls must leave the current index
    // at 0 and the name empty.
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String());
}

TEST (ProcessorShell, HasOneStereoInputAndOneStereoOutputBus)
{
    SorvelAudioProcessor p;
    // These two stop the test on a wrong count, because getBus gives null for a missing bus and
    // the lines below dereference it.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getChannelLayoutOfBus (true, 0), Set::stereo());
    EXPECT_EQ (p.getChannelLayoutOfBus (false, 0), Set::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
}

TEST (ProcessorShell, AcceptsStereoOutWithStereoOrNoInputOnly)
{
    SorvelAudioProcessor p;

    struct Case { Set input; Set output; bool accepted; };
    const Case cases[] = {
        { Set::stereo(),        Set::stereo(),        true },
        { Set::disabled(),      Set::stereo(),        true },
        { Set::mono(),          Set::stereo(),        false },
        { Set::stereo(),        Set::mono(),          false },
        { Set::disabled(),      Set::mono(),          false },
        { Set::stereo(),        Set::disabled(),      false },
        { Set::stereo(),        Set::create5point1(), false },
        { Set::create5point1(), Set::stereo(),        false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (layoutOf (c.input, c.output)), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();

    // No bus entries at all, unlike Set::disabled() above, which is a bus that is present with
    // zero channels.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (p.checkBusesLayoutSupported (noBuses));
}

TEST (ProcessorShell, SavesItsIdeaAndIgnoresDataThatIsNoSavedIdea)
{
    SorvelAudioProcessor p;
    // A copy, so the comparison at the end is against the idea as it was before any data came in.
    const auto before = p.getState();

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    EXPECT_GT (saved.getSize(), 0u);

    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random rng (7);
    for (int size : { 0, 1, 3, 1000, 1 << 20 })
    {
        juce::MemoryBlock garbage ((size_t) size);
        rng.fillBitsRandomly (garbage.getData(), garbage.getSize());
        p.setStateInformation (garbage.getData(), size);
    }
    p.setStateInformation (nullptr, 0);
    // The size is a signed int, so a negative one must be rejected before it is converted to an
    // unsigned length.
    p.setStateInformation (nullptr, -5);

    EXPECT_EQ (p.getState(), before);
}

TEST (ProcessorShell, StoppedProcessorOutputsSilenceAndLeavesMidiAlone)
{
    SorvelAudioProcessor p;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        p.prepareToPlay (rate, 4096);

        for (int blockSize : { 1, 64, 512, 4096, 17, 0 })
        {
            // For block size 0 this allocates one sample and then shrinks to none, keeping the
            // storage.
            juce::AudioBuffer<float> buffer (2, juce::jmax (blockSize, 1));
            buffer.setSize (2, blockSize, false, false, true);
            // A non-zero input shows that the block is actively silenced, not just passed through.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f);

            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            // The last sample of the block: 511 for 512. For sizes 1 and 0 both events sit at 0,
            // where MidiBuffer keeps insertion order, so the note-on stays first.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 99), juce::jmax (0, blockSize - 1));

            p.processBlock (buffer, midi);

            EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f) << rate << " " << blockSize;
            EXPECT_EQ (midi.getNumEvents(), 2);
            EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOn());
        }
    }
}

TEST (ProcessorShell, SurvivesNonsenseFromAMisbehavingHost)
{
    SorvelAudioProcessor p;
    p.prepareToPlay (0.0, -1);
    p.prepareToPlay (-44100.0, 0);
    // Every ordered comparison with NaN is false, so a check such as rate <= 0 would let it
    // through.
    p.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 512);

    juce::AudioBuffer<float> noChannels (0, 0);
    juce::MidiBuffer midi;
    p.processBlock (noChannels, midi);

    juce::AudioBuffer<float> stereo (2, 256);
    p.processBlock (stereo, midi);
    EXPECT_EQ (stereo.getMagnitude (0, 256), 0.0f);

    // The second call finds everything already released and must be harmless.
    p.releaseResources();
    p.releaseResources();
}
