#pragma once

#include <juce_core/juce_core.h>

// Where exported MIDI files are written before they are dragged into the host.
//
// The usual place is "ZentropeMIDI" in the temporary folder. On a shared
// temporary folder (such as /tmp) another local user could create that folder
// first, or plant a symbolic link in its place, and so receive, redirect or
// swap the file the host then imports. The folder is therefore used only when
// it is a real directory (not a link), belongs to the current user and is
// private (mode 0700); otherwise a private per-user folder is used instead.
namespace PrivateExportFolder
{
    inline constexpr const char* folderName = "ZentropeMIDI";

    // The folder to export into, created (mode 0700) when missing. Tries
    // tempRoot/ZentropeMIDI, then $XDG_RUNTIME_DIR/ZentropeMIDI, then
    // tempRoot/ZentropeMIDI-<uid>. Returns an invalid File when none is safe.
    juce::File locate (const juce::File& tempRoot);

    // The same, under the system's temporary folder.
    juce::File locate();

    // True when path is a directory (not a link) owned by the current user with
    // no access for group or others. A folder of ours with a looser mode is
    // tightened to 0700 first.
    bool makePrivate (const juce::File& folder);

    // Replaces target with data without ever following a link: the data is
    // written to a new file beside it (created exclusively, with the usual
    // permissions under the user's umask) that is then renamed over it, so that
    // the target is always the old file or the new one whole. False on any
    // failure, which leaves the old file as it was and nothing partly written.
    bool replaceFile (const juce::File& target, const void* data, size_t size);
}
