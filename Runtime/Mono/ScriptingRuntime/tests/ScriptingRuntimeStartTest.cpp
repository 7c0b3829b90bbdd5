/*
 * Checks the state that the runtime start leaves behind: number formatting, root domain, command
 * line, attached main thread, assembly lookup, queued releases and data folder. No test here
 * starts the runtime; they all rely on the environment that did so before the first test.
 */
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/tests/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
TEST(ScriptingRuntimeStartTest, NumbersPrintWithADecimalPointUnderACommaDecimalLocale)
{
    // An empty name means the start found only the "C" locale, where this test would prove
    // nothing.
    if (EnvironmentLocaleAtStart().empty())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // The rest of the environment's locale was taken...
    EXPECT_NE(std::string::npos, EnvironmentLocaleAtStart().find("de_DE"));
    // ...but not its numbers.
    char text[16];
    // With German numbers this would print "1,5", and strtod would stop at the point in "1.25" and
    // return 1.
    std::snprintf(text, sizeof(text), "%.1f", 1.5);
    EXPECT_STREQ("1.5", text);
    EXPECT_EQ(1.25, std::strtod("1.25", nullptr));
}

TEST(ScriptingRuntimeStartTest, TheRootDomainCarriesTheRuntimeVersion)
{
    ScriptingDomainPtr domain = ScriptingGetRootDomain();
    ASSERT_NE(nullptr, domain);
    EXPECT_STREQ("v2.0.50727", domain->m_RuntimeVersion);
    EXPECT_TRUE(Managed::RuntimeIsInitialized());
}

TEST(ScriptingRuntimeStartTest, TheRuntimeKeepsTheCommandLine)
{
    ASSERT_EQ(2, Managed::RuntimeGetArgumentCount());
    EXPECT_STREQ("-batchmode", Managed::RuntimeGetArgument(1));
}

TEST(ScriptingRuntimeStartTest, TheMainThreadIsAttached)
{
    EXPECT_NE(nullptr, ScriptingThreadCurrent());
}

TEST(ScriptingRuntimeStartTest, AssembliesOpenByNameWithOrWithoutTheirEnding)
{
    ScriptingDomainPtr domain = ScriptingGetRootDomain();
    ScriptingImagePtr corlib = ScriptingOpenAssemblyImage(domain, "mscorlib.dll");
    ASSERT_NE(nullptr, corlib);
    // The same image pointer must come back, not a second copy of the assembly.
    EXPECT_EQ(corlib, ScriptingOpenAssemblyImage(domain, "mscorlib"));
    EXPECT_EQ(nullptr, ScriptingOpenAssemblyImage(domain, "NoSuchAssembly.dll"));
}

TEST(ScriptingRuntimeStartTest, PostedReleasesRunAtTheDrain)
{
    static int s_Runs = 0;
    static int s_Amount = 3;
    // Posting only queues the callback, so s_Runs is still 0 until the drain adds 3. The drain
    // returns how many callbacks it ran: 1, then 0 for the emptied queue.
    Managed::PostMainThreadRelease([](void* data) { s_Runs += *static_cast<int*>(data); }, &s_Amount);
    EXPECT_EQ(0, s_Runs);
    EXPECT_EQ(1, ScriptingDrainMainThreadReleases());
    EXPECT_EQ(3, s_Runs);
    EXPECT_EQ(0, ScriptingDrainMainThreadReleases());
}

TEST(ScriptingRuntimeStartTest, DataFolderIsCopiedAndReplaced)
{
    std::string folder = "/tmp/Data/Managed";
    EXPECT_TRUE(SetScriptingDataFolder(folder.c_str()));
    // Overwrites the caller's string to prove that the runtime made its own copy.
    folder = "changed";
    EXPECT_STREQ("/tmp/Data/Managed", Managed::RuntimeGetDataFolder());
    EXPECT_TRUE(SetScriptingDataFolder("/other/Managed"));
    EXPECT_STREQ("/other/Managed", Managed::RuntimeGetDataFolder());
}
} // namespace
