#include "generation/MelodyGenerator.h"

void generateMelody (MusicalState&, juce::Random&)
{
}
