/*
 * Checks the path from a memory label to the allocator that serves it, over the process-wide
 * manager that the included environment sets up before the first test. Blocks are traced to their
 * owner by asking each allocator whether it contains them, and requests are inspected by placing a
 * probe allocator behind a label. Failure reports are caught through the print and log hooks. The
 * manager is shared by all tests, so each puts back the labels and hooks it changed, and the
 * clean-up test works in a child process.
 */
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/Internal/MemoryManagerTestAccess.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/ObjectModel/Memory/tests/ProbeAllocator.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Blocks taken during static construction, before any allocator setup, to be freed after it.
struct EarlyBlocks
{
    // Members are initialised in the order of declaration, so the state is read before the two
    // requests below are made.
    bool managerWasActive = MemoryManagerTestAccess::IsActive();
    void* defaultBlock = LabelAllocate(100, 16, kMemDefault, 0, __FILE__, __LINE__);
    void* newDeleteBlock = GlobalOperatorNew(40);
} g_EarlyBlocks;

// Declared apart from its definition because the attribute, which lets the compiler check
// arguments against the format, is not accepted on a definition by every compiler.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Longer results are cut at 511 characters, so the report is built from one call per line.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// Searches the registered list alone. The thread's temporary allocator and the fallback are not in
// it, so their names give null.
BaseAllocator* Registered(const char* name)
{
    for (int i = 0; i < MemoryManagerTestAccess::GetRegisteredAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = MemoryManagerTestAccess::GetRegisteredAllocator(i);
        if (std::strcmp(allocator->GetName(), name) == 0)
            return allocator;
    }
    return nullptr;
}

// Which allocator holds the block, looked up the way a free without a label would.
std::string OwnerName(const void* block)
{
    for (int i = 0; i < MemoryManagerTestAccess::GetRegisteredAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = MemoryManagerTestAccess::GetRegisteredAllocator(i);
        if (allocator->Contains(block))
            return allocator->GetName();
    }
    // Each thread has its own temporary allocator, and it may be absent, as after the clean-up.
    // The answer is therefore valid for the calling thread only.
    if (BaseAllocator* threadTemp = MemoryManagerTestAccess::GetThreadTempAllocator())
        if (threadTemp->Contains(block))
            return threadTemp->GetName();
    // Asked last, for blocks that none of the allocators above claims.
    if (MemoryManagerTestAccess::GetFallbackAllocator()->Contains(block))
        return "ALLOC_FALLBACK";
    return "none";
}

// Captures what the manager prints and logs.
struct CapturedLog
{
    std::string message;
    int errorNumber;
    std::string file;
    int line;
    int mode;
    int instanceID;
};
// The hook lambdas capture nothing, so what they receive has to go into globals.
std::vector<std::string> g_PrintedLines;
std::vector<CapturedLog> g_Logged;

// Keeps the hooks installed for one scope. Construction also drops earlier entries, so the counts
// in a test start at zero, and leaving the scope removes the hooks even when an assertion returns
// early.
class MemoryReportCapture
{
public:
    MemoryReportCapture()
    {
        g_PrintedLines.clear();
        g_Logged.clear();
        SetMemoryPrintHook([](const char* text) { g_PrintedLines.emplace_back(text); });
        SetMemoryLogHook([](const char* message, int errorNumber, const char* file, int line, int mode,
                            int instanceID) {
            g_Logged.push_back({message, errorNumber, file, line, mode, instanceID});
        });
    }
    ~MemoryReportCapture()
    {
        SetMemoryPrintHook(nullptr);
        SetMemoryLogHook(nullptr);
    }
};

// Builds the text that must match byte for byte, including spelling and the space before the line
// breaks in the overview. The figures are read from the allocators now, so it has to be called
// right before the request that fails, after all set-up allocations.
std::string ExpectedReport(size_t size, int alignment, const char* labelName, int line, const char* file)
{
    std::string text = "Could not allocate memory: System out of memory!\n";
    text += Format("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, alignment, labelName);
    text += Format("Allocation happend at: Line:%d in %s\n", line, file);
    text += "Memory overview\n\n";
    for (int i = 0; i < MemoryManagerTestAccess::GetRegisteredAllocatorCount(); ++i)
    {
        const BaseAllocator* a = MemoryManagerTestAccess::GetRegisteredAllocator(i);
        text += Format("[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", a->GetName(), a->GetAllocatedBytes(),
                       a->GetPeakAllocatedBytes(), a->GetTotalUsedBytes());
    }
    return text;
}

// A probe behind a fresh custom label, or behind a fixed label for the duration of a test.
class ProbeLabel
{
public:
    // Leaving out the argument selects a custom label. With a fixed one, all requests under that
    // label reach the probe until the previous allocator is put back.
    explicit ProbeLabel(MemLabelIdentifier fixed = kMemInvalidAlloc) : m_Fixed(fixed != kMemInvalidAlloc)
    {
        if (m_Fixed)
        {
            m_Label = fixed;
            m_Previous = MemoryManagerTestAccess::ExchangeLabelAllocator(fixed, &probe);
        }
        else
            m_Label = RegisterCustomAllocator(&probe);
    }
    // Runs before the probe member is destroyed, so the label never points to a dead allocator.
    // Blocks of the probe should be released by then, since afterwards the label leads elsewhere.
    ~ProbeLabel()
    {
        if (m_Fixed)
            MemoryManagerTestAccess::ExchangeLabelAllocator(m_Label, m_Previous);
        else
            UnregisterCustomAllocator(m_Label);
    }
    MemLabelIdentifier label() const { return m_Label; }

    // Declared first and built before the constructor body passes its address on.
    ProbeAllocator probe;

private:
    bool m_Fixed;
    MemLabelIdentifier m_Label;
    BaseAllocator* m_Previous = nullptr;
};

TEST(MemoryManagerTest, SetupRegistersItsAllocatorsInOrderAndMapsEveryLabel)
{
    ASSERT_TRUE(MemoryManagerTestAccess::IsActive());
    const char* const expectedList[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB",
                                        "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    // Fatal on purpose: the loop below indexes six entries and must not run past a shorter list.
    ASSERT_EQ(MemoryManagerTestAccess::GetRegisteredAllocatorCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(MemoryManagerTestAccess::GetRegisteredAllocator(i)->GetName(), expectedList[i]) << i;

    for (int label = 0; label < kMemLabelCount; ++label)
    {
        // Stands for all labels not named in the switch, so a newly added label is expected in the
        // default allocator until a case says otherwise.
        const char* expected = "ALLOC_DEFAULT";
        switch (label)
        {
        case kMemNewDelete: expected = "IOS new_delete"; break;
        case kMemDynamicGeometry:
        case kMemVertexData:
        case kMemImmediateGeometry:
        case kMemGeometry:
        case kMemBatchedGeometry:
        case kMemTexture: expected = "ALLOC_GFX"; break;
        case kMemBaseObject: expected = "ALLOC_GAMEOBJECT"; break;
        case kMemProfiler:
        case kMemMemoryProfiler:
        case kMemMemoryProfilerString: expected = "ALLOC_PROFILER"; break;
        // This allocator is not among the six registered ones; the label leads to the one of the
        // calling thread.
        case kMemTempAlloc: expected = "ALLOC_TEMP_THREAD"; break;
        case kMemTempJobAlloc: expected = "ALLOC_TEMP_JOB"; break;
        default: break;
        }
        EXPECT_STREQ(AllocatorForLabel(MemLabelIdentifier(label))->GetName(), expected) << GetMemLabelName(MemLabelIdentifier(label));
    }
}

TEST(MemoryManagerTest, EachLabelIsServedByItsAllocatorAndFreedThroughIt)
{
    const struct
    {
        MemLabelIdentifier label;
        const char* owner;
        bool counted; // the owner keeps a live-block count
    } cases[] = {
        {kMemDefault, "ALLOC_DEFAULT", true},          {kMemNewDelete, "IOS new_delete", false},
        {kMemTexture, "ALLOC_GFX", true},              {kMemBaseObject, "ALLOC_GAMEOBJECT", true},
        {kMemMemoryProfiler, "ALLOC_PROFILER", true},  {kMemTempAlloc, "ALLOC_TEMP_THREAD", false},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB", false},   {kMemTempOverflow, "ALLOC_DEFAULT", true},
        {kMemString, "ALLOC_DEFAULT", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(GetMemLabelName(c.label));
        void* block = LabelAllocate(48, 16, c.label, 0, __FILE__, __LINE__);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5C, 48);
        EXPECT_EQ(OwnerName(block), c.owner);
        // Null for the temporary thread allocator, which is not registered. That is why its count
        // is not read.
        BaseAllocator* owner = Registered(c.owner);
        // Taken after the allocation, so the free must lower it by exactly one.
        const int before = c.counted ? owner->GetAllocationCount() : 0;
        LabelFree(block, c.label);
        if (c.counted)
        {
            EXPECT_EQ(owner->GetAllocationCount(), before - 1);
        }
        if (std::strcmp(c.owner, "IOS new_delete") == 0)
        {
            // This owner keeps no count of live blocks, so the release is seen from its no longer
            // claiming the address.
            EXPECT_FALSE(owner->Contains(block));
        }
    }
}

// What the label's allocator is asked for, by entry point.
struct RequestCase
{
    const char* name;
    // The global operators take no label, so for them the probe has to stand behind kMemNewDelete
    // itself.
    bool newDeleteLabel;
    void* (*request)(MemLabelIdentifier label);
    void (*release)(void* block, MemLabelIdentifier label);
    size_t expectedSize;
    int expectedAlignment;
};

// These two give both kinds of release one signature for the table; the global form ignores the
// label.
void FreeLabelled(void* block, MemLabelIdentifier label) { FreeWithLabel(block, label); }
void DeleteGlobal(void* block, MemLabelIdentifier) { GlobalOperatorDelete(block); }

// Alignments below 16 are raised to 16 and others to the next power of two, so 20 becomes 32. A
// size of 0 becomes 1 under a label and in the nothrow operator, but 4 in the plain global
// operators.
const RequestCase kRequestCases[] = {
    {"alignment 1", false, [](MemLabelIdentifier l) { return LabelAllocate(24, 1, l, 0, __FILE__, __LINE__); },
     FreeLabelled, 24, 16},
    {"alignment 8", false, [](MemLabelIdentifier l) { return LabelAllocate(24, 8, l, 0, __FILE__, __LINE__); },
     FreeLabelled, 24, 16},
    {"alignment 16", false, [](MemLabelIdentifier l) { return MallocWithLabel(24, 16, l, 0, __FILE__, __LINE__); },
     FreeLabelled, 24, 16},
    {"alignment 20", false, [](MemLabelIdentifier l) { return LabelAllocate(24, 20, l, 0, __FILE__, __LINE__); },
     FreeLabelled, 24, 32},
    {"alignment 64", false, [](MemLabelIdentifier l) { return NewWithLabel(24, l, true, 64, __FILE__, __LINE__); },
     FreeLabelled, 24, 64},
    {"size 0", false, [](MemLabelIdentifier l) { return LabelAllocate(0, 16, l, 0, __FILE__, __LINE__); },
     FreeLabelled, 1, 16},
    {"reallocate null", false,
     [](MemLabelIdentifier l) { return LabelReallocate(nullptr, 40, 16, l, 0, __FILE__, __LINE__); }, FreeLabelled,
     40, 16},
    {"global new 0", true, [](MemLabelIdentifier) { return GlobalOperatorNew(0); }, DeleteGlobal, 4, 16},
    {"global new[] 0", true, [](MemLabelIdentifier) { return GlobalOperatorNewArray(0); },
     [](void* b, MemLabelIdentifier) { GlobalOperatorDeleteArray(b); }, 4, 16},
    {"global new nothrow 0", true, [](MemLabelIdentifier) { return GlobalOperatorNewNoThrow(0); }, DeleteGlobal, 1,
     16},
    {"global new 24", true, [](MemLabelIdentifier) { return GlobalOperatorNew(24); }, DeleteGlobal, 24, 16},
};

TEST(MemoryManagerTest, RequestsReachTheLabelsAllocatorRounded)
{
    for (const RequestCase& c : kRequestCases)
    {
        SCOPED_TRACE(c.name);
        // A new probe for each case starts its counters afresh. While it stands behind
        // kMemNewDelete, any other request under that label would be counted as well, so nothing
        // else is done before the checks.
        ProbeLabel probe(c.newDeleteLabel ? kMemNewDelete : kMemInvalidAlloc);
        void* block = c.request(probe.label());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(probe.probe.requests, 1);
        EXPECT_EQ(probe.probe.lastSize, c.expectedSize);
        EXPECT_EQ(probe.probe.lastAlignment, c.expectedAlignment);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % uintptr_t(c.expectedAlignment), 0u);
        // The release takes the same route as the request; a block that went to another allocator
        // would leave the probe with one live block.
        c.release(block, probe.label());
        EXPECT_EQ(probe.probe.LiveBlocks(), 0);
    }
}

TEST(MemoryManagerTest, BlocksFromBeforeSetupAreFreedByTheFallbackAfterIt)
{
    // With the manager already running, the early blocks would have come from the labels'
    // allocators and the test would have no subject.
    if (g_EarlyBlocks.managerWasActive)
        GTEST_SKIP() << "something in this program set the allocators up during static construction";
    if (!g_EarlyBlocks.defaultBlock)
        GTEST_SKIP() << "the blocks of static construction were freed by an earlier repetition";
    BaseAllocator* fallback = MemoryManagerTestAccess::GetFallbackAllocator();
    const struct
    {
        void* block;
        MemLabelIdentifier label;
    } early[] = {{g_EarlyBlocks.defaultBlock, kMemDefault}, {g_EarlyBlocks.newDeleteBlock, kMemNewDelete}};
    for (const auto& e : early)
    {
        SCOPED_TRACE(GetMemLabelName(e.label));
        ASSERT_NE(e.block, nullptr);
        EXPECT_TRUE(fallback->Contains(e.block));
        // The label now leads to an allocator that does not know the block, so the free has to
        // find the fallback by itself.
        EXPECT_FALSE(AllocatorForLabel(e.label)->Contains(e.block));
        const int before = fallback->GetAllocationCount();
        if (e.label == kMemNewDelete)
            GlobalOperatorDelete(e.block);
        else
            FreeWithLabel(e.block, e.label);
        EXPECT_EQ(fallback->GetAllocationCount(), before - 1);
    }
    // The blocks are gone. Null makes a repeated run in the same process skip the test and not
    // free them twice.
    g_EarlyBlocks.defaultBlock = g_EarlyBlocks.newDeleteBlock = nullptr;
}

TEST(MemoryManagerTest, TemporaryMemoryOnTheMainThreadComesFromItsStack)
{
    char* a = static_cast<char*>(LabelAllocate(64, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(OwnerName(a), "ALLOC_TEMP_THREAD");
    std::memset(a, 7, 64);
    // Reallocation takes over the old pointer, so a must not be freed any more and only b is
    // released.
    char* b = static_cast<char*>(LabelReallocate(a, 128, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    ASSERT_NE(b, nullptr);
    // Byte 63 is the last one of the old block, so it shows that the full 64 bytes were carried
    // over.
    EXPECT_EQ(b[63], 7);
    LabelFree(b, kMemTempAlloc);
}

// Each case fails twice, first with a report and then with the option that suppresses it. The
// reallocation case also proves that the old block survives both failures.
TEST(MemoryManagerTest, FailureReportIsPrintedAndLoggedExactly)
{
    const struct
    {
        const char* name;
        MemLabelIdentifier fixedLabel; // kMemInvalidAlloc: a custom label
        const char* labelName;
        bool reallocate;
    } cases[] = {
        {"custom label", kMemInvalidAlloc, "Custom", false},
        {"fixed label", kMemTexture, "Texture", false},
        {"reallocation", kMemInvalidAlloc, "Custom", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbeLabel probe(c.fixedLabel);
        void* block = nullptr;
        if (c.reallocate)
        {
            block = LabelAllocate(16, 16, probe.label(), 0, __FILE__, __LINE__);
            ASSERT_NE(block, nullptr);
            std::memset(block, 0x3E, 16);
            // Set after the block has been obtained, as the case needs a valid block whose
            // reallocation fails.
            probe.probe.failReallocate = true;
        }
        else
            probe.probe.failAllocate = true;

        // The calls below ask for an alignment of 20, but the report names the rounded value 32.
        // The size of 1000 appears unchanged.
        const std::string expected = ExpectedReport(1000, 32, c.labelName, 77, "Sample/File.cpp");
        MemoryReportCapture capture;
        void* result = c.reallocate ? LabelReallocate(block, 1000, 20, probe.label(), 0, "Sample/File.cpp", 77)
                                    : LabelAllocate(1000, 20, probe.label(), 0, "Sample/File.cpp", 77);
        EXPECT_EQ(result, nullptr);
        // Fatal, because the next line reads the first entry. One line means that the whole report
        // arrives in a single print.
        ASSERT_EQ(g_PrintedLines.size(), 1u);
        EXPECT_EQ(g_PrintedLines[0], expected);
        ASSERT_EQ(g_Logged.size(), 1u);
        EXPECT_EQ(g_Logged[0].message, expected);
        EXPECT_EQ(g_Logged[0].errorNumber, 0);
        EXPECT_EQ(g_Logged[0].file, "");
        EXPECT_EQ(g_Logged[0].line, 963);
        EXPECT_EQ(g_Logged[0].mode, 0x8011);
        EXPECT_EQ(g_Logged[0].instanceID, 0);

        // Bit 0: the caller takes the null itself, nothing is reported.
        result = c.reallocate ? LabelReallocate(block, 1000, 16, probe.label(), kAllocateOptionReturnNullIfOutOfMemory,
                                                __FILE__, __LINE__)
                              : LabelAllocate(1000, 16, probe.label(), kAllocateOptionReturnNullIfOutOfMemory,
                                              __FILE__, __LINE__);
        EXPECT_EQ(result, nullptr);
        // Still one entry each, the one from the first failure, so the second added nothing.
        EXPECT_EQ(g_PrintedLines.size(), 1u);
        EXPECT_EQ(g_Logged.size(), 1u);

        if (block)
        {
            // A failed reallocation keeps the block, readable and freeable.
            EXPECT_EQ(static_cast<unsigned char*>(block)[15], 0x3E);
            FreeWithLabel(block, probe.label());
        }
        EXPECT_EQ(probe.probe.LiveBlocks(), 0);
    }
}

// A print hook that allocates from the label that is failing.
MemLabelIdentifier g_FailingLabel = kMemInvalidAlloc;
// Global for the same reason as the label above: the hook cannot capture anything.
int g_ReentrantPrints = 0;

// The outer request fails and prints, the hook then makes a second request that fails too, and
// this one returns null quietly. That gives two requests but one print; if the inner failure were
// reported as well, hook and report would call each other without end.
TEST(MemoryManagerTest, AFailureWhileReportingIsNotReportedAgain)
{
    ProbeLabel probe;
    probe.probe.failAllocate = true;
    g_FailingLabel = probe.label();
    // Reset here because the global keeps its value when the test is repeated.
    g_ReentrantPrints = 0;
    SetMemoryPrintHook([](const char*) {
        ++g_ReentrantPrints;
        EXPECT_EQ(LabelAllocate(8, 16, g_FailingLabel, 0, __FILE__, __LINE__), nullptr);
    });
    SetMemoryLogHook([](const char*, int, const char*, int, int, int) {});
    EXPECT_EQ(LabelAllocate(8, 16, probe.label(), 0, __FILE__, __LINE__), nullptr);
    // Removed before the probe goes out of scope, since the hook allocates through the probe's
    // label.
    SetMemoryPrintHook(nullptr);
    SetMemoryLogHook(nullptr);
    EXPECT_EQ(g_ReentrantPrints, 1);
    EXPECT_EQ(probe.probe.requests, 2);
}

TEST(MemoryManagerTest, ReallocationMovesABlockToTheLabelsAllocator)
{
    unsigned char* block = static_cast<unsigned char*>(LabelAllocate(64, 16, kMemDefault, 0, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i)
        block[i] = static_cast<unsigned char>(i);
    BaseAllocator* defaultHeap = Registered("ALLOC_DEFAULT");
    // Counted with the block alive. Growing it under the same label keeps the count, and the move
    // to another label must lower it by one.
    const int defaultBefore = defaultHeap->GetAllocationCount();

    // Same label: stays with its allocator.
    block = static_cast<unsigned char*>(LabelReallocate(block, 100, 16, kMemDefault, 0, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(OwnerName(block), "ALLOC_DEFAULT");

    // Another label: moved there, contents kept, the old block released by its owner.
    unsigned char* moved =
        static_cast<unsigned char*>(LabelReallocate(block, 200, 16, kMemBaseObject, 0, __FILE__, __LINE__));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(OwnerName(moved), "ALLOC_GAMEOBJECT");
    EXPECT_EQ(defaultHeap->GetAllocationCount(), defaultBefore - 1);
    // Only the first 64 bytes were ever written, so the rest of the 200 is not compared.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(moved[i], i);

    // Size 0 frees.
    BaseAllocator* gameObject = Registered("ALLOC_GAMEOBJECT");
    // Includes the moved block, so freeing it by size 0 shows as one less.
    const int gameObjectBefore = gameObject->GetAllocationCount();
    EXPECT_EQ(LabelReallocate(moved, 0, 16, kMemBaseObject, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(gameObject->GetAllocationCount(), gameObjectBefore - 1);
}

// Takes labels until none is left, which also shows that one allocator may stand behind many
// labels.
TEST(MemoryManagerTest, CustomSlotsRunOutAndAreReused)
{
    ProbeAllocator probe;
    std::vector<MemLabelIdentifier> labels;
    for (;;)
    {
        const MemLabelIdentifier label = RegisterCustomAllocator(&probe);
        if (label == kMemInvalidAlloc)
            break;
        EXPECT_GE(label, kMemLabelCount);
        EXPECT_LT(label, kMemLabelCount + 512);
        EXPECT_STREQ(GetMemLabelName(label), "Custom");
        labels.push_back(label);
        // Bounds the loop, which would otherwise run on if registration never reported that the
        // slots are used up.
        ASSERT_LE(labels.size(), 512u);
    }
    // No exact number is demanded, since slots may already be taken by others in the process.
    EXPECT_FALSE(labels.empty());
    const MemLabelIdentifier last = labels.back();
    UnregisterCustomAllocator(last);
    EXPECT_EQ(AllocatorForLabel(last), nullptr);
    // All other slots are taken, so the one just given back is the only one that can be handed
    // out.
    EXPECT_EQ(RegisterCustomAllocator(&probe), last);
    EXPECT_EQ(AllocatorForLabel(last), &probe);
    // last is registered again at this point, so each label in the list is released exactly once.
    for (MemLabelIdentifier label : labels)
        UnregisterCustomAllocator(label);
}

// Checks add to a number that becomes the child's exit status, so 0 means that all held. At most
// 19 can be reached, which fits the 8 bits of an exit status. The parent's manager is untouched,
// and later tests can go on using it.
TEST(MemoryManagerTest, AfterMainThreadCleanupRequestsGoToTheFallback)
{
    // The clean-up ends the manager's life for the process: run it in a child.
    EXPECT_EXIT(
        {
            void* survivor = LabelAllocate(32, 16, kMemTexture, 0, __FILE__, __LINE__);
            AllocatorsFrameMaintenance(true);
            CleanupMainThreadAllocators();
            BaseAllocator* fallback = MemoryManagerTestAccess::GetFallbackAllocator();
            int failures = 0;
            failures += MemoryManagerTestAccess::IsActive();
            failures += MemoryManagerTestAccess::GetRegisteredAllocatorCount() != 0;
            failures += MemoryManagerTestAccess::GetThreadTempAllocator() != nullptr;
            for (MemLabelIdentifier label : {kMemDefault, kMemNewDelete, kMemTempAlloc, kMemTexture})
            {
                // After the clean-up all four labels, which had four different allocators before,
                // must lead to the same fallback.
                failures += AllocatorForLabel(label) != fallback;
                void* block = LabelAllocate(48, 16, label, 0, __FILE__, __LINE__);
                // The null test comes first and counts as a failure by itself, so Contains is not
                // asked about a null block.
                failures += block == nullptr || !fallback->Contains(block);
                block = LabelReallocate(block, 96, 16, label, 0, __FILE__, __LINE__);
                failures += block == nullptr || !fallback->Contains(block);
                // Taken after the reallocation, so it covers just the free that follows and
                // expects a drop of one.
                const int count = fallback->GetAllocationCount();
                LabelFree(block, label);
                failures += fallback->GetAllocationCount() != count - 1;
            }
            // Its allocator is gone: the block is left alone.
            LabelFree(survivor, kMemTexture);
            _exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
