#include "generation/ChordGenerator.h"

void generateChords (MusicalState&, juce::Random&)
{
}
