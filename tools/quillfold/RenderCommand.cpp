// quillfold render: one idea rendered through the plug-in's own preview (its
// playback and synthesisers) into a WAV file, for listening without a host.

#include "CommandLine.h"
#include "IdeaOptions.h"
#include "Subcommands.h"

#include "model/Parts.h"
#include "preview/PreviewRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace quillfold
{
    namespace
    {
        constexpr double renderSampleRate = 44100.0;
        constexpr int renderBlockSize = 512;

        struct RenderOptions
        {
            IdeaSettings idea;
            TrackKind part = TrackKind::All;
            std::optional<juce::File> outFile;
            int bitsPerSample = 24;
            bool help = false;
        };

        // "all", or a part's own name in the tool: "chords", "melody", "bass", "arp".
        std::optional<TrackKind> parsePart (const juce::String& text)
        {
            if (text == "all")
                return TrackKind::All;

            for (const auto& info : partTable)
                if (text == info.toolName)
                    return info.trackKind;

            return std::nullopt;
        }

        std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
        {
            RenderOptions options;

            const auto readOwnOption = [&options] (const juce::String& name, ArgumentCursor& cursor, juce::String& err)
            {
                if (name == "--out")
                {
                    options.outFile = takeOutputPath (cursor, "a file name", err);
                    return options.outFile.has_value() ? OptionParse::parsed : OptionParse::failed;
                }

                if (name != "--part" && name != "--bits")
                    return OptionParse::notThisOption;

                const auto value = cursor.takeValue (err);
                if (! value.has_value())
                    return OptionParse::failed;

                if (name == "--part")
                {
                    const auto part = parsePart (*value);
                    if (! part.has_value())
                    {
                        err = "unknown part " + quoted (*value) + " (choose all, chords, melody, bass or arp)";
                        return OptionParse::failed;
                    }
                    options.part = *part;
                    return OptionParse::parsed;
                }

                const auto bits = parseWholeNumber (*value);
                if (! bits.has_value() || (*bits != 16 && *bits != 24))
                {
                    err = "--bits must be 16 or 24, not " + quoted (*value);
                    return OptionParse::failed;
                }
                options.bitsPerSample = (int) *bits;
                return OptionParse::parsed;
            };

            if (! parseIdeaCommandArguments (args, "render", options.idea, options.help, readOwnOption, error))
                return std::nullopt;

            if (! options.help && ! options.outFile.has_value())
            {
                error = "render needs --out FILE.wav (see quillfold render --help)";
                return std::nullopt;
            }

            return options;
        }

        // Writes the audio as a WAV file next to target, then moves it into place, so
        // that a failure never leaves a partly written file under the target's name.
        bool writeWav (const juce::AudioBuffer<float>& audio, int bitsPerSample, const juce::File& target, juce::String& error)
        {
            if (target.isDirectory())
            {
                error = "cannot write " + quoted (target.getFullPathName()) + ": it is a folder";
                return false;
            }

            const auto folder = target.getParentDirectory();
            if (const auto created = folder.createDirectory(); created.failed() || ! folder.isDirectory())
            {
                error = "cannot create the folder " + quoted (folder.getFullPathName());
                return false;
            }

            juce::TemporaryFile temporary (target);
            bool written = false;
            {
                auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
                if (stream->openedOk())
                {
                    juce::WavAudioFormat wav;
                    std::unique_ptr<juce::AudioFormatWriter> writer (
                        wav.createWriterFor (stream.get(), renderSampleRate, 2, bitsPerSample, {}, 0));

                    if (writer != nullptr)
                    {
                        stream.release();   // the writer owns the stream now
                        written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
                        writer.reset();     // flushes the header and closes the file
                    }
                }
            }

            if (! written || ! temporary.overwriteTargetFileWithTemporary())
            {
                error = "cannot write " + quoted (target.getFullPathName()) + " (is the folder writable?)";
                return false;
            }

            return true;
        }

        juce::String partName (TrackKind kind)
        {
            const auto part = partOf (kind);
            return part.has_value() ? partInfo (*part).description : "all parts";
        }
    }

    juce::String renderUsage()
    {
        return "usage: quillfold render [--key KEY] [--mode minor|major] [--bars N] [--style NAME] [--seed N]\n"
               "                        [--part all|chords|melody|bass|arp] [--bits 16|24] --out FILE.wav\n"
               "\n"
               "Generates one idea as quillfold generate does (the same settings and seed give the same idea)\n"
               "and renders one pass of the plug-in's preview of it, through the plug-in's own playback and\n"
               "sounds, at 174 quarter notes per minute, into a 44.1 kHz stereo WAV file.\n"
               "\n"
               "Idea options:\n"
             + ideaOptionsUsage()
             + "\n"
               "Output:\n"
               "  --part PART     all (default), chords, melody, bass or arp\n"
               "  --bits N        16 or 24 bits per sample (default 24)\n"
               "  --out FILE.wav  the file to write, replacing an existing one\n"
               "  -h, --help      show this help\n"
               "\n"
               "Exit status: 0 on success, 1 when the file cannot be written, 2 for bad arguments.\n";
    }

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

        const auto [seed, seedWasChosen] = resolveSeed (options->idea);
        const auto generated = generateIdeaAround (options->idea, seed, error);
        if (! generated.has_value())
        {
            reportError (error);
            return exitFailure;
        }
        const auto& state = *generated;

        const auto audio = renderPreviewPass (state, options->part, { renderSampleRate, renderBlockSize });

        if (! writeWav (audio, options->bitsPerSample, *options->outFile, error))
        {
            reportError (error);
            return exitFailure;
        }

        juce::String text;
        text << "rendered " << partName (options->part) << " of " << keyName (state.key)
             << " " << modeName (modeOf (state)).toLowerCase() << ", " << state.bars << " bars, " << state.style
             << " (seed " << juce::String (seed) << (seedWasChosen ? ", chosen at random" : "") << "): "
             << juce::String (audio.getNumSamples() / renderSampleRate, 2) << " s, " << options->bitsPerSample
             << "-bit WAV\n"
             << "wrote " << options->outFile->getFullPathName() << "\n";
        printOut (text);
        return exitSuccess;
    }
}
