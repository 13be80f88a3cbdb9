#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Hands complete values from one writer thread to one reader thread without
// either ever waiting, and without copying or allocating in the hand-over.
//
// There are three slots: at any moment one belongs to the writer, one to the
// reader, and one is pending between them. The writer fills its slot as it
// likes (it may allocate there) and publishes it with one atomic exchange,
// getting the pending slot back as its new slot. The reader picks up a freshly
// published slot with one exchange, giving back the slot it read before. A
// slot is never touched by both threads at once, so what the writer built is
// complete and visible when the reader picks it up (the exchanges release and
// acquire it). When the writer publishes twice before the reader looks, the
// reader gets the newer value and the writer reuses the older slot.
//
// Each side keeps its slot until it hands it over: the reader may keep working
// on what it picked up (advance cursors in it) for as long as nothing new is
// published, and the writer finds in its returned slot whatever that slot held
// last (storage to reuse, not a value to rely on).
template <typename Value>
class TripleBuffer
{
public:
    // Before either thread uses the buffer: runs `prepare` on every slot, e.g. to
    // reserve storage that both threads will then only reuse.
    template <typename Prepare>
    void prepareEverySlot (Prepare&& prepare)
    {
        for (auto& slot : slots)
            prepare (slot);
    }

    //==============================================================================
    // Writer thread.

    Value& writerSlot() noexcept { return slots[writerIndex]; }

    // From here on the writer's slot belongs to the reader.
    void publish() noexcept
    {
        writerIndex = pending.exchange (writerIndex | freshFlag, std::memory_order_acq_rel) & indexMask;
    }

    //==============================================================================
    // Reader thread.

    // Takes the newest published value, if one came since the last pick-up; returns whether it did.
    bool pickUp() noexcept
    {
        if ((pending.load (std::memory_order_acquire) & freshFlag) == 0)
            return false;

        readerIndex = pending.exchange (readerIndex, std::memory_order_acq_rel) & indexMask;
        return true;
    }

    Value& readerSlot() noexcept { return slots[readerIndex]; }

private:
    static constexpr std::uint32_t freshFlag = 4;   // set while the pending slot holds a value not yet picked up
    static constexpr std::uint32_t indexMask = 3;

    std::array<Value, 3> slots {};
    std::atomic<std::uint32_t> pending { 1 };   // the pending slot's index, with freshFlag
    std::uint32_t writerIndex = 2;              // writer thread only
    std::uint32_t readerIndex = 0;              // reader thread only
};
