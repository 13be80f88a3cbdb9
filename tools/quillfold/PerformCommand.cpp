// quillfold perform: a performance on a MIDI keyboard played through KEYS, as the plug-in
// plays it: the keys' notes (and the sustain pedal) of a MIDI file in, the chords, bass notes
// and melody notes the plug-in would send on MIDI OUT written out, by the same code.

#include "CommandLine.h"
#include "IdeaOptions.h"
#include "OutputFile.h"
#include "Subcommands.h"

#include "export/MidiFileBuilder.h"
#include "generation/KeyChordMapBuilder.h"
#include "preview/KeysPerformance.h"

#include <cmath>

namespace quillfold
{
    namespace
    {
        struct PerformOptions
        {
            IdeaSettings idea;
            juce::File keys;
            KeyMapKind map = KeyMapKind::Idea;
            std::optional<OutputTarget> out;
            bool help = false;
        };

        std::optional<PerformOptions> parsePerformOptions (const juce::StringArray& args, juce::String& error)
        {
            PerformOptions options;
            bool haveKeys = false;

            const auto readOwnOption = [&] (const juce::String& name, ArgumentCursor& cursor, juce::String& err)
            {
                if (name != "--keys" && name != "--map" && name != "--out")
                    return OptionParse::notThisOption;

                const auto value = cursor.takeValue (err);
                if (! value.has_value())
                    return OptionParse::failed;

                if (name == "--keys")
                {
                    if (value->isEmpty())
                    {
                        err = "--keys needs a MIDI file";
                        return OptionParse::failed;
                    }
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
                    options.map = *value == "scale" ? KeyMapKind::Scale : KeyMapKind::Idea;
                    return OptionParse::parsed;
                }

                if (value->isEmpty())
                {
                    err = "--out needs a file name, or - for standard output";
                    return OptionParse::failed;
                }
                options.out = outputTargetFor (*value);
                return OptionParse::parsed;
            };

            if (! parseIdeaCommandArguments (args, "perform", options.idea, options.help, readOwnOption, error))
                return std::nullopt;

            if (! options.help && (! haveKeys || ! options.out.has_value()))
            {
                error = "perform needs --keys FILE.mid and --out OUT.mid (see quillfold perform --help)";
                return std::nullopt;
            }
            return options;
        }

        // Every track's notes and controllers of the file, merged, in ticks at 480 a quarter note.
        std::optional<juce::MidiMessageSequence> readPlayed (const juce::File& file, juce::String& error)
        {
            if (file.isDirectory())
            {
                error = quoted (file.getFullPathName()) + " is a folder, not a MIDI file";
                return std::nullopt;
            }

            juce::FileInputStream stream (file);
            juce::MidiFile midi;
            if (! stream.openedOk() || ! midi.readFrom (stream, false) || midi.getTimeFormat() <= 0)
            {
                error = quoted (file.getFullPathName()) + " cannot be read as a MIDI file timed in beats";
                return std::nullopt;
            }

            const auto scale = (double) midiExport::ticksPerQuarterNote / midi.getTimeFormat();
            juce::MidiMessageSequence played;
            for (int t = 0; t < midi.getNumTracks(); ++t)
                for (const auto* event : *midi.getTrack (t))
                    if (event->message.isNoteOnOrOff() || event->message.isController())
                        played.addEvent (event->message, 0.0);

            for (auto* event : played)
                event->message.setTimeStamp (std::round (event->message.getTimeStamp() * scale));
            played.sort();
            return played;
        }
    }

    juce::String performUsage()
    {
        return "usage: quillfold perform --keys FILE.mid [--map idea|scale] [idea options] --out OUT.mid\n"
               "\n"
               "Plays a performance on a MIDI keyboard through the plug-in's KEYS, as the plug-in does with\n"
               "KEYS on, and writes what it would send on MIDI OUT: the chord keys 48 to 71 (white keys) play\n"
               "the idea's chords (--map idea, the default: in the order they first appear, rising an octave\n"
               "each time round) or the chords on the scale's degrees (--map scale: C plays I, D II ... B VII,\n"
               "again from 60); a black key plays the chord below it in its first colour; keys below 48 play\n"
               "bass notes and keys from 72 melody notes. The idea is generated as quillfold generate makes it.\n"
               "Chords go out on channel 1, melody notes on 2, bass notes on 3, at 480 ticks per quarter note.\n"
               "\n"
               "Idea options:\n"
             + ideaOptionsUsage()
             + "\n"
               "Performance:\n"
               "  --keys FILE.mid the performance: every track's notes and the sustain pedal (controller 64)\n"
               "  --map M         idea (default) or scale\n"
               "  --out OUT.mid   the file to write, replacing an existing one as a whole; - writes to\n"
               "                  standard output\n"
               "  -h, --help      show this help\n"
               "\n"
               "Exit status: 0 on success, 1 when a file cannot be read or written, 2 for bad arguments.\n";
    }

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

        const auto played = readPlayed (options->keys, error);
        if (! played.has_value())
        {
            reportError (error);
            return exitFailure;
        }

        const auto [seed, seedWasChosen] = resolveSeed (options->idea);
        const auto generated = generateIdeaAround (options->idea, seed, error);
        if (! generated.has_value())
        {
            reportError (error);
            return exitFailure;
        }

        const auto sent = performKeys (*played, keyChordMapFor (*generated, options->map));

        juce::MidiFile file;
        file.setTicksPerQuarterNote (midiExport::ticksPerQuarterNote);
        file.addTrack (sent);
        juce::MemoryOutputStream bytes;
        if (! file.writeTo (bytes, 1))
        {
            reportError ("cannot write the performance as a MIDI file");
            return exitFailure;
        }

        if (! writeOutput (*options->out, bytes.getMemoryBlock(), error))
        {
            reportError (error);
            return exitFailure;
        }

        if (! options->out->isStandardOutput())
            printOut ("performed " + juce::String (played->getNumEvents()) + " events on " + keyMapKindName (options->map)
                      + " keys of " + keyName (generated->key, modeOf (*generated)) + " " + modeName (modeOf (*generated)).toLowerCase()
                      + ", " + juce::String (generated->bars) + " bars, " + generated->style + " (seed " + juce::String (seed)
                      + (seedWasChosen ? ", chosen at random" : "") + ")\nwrote " + options->out->describe() + "\n");
        return exitSuccess;
    }
}
