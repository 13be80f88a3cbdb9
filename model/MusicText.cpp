/*
 * Turns pitches, steps and lengths into text, and reads note names back into pitch classes.
 * Spelling depends on the key: without flats in the signature a fixed sharp table answers,
 * otherwise a note is spelt as a scale degree before a flat table is tried. Spelling and parsing
 * share one letter table, so both agree on what a letter sounds. The functions keep no changing
 * state.
 */
#include "model/MusicText.h"

#include <array>

namespace quillfold
{
    const juce::StringArray& pitchClassNames()
    {
        static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        return names;
    }

    juce::String pitchClassName (std::int32_t pitch)
    {
        return pitchClassNames()[pitchClassOf (pitch)];
    }

    namespace
    {
        // The pitch classes of the letters A..G.
        constexpr std::array<std::int32_t, 7> letterClasses { 9, 11, 0, 2, 4, 5, 7 };
        // Same order as letterClasses: an index found here is used there.
        const juce::String letters ("ABCDEFG");

        const juce::StringArray& flatPitchClassNames()
        {
            static const juce::StringArray names { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
            return names;
        }
    }

    juce::String pitchClassName (std::int32_t pitch, std::int32_t key, Mode mode)
    {
        // A signature of no accidentals counts as sharp, so pitch class 10 in C major reads "A#".
        if (! spellsWithFlats (key, mode))
            return pitchClassName (pitch);

        // A scale's degrees take consecutive letters from the tonic's: the pitch class is
        // spelt as the degree it sounds, if it is one.
        const auto pitchClass = pitchClassOf (pitch);
        const auto tonicLetter = letters.indexOfChar (flatPitchClassNames()[pitchClassOf (key)][0]);
        const auto asDegreeOf = [&] (const auto& scale) -> juce::String
        {
            for (int degree = 0; degree < 7; ++degree)
            {
                if (pitchClassOf (key + scale[(std::size_t) degree]) != pitchClass)
                    continue;

                const auto letter = (tonicLetter + degree) % 7;
                // Semitones above the letter's natural note, modulo 12, so 11 means one below. F#
                // in D minor is found as degree 2 of D major: letter F, 6 - 5 = 1, "F#". Any other
                // distance gets no name here: A in Db major meets letter B, 9 - 11 wraps to 10,
                // and the flat table supplies "A".
                const auto alteration = pitchClassOf (pitchClass - letterClasses[(std::size_t) letter]);
                const auto name = juce::String::charToString (letters[letter]);
                if (alteration == 0)  return name;
                if (alteration == 1)  return name + "#";
                if (alteration == 11) return name + "b";
            }
            return {};
        };

        // The key's own notes first; then a note borrowed from the parallel major or minor
        // keeps the letter of the degree it alters (D minor's F#m from D major, not Gbm;
        // F major's Ab from F minor); the rest are flats.
        for (const auto* scale : { &scaleOf (mode), &scaleFor (! hasMinorThird (mode)) })
            if (const auto name = asDegreeOf (*scale); name.isNotEmpty())
                return name;

        return flatPitchClassNames()[pitchClass];
    }

    std::optional<PitchClassAtStart> pitchClassAtStart (const juce::String& text, bool ignoringCase)
    {
        const auto first = ignoringCase ? juce::CharacterFunctions::toUpperCase (text[0]) : text[0];
        const auto letter = letters.indexOfChar (first);
        // Empty text yields a zero character and ends here.
        if (first == 0 || letter < 0)
            return std::nullopt;

        auto pitchClass = letterClasses[(std::size_t) letter];
        if (text[1] == '#')
            return PitchClassAtStart { pitchClassOf (pitchClass + 1), 2 };
        // Wraps below C: "Cb" gives 11. A capital B counts as a flat sign only when case is
        // ignored.
        if (text[1] == 'b' || (ignoringCase && text[1] == 'B'))
            return PitchClassAtStart { pitchClassOf (pitchClass - 1), 2 };
        return PitchClassAtStart { pitchClass, 1 };
    }

    std::optional<std::int32_t> pitchClassNamed (const juce::String& text)
    {
        const auto named = pitchClassAtStart (text, true);
        // The name must fill the whole text: "F#m" uses 2 of 3 characters and gives nothing.
        if (! named.has_value() || named->length != text.length())
            return std::nullopt;
        return named->pitchClass;
    }

    juce::String barPosition (std::int32_t step)
    {
        const auto bar = step / MusicalState::stepsPerBar + 1;
        const auto beat = (step % MusicalState::stepsPerBar) / 4 + 1;
        const auto sixteenth = step % 4 + 1;

        juce::String text (bar);
        // The beat is written even when it is 1 if a sixteenth follows. With 16 steps to a bar,
        // step 16 reads "2", step 20 "2.2" and step 17 "2.1.2".
        if (beat != 1 || sixteenth != 1)
            text << "." << beat;
        if (sixteenth != 1)
            text << "." << sixteenth;
        return text;
    }

    juce::String lengthText (std::int32_t steps)
    {
        const auto plural = [] (int n, const char* unit) { return juce::String (n) + " " + unit + (n == 1 ? "" : "s"); };

        // The largest unit that divides evenly wins; 0 steps reads "0 bars".
        if (steps % MusicalState::stepsPerBar == 0)
            return plural (steps / MusicalState::stepsPerBar, "bar");
        if (steps % 4 == 0)
            return plural (steps / 4, "beat");
        return plural (steps, "step");
    }
}
