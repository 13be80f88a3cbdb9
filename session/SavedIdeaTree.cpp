/*
 * Turns an idea into a ValueTree and back: the current state, the history with a state per entry,
 * and the preview settings, under one root. Notes and chords are packed as binary columns, one per
 * field, so a part is one tree however many events it has. The reader first checks the shape of
 * the data, then lets SavedIdeaRules judge the values. An absent optional setting falls back to a
 * default, while a failed check on a required piece refuses the whole idea. Names and fallbacks
 * must match in both directions, since saved projects depend on them.
 */
#include "session/SavedIdeaTree.h"

#include "model/Parts.h"
#include "preview/PreviewPlayer.h"
#include "session/IdeaSession.h"
#include "session/SavedIdeaRules.h"
#include "session/StateHistory.h"
#include "session/ValueTreeGuard.h"

#include <algorithm>

namespace
{
    namespace ids
    {
        // These texts are part of the saved format. After a rename, existing projects would lose
        // an optional setting silently, or be refused where the reader requires the property or
        // child.
        const juce::Identifier idea { "QuillfoldIdea" };
        const juce::Identifier state { "State" };
        const juce::Identifier history { "History" };
        const juce::Identifier entry { "Entry" };
        const juce::Identifier preview { "Preview" };
        const juce::Identifier sections { "Sections" };
        const juce::Identifier section { "Section" };
        const juce::Identifier shown { "shown" };
        const juce::Identifier kind { "kind" };
        const juce::Identifier song { "song" };

        const juce::Identifier key { "key" };
        const juce::Identifier mode { "mode" };
        const juce::Identifier bars { "bars" };
        const juce::Identifier style { "style" };
        const juce::Identifier swing { "swing" };
        const juce::Identifier voicing { "voicing" };
        const juce::Identifier strum { "strum" };
        const juce::Identifier strumDirection { "strumDirection" };
        const juce::Identifier humanizeTiming { "humanizeTiming" };
        const juce::Identifier humanizeVelocity { "humanizeVelocity" };
        const juce::Identifier humanizedParts { "humanizedParts" };
        const juce::Identifier seed { "seed" };
        const juce::Identifier locked { "locked" };
        // In the order of densityParts below: writer and reader pair the two arrays by index.
        const std::array<juce::Identifier, 4> densities { juce::Identifier ("melodyDensity"), juce::Identifier ("bassDensity"),
                                                          juce::Identifier ("arpDensity"), juce::Identifier ("drumsDensity") };
        const juce::Identifier position { "position" };
        const juce::Identifier label { "label" };
        const juce::Identifier loop { "loop" };
        const juce::Identifier hostSync { "hostSync" };
        const juce::Identifier midiOut { "midiOut" };
        const juce::Identifier keys { "keys" };
        const juce::Identifier keyMap { "keyMap" };
        const juce::Identifier exportFolder { "exportFolder" };
        const juce::Identifier importFolder { "importFolder" };
        const juce::Identifier volume { "volume" };
        const juce::Identifier sound { "sound" };

        const juce::Identifier count { "count" };
        const juce::Identifier root { "root" };
        const juce::Identifier voices { "voices" };
        const juce::Identifier pitches { "pitches" };
        const juce::Identifier pitch { "pitch" };
        const juce::Identifier start { "start" };
        const juce::Identifier length { "length" };
        const juce::Identifier velocity { "velocity" };

        // Parts in the order of SavedIdea::parts; the note lists are the last four.
        const std::array<juce::Identifier, numParts> parts { juce::Identifier ("Chords"), juce::Identifier ("Melody"),
                                                             juce::Identifier ("Bass"), juce::Identifier ("Arp"),
                                                             juce::Identifier ("Drums") };
    }

    // The mode by the name the tool uses ("minor", "dorian", "harmonic-minor"); a name
    // this version does not know reads as minor.
    Mode modeNamed (const juce::String& name)
    {
        // Modes are matched by name, so the numbers behind them can change without altering what a
        // saved project means.
        for (std::int32_t i = 0; i < modeCount; ++i)
            if (modeId (modeFromIndex (i)) == name)
                return modeFromIndex (i);
        return Mode::Minor;
    }

    // A part's density by its name ("sparse", "normal", "busy"); anything else reads as normal.
    PartDensity densityNamed (const juce::var& name)
    {
        // A missing property is not a string, so it matches no name and falls through to normal.
        for (std::int32_t i = 0; i < partDensityCount; ++i)
            if (name.isString() && partDensityId (partDensityFromIndex (i)) == name.toString())
                return partDensityFromIndex (i);
        return PartDensity::Normal;
    }

    // Parallel to ids::densities. Reordering one array alone would give the bass the melody's
    // density in projects already saved.
    const std::array<Part, 4> densityParts { Part::Melody, Part::Bass, Part::Arp, Part::Drums };

    using Column = std::vector<std::int32_t>;

    //==============================================================================
    // A column takes one byte per value when every value lies within 0..255, two
    // otherwise. Every value of a valid idea fits in two; one that does not is
    // written as the nearest that does, which no valid idea holds either, so
    // reading refuses it.
    juce::var toColumn (const Column& values)
    {
        // An empty column passes this test and becomes an empty block, which readColumn accepts
        // for a count of 0.
        const bool bytesSuffice = std::all_of (values.begin(), values.end(), [] (auto v) { return v >= 0 && v <= 255; });

        if (bytesSuffice)
        {
            juce::MemoryBlock block (values.size());
            auto* out = static_cast<std::uint8_t*> (block.getData());

            for (auto value : values)
                *out++ = (std::uint8_t) value;

            return block;
        }

        // One value outside 0..255 widens the whole column: 60, 64, 300 takes six bytes instead of
        // three. There is no width marker; the reader works it out from the block's size and the
        // count.
        juce::MemoryBlock block (values.size() * sizeof (std::int16_t));
        auto* out = static_cast<std::uint16_t*> (block.getData());

        // Stored little-endian whatever the machine, so a project can move between platforms. A
        // value of 40000 is written as 32767; -1 keeps its sign as the bytes FF FF.
        for (auto value : values)
            *out++ = juce::ByteOrder::swapIfBigEndian ((std::uint16_t) juce::jlimit<std::int32_t> (-32768, 32767, value));

        return block;
    }

    // The column of `count` values; nothing when the property is missing, not
    // binary, or not `count` values of one or two bytes.
    std::optional<Column> readColumn (const juce::ValueTree& tree, const juce::Identifier& name, int count)
    {
        const auto* block = tree.getProperty (name).getBinaryData();
        // The width follows from the size: for a count of 3, a block of 3 bytes holds single bytes
        // and one of 6 holds pairs, and any other size is refused. With a count of 0 both tests
        // hold and the result is an empty column.
        const bool oneByteEach = block != nullptr && block->getSize() == (size_t) count;
        const bool twoBytesEach = block != nullptr && block->getSize() == (size_t) count * sizeof (std::int16_t);
        if (count < 0 || ! (oneByteEach || twoBytesEach))
            return std::nullopt;

        // Allocated only once the block is known to have the matching size, so a huge count in
        // damaged data cannot by itself cause a huge allocation.
        Column values ((size_t) count);

        if (oneByteEach)
        {
            const auto* in = static_cast<const std::uint8_t*> (block->getData());

            for (auto& value : values)
                value = *in++;

            return values;
        }

        const auto* in = static_cast<const std::uint16_t*> (block->getData());

        // The cast through a signed 16-bit value restores negatives: FF FF becomes -1, not 65535.
        // Callers must therefore expect negative values, although the one-byte form never gives
        // any.
        for (auto& value : values)
            value = (std::int16_t) juce::ByteOrder::swapIfBigEndian (*in++);

        return values;
    }

    // The number of events of a part, which the columns hold one value each of.
    std::optional<int> readCount (const juce::ValueTree& tree)
    {
        // An absent tree yields a void property here, which is not an int. This is how a missing
        // part child ends up refused by readNotes and readChords without a test of its own.
        const auto& count = tree.getProperty (ids::count);
        if (! count.isInt() || (int) count < 0)
            return std::nullopt;

        return (int) count;
    }

    //==============================================================================
    juce::ValueTree writeNotes (const juce::Identifier& type, const std::vector<NoteEvent>& notes)
    {
        // One column per field rather than a child tree per note. The number of trees then does
        // not grow with the notes, which the static_assert on the tree limit further down relies
        // on.
        Column pitch, start, length, velocity;
        for (auto* column : { &pitch, &start, &length, &velocity })
            column->reserve (notes.size());

        for (const auto& note : notes)
        {
            pitch.push_back (note.pitch);
            start.push_back (note.start);
            length.push_back (note.length);
            velocity.push_back (note.velocity);
        }

        juce::ValueTree tree (type);
        // The count has to be stored, since a block's size alone is ambiguous: 8 bytes could be
        // eight narrow values or four wide ones.
        tree.setProperty (ids::count, (int) notes.size(), nullptr);
        tree.setProperty (ids::pitch, toColumn (pitch), nullptr);
        tree.setProperty (ids::start, toColumn (start), nullptr);
        tree.setProperty (ids::length, toColumn (length), nullptr);
        tree.setProperty (ids::velocity, toColumn (velocity), nullptr);
        return tree;
    }

    juce::ValueTree writeChords (const std::vector<ChordEvent>& chords)
    {
        // The first four columns have one value per chord. Pitches has one per sounding note, all
        // chords run together, and voices tells how to cut it up again: chords of 3 and 4 pitches
        // give voices 3, 4 and seven pitches.
        Column root, start, length, voices, pitches;

        for (const auto& chord : chords)
        {
            root.push_back (chord.root);
            start.push_back (chord.start);
            length.push_back (chord.length);
            voices.push_back ((std::int32_t) chord.pitches.size());
            pitches.insert (pitches.end(), chord.pitches.begin(), chord.pitches.end());
        }

        juce::ValueTree tree (ids::parts[0]);
        tree.setProperty (ids::count, (int) chords.size(), nullptr);
        tree.setProperty (ids::root, toColumn (root), nullptr);
        tree.setProperty (ids::start, toColumn (start), nullptr);
        tree.setProperty (ids::length, toColumn (length), nullptr);
        tree.setProperty (ids::voices, toColumn (voices), nullptr);
        tree.setProperty (ids::pitches, toColumn (pitches), nullptr);
        return tree;
    }

    // The feel, each setting left out at its default, as projects before it were saved.
    void writeFeel (juce::ValueTree& tree, const Feel& feel)
    {
        // A value skipped here must be the one readFeel gives for an absent property: 0 for the
        // amounts, Up for the direction. Changing the default on one side only would alter the
        // feel of saved ideas.
        if (feel.strum != 0)
            tree.setProperty (ids::strum, feel.strum, nullptr);
        if (feel.strumDirection != StrumDirection::Up)
            tree.setProperty (ids::strumDirection, (int) feel.strumDirection, nullptr);
        if (feel.humanizeTiming != 0)
            tree.setProperty (ids::humanizeTiming, feel.humanizeTiming, nullptr);
        if (feel.humanizeVelocity != 0)
            tree.setProperty (ids::humanizeVelocity, feel.humanizeVelocity, nullptr);

        // The parts humanized by name ("Chords,Drums"), when not all of them are.
        if (feel.humanizedParts != Feel {}.humanizedParts)
        {
            juce::StringArray parts;
            for (const auto part : allParts)
                if (feel.humanizedParts[(std::size_t) partIndex (part)])
                    parts.add (partInfo (part).name);
            // Written even when the text is empty: no part humanized is different from the
            // property being absent, which stands for the default set.
            tree.setProperty (ids::humanizedParts, parts.joinIntoString (","), nullptr);
        }
    }

    // An amount that is not a whole number reads as 0, one outside 0..100 is clamped.
    std::int32_t readAmount (const juce::ValueTree& tree, const juce::Identifier& id)
    {
        const auto& value = tree.getProperty (id);
        return value.isInt() ? Feel::clampAmount ((std::int32_t) value) : 0;
    }

    Feel readFeel (const juce::ValueTree& tree)
    {
        Feel feel;
        feel.strum = readAmount (tree, ids::strum);
        const auto& direction = tree.getProperty (ids::strumDirection);
        feel.strumDirection = direction.isInt() ? strumDirectionFrom ((std::int32_t) direction) : StrumDirection::Up;
        feel.humanizeTiming = readAmount (tree, ids::humanizeTiming);
        feel.humanizeVelocity = readAmount (tree, ids::humanizeVelocity);

        // Tests for the property itself, not for its text, because an empty text means that no
        // part is humanized.
        if (tree.hasProperty (ids::humanizedParts))
        {
            // The default set is cleared first, so that only the parts named are on. Names that
            // partNamed does not find are skipped.
            feel.humanizedParts = {};
            for (const auto& name : juce::StringArray::fromTokens (tree.getProperty (ids::humanizedParts).toString(), ",", {}))
                if (const auto part = partNamed (name))
                    feel.humanizedParts[(std::size_t) partIndex (*part)] = true;
        }
        return feel;
    }

    // Locked parts by name: "Chords,Bass"; left out when none is.
    void writeLocked (juce::ValueTree& tree, const std::array<bool, numParts>& locked)
    {
        juce::StringArray lockedParts;
        for (const auto part : allParts)
            if (locked[(std::size_t) partIndex (part)])
                lockedParts.add (partInfo (part).name);
        if (! lockedParts.isEmpty())
            tree.setProperty (ids::locked, lockedParts.joinIntoString (","), nullptr);
    }

    std::array<bool, numParts> readLocked (const juce::ValueTree& tree)
    {
        std::array<bool, numParts> locked {};
        // An absent property reads as empty text, which splits into no names, so nothing is
        // locked. That mirrors writeLocked, which leaves the property out in that case.
        for (const auto& name : juce::StringArray::fromTokens (tree.getProperty (ids::locked).toString(), ",", {}))
            if (const auto part = partNamed (name))
                locked[(std::size_t) partIndex (*part)] = true;
        return locked;
    }

    void appendParts (juce::ValueTree& tree, const std::vector<ChordEvent>& chords, const std::vector<NoteEvent>& melody,
                      const std::vector<NoteEvent>& bass, const std::vector<NoteEvent>& arp, const std::vector<NoteEvent>& drums)
    {
        // A part without events still gets its child, with a count of 0. The reader needs this: a
        // section lacking any of the five is refused, and so is a state lacking any but the drums.
        tree.appendChild (writeChords (chords), nullptr);
        tree.appendChild (writeNotes (ids::parts[1], melody), nullptr);
        tree.appendChild (writeNotes (ids::parts[2], bass), nullptr);
        tree.appendChild (writeNotes (ids::parts[3], arp), nullptr);
        tree.appendChild (writeNotes (ids::parts[4], drums), nullptr);
    }

    // The song's sections as the state keeps them, the shown one's entry included; nothing
    // for a state without sections, as projects before them were saved.
    void writeSections (juce::ValueTree& tree, const MusicalState& state)
    {
        if (state.sections.empty())
            return;

        juce::ValueTree sections (ids::sections);
        // The index counts the section children in the order they are appended below, so that
        // order must be kept.
        sections.setProperty (ids::shown, state.shownSection, nullptr);
        for (const auto& entry : state.sections)
        {
            juce::ValueTree section (ids::section);
            section.setProperty (ids::kind, sectionKindName (entry.section.kind), nullptr);
            section.setProperty (ids::bars, entry.section.bars, nullptr);
            // Every section carries its own locks and parts, in the same form as a state's, so the
            // same helpers write and read both.
            writeLocked (section, entry.locked);
            appendParts (section, entry.chords, entry.melody, entry.bass, entry.arp, entry.drums);
            sections.appendChild (section, nullptr);
        }
        tree.appendChild (sections, nullptr);
    }

    juce::ValueTree writeState (const MusicalState& state)
    {
        // Used for the current state and for every history entry, so whatever is added here is
        // stored up to 31 times in a full idea and counts towards the size limit.
        juce::ValueTree tree (ids::state);
        tree.setProperty (ids::key, state.key, nullptr);
        tree.setProperty (ids::mode, modeId (modeOf (state)), nullptr);
        tree.setProperty (ids::bars, state.bars, nullptr);
        tree.setProperty (ids::style, state.style, nullptr);
        tree.setProperty (ids::swing, state.swing, nullptr);

        writeLocked (tree, state.locked);

        // Written even at the normal density, unlike the voicing and the feel, which are left out
        // at their defaults.
        for (size_t i = 0; i < densityParts.size(); ++i)
            tree.setProperty (ids::densities[i], partDensityId (densityOf (state, densityParts[i])), nullptr);

        // The voicing by its name ("smooth"); left out as generated, as projects before it were.
        if (state.voicing != ChordVoicing::AsGenerated)
            tree.setProperty (ids::voicing, chordVoicingId (state.voicing), nullptr);

        writeFeel (tree, state.feel);

        // The seed as hexadecimal text, which every form of a saved tree keeps whole.
        if (state.seed != 0)
            tree.setProperty (ids::seed, juce::String::toHexString ((juce::int64) state.seed), nullptr);

        // The state's own parts are written apart from its sections. A reader that looks only for
        // the part children still finds the shown material.
        appendParts (tree, state.chords, state.melody, state.bass, state.arp, state.drums);
        writeSections (tree, state);
        return tree;
    }

    //==============================================================================
    // The columns hold what they claim to; SavedIdeaRules decides whether the notes may be kept.
    std::optional<std::vector<NoteEvent>> readNotes (const juce::ValueTree& tree)
    {
        const auto count = readCount (tree);
        if (! count)
            return std::nullopt;

        // All four columns must have the same count, which readColumn enforces, so the loop below
        // can index them together without further tests.
        const auto pitch = readColumn (tree, ids::pitch, *count);
        const auto start = readColumn (tree, ids::start, *count);
        const auto length = readColumn (tree, ids::length, *count);
        const auto velocity = readColumn (tree, ids::velocity, *count);
        if (! pitch || ! start || ! length || ! velocity)
            return std::nullopt;

        std::vector<NoteEvent> notes;
        notes.reserve ((size_t) *count);

        // The values are given by position, so their order must follow that of NoteEvent's
        // members: pitch, start, length, velocity. Swapping two would still compile, as all of
        // them are integers.
        for (size_t i = 0; i < (size_t) *count; ++i)
            notes.push_back ({ (*pitch)[i], (*start)[i], (*length)[i], (*velocity)[i] });

        // Checked once the list is complete: one note outside the rules refuses the whole part,
        // and with it the idea, rather than being dropped.
        if (! SavedIdeaRules::notesFit (notes))
            return std::nullopt;

        return notes;
    }

    // The pitches column holds as many pitches as the voices add up to, each chord's in
    // turn; SavedIdeaRules decides whether the chords may be kept.
    std::optional<std::vector<ChordEvent>> readChords (const juce::ValueTree& tree)
    {
        const auto count = readCount (tree);
        if (! count)
            return std::nullopt;

        const auto root = readColumn (tree, ids::root, *count);
        const auto start = readColumn (tree, ids::start, *count);
        const auto length = readColumn (tree, ids::length, *count);
        const auto voices = readColumn (tree, ids::voices, *count);
        if (! root || ! start || ! length || ! voices)
            return std::nullopt;

        // Summed in 64 bits, because many wide values could overflow 32 bits and wrap to a total
        // that looks valid.
        std::int64_t numPitches = 0;
        for (auto v : *voices)
            numPitches += v;

        // The total alone is not enough. Voices of 4 and -1 add up to 3 and would match a column
        // of three pitches, yet the first chord would read past its end. Hence no single value may
        // be negative, and the total must fit the int that readColumn takes.
        const bool voicesCount = std::all_of (voices->begin(), voices->end(), [] (auto v) { return v >= 0; })
                              && numPitches <= std::numeric_limits<int>::max();
        const auto pitches = voicesCount ? readColumn (tree, ids::pitches, (int) numPitches) : std::nullopt;
        if (! pitches)
            return std::nullopt;

        std::vector<ChordEvent> chords;
        chords.reserve ((size_t) *count);
        size_t nextPitch = 0;

        for (size_t i = 0; i < (size_t) *count; ++i)
        {
            ChordEvent chord;
            chord.root = (*root)[i];
            chord.start = (*start)[i];
            chord.length = (*length)[i];
            // For voices 3 and 4, the first chord takes pitches 0..2 and moves nextPitch to 3, and
            // the second takes 3..6. The slices cannot pass the end, as the column was read with
            // exactly the sum of the voices as its count.
            chord.pitches.assign (pitches->begin() + (std::ptrdiff_t) nextPitch,
                                  pitches->begin() + (std::ptrdiff_t) (nextPitch + (size_t) (*voices)[i]));
            nextPitch += (size_t) (*voices)[i];
            chords.push_back (std::move (chord));
        }

        // A chord with 0 voices gets through the slicing above with no pitches and is refused
        // here, as are gaps and overlaps between chords.
        if (! SavedIdeaRules::chordsFit (chords))
            return std::nullopt;

        return chords;
    }

    // The song's sections; a state saved without them (every project before them) is one
    // section "A", the idea. A section of a kind this version does not know reads as "A".
    bool readSections (const juce::ValueTree& tree, MusicalState& state)
    {
        if (! tree.isValid())
            return true;

        const auto& shown = tree.getProperty (ids::shown);
        if (! shown.isInt())
            return false;

        // Sections are added to the state as they are read, so after a failure it holds some of
        // them. The caller must then discard it, as readState does.
        for (const auto& child : tree)
        {
            // Children of other types are passed over rather than refused, so a later format can
            // add some.
            if (! child.hasType (ids::section))
                continue;

            const auto& bars = child.getProperty (ids::bars);
            auto chords = readChords (child.getChildWithName (ids::parts[0]));
            auto melody = readNotes (child.getChildWithName (ids::parts[1]));
            auto bass = readNotes (child.getChildWithName (ids::parts[2]));
            auto arp = readNotes (child.getChildWithName (ids::parts[3]));
            auto drums = readNotes (child.getChildWithName (ids::parts[4]));
            // The size is tested before the section is added, so one more than mostSections
            // refuses the data instead of cutting the song short. The bars are only checked for
            // type here; their value is left to stateFits.
            if (! bars.isInt() || ! chords || ! melody || ! bass || ! arp || ! drums
                || (int) state.sections.size() == arrangement::mostSections)
                return false;

            SectionParts section;
            section.section.kind = parseSectionKind (child.getProperty (ids::kind).toString()).value_or (SectionKind::A);
            section.section.bars = (std::int32_t) bars;
            section.chords = std::move (*chords);
            section.melody = std::move (*melody);
            section.bass = std::move (*bass);
            section.arp = std::move (*arp);
            section.drums = std::move (*drums);
            section.locked = readLocked (child);
            state.sections.push_back (std::move (section));
        }

        // Taken as it stands. An index outside the sections, or any but 0 when there are none, is
        // caught by the stateFits call that follows in readState.
        state.shownSection = (std::int32_t) (int) shown;
        return true;
    }

    // Settings are kept within range as their setters keep them. The style is kept
    // as it is, as its setter keeps it (a name outside the catalogue generates with
    // the default profile); a mode this version does not know reads as minor.
    std::optional<MusicalState> readState (const juce::ValueTree& tree)
    {
        if (! tree.isValid())
            return std::nullopt;

        // These four settings have been required from the start: one that is absent or of the
        // wrong type refuses the state. A number of the right type but out of range is clamped
        // instead.
        const auto& key = tree.getProperty (ids::key);
        const auto& bars = tree.getProperty (ids::bars);
        const auto& mode = tree.getProperty (ids::mode);
        const auto& style = tree.getProperty (ids::style);
        if (! key.isInt() || ! bars.isInt() || ! mode.isString() || ! style.isString())
            return std::nullopt;

        MusicalState state;
        state.key = MusicalState::clampKey ((std::int32_t) key);
        state.bars = MusicalState::clampBars ((std::int32_t) bars);
        // Goes through setMode rather than assigning the field, since stateFits later demands that
        // mode and isMinor agree.
        setMode (state, modeNamed (mode.toString()));
        state.style = style.toString();

        // Settings that later versions added: absent, they keep their defaults.
        const auto& swing = tree.getProperty (ids::swing);
        state.swing = swing.isInt() ? clampSwing ((std::int32_t) swing) : 0;

        // The pointer from densityFor is used without a test, so densityParts may name only parts
        // that have a density.
        for (size_t i = 0; i < densityParts.size(); ++i)
            *densityFor (state, densityParts[i]) = densityNamed (tree.getProperty (ids::densities[i]));

        // A voicing this version does not know reads as generated.
        state.voicing = chordVoicingNamed (tree.getProperty (ids::voicing).toString()).value_or (ChordVoicing::AsGenerated);

        state.feel = readFeel (tree);
        // An absent seed is empty text, which reads as 0, the very value the writer leaves out. A
        // negative seed survives too: -1 is written as sixteen f digits and comes back as -1.
        state.seed = (std::int64_t) tree.getProperty (ids::seed).toString().getHexValue64();

        state.locked = readLocked (tree);

        auto chords = readChords (tree.getChildWithName (ids::parts[0]));
        auto melody = readNotes (tree.getChildWithName (ids::parts[1]));
        auto bass = readNotes (tree.getChildWithName (ids::parts[2]));
        auto arp = readNotes (tree.getChildWithName (ids::parts[3]));
        if (! chords || ! melody || ! bass || ! arp)
            return std::nullopt;

        // Projects saved before the drums have none until the next generation.
        const auto drumsTree = tree.getChildWithName (ids::parts[4]);
        // Only a missing drums child counts as no drums. One that is present but damaged makes
        // readNotes return nothing, and the state is refused like one with any other broken part.
        auto drums = drumsTree.isValid() ? readNotes (drumsTree) : std::optional<std::vector<NoteEvent>> (std::vector<NoteEvent> {});
        if (! drums)
            return std::nullopt;

        state.chords = std::move (*chords);
        state.melody = std::move (*melody);
        state.bass = std::move (*bass);
        state.arp = std::move (*arp);
        state.drums = std::move (*drums);

        // Sections are read last, so that stateFits sees the finished state, with its sections and
        // shown index. It also refuses a style name over the limit, which was taken unchecked
        // above and is not cut.
        if (! readSections (tree.getChildWithName (ids::sections), state) || ! SavedIdeaRules::stateFits (state))
            return std::nullopt;

        return state;
    }

    bool readHistory (const juce::ValueTree& tree, SavedIdea& idea)
    {
        const auto& position = tree.getProperty (ids::position);
        if (! tree.isValid() || ! position.isInt())
            return false;

        for (const auto& child : tree)
        {
            if (! child.hasType (ids::entry))
                continue;

            const auto& label = child.getProperty (ids::label);
            // A bad entry refuses the whole history instead of being skipped: leaving one out
            // would shift the later entries and make the saved position point at another one.
            if (! label.isString() || ! SavedIdeaRules::nameFits (label.toString())
                || (int) idea.history.size() == StateHistory::maximumEntries)
                return false;

            auto state = readState (child.getChildWithName (ids::state));
            if (! state)
                return false;

            idea.history.push_back ({ std::move (*state), label.toString() });
        }

        // Checked only now that the number of entries is known. A negative position, one past the
        // last entry or a history without entries makes the read fail.
        idea.historyIndex = (int) position;
        return SavedIdeaRules::historyFits ((int) idea.history.size(), idea.historyIndex);
    }

    bool readPreview (const juce::ValueTree& tree, SavedIdea& idea)
    {
        const auto& loop = tree.getProperty (ids::loop);
        // The loop switch is the one switch that must be present; the others below fall back to
        // off when absent or not a bool.
        if (! tree.isValid() || ! loop.isBool())
            return false;

        idea.loopEnabled = (bool) loop;

        // Later additions: a project saved before them reads as off.
        idea.hostSync = tree.getProperty (ids::hostSync).isBool() && (bool) tree.getProperty (ids::hostSync);
        idea.midiOut = tree.getProperty (ids::midiOut).isBool() && (bool) tree.getProperty (ids::midiOut);
        idea.keys = tree.getProperty (ids::keys).isBool() && (bool) tree.getProperty (ids::keys);
        // Any other text, or none, selects the idea's own map, which is why the writer stores this
        // only for the other kind.
        idea.keyMap = tree.getProperty (ids::keyMap).toString() == "scale" ? KeyMapKind::Scale : KeyMapKind::Idea;
        idea.song = tree.getProperty (ids::song).isBool() && (bool) tree.getProperty (ids::song);

        for (size_t i = 0; i < idea.parts.size(); ++i)
        {
            const auto part = tree.getChildWithName (ids::parts[i]);

            // A part added since the project was saved starts as a new idea's does.
            if (! part.isValid() && allParts[i] == Part::Drums)
            {
                idea.parts[i] = { 1.0f, PreviewPlayer::initialSoundOf (allParts[i]) };
                continue;
            }

            const auto& volume = part.getProperty (ids::volume);
            const auto& sound = part.getProperty (ids::sound);
            // The writer's float is held as a double. An int is accepted as well, so a whole
            // volume such as 1 is not refused for its type.
            if (! (volume.isDouble() || volume.isInt()) || ! sound.isInt())
                return false;

            // Out-of-range values are limited here rather than refused, as with the key and the
            // length of a state.
            idea.parts[i].volume = PreviewPlayer::limitVolume ((float) (double) volume);
            idea.parts[i].sound = clampPreviewSound ((int) sound);
        }

        return true;
    }
}

// The trees of the largest idea (the idea; its state with five parts and sixteen sections of
// five parts; the history, each entry with such a state; the preview with five parts) stay
// within what the reader's guard takes.
namespace
{
    // Six for the state and its five parts, one for the list of sections, then six for each
    // section and its parts: with 16 sections, 6 + 1 + 96 = 103.
    constexpr int treesOfLargestState = 6 + 1 + arrangement::mostSections * 6;
}
// In order: the root, the current state, the history, its entries each with a state, and the
// preview with its five parts. For 30 entries that is 1 + 103 + 1 + 30 * 104 + 6 = 3231 trees.
// Without this check, a raised limit or a new child tree could let the writer save a project that
// the reader's guard then refuses.
static_assert (1 + treesOfLargestState + 1 + StateHistory::maximumEntries * (1 + treesOfLargestState) + 6
               <= ValueTreeGuard::Limits {}.maximumTrees);

//==============================================================================
juce::ValueTree SavedIdeaTree::write (const SavedIdea& idea)
{
    // Nothing is checked or clamped in this function. The idea should already be within
    // SavedIdeaRules, as writeRestorable makes it before calling, or read may refuse the result.
    juce::ValueTree history (ids::history);
    history.setProperty (ids::position, idea.historyIndex, nullptr);

    // Entries keep their order, since the saved position is an index into them.
    for (const auto& entry : idea.history)
    {
        juce::ValueTree entryTree (ids::entry);
        entryTree.setProperty (ids::label, entry.label, nullptr);
        entryTree.appendChild (writeState (entry.state), nullptr);
        history.appendChild (entryTree, nullptr);
    }

    juce::ValueTree preview (ids::preview);
    // Loop is written whatever its value because readPreview insists on it. The switches written
    // only when on can be left out, as absent reads as off.
    preview.setProperty (ids::loop, idea.loopEnabled, nullptr);
    preview.setProperty (ids::hostSync, idea.hostSync, nullptr);
    preview.setProperty (ids::midiOut, idea.midiOut, nullptr);
    if (idea.keys)
        preview.setProperty (ids::keys, true, nullptr);
    if (idea.keyMap != KeyMapKind::Idea)
        preview.setProperty (ids::keyMap, "scale", nullptr);
    if (idea.song)
        preview.setProperty (ids::song, true, nullptr);

    // The index pairs a part's settings with its name, so ids::parts and SavedIdea::parts must
    // keep the same order. The reader then finds the children by name.
    for (size_t i = 0; i < idea.parts.size(); ++i)
    {
        juce::ValueTree part (ids::parts[i]);
        part.setProperty (ids::volume, idea.parts[i].volume, nullptr);
        part.setProperty (ids::sound, idea.parts[i].sound, nullptr);
        preview.appendChild (part, nullptr);
    }

    juce::ValueTree tree (ids::idea);
    // Empty folders are left out, and the reader leaves the field empty when the property is
    // absent.
    if (idea.exportFolder.isNotEmpty())
        tree.setProperty (ids::exportFolder, idea.exportFolder, nullptr);
    if (idea.importFolder.isNotEmpty())
        tree.setProperty (ids::importFolder, idea.importFolder, nullptr);
    tree.appendChild (writeState (idea.state), nullptr);
    tree.appendChild (history, nullptr);
    tree.appendChild (preview, nullptr);
    return tree;
}

std::optional<SavedIdea> SavedIdeaTree::read (const juce::ValueTree& tree)
{
    // An invalid tree has no type, so data that could not be parsed into a tree is refused here as
    // well.
    if (! tree.hasType (ids::idea))
        return std::nullopt;

    SavedIdea idea;
    auto state = readState (tree.getChildWithName (ids::state));

    // The history and preview readers fill `idea` directly and may stop halfway. That never
    // reaches the caller, because any failure returns nothing instead of the partial idea.
    if (! state || ! readHistory (tree.getChildWithName (ids::history), idea)
        || ! readPreview (tree.getChildWithName (ids::preview), idea))
        return std::nullopt;

    idea.state = std::move (*state);

    // Only remembered: the folder chooser starts there, and the user confirms it.
    const auto& exportFolder = tree.getProperty (ids::exportFolder);
    // A folder that does not fit is forgotten and the idea is still restored, unlike a bad state,
    // history or preview. The export folder is checked for length only.
    if (exportFolder.isString() && SavedIdeaRules::pathFits (exportFolder.toString()))
        idea.exportFolder = exportFolder.toString();

    // Likewise for the import chooser; a project saved before it was kept has none.
    const auto& importFolder = tree.getProperty (ids::importFolder);
    // Stricter than the export folder: a relative path is dropped too.
    if (importFolder.isString() && SavedIdeaRules::folderFits (importFolder.toString()))
        idea.importFolder = importFolder.toString();

    return idea;
}
