#include "Runtime/PlatformServices/Log.h"

#include "Runtime/ObjectModel/Memory/Internal/MemoryManagerTestAccess.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/tests/RecordingTestAllocator.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
struct ConsoleEntry
{
    int type;
    std::string format;
    std::string text;
};

struct CallbackEntry
{
    std::string message;
    std::string stackTrace;
    int logType;
};

std::vector<ConsoleEntry> g_Console;
std::vector<CallbackEntry> g_Callbacks;
int g_ConsoleHookResult = 0;

int RecordingConsoleHook(int type, const char* format, va_list args)
{
    char buffer[16384];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console.push_back({type, format, buffer});
    return g_ConsoleHookResult;
}

void RecordingCallback(const std::string& message, const std::string& stackTrace, int logType)
{
    g_Callbacks.push_back({message, stackTrace, logType});
}

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Console.clear();
        g_Callbacks.clear();
        g_ConsoleHookResult = 0;
        SetPrintConsoleHook(&RecordingConsoleHook);
        SetLogCallback(&RecordingCallback, false);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        SetLogMessageHook(nullptr);
        SetPrintConsoleHook(nullptr);
    }
};

struct ModeCase
{
    int mode;
    int logType;
    int consoleType;
};

TEST_F(LogTest, ModeFlagsChooseLogAndConsoleType)
{
    const ModeCase cases[] = {
        {0x8011, kLogTypeError, 0},      {0x4200, kLogTypeWarning, 2}, {0x20104, kLogTypeException, 3},
        {0x804, kLogTypeError, 3},       {0x4100, kLogTypeError, 0},   {0x4400, kLogTypeLog, 3},
        {kLogAssert, kLogTypeAssert, 1}, {0x80, kLogTypeWarning, 2},   {0x1000, kLogTypeWarning, 0},
        {0x100000, kLogTypeError, 0},    {0x2002, kLogTypeError, 1},   {0, kLogTypeLog, 0},
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.mode);
        g_Console.clear();
        g_Callbacks.clear();
        LogMessage("entry", 0, "file.cpp", 1, c.mode, 0);
        ASSERT_EQ(g_Callbacks.size(), 1u);
        EXPECT_EQ(g_Callbacks[0].logType, c.logType);
        ASSERT_EQ(g_Console.size(), 1u);
        EXPECT_EQ(g_Console[0].type, c.consoleType);
        EXPECT_EQ(LogTypeFromMode(c.mode), c.logType);
        EXPECT_EQ(ConsoleTypeFromMode(c.mode), c.consoleType);
    }
}

TEST_F(LogTest, MessageWithoutHookPrintsTheTwoLineForm)
{
    LogMessage("Couldn't load default font!", 0, "", 10, kLogPlain, 0);
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].type, 3);
    EXPECT_EQ(g_Console[0].format, "%s \n(Filename: %s Line: %i)\n\n");
    EXPECT_EQ(g_Console[0].text, "Couldn't load default font!\n \n(Filename:  Line: 10)\n\n");
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0].message, "Couldn't load default font!");
    EXPECT_EQ(g_Callbacks[0].stackTrace, "");
    EXPECT_EQ(g_Callbacks[0].logType, kLogTypeLog);
}

TEST_F(LogTest, ErrorNumberSelectsTheFormatWithError)
{
    LogMessage("Bad", 7, "a.cpp", 3, kLogError, 0);
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].format, "%s \n(Error: %i Filename: %s Line: %i)\n\n");
    EXPECT_EQ(g_Console[0].text, "Bad\n \n(Error: 7 Filename: a.cpp Line: 3)\n\n");
}

TEST_F(LogTest, OutputWithoutExtraTextPrintsOneLineForms)
{
    struct Case
    {
        const char* message;
        int errorNumber;
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {"one line", 0, "%s (Filename: %s Line: %i)\n", "one line (Filename: f.cpp Line: 5)\n"},
        {"one line", 12, "%s (Error: %i Filename: %s Line: %i)\n",
         "one line (Error: 12 Filename: f.cpp Line: 5)\n"},
        {"two\nlines", 0, "%s \n(Filename: %s Line: %i)\n\n", "two\nlines \n(Filename: f.cpp Line: 5)\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        g_Console.clear();
        LogMessageOutput(c.message, nullptr, nullptr, c.errorNumber, "f.cpp", 5, kLogError, 0);
        ASSERT_EQ(g_Console.size(), 1u);
        EXPECT_EQ(g_Console[0].format, c.format);
        EXPECT_EQ(g_Console[0].text, c.text);
    }
}

void FillingHook(const std::string& message, std::string& stackTrace, std::string& consoleExtra, int,
                 std::string& file, int* line, int, int)
{
    stackTrace = "trace of " + message;
    consoleExtra = "extra";
    file = "hooked.cpp";
    *line = 42;
}

TEST_F(LogTest, MessageHookFillsTraceExtraFileAndLine)
{
    SetLogMessageHook(&FillingHook);
    LogMessage("msg", 0, "orig.cpp", 1, kLogWarning, 0);
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0].message, "msg");
    EXPECT_EQ(g_Callbacks[0].stackTrace, "trace of msg");
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].text, "msg\nextra \n(Filename: hooked.cpp Line: 42)\n\n");
}

void ReenteringCallback(const std::string& message, const std::string& stackTrace, int logType)
{
    RecordingCallback(message, stackTrace, logType);
    LogMessage("from inside", 0, "", 0, kLogError, 0);
}

TEST_F(LogTest, EntryLoggedFromInsideTheCallbackIsDropped)
{
    SetLogCallback(&ReenteringCallback, false);
    LogMessage("outer", 0, "", 0, kLogError, 0);
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0].message, "outer");
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].text.rfind("outer\n", 0), 0u);

    // The flag is cleared afterwards: the next entry is written.
    SetLogCallback(&RecordingCallback, false);
    LogMessage("next", 0, "", 0, kLogError, 0);
    EXPECT_EQ(g_Callbacks.size(), 2u);
    EXPECT_EQ(g_Console.size(), 2u);
}

TEST_F(LogTest, PrintConsoleUsesTypeFiveAndTheHookDecidesAboutStandardOutput)
{
    testing::internal::CaptureStdout();
    PrintConsole("kept %d", 1);
    g_ConsoleHookResult = 1;
    PrintConsole("passed %d", 2);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(g_Console.size(), 2u);
    EXPECT_EQ(g_Console[0].type, 5);
    EXPECT_EQ(g_Console[0].text, "kept 1");
    EXPECT_EQ(out, "passed 2");

    SetPrintConsoleHook(nullptr);
    testing::internal::CaptureStdout();
    PrintConsole("plain %s", "text");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain text");
}

TEST_F(LogTest, PrintLongMessageCutsAndSkipsLineBreaks)
{
    struct Case
    {
        std::string text;
        int maximum;
        std::vector<size_t> lengths;
        std::vector<std::string> pieces; // checked when given
    };
    const Case cases[] = {
        {std::string(2500, 'x'), -1, {1023, 1023, 454}, {}},
        {"\r\n\nab\r\n\r\ncd\n", -1, {2, 2}, {"ab", "cd"}},
        {"abcdef", 4, {4, 2}, {"abcd", "ef"}},
        {"abcd\nef", 4, {4, 2}, {"abcd", "ef"}},
        {"", -1, {}, {}},
        {"\n\r\n", -1, {}, {}},
        {std::string(1100, 'y'), 0, {1023, 77}, {}}, // a non-positive maximum means the default
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 20));
        g_Console.clear();
        PrintLongMessage(c.text.c_str(), c.maximum);
        ASSERT_EQ(g_Console.size(), c.lengths.size());
        for (size_t i = 0; i < c.lengths.size(); ++i)
        {
            EXPECT_EQ(g_Console[i].format, "%s\n");
            EXPECT_EQ(g_Console[i].text.size(), c.lengths[i] + 1);
            if (!c.pieces.empty())
            {
                EXPECT_EQ(g_Console[i].text, c.pieces[i] + "\n");
            }
        }
    }
}

class LogStringOnceTest : public LogTest
{
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        InitializeLogStringOnceSet();
        ClearLogStringOnceSet();
    }
};

TEST_F(LogStringOnceTest, LogsOncePerTextModeAndInstance)
{
    LogStringOnce("same text", kLogWarning, 1);
    LogStringOnce("same text", kLogWarning, 1);
    EXPECT_EQ(g_Console.size(), 1u);
    LogStringOnce("same text", kLogWarning, 2);
    EXPECT_EQ(g_Console.size(), 2u);
    LogStringOnce("same text", kLogError, 2);
    EXPECT_EQ(g_Console.size(), 3u);
    LogStringOnce("same tex", kLogWarning, 1);
    EXPECT_EQ(g_Console.size(), 4u);
    ASSERT_EQ(g_Callbacks.size(), 4u);
    EXPECT_EQ(g_Callbacks[0].logType, kLogTypeWarning);
    EXPECT_EQ(g_Console[0].text, "same text\n \n(Filename:  Line: 0)\n\n");

    ClearLogStringOnceSet();
    LogStringOnce("same text", kLogWarning, 1);
    EXPECT_EQ(g_Console.size(), 5u);
}

TEST_F(LogStringOnceTest, EveryCallLogsWhileTheSetDoesNotExist)
{
    CleanupLogStringOnceSet();
    LogStringOnce("again", kLogWarning, 0);
    LogStringOnce("again", kLogWarning, 0);
    EXPECT_EQ(g_Console.size(), 2u);
    InitializeLogStringOnceSet();
    LogStringOnce("again", kLogWarning, 0);
    LogStringOnce("again", kLogWarning, 0);
    EXPECT_EQ(g_Console.size(), 3u);
}

TEST_F(LogStringOnceTest, TheSetLivesUnderTheUtilityLabel)
{
    InitializeMainThreadAllocators();
    CleanupLogStringOnceSet();
    RecordingTestAllocator recording;
    BaseAllocator* previous = MemoryManagerTestAccess::ExchangeLabelAllocator(kMemUtility, &recording);
    InitializeLogStringOnceSet();
    LogStringOnce(std::string(40, 'u'), kLogWarning, 3);
    EXPECT_EQ(recording.LiveBlocks(), 3); // the set, its node, the node's text
    CleanupLogStringOnceSet();
    EXPECT_EQ(recording.LiveBlocks(), 0);
    MemoryManagerTestAccess::ExchangeLabelAllocator(kMemUtility, previous);
    InitializeLogStringOnceSet();
}

TEST_F(LogTest, InstallsTheMemoryLayersHooksAndItsInitialiserPair)
{
    MemoryPrint("from memory");
    ASSERT_EQ(g_Console.size(), 1u);
    EXPECT_EQ(g_Console[0].type, 5);
    EXPECT_EQ(g_Console[0].format, "%s");
    EXPECT_EQ(g_Console[0].text, "from memory");

    MemoryLog("out of memory", 0, "m.cpp", 9, kLogOutOfMemory, 0);
    ASSERT_EQ(g_Callbacks.size(), 1u);
    EXPECT_EQ(g_Callbacks[0].message, "out of memory");
    EXPECT_EQ(g_Callbacks[0].logType, kLogTypeError);

    EXPECT_TRUE(IsStaticInitializerRegistered(&InitializeLogStringOnceSet, &CleanupLogStringOnceSet));
}
} // namespace
