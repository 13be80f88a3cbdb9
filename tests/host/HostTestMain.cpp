#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Hosting a plug-in needs JUCE's message manager; the test thread is the message thread.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
