/*
 * Labels chords of a looping progression with roman numerals, from each chord's root, its name and
 * the chord that follows. The entry points all lead to degreeOf: chordDegrees calls chordDegree
 * for each index, which hands the chord itself to chordDegreeInPlace as the candidate, and that
 * picks the next chord. degreeOf then splits the name from chordName into a numeral case and an
 * extension, and turns the root into a scale degree with an accidental.
 */
#include "analysis/ChordDegrees.h"

#include "analysis/ChordNaming.h"
#include "model/MusicText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quillfold
{
    namespace
    {
        const juce::StringArray& romanNumerals()
        {
            static const juce::StringArray numerals { "I", "II", "III", "IV", "V", "VI", "VII" };
            return numerals;
        }

        // The degree (0..6) of the mode a root is read as, and how many semitones it lies
        // above (positive) or below that degree of the mode.
        struct RootDegree
        {
            int degree = 0;
            int alteration = 0;
        };

        RootDegree rootDegree (std::int32_t root, std::int32_t key, Mode mode)
        {
            const auto& own = scaleOf (mode);
            const auto offset = pitchClassOf (root - key);
            // Adding 6 before the fold and taking it off after keeps the result in -6..5. Ab in C
            // major has offset 8 against 9 for the sixth degree: 8 - 9 + 6 = 5, and 5 - 6 = -1,
            // one flat.
            const auto alterationFrom = [&] (int degree) { return pitchClassOf (offset - own[(std::size_t) degree] + 6) - 6; };

            // The mode's own degrees, then those of the major and the minor scale on the key:
            // a borrowed note keeps the letter of the degree it alters.
            for (const auto* scale : { &own, &majorScale, &minorScale })
                for (int degree = 0; degree < 7; ++degree)
                    if ((*scale)[(std::size_t) degree] == offset)
                        return { degree, alterationFrom (degree) };

            // The rest take the letter the key's spelling gives them.
            static const juce::String letters ("CDEFGAB");
            const auto letterOf = [&] (std::int32_t pitch) { return letters.indexOfChar (pitchClassName (pitch, key, mode)[0]); };
            // Only roots 1 or 6 semitones above the key get this far. F# in C major gives letters
            // 3 - 0 = 3, the fourth degree, one semitone sharp. The + 7 keeps the difference from
            // going negative before the modulo.
            const auto degree = (letterOf (root) - letterOf (key) + 7) % 7;
            return { degree, alterationFrom (degree) };
        }

        juce::String accidental (int alteration)
        {
            return juce::String::repeatedString (alteration < 0 ? "b" : "#", std::abs (alteration));
        }

        // A chord name's quality, as the numeral's case and the extension written after it.
        struct Quality
        {
            bool lowerCase = false;
            juce::String extension;
        };

        Quality qualityOf (const juce::String& name)
        {
            const auto root = pitchClassAtStart (name, false);
            const auto suffix = name.substring (root.has_value() ? root->length : 0);
            const auto degreeSign = juce::String::charToString (0x00b0);       // °
            const auto halfDiminished = juce::String::charToString (0x00f8);   // ø

            // Prefixes of the name's quality and what follows the numeral in their place.
            struct Replacement
            {
                const char* prefix;
                bool lowerCase;
                juce::String extension;
            };
            // The first matching prefix wins, so m(maj7)b5 has to stand before m(maj7), which
            // would otherwise match it and lose the degree sign.
            const Replacement replacements[] {
                { "m(maj7)b5", true, degreeSign + "maj7" },
                { "m7b5", true, halfDiminished + "7" },
                { "m9b5", true, halfDiminished + "9" },
                { "m(maj7)", true, "maj7" },
                { "m(maj9)", true, "maj9" },
                { "dim", true, degreeSign },
                { "aug", false, "+" },
            };
            for (const auto& r : replacements)
                if (suffix.startsWith (r.prefix))
                    return { r.lowerCase, r.extension + suffix.substring ((int) std::strlen (r.prefix)) };

            // A suffix such as maj7 also starts with m but must keep its upper case.
            if (suffix.startsWith ("m") && ! suffix.startsWith ("maj"))
                return { true, suffix.substring (1) };

            return { false, suffix };
        }

        juce::String numeral (const RootDegree& root, bool lowerCase)
        {
            const auto& roman = romanNumerals()[root.degree];
            return accidental (root.alteration) + (lowerCase ? roman.toLowerCase() : roman);
        }

        bool allInMode (const ChordEvent& chord, std::int32_t key, Mode mode)
        {
            // The root is tested as well, since the pitches may leave it out; with no pitches it
            // decides alone.
            return std::all_of (chord.pitches.begin(), chord.pitches.end(),
                                [&] (std::int32_t pitch) { return isInScale (pitch, key, mode); })
                && isInScale (chord.root, key, mode);
        }

        juce::String degreeOf (const ChordEvent& chord, const ChordEvent& next, std::int32_t key, Mode mode)
        {
            const auto quality = qualityOf (chordName (chord, key, mode));

            // The extension is compared whole, so a chord named 7(b9) keeps its own numeral.
            const bool dominantShape = ! quality.lowerCase
                                    && (quality.extension.isEmpty() || quality.extension == "7" || quality.extension == "9");
            const auto nextOffset = pitchClassOf (next.root - key);
            // E7 before Am in C major: G# is outside the mode, 4 - 9 folds to 7 and A is not the
            // tonic, so it reads V7/vi. Without the tonic test, G7 before Cm in C minor, whose B
            // is outside the mode, would read V7/i instead of V7.
            if (dominantShape && ! allInMode (chord, key, mode)
                && pitchClassOf (chord.root - next.root) == 7
                && nextOffset != 0 && isInScale (next.root, key, mode))
            {
                const auto target = numeral (rootDegree (next.root, key, mode), qualityOf (chordName (next, key, mode)).lowerCase);
                return "V" + quality.extension + "/" + target;
            }

            return numeral (rootDegree (chord.root, key, mode), quality.lowerCase) + quality.extension;
        }
    }

    juce::String chordDegreeInPlace (const std::vector<ChordEvent>& chords, std::size_t index, const ChordEvent& candidate,
                                     std::int32_t key, Mode mode)
    {
        if (index >= chords.size())
            return {};

        // A lone chord is followed by itself, so the candidate takes both places and can't read as
        // a secondary dominant. The check above also keeps an empty list from reaching the modulo.
        const auto& next = chords.size() == 1 ? candidate : chords[(index + 1) % chords.size()];
        return degreeOf (candidate, next, key, mode);
    }

    juce::String chordDegree (const std::vector<ChordEvent>& chords, std::size_t index, std::int32_t key, Mode mode)
    {
        // The index is checked here too because chords[index] is evaluated before the call.
        return index < chords.size() ? chordDegreeInPlace (chords, index, chords[index], key, mode) : juce::String();
    }

    std::vector<juce::String> chordDegrees (const std::vector<ChordEvent>& chords, std::int32_t key, Mode mode)
    {
        std::vector<juce::String> degrees;
        degrees.reserve (chords.size());
        for (std::size_t i = 0; i < chords.size(); ++i)
            degrees.push_back (chordDegree (chords, i, key, mode));
        return degrees;
    }
}
