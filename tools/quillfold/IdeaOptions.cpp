/*
 * Reads the command-line options that describe an idea, generates the idea from them, and writes
 * settings back out as arguments. The parse functions turn one text into one value, or return
 * nothing and set the error; parseIdeaCommandArguments drives them over the whole line and fills
 * an IdeaSettings. That object also remembers which options were given and which part file came
 * last, because later options and checks depend on both. Generation copies the settings into a
 * fresh state, imports and locks parts read from files, and then runs the generator from the seed.
 */
#include "IdeaOptions.h"
#include "FeelOptions.h"

#include "model/MusicText.h"

#include "generation/IdeaGenerator.h"
#include "generation/StyleCatalogue.h"
#include "export/MidiImport.h"
#include "session/IdeaCode.h"

#include <algorithm>

#include <limits>

namespace quillfold
{
    namespace
    {

        // The editor offers the twelve pitch classes as 48..59.
        constexpr std::int32_t pitchClassBase = 48;
        // Limits come from MusicalState, so the checks, the error messages and the usage text
        // below change along with the model.
        constexpr auto lowestKey = MusicalState::lowestKey, highestKey = MusicalState::highestKey;
        constexpr auto fewestBars = MusicalState::fewestBars, mostBars = MusicalState::mostBars;
    }

    // A name is tried before a number and lands in the octave from 48: F# is pitch class 6 and
    // gives 54. A number keeps its own octave, so 66 stays 66.
    std::optional<std::int32_t> parseKey (const juce::String& text, juce::String& error)
    {
        if (const auto pitchClass = pitchClassNamed (text))
            return pitchClassBase + *pitchClass;

        const auto number = parseWholeNumber (text);
        if (! number.has_value())
        {
            error = "--key " + quoted (text) + " is neither a pitch class (" + pitchClassNames().joinIntoString (", ")
                  + ", or with flats Db, Eb, Gb, Ab, Bb) nor a MIDI note number from " + juce::String (lowestKey) + " to " + juce::String (highestKey);
            return std::nullopt;
        }

        // The range is checked on the wide number, before the cast to 32 bits, so a huge value
        // cannot wrap round into the allowed range.
        if (*number < lowestKey || *number > highestKey)
        {
            error = "--key " + text + " is out of range: a MIDI note number must be from " + juce::String (lowestKey) + " to "
                  + juce::String (highestKey) + " (or give a pitch class such as F#)";
            return std::nullopt;
        }

        return (std::int32_t) *number;
    }

    std::optional<Mode> parseMode (const juce::String& text, juce::String& error)
    {
        // Gathers the names while comparing, so the list is complete by the time the loop ends
        // without a match and the error needs it.
        juce::StringArray ids;
        for (std::int32_t i = 0; i < modeCount; ++i)
        {
            const auto mode = modeFromIndex (i);
            if (text.equalsIgnoreCase (modeId (mode)))
                return mode;
            ids.add (modeId (mode));
        }

        error = "--mode " + quoted (text) + " is not a mode: use one of " + ids.joinIntoString (", ");
        return std::nullopt;
    }

    namespace
    {
        std::optional<PartDensity> densityNamed (const juce::String& text)
        {
            // The names and partDensityFromIndex must share one order, as the position of the
            // match becomes the density.
            for (std::int32_t i = 0; i < partDensityCount; ++i)
                if (text.equalsIgnoreCase (partDensityNames()[i]))
                    return partDensityFromIndex (i);
            return std::nullopt;
        }
    }

    std::optional<PartDensities> parseDensity (const juce::String& text, juce::String& error)
    {
        // Shared by the failing paths: it sets the error, quoting the whole text and not just the
        // faulty item, and gives back the empty result.
        const auto fail = [&]
        {
            error = "--density " + quoted (text) + " is not a density: give sparse, normal or busy for the melody, bass "
                    "and arp, or parts such as melody=busy,drums=sparse (parts: melody, bass, arp, drums)";
            return std::nullopt;
        };

        // A bare density is the pitched parts', as it was before there were drums, so that a
        // command line keeps giving the same idea; the drums take theirs by name.
        if (const auto all = densityNamed (text))
            return PartDensities { *all, *all, *all, PartDensity::Normal };

        // Parts that are not named keep the defaults of PartDensities. The items are applied from
        // left to right, so in melody=busy,melody=sparse the last one wins. A bad item discards
        // the earlier ones too, since they sit in this local value.
        PartDensities densities;
        const auto items = juce::StringArray::fromTokens (text, ",", "");
        // Empty text splits into no items at all; without this check it would pass as a valid
        // setting with every default.
        if (items.isEmpty())
            return fail();

        for (const auto& item : items)
        {
            const auto part = item.upToFirstOccurrenceOf ("=", false, false).trim();
            // Splits at the first equals sign and trims both sides, so "melody = busy" is accepted
            // as well.
            const auto value = densityNamed (item.fromFirstOccurrenceOf ("=", false, false).trim());
            if (! item.contains ("=") || ! value.has_value())
                return fail();

            if (part.equalsIgnoreCase ("melody"))    densities.melody = *value;
            else if (part.equalsIgnoreCase ("bass")) densities.bass = *value;
            else if (part.equalsIgnoreCase ("arp"))  densities.arp = *value;
            else if (part.equalsIgnoreCase ("drums")) densities.drums = *value;
            else return fail();
        }

        return densities;
    }

    std::optional<std::int32_t> parseSwing (const juce::String& text, juce::String& error)
    {
        // Trailing percent signs are dropped, so 50 and 50% both give 50.
        const auto number = parseWholeNumber (text.trimCharactersAtEnd ("%"));
        if (! number.has_value() || *number < minSwing || *number > maxSwing)
        {
            // The bounds are spelled out in this message, while the check uses minSwing and
            // maxSwing; change them together.
            error = "--swing " + quoted (text) + " is not a swing amount: give a whole percentage from 0 to 75";
            return std::nullopt;
        }

        return (std::int32_t) *number;
    }

    std::optional<ChordVoicing> parseVoicing (const juce::String& text, juce::String& error)
    {
        // The text is lowered first so that capitals are accepted, as they are for modes and
        // densities. On failure the empty optional is itself the result, with the error set beside
        // it.
        const auto voicing = chordVoicingNamed (text.toLowerCase());
        if (! voicing.has_value())
            error = "--voicing " + quoted (text) + " is not a voicing: give as-generated, smooth, close or open";

        return voicing;
    }

    // The reverse of the option parsers for a state's settings. Density, swing and voicing are
    // left out at their defaults. The seed and any part files are not included; partFileArguments
    // covers the files.
    juce::String settingsArguments (const MusicalState& state)
    {
        juce::String text;
        // The key is written as a number because a name would lose the octave: 66 written as F#
        // would be read back as 54.
        text << "--key " << state.key << " --mode " << modeId (modeOf (state)) << " --bars " << state.bars
             << " --style " << quoted (state.style);

        juce::StringArray densities;
        const bool pitchedNormal = state.melodyDensity == PartDensity::Normal && state.bassDensity == PartDensity::Normal
                                && state.arpDensity == PartDensity::Normal;
        // The pitched parts are named together as soon as one of them differs: a busy melody alone
        // gives melody=busy,bass=normal,arp=normal. Drums are added separately, so busy drums
        // alone give just drums=busy.
        if (! pitchedNormal)
            densities.add ("melody=" + partDensityId (state.melodyDensity) + ",bass=" + partDensityId (state.bassDensity)
                           + ",arp=" + partDensityId (state.arpDensity));
        if (state.drumsDensity != PartDensity::Normal)
            densities.add ("drums=" + partDensityId (state.drumsDensity));
        if (! densities.isEmpty())
            text << " --density " << densities.joinIntoString (",");

        if (state.swing != 0)
            text << " --swing " << state.swing;

        if (state.voicing != ChordVoicing::AsGenerated)
            text << " --voicing " << chordVoicingId (state.voicing);

        text << feelArguments (state.feel);
        return text;
    }

    std::optional<std::int32_t> parseBars (const juce::String& text, juce::String& error)
    {
        const auto number = parseWholeNumber (text);
        if (! number.has_value())
        {
            error = "--bars " + quoted (text) + " is not a whole number (" + juce::String (fewestBars) + " to " + juce::String (mostBars) + ")";
            return std::nullopt;
        }

        // Separate from the check above so that the message can tell a number out of range from
        // text that is no number.
        if (*number < fewestBars || *number > mostBars)
        {
            error = "--bars " + text + " is out of range: give " + juce::String (fewestBars) + " to " + juce::String (mostBars) + " bars";
            return std::nullopt;
        }

        return (std::int32_t) *number;
    }

    std::optional<juce::String> parseStyle (const juce::String& text, juce::String& error)
    {
        // The text is returned unchanged, since a match means it already is the style's name as
        // the catalogue spells it.
        if (findStyleIndex (text) >= 0)
            return text;

        juce::StringArray names;
        for (const auto& name : styleNames())
            names.add (quoted (name));

        error = "unknown style " + quoted (text) + " (names are case-sensitive); choose one of: " + names.joinIntoString (", ");
        return std::nullopt;
    }

    std::optional<std::int32_t> parseTrack (const juce::String& text, juce::String& error)
    {
        const auto number = parseWholeNumber (text);
        // Tracks count from 1. The upper limit guards the cast below: a larger number would not
        // fit in 32 bits. Whether the file has such a track is not known until it is imported.
        if (! number.has_value() || *number < 1 || *number > std::numeric_limits<std::int32_t>::max())
        {
            error = "--track " + quoted (text) + " is not a track number: give a whole number from 1 "
                    "(quillfold tracks FILE lists a file's tracks)";
            return std::nullopt;
        }

        return (std::int32_t) *number;
    }

    std::optional<std::int32_t> parseFromBar (const juce::String& text, juce::String& error)
    {
        // Far past any song's end, and small enough to count steps in.
        constexpr juce::int64 lastBar = 1000000;

        const auto number = parseWholeNumber (text);
        // As with tracks, the count starts at 1, and the limit is tested before narrowing.
        if (! number.has_value() || *number < 1 || *number > lastBar)
        {
            error = "--from-bar " + quoted (text) + " is not a bar number: give a whole number from 1 to "
                    + juce::String (lastBar) + " (quillfold tracks FILE shows where each track plays)";
            return std::nullopt;
        }

        return (std::int32_t) *number;
    }

    std::optional<juce::int64> parseSeed (const juce::String& text, juce::String& error)
    {
        // Whatever parses is accepted; unlike the other numbers, a seed has no range of its own
        // and keeps its 64 bits.
        const auto number = parseWholeNumber (text);
        if (! number.has_value())
            error = "--seed " + quoted (text) + " is not a whole number that fits in 64 bits";
        return number;
    }

    namespace
    {
        // The settings of an idea code, as --code gives them.
        OptionParse readCode (ArgumentCursor& cursor, IdeaSettings& settings, juce::String& error)
        {
            const auto value = cursor.takeValue (error);
            if (! value.has_value())
                return OptionParse::failed;

            const auto read = readIdeaCode (*value, error);
            if (! read.has_value())
            {
                // Puts the option and the code in front of the reason that readIdeaCode left in
                // the error.
                error = "--code " + quoted (*value) + ": " + error;
                return OptionParse::failed;
            }

            // Nothing is copied until the code has been read in full, so a bad code leaves the
            // settings as they were.
            const auto& state = read->settings;
            settings.key = state.key;
            settings.mode = modeOf (state);
            settings.bars = state.bars;
            settings.style = state.style;
            settings.density = { state.melodyDensity, state.bassDensity, state.arpDensity, state.drumsDensity };
            settings.swing = state.swing;
            settings.voicing = state.voicing;
            settings.feel = state.feel;
            // With the seed filled in, resolveSeed treats it as given and does not draw a new one.
            settings.seed = state.seed;
            // Text in this field is the sign that --code was used; the check against other options
            // and takeCodeSections both go by it.
            settings.code = *value;
            settings.codeSections = read->sections;
            return OptionParse::parsed;
        }
    }

    // Every idea option but --code.
    static OptionParse parseSettingOption (ArgumentCursor& cursor, IdeaSettings& settings, juce::String& error);

    // Handles --code itself and passes everything else on, noting the name of each option that was
    // recognised. Part files, --track and --from-bar are noted too, so they cannot be combined
    // with --code either.
    OptionParse parseIdeaOption (ArgumentCursor& cursor, IdeaSettings& settings, juce::String& error)
    {
        // The name has to be taken before parsing, because taking a value moves the cursor on.
        const auto name = cursor.optionName();
        if (name == "--code")
            return readCode (cursor, settings, error);

        const auto parse = parseSettingOption (cursor, settings, error);
        if (parse != OptionParse::notThisOption)
            settings.settingOptions.addIfNotAlreadyThere (name);
        return parse;
    }

    static OptionParse parseSettingOption (ArgumentCursor& cursor, IdeaSettings& settings, juce::String& error)
    {
        const auto name = cursor.optionName();

        // The common path of the options with a single value: take the value, parse it, store it.
        // The field is assigned after both steps have succeeded, so a failure leaves it alone. The
        // generic parameters let it serve plain fields and optional ones such as a part's track.
        const auto read = [&] (auto parse, auto& field)
        {
            const auto value = cursor.takeValue (error);
            if (! value.has_value())
                return OptionParse::failed;

            const auto parsed = parse (*value, error);
            if (! parsed.has_value())
                return OptionParse::failed;

            field = *parsed;
            return OptionParse::parsed;
        };

        if (name == "--key")   return read (parseKey, settings.key);
        if (name == "--mode")  return read (parseMode, settings.mode);
        if (name == "--density") return read (parseDensity, settings.density);
        if (name == "--swing") return read (parseSwing, settings.swing);
        if (name == "--voicing") return read (parseVoicing, settings.voicing);
        if (name == "--bars")  return read (parseBars, settings.bars);
        if (name == "--style") return read (parseStyle, settings.style);
        if (name == "--seed")  return read (parseSeed, settings.seed);

        // These two fill in parts of the same feel object and report success as a bool, so they
        // don't fit the helper above.
        if (name == "--strum" || name == "--humanize")
        {
            const auto value = cursor.takeValue (error);
            if (! value.has_value())
                return OptionParse::failed;
            const bool parsed = name == "--strum" ? parseStrum (*value, settings.feel, error)
                                                  : parseHumanize (*value, settings.feel, error);
            return parsed ? OptionParse::parsed : OptionParse::failed;
        }

        // The option names come from the part table, so a part added there gets its file option
        // without a change here.
        for (const auto& info : partTable)
        {
            if (name == "--" + juce::String (info.toolName))
            {
                const auto file = takeOutputPath (cursor, "a MIDI file", error);
                if (! file.has_value())
                    return OptionParse::failed;
                settings.partFiles[static_cast<std::size_t> (partIndex (info.part))] = *file;
                // A new file for a part forgets the track and bar chosen for the earlier one:
                // after --chords a.mid --track 3 --chords b.mid, b.mid has no chosen track.
                settings.partTracks[static_cast<std::size_t> (partIndex (info.part))].reset();
                settings.partFirstBars[static_cast<std::size_t> (partIndex (info.part))].reset();
                // Makes this the part that a following --track or --from-bar belongs to.
                settings.lastPartFile = info.part;
                return OptionParse::parsed;
            }
        }

        if (name == "--track")
        {
            if (! settings.lastPartFile.has_value())
            {
                error = "--track picks a track of the MIDI file named before it: give it after --chords, --melody, --bass, --arp or --drums FILE";
                cursor.advance();
                return OptionParse::failed;
            }
            // Applies to the latest file: in --chords a.mid --melody b.mid --track 2, the melody
            // gets track 2 and the chords keep the automatic choice.
            return read (parseTrack, settings.partTracks[static_cast<std::size_t> (partIndex (*settings.lastPartFile))]);
        }

        if (name == "--from-bar")
        {
            if (! settings.lastPartFile.has_value())
            {
                error = "--from-bar picks the bar a MIDI file is read from: give it after --chords, --melody, --bass, --arp or --drums FILE";
                cursor.advance();
                return OptionParse::failed;
            }
            return read (parseFromBar, settings.partFirstBars[static_cast<std::size_t> (partIndex (*settings.lastPartFile))]);
        }

        // Nothing has been taken from the cursor on this path, so the caller can still try the
        // same argument as something else.
        return OptionParse::notThisOption;
    }

    // Goes through the arguments once, offering each to the idea options, then to help, then to
    // the command's own reader; what none of them takes is an error. Settings read before a
    // failure stay in `idea`, so the caller should not use it after false.
    bool parseIdeaCommandArguments (const juce::StringArray& args, const juce::String& commandName, IdeaSettings& idea,
                                    bool& help, const OwnOptionReader& readOwnOption, juce::String& error)
    {
        ArgumentCursor cursor (args);

        while (! cursor.atEnd())
        {
            // Idea options come first, so a command cannot give one of their names a meaning of
            // its own.
            auto parse = parseIdeaOption (cursor, idea, error);
            // After a success the cursor has moved on and this is the next argument's name, which
            // goes unused. It matters when nothing was taken, as it then names the current
            // argument. The test for the end covers the last option on the line.
            const auto name = cursor.atEnd() ? juce::String() : cursor.optionName();

            if (parse == OptionParse::notThisOption && (name == "--help" || name == "-h"))
            {
                // Help does not end the loop, so a mistake later on the line is still reported as
                // an error.
                help = true;
                cursor.advance();
                continue;
            }

            if (parse == OptionParse::notThisOption)
                parse = readOwnOption (name, cursor, error);

            if (parse == OptionParse::failed)
                return false;

            if (parse == OptionParse::notThisOption)
            {
                error = (name.startsWith ("-") ? "unknown option " : "unexpected argument ") + quoted (cursor.current())
                      + " (see quillfold " + commandName + " --help)";
                return false;
            }
        }

        // Checked after the loop so that it makes no difference whether --code comes before or
        // after the other options.
        if (idea.code.isNotEmpty() && ! idea.settingOptions.isEmpty())
        {
            error = "--code gives every setting of the idea: leave out " + idea.settingOptions.joinIntoString (", ");
            return false;
        }

        return true;
    }

    // Meant to run once the arguments are read, with `sections` holding what --sections gave, if
    // anything. Without a code it changes nothing.
    bool takeCodeSections (const IdeaSettings& settings, std::optional<Arrangement>& sections, juce::String& error)
    {
        if (settings.code.isEmpty())
            return true;

        // Refused even when the code holds no sections, because the code describes the whole idea,
        // including that it has none.
        if (sections.has_value())
        {
            error = "--code gives the song's sections too: leave out --sections";
            return false;
        }

        // An empty list is not passed on, so `sections` stays unset for an idea that is not a
        // song.
        if (! settings.codeSections.empty())
            sections = settings.codeSections;
        return true;
    }

    juce::String ideaCodeOf (const MusicalState& idea, const std::optional<Arrangement>& sections)
    {
        // The leading :: picks the global function of the same name over this one. It takes a
        // plain arrangement, so unset sections go in as an empty one.
        return ::ideaCodeOf (idea, sections.value_or (Arrangement {}));
    }

    juce::String codeLine (const MusicalState& idea, const IdeaSettings& settings, const std::optional<Arrangement>& sections)
    {
        // A default-constructed File stands for "no file given" throughout these settings. One
        // real file is enough to add the remark, since the code describes settings and a seed but
        // not imported notes.
        const auto hasFiles = std::any_of (settings.partFiles.begin(), settings.partFiles.end(),
                                           [] (const juce::File& file) { return file != juce::File(); });
        return "code: " + ideaCodeOf (idea, sections) + (hasFiles ? " (the idea as generated, without the parts read from files)" : "") + "\n";
    }

    // Also used for the MIDI files that are read, with `what` completing the error message. The
    // result is a full path, so it no longer depends on the working folder.
    std::optional<juce::File> takeOutputPath (ArgumentCursor& cursor, const juce::String& what, juce::String& error)
    {
        const auto name = cursor.optionName();
        const auto value = cursor.takeValue (error);
        if (! value.has_value())
            return std::nullopt;

        // An empty value would otherwise resolve to the working folder itself.
        if (value->isEmpty())
        {
            error = name + " needs " + what;
            return std::nullopt;
        }

        // A relative path is taken from the working folder; getChildFile returns an absolute one
        // as it stands.
        return juce::File::getCurrentWorkingDirectory().getChildFile (*value);
    }

    IdeaSeed resolveSeed (const IdeaSettings& settings)
    {
        // The flag tells the caller whether the seed was drawn here, true, or came from the
        // options, false.
        if (settings.seed.has_value())
            return { *settings.seed, false };

        return { chooseSeed(), true };
    }

    juce::String modeChoices()
    {
        // Built from the same index loop as parseMode, so the choices shown are the ones it
        // accepts.
        juce::StringArray ids;
        for (std::int32_t i = 0; i < modeCount; ++i)
            ids.add (modeId (modeFromIndex (i)));
        return ids.joinIntoString ("|");
    }

    juce::String ideaOptionsUsage()
    {
        // Key and bar limits, their defaults, the pitch classes and the style names are filled in
        // from the code. The mode names, the swing range, the number of styles and the remaining
        // defaults are plain text and have to be edited by hand when those change.
        return "  --key KEY       pitch class " + pitchClassNames().joinIntoString (", ") + " (as MIDI notes 48..59;\n"
               "                  flats too: Db, Eb, Gb, Ab, Bb) or a MIDI note number " + juce::String (lowestKey) + ".."
                   + juce::String (highestKey) + " (default F#, " + juce::String (MusicalState::defaultKey) + ")\n"
               "  --mode MODE     minor, major, dorian, phrygian, lydian, mixolydian or harmonic-minor\n"
               "                  (default minor)\n"
               "  --bars N        length in bars, " + juce::String (fewestBars) + ".." + juce::String (mostBars)
                   + " (default " + juce::String (MusicalState::defaultBars) + ")\n"
               "  --style NAME    one of the twenty style names (default \"Liquid DnB\"):\n"
               "                  " + styleNames().joinIntoString (", ") + "\n"
               "  --density D     how busy the parts are: sparse, normal or busy for the melody, bass and\n"
               "                  arpeggio, or per part, e.g. melody=busy,bass=sparse,drums=busy (parts:\n"
               "                  melody, bass, arp, drums; default normal)\n"
               "  --swing N       delay of every off-beat sixteenth, 0..75 % of a sixteenth (default 0)\n"
               "  --voicing V     how the chords are voiced: as-generated (default); smooth, each chord\n"
               "                  moving its voices least from the one before; close, root position in\n"
               "                  one octave; open, the close voicing spread by drop 2\n"
             + feelOptionsUsage()
             + "  --seed N        seed of the random source; the same settings and seed give the same idea\n"
               "                  (default: a random seed, which is printed)\n"
               "  --code CODE     the idea of an idea code, as the plug-in shows it and the tool prints it\n"
               "                  (\"code: QF1-F#m-8-LDNB-...\"): its settings, seed and song sections, so\n"
               "                  that it gives the same idea exactly; instead of the options above and\n"
               "                  --sections, with which it may not be combined\n"
               "  --chords FILE   take the chords from a MIDI file (also its key, mode and length) and\n"
               "                  generate the other parts around them; likewise --melody, --bass, --arp\n"
               "                  and --drums (the drums: notes on channel 10, or a track named Drums).\n"
               "                  Of a file of several tracks the one that suits the part is read, as\n"
               "                  quillfold tracks FILE shows: up to 32 bars of it, from the first bar\n"
               "                  it plays in.\n"
               "  --track N       after --chords, --melody, --bass, --arp or --drums FILE: read that\n"
               "                  file's track N instead (from 1, as quillfold tracks FILE lists them)\n"
               "  --from-bar N    after --chords, --melody, --bass, --arp or --drums FILE: read from the\n"
               "                  file's bar N instead (from 1; quillfold tracks FILE shows where each\n"
               "                  track plays)\n";
    }

    juce::int64 chooseSeed()
    {
        // The mask clears the sign bit, which leaves 0 up to the largest 64-bit value; a draw of
        // -1 becomes 9223372036854775807. A printed seed thus never starts with a minus sign that
        // could look like an option.
        return juce::Random::getSystemRandom().nextInt64() & std::numeric_limits<juce::int64>::max();
    }

    // A state with the options' settings and no parts yet.
    static MusicalState stateWithSettings (const IdeaSettings& settings)
    {
        MusicalState state;
        state.key = settings.key;
        setMode (state, settings.mode);
        state.melodyDensity = settings.density.melody;
        state.bassDensity = settings.density.bass;
        state.arpDensity = settings.density.arp;
        state.drumsDensity = settings.density.drums;
        // parseSwing has already refused values out of range; the clamp also covers a swing that
        // reached the settings another way, such as from an idea code.
        state.swing = clampSwing (settings.swing);
        state.voicing = settings.voicing;
        state.feel = settings.feel;
        state.bars = settings.bars;
        state.style = settings.style;
        return state;
    }

    // Ignores any part files in the settings. The random source is created afresh from the seed,
    // so the result depends on the arguments alone and not on earlier calls.
    MusicalState generateIdea (const IdeaSettings& settings, juce::int64 seed)
    {
        auto state = stateWithSettings (settings);

        juce::Random random (seed);
        generateAllParts (state, random);
        return state;
    }

    // " Its tracks with notes: 3. Strings, 4. Bass." for an error about a track number: those
    // the part can read (a track of drums alone only the drums); empty when the file cannot
    // be read or holds no such notes.
    static juce::String tracksWithNotes (const juce::File& file, Part part)
    {
        juce::StringArray tracks;
        for (const auto& track : listMidiTracks (file))
            if (part == Part::Drums || ! track.onlyDrums)
                tracks.add (juce::String (track.number) + (track.name.isNotEmpty() ? ". " + track.name : juce::String()));

        return tracks.isEmpty() ? juce::String() : " Its tracks with notes: " + tracks.joinIntoString (", ") + ".";
    }

    // Reads the given part files into the state and lets the generator fill in the rest. The first
    // file that cannot be imported ends the call with nothing returned, even if earlier ones were
    // read.
    std::optional<MusicalState> generateIdeaAround (const IdeaSettings& settings, juce::int64 seed, juce::String& error,
                                                    std::optional<ChordsFileKey>* chordsKey)
    {
        const auto hasFiles = std::any_of (settings.partFiles.begin(), settings.partFiles.end(),
                                           [] (const juce::File& file) { return file != juce::File(); });
        // Without files this is plain generation, and chordsKey is left as the caller set it.
        if (! hasFiles)
            return generateIdea (settings, seed);

        auto state = stateWithSettings (settings);

        // Chords first: their length and key are the idea's.
        for (const auto part : allParts)
        {
            const auto& file = settings.partFiles[static_cast<std::size_t> (partIndex (part))];
            if (file == juce::File())
                continue;

            const auto track = settings.partTracks[static_cast<std::size_t> (partIndex (part))];
            const auto firstBar = settings.partFirstBars[static_cast<std::size_t> (partIndex (part))];
            // An unset track or bar leaves the choice to the import.
            const auto result = importMidiPart (file, part, track, firstBar);
            if (! result.imported.has_value())
            {
                error = quoted (file.getFullPathName()) + ": " + result.error;
                // The list of tracks helps when a track number was asked for; for an automatic
                // choice the import's own reason stands alone.
                if (track.has_value())
                    error += tracksWithNotes (file, part);
                return std::nullopt;
            }
            // Each import builds on the state left by the one before, so the order of the parts
            // matters.
            state = withImportedPart (state, *result.imported);
            // The lock has to be set before generateAllParts runs, so that the imported notes are
            // kept and the other parts are made around them.
            setLocked (state, part, true);

            // Reports what the chords file itself gave, and whether its key was stated there. It
            // stays untouched when the chords were not read from a file.
            if (part == Part::Chords && chordsKey != nullptr)
                *chordsKey = ChordsFileKey { result.imported->key, result.imported->mode, result.imported->keyFromFile };
        }

        juce::Random random (seed);
        generateAllParts (state, random);
        return state;
    }

    // Writes the part files back as options, for use beside settingsArguments. Full paths keep the
    // arguments valid from another folder.
    juce::String partFileArguments (const IdeaSettings& settings)
    {
        juce::String text;
        for (const auto& info : partTable)
        {
            const auto& file = settings.partFiles[static_cast<std::size_t> (partIndex (info.part))];
            if (file != juce::File())
                text << " --" << info.toolName << " " << quoted (file.getFullPathName());
            // Track and bar directly follow their own file, because the parser ties them to the
            // file named last.
            if (const auto track = settings.partTracks[static_cast<std::size_t> (partIndex (info.part))]; file != juce::File() && track.has_value())
                text << " --track " << *track;
            if (const auto bar = settings.partFirstBars[static_cast<std::size_t> (partIndex (info.part))]; file != juce::File() && bar.has_value())
                text << " --from-bar " << *bar;
        }
        return text;
    }

    juce::String keyName (std::int32_t key, Mode mode)
    {
        // The key serves as both the note to name and the tonic, so the spelling suits the key and
        // mode.
        const auto name = pitchClassName (key, key, mode);
        // From 48 to 59 the name alone is enough, as parseKey reads it back to the same number.
        // Outside that octave the number is added: 54 gives F#, while 66 gives F# (66).
        if (key >= pitchClassBase && key < pitchClassBase + 12)
            return name;

        return name + " (" + juce::String (key) + ")";
    }
}
