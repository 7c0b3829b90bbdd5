// Linked like the player: every engine library whole.

#include "Classes/StartupProgram.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <gtest/gtest.h>

// The lookup takes the initialiser and its cleanup together, so both must be the functions that
// were registered as a pair.
TEST(StartupProgramTest, LinkedWholeTheLogsInitialiserPairIsRegistered)
{
    EXPECT_TRUE(IsStaticInitializerRegistered(InitializeLogStringOnceSet, CleanupLogStringOnceSet));
}

TEST(StartupProgramTest, BringsUpAndTearsDownTheGroundFloor)
{
    const char* argv[] = {"orvex_player", "-batchmode"};
    // Capture has to end before the checks, or their messages would be swallowed too. Each check
    // searches the whole text, so the order of the lines is not tested.
    testing::internal::CaptureStdout();
    const int status = RunStartupProgram(2, argv);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("-> allocators set up\n"), std::string::npos) << out;
    EXPECT_NE(out.find("-> worker thread 'OrvexStartupProbe' ran and joined\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Memory overview\n\n"), std::string::npos) << out;
    EXPECT_NE(out.find("-> shut down\n"), std::string::npos) << out;
}
