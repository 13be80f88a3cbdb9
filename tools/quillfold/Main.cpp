// quillfold: the plug-in's generation engine on the command line.
// Dispatches on the subcommand; each subcommand lives in its own file.

#include "CommandLine.h"
#include "Subcommands.h"

#ifndef QUILLFOLD_VERSION
 // Used when the build does not define the version. Any replacement must also be a string literal,
 // because the usage text and --version both join it to other text.
 #define QUILLFOLD_VERSION "unknown"
#endif

namespace
{
    using quillfold::Subcommand;

    // Every subcommand, in the order the help lists them.
    const Subcommand subcommands[] = {
        { "generate", "generate one idea; print it as a summary or JSON, or write its MIDI files",
          quillfold::runGenerate, quillfold::generateUsage },
        { "render", "render one idea through the plug-in's preview sounds into a WAV file",
          quillfold::runRender, quillfold::renderUsage },
        { "perform", "play a keyboard performance through KEYS and write the MIDI the plug-in would send",
          quillfold::runPerform, quillfold::performUsage },
        { "tracks", "list the tracks of a MIDI file, numbered as generate --track takes them",
          quillfold::runTracks, quillfold::tracksUsage },
        { "library", "list the ideas kept in the library, keep a new one, or write a kept one's MIDI files",
          quillfold::runLibrary, quillfold::libraryUsage },
    };

    juce::String mainUsage()
    {
        juce::String text;
        text << "usage: quillfold <command> [options]\n"
             << "\n"
             << "Zentrope Quillfold " << QUILLFOLD_VERSION << ": chord progressions, bass lines, arpeggios and melodies\n"
             << "for electronic music, from a key, a mode, a length and a style.\n"
             << "\n"
             << "Commands:\n";
        // Names are padded to 12 columns so the summaries line up: "generate" has 8 letters and
        // gets 4 spaces. A name of 12 letters or more would run straight into its summary.
        for (const auto& command : subcommands)
            text << "  " << juce::String (command.name).paddedRight (' ', 12) << command.summary << "\n";
        text << "\n"
             << "Run quillfold <command> --help for a command's options.\n"
             << "  -h, --help      show this help\n"
             << "  --version       print the version\n";
        return text;
    }
}

int main (int argc, char* argv[])
{
    // Collects the arguments without argv[0], the program's own name. They are decoded as UTF-8 so
    // that file names outside ASCII survive the conversion to juce::String.
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.isEmpty())
    {
        quillfold::reportError ("no command given (try quillfold --help)");
        return quillfold::exitUsage;
    }

    const auto name = args[0];

    if (name == "--help" || name == "-h" || name == "help")
    {
        // "help render" prints the same text as "render --help". A second word that matches no
        // command falls through to the main help and still exits with success.
        if (name == "help" && args.size() > 1)
            for (const auto& command : subcommands)
                if (args[1] == command.name)
                {
                    quillfold::printOut (command.usage());
                    return quillfold::exitSuccess;
                }

        quillfold::printOut (mainUsage());
        return quillfold::exitSuccess;
    }

    if (name == "--version")
    {
        quillfold::printOut (juce::String ("quillfold ") + QUILLFOLD_VERSION + "\n");
        return quillfold::exitSuccess;
    }

    // Names match exactly, case included. The table is the one place that ties a name to its
    // functions, so a new entry there is enough for dispatch, help and the command list alike.
    for (const auto& command : subcommands)
        if (name == command.name)
        {
            // The command name is dropped first, so "render --out a.wav" reaches runRender as
            // "--out a.wav". What the subcommand returns becomes the exit status of the process.
            args.remove (0);
            return command.run (args);
        }

    quillfold::reportError ("unknown command " + quillfold::quoted (name) + " (try quillfold --help)");
    return quillfold::exitUsage;
}
