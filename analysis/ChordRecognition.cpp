#include "analysis/ChordRecognition.h"

#include "model/MusicText.h"

#include <algorithm>
#include <array>

namespace
{

    // Chord shapes as sets of intervals above the root, simplest first.
    using Shape = std::uint16_t;   // bit n: the interval of n semitones

    constexpr Shape shapeOf (std::initializer_list<int> intervals)
    {
        Shape shape = 0;
        for (const auto interval : intervals)
            shape = static_cast<Shape> (shape | (1u << interval));
        return shape;
    }

    constexpr std::array<Shape, 38> chordShapes {
        shapeOf ({ 0, 4, 7 }),  shapeOf ({ 0, 3, 7 }),  shapeOf ({ 0, 3, 6 }),  shapeOf ({ 0, 4, 8 }),
        shapeOf ({ 0, 5, 7 }),  shapeOf ({ 0, 2, 7 }),  shapeOf ({ 0, 7 }),
        shapeOf ({ 0, 4, 7, 10 }), shapeOf ({ 0, 3, 7, 10 }), shapeOf ({ 0, 4, 7, 11 }), shapeOf ({ 0, 3, 6, 10 }),
        shapeOf ({ 0, 3, 6, 9 }),  shapeOf ({ 0, 4, 7, 9 }),  shapeOf ({ 0, 3, 7, 9 }),  shapeOf ({ 0, 3, 7, 11 }),
        shapeOf ({ 0, 4, 8, 11 }), shapeOf ({ 0, 4, 8, 10 }), shapeOf ({ 0, 5, 7, 10 }),
        shapeOf ({ 0, 2, 4, 7 }),  shapeOf ({ 0, 2, 3, 7 }),
        shapeOf ({ 0, 2, 4, 7, 10 }), shapeOf ({ 0, 2, 3, 7, 10 }), shapeOf ({ 0, 2, 4, 7, 11 }), shapeOf ({ 0, 2, 3, 6, 10 }),
        shapeOf ({ 0, 2, 3, 7, 11 }),
        // Flat and sharp ninths, as the ninth above a chord of Phrygian or harmonic minor falls.
        shapeOf ({ 0, 1, 4, 7 }), shapeOf ({ 0, 1, 3, 7 }), shapeOf ({ 0, 1, 4, 7, 10 }), shapeOf ({ 0, 1, 3, 7, 10 }),
        shapeOf ({ 0, 1, 3, 6, 10 }), shapeOf ({ 0, 3, 4, 7, 11 }), shapeOf ({ 0, 3, 4, 7, 10 }),
        // Sevenths and ninths voiced without their fifth.
        shapeOf ({ 0, 4, 10 }), shapeOf ({ 0, 3, 10 }), shapeOf ({ 0, 4, 11 }),
        shapeOf ({ 0, 2, 4, 10 }), shapeOf ({ 0, 2, 3, 10 }), shapeOf ({ 0, 2, 4, 11 }),
    };

    // The sixth chords sound the notes of a seventh chord on their sixth (C6 of Am7, Cm6 of
    // Am7b5), which is the far commoner chord: a sixth is read only where no seventh fits.
    bool isSixthChord (int shapeIndexFound) noexcept
    {
        return shapeIndexFound == 12 || shapeIndexFound == 13;
    }

    Shape shapeAbove (Shape pitchClasses, std::int32_t root)
    {
        Shape shape = 0;
        for (int pc = 0; pc < 12; ++pc)
            if ((pitchClasses & (1u << pc)) != 0)
                shape = static_cast<Shape> (shape | (1u << pitchClassOf (pc - root)));
        return shape;
    }

    int shapeIndex (Shape shape)
    {
        const auto found = std::find (chordShapes.begin(), chordShapes.end(), shape);
        return found == chordShapes.end() ? -1 : static_cast<int> (found - chordShapes.begin());
    }
}

ChordReadings readChord (const std::vector<std::int32_t>& pitches)
{
    ChordReadings readings;
    readings.fit.fill (-1);
    jassert (! pitches.empty());
    if (pitches.empty())
        return readings;

    readings.lowestClass = pitchClassOf (*std::min_element (pitches.begin(), pitches.end()));

    Shape pitchClasses = 0;
    for (const auto pitch : pitches)
        pitchClasses = static_cast<Shape> (pitchClasses | (1u << pitchClassOf (pitch)));
    readings.pitchClasses = pitchClasses;

    for (std::int32_t root = 0; root < 12; ++root)
    {
        if ((pitchClasses & (1u << root)) == 0)
            continue;

        const auto index = shapeIndex (shapeAbove (pitchClasses, root));
        if (index < 0)
            continue;

        // Larger is better: anything before a sixth chord, then nearness to the lowest note,
        // then simplicity.
        const auto distance = std::min (pitchClassOf (root - readings.lowestClass), pitchClassOf (readings.lowestClass - root));
        readings.fit[(std::size_t) root] = (isSixthChord (index) ? 0 : 1000) + (6 - distance) * 100 + (99 - index);
    }

    return readings;
}

std::int32_t ChordReadings::rootIn (const EstimatedKey& key) const noexcept
{
    std::int32_t bestRoot = lowestClass;
    int bestScore = -1;

    for (std::int32_t root = 0; root < 12; ++root)
    {
        if (fit[(std::size_t) root] < 0)
            continue;

        // The key's scale before anything else.
        const auto score = (isInScale (root, key.pitchClass, key.mode) ? 10000 : 0) + fit[(std::size_t) root];
        if (score > bestScore)
        {
            bestScore = score;
            bestRoot = root;
        }
    }

    return bestRoot;
}

std::int32_t recogniseChordRoot (const std::vector<std::int32_t>& pitches, const EstimatedKey& key)
{
    return pitches.empty() ? 0 : readChord (pitches).rootIn (key);
}

namespace
{
    // Whether `text` is what may follow a chord's root: qualities, extensions and
    // alterations ("m7b5", "maj9#5", "sus4", "m(maj7)", "dim(add9)", "6/9"), and a bass
    // note after a slash ("/E", "/Bb"). Words such as "horus" in "Chorus" are not.
    bool isChordSuffix (const juce::String& text)
    {
        static const juce::StringArray words { "maj", "min", "dim", "aug", "sus", "add", "alt", "no", "m", "M" };
        static const juce::String marks ("0123456789#b+-()/,^");
        const auto isMark = [] (juce::juce_wchar c) { return marks.containsChar (c) || c == 0xb0 || c == 0xf8; };   // also ° and ø

        for (auto rest = text.trim(); rest.isNotEmpty();)
        {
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

        return true;
    }
}

std::int32_t rootOfChordName (const juce::String& name)
{
    const auto text = name.trim();
    if (text.isEmpty())
        return -1;

    // A chord name starts with its root's capital letter, spelt either way ("Bb", "A#").
    const auto root = quillfold::pitchClassAtStart (text, false);
    if (! root.has_value())
        return -1;

    return isChordSuffix (text.substring (root->length)) ? root->pitchClass : -1;
}
