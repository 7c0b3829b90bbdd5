#include "Runtime/PlatformServices/StaticInitializers.h"

#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
StaticInitializerTable* g_Table = nullptr;
std::string g_Calls;

void InitA()
{
    g_Calls += "initA(1) ";
}
void CleanupA()
{
    g_Calls += "cleanupA(1) ";
}
void InitB()
{
    g_Calls += "initB(0) ";
}
void CleanupB()
{
    g_Calls += "cleanupB(0) ";
}
void InitC()
{
    g_Calls += "initC(0) ";
}
void CleanupC()
{
    g_Calls += "cleanupC(0) ";
}
void InitLate()
{
    g_Calls += "initLate ";
}
void InitRegistering()
{
    g_Calls += "initRegistering ";
    g_Table->Register(&InitLate, nullptr, 0);
}

class StaticInitializersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Table = &m_Table;
        g_Calls.clear();
    }
    StaticInitializerTable m_Table;
};

TEST_F(StaticInitializersTest, RunsByOrderAndCleansUpInReverse)
{
    m_Table.Register(&InitA, &CleanupA, 1);
    m_Table.Register(&InitB, &CleanupB, 0);
    m_Table.Register(&InitC, &CleanupC, 0);
    m_Table.RunInitializers();
    EXPECT_EQ(g_Calls, "initB(0) initC(0) initA(1) ");
    g_Calls.clear();
    m_Table.RunCleanups();
    EXPECT_EQ(g_Calls, "cleanupA(1) cleanupC(0) cleanupB(0) ");
}

TEST_F(StaticInitializersTest, PairRegisteredByAnInitialiserRunsInTheSamePass)
{
    m_Table.Register(&InitA, nullptr, 1);
    m_Table.Register(&InitRegistering, nullptr, 0);
    m_Table.RunInitializers();
    EXPECT_EQ(g_Calls, "initRegistering initA(1) initLate ");
    EXPECT_EQ(m_Table.GetCount(), 3);
    EXPECT_TRUE(m_Table.GetEntry(2).done);
}

TEST_F(StaticInitializersTest, SecondRunOnlyRunsNewEntries)
{
    m_Table.Register(&InitB, nullptr, 0);
    m_Table.Register(nullptr, &CleanupC, 0); // a pair may have either half only
    m_Table.RunInitializers();
    m_Table.Register(&InitA, nullptr, 1);
    m_Table.Register(&InitC, nullptr, 0);
    m_Table.RunInitializers();
    EXPECT_EQ(g_Calls, "initB(0) initC(0) initA(1) ");
    g_Calls.clear();
    m_Table.RunCleanups();
    EXPECT_EQ(g_Calls, "cleanupC(0) ");
}

int StderrConsoleHook(int, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return 0;
}

TEST_F(StaticInitializersTest, RegistrationBeyondTheTableEndsTheProcess)
{
    for (int i = 0; i < kMaxStaticInitializers; ++i)
        m_Table.Register(&InitA, nullptr, 0);
    EXPECT_EQ(m_Table.GetCount(), kMaxStaticInitializers);
    EXPECT_DEATH(
        {
            SetPrintConsoleHook(&StderrConsoleHook);
            m_Table.Register(&InitA, nullptr, 0);
        },
        "Too many static initializers registered: the table holds 100 entries");
}

TEST(StaticInitializerRegistry, ExposesEveryRegisteredPair)
{
    const int count = GetStaticInitializerCount();
    ASSERT_GE(count, 1);
    bool foundLogPair = false;
    for (int i = 0; i < count; ++i)
    {
        const StaticInitializerEntry& entry = GetStaticInitializerEntry(i);
        if (entry.init == &InitializeLogStringOnceSet)
        {
            foundLogPair = true;
            EXPECT_EQ(entry.cleanup, &CleanupLogStringOnceSet);
            EXPECT_EQ(entry.order, 0);
        }
    }
    EXPECT_TRUE(foundLogPair);
}
} // namespace
