// Built without sanitizers and linked with the real replacement of the global operators.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/Internal/MemoryManagerTestAccess.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace
{
// gtest calls SetUp once the tests run, after this file's statics are constructed, so the statics
// below are built before this setup.
class MainThreadAllocatorsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitializeMainThreadAllocators(); }
};
// The comma expression turns the registration into an initializer, so no custom main is needed;
// gtest takes ownership of the environment.
const bool kEnvironmentRegistered =
    (::testing::AddGlobalTestEnvironment(new MainThreadAllocatorsEnvironment), true);

// A global new during static construction: served by the fallback, deleted after setup.
int* g_EarlyInt = new int(41);
// Statics of one file are constructed in the order of their declaration, so this is asked right
// after g_EarlyInt is allocated, and the answer is kept for a test that runs later.
const bool g_EarlyIntFromFallback = MemoryManagerTestAccess::GetFallbackAllocator()->Contains(g_EarlyInt);

BaseAllocator* NewDeleteAllocator() { return AllocatorForLabel(kMemNewDelete); }

TEST(ReplaceGlobalOperatorsTest, EveryFormGoesThroughLabel2)
{
    ASSERT_STREQ(NewDeleteAllocator()->GetName(), "IOS new_delete");
    // An alignment of 64 is above the default one of operator new, so plain new and delete
    // expressions on this type pick the std::align_val_t forms.
    struct alignas(64) Wide
    {
        char bytes[64];
    };
    const struct
    {
        const char* name;
        void* (*make)();
        void (*destroy)(void*);
        size_t alignment;
    } forms[] = {
        {"new", [] { return static_cast<void*>(new int(1)); }, [](void* p) { delete static_cast<int*>(p); }, 16},
        {"new[]", [] { return static_cast<void*>(new char[100]); }, [](void* p) { delete[] static_cast<char*>(p); },
         16},
        {"new nothrow", [] { return static_cast<void*>(new (std::nothrow) double(2)); },
         [](void* p) { ::operator delete(p, std::nothrow); }, 16},
        {"new[] nothrow", [] { return static_cast<void*>(new (std::nothrow) char[10]); },
         [](void* p) { ::operator delete[](p, std::nothrow); }, 16},
        {"aligned new", [] { return static_cast<void*>(new Wide()); }, [](void* p) { delete static_cast<Wide*>(p); },
         64},
        {"aligned new[]", [] { return static_cast<void*>(new Wide[3]); },
         [](void* p) { delete[] static_cast<Wide*>(p); }, 64},
        {"aligned new nothrow", [] { return ::operator new(24, std::align_val_t(128), std::nothrow); },
         [](void* p) { ::operator delete(p, std::align_val_t(128), std::nothrow); }, 128},
        {"sized delete", [] { return ::operator new(48); }, [](void* p) { ::operator delete(p, size_t(48)); }, 16},
        {"new 0", [] { return ::operator new(0); }, [](void* p) { ::operator delete(p); }, 16},
    };
    for (const auto& form : forms)
    {
        SCOPED_TRACE(form.name);
        void* p = form.make();
        ASSERT_NE(p, nullptr);
        // Ownership is asked before and after destroy: an allocation served elsewhere fails the
        // first check, and a delete that leaves the block with this allocator fails the second.
        EXPECT_TRUE(NewDeleteAllocator()->Contains(p));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % form.alignment, 0u);
        form.destroy(p);
        EXPECT_FALSE(NewDeleteAllocator()->Contains(p));
    }
}

TEST(ReplaceGlobalOperatorsTest, StandardContainersUseLabel2)
{
    // 1000 ints take 4000 bytes, and 200 characters exceed a string's inline buffer, so both data
    // pointers refer to heap blocks.
    std::vector<int> numbers(1000, 7);
    std::string text(200, 'x');
    EXPECT_TRUE(NewDeleteAllocator()->Contains(numbers.data()));
    EXPECT_TRUE(NewDeleteAllocator()->Contains(text.data()));
}

TEST(ReplaceGlobalOperatorsTest, AFallbackBlockFromBeforeSetupIsDeletedAfterIt)
{
    ASSERT_TRUE(g_EarlyIntFromFallback);
    ASSERT_TRUE(MemoryManagerTestAccess::IsActive());
    BaseAllocator* fallback = MemoryManagerTestAccess::GetFallbackAllocator();
    // Label 2's allocator does not own this block, so the plain delete below must reach the
    // fallback instead.
    EXPECT_FALSE(NewDeleteAllocator()->Contains(g_EarlyInt));
    const int before = fallback->GetAllocationCount();
    EXPECT_EQ(*g_EarlyInt, 41);
    delete g_EarlyInt;
    g_EarlyInt = nullptr;
    EXPECT_EQ(fallback->GetAllocationCount(), before - 1);
}

TEST(ReplaceGlobalOperatorsTest, NoThrowNewGivesNullAfterTheReport)
{
    SetMemoryPrintHook([](const char*) {});
    SetMemoryLogHook([](const char*, int, const char*, int, int, int) {});
    // A request of 2^62 bytes cannot be met; volatile keeps the compiler from treating the size as
    // a constant.
    volatile size_t huge = size_t(1) << 62;
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    // An alignment of 64 is within AlignedNew's limit, so this null comes from the manager and not
    // from the early return.
    EXPECT_EQ(::operator new[](huge, std::align_val_t(64), std::nothrow), nullptr);
    SetMemoryPrintHook(nullptr);
    SetMemoryLogHook(nullptr);
}

// EXPECT_DEATH matches its pattern against the child's stderr, so the report has to be written
// there.
void PrintToStandardError(const char* text)
{
    std::fputs(text, stderr);
}

TEST(ReplaceGlobalOperatorsDeathTest, ThrowingNewThatCannotBeServedReportsAndAborts)
{
    const struct
    {
        const char* name;
        void* (*request)(size_t);
        const char* pattern;
    } forms[] = {
        {"new", [](size_t size) { return ::operator new(size); }, "MemoryLabel: NewDelete\n.*in Overloaded New\n"},
        {"new[]", [](size_t size) { return ::operator new[](size); }, "in Overloaded New\\[\\]\n"},
        {"aligned new", [](size_t size) { return ::operator new(size, std::align_val_t(64)); },
         "with 64 alignment"},
    };
    for (const auto& form : forms)
    {
        SCOPED_TRACE(form.name);
        // The block runs in a child process, so the hook it sets does not reach the other tests.
        // Should a form return, the child ends without dying and the expectation fails.
        EXPECT_DEATH(
            {
                SetMemoryPrintHook(&PrintToStandardError);
                volatile size_t huge = size_t(1) << 62;
                void* p = form.request(huge);
                std::fprintf(stderr, "returned %p\n", p);
            },
            std::string("Could not allocate memory: System out of memory!\n.*") + form.pattern);
    }
}
} // namespace
