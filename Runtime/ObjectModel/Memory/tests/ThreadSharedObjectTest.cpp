/*
 * Checks that the last Release of a ThreadSharedObject runs the destructor and gives the memory
 * back through the label passed in. Each test registers a recording allocator of its own as a
 * custom label, so the frees it counts come from that test alone.
 */
#include "Runtime/ObjectModel/Memory/ThreadSharedObject.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/tests/RecordingTestAllocator.h"

#include <gtest/gtest.h>

namespace
{
struct Probe : ThreadSharedObject
{
    // The counter lives in the test, because the object is gone when it is read.
    explicit Probe(int* destroyed) : m_Destroyed(destroyed) {}
    ~Probe() override { ++*m_Destroyed; }
    int* m_Destroyed;
};

// Puts the shared base behind another one, away from the start of the block.
struct Payload
{
    virtual ~Payload() = default;
    char bytes[24] = {};
};
struct SecondBase : Payload, ThreadSharedObject
{
    explicit SecondBase(int* destroyed) : m_Destroyed(destroyed) {}
    ~SecondBase() override { ++*m_Destroyed; }
    int* m_Destroyed;
};

class ThreadSharedObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Label = RegisterCustomAllocator(&m_Allocator);
        ASSERT_NE(m_Label, kMemInvalidAlloc);
    }
    void TearDown() override
    {
        // Checked while the allocator is still registered; a block left alive would otherwise
        // outlive its label.
        EXPECT_EQ(m_Allocator.LiveBlocks(), 0);
        UnregisterCustomAllocator(m_Label);
    }

    RecordingTestAllocator m_Allocator;
    MemLabelIdentifier m_Label = kMemInvalidAlloc;
};

TEST_F(ThreadSharedObjectTest, LastReleaseDestroysAndFreesWithTheLabel)
{
    int destroyed = 0;
    Probe* probe = ORVEX_NEW(Probe, m_Label, &destroyed);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetRefCount(), 1);
    EXPECT_EQ(m_Allocator.LiveBlocks(), 1);

    probe->AddRef();
    EXPECT_EQ(probe->GetRefCount(), 2);
    probe->Release(m_Label);
    EXPECT_EQ(probe->GetRefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(m_Allocator.frees, 0);

    probe->Release(m_Label);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(m_Allocator.frees, 1);
}

TEST_F(ThreadSharedObjectTest, FreesTheWholeObjectWhenTheBaseIsNotFirst)
{
    int destroyed = 0;
    SecondBase* object = ORVEX_NEW(SecondBase, m_Label, &destroyed);
    ASSERT_NE(object, nullptr);
    ThreadSharedObject* shared = object;
    // Converting to the second base moves the pointer past Payload. Were the two addresses equal,
    // the test could not tell a free of the base address from a free of the whole object.
    ASSERT_NE(static_cast<void*>(shared), static_cast<void*>(object));

    shared->Release(m_Label);
    EXPECT_EQ(destroyed, 1);
    // The allocator checks that the freed address is the one it handed out.
    EXPECT_EQ(m_Allocator.frees, 1);
}
} // namespace
