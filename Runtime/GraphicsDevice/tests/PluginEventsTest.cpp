/*
 * Checks that a render event reaches the registered plug-in callbacks one by one, each inside its
 * own acquire and release of the real device. The fake devices and the callbacks write to one
 * shared trace, so comparing it with an expected list verifies order and nesting together. The
 * fixture has to set the static pointers before any callback runs, because the callbacks use them
 * unchecked.
 */
#include "Runtime/GraphicsDevice/PluginEvents.h"

#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/PlayerAndLoading/NativePlugins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records ownership brackets into the same trace as the plug-in calls.
class OwnershipDevice : public RecordingGfxDevice
{
public:
    void AcquireThreadOwnership() override
    {
        // The depth is raised before the trace entry and lowered again on release, so a callback
        // that reports depth 1 ran inside exactly one bracket.
        ++m_Depth;
        s_Trace->push_back("acquire " + m_Name);
    }
    void ReleaseThreadOwnership() override
    {
        --m_Depth;
        s_Trace->push_back("release " + m_Name);
    }
    std::string m_Name;
    int m_Depth = 0;
    static std::vector<std::string>* s_Trace;
};
std::vector<std::string>* OwnershipDevice::s_Trace = nullptr;
OwnershipDevice* s_Real = nullptr;

void PluginA(int32_t code) { OwnershipDevice::s_Trace->push_back("A " + std::to_string(code) + " depth " + std::to_string(s_Real->m_Depth)); }
void PluginB(int32_t code) { OwnershipDevice::s_Trace->push_back("B " + std::to_string(code) + " depth " + std::to_string(s_Real->m_Depth)); }

class PluginEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OwnershipDevice::s_Trace = &m_Trace;
        m_Client.m_Name = "client";
        m_Real.m_Name = "real";
        s_Real = &m_Real;
        CreateNativePluginRegistry();
    }
    // Drops the global device pointers and the statics while the devices and the trace, members of
    // the fixture, are still alive.
    void TearDown() override
    {
        DestroyNativePluginRegistry();
        ResetGfxDeviceGlobals();
        OwnershipDevice::s_Trace = nullptr;
        s_Real = nullptr;
    }
    // A failed ASSERT_TRUE marks the test as failed but returns only from this helper, so the
    // calling test goes on.
    static void Register(NativePluginRenderEventFunction function)
    {
        NativePluginRecord record;
        record.renderEvent = function;
        ASSERT_TRUE(RegisterNativePlugin(record));
    }

    std::vector<std::string> m_Trace;
    OwnershipDevice m_Client;
    OwnershipDevice m_Real;
};

TEST_F(PluginEventsTest, EachCallbackRunsInsideTheRealDevicesOwnership)
{
    // Two differently named devices are installed, so an ownership call on the active one would
    // show up as "client" in the trace.
    SetActiveGfxDevice(&m_Client);
    SetRealGfxDevice(&m_Real);
    Register(&PluginA);
    Register(nullptr); // takes no ownership
    Register(&PluginB);
    BroadcastNativePluginRenderEvent(7);
    const std::vector<std::string> expected = {"acquire real", "A 7 depth 1", "release real",
                                               "acquire real", "B 7 depth 1", "release real"};
    EXPECT_EQ(m_Trace, expected);
}

TEST_F(PluginEventsTest, NothingWithoutADeviceOrRecords)
{
    Register(&PluginA);
    BroadcastNativePluginRenderEvent(1); // no device
    EXPECT_TRUE(m_Trace.empty());

    // Without a device the list is not read at all: not even its absence matters.
    DestroyNativePluginRegistry();
    BroadcastNativePluginRenderEvent(1);

    // Restores the registry destroyed above, this time with no records: a device is now present,
    // but without callbacks its ownership must not be taken.
    CreateNativePluginRegistry();
    SetActiveGfxDevice(&m_Real);
    BroadcastNativePluginRenderEvent(2); // empty list
    EXPECT_TRUE(m_Trace.empty());
}
} // namespace
