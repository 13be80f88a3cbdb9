/*
 * Turns ideas into short text codes with ideaCodeOf, reads them back with ideaFromCode, and
 * compares the state, the MIDI bytes and the code made again. Ideas come from randomIdea, driven
 * by a juce::Random of fixed seed, so a failure repeats on the next run. fileOf is the common
 * measure of output: it picks the writer by whether the state has sections. Further tests damage
 * codes and check the refusal and its wording, and tell generated ideas from ones changed
 * afterwards. The last test ties fixed codes to hashes of their files, so it also fails when a
 * generator or MIDI writer changes its output.
 */
#include "session/IdeaCode.h"
#include "session/IdeaSession.h"

#include "export/MidiFileBuilder.h"
#include "export/SongMidiFile.h"
#include "generation/IdeaGenerator.h"
#include "generation/SectionGenerator.h"
#include "generation/StyleCatalogue.h"
#include "model/Parts.h"
#include "model/SongSections.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
    // The files an idea writes: its combined file, or the song's with SONG on.
    juce::MemoryBlock fileOf (const MusicalState& state)
    {
        // The result is bytes in memory, so two ideas can be compared without touching the disk. A
        // state with sections is joined into one run of parts first, and arrangementOf gives the
        // writer the section list that belongs to it.
        juce::MemoryOutputStream out;
        if (state.sections.empty())
            writeCombinedMidiFile (state, out);
        else
            writeSongMidiFile (joinedSong (state), arrangementOf (songSections (state)), out);
        return out.getMemoryBlock();
    }

    // Seeds of every width the plug-in and the tool make, and the edges of 64 bits.
    juce::int64 seedFor (juce::Random& random, int n)
    {
        // The index picks the kind of seed, so each kind turns up once in six consecutive ideas
        // however the draws fall.
        switch (n % 6)
        {
            // The mask clears the sign bit and leaves 63 random bits, so the seed is zero or more.
            case 0:  return random.nextInt64() & std::numeric_limits<juce::int64>::max();   // the tool's
            // Twelve hex digits of ones keep the low 48 bits.
            case 1:  return random.nextInt64() & 0xffffffffffffLL;                           // the plug-in's
            case 2:  return random.nextInt (1000);
            // Gives -65536 to -1: a masked value of 0 becomes -1, and 0xffff becomes -65536.
            case 3:  return -1 - (random.nextInt64() & 0xffffLL);                            // --seed -5
            // Both edges come up in turn: n = 4 gives the smallest value, n = 10 the largest, n =
            // 16 the smallest again.
            case 4:  return n % 12 == 4 ? std::numeric_limits<juce::int64>::min() : std::numeric_limits<juce::int64>::max();
            default: return 0;
        }
    }

    // An idea as the plug-in or the tool makes one: random settings of every field, Generate All
    // from the seed, and for some a song made in the plug-in, each section added after the one
    // shown, the first one shown at the end.
    MusicalState randomIdea (juce::Random& random, int n)
    {
        // The index n, not the random source, sets the style, the kind of seed and whether a song
        // is made. As songs need n % 3 == 0, they get the seeds of cases 0 and 3 only; the other
        // cases go with single ideas.
        MusicalState state;
        // nextInt leaves out its upper bound, so the + 1 is what makes highestKey reachable. The
        // bar counts below are drawn the same way.
        state.key = MusicalState::lowestKey + random.nextInt (MusicalState::highestKey - MusicalState::lowestKey + 1);
        setMode (state, modeFromIndex (random.nextInt (modeCount)));
        state.bars = MusicalState::fewestBars + random.nextInt (MusicalState::mostBars - MusicalState::fewestBars + 1);
        state.style = styleNames()[n % numStyles];
        // About half of the ideas keep the default densities, so codes with and without them are
        // both tried.
        if (random.nextBool())
            for (auto* density : { &state.melodyDensity, &state.bassDensity, &state.arpDensity, &state.drumsDensity })
                *density = partDensityFromIndex (random.nextInt (partDensityCount));
        state.swing = random.nextBool() ? random.nextInt (76) : 0;
        state.voicing = chordVoicingFromIndex (random.nextInt (chordVoicingCount));
        if (random.nextBool())
        {
            // Strum is 1 to 100 here, so a feel drawn in this branch has an effect even when both
            // humanize amounts come out as 0.
            state.feel.strum = 1 + random.nextInt (100);
            state.feel.strumDirection = strumDirectionFrom (random.nextInt (strumDirectionCount));
            state.feel.humanizeTiming = random.nextInt (101);
            state.feel.humanizeVelocity = random.nextInt (101);
            for (auto& humanized : state.feel.humanizedParts)
                humanized = random.nextBool();
        }

        // The parts are drawn from a source of their own, started from the idea's seed. Drawing
        // them from the test's source would tie them to the ideas made before, and no seed in a
        // code could bring them back.
        juce::Random ideaRandom (seedFor (random, n));
        generateAllParts (state, ideaRandom);

        if (n % 3 != 0)
            return state;

        // The session gets the same seed, 1, for each song. ideaCodeOf is handed only the state,
        // so what addSection writes has to be recoverable from that state.
        IdeaSession session (state, 1);
        const auto added = 1 + random.nextInt (arrangement::mostSections);
        for (int i = 0; i < added; ++i)
            session.addSection (allSectionKinds[(std::size_t) random.nextInt (numSectionKinds)],
                                MusicalState::fewestBars + random.nextInt (MusicalState::mostBars - MusicalState::fewestBars + 1));
        session.showSection (0);
        return session.getState();
    }
}

TEST (IdeaCode, EveryIdeaComesBackFromItsCodeWithItsSettingsPartsAndFiles)
{
    juce::Random random (20270104);
    int songs = 0;
    for (int n = 0; n < 300; ++n)
    {
        const auto idea = randomIdea (random, n);
        songs += idea.sections.empty() ? 0 : 1;
        const auto code = ideaCodeOf (idea);
        SCOPED_TRACE (code);

        // ASSERT rather than EXPECT, because the checks after it dereference the decoded idea.
        juce::String error;
        const auto decoded = ideaFromCode (code, error);
        ASSERT_TRUE (decoded.has_value()) << error;
        EXPECT_TRUE (*decoded == idea);
        EXPECT_EQ (fileOf (*decoded), fileOf (idea));
        // Encoding the decoded idea must give the same text, so an idea has one spelling of its
        // code and not several that read alike.
        EXPECT_EQ (ideaCodeOf (*decoded), code);
        EXPECT_FALSE (isMoreThanItsCode (idea));
    }
    // n = 0, 3, ... 297 makes 100 tries at a song. The count keeps the test from passing on single
    // ideas alone if songs stopped being made.
    EXPECT_GT (songs, 50);
}

// The tool's songs: any arrangement of an idea of any length, "A" anywhere or nowhere.
TEST (IdeaCode, ASongOfAnyArrangementComesBackAsTheToolMakesIt)
{
    juce::Random random (404);
    // Starting at 1 and stepping by 3 keeps n % 3 at 1, so randomIdea returns before it adds
    // sections. The arrangement drawn below is then the only one the code can carry.
    for (int n = 1; n < 90; n += 3)
    {
        auto idea = randomIdea (random, n);
        Arrangement sections (1 + (size_t) random.nextInt (arrangement::mostSections));
        for (auto& section : sections)
            section = { allSectionKinds[(std::size_t) random.nextInt (numSectionKinds)],
                        MusicalState::fewestBars + random.nextInt (MusicalState::mostBars - MusicalState::fewestBars + 1) };
        // The clamped list goes to the encoder, the comparison and the expected song alike.
        // Comparing against the raw draw would fail wherever clamping changed a section.
        sections = arrangement::clamped (sections, idea.bars);

        const auto code = ideaCodeOf (idea, sections);
        SCOPED_TRACE (code);
        juce::String error;
        const auto read = readIdeaCode (code, error);
        ASSERT_TRUE (read.has_value()) << error;
        // readIdeaCode gives settings and sections without generating notes, so the parts are
        // stripped from the expected side too.
        EXPECT_TRUE (read->settings == idea.withSettingsOnly());
        EXPECT_EQ (read->sections, sections);

        const auto decoded = ideaFromCode (code, error);
        ASSERT_TRUE (decoded.has_value()) << error;
        juce::MemoryOutputStream toolSong;
        // The expected song is built straight from the idea and the arrangement, without passing
        // through a code, so an error in encoding and decoding can't hide on both sides.
        writeSongMidiFile (joinSections (idea, generateSections (idea, sections)), sections, toolSong);
        EXPECT_EQ (fileOf (*decoded), toolSong.getMemoryBlock());
    }
}

TEST (IdeaCode, AFeelThatMovesNothingIsTheDefaultOne)
{
    MusicalState idea;
    idea.seed = 12;
    const auto plain = ideaCodeOf (idea);
    // With no strum and no humanize amount, a strum direction and a choice of parts have nothing
    // to act on. The code drops them, so two ideas that sound the same share one code.
    idea.feel.strumDirection = StrumDirection::Down;
    idea.feel.humanizedParts = { false, true, false, false, false };
    EXPECT_EQ (ideaCodeOf (idea), plain);
    // An amount of 1 is enough to make the choice of parts count, and the code has to carry the
    // feel again.
    idea.feel.humanizeTiming = 1;
    EXPECT_NE (ideaCodeOf (idea), plain);
}

TEST (IdeaCode, ShowsTheKeyModeLengthAndStyleAndReadsItsPayloadInAnyCase)
{
    MusicalState idea;
    idea.key = 58;
    setMode (idea, Mode::Dorian);
    idea.bars = 16;
    idea.style = "Deep House";
    idea.seed = 7;
    const auto code = ideaCodeOf (idea);
    // The name shows the pitch class without the octave: 58 % 12 = 10, which is Bb.
    EXPECT_TRUE (code.startsWith ("QF1-Bbdor-16-DEEP-")) << code;

    juce::String error;
    // The typed code is compared with this decoded idea and not with the one above, which holds
    // settings but no generated parts.
    const auto fromCode = ideaFromCode (code, error);
    ASSERT_TRUE (fromCode.has_value()) << error;

    // Small letters, O for 0, I and L for 1, hyphens in the payload, spaces around.
    auto payload = code.fromLastOccurrenceOf ("-", false, false);
    // A payload of "10A1B" would be typed as "loa-iB": the first three symbols in small letters
    // with o and l, a hyphen, then i for the later 1.
    const auto typed = "  qf1-BBDOR-16-deep-" + payload.substring (0, 3).toLowerCase().replace ("0", "o").replace ("1", "l")
                     + "-" + payload.substring (3).replace ("1", "i") + "\n";
    const auto fromTyped = ideaFromCode (typed, error);
    ASSERT_TRUE (fromTyped.has_value()) << typed << ": " << error;
    EXPECT_TRUE (*fromTyped == *fromCode);
}

TEST (IdeaCode, CatchesEverySlipOfOneSymbolAndEverySwapOfNeighbours)
{
    juce::Random random (37);
    // The 32 payload symbols leave out I, L, O and U. The first three are read as 1, 1 and 0, so
    // putting one of them in could give the same code and not a slip.
    const juce::String payloadSymbols ("0123456789ABCDEFGHJKMNPQRSTVWXYZ");
    for (int n = 0; n < 12; ++n)
    {
        const auto code = ideaCodeOf (randomIdea (random, n));
        const auto payloadStart = code.lastIndexOfChar ('-') + 1;
        juce::String error;

        // Begins after "QF1-". A change there makes another format mark, which the table of
        // reasons below covers.
        for (int i = 4; i < code.length(); ++i)
        {
            if (code[i] == '-')
                continue;
            // In front of the payload the replacements come from characters used in keys, modes
            // and lengths. Many give a field that is valid by itself, such as 6 for 8, which only
            // the check symbol can catch.
            const auto alternatives = i >= payloadStart ? payloadSymbols : juce::String ("ABCDEFG#b0123456789mdhxL");
            for (const auto c : alternatives)
            {
                // Codes are read in any case, so the same letter in the other case is no slip.
                if (juce::CharacterFunctions::toUpperCase (c) == juce::CharacterFunctions::toUpperCase (code[i]))
                    continue;
                const auto slipped = code.substring (0, i) + juce::String::charToString (c) + code.substring (i + 1);
                EXPECT_FALSE (ideaFromCode (slipped, error).has_value()) << code << " -> " << slipped;
            }

            if (i + 1 < code.length() && code[i + 1] != '-' && code[i + 1] != code[i])
            {
                const auto swapped = code.substring (0, i) + juce::String::charToString (code[i + 1])
                                   + juce::String::charToString (code[i]) + code.substring (i + 2);
                const auto result = ideaFromCode (swapped, error);
                // A swap may be accepted if it still means the same code, as "Bb" typed "bB" can.
                // What must not happen is a swap that decodes to a different idea.
                EXPECT_FALSE (result.has_value() && ideaCodeOf (*result) != code) << code << " -> " << swapped;
            }
        }
    }
}

TEST (IdeaCode, SaysWhyTextIsNotACodeItReads)
{
    MusicalState idea;
    idea.seed = 123456789;
    const auto code = ideaCodeOf (idea);
    const auto payload = code.fromLastOccurrenceOf ("-", false, false);
    // Puts 0 last, or 1 where 0 stood, so the symbol differs whatever the payload is: "00Q0" would
    // become "00Q1".
    auto lastSymbolChanged = payload.substring (0, payload.length() - 1) + (payload.endsWith ("0") ? "1" : "0");

    const struct
    {
        juce::String text;
        // Matched as a part of the message, so a row may give only its start. Rows with a wrong
        // key, length or style keep the good payload, and must name that field rather than report
        // a check symbol that no longer fits.
        const char* reason;
    } cases[] = {
        { "", "Not an idea code" },
        { "hello world", "Not an idea code" },
        { "QF1-F#m-8-LDNB", "Not an idea code" },
        { "QX1-F#m-8-LDNB-" + payload, "Not an idea code" },
        { "QF2-F#m-8-LDNB-" + payload, "Made by a later version (QF2)" },
        { "QF10-F#m-8-LDNB-" + payload, "Made by a later version (QF10)" },
        { "QF1-H#m-8-LDNB-" + payload, "\"H#m\" is not a key" },
        { "QF1-F#minor-8-LDNB-" + payload, "\"F#minor\" is not a key" },
        { "QF1-F#m-40-LDNB-" + payload, "\"40\" is not a length of 2 to 32 bars" },
        { "QF1-F#m-1-LDNB-" + payload, "\"1\" is not a length" },
        { "QF1-F#m-8-XXXX-" + payload, "Unknown style code \"XXXX\"" },
        { "QF1-F#m-8-LDNB-" + payload + "U", "\"U\" is not one of its letters and digits" },
        { "QF1-F#m-8-LDNB-" + lastSymbolChanged, "A typing slip: the check symbol does not match" },
        { "QF1-F#m-6-LDNB-" + payload, "A typing slip" },
        { "QF1-F#m-8-LDNB-0", "Not an idea code" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (ideaFromCode (c.text, error).has_value()) << c.text;
        EXPECT_TRUE (error.contains (c.reason)) << c.text << ": " << error;
        EXPECT_TRUE (error.endsWithChar ('.')) << error;
    }
}

TEST (IdeaCode, AnIdeaChangedSinceItWasGeneratedIsMoreThanItsCode)
{
    IdeaSession session ({}, 99);
    // With the two additions the song has sections 0 to 2: the hook, the Drop and the Outro, which
    // is left showing as the last one added.
    session.generateInitialHook();
    session.addSection (SectionKind::Drop, 8);
    session.addSection (SectionKind::Outro, 4);
    ASSERT_FALSE (isMoreThanItsCode (session.getState()));

    const struct
    {
        const char* change;
        // Changes marked false leave the notes as the code gives them; those marked true alter
        // notes or the arrangement in a way the code can't express.
        std::function<void (IdeaSession&)> apply;
        bool isMore;
    } cases[] = {
        { "another section shown", [] (IdeaSession& s) { s.showSection (2); }, false },
        { "a part locked", [] (IdeaSession& s) { s.setPartLocked (TrackKind::Bass, true); }, false },
        { "the swing changed", [] (IdeaSession& s) { s.setSwing (40); }, false },
        { "the first section's melody edited", [] (IdeaSession& s)
          {
              s.showSection (0);
              auto notes = s.getState().melody;
              // Sets 1, or 2 if it was 1 already, so the note changes for certain and the velocity
              // stays in the MIDI range.
              notes.front().velocity = notes.front().velocity == 1 ? 2 : 1;
              s.editNotes (Part::Melody, notes);
          }, true },
        { "a section moved", [] (IdeaSession& s) { s.moveSection (2, 1); }, true },
        { "a section's length changed", [] (IdeaSession& s) { s.setSectionBars (1, 4); }, true },
        { "the melody generated again", [] (IdeaSession& s) { s.showSection (0); s.generateMelody(); }, true },
    };

    for (const auto& c : cases)
    {
        auto copy = session.getState();
        // Each change works on its own copy, so the cases don't build on each other.
        IdeaSession changed (copy, 5);
        c.apply (changed);
        EXPECT_EQ (isMoreThanItsCode (changed.getState()), c.isMore) << c.change;
    }
}

// Codes of this version give these ideas in every later version: each line's hash is of the
// combined MIDI file (the song's, for a code with sections) the code gives. Never change a line.
TEST (IdeaCode, CodesOfThisVersionKeepGivingTheSameIdeas)
{
    const auto fnv1a = [] (const juce::MemoryBlock& bytes)
    {
        // This is 64-bit FNV-1a: XOR a byte in, then multiply, with the overflow wrapping as
        // unsigned arithmetic does. The cast to uint8_t matters, since a negative char would be
        // sign-extended and flip the upper bits as well. toHexString adds no leading zeros, so a
        // small hash prints with fewer than 16 digits.
        std::uint64_t hash = 0xcbf29ce484222325ull;
        for (std::size_t i = 0; i < bytes.getSize(); ++i)
            hash = (hash ^ (std::uint8_t) bytes[i]) * 0x100000001b3ull;
        return juce::String::toHexString ((juce::int64) hash);
    };

    const struct
    {
        // Only the text is stored, so a row checks the decoder, the generators and the MIDI writer
        // together. Even a reordered random draw changes the hash.
        const char* code;
        const char* hash;
    } golden[] = {
        { "QF1-F#m-8-LDNB-00Q0", "7d0261939ee59ec0" },                             // the defaults, seed 7
        { "QF1-C-4-HOUS-8BQ0J461QFQK48A", "790cc0a690cbdd0c" },                    // densities, a plug-in's seed
        { "QF1-Ddor-16-DEEP-ZFQZZZZZZZZZZZZDB6S8WY36R8", "4171439c82d14c89" },     // swing, voicing, feel, the largest seed
        { "QF1-Gphr-2-NDNB-TFZZZZZZZZZZZZB0060", "b956f4edfd2ada69" },             // an octave down, all sparse, seed -42
        { "QF1-Blyd-32-AMBI-QBZZZZZZZZZZMAG0034ZY", "f8a69d91ad8e0509" },          // an octave up, 32 bars
        { "QF1-Ahm-8-TRNC-0GQ61H6GAK0H", "ecea4d79f7288710" },                     // A B Build Drop
        { "QF1-Fmix-8-UKGA-FP4TMR6356AHSW6DK4C1H6CA1ADH0K", "7f93cae4f3161923" },  // a song of seven sections, feel
        { "QF1-Bm-6-LOFI-5K5DKF00034Z21619", "bd80b9fab8731eb4" },                 // A 6, Outro 3
    };

    for (const auto& line : golden)
    {
        juce::String error;
        const auto idea = ideaFromCode (line.code, error);
        ASSERT_TRUE (idea.has_value()) << line.code << ": " << error;
        EXPECT_EQ (fnv1a (fileOf (*idea)), juce::String (line.hash)) << line.code;
    }
}
