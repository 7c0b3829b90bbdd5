#pragma once
// A clean glue per test: no shell entries, fresh caches, stand-ins and screen state, and a console
// capture.

#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

inline std::string& CapturedConsole()
{
    static std::string text;
    return text;
}

// Frames the glue reported to the shell's notifyPresent.
inline int g_Presents = 0;

inline void CountPresent(const void*)
{
    ++g_Presents;
}

inline int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    CapturedConsole() += buffer;
    return 0;
}

// For death tests: the child's console goes to standard error, where the parent matches it.
inline int ConsoleToStandardError(int, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    fflush(stderr);
    return 0;
}

class GlueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetShellEntries(ShellEntries());
        ResetShellServiceCaches();
        ResetPlayerPlatformServiceCaches();
        ResetPlayerStandIns();
        ResetScreenState();
        SetScreenManager(nullptr);
        CapturedConsole().clear();
        SetPrintConsoleHook(&CaptureConsole);
    }

    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        SetScreenManager(nullptr);
        SetShellEntries(ShellEntries());
    }
};
