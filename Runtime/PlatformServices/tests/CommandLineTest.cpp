#include "Runtime/PlatformServices/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class CommandLineTest : public ::testing::Test
{
protected:
    void Parse(std::vector<const char*> args)
    {
        m_Args = std::move(args);
        ParseCommandLine(static_cast<int>(m_Args.size()), m_Args.data());
    }
    void TearDown() override { ParseCommandLine(0, nullptr); }
    std::vector<const char*> m_Args;
};

TEST_F(CommandLineTest, SwitchesIgnoreCaseAndNeedTheDash)
{
    struct Case
    {
        std::vector<const char*> args;
        bool batch, automated, unitTests, interactive;
    };
    const Case cases[] = {
        {{"player", "-BATCHMODE"}, true, false, false, false},
        {{"player", "batchmode"}, false, false, false, true},
        {{"player", "--batchmode"}, false, false, false, true},
        {{"player", "-Automated"}, false, true, false, false},
        {{"player", "-rununittests"}, false, false, true, true},
        {{"player"}, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args.back());
        Parse(c.args);
        EXPECT_EQ(IsBatchMode(), c.batch);
        EXPECT_EQ(IsAutomated(), c.automated);
        EXPECT_EQ(IsRunningUnitTests(), c.unitTests);
        EXPECT_EQ(IsInteractiveMode(), c.interactive);
    }
}

TEST_F(CommandLineTest, ValuesRunToTheNextOption)
{
    Parse({"player", "-logFile", "a.txt", "b.txt", "-x", "c", "-empty"});
    EXPECT_EQ(GetValuesForCommandLineArg("logFile"), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(GetValuesForCommandLineArg("LOGFILE"), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(GetFirstValueForCommandLineArg("logfile"), "a.txt");
    EXPECT_EQ(GetValuesForCommandLineArg("x"), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(GetValuesForCommandLineArg("empty").empty());
    EXPECT_TRUE(HasCommandLineArg("empty"));
    EXPECT_TRUE(GetValuesForCommandLineArg("missing").empty());
    EXPECT_FALSE(HasCommandLineArg("missing"));
    EXPECT_EQ(GetFirstValueForCommandLineArg("missing"), "");
    EXPECT_EQ(GetCommandLineArgCount(), 7);
    EXPECT_STREQ(GetCommandLineArgs()[1], "-logFile");
}

TEST_F(CommandLineTest, OnlyTheFirstOccurrenceGivesValues)
{
    Parse({"player", "-a", "1", "-a", "2"});
    EXPECT_EQ(GetValuesForCommandLineArg("a"), (std::vector<std::string>{"1"}));
}
} // namespace
