#include "generation/ArpGenerator.h"

void generateArp (MusicalState&, juce::Random&)
{
}
