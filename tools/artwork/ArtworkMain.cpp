// Draws the plug-in's two pictures and writes them as 8-bit RGBA PNG files.
// Usage: quillfold_artwork <output folder>

#include "ArtworkPalette.h"

#include <iostream>

namespace
{
    // Encodes the whole picture in memory first, so a failed encoding returns before the target
    // file is touched.
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream bytes;
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, bytes))
            return false;

        return file.replaceWithData (bytes.getData(), bytes.getDataSize());
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: quillfold_artwork <output folder>\n";
        return 2;
    }

    // An absolute argument is used as it stands, and a relative one is resolved against the
    // working directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // The second picture is neither drawn nor written when the first one fails. A banner already
    // written stays in place if the side picture then fails.
    const bool ok = writePng (artwork::drawBanner(), folder.getChildFile ("banner.png"))
                 && writePng (artwork::drawSide(), folder.getChildFile ("side.png"));

    if (! ok)
    {
        std::cerr << "cannot write the pictures into " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote banner.png and side.png into " << folder.getFullPathName() << "\n";
    return 0;
}
