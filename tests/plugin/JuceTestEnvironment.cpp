#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The processor and the editor need JUCE's message manager and GUI singletons;
// the test thread acts as the message thread.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
