#include "generation/IdeaGenerator.h"

#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/MelodyGenerator.h"

void generateAllParts (MusicalState& state, juce::Random& random)
{
    generateChords (state, random);
    generateBass (state, random);
    generateArp (state, random);
    generateMelody (state, random);
}
