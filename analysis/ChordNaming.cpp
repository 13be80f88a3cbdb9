/*
 * Builds a chord's name from the intervals its pitches form above its root, and compares names
 * whatever the spelling of their roots. chordName folds the pitches into twelve flags, derives
 * thirds, fifths, sevenths and additions from them, then takes the first branch that fits:
 * suspended, sixth, seventh or plain triad. Only the last two go on to the closing steps for the
 * eleventh and flat ninth. qualityOf in ChordDegrees.cpp matches these suffixes by prefix, so the
 * two must change together.
 */
#include "analysis/ChordNaming.h"

#include "model/MusicText.h"

namespace quillfold
{
    juce::String chordName (const ChordEvent& chord, std::int32_t key, Mode mode)
    {
        const auto root = pitchClassName (chord.root, key, mode);

        bool present[12] = {};
        for (const auto pitch : chord.pitches)
            present[pitchClassOf (pitch - chord.root)] = true;

        // With both thirds sounding the chord counts as major: C Eb E G Bb is named C7.
        const bool minorThird = present[3] && ! present[4];
        const bool diminishedFifth = present[6] && ! present[7];
        const bool augmentedFifth = ! minorThird && present[8] && ! present[7];   // harmonic minor's bIII
        const bool majorSeventh = present[11];
        const bool minorSeventh = present[10];
        const bool ninth = present[2];
        const bool flatNinth = present[1];
        const bool hasThird = present[3] || present[4];
        const bool eleventh = present[5] && hasThird;
        // Nine semitones above the root of a diminished triad is its diminished seventh, not a
        // sixth, so C Eb Gb A is named Cdim.
        const bool sixth = present[9] && ! (majorSeventh || minorSeventh) && ! (minorThird && diminishedFifth);

        juce::String quality;

        // Suspended chords: a second or fourth stands for the third.
        if (! hasThird && (present[2] || present[5]))
        {
            quality = (majorSeventh ? "maj7" : (minorSeventh ? "7" : "")) + juce::String (present[5] ? "sus4" : "sus2");
            if (present[5] && ninth)
                quality += "(add9)";
            return root + quality;
        }

        if (sixth)
        {
            // The juce::String around the first choice makes + join text; two plain literals can't
            // be added.
            quality = juce::String (minorThird ? "m6" : "6") + (ninth ? "/9" : "") + (eleventh ? "(add11)" : "");
            return root + quality;
        }

        if (majorSeventh || minorSeventh)
        {
            if (minorThird && diminishedFifth)  quality = majorSeventh ? "m(maj7)b5" : (ninth ? "m9b5" : "m7b5");
            else if (minorThird)                quality = majorSeventh ? (ninth ? "m(maj9)" : "m(maj7)") : (ninth ? "m9" : "m7");
            else if (augmentedFifth)            quality = majorSeventh ? (ninth ? "maj9#5" : "maj7#5") : (ninth ? "9#5" : "7#5");
            else                                quality = majorSeventh ? (ninth ? "maj9" : "maj7") : (ninth ? "9" : "7");
        }
        else
        {
            if (minorThird && diminishedFifth)  quality = ninth ? "dim(add9)" : "dim";
            else if (minorThird)                quality = ninth ? "madd9" : "m";
            else if (augmentedFifth)            quality = ninth ? "aug(add9)" : "aug";
            else                                quality = ninth ? "add9" : "";
        }

        // An eleventh above a seventh chord with its ninth names it an eleventh chord (C9 and
        // F give C11); otherwise it is added.
        if (eleventh)
        {
            // Only a trailing 9 can turn into 11: m9b5 ends otherwise and becomes m9b5(add11).
            if ((majorSeventh || minorSeventh) && ninth && quality.endsWith ("9"))
                quality = quality.dropLastCharacters (1) + "11";
            else
                quality += "(add11)";
        }

        if (flatNinth)
            quality += "(b9)";

        return root + quality;
    }

    bool sameChordName (const juce::String& a, const juce::String& b)
    {
        const auto rootA = pitchClassAtStart (a, false), rootB = pitchClassAtStart (b, false);
        if (! rootA.has_value() || ! rootB.has_value())
            return a == b;

        // Each name is cut at its own root's length and the rest must match exactly, so only the
        // root's spelling may differ.
        return rootA->pitchClass == rootB->pitchClass && a.substring (rootA->length) == b.substring (rootB->length);
    }
}
