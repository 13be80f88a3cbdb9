// quillfold tracks: the tracks of a MIDI file that --chords, --melody, --bass, --arp and
// --drums can read, numbered as --track takes them, where each plays, and the track each part
// reads without --track.

#include "CommandLine.h"
#include "Subcommands.h"

#include "export/MidiImport.h"

namespace quillfold
{
    juce::String tracksUsage()
    {
        return "usage: quillfold tracks FILE.mid\n"
               "\n"
               "Lists the tracks of a MIDI file that a part can be read from (those with notes), one a line:\n"
               "its number for --track, name, the channel most of its notes use, how many notes it holds and\n"
               "their range (middle C is C4), the first and last bars it plays in (for --from-bar), and how\n"
               "many drum notes (channel 10) it holds beside them. A track of drums alone is summed up by its\n"
               "drums, which only --drums reads. The parts that read a track when no --track is given are\n"
               "named after it.\n"
               "\n"
               "  -h, --help      show this help\n"
               "\n"
               "Exit status: 0 on success, 1 when the file cannot be read or holds no notes, 2 for bad arguments.\n";
    }

    // Checks the arguments, has listMidiTracks read the file, then builds one line per track. Each
    // way out returns the exit code that the last line of tracksUsage() describes, so the two have
    // to change together.
    int runTracks (const juce::StringArray& args)
    {
        // Help is recognised only as the sole argument: "-h song.mid" has two and ends in the
        // usage error below.
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        {
            printOut (tracksUsage());
            return exitSuccess;
        }

        // A leading dash counts as an option, so a file called -a.mid has to be given as ./-a.mid.
        if (args.size() != 1 || args[0].startsWith ("-"))
        {
            reportError ("tracks needs one MIDI file and nothing else (see quillfold tracks --help)");
            return exitUsage;
        }

        // A relative path is resolved against the working directory, while an absolute one is
        // taken as it stands.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
        juce::String error;
        const auto tracks = listMidiTracks (file, &error);
        // An empty list stands for both a failed read and a file without notes; the error text,
        // when set, takes precedence over the general message.
        if (tracks.empty())
        {
            reportError (quoted (file.getFullPathName()) + ": " + (error.isNotEmpty() ? error : "The MIDI file holds no notes."));
            return exitFailure;
        }

        juce::String text;
        for (const auto& track : tracks)
        {
            // The match is by track number, not by position in the list. If the default for two
            // parts is track 3, both names appear on that track's line, in partTable order.
            juce::StringArray parts;
            for (const auto& info : partTable)
                if (defaultMidiTrack (tracks, info.part) == track.number)
                    parts.add (info.toolName);

            text << describeMidiTrack (track);
            if (! parts.isEmpty())
                text << " (" << parts.joinIntoString (", ") << ")";
            text << "\n";
        }

        printOut (text);
        return exitSuccess;
    }
}
