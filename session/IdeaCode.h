#pragma once

#include "model/Arrangement.h"
#include "model/MusicalState.h"

#include <juce_core/juce_core.h>

#include <optional>

// Idea codes: one short line of text that holds an idea's settings and seed (key, mode,
// bars, style, densities, swing, voicing, feel, the song's sections), so that pasting it
// anywhere gives the same idea exactly: "QF1-F#m-8-LDNB-00Q0" (F# minor, 8 bars, Liquid DnB,
// seed 7). The "QF1" names the code's version: a code of a version keeps giving the same idea
// in every later program.
//
// The layout, five fields separated by "-":
//   QF1      the version.
//   F#m      the key's pitch class as the idea spells it (F#, Bb; either spelling is read) and
//            a marker of its mode: "m" Minor, none Major, "dor" Dorian, "phr" Phrygian, "lyd"
//            Lydian, "mix" Mixolydian, "hm" Harmonic Minor.
//   8        the idea's length in bars, 2..32 (in a song, its "A" section's).
//   LDNB     the style, four letters (styleCodes in IdeaCode.cpp, one for each of the twenty).
//   00Q0     the payload in Crockford's base32 (0-9 and A-Z without I, L, O, U; read in any
//            case, I and L as 1, O as 0, hyphens in it ignored), then one check symbol.
// The payload is a string of bits, most significant first, padded with 0 to whole symbols:
//   6 bits   which of the groups below follow: key octave, densities, swing, voicing, feel,
//            sections (from the highest bit);
//   6 bits   the seed's width in bits less one (a seed of 0 is 1 bit wide), then the seed,
//            its 64-bit pattern, in that many bits;
//   3 bits   key octave: 2 + octaves above the default one (MIDI notes 48..59), when not 0;
//   8 bits   densities: melody, bass, arp, drums, 2 bits each (Sparse 0, Normal 1, Busy 2);
//   7 bits   swing, 0..75 %;
//   2 bits   voicing (ChordVoicing's order);
//  28 bits   feel, where it moves notes (a straight one is the default's): strum 7, strum
//            direction 2, humanize timing 7, humanize velocity 7, the humanized parts 5
//            (Chords first);
//   4 bits   sections: how many less one, then for each its kind 3 (SectionKind's number)
//            and its bars less 2 in 5.
// The check symbol catches every slip of one symbol and every swap of two neighbours: in
// GF(32) (x^5 + x^2 + 1), read by Horner's rule from a leading 1, it is the polynomial whose
// coefficients are the key field's characters (their places in "ABCDEFG#bmdorphlyix", the
// field read with its first letter capital and the others small), the bars less 2, the
// style's number and every payload symbol, in that order, times x.
//
// The idea a code gives is the settings, then Generate All from the seed (generateAllParts),
// then, with sections, each section generated from that idea at its place as ADD SECTION
// generates it (generateSection of songIdea), none of them locked, the first one shown.
//
// Pure functions of their arguments; any thread.

// The code of the idea's settings and seed. An idea with hand edits, imports, captures or
// swaps is more than its code (isMoreThanItsCode): its code gives the idea as generated.
// A style outside the catalogue is written as the default style's code. In a song the idea is
// its first "A" section as it stands (songIdea), as ADD SECTION makes the others of it: a song
// whose idea was longer or shorter than that section (quillfold generate --bars 8 --sections
// "Intro:8,A:4") is more than this code, the tool's code of it (below) giving it exactly.
juce::String ideaCodeOf (const MusicalState& idea);

// The code of an idea of these settings and seed, `settings.bars` long, made into a song of
// these sections (none: the idea alone), as the tool makes one of --sections.
juce::String ideaCodeOf (const MusicalState& settings, const Arrangement& sections);

// The settings a code holds, the idea's length among them, and its song's sections (none for
// an idea alone), without its parts; nothing, with error set, as ideaFromCode.
struct IdeaCodeSettings
{
    MusicalState settings;
    Arrangement sections;
};
std::optional<IdeaCodeSettings> readIdeaCode (const juce::String& code, juce::String& error);

// The idea a code gives: the settings, then Generate All from the seed, then the sections.
// Nothing, with error set to a sentence saying why, for text that is not a code this program
// reads (a later version, a typing slip, a setting out of range).
std::optional<MusicalState> ideaFromCode (const juce::String& code, juce::String& error);

// Whether the idea's parts (every section's, with their kinds and lengths) differ from those
// its code gives.
bool isMoreThanItsCode (const MusicalState& idea);
