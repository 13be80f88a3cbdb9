#include "export/MidiFileBuilder.h"

juce::MidiMessageSequence buildPartSequence (const MusicalState&, const juce::String&)
{
    return {};
}

bool writeMidiFile (const MusicalState&, const juce::String&, juce::OutputStream&)
{
    return false;
}

bool writeMidiFile (const MusicalState&, const juce::String&, const juce::File&)
{
    return false;
}
