#pragma once

#include "model/MusicalState.h"

#include <vector>

namespace quillfold
{
    // Each chord's function in the idea's key and mode, as a roman numeral:
    // "i", "bVI", "IV", "V7/III", "ii°", "IVmaj7", "iiø7", "III+".
    //
    // The numeral counts the degree of the chord's root in the idea's own mode (Bb major in
    // C minor and in C Mixolydian is "VII", F major in C minor "IV"). It is upper case for a
    // chord with a major third or none (major, dominant, augmented, sus, a bare fifth) and
    // lower case for one with a minor third (minor, diminished). After it comes the chord's
    // extension as its name (chordName) has it, less the letters the case already tells:
    // "m7" on a lower-case numeral is "7", "m(maj7)" "maj7", "dim" "°", "m7b5" "ø7",
    // "aug" "+"; everything else as the name writes it ("7", "maj9", "sus4", "add9", "6").
    //
    // A root outside the mode carries a flat or a sharp relative to the mode's degree of its
    // letter. A note of the major or the minor scale on the key keeps the letter of the
    // degree it alters (Ab in C major is "bVI", Bb in D Dorian "bVI", F# in D minor "#iii",
    // F in C Lydian "bIV", B in C Mixolydian "#VII"); any other note takes the letter the
    // key's spelling gives it (pitchClassName: F# in C major "#IV", B in F major "#IV",
    // Gb in F major "bII", C# in C major "#I").
    //
    // A secondary dominant names its target: a major triad, dominant seventh or ninth whose
    // notes are not all in the mode, whose root lies a fifth above the next chord's root,
    // where that root is a degree of the mode other than the tonic, reads "V", "V7" or "V9",
    // a slash and the next chord's numeral without its extension ("V7/III", "V/vi"). The
    // loop wraps: the last chord's next chord is the first. A V in the mode stays "V".
    std::vector<juce::String> chordDegrees (const std::vector<ChordEvent>& chords, std::int32_t key, Mode mode);

    // The degree of chords[index] among the chords, as chordDegrees gives it; empty for an
    // index out of range.
    juce::String chordDegree (const std::vector<ChordEvent>& chords, std::size_t index, std::int32_t key, Mode mode);

    // The degree `candidate` would read with in the place of chords[index], its neighbours
    // as they are; empty for an index out of range.
    juce::String chordDegreeInPlace (const std::vector<ChordEvent>& chords, std::size_t index, const ChordEvent& candidate,
                                     std::int32_t key, Mode mode);
}
