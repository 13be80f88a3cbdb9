#include "generation/IdeaGenerator.h"

#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/ChordRevoicing.h"
#include "generation/DrumGenerator.h"
#include "generation/MelodyGenerator.h"
#include "model/PartLength.h"

void generateAllParts (MusicalState& state, juce::Random& random)
{
    // The idea keeps the seed it starts from: its feel draws from a source derived from it.
    state.seed = random.getSeed();

    // The drums draw from a source of their own, taken before any other draw.
    auto drumRandom = drumRandomFor (random);

    if (! state.chords.empty())
        loopPartsToLength (state, chordsLength (state.chords));

    const bool newChords = ! isLocked (state, Part::Chords) || state.chords.empty();
    if (newChords)
        generateChords (state, random);

    // New chords take the state's voicing, which draws nothing. The bass line and the melody
    // are written over the chords as generated, so that every voicing keeps them; the
    // arpeggio walks the voiced chords' pitches.
    auto voiced = newChords ? revoiceChords (state.chords, state.voicing) : state.chords;

    if (! isLocked (state, Part::Bass))
        generateBass (state, random);
    if (! isLocked (state, Part::Arp))
    {
        std::swap (state.chords, voiced);
        generateArp (state, random);
        std::swap (state.chords, voiced);
    }
    if (! isLocked (state, Part::Melody))
        generateMelody (state, random);

    state.chords = std::move (voiced);

    if (! isLocked (state, Part::Drums))
        state.drums = generateDrums (state.style, state.bars, state.drumsDensity, drumRandom);
}
