/*
 * Checks the modes at three levels: the scale and naming tables, the chord tones built from them,
 * and whole generated ideas, including regenerated selections. Expected chords are worked out from
 * scaleOf and chordTones and compared as intervals above each root, so octave and doubling don't
 * matter. The sweeps derive style, key, length and seed from loop counters, which lets a failure
 * be reproduced from its message. Minor and Major appear in the table and naming tests, while the
 * sweeps over ideas use the other five modes.
 */
#include "generation/ChordGenerator.h"
#include "generation/IdeaGenerator.h"
#include "generation/ModeProgressions.h"
#include "generation/SelectionRegenerator.h"
#include "generation/StyleCatalogue.h"
#include "analysis/ChordNaming.h"
#include "PartInvariants.h"

#include <gtest/gtest.h>

#include <set>

// The five modes beyond Minor and Major: whole ideas keep to the mode's scale, chords take
// their qualities from it, progressions sound the mode's colour, and the names follow.

namespace
{
    // Puts the mode first, unlike generateIdea, which takes the style first.
    MusicalState ideaIn (Mode mode, const juce::String& style, int key, int bars, juce::int64 seed)
    {
        return partInvariants::generateIdea (style, mode, key, bars, seed);
    }

    const Mode colourModes[] { Mode::Dorian, Mode::Phrygian, Mode::Lydian, Mode::Mixolydian, Mode::HarmonicMinor };

    // Measures each pitch from the root and folds it into 0 to 11. The second + 12 is needed
    // because C++ remainders keep the sign: pitch 49 over root 50 gives -1, which becomes 11. An
    // octave doubling of the root falls on 0 and vanishes in the set.
    std::set<int> pitchClassesAbove (int root, const std::vector<int>& pitches)
    {
        std::set<int> classes;
        for (const auto pitch : pitches)
            classes.insert (((pitch - root) % 12 + 12) % 12);
        return classes;
    }

    // The chord of a degree as the mode's scale builds it: root, third, fifth and seventh or
    // octave, and the ninth when the voicing carries one.
    std::set<int> expectedClasses (int key, Mode mode, int degree, int extensionLevel, bool withNinth)
    {
        const auto tones = chords::chordTones (key, mode, degree, extensionLevel);
        auto classes = pitchClassesAbove (tones[0], { tones.begin(), tones.end() });
        if (withNinth)
        {
            const auto& scale = scaleOf (mode);
            // The ninth is the next scale step above the degree. On the last degree the index
            // wraps to 0 and the difference turns negative: in Dorian 0 - 10 = -10, folded to 2.
            // Phrygian's first degree gives 1 - 0 = 1, the flat ninth.
            classes.insert (((scale[(size_t) (degree + 1) % 7] - scale[(size_t) degree]) % 12 + 12) % 12);
        }
        return classes;
    }
}

TEST (Modes, ScalesQualitiesAndNames)
{
    struct Case { Mode mode; const char* name; const char* id; bool isMinor; ScaleIntervals scale; };
    // isMinor follows the scale's third: true where the third entry is 3, false where it is 4.
    // Harmonic minor therefore counts as minor in spite of its raised seventh.
    const Case cases[] {
        { Mode::Minor,         "Minor",          "minor",          true,  { 0, 2, 3, 5, 7, 8, 10 } },
        { Mode::Major,         "Major",          "major",          false, { 0, 2, 4, 5, 7, 9, 11 } },
        { Mode::Dorian,        "Dorian",         "dorian",         true,  { 0, 2, 3, 5, 7, 9, 10 } },
        { Mode::Phrygian,      "Phrygian",       "phrygian",       true,  { 0, 1, 3, 5, 7, 8, 10 } },
        { Mode::Lydian,        "Lydian",         "lydian",         false, { 0, 2, 4, 6, 7, 9, 11 } },
        { Mode::Mixolydian,    "Mixolydian",     "mixolydian",     false, { 0, 2, 4, 5, 7, 9, 10 } },
        { Mode::HarmonicMinor, "Harmonic Minor", "harmonic-minor", true,  { 0, 2, 3, 5, 7, 8, 11 } },
    };

    ASSERT_EQ (modeNames().size(), modeCount);

    for (const auto& c : cases)
    {
        EXPECT_EQ (scaleOf (c.mode), c.scale) << c.name;
        EXPECT_EQ (modeName (c.mode), c.name);
        EXPECT_EQ (modeId (c.mode), c.id);

        MusicalState state;
        // Starts from a fresh state each time, so neither field can keep a value from the row
        // before.
        setMode (state, c.mode);
        EXPECT_EQ (state.isMinor, c.isMinor) << c.name;
        EXPECT_EQ (modeOf (state), c.mode) << c.name;
    }

    // Valid indices are 0 to 6. One step outside at either end falls back to Minor instead of
    // producing an invalid mode.
    EXPECT_EQ (modeFromIndex (-1), Mode::Minor);
    EXPECT_EQ (modeFromIndex (7), Mode::Minor);
}

TEST (Modes, IsMinorAloneStillChoosesMinorOrMajor)
{
    MusicalState state;
    // Writes the flag directly and leaves the mode field alone, so modeOf has to take both fields
    // into account.
    state.isMinor = false;
    EXPECT_EQ (modeOf (state), Mode::Major);

    setMode (state, Mode::Dorian);
    // Dorian is a minor mode, so this call changes the flag and must also replace the stored mode.
    // Otherwise Dorian would remain beside a major flag.
    setMinor (state, false);
    EXPECT_EQ (modeOf (state), Mode::Major);
    EXPECT_EQ (state.mode, Mode::Major);
}

TEST (Modes, ChordNamesFollowTheMode)
{
    struct Case { Mode mode; int key; std::vector<const char*> names; };
    // The first four rows share the notes of C major, so their names are one cycle started at
    // different places. A harmonic minor raises G to G#, which turns the fifth chord into E7 and
    // the third into Cmaj7#5.
    const Case cases[] {
        { Mode::Dorian,        50, { "Dm7", "Em7", "Fmaj7", "G7", "Am7", "Bm7b5", "Cmaj7" } },
        { Mode::Phrygian,      52, { "Em7", "Fmaj7", "G7", "Am7", "Bm7b5", "Cmaj7", "Dm7" } },
        { Mode::Lydian,        53, { "Fmaj7", "G7", "Am7", "Bm7b5", "Cmaj7", "Dm7", "Em7" } },
        { Mode::Mixolydian,    55, { "G7", "Am7", "Bm7b5", "Cmaj7", "Dm7", "Em7", "Fmaj7" } },
        { Mode::HarmonicMinor, 57, { "Am(maj7)", "Bm7b5", "Cmaj7#5", "Dm7", "E7", "Fmaj7", "G#dim" } },
        // Keys whose signature has flats name their chords with flats; the notes of the
        // scale keep their own letters (D harmonic minor's C#).
        { Mode::Major,         53, { "Fmaj7", "Gm7", "Am7", "Bbmaj7", "C7", "Dm7", "Em7b5" } },
        { Mode::Phrygian,      50, { "Dm7", "Ebmaj7", "F7", "Gm7", "Am7b5", "Bbmaj7", "Cm7" } },
        { Mode::Mixolydian,    60, { "C7", "Dm7", "Em7b5", "Fmaj7", "Gm7", "Am7", "Bbmaj7" } },
        { Mode::Minor,         58, { "Bbm7", "Cm7b5", "Dbmaj7", "Ebm7", "Fm7", "Gbmaj7", "Ab7" } },
        { Mode::HarmonicMinor, 50, { "Dm(maj7)", "Em7b5", "Fmaj7#5", "Gm7", "A7", "Bbmaj7", "C#dim" } },
        // Keys with sharps keep them, up to D# minor's six.
        { Mode::Minor,         54, { "F#m7", "G#m7b5", "Amaj7", "Bm7", "C#m7", "Dmaj7", "E7" } },
        { Mode::Minor,         51, { "D#m7", "Fm7b5", "F#maj7", "G#m7", "A#m7", "Bmaj7", "C#7" } },
    };

    for (const auto& c : cases)
    {
        for (int degree = 0; degree < 7; ++degree)
        {
            // Extension level 1 asks for seventh chords: degree 0 of D Dorian has D, F, A and C,
            // hence Dm7.
            const auto tones = chords::chordTones (c.key, c.mode, degree, 1);
            const ChordEvent chord { tones[0], { tones.begin(), tones.end() }, 0, 16 };
            EXPECT_EQ (quillfold::chordName (chord, c.key, c.mode), c.names[(size_t) degree]) << modeName (c.mode) << " degree " << degree;
        }
    }

    // The ninth of Phrygian's tonic and of harmonic minor's V is a flat one.
    const auto phrygianTonic = chords::chordTones (52, Mode::Phrygian, 0, 1);
    // E Phrygian's second step is F, one semitone above the root by class, so adding it to the
    // four tones of Em7 must be named b9 and not 9.
    ChordEvent withNinth { 52, { phrygianTonic.begin(), phrygianTonic.end() }, 0, 16 };
    withNinth.pitches.push_back (chords::ninthAbove (52, Mode::Phrygian, 0, phrygianTonic[3]));
    EXPECT_EQ (quillfold::chordName (withNinth, 52, Mode::Phrygian), "Em7(b9)");
}

TEST (Modes, EveryNoteOfEveryPartLiesInTheModesScale)
{
    const auto styles = styleNames();
    const int keys[] { 48, 50, 53, 54, 57, 59 };

    for (const auto mode : colourModes)
    {
        for (int s = 0; s < styles.size(); ++s)
        {
            for (juce::int64 seed = 1; seed <= 6; ++seed)
            {
                // Six successive seeds pass through all six keys for each style, and adding s
                // makes each style start at a different key.
                const auto key = keys[(size_t) (seed + s) % std::size (keys)];
                // Gives 2 to 32 bars: seed 1 with style 0 makes 2 + 5 = 7. The length shifts with
                // both counters, so odd lengths get their turn too.
                const auto bars = (int) (2 + (seed * 5 + s) % 31);
                const auto state = ideaIn (mode, styles[s], key, bars, seed * 131 + s);
                SCOPED_TRACE (modeName (mode) + ", " + styles[s] + ", key " + juce::String (key) + ", "
                              + juce::String (bars) + " bars, seed " + juce::String (seed * 131 + s));

                for (const auto& chord : state.chords)
                    for (const auto pitch : chord.pitches)
                        EXPECT_TRUE (isInScale (pitch, key, mode)) << "chord pitch " << pitch << " at " << chord.start;

                // Holds pointers to the vectors inside state, so nothing is copied; they stay
                // valid because state lives until the end of this pass.
                const std::pair<const char*, const std::vector<NoteEvent>*> parts[] {
                    { "melody", &state.melody }, { "bass", &state.bass }, { "arp", &state.arp } };

                for (const auto& [name, notes] : parts)
                    for (const auto& note : *notes)
                        EXPECT_TRUE (isInScale (note.pitch, key, mode)) << name << " pitch " << note.pitch << " at " << note.start;

                // HasFailure looks at the whole test, so the first idea with a wrong note ends the
                // entire sweep. All the wrong notes of that idea are reported, without thousands
                // of follow-on messages.
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

TEST (Modes, ChordQualitiesComeFromTheModesScale)
{
    for (const auto mode : colourModes)
    {
        for (const auto* style : { "Liquid DnB", "House", "Neo Soul" })
        {
            // The style's extension level decides how many tones a chord should have, so the
            // expectation has to use the same profile as the style being generated.
            const auto harmony = lookUpHarmonyProfile (style);

            for (juce::int64 seed = 1; seed <= 20; ++seed)
            {
                const auto state = ideaIn (mode, style, 50, 8, seed);

                for (const auto& chord : state.chords)
                {
                    const auto degree = selection::degreeOf (chord.root, state.key, mode);
                    // The degree indexes the scale below, so a root outside the mode must stop the
                    // test before a negative value is used.
                    ASSERT_GE (degree, 0) << modeName (mode) << " root " << chord.root;

                    const auto classes = pitchClassesAbove (chord.root, chord.pitches);
                    // A ninth is inferred from size alone: a Dorian tonic seventh has the four
                    // classes 0, 3, 7 and 10, so a fifth class means a ninth is expected. The
                    // exact comparison that follows then requires that extra class to be 2, and a
                    // chord with two extra notes fails.
                    const bool hasNinth = classes.size() > expectedClasses (50, mode, degree, harmony.extensionLevel, false).size();
                    EXPECT_EQ (classes, expectedClasses (50, mode, degree, harmony.extensionLevel, hasNinth))
                        << modeName (mode) << ", " << style << ", seed " << seed << ", degree " << degree;
                }
            }
        }
    }
}

TEST (Modes, EveryProgressionSoundsTheModesColour)
{
    // The degree, its root above the key, and the third and seventh (above that root) that
    // make it the mode's colour: Dorian's major IV, Phrygian's bII, Lydian's major II,
    // Mixolydian's bVII, harmonic minor's dominant V.
    struct Case { Mode mode; int degree; int rootInterval; int third; int seventh; };
    // Intervals are counted from the chord's root, not the key. Dorian's IV stands 5 above the
    // key, its third is 9 - 5 = 4 and its seventh 15 - 5 = 10, a dominant seventh. Phrygian's bII
    // stands at 1, with 5 - 1 = 4 and 12 - 1 = 11, a major seventh.
    const Case cases[] {
        { Mode::Dorian,        3, 5,  4, 10 },
        { Mode::Phrygian,      1, 1,  4, 11 },
        { Mode::Lydian,        1, 2,  4, 10 },
        { Mode::Mixolydian,    6, 10, 4, 11 },
        { Mode::HarmonicMinor, 4, 7,  4, 10 },
    };

    const auto styles = styleNames();

    for (const auto& c : cases)
    {
        for (int s = 0; s < styles.size(); ++s)
        {
            for (juce::int64 seed = 1; seed <= 10; ++seed)
            {
                // Eight bars hold every chord of the four-chord template at least once.
                const auto state = ideaIn (c.mode, styles[s], 54, 8, seed * 17 + s);
                // Roots are matched by exact pitch, not by class, so a generated root has to lie
                // in the octave starting at the key: for Dorian that is 54 + 5 = 59.
                const auto colour = std::find_if (state.chords.begin(), state.chords.end(),
                                                  [&] (const ChordEvent& chord) { return chord.root == 54 + c.rootInterval; });

                // Must stop the test here, because the iterator is dereferenced next and end()
                // points at no chord.
                ASSERT_NE (colour, state.chords.end()) << modeName (c.mode) << ", " << styles[s] << ", seed " << seed * 17 + s;

                const auto classes = pitchClassesAbove (colour->root, colour->pitches);
                EXPECT_EQ (classes.count (c.third), 1u) << modeName (c.mode);
                // At extension level 0 a style isn't required to sound a seventh, so only the
                // third has to show the colour.
                if (lookUpHarmonyProfile (styles[s]).extensionLevel > 0)
                {
                    EXPECT_EQ (classes.count (c.seventh), 1u) << modeName (c.mode);
                }
            }
        }
    }
}

TEST (Modes, MinorAndMajorKeepTheirOwnTemplates)
{
    // Addresses are compared, so the lookup must return a reference to the table itself; an equal
    // copy would fail.
    EXPECT_EQ (&chords::progressionTemplatesFor (Mode::Minor), &chords::progressionTemplates.minor);
    EXPECT_EQ (&chords::progressionTemplatesFor (Mode::Major), &chords::progressionTemplates.major);

    // The entry is bound by reference because a copy would have its own address. Two entries for
    // the same mode would also fail here, since the lookup can return only one of them.
    for (const auto& entry : chords::modeProgressions)
        EXPECT_EQ (&chords::progressionTemplatesFor (entry.mode), &entry.templates) << modeName (entry.mode);
}

TEST (Modes, RegeneratedChordsAndNotesStayInTheMode)
{
    for (const auto mode : colourModes)
    {
        auto state = ideaIn (mode, "Deep House", 50, 8, 7);
        juce::Random random (3);

        // Chords are redrawn before the bass, so the bass is regenerated over the new harmony.
        // Both calls draw from the same random sequence, so swapping them would change both
        // results.
        regenerateSelection (state, random, Part::Chords, { 0, 1, 2 });
        regenerateSelection (state, random, Part::Bass, { 0, 1, 2, 3 });

        for (const auto& chord : state.chords)
        {
            // Roots are checked apart from the pitches because root is a field of its own, and a
            // wrong one would not show in the chord's notes. Chords and notes outside the
            // selection are checked as well.
            EXPECT_GE (selection::degreeOf (chord.root, 50, mode), 0) << modeName (mode);
            for (const auto pitch : chord.pitches)
                EXPECT_TRUE (isInScale (pitch, 50, mode)) << modeName (mode) << " chord pitch " << pitch;
        }

        for (const auto& note : state.bass)
            EXPECT_TRUE (isInScale (note.pitch, 50, mode)) << modeName (mode) << " bass pitch " << note.pitch;
    }
}
