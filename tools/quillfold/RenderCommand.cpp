// quillfold render: one idea rendered through the plug-in's own preview (its
// playback and synthesisers) into a WAV file or onto standard output, for
// listening without a host.

#include "CommandLine.h"
#include "IdeaOptions.h"
#include "OutputFile.h"
#include "SectionsOption.h"
#include "Subcommands.h"

#include "model/Parts.h"
#include "preview/PreviewRender.h"

#include <algorithm>
#include <iostream>

namespace quillfold
{
    namespace
    {
        // Passed to the renderer and the encoder alike, and used for the length in the report. The
        // three must agree, or the file would play at the wrong speed.
        constexpr double renderSampleRate = 44100.0;
        constexpr int renderBlockSize = 512;

        // The settings of one render. The defaults are the whole idea, all parts, 24 bits and the
        // preview's own tempo. Only out has no default, and the parser insists on it unless help
        // was asked for.
        struct RenderOptions
        {
            IdeaSettings idea;
            std::vector<Part> parts { allParts.begin(), allParts.end() };   // in part order, each once
            std::optional<OutputTarget> out;
            int bitsPerSample = 24;
            double tempo = PreviewTiming::quarterNotesPerMinute;
            std::optional<Arrangement> sections;   // --sections: the song of the idea
            bool help = false;
        };

        // "all", or parts' own names in the tool, separated by commas: "drums",
        // "chords,melody,bass,arp". Nothing for an unknown or empty name.
        std::optional<std::vector<Part>> parseParts (const juce::String& text)
        {
            // "all" counts only as the entire value. Inside a list it is looked up like any other
            // part name.
            if (text == "all")
                return std::vector<Part> (allParts.begin(), allParts.end());

            // One flag per part, which removes repeats and forgets the order typed.
            // "drums,bass,drums" sets two flags, and the loop over allParts below then gives two
            // parts in part order. partsName and renderParts rely on each part appearing once.
            std::array<bool, numParts> chosen {};
            for (const auto& name : juce::StringArray::fromTokens (text, ",", ""))
            {
                // The name must equal the tool name exactly. Tokens are not trimmed, so a space
                // after a comma becomes part of the next name, and a doubled or trailing comma
                // yields an empty name.
                const auto info = std::find_if (partTable.begin(), partTable.end(),
                                                [&name] (const PartInfo& i) { return name == i.toolName; });
                if (info == partTable.end())
                    return std::nullopt;
                chosen[(std::size_t) partIndex (info->part)] = true;
            }

            std::vector<Part> parts;
            for (const auto part : allParts)
                if (chosen[(std::size_t) partIndex (part)])
                    parts.push_back (part);
            // An empty text has no tokens, so the loop above never gets to reject it. This check
            // does.
            return parts.empty() ? std::nullopt : std::optional<std::vector<Part>> (parts);
        }

        // Works as parsePerformOptions does: the shared parser reads the idea options and hands
        // the others to readOwnOption, and checks that need the whole command line come last. On
        // failure nothing is returned and error holds the message.
        std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
        {
            RenderOptions options;

            const auto readOwnOption = [&options] (const juce::String& name, ArgumentCursor& cursor, juce::String& err)
            {
                // A name must be listed here as well as handled below. The last branch takes
                // whatever is left to be --bits, so a name added only to this list would be read
                // as a bit depth.
                if (name != "--part" && name != "--bits" && name != "--out" && name != "--bpm" && name != "--sections")
                    return OptionParse::notThisOption;

                const auto value = cursor.takeValue (err);
                if (! value.has_value())
                    return OptionParse::failed;

                if (name == "--sections")
                {
                    // parseSections writes its own message into err, so a failure needs no wording
                    // here.
                    options.sections = parseSections (*value, err);
                    return options.sections.has_value() ? OptionParse::parsed : OptionParse::failed;
                }

                if (name == "--out")
                {
                    if (value->isEmpty())
                    {
                        err = "--out needs a file name, or - for standard output";
                        return OptionParse::failed;
                    }
                    options.out = outputTargetFor (*value);
                    return OptionParse::parsed;
                }

                if (name == "--part")
                {
                    // The list is checked as a whole: one unknown name refuses it all, and
                    // options.parts keeps its earlier value.
                    const auto parts = parseParts (*value);
                    if (! parts.has_value())
                    {
                        err = "unknown part " + quoted (*value) + " (choose all, or one or more of chords, melody, bass, arp "
                              "and drums separated by commas)";
                        return OptionParse::failed;
                    }
                    options.parts = *parts;
                    return OptionParse::parsed;
                }

                if (name == "--bpm")
                {
                    // getDoubleValue reads the number at the start and ignores what follows, so
                    // "120x" would pass as 120. The character test refuses that, and also signs
                    // and exponents such as "1e3". The lower limit of 20 is this command's own, on
                    // top of what the preview can play.
                    const auto tempo = value->getDoubleValue();
                    if (! value->containsOnly ("0123456789.") || ! PreviewTiming::isPlayableTempo (tempo) || tempo < 20.0)
                    {
                        err = "--bpm must be a tempo from 20 to 1000 quarter notes per minute, not " + quoted (*value);
                        return OptionParse::failed;
                    }
                    options.tempo = tempo;
                    return OptionParse::parsed;
                }

                // Every other option has returned by now, so this is --bits. A value that is not a
                // whole number and one such as 32 get the same message.
                const auto bits = parseWholeNumber (*value);
                if (! bits.has_value() || (*bits != 16 && *bits != 24))
                {
                    err = "--bits must be 16 or 24, not " + quoted (*value);
                    return OptionParse::failed;
                }
                options.bitsPerSample = (int) *bits;
                return OptionParse::parsed;
            };

            // takeCodeSections has to wait until all arguments are read, because it needs the
            // finished idea settings and must know whether --sections was given, wherever that
            // stood on the line. The || keeps it from running after a failed parse, so the first
            // error is the one reported.
            if (! parseIdeaCommandArguments (args, "render", options.idea, options.help, readOwnOption, error)
                || ! takeCodeSections (options.idea, options.sections, error))
                return std::nullopt;

            // Help is let through without --out. On every other path runRender may use the target
            // without testing for it.
            if (! options.help && ! options.out.has_value())
            {
                error = "render needs --out FILE.wav (see quillfold render --help)";
                return std::nullopt;
            }

            return options;
        }

        // "all parts", "bass line", "melody and drums", "chords, melody, bass line and arpeggio".
        juce::String partsName (const std::vector<Part>& parts)
        {
            // Comparing sizes is enough because no part appears twice: a list as long as allParts
            // must hold them all.
            if (parts.size() == allParts.size())
                return "all parts";

            juce::StringArray names;
            for (const auto part : parts)
                names.add (partInfo (part).description);
            // The last name is taken off so that it can follow "and" instead of a comma. With one
            // part nothing remains in the list and the name stands alone; with three, the first
            // two are joined by a comma, as in "chords, melody and drums".
            const auto last = names[names.size() - 1];
            names.remove (names.size() - 1);
            return names.isEmpty() ? last : names.joinIntoString (", ") + " and " + last;
        }

        // One pass of the parts. A single part plays alone, as PLAY of that part does; of
        // several, the others are left out of the idea and the rest played as PLAY ALL.
        juce::AudioBuffer<float> renderParts (const MusicalState& state, const std::vector<Part>& parts,
                                              const PreviewRenderSettings& settings)
        {
            if (parts.size() == 1)
                return renderPreviewPass (state, trackKindOf (parts.front()), settings);

            // Parts are removed from a copy, because the caller still describes the full state in
            // its report.
            auto chosen = state;
            for (const auto part : allParts)
            {
                if (std::find (parts.begin(), parts.end(), part) != parts.end())
                    continue;
                // noteListFor gives no list for a part that is not stored as notes. Here that part
                // is the chords, which have their own field and are cleared in the else branch.
                if (auto* notes = noteListFor (chosen, part))
                    notes->clear();
                else
                    chosen.chords.clear();
            }
            // The parts left out are now empty, so playing everything sounds only the chosen ones,
            // together in a single pass.
            return renderPreviewPass (chosen, TrackKind::All, settings);
        }
    }

    // Idea options and section syntax are spliced in from the functions that own them. The tempo
    // range, default tempo and bit depths are typed out here, so a change to the parser or to the
    // preview's default needs a change to this text too.
    juce::String renderUsage()
    {
        return "usage: quillfold render [--key KEY] [--mode " + modeChoices() + "]\n"
               "                        [--bars N] [--style NAME] [--density D] [--swing N] [--voicing V]\n"
               "                        [--strum S] [--humanize H] [--seed N] [--code CODE]\n"
               "                        [--part all|PART[,PART...]] [--sections LIST] [--bpm N] [--bits 16|24] --out FILE.wav\n"
               "\n"
               "Generates one idea as quillfold generate does (the same settings and seed give the same idea)\n"
               "and renders one pass of the plug-in's preview of it, through the plug-in's own playback and\n"
               "sounds, at 174 quarter notes per minute or the tempo given, into a 44.1 kHz stereo WAV file.\n"
               "\n"
               "Idea options:\n"
             + ideaOptionsUsage()
             + "\n"
               "Output:\n"
               "  --part PARTS    all (default), or one or more of chords, melody, bass, arp and drums\n"
               "                  separated by commas: --part drums, --part chords,melody,bass,arp\n"
             + sectionsUsage()
             + "                  and render the whole song, its sections in order\n"
               "  --bpm N         the tempo in quarter notes per minute, 20 to 1000 (default 174)\n"
               "  --bits N        16 or 24 bits per sample (default 24)\n"
               "  --out FILE.wav  the file to write, replacing an existing one as a whole; - writes\n"
               "                  to standard output (the summary then goes to stderr); an existing\n"
               "                  named pipe or device is written into\n"
               "  -h, --help      show this help\n"
               "\n"
               "Exit status: 0 on success, 1 when the file cannot be written (completely), 2 for bad arguments.\n";
    }

    // Parses, generates, renders, encodes and only then writes. Each step needs the result of the
    // one before, and the target is not touched until a complete WAV exists. Bad arguments return
    // exitUsage, anything later exitFailure.
    int runRender (const juce::StringArray& args)
    {
        juce::String error;
        const auto options = parseRenderOptions (args, error);

        if (! options.has_value())
        {
            reportError (error);
            return exitUsage;
        }

        if (options->help)
        {
            printOut (renderUsage());
            return exitSuccess;
        }

        // The report prints this same seed, so an idea made from a random one can be rendered
        // again with --seed and the same settings.
        const auto [seed, seedWasChosen] = resolveSeed (options->idea);
        const auto generated = generateIdeaAround (options->idea, seed, error);
        if (! generated.has_value())
        {
            reportError (error);
            return exitFailure;
        }
        // A song plays as one state holding every section at its bars: the preview plays a
        // state of any length from its first bar to its last.
        const auto& state = options->sections.has_value() ? songOf (*generated, *options->sections).state : *generated;

        // The two branches above give a temporary and an existing object, so state is bound to a
        // copy that lives until the end of the function. It outlasts the Song it came from and can
        // still be used in the report.
        const auto audio = renderParts (state, options->parts, { renderSampleRate, renderBlockSize, options->tempo });

        const auto wav = encodeWav (audio, renderSampleRate, options->bitsPerSample);
        // An empty block means the encoder failed. Stopping here keeps an existing file from being
        // replaced by an empty one.
        if (wav.isEmpty())
        {
            reportError ("cannot encode the audio as a " + juce::String (options->bitsPerSample) + "-bit WAV file");
            return exitFailure;
        }

        if (! writeOutput (*options->out, wav, error))
        {
            reportError (error);
            return exitFailure;
        }

        // Key, bars and style come from state, so with sections the bar count is that of the whole
        // song: "Intro:8,A:8" reports 16 bars. The code line is given the single idea and the
        // sections separately, since the song is derived from those two.
        juce::String text;
        text << "rendered " << partsName (options->parts) << " of " << keyName (state.key, modeOf (state))
             << " " << modeName (modeOf (state)).toLowerCase() << ", " << state.bars << " bars, " << state.style
             << " (seed " << juce::String (seed) << (seedWasChosen ? ", chosen at random" : "") << "): "
             << juce::String (audio.getNumSamples() / renderSampleRate, 2) << " s at " << juce::String (options->tempo) << " BPM, "
             << options->bitsPerSample
             << "-bit WAV\n"
             << codeLine (*generated, options->idea, options->sections)
             << "wrote " << options->out->describe() << "\n";

        // With the audio on standard output, the report goes to stderr.
        if (options->out->isStandardOutput())
            std::cerr << text.toStdString() << std::flush;
        else
            printOut (text);

        // Reached only after the WAV was written completely, so success always means that the
        // output is there.
        return exitSuccess;
    }
}
