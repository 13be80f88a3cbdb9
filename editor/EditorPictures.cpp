/*
 * Looks up each picture in JUCE's image cache by its embedded data, so callers share one decoded
 * image.
 */
#include "editor/EditorPictures.h"

#include "QuillfoldBinaryData.h"

namespace EditorPictures
{
    juce::Image banner()
    {
        return juce::ImageCache::getFromMemory (QuillfoldBinaryData::banner_png, QuillfoldBinaryData::banner_pngSize);
    }

    juce::Image side()
    {
        return juce::ImageCache::getFromMemory (QuillfoldBinaryData::side_png, QuillfoldBinaryData::side_pngSize);
    }
}
