/*
 * Turns an idea's settings into a short typed code and back into an idea. Writing packs the seed
 * and whichever settings differ from their defaults into bits, spells every five bits as one
 * symbol and adds a check symbol over the readable fields and the payload. Reading goes the other
 * way: it tests the readable fields, then the check, and only then unpacks the bits, so reader and
 * writer must agree on the order and width of each value. The notes themselves are not in the
 * code: they are generated again from the seed.
 */
#include "session/IdeaCode.h"

#include "generation/IdeaGenerator.h"
#include "generation/SectionGenerator.h"
#include "generation/StyleCatalogue.h"
#include "model/Arrangement.h"
#include "model/MusicText.h"
#include "model/SongSections.h"
#include "model/Swing.h"

#include <array>
#include <cstdint>
#include <vector>

namespace
{
    constexpr const char* versionField = "QF1";

    // The four letters of each style. A code of this version keeps them: never change one.
    struct StyleCode
    {
        const char* name;
        const char* code;
    };
    // A row's position is the style number that goes into the check, so moving rows would make
    // codes already written fail it even though their four letters stay the same.
    constexpr std::array<StyleCode, numStyles> styleCodes { {
        { "Liquid DnB", "LDNB" },        { "Melodic DnB", "MDNB" },     { "Dancefloor DnB", "DDNB" },
        { "Neuro DnB", "NDNB" },         { "Jungle", "JUNG" },          { "House", "HOUS" },
        { "Deep House", "DEEP" },        { "UK Garage", "UKGA" },       { "Future Garage", "FGAR" },
        { "2-Step", "2STP" },            { "Trance", "TRNC" },          { "Melodic Techno", "MTEC" },
        { "Progressive House", "PROG" }, { "Synthwave", "SYNW" },       { "Neo Soul", "NEOS" },
        { "R&B", "RNBS" },               { "Pop", "POPS" },             { "Ambient", "AMBI" },
        { "Breakbeat", "BRKB" },         { "Lo-Fi", "LOFI" },
    } };

    // The mode markers after the key, in the order of Mode.
    constexpr std::array<const char*, modeCount> modeMarkers { "m", "", "dor", "phr", "lyd", "mix", "hm" };

    // The MIDI notes of the default octave, as the key chooser offers them.
    constexpr std::int32_t defaultOctaveBase = 48;
    // The octave is stored as its distance from this one, so three bits reach octaves -2 to 5.
    constexpr std::int32_t lowestOctave = -2;

    // Crockford's base32.
    constexpr const char* symbols = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

    int symbolValue (juce::juce_wchar c) noexcept
    {
        c = juce::CharacterFunctions::toUpperCase (c);
        if (c == 'O') return 0;
        if (c == 'I' || c == 'L') return 1;
        for (int i = 0; i < 32; ++i)
            if (symbols[i] == c)
                return i;
        return -1;
    }

    // Every character a key field is written with, once, so that each stands for its own value
    // in the check: the letters, the accidentals, the mode markers' small letters.
    constexpr const char* keyCharacters = "ABCDEFG#bmdorphlyix";

    // The values the check covers before the payload: the key field's characters, the bars
    // less 2 and the style's number, so that a slip in any field is caught as one in the payload.
    std::vector<int> readableValues (const juce::String& keyField, std::int32_t bars, int styleNumber)
    {
        // F#m, 8 bars and LDNB give 5, 7, 9 for the key's characters, then 6 and 0. Each value has
        // to stay below 32, because the check works on five bits.
        std::vector<int> values;
        for (const auto c : keyField)
            values.push_back (juce::String (keyCharacters).indexOfChar (c));
        values.push_back (bars - MusicalState::fewestBars);
        values.push_back (styleNumber);
        return values;
    }

    // The check: over GF(32) with x^5 + x^2 + 1, the sum of the values each times its own power
    // of x (x for the last, x^2 for the one before, ... the check symbol itself counting once),
    // so that changing any one symbol, or swapping two different neighbours, the check symbol
    // among them, always changes it.
    int checkOf (const std::vector<int>& values) noexcept
    {
        // Doubling may set a sixth bit; the exclusive-or then folds the value back into five. 16
        // becomes 32, and 32 ^ 37 is 5.
        const auto timesX = [] (int value) { value <<= 1; return (value & 32) != 0 ? value ^ 0b100101 : value; };

        // Each step multiplies everything gathered so far by x, which gives earlier values the
        // higher powers. Starting from 1 makes leading zeros count: from 0, the values 0, 5 and
        // the single value 5 would share a check.
        int check = 1;
        for (const auto value : values)
            check = timesX (check) ^ value;
        return timesX (check);
    }

    // Which optional groups the payload holds, from its first bit.
    enum Group { octaveGroup, densityGroup, swingGroup, voicingGroup, feelGroup, sectionsGroup, groupCount };

    // These widths are part of the code's format, shared by writer and reader: changing one shifts
    // every bit after it and makes existing codes unreadable. Counts that cannot be zero are
    // stored less one, so six bits hold a seed width of 1 to 64 and four bits hold 1 to 16
    // sections.
    constexpr int seedWidthBits = 6, octaveBits = 3, densityBits = 2, swingBits = 7, voicingBits = 2;
    constexpr int amountBits = 7, directionBits = 2, sectionCountBits = 4, kindBits = 3, sectionBarsBits = 5;

    struct BitWriter
    {
        std::vector<bool> bits;

        // Writes the highest bit first: 5 in a width of 3 gives 101. Bits above the width are
        // dropped without notice, so the value must fit.
        void write (std::uint64_t value, int width)
        {
            for (int i = width - 1; i >= 0; --i)
                bits.push_back (((value >> i) & 1u) != 0);
        }

        // The last symbol is filled up with zeros on the right: the seven bits 1011011 become
        // 10110 and 11000, the values 22 and 24. BitReader::atPadding relies on there being at
        // most four such zeros.
        std::vector<int> symbolValues() const
        {
            std::vector<int> values;
            for (std::size_t i = 0; i < bits.size(); i += 5)
            {
                int value = 0;
                for (std::size_t j = i; j < i + 5; ++j)
                    value = (value << 1) | (j < bits.size() && bits[j] ? 1 : 0);
                values.push_back (value);
            }
            return values;
        }
    };

    struct BitReader
    {
        std::vector<bool> bits;
        std::size_t position = 0;
        bool overran = false;

        // Lays the symbols out as single bits, highest first, mirroring how the writer grouped
        // them.
        explicit BitReader (const std::vector<int>& values)
        {
            for (const auto value : values)
                for (int i = 4; i >= 0; --i)
                    bits.push_back (((value >> i) & 1) != 0);
        }

        std::uint64_t read (int width)
        {
            std::uint64_t value = 0;
            for (int i = 0; i < width; ++i)
            {
                // Reading past the end gives 0 and sets a flag that stays set, so the callers need
                // not test each read: atPadding refuses the code at the end.
                if (position >= bits.size())
                {
                    overran = true;
                    return 0;
                }
                value = (value << 1) | (bits[position++] ? 1u : 0u);
            }
            return value;
        }

        // Whether only the zeros padding the last symbol are left.
        bool atPadding() const
        {
            // Five or more bits left would be a whole symbol that the settings do not account for.
            if (overran || bits.size() - position >= 5)
                return false;
            for (auto i = position; i < bits.size(); ++i)
                if (bits[i])
                    return false;
            return true;
        }
    };

    // A name that is not in the table counts as the first style, so a code can still be written
    // for it.
    int styleNumberOf (const juce::String& style)
    {
        for (std::size_t i = 0; i < styleCodes.size(); ++i)
            if (style == juce::StringRef (styleCodes[i].name))
                return (int) i;
        return 0;
    }

    // Zero still takes one bit, so the width less one is 0 to 63 and fits its six bits; 5 takes
    // three. The limit of 64 also keeps the shift below the type's width, beyond which it is
    // undefined.
    int bitWidth (std::uint64_t value) noexcept
    {
        int width = 1;
        while (width < 64 && (value >> width) != 0)
            ++width;
        return width;
    }

    // Taking the pitch class off first makes the division exact, which matters below the default
    // octave: key 47 gives (47 - 48 - 11) / 12 = -1, where -1 / 12 would round to 0.
    std::int32_t octaveOf (std::int32_t key) noexcept
    {
        return (key - defaultOctaveBase - pitchClassOf (key)) / 12;
    }

    // The idea of the code's fields: Generate All from the seed, then the sections as ADD
    // SECTION makes each one from the idea, at its place, with no part locked.
    MusicalState ideaOf (const IdeaCodeSettings& fields)
    {
        auto state = fields.settings;
        // juce::Random repeats its sequence for an equal seed, which is why the seed can stand in
        // for the notes. The settings have to be complete before this point, as the generator
        // works from them.
        juce::Random random (state.seed);
        generateAllParts (state, random);

        if (fields.sections.empty())
            return state;

        // Taken once, before the loop, so that every section is made from the same idea and not
        // from the section before it.
        const auto idea = songIdea (state);
        std::vector<SectionParts> sections;
        for (std::size_t place = 0; place < fields.sections.size(); ++place)
        {
            const auto& section = fields.sections[place];
            auto parts = sectionPartsOf (generateSection (idea, section, (int) place), section.kind);
            parts.locked = {};
            sections.push_back (std::move (parts));
        }

        // As the session keeps a song: one section "A" alone is the idea again, without sections.
        loadSectionParts (state, sections.front());
        // Has to be decided before the next line moves the sections away. There is at least one,
        // as an empty arrangement has returned above.
        const bool isTheIdea = sections.size() == 1 && sections.front().section.kind == SectionKind::A;
        state.sections = isTheIdea ? std::vector<SectionParts> {} : std::move (sections);
        // Matches the parts loaded above, which are the first section's.
        state.shownSection = 0;
        return state;
    }
}

// Stops at the first thing that does not fit and puts a sentence about it in error; on success
// error is left as it was. The readable fields come first, so a mistake in one of them is named as
// such and not reported as a failed check.
std::optional<IdeaCodeSettings> readIdeaCode (const juce::String& code, juce::String& error)
{
    const auto text = code.trim();
    const auto fail = [&error] (const juce::String& sentence) -> std::optional<IdeaCodeSettings>
    {
        error = sentence;
        return std::nullopt;
    };

    const auto notACode = juce::String ("Not an idea code: a code reads like QF1-F#m-8-LDNB- and then its letters and digits.");
    // Version, key, bars, style and at least one piece of payload make five. More hyphens only
    // split the payload further, and the pieces are joined again below.
    auto fields = juce::StringArray::fromTokens (text, "-", "");
    if (fields.size() < 5 || ! fields[0].startsWithIgnoreCase ("QF"))
        return fail (notACode);

    const auto version = fields[0].substring (2);
    // containsOnly is true of an empty string, so a bare "QF" needs the second test.
    if (! version.containsOnly ("0123456789") || version.isEmpty())
        return fail (notACode);
    if (version.getIntValue() != 1)
        return fail ("Made by a later version (QF" + version + "): this program reads QF1 codes.");

    IdeaCodeSettings result;
    auto& state = result.settings;

    // The key: a pitch class and a mode marker, read in any case ("f#DOR", "BBM").
    const auto keyField = fields[1].substring (0, 1).toUpperCase() + fields[1].substring (1).toLowerCase();
    const auto pitchClass = quillfold::pitchClassAtStart (keyField, false);
    std::optional<Mode> mode;
    // What follows the pitch class must equal a marker as a whole: "F#dor" leaves "dor", and "C"
    // leaves nothing, which matches the empty marker.
    if (pitchClass.has_value())
        for (std::int32_t i = 0; i < modeCount; ++i)
            if (keyField.substring (pitchClass->length) == modeMarkers[(std::size_t) i])
                mode = modeFromIndex (i);
    if (! mode.has_value())
        return fail ("Not an idea code: \"" + fields[1] + "\" is not a key such as F#m, C, Bbdor or Ehm.");

    const auto& barsField = fields[2];
    const auto bars = barsField.getIntValue();
    // Two digits at most keep the number small, whatever getIntValue made of a longer field. "08"
    // passes as 8, and the check still matches because it covers the number and not its digits.
    if (barsField.isEmpty() || ! barsField.containsOnly ("0123456789") || barsField.length() > 2
        || bars < MusicalState::fewestBars || bars > MusicalState::mostBars)
        return fail ("Not an idea code: \"" + barsField + "\" is not a length of " + juce::String (MusicalState::fewestBars)
                     + " to " + juce::String (MusicalState::mostBars) + " bars.");

    int styleNumber = -1;
    for (std::size_t i = 0; i < styleCodes.size(); ++i)
        if (fields[3].equalsIgnoreCase (styleCodes[i].code))
            styleNumber = (int) i;
    if (styleNumber < 0)
        return fail ("Unknown style code \"" + fields[3] + "\": a style is four letters such as LDNB or HOUS.");

    fields.removeRange (0, 4);
    // A payload typed in groups, such as 4K-7Q, reads as 4K7Q.
    const auto payloadText = fields.joinIntoString ("");
    std::vector<int> payload;
    for (const auto c : payloadText)
    {
        const auto value = symbolValue (c);
        if (value < 0)
            return fail ("Not an idea code: \"" + juce::String::charToString (c) + "\" is not one of its letters and digits.");
        payload.push_back (value);
    }
    // One symbol of settings and the check symbol are the least there can be.
    if (payload.size() < 2)
        return fail (notACode);

    const auto check = payload.back();
    payload.pop_back();
    // The key goes in as it was spelled, with only its case evened out, so Gbm typed in place of
    // F#m fails the check although it names the same key.
    auto checked = readableValues (keyField, bars, styleNumber);
    checked.insert (checked.end(), payload.begin(), payload.end());
    if (checkOf (checked) != check)
        return fail ("A typing slip: the check symbol does not match.");

    BitReader reader (payload);
    const auto groups = reader.read (groupCount);
    // The flag written first ended up as the highest of the six bits, so octaveGroup is found by
    // shifting 5 places and sectionsGroup by none.
    const auto has = [groups] (Group group) { return ((groups >> (groupCount - 1 - group)) & 1u) != 0; };

    const auto seedWidth = (int) reader.read (seedWidthBits) + 1;
    state.seed = (std::int64_t) reader.read (seedWidth);

    const auto outOfRange = [&] (const juce::String& what)
    {
        return fail ("Not an idea code this program reads: its " + what + " is out of range.");
    };

    auto key = defaultOctaveBase + pitchClass->pitchClass;
    // An F# in the default octave is 54. One octave lower is stored as 1, and 12 * (1 - 2) brings
    // the key to 42.
    if (has (octaveGroup))
        key += 12 * ((std::int32_t) reader.read (octaveBits) + lowestOctave);
    if (key < MusicalState::lowestKey || key > MusicalState::highestKey)
        return outOfRange ("key");
    state.key = key;
    setMode (state, *mode);
    state.bars = bars;
    state.style = styleCodes[(std::size_t) styleNumber].name;

    // A density, swing or voicing group that is absent leaves the value of a new MusicalState, the
    // same one the writer compared with. Changing those defaults would therefore change what
    // existing codes mean.
    if (has (densityGroup))
    {
        // The order of the parts must be the one ideaCodeOf writes them in.
        for (auto* density : { &state.melodyDensity, &state.bassDensity, &state.arpDensity, &state.drumsDensity })
        {
            const auto value = (std::int32_t) reader.read (densityBits);
            if (value >= partDensityCount)
                return outOfRange ("density");
            *density = partDensityFromIndex (value);
        }
    }

    if (has (swingGroup))
    {
        state.swing = (std::int32_t) reader.read (swingBits);
        // Seven bits reach 127, so a value that clamping would change is refused rather than
        // quietly altered.
        if (state.swing != clampSwing (state.swing))
            return outOfRange ("swing");
    }

    if (has (voicingGroup))
        state.voicing = chordVoicingFromIndex ((std::int32_t) reader.read (voicingBits));

    if (has (feelGroup))
    {
        auto& feelOf = state.feel;
        feelOf.strum = (std::int32_t) reader.read (amountBits);
        const auto direction = (std::int32_t) reader.read (directionBits);
        feelOf.strumDirection = strumDirectionFrom (direction);
        feelOf.humanizeTiming = (std::int32_t) reader.read (amountBits);
        feelOf.humanizeVelocity = (std::int32_t) reader.read (amountBits);
        for (auto& humanized : feelOf.humanizedParts)
            humanized = reader.read (1) != 0;
        // Tests the number as it was read, not the direction converted from it.
        if (direction >= strumDirectionCount)
            return outOfRange ("strum direction");
        for (const auto amount : { feelOf.strum, feelOf.humanizeTiming, feelOf.humanizeVelocity })
            if (amount != Feel::clampAmount (amount))
                return outOfRange ("feel");
    }

    if (has (sectionsGroup))
    {
        const auto count = (int) reader.read (sectionCountBits) + 1;
        for (int i = 0; i < count; ++i)
        {
            const auto kind = (std::int32_t) reader.read (kindBits);
            const auto sectionBars = (std::int32_t) reader.read (sectionBarsBits) + MusicalState::fewestBars;
            // The kind has to be tested before it is used as an index below.
            if (kind >= numSectionKinds || ! arrangement::isSectionLength (sectionBars))
                return outOfRange ("section");
            result.sections.push_back ({ allSectionKinds[(std::size_t) kind], sectionBars });
        }
        // Each section can be in range while the arrangement as a whole is not.
        if (! arrangement::isValid (result.sections))
            return outOfRange ("song length");
    }

    if (! reader.atPadding())
        return fail ("Not an idea code this program reads: its letters and digits do not end where its settings do.");

    return result;
}

juce::String ideaCodeOf (const MusicalState& state)
{
    // The idea the song is made of: its "A" section, as long as its chords were written for.
    const auto idea = songIdea (state);
    // An idea without sections passes an empty arrangement, and the code then holds no sections
    // group.
    return ideaCodeOf (idea, state.sections.empty() ? Arrangement {} : arrangementOf (songSections (state)));
}

juce::String ideaCodeOf (const MusicalState& state, const Arrangement& sections)
{
    const auto mode = modeOf (state);
    const auto styleNumber = styleNumberOf (state.style);
    const auto arrangement = sections.empty() ? Arrangement {} : arrangement::clamped (sections, state.bars);
    const MusicalState defaults;
    const auto octave = octaveOf (state.key);
    const bool defaultDensities = state.melodyDensity == defaults.melodyDensity && state.bassDensity == defaults.bassDensity
                               && state.arpDensity == defaults.arpDensity && state.drumsDensity == defaults.drumsDensity;
    // Must follow the order of Group: the flags are written in this order, and the same array is
    // indexed by group below.
    const std::array<bool, groupCount> present {
        octave != 0, ! defaultDensities, state.swing != defaults.swing, state.voicing != defaults.voicing,
        ! state.feel.isStraight(), ! arrangement.empty()
    };

    BitWriter writer;
    for (const auto isPresent : present)
        writer.write (isPresent ? 1u : 0u, 1);

    const auto seed = (std::uint64_t) state.seed;
    // A negative seed turns into a large unsigned number with its top bit set, so it takes all 64
    // bits and comes back unchanged through the reader's cast.
    const auto seedWidth = bitWidth (seed);
    writer.write ((std::uint64_t) (seedWidth - 1), seedWidthBits);
    writer.write (seed, seedWidth);

    if (present[octaveGroup])
        writer.write ((std::uint64_t) (octave - lowestOctave), octaveBits);
    if (present[densityGroup])
        for (const auto density : { state.melodyDensity, state.bassDensity, state.arpDensity, state.drumsDensity })
            writer.write ((std::uint64_t) density, densityBits);
    if (present[swingGroup])
        writer.write ((std::uint64_t) clampSwing (state.swing), swingBits);
    if (present[voicingGroup])
        writer.write ((std::uint64_t) state.voicing, voicingBits);
    if (present[feelGroup])
    {
        writer.write ((std::uint64_t) Feel::clampAmount (state.feel.strum), amountBits);
        writer.write ((std::uint64_t) state.feel.strumDirection, directionBits);
        writer.write ((std::uint64_t) Feel::clampAmount (state.feel.humanizeTiming), amountBits);
        writer.write ((std::uint64_t) Feel::clampAmount (state.feel.humanizeVelocity), amountBits);
        for (const auto humanized : state.feel.humanizedParts)
            writer.write (humanized ? 1u : 0u, 1);
    }
    if (present[sectionsGroup])
    {
        // The group is present only when there are sections, so the size less one cannot wrap
        // around.
        writer.write ((std::uint64_t) (arrangement.size() - 1), sectionCountBits);
        for (const auto& section : arrangement)
        {
            writer.write ((std::uint64_t) section.kind, kindBits);
            writer.write ((std::uint64_t) (section.bars - MusicalState::fewestBars), sectionBarsBits);
        }
    }

    // With everything at its default and the seed 5, the bits are six zero flags, 000010 for a
    // width of 3, and 101. Grouped by five they are the values 0, 0 and 21, spelled 00N.
    const auto payload = writer.symbolValues();
    // Names the pitch class only; the octave travels in its own group.
    const auto keyField = quillfold::pitchClassName (state.key, state.key, mode) + modeMarkers[(std::size_t) mode];
    auto checked = readableValues (keyField, state.bars, styleNumber);
    checked.insert (checked.end(), payload.begin(), payload.end());

    juce::String code;
    code << versionField << "-" << keyField << "-" << state.bars << "-" << styleCodes[(std::size_t) styleNumber].code << "-";
    for (const auto value : payload)
        code << juce::String::charToString (symbols[value]);
    // For F#m, 8 bars, LDNB and the payload 00N the check comes to 4, so the code ends in 00N4.
    code << juce::String::charToString (symbols[checkOf (checked)]);
    return code;
}

// Generates only once every field has passed, so a faulty code costs no more than the reading.
std::optional<MusicalState> ideaFromCode (const juce::String& code, juce::String& error)
{
    const auto fields = readIdeaCode (code, error);
    if (! fields.has_value())
        return std::nullopt;
    return ideaOf (*fields);
}

// Makes the idea again from its own code and compares the two section by section. A code that
// cannot be read back counts as a difference, since it could not restore the idea.
bool isMoreThanItsCode (const MusicalState& idea)
{
    juce::String error;
    const auto fromCode = ideaFromCode (ideaCodeOf (idea), error);
    if (! fromCode.has_value())
        return true;

    const auto made = songSections (*fromCode);
    const auto held = songSections (idea);
    if (made.size() != held.size())
        return true;

    // The sizes are equal here, so one index serves both lists. Only the section and its five
    // parts are compared; the locks are not.
    for (std::size_t i = 0; i < made.size(); ++i)
    {
        const auto& a = made[i];
        const auto& b = held[i];
        if (a.section != b.section || a.chords != b.chords || a.melody != b.melody || a.bass != b.bass
            || a.arp != b.arp || a.drums != b.drums)
            return true;
    }
    return false;
}
