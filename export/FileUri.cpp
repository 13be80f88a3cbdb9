#include "export/FileUri.h"

namespace
{
    bool isKeptAsItIs (unsigned char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    }
}

juce::String fileUri (const juce::File& file)
{
    static const char* const hexDigits = "0123456789ABCDEF";
    std::string uri = "file://";

    for (const auto* p = file.getFullPathName().toRawUTF8(); *p != 0; ++p)
    {
        // Unsigned, because a negative char would make c >> 4 index outside hexDigits. The two
        // bytes of "é" become "%C3%A9".
        const auto c = (unsigned char) *p;

        if (isKeptAsItIs (c))
        {
            uri += (char) c;
        }
        else
        {
            uri += '%';
            uri += hexDigits[c >> 4];
            uri += hexDigits[c & 0x0f];
        }
    }

    return juce::String (uri);
}
