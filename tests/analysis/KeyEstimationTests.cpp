#include "analysis/KeyEstimation.h"

#include <gtest/gtest.h>

namespace
{
    // Chords in root position an octave below middle C, a bar each: "Am" is A C E,
    // "E7" is E G# B D, "C#" is C# E# G#.
    std::vector<HeardChord> progression (std::initializer_list<const char*> names)
    {
        std::vector<HeardChord> chords;
        for (const juce::String name : names)
        {
            static const juce::String letters ("C D EF G A B");
            auto root = 48 + letters.indexOfChar (name[0]);
            auto rest = name.substring (1);
            if (rest.startsWith ("#")) { ++root; rest = rest.substring (1); }
            if (rest.startsWith ("b")) { --root; rest = rest.substring (1); }

            const bool minor = rest.startsWith ("m");
            std::vector<std::int32_t> pitches { root, root + (minor ? 3 : 4), root + 7 };
            if (rest.endsWith ("7"))
                pitches.push_back (root + 10);
            chords.push_back ({ pitches, 16, -1 });
        }
        return chords;
    }
}

TEST (KeyEstimation, WellKnownProgressionsInEveryMode)
{
    struct Case { std::vector<HeardChord> chords; int tonic; Mode mode; const char* what; };
    const std::vector<Case> cases {
        // Minor progressions without a raised seventh read as minor, not as their relative major.
        { progression ({ "Am", "F", "C", "G" }), 9, Mode::Minor, "Am F C G" },
        { progression ({ "Em", "C", "G", "D" }), 4, Mode::Minor, "i VI III VII in E" },
        { progression ({ "Am", "Dm", "Em" }), 9, Mode::Minor, "i iv v" },
        { progression ({ "Dm", "Gm", "Am", "Dm" }), 2, Mode::Minor, "i iv v i in D" },
        { progression ({ "Cm", "Ab", "Bb", "Cm" }), 0, Mode::Minor, "i VI VII i" },
        { progression ({ "F#m", "D", "A", "E" }), 6, Mode::Minor, "i VI III VII in F#" },
        { progression ({ "Am", "G", "F", "G" }), 9, Mode::Minor, "i VII VI VII" },
        // Major, and the modes by their characteristic chords.
        { progression ({ "C", "F", "G", "C" }), 0, Mode::Major, "I IV V I" },
        { progression ({ "G", "D", "Em", "C" }), 7, Mode::Major, "I V vi IV" },
        { progression ({ "Am", "Dm", "E7", "Am" }), 9, Mode::HarmonicMinor, "i iv V7 i" },
        { progression ({ "Dm", "G", "Dm", "G" }), 2, Mode::Dorian, "i IV" },
        { progression ({ "Em", "F", "Em", "Dm" }), 4, Mode::Phrygian, "i bII i vii" },
        { progression ({ "C", "D", "C", "D" }), 0, Mode::Lydian, "I II" },
        { progression ({ "G", "F", "C", "G" }), 7, Mode::Mixolydian, "I bVII IV I" },
    };

    for (const auto& c : cases)
    {
        const auto key = estimateKey (c.chords);
        EXPECT_EQ (key.pitchClass, c.tonic) << c.what;
        EXPECT_EQ (modeName (key.mode), modeName (c.mode)) << c.what;
    }
}

TEST (KeyEstimation, ChordNameMarkersGiveTheRootsAndNoChordsGiveCMinor)
{
    // C6 and Am7 sound the same notes. Read from the notes the first chord is Am7 and the
    // idea starts and ends on A minor; named C6 by a marker, it starts on C major.
    auto chords = progression ({ "C", "F", "G", "Am" });
    chords[0] = { { 48, 52, 55, 57 }, 16, -1 };
    EXPECT_EQ (estimateKey (chords), (EstimatedKey { 9, Mode::Minor }));
    chords[0].namedRoot = 0;
    EXPECT_EQ (estimateKey (chords), (EstimatedKey { 0, Mode::Major }));

    EXPECT_EQ (estimateKey ({}), (EstimatedKey { 0, Mode::Minor }));
    EXPECT_EQ (estimateKey ({ { {}, 16, -1 } }), (EstimatedKey { 0, Mode::Minor }));
}

TEST (KeyEstimation, AMelodyAloneGivesItsKeyByTheNotesThatSoundLongestAndItsLastNote)
{
    // A tune in D major begun on an upbeat A: single notes read as no chord, so the upbeat
    // does not make A the tonic (nor A Mixolydian the mode).
    std::vector<HeardChord> tune;
    for (const auto& [pitch, length] : std::vector<std::pair<int, int>> {
             { 69, 2 }, { 74, 4 }, { 78, 2 }, { 81, 2 }, { 78, 2 }, { 74, 2 }, { 76, 4 }, { 73, 2 }, { 76, 2 },
             { 69, 4 }, { 74, 2 }, { 78, 2 }, { 76, 2 }, { 73, 2 }, { 74, 8 } })
        tune.push_back ({ { pitch }, length, -1 });

    EXPECT_EQ (estimateKey (tune), (EstimatedKey { 2, Mode::Major }));
}

// Two notes without a third are the tonic chord only as a bare fifth over the tonic: the
// same notes with the fifth below (a bare fourth, C under F) open no piece on F.
TEST (KeyEstimation, ABareFifthOverItsRootOpensOnTheTonicAndABareFourthDoesNot)
{
    const auto openedBy = [] (std::vector<std::int32_t> opening)
    {
        auto chords = progression ({ "Cm", "Fm", "Bb", "Cm" });
        chords.insert (chords.begin(), { opening, 16, -1 });
        return estimateKey (chords);
    };

    const auto afterFourth = openedBy ({ 48, 53 });   // C3 F3
    EXPECT_EQ (afterFourth.pitchClass, 0);
    EXPECT_EQ (modeName (afterFourth.mode), modeName (Mode::Minor));

    const auto afterFifth = openedBy ({ 41, 48 });    // F2 C3
    EXPECT_EQ (afterFifth.pitchClass, 5);
    EXPECT_EQ (modeName (afterFifth.mode), modeName (Mode::Dorian));
}
