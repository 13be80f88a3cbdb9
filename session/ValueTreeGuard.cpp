#include "session/ValueTreeGuard.h"

namespace
{
    // The type markers juce::var writes before each value (juce_Variant.cpp).
    enum Marker : std::uint8_t
    {
        intMarker = 1, boolTrueMarker = 2, boolFalseMarker = 3, doubleMarker = 4,
        stringMarker = 5, int64Marker = 6, arrayMarker = 7, binaryMarker = 8
    };

    // Reads the layout of ValueTree::readFromStream and var::readFromStream over a
    // block of memory, refusing anything they would read past the end of, or
    // counts they would trust too far.
    class Walker
    {
    public:
        Walker (const void* data, size_t numBytes, ValueTreeGuard::Limits limitsToUse)
            : bytes (static_cast<const std::uint8_t*> (data)), size (numBytes), limits (limitsToUse) {}

        bool walkWholeData()
        {
            return tree (0) && position == size;
        }

    private:
        size_t remaining() const noexcept { return size - position; }

        bool skip (size_t numBytes)
        {
            if (numBytes > remaining())
                return false;

            position += numBytes;
            return true;
        }

        bool byte (std::uint8_t& result)
        {
            if (remaining() < 1)
                return false;

            result = bytes[position++];
            return true;
        }

        // A zero-terminated, non-empty name. It is decoded as InputStream::readString
        // decodes it, so that bytes that decode to nothing (an overlong zero, say) are
        // refused too: the readers skip what follows an empty name, and would lose
        // their place in the data.
        bool name()
        {
            const auto* start = reinterpret_cast<const char*> (bytes + position);
            const auto* end = static_cast<const char*> (std::memchr (start, 0, remaining()));
            if (end == nullptr || juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (end + 1)).isEmpty())
                return false;

            position += (size_t) (end - start) + 1;
            return true;
        }

        // InputStream::readCompressedInt, refusing what it would read as 0 by mistake,
        // and negative values, which the writer never produces for counts and sizes.
        bool count (int& result)
        {
            std::uint8_t sizeByte = 0;
            if (! byte (sizeByte))
                return false;

            const int numBytes = sizeByte & 0x7f;
            if (numBytes > 4 || (size_t) numBytes > remaining())
                return false;

            std::uint32_t value = 0;
            for (int i = 0; i < numBytes; ++i)
                value |= (std::uint32_t) bytes[position++] << (8 * i);

            if ((sizeByte & 0x80) != 0 || value > (std::uint32_t) std::numeric_limits<int>::max())
                return false;

            result = (int) value;
            return true;
        }

        // A count of items that take at least one byte each.
        bool itemCount (int& result)
        {
            return count (result) && (size_t) result <= remaining();
        }

        bool value (int depth)
        {
            int numBytes = 0;
            if (! count (numBytes))
                return false;

            if (numBytes == 0)
                return true;

            std::uint8_t marker = 0;
            if (! byte (marker))
                return false;

            switch (marker)
            {
                case intMarker:         return skip (4);
                case int64Marker:       return skip (8);
                case doubleMarker:      return skip (8);
                case boolTrueMarker:
                case boolFalseMarker:   return true;

                case arrayMarker:
                {
                    int numItems = 0;
                    if (depth >= limits.maximumDepth || ! itemCount (numItems))
                        return false;

                    for (int i = 0; i < numItems; ++i)
                        if (! value (depth + 1))
                            return false;

                    return true;
                }

                case stringMarker:
                case binaryMarker:
                default:                return skip ((size_t) numBytes - 1);
            }
        }

        bool tree (int depth)
        {
            if (depth >= limits.maximumDepth || ++numTrees > limits.maximumTrees || ! name())
                return false;

            int numProperties = 0;
            if (! itemCount (numProperties))
                return false;

            for (int i = 0; i < numProperties; ++i)
                if (! name() || ! value (depth))
                    return false;

            int numChildren = 0;
            if (! itemCount (numChildren))
                return false;

            for (int i = 0; i < numChildren; ++i)
                if (! tree (depth + 1))
                    return false;

            return true;
        }

        const std::uint8_t* bytes;
        size_t size;
        size_t position = 0;
        int numTrees = 0;
        ValueTreeGuard::Limits limits;
    };
}

bool ValueTreeGuard::isSafeToRead (const void* data, size_t numBytes, Limits limits)
{
    if (data == nullptr || numBytes == 0)
        return false;

    return Walker (data, numBytes, limits).walkWholeData();
}
