#include "generation/IdeaGenerator.h"

#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/MelodyGenerator.h"
#include "model/PartLength.h"

void generateAllParts (MusicalState& state, juce::Random& random)
{
    if (! state.chords.empty())
        loopPartsToLength (state, chordsLength (state.chords));

    if (! isLocked (state, Part::Chords) || state.chords.empty())
        generateChords (state, random);
    if (! isLocked (state, Part::Bass))
        generateBass (state, random);
    if (! isLocked (state, Part::Arp))
        generateArp (state, random);
    if (! isLocked (state, Part::Melody))
        generateMelody (state, random);
}
