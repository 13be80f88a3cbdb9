#include "session/SavedIdea.h"

#include "session/SavedIdeaRules.h"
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

    // Anything larger is damaged or not ours.
    constexpr size_t largestTreeData = SavedIdeaRules::largestTreeBytes;
    constexpr size_t largestSavedData = SavedIdeaRules::largestSavedBytes;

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

    juce::MemoryBlock treeDataOf (const juce::ValueTree& tree)
    {
        juce::MemoryBlock treeData;
        {
            juce::MemoryOutputStream treeStream (treeData, false);   // trims the block to its data when done
            tree.writeToStream (treeStream);
        }
        return treeData;
    }

    bool entryFits (const HistoryEntry& entry)
    {
        return SavedIdeaRules::nameFits (entry.label) && SavedIdeaRules::stateFits (entry.state);
    }

    // Takes entry `index` out of the idea's history; the position stays on the entry it
    // was on, or moves to the one that took the place of a removed current entry.
    void removeEntry (SavedIdea& idea, int index)
    {
        idea.history.erase (idea.history.begin() + index);

        if (index < idea.historyIndex || idea.historyIndex >= (int) idea.history.size())
            --idea.historyIndex;
    }

    // The idea within the rules but for its size: what breaks them is left out.
    SavedIdea withinRules (const SavedIdea& original, SavedIdeaFormat::Written& written)
    {
        auto idea = original;
        idea.historyIndex = juce::jlimit (0, juce::jmax (0, (int) idea.history.size() - 1), idea.historyIndex);

        if (! SavedIdeaRules::pathFits (idea.exportFolder))
            idea.exportFolder = {};

        if (! SavedIdeaRules::folderFits (idea.importFolder))
            idea.importFolder = {};

        for (int i = (int) idea.history.size(); --i >= 0;)
        {
            if (! entryFits (idea.history[(size_t) i]))
            {
                removeEntry (idea, i);
                ++written.entriesLeftOutBroken;
            }
        }

        // More than a history keeps: the oldest go, as the history itself lets them go.
        while ((int) idea.history.size() > StateHistory::maximumEntries)
        {
            removeEntry (idea, 0);
            ++written.entriesLeftOutForSize;
        }

        if (! SavedIdeaRules::stateFits (idea.state))
        {
            written.stateLeftOut = true;
            if (! idea.history.empty())
                idea.state = idea.history[(size_t) idea.historyIndex].state;
        }
        else if (idea.history.empty())
        {
            idea.history.push_back ({ idea.state, "Saved idea" });
            idea.historyIndex = 0;
        }

        return idea;
    }

    bool fitsSavedSize (const juce::MemoryBlock& treeData, const juce::MemoryBlock& saved)
    {
        return treeData.getSize() <= largestTreeData && saved.getSize() <= largestSavedData;
    }
}

juce::String SavedIdeaFormat::Written::describe() const
{
    if (data.isEmpty())
        return "This idea could not be saved with the project: the project will reopen with a new idea.";

    juce::StringArray sentences;

    if (stateLeftOut)
        sentences.add ("The current idea could not be saved as it is: the project reopens at its history entry.");

    if (entriesLeftOutBroken > 0)
        sentences.add (juce::String (entriesLeftOutBroken) + " damaged history "
                       + (entriesLeftOutBroken == 1 ? "entry was" : "entries were") + " left out of the project.");

    if (entriesLeftOutForSize > 0)
        sentences.add ("The project keeps " + juce::String (entriesKept) + " of "
                       + juce::String (entriesKept + entriesLeftOutForSize)
                       + " history entries: all of them would be more than the "
                       + juce::String ((int) (largestSavedData >> 20)) + " MB a project can hold.");

    return sentences.joinIntoString (" ");
}

bool SavedIdea::operator== (const SavedIdea& other) const
{
    const auto sameEntries = std::equal (history.begin(), history.end(), other.history.begin(), other.history.end(),
                                         [] (const HistoryEntry& a, const HistoryEntry& b)
                                         { return a.state == b.state && a.label == b.label; });

    return state == other.state && sameEntries && historyIndex == other.historyIndex
        && parts == other.parts && loopEnabled == other.loopEnabled
        && hostSync == other.hostSync && midiOut == other.midiOut && keys == other.keys && keyMap == other.keyMap
        && song == other.song
        && exportFolder == other.exportFolder
        && importFolder == other.importFolder;
}

SavedIdeaFormat::Written SavedIdeaFormat::writeRestorable (const SavedIdea& original)
{
    Written written;
    const auto idea = withinRules (original, written);

    if (idea.history.empty())
        return written;

    // The saved data with `count` entries left out for size, or nothing when it does not fit.
    auto writeLeavingOut = [&idea] (int count) -> std::optional<juce::MemoryBlock>
    {
        auto fewer = idea;
        for (int i = 0; i < count; ++i)
            removeEntry (fewer, fewer.historyIndex > 0 ? 0 : (int) fewer.history.size() - 1);

        const auto treeData = treeDataOf (SavedIdeaTree::write (fewer));
        auto saved = writeTreeData (treeData);
        if (! fitsSavedSize (treeData, saved))
            return std::nullopt;
        return saved;
    };

    auto saved = writeLeavingOut (0);
    int leftOut = 0;

    if (! saved)
    {
        // The fewest entries to leave out, found by halving: each one left out makes the
        // data smaller. The entry at the position always stays.
        int tooFew = 0, enough = (int) idea.history.size() - 1;
        saved = writeLeavingOut (enough);

        while (saved && enough - tooFew > 1)
        {
            const auto middle = (tooFew + enough) / 2;
            if (auto fits = writeLeavingOut (middle))
            {
                saved = std::move (fits);
                enough = middle;
            }
            else
            {
                tooFew = middle;
            }
        }

        leftOut = enough;
    }

    if (! saved)
        return written;

    written.entriesLeftOutForSize += leftOut;
    written.entriesKept = (int) idea.history.size() - leftOut;
    written.data = std::move (*saved);
    return written;
}

juce::MemoryBlock SavedIdeaFormat::write (const SavedIdea& idea)
{
    return writeRestorable (idea).data;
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
