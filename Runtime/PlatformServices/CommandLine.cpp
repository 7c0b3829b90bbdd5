/*
 * Keeps the caller's argument array by pointer and answers option queries by scanning it anew on
 * each call. The three mode switches are looked up once in ParseCommandLine and then read from
 * flags.
 */
#include "Runtime/PlatformServices/CommandLine.h"

#include "Runtime/PlatformServices/StringUtility.h"

namespace
{
// Written once at start-up, before any other thread exists; read-only afterwards.
int g_ArgCount = 0;
const char* const* g_Args = nullptr;
bool g_BatchMode = false;
bool g_Automated = false;
bool g_RunUnitTests = false;

bool IsOption(const char* argument, const char* name)
{
    return argument && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

int FindOption(const char* name)
{
    for (int i = 0; i < g_ArgCount; ++i)
    {
        // Only the first match counts; values of a repeated option are not merged.
        if (IsOption(g_Args[i], name))
            return i;
    }
    return -1;
}
} // namespace

void ParseCommandLine(int argc, const char* const* argv)
{
    // A null argv gives a count of 0, so the scans never touch g_Args.
    g_ArgCount = argv ? argc : 0;
    g_Args = argv;
    // Must follow the two stores above, which the lookup reads.
    g_BatchMode = HasCommandLineArg("batchmode");
    g_Automated = HasCommandLineArg("automated");
    g_RunUnitTests = HasCommandLineArg("runUnitTests");
}

bool HasCommandLineArg(const char* name)
{
    return FindOption(name) >= 0;
}

std::vector<std::string> GetValuesForCommandLineArg(const char* name)
{
    std::vector<std::string> values;
    int option = FindOption(name);
    if (option < 0)
        return values;
    for (int i = option + 1; i < g_ArgCount; ++i)
    {
        const char* argument = g_Args[i];
        // "-x a b -y c" gives {a, b} for x. A negative number such as "-5" also ends the list.
        if (!argument || argument[0] == '-')
            break;
        values.emplace_back(argument);
    }
    return values;
}

std::string GetFirstValueForCommandLineArg(const char* name)
{
    std::vector<std::string> values = GetValuesForCommandLineArg(name);
    return values.empty() ? std::string() : values.front();
}

int GetCommandLineArgCount()
{
    return g_ArgCount;
}
const char* const* GetCommandLineArgs()
{
    return g_Args;
}

bool IsBatchMode()
{
    return g_BatchMode;
}
bool IsAutomated()
{
    return g_Automated;
}
bool IsRunningUnitTests()
{
    return g_RunUnitTests;
}
bool IsInteractiveMode()
{
    return !g_BatchMode && !g_Automated;
}
