/*
 * Compares fileUri's output with whole expected strings: each escaped byte becomes % and two
 * upper-case hex digits, so ü, two bytes in UTF-8, gives %C3%BC and a literal % gives %25, while
 * slashes stay as they are.
 */
#include "export/FileUri.h"

#include <gtest/gtest.h>

// The file:// URIs the drag-out hands to the system.

TEST (FileUri, EncodesEveryByteOutsideTheUnreservedCharacters)
{
    const std::pair<const char*, const char*> cases[] = {
        { "/tmp/ZentropeMIDI/Zentrope_all.mid", "file:///tmp/ZentropeMIDI/Zentrope_all.mid" },
        { "/tmp/with space/a~b-c.d", "file:///tmp/with%20space/a~b-c.d" },
        { "/tmp/100% & #hash, ?x=1+2", "file:///tmp/100%25%20%26%20%23hash%2C%20%3Fx%3D1%2B2" },
        { "/home/j\xc3\xbcrgen", "file:///home/j%C3%BCrgen" },
    };

    for (const auto& [path, uri] : cases)
        EXPECT_EQ (fileUri (juce::File (juce::CharPointer_UTF8 (path))), uri) << path;
}
