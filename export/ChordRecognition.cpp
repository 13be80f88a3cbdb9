/*
 * Finds the likely key of a set of notes, the root of a sounding chord and the root written in a
 * chord name. All three work in pitch classes 0..11, with pitchClassOf folding other values into
 * that range. estimateKey compares a duration histogram with 24 key profiles; recogniseChordRoot
 * takes such a key to choose between readings of the same notes. rootOfChordName works from text
 * alone and uses no key.
 */
#include "export/ChordRecognition.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    using Profile = std::array<double, 12>;

    // Krumhansl and Kessler's probe-tone ratings, from the tonic upwards.
    constexpr Profile majorProfile { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
    // The third sets the modes apart most clearly: three semitones up rates 5.38 here and 2.33 in
    // major.
    constexpr Profile minorProfile { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };

    // The % operator keeps the sign in C++, so -1 gives -1 first; adding 12 and folding again
    // makes it 11.
    std::int32_t pitchClassOf (std::int32_t pitch) noexcept { return ((pitch % 12) + 12) % 12; }

    // Pearson correlation of the histogram with the profile turned so that its first entry falls
    // on the tonic: for tonic 7, pitch class 7 is compared with entry 0 and pitch class 6 with
    // entry 11.
    double correlation (const Profile& histogram, const Profile& profile, std::int32_t tonic)
    {
        double meanH = 0.0, meanP = 0.0;
        for (int i = 0; i < 12; ++i)
        {
            meanH += histogram[static_cast<std::size_t> (i)];
            meanP += profile[static_cast<std::size_t> (i)];
        }
        meanH /= 12.0;
        meanP /= 12.0;

        double products = 0.0, squaresH = 0.0, squaresP = 0.0;
        for (int pc = 0; pc < 12; ++pc)
        {
            const auto h = histogram[static_cast<std::size_t> (pc)] - meanH;
            const auto p = profile[static_cast<std::size_t> (pitchClassOf (pc - tonic))] - meanP;
            products += h * p;
            squaresH += h * h;
            squaresP += p * p;
        }

        const auto denominator = std::sqrt (squaresH * squaresP);
        // An empty or even histogram has no spread, which would mean dividing by zero; 0 makes all
        // keys score alike.
        return denominator > 0.0 ? products / denominator : 0.0;
    }

    // Chord shapes as sets of intervals above the root, simplest first.
    using Shape = std::uint16_t;   // bit n: the interval of n semitones

    // The intervals 0, 4 and 7 set bits 1, 16 and 128, giving 145.
    constexpr Shape shapeOf (std::initializer_list<int> intervals)
    {
        Shape shape = 0;
        for (const auto interval : intervals)
            shape = static_cast<Shape> (shape | (1u << interval));
        return shape;
    }

    // The position in this table is the simplicity rank in recogniseChordRoot's score, so moving
    // an entry changes which reading wins. The rank stays weaker than one semitone of nearness as
    // long as there are no more than 100 entries.
    constexpr std::array<Shape, 30> chordShapes {
        shapeOf ({ 0, 4, 7 }),  shapeOf ({ 0, 3, 7 }),  shapeOf ({ 0, 3, 6 }),  shapeOf ({ 0, 4, 8 }),
        shapeOf ({ 0, 5, 7 }),  shapeOf ({ 0, 2, 7 }),  shapeOf ({ 0, 7 }),
        shapeOf ({ 0, 4, 7, 10 }), shapeOf ({ 0, 3, 7, 10 }), shapeOf ({ 0, 4, 7, 11 }), shapeOf ({ 0, 3, 6, 10 }),
        shapeOf ({ 0, 3, 6, 9 }),  shapeOf ({ 0, 4, 7, 9 }),  shapeOf ({ 0, 3, 7, 9 }),  shapeOf ({ 0, 3, 7, 11 }),
        shapeOf ({ 0, 4, 8, 11 }), shapeOf ({ 0, 4, 8, 10 }), shapeOf ({ 0, 5, 7, 10 }),
        shapeOf ({ 0, 2, 4, 7 }),  shapeOf ({ 0, 2, 3, 7 }),
        shapeOf ({ 0, 2, 4, 7, 10 }), shapeOf ({ 0, 2, 3, 7, 10 }), shapeOf ({ 0, 2, 4, 7, 11 }), shapeOf ({ 0, 2, 3, 6, 10 }),
        // Sevenths and ninths voiced without their fifth.
        shapeOf ({ 0, 4, 10 }), shapeOf ({ 0, 3, 10 }), shapeOf ({ 0, 4, 11 }),
        shapeOf ({ 0, 2, 4, 10 }), shapeOf ({ 0, 2, 3, 10 }), shapeOf ({ 0, 2, 4, 11 }),
    };

    // Turns the set so that the root becomes bit 0. C, E and G seen from E become 0, 3 and 8,
    // which is no shape in the table; seen from C they are 0, 4 and 7.
    Shape shapeAbove (Shape pitchClasses, std::int32_t root)
    {
        Shape shape = 0;
        for (int pc = 0; pc < 12; ++pc)
            if ((pitchClasses & (1u << pc)) != 0)
                shape = static_cast<Shape> (shape | (1u << pitchClassOf (pc - root)));
        return shape;
    }

    // Only an exact match counts: one extra or absent pitch class gives -1.
    int shapeIndex (Shape shape)
    {
        const auto found = std::find (chordShapes.begin(), chordShapes.end(), shape);
        return found == chordShapes.end() ? -1 : static_cast<int> (found - chordShapes.begin());
    }
}

EstimatedKey estimateKey (const std::vector<WeightedPitch>& notes)
{
    Profile histogram {};
    // A weight of zero or less still counts as 1, so no note is lost from the histogram.
    for (const auto& note : notes)
        histogram[static_cast<std::size_t> (pitchClassOf (note.pitch))] += std::max (1, note.weight);

    EstimatedKey best;
    // Below the lowest possible correlation of -1, so the first candidate is always taken.
    double bestScore = -2.0;

    for (std::int32_t tonic = 0; tonic < 12; ++tonic)
    {
        for (const auto isMinor : { true, false })
        {
            const auto score = correlation (histogram, isMinor ? minorProfile : majorProfile, tonic);
            // The small margin keeps rounding noise from deciding a tie: the earlier candidate
            // stays, which means the lower tonic, and minor before major.
            if (score > bestScore + 1.0e-9)
            {
                bestScore = score;
                best = { tonic, isMinor };
            }
        }
    }

    return best;
}

std::int32_t recogniseChordRoot (const std::vector<std::int32_t>& pitches, const EstimatedKey& key)
{
    jassert (! pitches.empty());
    // jassert does nothing in a release build, and the search for the lowest pitch below needs at
    // least one element.
    if (pitches.empty())
        return 0;

    const auto lowest = *std::min_element (pitches.begin(), pitches.end());
    const auto lowestClass = pitchClassOf (lowest);

    Shape pitchClasses = 0;
    for (const auto pitch : pitches)
        pitchClasses = static_cast<Shape> (pitchClasses | (1u << pitchClassOf (pitch)));

    const auto mode = plainMode (key.isMinor);
    // Stays the answer when no root gives a known shape.
    std::int32_t bestRoot = lowestClass;
    int bestScore = -1;

    for (std::int32_t root = 0; root < 12; ++root)
    {
        if ((pitchClasses & (1u << root)) == 0)
            continue;

        const auto index = shapeIndex (shapeAbove (pitchClasses, root));
        if (index < 0)
            continue;

        // Larger is better: the key's scale first, then nearness to the lowest note, then simplicity.
        const auto distance = std::min (pitchClassOf (root - lowestClass), pitchClassOf (lowestClass - root));
        // The distance is the shorter way round the octave, 0 to 6, so each criterion outweighs
        // all those after it. For A, C, E, G with A lowest, in A minor, root A (entry 8) scores
        // 10000 + 600 + 91 and root C (entry 12) 10000 + 300 + 87, so A wins.
        const auto score = (isInScale (root, key.pitchClass, mode) ? 10000 : 0)
                         + (6 - distance) * 100
                         + (99 - index);

        if (score > bestScore)
        {
            bestScore = score;
            bestRoot = root;
        }
    }

    return bestRoot;
}

namespace
{
    // Whether `text` is what may follow a chord's root: qualities, extensions and
    // alterations ("m7b5", "maj9#5", "sus4", "m(maj7)", "dim(add9)", "6/9"), and a bass
    // note after a slash ("/E", "/Bb"). Words such as "horus" in "Chorus" are not.
    bool isChordSuffix (const juce::String& text)
    {
        // The first match is taken, so "maj" and "min" must come before "m": otherwise "maj7"
        // would lose its "m" and fail on the "a".
        static const juce::StringArray words { "maj", "min", "dim", "aug", "sus", "add", "alt", "no", "m", "M" };
        static const juce::String marks ("0123456789#b+-()/,^");
        const auto isMark = [] (juce::juce_wchar c) { return marks.containsChar (c) || c == 0xb0 || c == 0xf8; };   // also ° and ø

        for (auto rest = text.trim(); rest.isNotEmpty();)
        {
            // Only the slash and the letter are taken; a following # or b passes as a mark in the
            // next round. In "6/9" no letter follows, so the slash itself is a mark.
            if (rest[0] == '/' && rest[1] >= 'A' && rest[1] <= 'G')   // a bass note
            {
                rest = rest.substring (2);
                continue;
            }

            const auto word = std::find_if (words.begin(), words.end(), [&rest] (const juce::String& w) { return rest.startsWith (w); });
            if (word != words.end())
            {
                rest = rest.substring (word->length());
                continue;
            }

            if (! isMark (rest[0]))
                return false;

            rest = rest.substring (1);
        }

        // An empty suffix ends up here too, so a bare "C" counts as a chord.
        return true;
    }
}

std::int32_t rootOfChordName (const juce::String& name)
{
    const auto text = name.trim();
    if (text.isEmpty())
        return -1;

    // A chord name starts with its root's capital letter.
    static constexpr std::array<std::int32_t, 7> letterClasses { 9, 11, 0, 2, 4, 5, 7 };   // A..G
    const auto letter = text[0];
    if (letter < 'A' || letter > 'G')
        return -1;

    auto pitchClass = letterClasses[static_cast<std::size_t> (letter - 'A')];
    int suffixStart = 1;
    if (text[1] == '#')
        ++pitchClass, ++suffixStart;
    else if (text[1] == 'b')
        --pitchClass, ++suffixStart;

    // "F#m9" starts at 5, the sharp makes it 6, and "m9" passes as a suffix, so the result is 6.
    // "Cb" reaches -1 and is folded to 11, which keeps it distinct from the -1 for text that is no
    // chord.
    return isChordSuffix (text.substring (suffixStart)) ? pitchClassOf (pitchClass) : -1;
}
