#pragma once

#include <juce_core/juce_core.h>

// The quillfold subcommands. Each lives in its own file and is listed once in
// the table of Main.cpp; adding one means adding a file and a row there.

namespace quillfold
{
    struct Subcommand
    {
        const char* name;
        const char* summary;                           // one line for "quillfold --help"
        int (*run) (const juce::StringArray& args);    // the arguments after the name; returns the exit code
        juce::String (*usage)();                       // full help text of "quillfold NAME --help"
    };

    // quillfold generate: GenerateCommand.cpp
    int runGenerate (const juce::StringArray& args);
    juce::String generateUsage();

    // quillfold render: RenderCommand.cpp
    int runRender (const juce::StringArray& args);
    juce::String renderUsage();

    // quillfold perform: PerformCommand.cpp
    int runPerform (const juce::StringArray& args);
    juce::String performUsage();

    // quillfold tracks: TracksCommand.cpp
    int runTracks (const juce::StringArray& args);
    juce::String tracksUsage();

    // quillfold library: LibraryCommand.cpp
    int runLibrary (const juce::StringArray& args);
    juce::String libraryUsage();
}
