#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

// A folder of this test process's own under the system's temporary folder, made on
// first use and removed when the process ends. The test runner runs tests side by
// side in separate processes: files named inside this folder are never shared.
inline juce::File testTempFolder()
{
    struct Folder
    {
        juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("quillfold-tests-" + juce::String ((int) ::getpid()));

        Folder()
        {
            file.deleteRecursively();
            file.createDirectory();
        }

        ~Folder() { file.deleteRecursively(); }
    };

    static const Folder folder;
    return folder.file;
}
