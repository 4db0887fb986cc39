#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "engine/Recycle.h"

// Blocks cut from slabs, several slabs' worth of each size at once: every
// block is aligned for any object, holds its whole size without touching
// another, and comes back to the next request after it is freed.
TEST(Recycle, BlocksAreSeparateAndComeBack)
{
    for (const std::size_t size : {std::size_t(1), std::size_t(40), std::size_t(48), std::size_t(200), kRecycledMax}) {
        const std::size_t count = 1200;
        std::vector<unsigned char*> blocks;
        for (std::size_t i = 0; i < count; ++i) {
            auto* p = static_cast<unsigned char*>(recycledNew(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
            std::memset(p, int(i % 251), size);
            blocks.push_back(p);
        }
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_TRUE(std::all_of(blocks[i], blocks[i] + size, [&](unsigned char c) { return c == i % 251; }))
                << "size " << size << " block " << i;
        const std::set<unsigned char*> first(blocks.begin(), blocks.end());
        ASSERT_EQ(first.size(), count);
        for (unsigned char* p : blocks)
            recycledDelete(p, size);
        std::set<unsigned char*> again;
        for (std::size_t i = 0; i < count; ++i)
            again.insert(static_cast<unsigned char*>(recycledNew(size)));
        EXPECT_EQ(again, first) << size;
        for (unsigned char* p : again)
            recycledDelete(p, size);
    }
}

// Blocks stocked ahead of need wait, as many as asked for, and serve the
// requests of their size without a slab cut in between; a size above the
// recycled blocks' is left to the heap.
TEST(Recycle, StockedBlocksWaitForTheirRequests)
{
    for (const std::size_t size : {std::size_t(3000), std::size_t(12345)}) {
        recycledStock(size, 500);
        std::set<void*> taken;
        for (int i = 0; i < 500; ++i) {
            ASSERT_TRUE(recycledWaits(size)) << size << " bytes, block " << i;
            taken.insert(recycledNew(size));
        }
        EXPECT_EQ(taken.size(), 500u);
        // Stocking again to the same count cuts nothing more.
        recycledStock(size, 500);
        EXPECT_FALSE(recycledWaits(size)) << size;
        for (void* p : taken)
            recycledDelete(p, size);
    }
    recycledStock(kRecycledMax + 1, 10);
    EXPECT_FALSE(recycledWaits(kRecycledMax + 1));
}

// A block freed by another thread than the one that cut it, after that
// thread has ended, serves the freeing thread.
TEST(Recycle, BlockOutlivesTheThreadThatCutIt)
{
    void* p = nullptr;
    std::thread([&] { p = recycledNew(64); std::memset(p, 7, 64); }).join();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(p)[63], 7);
    recycledDelete(p, 64);
    void* q = recycledNew(64);
    EXPECT_EQ(q, p);
    recycledDelete(q, 64);
}

// A buffer given back serves, emptied, the next take its room holds, and not
// a larger one; a float buffer keeps what its last owner wrote.
TEST(Recycle, BuffersComeBackWithTheirRoom)
{
    std::vector<int> a = takeBuffer<int>(100);
    ASSERT_GE(a.capacity(), 100u);
    a.assign(100, 7);
    const int* room = a.data();
    giveBuffer(a);
    EXPECT_EQ(a.capacity(), 0u);
    std::vector<int> b = takeBuffer<int>(70);
    EXPECT_EQ(b.data(), room);
    EXPECT_TRUE(b.empty());
    giveBuffer(b);
    std::vector<int> c = takeBuffer<int>(1000);
    EXPECT_NE(c.data(), room);
    EXPECT_GE(c.capacity(), 1000u);

    std::vector<float> f = takeFloats(5);
    f.assign({1, 2, 3, 4, 5});
    giveFloats(std::move(f));
    EXPECT_EQ(takeFloats(5), (std::vector<float>{1, 2, 3, 4, 5}));
}

// A container's freed node serves its next one.
TEST(Recycle, ContainerNodesAreRecycled)
{
    std::map<int, int, std::less<int>, RecycledAllocator<std::pair<const int, int>>> m;
    const auto* first = &*m.emplace(1, 1).first;
    m.erase(1);
    EXPECT_EQ(&*m.emplace(2, 2).first, first);
}

// A list grown through the recycled buffers keeps its elements in order; the
// room an emptied list gives back serves the next list that grows, and a list
// shrunk to a quarter of a large room moves to half of it only into a
// buffer that waits (trimming never asks the heap).
TEST(Recycle, ListsPassTheirRoomOn)
{
    struct Item {
        int v;
    };
    std::vector<Item> a;
    for (int i = 0; i < 100; ++i) {
        growRoom(a, a.size() + 1);
        a.push_back({i});
    }
    ASSERT_EQ(a.capacity(), 128u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a[size_t(i)].v, i);

    // The 64-room it outgrew waits; taken away, a list down to a quarter
    // keeps its room.
    std::vector<Item> held = takeBuffer<Item>(64);
    const Item* half = held.data();
    a.resize(30);
    trimRoom(a);
    EXPECT_EQ(a.capacity(), 128u);
    // Given back, it serves: the list moves into it, in order.
    giveBuffer(held);
    trimRoom(a);
    EXPECT_EQ(a.data(), half);
    ASSERT_EQ(a.size(), 30u);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(a[size_t(i)].v, i);

    // Emptied, it gives its room to the next list that grows to it.
    a.clear();
    trimRoom(a);
    EXPECT_EQ(a.capacity(), 0u);
    std::vector<Item> b;
    growRoom(b, 40);
    EXPECT_EQ(b.data(), half);
}

// A recycled list grows, trims and frees its room through the recycled
// blocks the same way: elements stay in order, the room an emptied list
// frees serves the next list that grows to it, and a list down to a quarter
// of a large room moves to half of it only when such a block waits.
TEST(Recycle, RecycledListsPassTheirRoomOn)
{
    RecycledList<int> a;
    for (int i = 0; i < 100; ++i) {
        growRoom(a, a.size() + 1);
        a.push_back(i);
    }
    ASSERT_EQ(a.capacity(), 128u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a[size_t(i)], i);

    // Every 64-room block taken, a list down to a quarter keeps its room.
    std::vector<void*> held;
    while (recycledWaits(64 * sizeof(int)))
        held.push_back(recycledNew(64 * sizeof(int)));
    a.resize(30);
    trimRoom(a);
    EXPECT_EQ(a.capacity(), 128u);
    // One given back, it serves: the list moves into it, in order.
    void* half = held.back();
    held.pop_back();
    recycledDelete(half, 64 * sizeof(int));
    trimRoom(a);
    EXPECT_EQ(static_cast<void*>(a.data()), half);
    EXPECT_EQ(a.capacity(), 64u);
    ASSERT_EQ(a.size(), 30u);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(a[size_t(i)], i);

    // Emptied, it frees its room to the next list that grows to it.
    a.clear();
    trimRoom(a);
    EXPECT_EQ(a.capacity(), 0u);
    RecycledList<int> b;
    takeRoom(b, 40);
    EXPECT_EQ(static_cast<void*>(b.data()), half);
    for (void* p : held)
        recycledDelete(p, 64 * sizeof(int));
}
