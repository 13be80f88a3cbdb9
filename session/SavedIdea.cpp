#include "session/SavedIdea.h"

#include "session/SavedIdeaTree.h"
#include "session/ValueTreeGuard.h"

#include <algorithm>

// The saved bytes:
//   4 bytes   the magic tag "QfId"
//   4 bytes   the format version, a 32-bit little-endian integer
//   4 bytes   the size of the compressed data that follows the header, likewise
//   4 bytes   the size of the tree's data before compression, likewise
//   8 bytes   a checksum of the tree's data before compression, 64-bit little-endian
//   the rest  the tree's data (ValueTree::writeToStream), zlib-compressed
//
// The sizes and the checksum tell cut-short or damaged data from whole data (the
// framework's decompressor reports neither a missing end nor a failed zlib check).
// A newer version keeps this layout and only adds to the tree.
namespace
{
    constexpr char magic[4] = { 'Q', 'f', 'I', 'd' };
    constexpr size_t headerSize = 24;

    // Far beyond any real idea (a full history of 30 ideas of 32 bars takes some
    // 60 KB uncompressed, 21 KB saved); anything larger is damaged or not ours.
    constexpr size_t largestTreeData = 4u << 20;
    constexpr size_t largestSavedData = largestTreeData;

    // Fast compression: the saved data is small already, and hosts save often.
    constexpr int compressionLevel = 1;

    // FNV-1a over 64-bit words, then the remaining bytes.
    std::uint64_t checksum (const juce::MemoryBlock& block) noexcept
    {
        constexpr std::uint64_t prime = 0x100000001b3ull;
        std::uint64_t hash = 0xcbf29ce484222325ull;
        const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
        const auto size = block.getSize();
        size_t i = 0;

        for (; i + 8 <= size; i += 8)
        {
            std::uint64_t word;
            std::memcpy (&word, bytes + i, 8);
            hash = (hash ^ juce::ByteOrder::swapIfBigEndian (word)) * prime;
        }

        for (; i < size; ++i)
            hash = (hash ^ bytes[i]) * prime;

        return hash;
    }

    std::optional<juce::MemoryBlock> decompress (const void* data, size_t numBytes, size_t expectedSize)
    {
        juce::MemoryInputStream compressed (data, numBytes, false);
        juce::GZIPDecompressorInputStream unzipper (compressed);

        juce::MemoryBlock treeData (expectedSize + 1);
        const auto numRead = unzipper.read (treeData.getData(), (int) treeData.getSize());

        // One byte more than expected was asked for: a longer stream is refused too.
        if (numRead < 0 || (size_t) numRead != expectedSize)
            return std::nullopt;

        treeData.setSize (expectedSize);
        return treeData;
    }
}

bool SavedIdea::operator== (const SavedIdea& other) const
{
    const auto sameEntries = std::equal (history.begin(), history.end(), other.history.begin(), other.history.end(),
                                         [] (const HistoryEntry& a, const HistoryEntry& b)
                                         { return a.state == b.state && a.label == b.label; });

    return state == other.state && sameEntries && historyIndex == other.historyIndex
        && parts == other.parts && loopEnabled == other.loopEnabled
        && hostSync == other.hostSync && midiOut == other.midiOut && exportFolder == other.exportFolder;
}

juce::MemoryBlock SavedIdeaFormat::write (const SavedIdea& idea)
{
    juce::MemoryBlock treeData;
    {
        juce::MemoryOutputStream treeStream (treeData, false);   // trims the block to its data when done
        SavedIdeaTree::write (idea).writeToStream (treeStream);
    }

    return writeTreeData (treeData);
}

juce::MemoryBlock SavedIdeaFormat::writeTreeData (const juce::MemoryBlock& treeData, std::int32_t formatVersion)
{
    constexpr size_t compressedSizeOffset = 8;

    juce::MemoryBlock saved;
    {
        juce::MemoryOutputStream out (saved, false);   // trims the block to its data when done
        out.write (magic, sizeof (magic));
        out.writeInt (formatVersion);
        out.writeInt (0);   // the compressed size, known once compressed
        out.writeInt ((int) treeData.getSize());
        out.writeInt64 ((juce::int64) checksum (treeData));

        juce::GZIPCompressorOutputStream zipper (out, compressionLevel);
        zipper.write (treeData.getData(), treeData.getSize());
    }

    const auto compressedSize = juce::ByteOrder::swapIfBigEndian ((std::uint32_t) (saved.getSize() - headerSize));
    saved.copyFrom (&compressedSize, compressedSizeOffset, sizeof (compressedSize));
    return saved;
}

std::optional<SavedIdea> SavedIdeaFormat::read (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes <= headerSize || numBytes > largestSavedData
        || std::memcmp (data, magic, sizeof (magic)) != 0)
        return std::nullopt;

    juce::MemoryInputStream header (data, headerSize, false);
    header.skipNextBytes (sizeof (magic));
    const auto formatVersion = header.readInt();
    const auto compressedSize = header.readInt();
    const auto treeSize = header.readInt();
    const auto treeChecksum = (std::uint64_t) header.readInt64();

    // Any later version is read as far as this one understands it.
    if (formatVersion < 1 || compressedSize <= 0 || (size_t) compressedSize != numBytes - headerSize
        || treeSize <= 0 || (size_t) treeSize > largestTreeData)
        return std::nullopt;

    const auto treeData = decompress (static_cast<const char*> (data) + headerSize, numBytes - headerSize, (size_t) treeSize);
    if (! treeData || checksum (*treeData) != treeChecksum
        || ! ValueTreeGuard::isSafeToRead (treeData->getData(), treeData->getSize()))
        return std::nullopt;

    return SavedIdeaTree::read (juce::ValueTree::readFromData (treeData->getData(), treeData->getSize()));
}
