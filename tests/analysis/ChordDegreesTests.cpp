#include "analysis/ChordDegrees.h"

#include "model/MusicText.h"

#include <gtest/gtest.h>

namespace
{
    // Chords by name, in root position from the octave above C3, a bar each: "Ab", "Bbm7",
    // "F#m7b5", "E7", "Cmaj7", "Bdim", "C+", "Dsus4".
    std::vector<ChordEvent> progression (const juce::String& names)
    {
        const std::pair<const char*, std::vector<std::int32_t>> qualities[] {
            { "m7b5", { 0, 3, 6, 10 } }, { "maj7", { 0, 4, 7, 11 } }, { "sus4", { 0, 5, 7 } }, { "dim", { 0, 3, 6 } },
            { "m7", { 0, 3, 7, 10 } }, { "m", { 0, 3, 7 } }, { "7", { 0, 4, 7, 10 } }, { "+", { 0, 4, 8 } }, { "", { 0, 4, 7 } },
        };

        std::vector<ChordEvent> chords;
        for (const auto& name : juce::StringArray::fromTokens (names, " ", ""))
        {
            const auto root = quillfold::pitchClassAtStart (name, false);
            const auto quality = name.substring (root->length);
            const auto rootPitch = 48 + root->pitchClass;
            ChordEvent chord { rootPitch, {}, (int) chords.size() * 16, 16 };
            for (const auto& [suffix, intervals] : qualities)
                if (quality == suffix)
                    for (const auto interval : intervals)
                        chord.pitches.push_back (rootPitch + interval);
            EXPECT_FALSE (chord.pitches.empty()) << name;
            chords.push_back (chord);
        }
        return chords;
    }
}

TEST (ChordDegrees, ProgressionsInEveryModeReadAsMusiciansWriteThem)
{
    struct Case { const char* key; Mode mode; const char* chords; const char* degrees; };
    const Case cases[] {
        // The mode's own chords, a major IV in minor, borrowed chords with the flat or sharp of
        // the degree they alter, and a dominant whose target is the tonic, which stays V7.
        { "C", Mode::Minor, "Cm Ab Bb F G7", "i VI VII IV V7" },
        { "C", Mode::Major, "Cmaj7 Am7 Dm7 G7 Bdim Bm7b5", "Imaj7 vi7 ii7 V7 vii\xc2\xb0 vii\xc3\xb8" "7" },
        { "C", Mode::Major, "C Ab Bb Fm Eb", "I bVI bVII iv bIII" },
        // Secondary dominants name the next chord, the last chord's next being the first; a
        // dominant before the tonic, or one of the mode's own chords, is no secondary one.
        { "C", Mode::Major, "C E7 Am D7 G", "I V7/vi vi V7/V V" },
        { "A", Mode::Major, "E A F#m B7", "V I vi V7/V" },
        { "D", Mode::Minor, "Dm F#m7 Gm A7", "i #iii7 iv V7" },
        { "C", Mode::HarmonicMinor, "Cm Bb7 Eb G7", "i V7/III III V7" },
        { "A", Mode::HarmonicMinor, "Am Dm C+ G G#dim E7", "i iv III+ bVII vii\xc2\xb0 V7" },
        { "D", Mode::Dorian, "Dm7 G Em Bb C", "i7 IV ii bVI VII" },
        { "E", Mode::Phrygian, "Em F G Am F#m B7", "i II III iv #ii V7" },
        { "F", Mode::Lydian, "F G Bb A7 Dm", "I II bIV V7/vi vi" },
        { "G", Mode::Mixolydian, "G F C A7 Dm D7", "I VII IV V7/v v V7" },
        { "G", Mode::Mixolydian, "Dsus4 F#", "Vsus4 #VII" },
        // Flat keys, and roots outside every scale on the key, lettered as the key spells them.
        { "F", Mode::Major, "F Db Eb Gb B", "I bVI bVII bII #IV" },
        { "A#", Mode::Minor, "A#m F#m C# A#7 D#m", "i vi III V7/iv iv" },
        { "C", Mode::Major, "C C# F#", "I #I #IV" },
    };

    for (const auto& c : cases)
    {
        const auto key = 48 + *quillfold::pitchClassNamed (c.key);
        const auto degrees = quillfold::chordDegrees (progression (c.chords), key, c.mode);
        EXPECT_EQ (juce::StringArray (degrees.data(), (int) degrees.size()).joinIntoString (" "), juce::String::fromUTF8 (c.degrees))
            << c.chords << " in " << c.key << " " << modeName (c.mode);
    }

    // One chord is its own next chord; none reads as nothing, and a candidate in place reads
    // with the chord after it.
    EXPECT_EQ (quillfold::chordDegrees (progression ("E7"), 48, Mode::Major).front(), "III7");
    EXPECT_TRUE (quillfold::chordDegrees ({}, 48, Mode::Major).empty());
    EXPECT_EQ (quillfold::chordDegreeInPlace (progression ("C F G"), 0, progression ("C7").front(), 48, Mode::Major), "V7/IV");
    EXPECT_EQ (quillfold::chordDegreeInPlace (progression ("C F G"), 3, progression ("C7").front(), 48, Mode::Major), "");
}
