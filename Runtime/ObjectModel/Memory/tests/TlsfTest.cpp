/*
 * Tests the two-level free-list allocator that runs inside a caller's buffer: pool limits, block
 * sizes, alignment, merging, reallocation and the consistency checkers. The fixture builds a 64
 * KiB pool per test, and many tests end by expecting the pristine state again, which shows leaks
 * and missed merges alike. Some tests write into a block's size word and then see which checker
 * notices. Those must restore the word before freeing, because the allocator finds neighbours
 * through it.
 */
#include "Runtime/ObjectModel/Memory/Internal/Tlsf.h"

#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Memory/tests/PrintCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
struct WalkSummary
{
    int used = 0;
    int free = 0;
    size_t freeBytes = 0;
};

// Callback for TlsfWalkPool, which passes user back for each block. Sizes are summed for free
// blocks alone, as ExpectPristine compares them with the pool's capacity.
void Summarise(void*, size_t size, bool used, void* user)
{
    WalkSummary* s = static_cast<WalkSummary*>(user);
    if (used)
        ++s->used;
    else
    {
        ++s->free;
        s->freeBytes += size;
    }
}

class TlsfPoolTest : public ::testing::Test
{
protected:
    static constexpr size_t kPoolBytes = 64 * 1024;

    void SetUp() override
    {
        // Storage in uint64_t gives the pool the 8-byte alignment of its words. The vector must
        // not be resized afterwards, since the control structure lies inside it.
        m_Memory.resize(kPoolBytes / sizeof(uint64_t));
        m_Control = TlsfCreate(m_Memory.data(), kPoolBytes);
        ASSERT_NE(m_Control, nullptr);
    }

    WalkSummary Walk()
    {
        WalkSummary s;
        EXPECT_TRUE(TlsfWalkPool(m_Control, kPoolBytes, Summarise, &s));
        EXPECT_TRUE(TlsfCheck(m_Control));
        return s;
    }

    // The fresh pool's state: one free block spanning the whole pool.
    void ExpectPristine()
    {
        // A leaked block shows as used, and neighbours that failed to merge show as a second free
        // block. The capacity here is 65536 - 6016 - 16 = 59504 bytes.
        const WalkSummary s = Walk();
        EXPECT_EQ(s.used, 0);
        EXPECT_EQ(s.free, 1);
        EXPECT_EQ(s.freeBytes, TlsfPoolCapacity(kPoolBytes));
    }

    std::vector<uint64_t> m_Memory;
    TlsfControl m_Control = nullptr;
};
} // namespace

TEST(TlsfCreateTest, PoolSizeBoundsFitThe64BitLayout)
{
    // 6016-byte control (23 first-level classes of 32 pointer-sized list heads), two size words,
    // and a 24-byte smallest block; the largest block is 2^30 - 8.
    EXPECT_EQ(TlsfMinPoolSize(), 6056u);
    // 6016 + 16 + 24 gives the 6056 above, and 6016 + 16 + 2^30 - 8 gives this one.
    EXPECT_EQ(TlsfMaxPoolSize(), 1073747848u);
    EXPECT_EQ(TlsfPoolCapacity(TlsfMinPoolSize()), 24u);
    EXPECT_EQ(TlsfPoolCapacity(TlsfMaxPoolSize()), (size_t(1) << 30) - 8);
}

TEST(TlsfCreateTest, RefusesOutOfRangeSizesWithTheMessage)
{
    struct Case
    {
        size_t bytes;
        bool accepted;
    };
    const Case cases[] = {
        {0, false},
        {TlsfMinPoolSize() - 1, false},
        {TlsfMinPoolSize(), true},
        {TlsfMinPoolSize() + 7, true},
        // Refused before the memory is touched, so a small buffer stands in for a huge one.
        {TlsfMaxPoolSize() + 1, false},
        {size_t(1) << 32, false},
    };
    // 758 words, or 6064 bytes, enough for the largest accepted case of 6056 + 7 = 6063.
    std::vector<uint64_t> memory(TlsfMinPoolSize() / sizeof(uint64_t) + 1);
    SetMemoryPrintHook(CapturePrint);
    for (const Case& c : cases)
    {
        g_Printed.clear();
        const TlsfControl control = TlsfCreate(memory.data(), c.bytes);
        EXPECT_EQ(control != nullptr, c.accepted) << c.bytes;
        EXPECT_EQ(g_Printed,
                  c.accepted ? "" : "tlsf_create: Pool size must be between 6056 and 1073747848 bytes.\n")
            << c.bytes;
        if (control)
        {
            void* block = TlsfMalloc(control, 24);
            EXPECT_NE(block, nullptr);
            // The smallest pool has room for one 24-byte block, and the 7 extra bytes of the other
            // accepted case do not make a word, so even 1 byte more is refused.
            EXPECT_EQ(TlsfMalloc(control, 1), nullptr);
            TlsfFree(control, block);
        }
    }
    SetMemoryPrintHook(nullptr);
}

TEST_F(TlsfPoolTest, BlockSizesAreWordStepsAboveTheMinimum)
{
    const struct
    {
        size_t request;
        // Requests round up to a multiple of 8 and to at least 24: 25 becomes 32, 1001 becomes
        // 1008, and 0 still gets a block of 24.
        size_t usable;
    } cases[] = {{0, 24}, {1, 24}, {24, 24}, {25, 32}, {255, 256}, {1000, 1000}, {1001, 1008}};
    for (const auto& c : cases)
    {
        void* block = TlsfMalloc(m_Control, c.request);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        EXPECT_EQ(TlsfBlockSize(block), c.usable) << c.request;
        TlsfFree(m_Control, block);
    }
    ExpectPristine();
}

TEST_F(TlsfPoolTest, RequestsBeyondThePoolOrTheIndexFail)
{
    EXPECT_EQ(TlsfMalloc(m_Control, TlsfPoolCapacity(kPoolBytes) + 1), nullptr);
    EXPECT_EQ(TlsfMalloc(m_Control, size_t(1) << 30), nullptr);
    // Adding a header or padding to sizes this near SIZE_MAX would wrap round to a small number,
    // so they have to be refused instead.
    EXPECT_EQ(TlsfMalloc(m_Control, SIZE_MAX), nullptr);
    EXPECT_EQ(TlsfMemalign(m_Control, 64, SIZE_MAX - 32), nullptr);
    // The search rounds up to a list boundary, so the largest request sure to be served is the
    // start of the free block's own list.
    const size_t capacity = TlsfPoolCapacity(kPoolBytes);
    // Each power-of-two range is split into 32 lists. For 59504 the top bit is 32768, so a list
    // spans 1024 bytes, and the request becomes 59392.
    const size_t step = size_t(1) << (63 - __builtin_clzll(capacity) - 5);
    void* all = TlsfMalloc(m_Control, capacity & ~(step - 1));
    EXPECT_NE(all, nullptr);
    TlsfFree(m_Control, all);
    ExpectPristine();
}

TEST_F(TlsfPoolTest, AlignedRequestsAreHonoured)
{
    for (size_t alignment : {16, 32, 64, 256, 4096})
    {
        std::vector<void*> blocks;
        for (size_t size : {1, 8, 24, 40, 100, 513})
        {
            // A misaligned neighbour makes sure the aligned start really has to be searched for.
            blocks.push_back(TlsfMalloc(m_Control, 8));
            void* block = TlsfMemalign(m_Control, alignment, size);
            ASSERT_NE(block, nullptr) << alignment << " " << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment << " " << size;
            EXPECT_GE(TlsfBlockSize(block), size);
            std::memset(block, 0x5C, size);
            blocks.push_back(block);
        }
        EXPECT_TRUE(TlsfCheck(m_Control));
        for (void* block : blocks)
            TlsfFree(m_Control, block);
        ExpectPristine();
    }
}

TEST_F(TlsfPoolTest, FreedNeighboursMergeInAnyOrder)
{
    // Together the orders free a block beside a used neighbour, before a free one and after a free
    // one; 0, 2, 1 makes the middle block join both sides at once.
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}};
    for (const auto& order : orders)
    {
        void* blocks[3] = {TlsfMalloc(m_Control, 100), TlsfMalloc(m_Control, 300),
                           TlsfMalloc(m_Control, 5000)};
        for (int i : order)
        {
            TlsfFree(m_Control, blocks[i]);
            EXPECT_TRUE(TlsfCheck(m_Control));
        }
        ExpectPristine();
    }
}

TEST_F(TlsfPoolTest, ReallocGrowsAndShrinksInPlaceWhenItCan)
{
    unsigned char* a = static_cast<unsigned char*>(TlsfMalloc(m_Control, 64));
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 64; ++i)
        a[i] = static_cast<unsigned char>(i);

    // Free space follows: grows in place.
    EXPECT_EQ(TlsfRealloc(m_Control, a, 4000, 8), a);
    EXPECT_GE(TlsfBlockSize(a), 4000u);
    // Shrinking hands the tail back.
    EXPECT_EQ(TlsfRealloc(m_Control, a, 32, 8), a);
    EXPECT_EQ(TlsfBlockSize(a), 32u);

    // A used neighbour forces a move, contents kept.
    void* neighbour = TlsfMalloc(m_Control, 16);
    unsigned char* moved = static_cast<unsigned char*>(TlsfRealloc(m_Control, a, 2000, 8));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    // Only 32 bytes are compared, since the shrink above gave up the rest.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(moved[i], i);

    // An alignment the block does not have moves it to one that has.
    unsigned char* aligned = static_cast<unsigned char*>(TlsfRealloc(m_Control, moved, 2000, 4096));
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 4096, 0u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(aligned[i], i);

    TlsfFree(m_Control, neighbour);
    TlsfFree(m_Control, aligned);
    ExpectPristine();
}

TEST_F(TlsfPoolTest, FailedReallocLeavesTheBlockAsItWas)
{
    unsigned char* a = static_cast<unsigned char*>(TlsfMalloc(m_Control, 128));
    ASSERT_NE(a, nullptr);
    std::memset(a, 0x3E, 128);
    void* neighbour = TlsfMalloc(m_Control, 16);
    EXPECT_EQ(TlsfRealloc(m_Control, a, kPoolBytes, 8), nullptr);
    // A size of zero is refused as well, not treated as a free, so the block stays with the
    // caller.
    EXPECT_EQ(TlsfRealloc(m_Control, a, 0, 8), nullptr);
    EXPECT_EQ(TlsfBlockSize(a), 128u);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(a[i], 0x3E);
    EXPECT_TRUE(TlsfCheck(m_Control));
    TlsfFree(m_Control, a);
    TlsfFree(m_Control, neighbour);
    ExpectPristine();
}

TEST_F(TlsfPoolTest, RandomMixKeepsContentsAndStructure)
{
    struct Live
    {
        unsigned char* block;
        size_t size;
        unsigned char pattern;
    };
    std::vector<Live> live;
    // The fixed seed repeats the same sequence in each run, so a reported step can be reached
    // again.
    std::mt19937 random(12345);
    const size_t alignments[] = {8, 16, 32, 64};

    auto verify = [](const Live& l)
    {
        for (size_t i = 0; i < l.size; ++i)
            if (l.block[i] != l.pattern)
                return false;
        return true;
    };

    for (int step = 0; step < 4000; ++step)
    {
        // 0 and 1 allocate, 2 frees and 3 reallocates. An empty list forces an allocation, which
        // keeps the modulo by live.size() from dividing by zero.
        const unsigned op = random() % 4;
        if (op < 2 || live.empty())
        {
            const size_t size = random() % 3 == 0 ? random() % 4000 : random() % 200;
            const size_t alignment = alignments[random() % 4];
            unsigned char* block = static_cast<unsigned char*>(TlsfMemalign(m_Control, alignment, size));
            if (!block)
                continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
            const unsigned char pattern = static_cast<unsigned char>(step);
            std::memset(block, pattern, size);
            live.push_back({block, size, pattern});
        }
        else
        {
            const size_t i = random() % live.size();
            ASSERT_TRUE(verify(live[i])) << step;
            if (op == 2)
            {
                TlsfFree(m_Control, live[i].block);
                live[i] = live.back();
                live.pop_back();
            }
            else
            {
                const size_t size = random() % 3000 + 1;
                unsigned char* block =
                    static_cast<unsigned char*>(TlsfRealloc(m_Control, live[i].block, size, 16));
                // A refused reallocation leaves the old block valid, so its entry stays as it is.
                if (!block)
                    continue;
                ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
                live[i].block = block;
                // Only the bytes common to both sizes carry the old pattern: going from 500 to
                // 800, 500 are checked and then all 800 filled again.
                live[i].size = size < live[i].size ? size : live[i].size;
                ASSERT_TRUE(verify(live[i])) << step;
                std::memset(block, live[i].pattern, size);
                live[i].size = size;
            }
        }
        if (step % 100 == 0)
        {
            WalkSummary s;
            ASSERT_TRUE(TlsfWalkPool(m_Control, kPoolBytes, Summarise, &s));
            ASSERT_TRUE(TlsfCheck(m_Control));
            ASSERT_EQ(s.used, int(live.size()));
        }
    }
    for (const Live& l : live)
    {
        EXPECT_TRUE(verify(l));
        TlsfFree(m_Control, l.block);
    }
    ExpectPristine();
}

TEST_F(TlsfPoolTest, WalkAndCheckNoticeACorruptedSizeWord)
{
    unsigned char* a = static_cast<unsigned char*>(TlsfMalloc(m_Control, 64));
    void* b = TlsfMalloc(m_Control, 64);
    ASSERT_TRUE(TlsfWalkPool(m_Control, kPoolBytes, nullptr, nullptr));
    // An overrun of block a reaching b's size word.
    uint64_t saved;
    // The 64 usable bytes of a end at b's size word, so a + 64 is its address.
    std::memcpy(&saved, a + 64, sizeof(saved));
    const uint64_t garbage = 0x123457;
    std::memcpy(a + 64, &garbage, sizeof(garbage));
    EXPECT_FALSE(TlsfWalkPool(m_Control, kPoolBytes, nullptr, nullptr));
    std::memcpy(a + 64, &saved, sizeof(saved));
    EXPECT_TRUE(TlsfWalkPool(m_Control, kPoolBytes, nullptr, nullptr));
    TlsfFree(m_Control, a);
    TlsfFree(m_Control, b);
    ExpectPristine();
}

// ---- the counted check and the walkers ----------------------------------------------------------

namespace
{
// The size word of the block behind a user pointer, flags included.
uint64_t& SizeWord(void* block)
{
    // Sizes are multiples of 8, which leaves the low bits for flags: bit 0 says the block is free,
    // bit 1 that the one before it is. The reference lets a test flip them in place.
    return *reinterpret_cast<uint64_t*>(static_cast<unsigned char*>(block) - sizeof(uint64_t));
}
} // namespace

TEST_F(TlsfPoolTest, ConsistentPoolsCheckToZero)
{
    EXPECT_EQ(TlsfCheckStatus(m_Control, kPoolBytes), 0);
    void* a = TlsfMalloc(m_Control, 64);
    void* b = TlsfMalloc(m_Control, 300);
    void* c = TlsfMalloc(m_Control, 5000);
    EXPECT_EQ(TlsfCheckStatus(m_Control, kPoolBytes), 0);
    // Leaves a free hole between two used blocks, a state the check must also accept.
    TlsfFree(m_Control, b);
    EXPECT_EQ(TlsfCheckStatus(m_Control, kPoolBytes), 0);
    TlsfFree(m_Control, a);
    TlsfFree(m_Control, c);
    EXPECT_EQ(TlsfCheckStatus(m_Control, kPoolBytes), 0);
}

TEST_F(TlsfPoolTest, CorruptionsCountTheirFailedConditions)
{
    struct Case
    {
        const char* name;
        uint64_t bits; // flipped in the block's size word
        int which; // 0 first (used), 1 middle (free)
        // The status is minus the number of conditions that failed, so 0 means consistent.
        int expected;
    };
    // A free block not marked free: its free list counts it, and the walk stops at the next
    // block, whose previous-free flag no longer matches. The first block marked as having a free
    // predecessor: only the walk notices.
    const Case cases[] = {
        {"FreeBlockNotMarkedFree", 1, 1, -2},
        {"FirstBlockMarkedAsHavingAFreePredecessor", 2, 0, -1},
    };
    for (const Case& c : cases)
    {
        void* blocks[3] = {TlsfMalloc(m_Control, 64), TlsfMalloc(m_Control, 64), TlsfMalloc(m_Control, 64)};
        // The used third block keeps the freed middle one from merging with the rest of the pool,
        // so it stays a free block of its own.
        TlsfFree(m_Control, blocks[1]);
        ASSERT_EQ(TlsfCheckStatus(m_Control, kPoolBytes), 0) << c.name;
        uint64_t& word = SizeWord(blocks[c.which]);
        const uint64_t saved = word;
        word ^= c.bits;
        const int status = TlsfCheckStatus(m_Control, kPoolBytes);
        EXPECT_EQ(status, c.expected) << c.name;
        // TlsfCheck reports the middle block's flag and passes over the first block's, which shows
        // up in the walk alone.
        EXPECT_EQ(TlsfCheck(m_Control), c.which != 1) << c.name;
        // Restored before the frees, or the allocator would go looking for a free predecessor that
        // the first block does not have.
        word = saved;
        EXPECT_EQ(TlsfCheckStatus(m_Control, kPoolBytes), 0) << c.name;
        TlsfFree(m_Control, blocks[0]);
        TlsfFree(m_Control, blocks[2]);
    }
    ExpectPristine();
}

TEST_F(TlsfPoolTest, IntegrityWalkerCountsFlagsThatDisagreeWithTheWalk)
{
    void* a = TlsfMalloc(m_Control, 64);
    TlsfIntegrityState state;
    TlsfIntegrityWalker(a, TlsfBlockSize(a), true, &state);
    EXPECT_EQ(state.status, 0);
    // a size other than the block's own, and a previous block recorded as free
    state.prevStatus = 1;
    // Two disagreements at once: 72 is not the block's size of 64, and its flags do not call the
    // previous block free. Each takes one off the status.
    TlsfIntegrityWalker(a, TlsfBlockSize(a) + 8, true, &state);
    EXPECT_EQ(state.status, -2);
    // Now describes a itself, a used block, ready for the next step of a walk.
    EXPECT_EQ(state.prevStatus, 0);
    TlsfFree(m_Control, a);
}

TEST_F(TlsfPoolTest, DefaultWalkerPrintsOneLinePerBlock)
{
    void* a = TlsfMalloc(m_Control, 64);
    void* b = TlsfMalloc(m_Control, 128);
    g_Printed.clear();
    SetMemoryPrintHook(CapturePrint);
    // A null callback selects the default walker, which prints through the hook.
    EXPECT_TRUE(TlsfWalkPool(m_Control, kPoolBytes, nullptr, nullptr));
    SetMemoryPrintHook(nullptr);
    char first[64], second[64];
    // Built with the same %p, whose text differs between platforms, so no address format is
    // assumed.
    std::snprintf(first, sizeof(first), "\t%p used size: 64\n", a);
    std::snprintf(second, sizeof(second), "\t%p used size: 128\n", b);
    const std::string printed = g_Printed;
    ASSERT_EQ(printed.compare(0, std::strlen(first), first), 0) << printed;
    EXPECT_EQ(printed.compare(std::strlen(first), std::strlen(second), second), 0) << printed;
    // the free rest of the pool is the third and last line
    const std::string rest = printed.substr(std::strlen(first) + std::strlen(second));
    EXPECT_NE(rest.find(" free size: "), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 3);
    TlsfFree(m_Control, a);
    TlsfFree(m_Control, b);
}
