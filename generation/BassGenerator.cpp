#include "generation/BassGenerator.h"

void generateBass (MusicalState&, juce::Random&)
{
}
