#include "concurrency/TripleBuffer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
    // A value that takes many writes to build and that the reader also writes to,
    // so that any overlap of the two threads on one slot is a data race
    // (ThreadSanitizer reports it) or a torn value (the checks below see it).
    struct Batch
    {
        int number = 0;
        std::vector<int> copies;   // `number`, again and again
        int timesRead = 0;         // the reader's own cursor
    };

    void fill (Batch& batch, int number)
    {
        batch.number = number;
        batch.copies.assign ((size_t) (1 + number % 97), number);   // allocates on the writer's side
        batch.timesRead = 0;
    }

    bool isWhole (const Batch& batch)
    {
        for (const auto copy : batch.copies)
            if (copy != batch.number)
                return false;
        return batch.copies.size() == (size_t) (1 + batch.number % 97);
    }
}

TEST (TripleBuffer, TheReaderGetsTheNewestPublishedValueOnce)
{
    TripleBuffer<Batch> buffer;
    EXPECT_FALSE (buffer.pickUp());   // nothing published yet

    fill (buffer.writerSlot(), 1);
    buffer.publish();
    ASSERT_TRUE (buffer.pickUp());
    EXPECT_EQ (buffer.readerSlot().number, 1);

    // Nothing new: the reader keeps its slot and what it did to it.
    buffer.readerSlot().timesRead = 5;
    EXPECT_FALSE (buffer.pickUp());
    EXPECT_EQ (buffer.readerSlot().timesRead, 5);

    // Two values before the reader looks: it gets the newer.
    fill (buffer.writerSlot(), 2);
    buffer.publish();
    fill (buffer.writerSlot(), 3);
    buffer.publish();
    ASSERT_TRUE (buffer.pickUp());
    EXPECT_EQ (buffer.readerSlot().number, 3);
    EXPECT_FALSE (buffer.pickUp());
}

TEST (TripleBuffer, WriterAndReaderNeverHoldTheSameSlot)
{
    // Every order of publishing and picking up over a few rounds.
    for (int pattern = 0; pattern < 1 << 10; ++pattern)
    {
        TripleBuffer<Batch> buffer;
        for (int bit = 0; bit < 10; ++bit)
        {
            if ((pattern >> bit) & 1)
                buffer.publish();
            else
                buffer.pickUp();

            ASSERT_NE (&buffer.writerSlot(), &buffer.readerSlot()) << "pattern " << pattern << ", step " << bit;
        }
    }
}

TEST (TripleBuffer, AReaderOnAnotherThreadSeesOnlyWholeValuesInOrder)
{
    constexpr int lastNumber = 20000;
    TripleBuffer<Batch> buffer;

    std::thread reader ([&]
    {
        int seen = 0;
        while (seen < lastNumber)
        {
            if (! buffer.pickUp())
            {
                std::this_thread::yield();
                continue;
            }

            auto& batch = buffer.readerSlot();
            ASSERT_TRUE (isWhole (batch)) << "value " << batch.number;
            ASSERT_GT (batch.number, seen);
            ASSERT_EQ (batch.timesRead, 0);
            ++batch.timesRead;
            seen = batch.number;
        }
    });

    for (int number = 1; number <= lastNumber; ++number)
    {
        fill (buffer.writerSlot(), number);
        buffer.publish();
    }

    reader.join();
}
