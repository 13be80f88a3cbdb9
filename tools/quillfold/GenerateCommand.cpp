// quillfold generate: one idea from the settings and a seed, printed as JSON or
// as a short summary, and optionally written as MIDI files: one per part and
// one combined file of all five.

#include "analysis/ChordNaming.h"
#include "model/MusicText.h"
#include "CommandLine.h"
#include "IdeaFiles.h"
#include "IdeaJson.h"
#include "IdeaOptions.h"
#include "SectionsOption.h"
#include "Subcommands.h"

#include "generation/ChordAlternatives.h"

#include <algorithm>

#include <iostream>

namespace quillfold
{
    namespace
    {
        // What parseGenerateOptions found on the command line, as runGenerate uses it. The
        // optional members tell an option that was not given from one that was.
        struct GenerateOptions
        {
            IdeaSettings idea;
            bool json = false;
            // Without a folder no files are written and the idea is only printed.
            std::optional<juce::File> outFolder;
            bool help = false;
            std::optional<int> alternativesOf;                       // --alternatives N: chord N, from 1
            std::vector<std::pair<int, juce::String>> swaps;         // --swap N=NAME, in the order given
            std::optional<Arrangement> sections;                     // --sections: the song of the idea
        };

        // "N": a chord number from 1.
        std::optional<int> chordNumber (const juce::String& text)
        {
            const auto number = parseWholeNumber (text);
            // The upper limit lies well inside the range of int, so the cast below keeps the
            // value. Whether the idea has such a chord is not known until it is generated;
            // missingChord checks that later.
            if (! number.has_value() || *number < 1 || *number > 100000)
                return std::nullopt;
            return (int) *number;
        }

        // Hands the arguments to parseIdeaCommandArguments together with a callback for the
        // options that belong to this subcommand. The callback answers parsed, failed with err
        // set, or notThisOption for a name it does not know.
        std::optional<GenerateOptions> parseGenerateOptions (const juce::StringArray& args, juce::String& error)
        {
            GenerateOptions options;

            const auto readOwnOption = [&options] (const juce::String& name, ArgumentCursor& cursor, juce::String& err)
            {
                // optionName() is "--json" for "--json=x" as well, so the whole argument is
                // compared too; a --json with a value falls through to notThisOption. As the
                // option takes no value, the cursor is moved on here and not by takeValue.
                if (name == "--json" && name == cursor.current())
                {
                    options.json = true;
                    cursor.advance();
                    return OptionParse::parsed;
                }

                if (name == "--alternatives" || name == "--swap")
                {
                    // takeValue has already put its message in err when it returns nothing.
                    const auto value = cursor.takeValue (err);
                    if (! value.has_value())
                        return OptionParse::failed;

                    // --alternatives assigns, so the last one given counts, while each --swap is
                    // appended. "3=Bbmaj7" becomes the pair 3 and "Bbmaj7". "3", "3=" and
                    // "x=Bbmaj7" all append number 0, which chordNumber cannot return and which
                    // the check below therefore takes as the sign of a bad value.
                    if (name == "--alternatives")
                        options.alternativesOf = chordNumber (*value);
                    else if (const auto number = chordNumber (value->upToFirstOccurrenceOf ("=", false, false));
                             number.has_value() && value->containsChar ('=') && value->fromFirstOccurrenceOf ("=", false, false).isNotEmpty())
                        options.swaps.emplace_back (*number, value->fromFirstOccurrenceOf ("=", false, false));
                    else
                        options.swaps.emplace_back (0, juce::String());

                    if ((name == "--alternatives" && ! options.alternativesOf.has_value())
                        || (name == "--swap" && options.swaps.back().first == 0))
                    {
                        // The message quotes the value as it was typed, not the part of it that
                        // failed.
                        err = name == "--alternatives" ? "--alternatives takes a chord number from 1, not " + quoted (*value)
                                                       : "--swap takes N=NAME (a chord number from 1 and a chord name), not " + quoted (*value);
                        return OptionParse::failed;
                    }
                    return OptionParse::parsed;
                }

                if (name == "--sections")
                {
                    const auto value = cursor.takeValue (err);
                    if (! value.has_value())
                        return OptionParse::failed;
                    // A list that cannot be read leaves the optional empty, with the reason in
                    // err.
                    options.sections = parseSections (*value, err);
                    return options.sections.has_value() ? OptionParse::parsed : OptionParse::failed;
                }

                if (name == "--out")
                {
                    options.outFolder = takeOutputPath (cursor, "a folder name", err);
                    return options.outFolder.has_value() ? OptionParse::parsed : OptionParse::failed;
                }

                return OptionParse::notThisOption;
            };

            // The || runs takeCodeSections only after parseIdeaCommandArguments has succeeded, so
            // it works on settings and sections that are already read, whatever order the options
            // came in.
            if (! parseIdeaCommandArguments (args, "generate", options.idea, options.help, readOwnOption, error)
                || ! takeCodeSections (options.idea, options.sections, error))
                return std::nullopt;

            return options;
        }

        // Why chord `number` (from 1) cannot be named: "the idea has 10 chords"; empty when
        // the idea has that chord.
        juce::String missingChord (int number, const MusicalState& state)
        {
            const auto count = (int) state.chords.size();
            if (number >= 1 && number <= count)
                return {};
            // Only the second half of a message: runGenerate puts the option in front, as in
            // "--swap 12=Am7: the idea has 10 chords".
            return "the idea has " + juce::String (count) + (count == 1 ? " chord" : " chords");
        }

        // The alternatives of chord `number` as the summary lists them, one a line.
        juce::String alternativesText (const MusicalState& state, int number, const std::vector<ChordAlternative>& alternatives)
        {
            // `number` counts from 1 and is not checked here, so the caller must have had an empty
            // answer from missingChord first; 0 or a number past the last chord would index
            // outside the list.
            const auto& chord = state.chords[(std::size_t) (number - 1)];
            juce::String text;
            text << "alternatives for chord " << number << " (" << chordName (chord, state.key, modeOf (state)) << ", bar "
                 << barPosition (chord.start) << "):\n";
            // The padding lines up the columns but does not shorten anything, so a name longer
            // than 12 characters pushes the rest of its line to the right.
            for (const auto& a : alternatives)
                text << "  " << a.name.paddedRight (' ', 12) << a.family.paddedRight (' ', 10) << a.commonTones
                     << (a.commonTones == 1 ? " common tone" : " common tones") << ", movement " << a.movement << "\n";
            return text;
        }

        // "song, 40 bars: Intro 8 (bar 1), A 8 (bar 9), ..."
        juce::String songText (const Song& song)
        {
            juce::StringArray items;
            // startBar counts from 0 and the text from 1: after an 8-bar intro at startBar 0, the
            // next section has startBar 8 and is shown at bar 9.
            for (const auto& section : song.sections)
                items.add (juce::String (sectionKindName (section.section.kind)) + " " + juce::String (section.state.bars)
                           + " (bar " + juce::String (section.startBar + 1) + ")");
            return "song, " + juce::String (song.state.bars) + " bars: " + items.joinIntoString (", ") + "\n";
        }

        // Describes `state` as it stands after any swaps. `settings` serves only the reproduce and
        // code lines, and `written` is empty when no folder was given.
        juce::String summary (const MusicalState& state, const IdeaSettings& settings, juce::int64 seed, bool seedWasChosen,
                              const std::optional<Arrangement>& sections, const juce::StringArray& written)
        {
            juce::String text;
            text << "Zentrope Quillfold idea: " << keyName (state.key, modeOf (state)) << " " << modeName (modeOf (state)).toLowerCase() << ", "
                 << state.bars << " bars, " << state.style << "\n";
            text << "seed " << juce::String (seed) << (seedWasChosen ? " (chosen at random)" : "") << "\n";
            // The seed is always spelt out here, also when it was chosen at random, as the idea
            // could not be generated again without it.
            text << "reproduce with: quillfold generate " << settingsArguments (state) << partFileArguments (settings)
                 << " --seed " << juce::String (seed) << "\n";
            text << codeLine (state, settings, sections);

            text << "chords (" << (int) state.chords.size() << "):\n";
            // One line a chord: where it starts, its name in the idea's key and mode, and its
            // length, with the first two padded into columns.
            for (const auto& chord : state.chords)
                text << "  bar " << barPosition (chord.start).paddedRight (' ', 7) << chordName (chord, state.key, modeOf (state)).paddedRight (' ', 12)
                     << lengthText (chord.length) << "\n";

            text << "melody " << (int) state.melody.size() << " notes, bass " << (int) state.bass.size() << " notes, arpeggio "
                 << (int) state.arp.size() << " notes, drums " << (int) state.drums.size() << " notes\n";

            if (! written.isEmpty())
            {
                text << "wrote:\n";
                for (const auto& path : written)
                    text << "  " << path << "\n";
            }

            return text;
        }
    }

    juce::String generateUsage()
    {
        // Modes, idea options and sections bring their own text, so this help follows them. The
        // lines after sectionsUsage() carry on its last sentence, so a change to the end of that
        // text has to fit the words that follow here.
        return "usage: quillfold generate [--key KEY] [--mode " + modeChoices() + "]\n"
               "                          [--bars N] [--style NAME] [--density D] [--swing N] [--voicing V]\n"
               "                          [--strum S] [--humanize H] [--seed N] [--code CODE]\n"
               "                          [--chords|--melody|--bass|--arp|--drums FILE.mid [--track N]]\n"
               "                          [--swap N=NAME] [--alternatives N] [--sections LIST] [--json] [--out DIR]\n"
               "\n"
               "Generates one idea (chords, bass line, arpeggio, melody and drums) as the plug-in's Generate All\n"
               "does, from one random source seeded with the seed (the drums from one derived from it).\n"
               "\n"
               "Idea options:\n"
             + ideaOptionsUsage()
             + "\n"
               "Output:\n"
               "  --json          print the idea as one JSON object instead of the summary\n"
               "                  (a seed chosen at random is then reported on stderr); \"drums\" lists the\n"
               "                  drum notes (pitch, start, length, velocity; the pitch a General MIDI\n"
               "                  drum: 36 kick, 38 snare, 42 closed hat ...); with --chords it\n"
               "                  ends in \"importedKey\": the key and mode the file set and whether the\n"
               "                  file named them (\"from\":\"file\") or they were estimated (\"estimate\").\n"
               "                  With --strum or --humanize, \"feel\" follows the settings; the notes keep\n"
               "                  their start and length as written, a note the feel moves gets \"offset\"\n"
               "                  (in ticks, 480 a quarter note; negative is early) and \"velocity\" is\n"
               "                  the one it plays at; a chord gets \"offsets\" where the feel moves its\n"
               "                  notes and \"velocities\" where it changes theirs, one per pitch\n"
               "  --alternatives N  list the chords that could replace chord N (from 1) after the summary;\n"
               "                  with --json, add \"alternatives\": each with name, family, root, pitches,\n"
               "                  commonTones, movement\n"
               "  --swap N=NAME   replace chord N (from 1) with its alternative NAME (as --alternatives\n"
               "                  names it, such as Bbmaj7; the root may be spelt with a sharp or a flat),\n"
               "                  regenerating the melody, bass and arpeggio inside that chord only; may be\n"
               "                  given more than once\n"
             + sectionsUsage()
             + "                  and with --out write the song's files: each part over the whole song, and\n"
               "                  Zentrope_all.mid with a marker naming each section at its first bar;\n"
               "                  with --json, \"sections\" lists each section's kind, startBar, bars and\n"
               "                  parts (\"chords\", \"melody\", ...), steps counted from its first bar\n"
               "  --out DIR       write Zentrope_chords.mid, Zentrope_melody.mid, Zentrope_bass.mid,\n"
               "                  Zentrope_arp.mid, Zentrope_drums.mid (on channel 10) and Zentrope_all.mid\n"
               "                  (all five parts as named tracks, the pitched ones on channels 1 to 4 with\n"
               "                  chord-name markers, the drums on channel 10) into DIR, creating it\n"
               "  -h, --help      show this help\n"
               "\n"
               "Exit status: 0 on success, 1 when the files cannot be written, 2 for bad arguments.\n";
    }

    // The order of the steps matters: swaps change the idea first, so alternatives, song, files
    // and printed output all show the swapped chords. Chord numbers are checked before anything is
    // written, and files are written before the result is printed, so a failed write ends with an
    // error and no idea on stdout.
    int runGenerate (const juce::StringArray& args)
    {
        juce::String error;
        const auto options = parseGenerateOptions (args, error);

        if (! options.has_value())
        {
            reportError (error);
            return exitUsage;
        }

        // Answered before a seed is resolved or an idea generated, so asking for help writes no
        // files.
        if (options->help)
        {
            printOut (generateUsage());
            return exitSuccess;
        }

        // seedWasChosen is carried along so that the output can tell a random seed from one the
        // user gave.
        const auto [seed, seedWasChosen] = resolveSeed (options->idea);
        std::optional<ChordsFileKey> chordsKey;
        // chordsKey is handed over to be filled in; it stays empty unless the call sets it, and
        // the JSON output then has no "importedKey".
        const auto generated = generateIdeaAround (options->idea, seed, error, &chordsKey);
        if (! generated.has_value())
        {
            reportError (error);
            // The arguments were well formed by this point, so a failure to generate counts as
            // failed work (1) and not as wrong usage (2).
            return exitFailure;
        }
        // A copy that can be changed, because the swaps below edit the idea in place.
        auto state = *generated;

        // Swaps apply in turn to the generated idea; the notes they regenerate draw from
        // a source seeded with the same seed, so that a seed reproduces them.
        juce::Random swapRandom (seed);
        for (const auto& [number, name] : options->swaps)
        {
            // A number too high for this idea only shows up now, yet it is still the command line
            // that is wrong, hence exitUsage.
            if (const auto missing = missingChord (number, state); missing.isNotEmpty())
            {
                reportError ("--swap " + juce::String (number) + "=" + name + ": " + missing);
                return exitUsage;
            }

            // Asked for anew on each turn, so the choices are those of the idea as the earlier
            // swaps left it. chordAlternatives and swapChord count chords from 0, the option from
            // 1.
            const auto alternatives = chordAlternatives (state, number - 1);
            // `name` is a structured binding, which C++17 does not let a lambda capture directly;
            // the initialiser makes an ordinary reference to it. sameChordName is used instead of
            // == because the root may be spelt with a sharp or a flat.
            const auto chosen = std::find_if (alternatives.begin(), alternatives.end(),
                                              [&name = name] (const ChordAlternative& a) { return sameChordName (a.name, name); });
            if (chosen == alternatives.end())
            {
                // The error lists the names that would have worked; if the chord has no
                // alternatives the message stops after the refused name.
                juce::StringArray names;
                for (const auto& a : alternatives)
                    names.add (a.name);
                reportError ("chord " + juce::String (number) + " has no alternative " + quoted (name)
                             + (names.isEmpty() ? juce::String() : ": choose one of " + names.joinIntoString (", ")));
                return exitUsage;
            }
            // `chosen` points into the local list of alternatives and not into `state`, which this
            // call changes.
            swapChord (state, swapRandom, number - 1, *chosen);
        }

        if (options->alternativesOf.has_value())
        {
            // Checked here, though the list is only made when printing, so that a wrong number
            // ends the command before any file is written.
            if (const auto missing = missingChord (*options->alternativesOf, state); missing.isNotEmpty())
            {
                reportError ("--alternatives " + juce::String (*options->alternativesOf) + ": " + missing);
                return exitUsage;
            }
        }

        // The song is kept beside `state` and does not replace it: files are written from the song
        // when there is one, while the summary and the main JSON object still describe the single
        // idea.
        std::optional<Song> song;
        if (options->sections.has_value())
            song = songOf (state, *options->sections);

        juce::StringArray written;
        // Without a folder the && stops here and `written` stays empty. With a song, its own state
        // is written and its arrangement is passed as well; the pointer refers to `song`, which
        // outlives the call.
        if (options->outFolder.has_value()
            && ! (song.has_value() ? writeIdeaFiles (song->state, *options->outFolder, written, error, &song->arrangement)
                                   : writeIdeaFiles (state, *options->outFolder, written, error)))
        {
            reportError (error);
            return exitFailure;
        }

        if (options->json)
        {
            // Goes to stderr so that stdout holds nothing but the JSON object and can be piped
            // into a parser.
            if (seedWasChosen)
                std::cerr << "quillfold: seed " << seed << std::endl;
            // Starts from the idea's own object; each withField call below returns the text with
            // one more field, and fields for options that were not given are left out.
            auto json = withField (stateToJson (state), "code", jsonString (ideaCodeOf (state, options->sections)));
            // The number passed missingChord above, so taking 1 away gives a valid index.
            if (options->alternativesOf.has_value())
                json = withField (json, "alternatives", alternativesToJson (chordAlternatives (state, *options->alternativesOf - 1)));
            // This small object is put together by hand: the key goes in as a bare number, while
            // mode and source pass through jsonString to become JSON strings.
            if (chordsKey.has_value())
                json = withField (json, "importedKey", "{\"key\":" + juce::String (chordsKey->key) + ",\"mode\":" + jsonString (modeId (chordsKey->mode))
                                                      + ",\"from\":" + jsonString (chordsKey->fromFile ? "file" : "estimate") + "}");
            if (song.has_value())
                json = withField (json, "sections", sectionsToJson (*song));
            printOut (json + "\n");
        }
        else
        {
            // The text is collected first and printed in one go, with the alternatives and the
            // song line following the summary in that order.
            auto text = summary (state, options->idea, seed, seedWasChosen, options->sections, written);
            if (options->alternativesOf.has_value())
                text << alternativesText (state, *options->alternativesOf, chordAlternatives (state, *options->alternativesOf - 1));
            if (song.has_value())
                text << songText (*song);
            printOut (text);
        }

        return exitSuccess;
    }
}
