/*
 * Checks the look-up of system frameworks and program symbols, first as the system answers it and
 * then with answers set by a test. Those answers are process-wide, so the fixture resets them
 * after each test.
 */
#include "Platform/QuartzCore/SystemFrameworks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char kMetalPath[] = "/System/Library/Frameworks/Metal.framework";

// Only its address matters: it stands for the function that the symbol look-up would return.
int g_Answer = 42;

class SystemFrameworksTest : public ::testing::Test
{
protected:
    void TearDown() override { QuartzCore::ResetSystemFrameworksForTesting(); }
};

TEST_F(SystemFrameworksTest, TheSystemHasNoMetalFrameworkNorItsDeviceFunction)
{
    EXPECT_EQ(QuartzCore::CreateFrameworkBundle(kMetalPath), nullptr);
    EXPECT_EQ(QuartzCore::LookUpProgramSymbol("MTLCreateSystemDefaultDevice"), nullptr);
    EXPECT_FALSE(QuartzCore::LoadFrameworkBundle(nullptr));
    QuartzCore::UnloadFrameworkBundle(nullptr); // a no-op
}

TEST_F(SystemFrameworksTest, TestsMakeTheLookUpsAnswer)
{
    // A framework that is present but cannot be loaded still gives a bundle; only the load fails.
    // Unloading is allowed in both cases and leaves the bundle unloaded.
    for (bool loadable : {true, false})
    {
        QuartzCore::AddSystemFrameworkForTesting(kMetalPath, loadable);
        QuartzCore::FrameworkBundle* bundle = QuartzCore::CreateFrameworkBundle(kMetalPath);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(std::string(QuartzCore::GetFrameworkBundlePath(bundle)), kMetalPath);
        EXPECT_EQ(QuartzCore::LoadFrameworkBundle(bundle), loadable);
        EXPECT_EQ(QuartzCore::IsFrameworkBundleLoaded(bundle), loadable);
        QuartzCore::UnloadFrameworkBundle(bundle);
        EXPECT_FALSE(QuartzCore::IsFrameworkBundleLoaded(bundle));
        QuartzCore::ReleaseFrameworkBundle(bundle);
    }

    QuartzCore::SetProgramSymbolForTesting("MTLCreateSystemDefaultDevice", &g_Answer);
    EXPECT_EQ(QuartzCore::LookUpProgramSymbol("MTLCreateSystemDefaultDevice"), &g_Answer);
    // Setting null takes the test's answer away, and the look-up finds nothing again.
    QuartzCore::SetProgramSymbolForTesting("MTLCreateSystemDefaultDevice", nullptr);
    EXPECT_EQ(QuartzCore::LookUpProgramSymbol("MTLCreateSystemDefaultDevice"), nullptr);
}

TEST_F(SystemFrameworksTest, RealProgramSymbolsAreStillFound)
{
    // The look-up goes to the process's dynamic symbols: the C library's are there.
    EXPECT_NE(QuartzCore::LookUpProgramSymbol("malloc"), nullptr);
}
} // namespace
