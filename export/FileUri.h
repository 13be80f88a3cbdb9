#pragma once

#include <juce_core/juce_core.h>

// A file's address as a file:// URI, as drag-and-drop on X11 (text/uri-list)
// expects it: "file://" and the absolute path with every byte of its UTF-8 form
// outside the unreserved characters (letters, digits, "-", ".", "_", "~") and
// "/" written as %XX. A space is "%20", "%" is "%25", "#" is "%23".
juce::String fileUri (const juce::File& file);
