#pragma once

#include <juce_graphics/juce_graphics.h>

// The two pictures compiled into the plug-in, decoded through the framework's
// image cache (so every editor after the first reuses the decoded image). An
// image that fails to decode comes back invalid; painting then skips it.
namespace EditorPictures
{
    juce::Image banner();   // header picture, 620 x 170
    juce::Image side();     // left-strip picture, 288 x 845
}
