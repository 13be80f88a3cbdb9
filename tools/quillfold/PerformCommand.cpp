// quillfold perform: a performance on a MIDI keyboard played through KEYS, as the plug-in
// plays it: the keys' notes (and the sustain pedal) of a MIDI file in, the chords, bass notes
// and melody notes the plug-in would send on MIDI OUT written out with the controllers it
// passes through, by the same code, and
// rendered through the plug-in's own sounds if asked.

#include "CommandLine.h"
#include "IdeaOptions.h"
#include "OutputFile.h"
#include "Subcommands.h"

#include "export/MidiFileBuilder.h"
#include "generation/KeyChordMapBuilder.h"
#include "preview/KeysPerformance.h"
#include "preview/PreviewRender.h"

#include <cmath>
#include <iostream>

namespace quillfold
{
    namespace
    {
        // The renderer, the WAV encoder and the length in the report all take this one rate. If
        // they differed, the file would play at the wrong speed and pitch, or the report would
        // give a wrong duration.
        constexpr double wavSampleRate = 44100.0;
        constexpr int wavBlockSize = 512;
        constexpr int wavBitsPerSample = 24;

        // What the command line asked for. Unless help is set, a parsed value has a keys file and
        // at least one of out and wav, so runPerform tests the two outputs separately and never
        // finds both missing.
        struct PerformOptions
        {
            IdeaSettings idea;
            juce::File keys;
            KeyMapKind map = KeyMapKind::Idea;
            std::optional<OutputTarget> out;
            std::optional<OutputTarget> wav;
            bool help = false;
        };

        // The shared idea parser goes through the arguments and calls readOwnOption for the
        // options that belong to perform. Rules that involve several options are checked only
        // after it returns, because options may come in any order. Nothing is returned on failure,
        // with error set for the caller to print.
        std::optional<PerformOptions> parsePerformOptions (const juce::StringArray& args, juce::String& error)
        {
            PerformOptions options;
            bool haveKeys = false;

            const auto readOwnOption = [&] (const juce::String& name, ArgumentCursor& cursor, juce::String& err)
            {
                // Other names are turned down before the cursor is touched, so their values are
                // still there for whoever handles them.
                if (name != "--keys" && name != "--map" && name != "--out" && name != "--wav")
                    return OptionParse::notThisOption;

                // All four options take a value, so it is fetched once here. When it is missing,
                // takeValue is the one to fill err.
                const auto value = cursor.takeValue (err);
                if (! value.has_value())
                    return OptionParse::failed;

                if (name == "--keys")
                {
                    // An empty value has to be caught here, since getChildFile would turn it into
                    // the working folder itself.
                    if (value->isEmpty())
                    {
                        err = "--keys needs a MIDI file";
                        return OptionParse::failed;
                    }
                    // A relative path is resolved against the working folder, while an absolute
                    // one is taken as it is.
                    options.keys = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
                    haveKeys = true;
                    return OptionParse::parsed;
                }

                if (name == "--map")
                {
                    if (*value != "idea" && *value != "scale")
                    {
                        err = "--map must be idea or scale, not " + quoted (*value);
                        return OptionParse::failed;
                    }
                    // Only "idea" and "scale" get past the check above, so whatever is not "scale"
                    // must be "idea".
                    options.map = *value == "scale" ? KeyMapKind::Scale : KeyMapKind::Idea;
                    return OptionParse::parsed;
                }

                // Only --out and --wav are left at this point. They share the check and the
                // assignment below, which picks the field by name. A repeated option replaces the
                // earlier target.
                if (value->isEmpty())
                {
                    err = name + " needs a file name, or - for standard output";
                    return OptionParse::failed;
                }
                (name == "--out" ? options.out : options.wav) = outputTargetFor (*value);
                return OptionParse::parsed;
            };

            if (! parseIdeaCommandArguments (args, "perform", options.idea, options.help, readOwnOption, error))
                return std::nullopt;

            // A request for help is accepted without files, so "perform --help" works by itself.
            // Otherwise the keys file is required, and one output is enough.
            if (! options.help && (! haveKeys || ! (options.out.has_value() || options.wav.has_value())))
            {
                error = "perform needs --keys FILE.mid and --out OUT.mid, --wav OUT.wav or both (see quillfold perform --help)";
                return std::nullopt;
            }
            // Standard output is a single stream, so the WAV bytes would follow the MIDI bytes and
            // a reader could not tell the two files apart. One of them may go there if the other
            // has a file.
            if (options.out.has_value() && options.wav.has_value() && options.out->isStandardOutput() && options.wav->isStandardOutput())
            {
                error = "--out and --wav cannot both write to standard output";
                return std::nullopt;
            }
            return options;
        }

        // "120", "128.25": a tempo as the summary names it.
        juce::String tempoText (double tempo)
        {
            // Rounding to hundredths comes first, so that a tempo that is whole apart from a tiny
            // error prints without decimals. 120.004 becomes 12000, which leaves no remainder, and
            // prints "120"; 128.25 becomes 12825, leaves 25, and prints "128.25".
            const auto hundredths = std::round (tempo * 100.0);
            return std::fmod (hundredths, 100.0) == 0.0 ? juce::String ((int) (hundredths / 100.0)) : juce::String (hundredths / 100.0, 2);
        }

        // A performance ready to be played: the event times are already converted to the export
        // resolution, whatever resolution the file had, so both outputs can use them directly.
        struct Played
        {
            juce::MidiMessageSequence events;
            double tempo = 120.0;   // quarter notes per minute: the file's first, MIDI's 120 without one
        };

        // Every track's notes, controllers, pitch bend and pressure of the file, merged, in ticks
        // at 480 a quarter note.
        std::optional<Played> readPlayed (const juce::File& file, juce::String& error)
        {
            // Tested before opening only to give a clearer message than the general one below.
            if (file.isDirectory())
            {
                error = quoted (file.getFullPathName()) + " is a folder, not a MIDI file";
                return std::nullopt;
            }

            // The false argument stops JUCE from adding note-offs of its own, so the events stay
            // as they were recorded. A negative time format means SMPTE frames instead of ticks
            // per quarter note; such a file has no beats to convert, and it is refused together
            // with a zero format, which could not be divided by.
            juce::FileInputStream stream (file);
            juce::MidiFile midi;
            if (! stream.openedOk() || ! midi.readFrom (stream, false) || midi.getTimeFormat() <= 0)
            {
                error = quoted (file.getFullPathName()) + " cannot be read as a MIDI file timed in beats";
                return std::nullopt;
            }

            // The cast keeps this from being an integer division. A file at 960 ticks per quarter
            // note gives 0.5 when the export uses 480, and one at 96 gives 5.
            const auto scale = (double) midiExport::ticksPerQuarterNote / midi.getTimeFormat();
            Played played;
            // Tempo events from all tracks are gathered here, apart from the notes. addEvent
            // inserts by time, so the first entry is the earliest tempo of the whole file,
            // whichever track holds it.
            juce::MidiMessageSequence tempos;
            for (int t = 0; t < midi.getNumTracks(); ++t)
                for (const auto* event : *midi.getTrack (t))
                {
                    const auto& m = event->message;
                    // Only these kinds of message are carried on. Others, such as program changes,
                    // track names and system exclusive data, are left out of the performance.
                    if (m.isNoteOnOrOff() || m.isController() || m.isPitchWheel() || m.isChannelPressure() || m.isAftertouch())
                        played.events.addEvent (m, 0.0);
                    else if (m.isTempoMetaEvent())
                        tempos.addEvent (m, 0.0);
                }

            // Times are rounded to whole ticks, the only times a MIDI file can store. With a scale
            // of 0.5, tick 1921 becomes 960.5 and then 961.
            for (auto* event : played.events)
                event->message.setTimeStamp (std::round (event->message.getTimeStamp() * scale));
            played.events.sort();

            // The event holds the length of a quarter note, so 0.5 seconds gives 60 / 0.5 = 120
            // per minute. Later tempo changes are ignored: one tempo holds for the whole
            // performance.
            if (tempos.getNumEvents() > 0)
                played.tempo = 60.0 / tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote();
            // This applies even when only --out was given, because the reader does not know which
            // outputs were asked for.
            if (! PreviewTiming::isPlayableTempo (played.tempo))
            {
                error = quoted (file.getFullPathName()) + " plays at " + tempoText (played.tempo)
                      + " quarter notes per minute, which cannot be played";
                return std::nullopt;
            }
            return played;
        }
    }

    // The idea options come from ideaOptionsUsage, which render's help uses too, so a change there
    // shows up in both. The map, the outputs and the exit statuses are described by hand here and
    // must be kept in step with the parser and runPerform.
    juce::String performUsage()
    {
        return "usage: quillfold perform --keys FILE.mid [--map idea|scale] [idea options] [--out OUT.mid] [--wav OUT.wav]\n"
               "\n"
               "Plays a performance on a MIDI keyboard through the plug-in's KEYS, as the plug-in does with\n"
               "KEYS on, and writes what it would send on MIDI OUT: the chord keys 48 to 71 (white keys) play\n"
               "the idea's chords (--map idea, the default: in the order they first appear, rising an octave\n"
               "each time round) or the chords on the scale's degrees (--map scale: C plays I, D II ... B VII,\n"
               "again from 60); a black key plays the chord below it in its first colour; keys below 48 play\n"
               "bass notes and keys from 72 melody notes. The idea is generated as quillfold generate makes it.\n"
               "Chords go out on channel 1, melody notes on 2, bass notes on 3, at 480 ticks per quarter note;\n"
               "the controllers (the sustain pedal among them), pitch bend and pressure pass through as played.\n"
               "With --wav the performance is also heard through the plug-in's own sounds, at the file's tempo.\n"
               "\n"
               "Idea options:\n"
             + ideaOptionsUsage()
             + "\n"
               "Performance:\n"
               "  --keys FILE.mid the performance: every track's notes, the sustain pedal (controller 64) that\n"
               "                  holds keys let go, and the other controllers, pitch bend and pressure\n"
               "  --map M         idea (default) or scale\n"
               "  --out OUT.mid   the file to write, replacing an existing one as a whole; - writes to\n"
               "                  standard output\n"
               "  --wav OUT.wav   the performance played through the plug-in's sounds, as KEYS plays it\n"
               "                  without MIDI OUT, at the file's first tempo (120 quarter notes per\n"
               "                  minute without one), into a 44.1 kHz stereo 24-bit WAV file; - writes\n"
               "                  to standard output\n"
               "  -h, --help      show this help\n"
               "\n"
               "Exit status: 0 on success, 1 when a file cannot be read or written, 2 for bad arguments.\n";
    }

    // Reads the keys, generates the idea, builds one key map and then writes the outputs asked
    // for. Bad arguments return exitUsage and every later failure returns exitFailure. The report
    // is gathered in text and printed only at the end, so a run that fails prints its error
    // without a report of success.
    int runPerform (const juce::StringArray& args)
    {
        juce::String error;
        const auto options = parsePerformOptions (args, error);
        if (! options.has_value())
        {
            reportError (error);
            return exitUsage;
        }

        if (options->help)
        {
            printOut (performUsage());
            return exitSuccess;
        }

        // The keys are read before the idea is generated, so an unreadable file ends the run
        // before that work is done.
        const auto played = readPlayed (options->keys, error);
        if (! played.has_value())
        {
            reportError (error);
            return exitFailure;
        }

        // The seed is settled once and used both for generating and in the report. A seed chosen
        // at random can therefore be read from the report and given with --seed to get the same
        // idea again.
        const auto [seed, seedWasChosen] = resolveSeed (options->idea);
        const auto generated = generateIdeaAround (options->idea, seed, error);
        if (! generated.has_value())
        {
            reportError (error);
            return exitFailure;
        }

        // Both outputs play through this one map, so the MIDI file and the WAV file have the same
        // chords under the same keys.
        const auto map = keyChordMapFor (*generated, options->map);
        juce::String text;
        text << "performed " << played->events.getNumEvents() << " events on " << keyMapKindName (options->map)
             << " keys of " << keyName (generated->key, modeOf (*generated)) << " " << modeName (modeOf (*generated)).toLowerCase()
             << ", " << generated->bars << " bars, " << generated->style << " (seed " << juce::String (seed)
             << (seedWasChosen ? ", chosen at random" : "") << ")\n";
        // perform has no option for sections, so this starts out empty and serves only the code
        // line of the report. The keys play the chords of the generated idea itself.
        std::optional<Arrangement> codeSections;
        takeCodeSections (options->idea, codeSections, error);
        text << codeLine (*generated, options->idea, codeSections);

        if (options->out.has_value())
        {
            juce::MidiFile file;
            // The header has to name the resolution that readPlayed converted the events to. With
            // any other number here, every note would keep its ticks but change its length in
            // beats.
            file.setTicksPerQuarterNote (midiExport::ticksPerQuarterNote);
            file.addTrack (performKeys (played->events, map));
            // The MIDI file is built in memory first, so a failure to encode it leaves the target
            // untouched. The 1 passed to writeTo selects a type 1 file, the kind that holds
            // parallel tracks.
            juce::MemoryOutputStream bytes;
            if (! file.writeTo (bytes, 1))
            {
                reportError ("cannot write the performance as a MIDI file");
                return exitFailure;
            }

            // This output is finished before the WAV is started. If the WAV then fails, the MIDI
            // file stays in place although the command returns exitFailure.
            if (! writeOutput (*options->out, bytes.getMemoryBlock(), error))
            {
                reportError (error);
                return exitFailure;
            }
            text << "wrote " << options->out->describe() << "\n";
        }

        if (options->wav.has_value())
        {
            // The event times are in ticks, so the renderer needs the tempo to place them in
            // seconds. At 120 quarter notes per minute, 480 ticks last half a second, which is
            // 22050 samples at this rate.
            const auto audio = renderKeysPerformance (played->events, map, { wavSampleRate, wavBlockSize, played->tempo });
            const auto wav = encodeWav (audio, wavSampleRate, wavBitsPerSample);
            // An empty block is how encodeWav signals failure, so it must be caught before it is
            // written out as an empty file.
            if (wav.isEmpty())
            {
                reportError ("cannot encode the performance as a WAV file");
                return exitFailure;
            }

            if (! writeOutput (*options->wav, wav, error))
            {
                reportError (error);
                return exitFailure;
            }
            // The length is the number of samples per channel divided by the rate: 441000 samples
            // give "10.00 s".
            text << "rendered " << juce::String (audio.getNumSamples() / wavSampleRate, 2) << " s at "
                 << tempoText (played->tempo) << " BPM, " << wavBitsPerSample << "-bit WAV\n"
                 << "wrote " << options->wav->describe() << "\n";
        }

        // With a file on standard output, the report goes to stderr.
        if ((options->out.has_value() && options->out->isStandardOutput()) || (options->wav.has_value() && options->wav->isStandardOutput()))
            std::cerr << text.toStdString() << std::flush;
        else
            printOut (text);
        // Reached only when every output that was asked for has been written completely.
        return exitSuccess;
    }
}
